#include "formats/skin_format.h"

#include <zlib.h>

#include "formats/file_format.h"
#include "formats/imageio_bridge.h"
#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/imageio/image_file_types.h"

namespace {

// A raw deflate stream (no zlib, gzip or zip wrapper) of the bytes at the given level.
std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& in, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw EOutOfMemory();
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw Exception("Unable to compress the skin file");
  return out;
}

class TSkinFormat : public TFileFormat {
 public:
  std::string Name() const override { return "SKN"; }
  std::string Description() const override { return "Skin (SKN)"; }
  std::vector<std::string> Extensions() const override { return {".SKN"}; }
  // Written by the save routines with their depth and palette settings, never opened.
  unsigned Capabilities() const override { return fcWrite | fcPicture; }

  void Write(TImageDocument& doc, const std::string& file) const override {
    WriteFileAtomically(file, EncodeSkin(DocumentToRasterImage(doc, file)));
  }
};

}  // namespace

std::vector<uint8_t> EncodeSkin(const RasterImage& image) { return RawDeflate(EncodeImage(image, ".BMP"), 5); }

std::unique_ptr<TFileFormat> MakeSkinFormat() { return std::make_unique<TSkinFormat>(); }
