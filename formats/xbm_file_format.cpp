// X bitmaps (XBM): one black-and-white image with an optional hot spot.

#include <string>

#include "formats/decoded_image.h"
#include "formats/file_format.h"
#include "formats/xbm_format.h"
#include "platform/binary_file.h"

namespace {

class TXbmFormat : public TFileFormat {
 public:
  std::string Name() const override { return "XBM"; }
  std::string Description() const override { return "X Bitmap (XBM)"; }
  std::vector<std::string> Extensions() const override { return {".XBM"}; }
  unsigned Capabilities() const override { return fcRead | fcWrite; }

  // The file is read and decoded before the document is touched, so a file that DecodeXbm refuses
  // leaves the document as it was.
  TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest&) const override {
    const std::vector<uint8_t> bytes = ReadBoundedFile(file, kMaxPictureTextFile);
    const TXbmImage xbm = DecodeXbm(bytes.data(), bytes.size(), file);
    doc.DocKind = dkIcon;
    const LogPalette palette = BlackAndWhitePalette(true);
    tMultiRec& record = AppendDecodedImage(doc, xbm.Image, 2, &palette);
    // Without a hot spot in the file the document keeps its own.
    if (xbm.HasHotSpot) {
      // The hot spot goes both to the new record and to the document, since Write takes it from
      // the document.
      doc.HotSpotX = record.HotSpotX = xbm.HotSpotX;
      doc.HotSpotY = record.HotSpotY = xbm.HotSpotY;
    }
    return {1, false, {}, {}};
  }

  // The hot spot is written even when the file read had none; it is then whatever the document
  // held. The whole text is built before the file is written, so a failure while encoding leaves
  // an existing file alone.
  void Write(TImageDocument& doc, const std::string& file) const override {
    const std::string text = EncodeXbm(PictureToWrite(doc, file), doc.HotSpotX, doc.HotSpotY);
    WriteFileAtomically(file, text.data(), text.size());
  }
};

}  // namespace

std::unique_ptr<TFileFormat> MakeXbmFormat() { return std::make_unique<TXbmFormat>(); }
