// Medical scanner images, opened under the ".dicom" name whatever scanner wrote them: the
// header says which format the file holds, and the first slice becomes one 256-colour grey
// image (a 24-bit one for DICOM colour). Nothing is written in these formats.

#include <string>

#include "formats/decoded_image.h"
#include "formats/file_format.h"
#include "formats/medical_header.h"
#include "formats/medical_slice.h"
#include "platform/messages.h"

namespace {

LogPalette GreyPalette() {
  LogPalette palette;
  palette.count = 256;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    palette.entries[static_cast<size_t>(i)] = PaletteEntry{v, v, v, 0};
  }
  return palette;
}

// Why a header leaves nothing to show, in the words of the open command's refusal.
std::string HeaderProblem(const MedicalHeaderRead& read) {
  if (!read.Problem.empty()) return read.Problem;
  if (read.Coding != MedicalCoding::Plain) return MedicalCodingName(read.Coding) + " cannot be shown in this version";
  return "the file holds no medical image the program can read";
}

class TMedicalFormat : public TFileFormat {
 public:
  std::string Name() const override { return "DICOM"; }
  std::string Description() const override { return "Medical Scanner Image (DICOM)"; }
  std::vector<std::string> Extensions() const override { return {".DICOM"}; }
  unsigned Capabilities() const override { return fcRead; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file,
                         const TFormatReadRequest& request) const override {
    MessageService& messages = request.Messages != nullptr ? *request.Messages : Messages();
    const MedicalHeaderRead header = ReadMedicalHeader(file, messages);
    if (!header.Showable()) RefuseFile(file, HeaderProblem(header) + ".");
    MedicalSliceCache cache;
    MedicalGreySlice slice;
    const MedicalSliceResult result = ReadMedicalSlice(header, 1, true, cache, slice, messages);
    if (result != MedicalSliceResult::Read) RefuseFile(file, MedicalSliceProblem(result, header.Header) + ".");

    TBitmap32 image(slice.Width, slice.Height);
    if (image.Width() != slice.Width || image.Height() != slice.Height)
      RefuseFile(file, "there is not enough memory for the image.");
    TColor32* out = image.Bits();
    doc.DocKind = dkIcon;
    if (!slice.Rgb.empty()) {
      for (size_t i = 0; i * 3 + 2 < slice.Rgb.size(); ++i)
        out[i] = MakeColor32(slice.Rgb[i * 3], slice.Rgb[i * 3 + 1], slice.Rgb[i * 3 + 2]);
      AppendDecodedImage(doc, std::move(image), kColors24Bit, nullptr);
      return {1, false, {}, {}};
    }
    for (size_t i = 0; i < slice.Pixels.size(); ++i) out[i] = 0xFF000000u | slice.Pixels[i] * 0x010101u;
    const LogPalette grey = GreyPalette();
    AppendDecodedImage(doc, std::move(image), 256, &grey);
    return {1, false, {}, {}};
  }
};

}  // namespace

std::unique_ptr<TFileFormat> MakeMedicalFormat() { return std::make_unique<TMedicalFormat>(); }
