// Windows and enhanced metafiles as pictures: read by playing them onto a raster picture, and
// written by the image I/O layer as a metafile holding the picture as one bitmap.

#include <filesystem>

#include "formats/decoded_image.h"
#include "formats/file_format.h"
#include "formats/imageio_bridge.h"
#include "formats/metafile_player.h"
#include "platform/imageio/image_file_types.h"

namespace {

// Metafiles are records of drawing calls; a file much larger than this is no picture.
constexpr int64_t kMaxMetafileBytes = int64_t{256} * 1024 * 1024;

class TMetafileFormat : public TFileFormat {
 public:
  explicit TMetafileFormat(const ImageFileType& type) : type_(type) {}

  std::string Name() const override { return type_.name; }
  std::string Description() const override { return type_.description; }
  std::vector<std::string> Extensions() const override { return type_.extensions; }
  unsigned Capabilities() const override { return fcPicture | fcRead | fcWrite; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest&) const override {
    const std::vector<uint8_t> bytes = ReadBoundedFile(file, kMaxMetafileBytes);
    TMetafilePicture picture;
    try {
      picture = type_.name == "WMF" ? PlayWmf(bytes.data(), bytes.size()) : PlayEmf(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
      RefuseFile(file, e.what());
    }
    doc.DocKind = dkIcon;
    AppendDecodedImage(doc, std::move(picture.Image), kColors24Bit, nullptr);
    TFormatReadResult result{1, !picture.Damage.empty(), {}, {}};
    if (result.Damaged)
      result.Warning = result.Problem = std::filesystem::path(file).filename().string() + ": " + picture.Damage;
    return result;
  }

  void Write(TImageDocument& doc, const std::string& file) const override { WriteRasterDocument(doc, file); }

 private:
  const ImageFileType& type_;
};

}  // namespace

std::unique_ptr<TFileFormat> MakeMetafileFormat(const ImageFileType& type) {
  return std::make_unique<TMetafileFormat>(type);
}
