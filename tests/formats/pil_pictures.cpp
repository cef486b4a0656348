#include "tests/formats/pil_pictures.h"

#include "platform/pixels.h"
#include "tests/support/test_support.h"

namespace {

const std::string kPython = "/usr/bin/python3";

// The last line of both scripts: Pillow's RGBA decoding of the file, its width and height
// (32-bit little-endian) ahead of the raw bytes.
const char* kWriteDecoding =
    "im = Image.open(sys.argv[1]).convert('RGBA')\n"
    "open(sys.argv[2], 'wb').write(struct.pack('<II', *im.size) + im.tobytes())\n";

// Runs the script with the file's name as its one argument; the picture comes back as raw RGBA
// bytes in a file beside it.
TPilPicture RunPil(const std::string& script, const std::string& file) {
  TPilPicture picture;
  const std::string rgba = file + ".pil.rgba";
  std::string output;
  const std::string command = kPython + " -c \"" + script + "\" '" + file + "' '" + rgba + "' 2>&1";
  if (RunCommand(command, &output) != 0) {
    picture.Error = "Pillow failed: " + output;
    return picture;
  }
  const std::vector<uint8_t> bytes = ReadBytes(rgba);
  auto word = [&bytes](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  const size_t w = bytes.size() >= 8 ? word(0) : 0, h = bytes.size() >= 8 ? word(4) : 0;
  if (w == 0 || h == 0 || w > 4096 || h > 4096 || bytes.size() != 8 + w * h * 4) {
    picture.Error = "Pillow's decoding has an unexpected size: " + output;
    return picture;
  }
  picture.Rgba = TBitmap32(int(w), int(h));
  const uint8_t* p = bytes.data() + 8;
  for (size_t i = 0; i < w * h; ++i)
    picture.Rgba.Bits()[i] = MakeColor32(p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]);
  return picture;
}

}  // namespace

TPilPicture SavePilPicture(const std::string& file, const std::string& format, const std::string& saveArgs) {
  // Alpha runs through all 256 values (x + 32 y, wrapping every 4 rows); colours differ per
  // pixel, also where the pixel is fully transparent.
  const std::string script =
      "import struct, sys\n"
      "from PIL import Image\n"
      "img = Image.new('RGBA', (32, 32))\n"
      "img.putdata([(x * 8, y * 8, (x * 5 + y * 3) % 256, (x + 32 * y) % 256) for y in range(32) for x in range(32)])\n"
      "img.save(sys.argv[1], format='" +
      format + "'" + (saveArgs.empty() ? "" : ", " + saveArgs) + ")\n" + kWriteDecoding;
  return RunPil(script, file);
}

TPilPicture DecodeWithPil(const std::string& file) {
  const std::string script = std::string("import struct, sys\nfrom PIL import Image\n") + kWriteDecoding;
  return RunPil(script, file);
}
