// The raster pictures of the image I/O layer (BMP, PNG, JPEG, GIF, TIFF, PCX, TGA, PBM/PGM/PPM),
// one format per type of that layer; its metafile rows are read by the metafile player, and its
// WordPerfect row by the WPG reader.

#include <algorithm>
#include <filesystem>

#include "formats/decoded_image.h"
#include "formats/file_format.h"
#include "formats/imageio_bridge.h"
#include "platform/imageio/image_file_types.h"

namespace {

std::string ShownName(const std::string& file) { return std::filesystem::path(file).filename().string(); }

class TRasterFormat : public TFileFormat {
 public:
  explicit TRasterFormat(const ImageFileType& type) : type_(type) {}

  std::string Name() const override { return type_.name; }
  std::string Description() const override { return type_.description; }
  std::vector<std::string> Extensions() const override {
    // Names the image I/O layer knows but a document is never opened by.
    static const char* const kNotOpened[] = {".DCX", ".TARGA", ".VDA", ".ICB", ".VST"};
    std::vector<std::string> out;
    for (const std::string& ext : type_.extensions)
      if (std::none_of(std::begin(kNotOpened), std::end(kNotOpened), [&](const char* e) { return ext == e; }))
        out.push_back(ext);
    return out;
  }
  unsigned Capabilities() const override {
    unsigned caps = fcPicture;
    if (type_.read != nullptr) caps |= fcRead;
    if (type_.write != nullptr) caps |= fcWrite;
    if (type_.name == "GIF") caps |= fcMultiImage | fcAnimation;
    return caps;
  }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file,
                         const TFormatReadRequest& request) const override {
    if (type_.read == nullptr) return TFileFormat::Read(doc, file, request);
    // Decoded as this format's type, whatever the file's name says. A damaged picture keeps
    // the rows read; the user is told, so that it is not saved over a good copy unawares.
    ImageDamage damage;
    try {
      damage = ReadRasterDocument(doc, file, type_.extensions.front());
    } catch (const EInvalidImage& e) {
      // ".IMG" names many other programs' files: the refusal says which file was not a picture.
      if (type_.name != "GEM") throw;
      RefuseFile(file, e.what());
    }
    TFormatReadResult result{doc.ImageCount(), damage.Damaged(), {}, {}};
    if (result.Damaged)
      result.Warning = result.Problem = ShownName(file) + ": " + damage.Describe();
    else if (!damage.note.empty())
      result.Warning = ShownName(file) + ": " + damage.note;  // told, but nothing was lost
    return result;
  }

  void Write(TImageDocument& doc, const std::string& file) const override { WriteRasterDocument(doc, file); }

 private:
  const ImageFileType& type_;
};

}  // namespace

std::unique_ptr<TFileFormat> MakeMetafileFormat(const ImageFileType& type);
std::unique_ptr<TFileFormat> MakeWpgFormat(const ImageFileType& type);

std::unique_ptr<TFileFormat> MakeRasterFormat(const std::string& name) {
  for (const ImageFileType& type : ImageFileTypes()) {
    if (type.name != name) continue;
    if (name == "WMF" || name == "EMF") return MakeMetafileFormat(type);
    if (name == "WPG") return MakeWpgFormat(type);
    return std::make_unique<TRasterFormat>(type);
  }
  return nullptr;
}
