#pragma once
// A tiny document format for the command tests: every field the editor keeps, written with
// the atomic writer, so the open, save and close paths can be driven without the real codecs.

#include <cstring>
#include <string>
#include <vector>

#include "commands/document_file_types.h"
#include "platform/binary_file.h"
#include "platform/errors.h"

inline void WriteDump(Document& doc, const std::string& file) {
  std::vector<uint8_t> out;
  auto put = [&](int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
  };
  out.insert(out.end(), {'D', 'U', 'M', 'P'});
  put(doc.DocKind);
  put(doc.ImageCount());
  for (auto& img : doc.Images) {
    put(img->Image.Width());
    put(img->Image.Height());
    put(img->Colors);
    put(img->Delay);
    put(img->HotSpotX);
    put(img->HotSpotY);
    const auto* p = reinterpret_cast<const uint8_t*>(img->Image.Bits());
    out.insert(out.end(), p, p + int64_t(img->Image.Width()) * img->Image.Height() * 4);
  }
  WriteFileAtomically(file, out);
}

inline void ReadDump(const std::string& file, Document& doc, const std::vector<int>&) {
  std::vector<uint8_t> in = ReadFileBytes(file);
  size_t pos = 4;
  auto get = [&]() {
    if (pos + 4 > in.size()) throw Exception("dump too short");
    int32_t v;
    std::memcpy(&v, &in[pos], 4);
    pos += 4;
    return v;
  };
  if (in.size() < 4 || std::memcmp(in.data(), "DUMP", 4) != 0) throw Exception("not a dump");
  doc.DocKind = TDocKind(get());
  int count = get();
  for (int i = 0; i < count; ++i) {
    int w = get(), h = get();
    tMultiRec& img = doc.AddImage(w, h, get());
    img.Delay = get();
    img.HotSpotX = get();
    img.HotSpotY = get();
    size_t bytes = size_t(w) * h * 4;
    if (pos + bytes > in.size()) throw Exception("dump too short");
    std::memcpy(img.Image.Bits(), &in[pos], bytes);
    pos += bytes;
  }
}

inline void RegisterDump(const std::vector<std::string>& extensions) {
  TDocumentFileType t;
  t.Name = "Dump";
  t.Extensions = extensions;
  t.Read = ReadDump;
  t.Write = WriteDump;
  TDocumentFileTypes::Instance().Register(t);
}
