// Palm date-book icons: one line of text, four black-and-white pixels per digit.

#include <filesystem>
#include <string>
#include <utility>

#include "formats/decoded_image.h"
#include "formats/file_format.h"
#include "formats/palm_icon_format.h"
#include "platform/binary_file.h"

namespace {

class TPalmIconFormat : public TFileFormat {
 public:
  std::string Name() const override { return "Palm"; }
  std::string Description() const override { return "Palm Pilot DateBook icon (TXT)"; }
  std::vector<std::string> Extensions() const override { return {".TXT", ".DIE"}; }
  // No fcMultiImage here: a read appends one image and a write stores one picture.
  unsigned Capabilities() const override { return fcRead | fcWrite; }

  // Only the first line is the icon: the rest of a long file is never read.
  TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest&) const override {
    const std::vector<uint8_t> head = ReadFileHead(file, kMaxPalmHead);
    // Decoding throws for a refused file, so it comes before the first change to the document.
    TPalmIcon icon = DecodePalmIcon(head.data(), head.size(), doc.TransparentPaper(), file);
    doc.DocKind = dkIcon;
    const LogPalette palette = BlackAndWhitePalette(true);
    AppendDecodedImage(doc, std::move(icon.Image), 2, &palette);
    // Only the pixels were moved out of icon, so its damage record is still valid here. A damaged
    // icon still counts as one image read.
    if (!icon.Damage.Damaged()) return {1, false, {}, {}};
    const std::string problem = std::filesystem::path(file).filename().string() + ": " + icon.Damage.Describe();
    return {1, true, problem, problem};
  }

  void Write(TImageDocument& doc, const std::string& file) const override {
    // The whole text is built before the file is touched, so a failure while picking or encoding
    // the picture leaves an existing file as it was.
    const std::string text = EncodePalmIcon(PictureToWrite(doc, file));
    WriteFileAtomically(file, text.data(), text.size());
  }
};

}  // namespace

std::unique_ptr<TFileFormat> MakePalmIconFormat() { return std::make_unique<TPalmIconFormat>(); }
