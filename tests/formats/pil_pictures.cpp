#include "tests/formats/pil_pictures.h"

#include "platform/pixels.h"
#include "tests/support/test_support.h"

namespace {

const std::string kPython = "/usr/bin/python3";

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
  if (bytes.size() != 32 * 32 * 4) {
    picture.Error = "Pillow's decoding is not 32 x 32: " + output;
    return picture;
  }
  picture.Rgba = TBitmap32(32, 32);
  for (size_t i = 0; i < 32 * 32; ++i)
    picture.Rgba.Bits()[i] = MakeColor32(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
  return picture;
}

}  // namespace

TPilPicture SavePilPicture(const std::string& file, const std::string& format, const std::string& saveArgs) {
  // Alpha runs through all 256 values (x + 32 y, wrapping every 4 rows); colours differ per
  // pixel, also where the pixel is fully transparent.
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "img = Image.new('RGBA', (32, 32))\n"
      "img.putdata([(x * 8, y * 8, (x * 5 + y * 3) % 256, (x + 32 * y) % 256) for y in range(32) for x in range(32)])\n"
      "img.save(sys.argv[1], format='" +
      format + "'" + (saveArgs.empty() ? "" : ", " + saveArgs) +
      ")\n"
      "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\n";
  return RunPil(script, file);
}

TPilPicture DecodeWithPil(const std::string& file) {
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\n";
  return RunPil(script, file);
}
