#pragma once
// A tiny document format for the command tests: every field the editor keeps, written with
// the atomic writer, so the open, save and close paths can be driven without the real codecs.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/document.h"
#include "formats/format_registry.h"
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

// A format made of two functions over the editor's document (the commands hand every reader
// and writer one).
class TFunctionFormat : public TFileFormat {
 public:
  using ReadFunction = std::function<void(const std::string&, Document&, const std::vector<int>&)>;
  using WriteFunction = std::function<void(Document&, const std::string&)>;
  TFunctionFormat(std::vector<std::string> extensions, ReadFunction read, WriteFunction write)
      : extensions_(std::move(extensions)), read_(std::move(read)), write_(std::move(write)) {}

  std::string Name() const override { return "Test"; }
  std::string Description() const override { return "Test files"; }
  std::vector<std::string> Extensions() const override { return extensions_; }
  unsigned Capabilities() const override { return (read_ ? fcRead : 0u) | (write_ ? fcWrite : 0u) | fcMultiImage; }
  TFormatReadResult Read(TImageDocument& doc, const std::string& file,
                         const TFormatReadRequest& request) const override {
    read_(file, static_cast<Document&>(doc), request.Indices);
    return {doc.ImageCount(), false, {}, {}};
  }
  void Write(TImageDocument& doc, const std::string& file) const override { write_(static_cast<Document&>(doc), file); }

 private:
  std::vector<std::string> extensions_;
  ReadFunction read_;
  WriteFunction write_;
};

// The dump format under the given extensions until the result goes out of scope.
[[nodiscard]] inline std::unique_ptr<TFormatRegistration> RegisterDump(const std::vector<std::string>& extensions) {
  return std::make_unique<TFormatRegistration>(std::make_unique<TFunctionFormat>(extensions, ReadDump, WriteDump));
}
