// OS/2 icons and pointers in a bitmap array, read only: one image per icon of the array. The
// open command routes files that begin with "BA" here, whatever their extension.

#include <string>

#include "formats/decoded_image.h"
#include "formats/file_format.h"
#include "formats/os2_icon_format.h"

namespace {

// Arrays of a few icons of up to 64 x 64 pixels; nothing real comes near this.
constexpr int64_t kMaxOs2File = int64_t{64} * 1024 * 1024;

class TOs2IconFormat : public TFileFormat {
 public:
  std::string Name() const override { return "OS/2"; }
  std::string Description() const override { return "OS/2 Icon (BA)"; }
  std::vector<std::string> Extensions() const override { return {".OS2"}; }
  unsigned Capabilities() const override { return fcRead | fcMultiImage; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest&) const override {
    const std::vector<uint8_t> bytes = ReadBoundedFile(file, kMaxOs2File);
    std::vector<TOs2Icon> icons =
        DecodeOs2Icons(bytes.data(), bytes.size(), doc.TransparentPaper(), doc.Services().SystemPalette(), file);
    // An icon document, so that Save writes it as an icon file.
    doc.DocKind = dkIcon;
    for (TOs2Icon& icon : icons) {
      std::unique_ptr<tMultiRec> record = doc.MakeRecord(icon.Image.Width(), icon.Image.Height(), icon.Colors);
      record->Image = std::move(icon.Image);
      record->Palette = icon.Palette;
      record->ImagePos = static_cast<int32_t>(icon.ColorBitsOffset);
      record->GroupEntryPos = static_cast<int32_t>(icon.MaskBitsOffset);
      doc.Images.Append(std::move(record));
    }
    doc.RenumberImages();
    doc.Modified = false;
    doc.Services().AppPalette() = doc.Images.Head()->Palette;
    doc.ShowImage(*doc.Images.Head());
    return {static_cast<int>(icons.size()), false, {}, {}};
  }
};

}  // namespace

std::unique_ptr<TFileFormat> MakeOs2IconFormat() { return std::make_unique<TOs2IconFormat>(); }
