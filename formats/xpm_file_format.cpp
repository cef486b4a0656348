// X pixmaps (XPM): one image of named or hexadecimal colours.

#include <filesystem>
#include <string>

#include "formats/decoded_image.h"
#include "formats/file_format.h"
#include "formats/xpm_format.h"
#include "platform/binary_file.h"

namespace {

class TXpmFormat : public TFileFormat {
 public:
  std::string Name() const override { return "XPM"; }
  std::string Description() const override { return "X Pixmap (XPM)"; }
  std::vector<std::string> Extensions() const override { return {".XPM"}; }
  unsigned Capabilities() const override { return fcRead | fcWrite; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest&) const override {
    const std::vector<uint8_t> bytes = ReadBoundedFile(file, kMaxPictureTextFile);
    const TXpmImage xpm =
        DecodeXpm(bytes.data(), bytes.size(), doc.TransparentPaper(), doc.Services().SystemPalette(), file);
    doc.DocKind = dkIcon;
    AppendDecodedImage(doc, xpm.Image, xpm.Colors, &xpm.Palette);
    if (!xpm.Damage.Damaged()) return {1, false, {}, {}};
    const std::string problem = std::filesystem::path(file).filename().string() + ": " + xpm.Damage.Describe();
    return {1, true, problem, problem};
  }

  // Asks for the notation first. The name notation leaves every palette as it was, so the
  // next save of the document keeps its colours.
  void Write(TImageDocument& doc, const std::string& file) const override {
    const bool hex = doc.Services().AskYesNo("Save XPM", "Do you wish to save XPM format icons in RGB hex format?");
    const std::string text = EncodeXpm(PictureToWrite(doc, file), hex ? TXpmNotation::Hex : TXpmNotation::Names);
    WriteFileAtomically(file, text.data(), text.size());
  }
};

}  // namespace

std::unique_ptr<TFileFormat> MakeXpmFormat() { return std::make_unique<TXpmFormat>(); }
