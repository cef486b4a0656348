/*
 * Holds the shared steps around a picture reader or writer: fetching bytes within a limit, placing
 * the decoded picture in the document, choosing the picture to save and wording refusals.
 */
#include "formats/decoded_image.h"

#include <filesystem>

#include "formats/file_format.h"
#include "platform/binary_file.h"

void RefuseFile(const std::string& file, const std::string& why) { throw Exception(UnableToOpen(file, why)); }

std::vector<uint8_t> ReadBoundedFile(const std::string& file, int64_t maxBytes) {
  BinaryFile in(file, BinaryFile::Mode::Read);
  const int64_t size = in.Size();
  if (size > maxBytes)
    RefuseFile(file, "the file is too large for its type (" + std::to_string(size) + " bytes, at most " +
                         std::to_string(maxBytes) + ").");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0) in.Read(bytes.data(), bytes.size());
  return bytes;
}

std::vector<uint8_t> ReadFileHead(const std::string& file, int64_t maxBytes) {
  BinaryFile in(file, BinaryFile::Mode::Read);
  // The limit only shortens the read here, while ReadBoundedFile refuses a longer file.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min(in.Size(), maxBytes)));
  // Shrinks the buffer to the count ReadSome returns, so no unread zero bytes are left at the end.
  if (!bytes.empty()) bytes.resize(in.ReadSome(bytes.data(), bytes.size()));
  return bytes;
}

tMultiRec& AppendDecodedImage(TImageDocument& doc, TBitmap32 image, int32_t colors, const LogPalette* palette) {
  std::unique_ptr<tMultiRec> record = doc.MakeRecord(std::move(image), colors);
  // With a null palette the record, document and program-wide palettes are left untouched.
  if (palette != nullptr) {
    record->Palette = *palette;
    doc.DocPalette = *palette;
    doc.Services().AppPalette() = *palette;
  }
  // Ownership passes to the list here, so the record is reached through the returned pointer from
  // now on.
  tMultiRec* added = doc.Images.Append(std::move(record));
  doc.RenumberImages();
  doc.Modified = false;
  doc.ShowImage(*doc.Images.Head());
  return *added;
}

LogPalette BlackAndWhitePalette(bool setBitIsBlack) {
  const PaletteEntry black{0, 0, 0, 0}, white{255, 255, 255, 0};
  LogPalette palette;
  palette.count = 2;
  // The index is the bit's value: with setBitIsBlack, entry 0 is white and entry 1 black.
  palette.entries[0] = setBitIsBlack ? white : black;
  palette.entries[1] = setBitIsBlack ? black : white;
  return palette;
}

// Returns a reference into the document, not a copy, so it must not outlive the picture it names.
const TBitmap32& PictureToWrite(const TImageDocument& doc, const std::string& file) {
  if (!doc.Canvas.Empty()) return doc.Canvas;
  if (doc.Images.Head() != nullptr && !doc.Images.Head()->Image.Empty()) return doc.Images.Head()->Image;
  throw Exception("Unable to save " + std::filesystem::path(file).filename().string() +
                  ": there is no image to write.");
}

std::string QuotedFileText(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  constexpr size_t kShown = 80;
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    // Unsigned, so bytes from 0x80 up give valid indices into kHex; a line feed comes out as \x0a.
    const auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // The limit counts input bytes: 80 escaped ones give 320 characters, plus the dots and quotes.
  if (text.size() > kShown) out += "...";
  return out + "\"";
}
