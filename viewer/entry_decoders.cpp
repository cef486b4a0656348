/*
 * Turns the raw bytes of a collection entry into pixels for the viewer. Icons, animation steps and
 * library members end as ViewerIcon, which ComposeIcon flattens onto a background; other pictures
 * come out as an ImageFrame. Nothing is kept between calls except one constant palette.
 * DecodeIconFile and DecodeEntryPicture throw on bad input, while DecodeAnimatedCursor and
 * DecodeIconLibrary can return part of a result with a text in Problem.
 */
#include "viewer/entry_decoders.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "formats/ani_format.h"
#include "formats/byte_source.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/icon_library.h"
#include "formats/image_list.h"
#include "formats/imageio_bridge.h"
#include "formats/metafile_player.h"
#include "formats/ne_resources.h"
#include "platform/errors.h"
#include "platform/imageio/image_file_types.h"

namespace {

// Takes the pixels out of decoded, which is spent afterwards. The alpha flag follows the depth
// actually decoded, not the colors argument, which a library works out separately.
ViewerIcon FromIconImage(TIconImage&& decoded, int colors) {
  ViewerIcon icon;
  icon.Image = std::move(decoded.Image);
  icon.Width = decoded.Width;
  icon.Height = decoded.Height;
  icon.Colors = colors;
  icon.AlphaChannel = decoded.Colors == kColors32Bit;
  return icon;
}

// The standard colours a monochrome image's palette holds besides its own two.
const LogPalette& Standard16() {
  static const LogPalette palette = StandardPalette16();
  return palette;
}

}  // namespace

ViewerIcon DecodeIconFile(const uint8_t* data, size_t size) {
  const TIconDirectory dir = ReadIconDirectory(data, size);
  if (dir.Entries.empty()) throw EIconFormatError("The icon file holds no image.");
  const TIconDirEntry& first = dir.Entries.front();
  // Also keeps size - first.Offset below from wrapping round, as size is unsigned.
  if (first.Offset >= size) throw EIconFormatError("The icon's image lies past the end of the file.");
  TIconImage decoded;
  DecodeIconImage(data + first.Offset, size - first.Offset, 0, Standard16(), decoded);
  // std::move only passes a reference here, so decoded.Colors is still intact whichever argument
  // is evaluated first.
  return FromIconImage(std::move(decoded), decoded.Colors);
}

TBitmap32 ComposeIcon(const ViewerIcon& icon, TColor32 background, bool whiteBackground) {
  TBitmap32 out(icon.Image.Width(), icon.Image.Height());
  // A 32-bit icon keeps the real background even for printing, so that its holes match its blended
  // edges.
  const TColor32 hole = (whiteBackground && !icon.AlphaChannel) ? MakeColor32(255, 255, 255) : background;
  const int br = RedOf(background), bg = GreenOf(background), bb = BlueOf(background);
  for (int y = 0; y < out.Height(); ++y) {
    const TColor32* in = icon.Image.ScanLine(y);
    TColor32* o = out.ScanLine(y);
    for (int x = 0; x < out.Width(); ++x) {
      const TColor32 c = in[x];
      const int a = AlphaOf(c);
      // Without an alpha channel a pixel is either shown or masked (alpha 1 marks a masked
      // pixel that would invert the screen; the viewer shows the background there too).
      if (a == 0 || (!icon.AlphaChannel && a < 255)) {
        // The OR makes the hole opaque even if the background colour carries alpha 0.
        o[x] = hole | 0xFF000000u;
      } else if (a == 255) {
        o[x] = c;
      } else {
        // Adding 127 rounds to the nearest value: foreground 10 at alpha 200 over 0 gives (2000 +
        // 127) / 255 = 8, where plain division gives 7.
        auto mix = [a](int fg, int back) { return static_cast<uint8_t>((fg * a + back * (255 - a) + 127) / 255); };
        o[x] = MakeColor32(mix(RedOf(c), br), mix(GreenOf(c), bg), mix(BlueOf(c), bb));
      }
    }
  }
  return out;
}

ViewerAnimation DecodeAnimatedCursor(const uint8_t* data, size_t size) {
  ViewerAnimation ani;
  if (size < 4 || std::memcmp(data, "RIFF", 4) != 0) return ani;
  // A RIFF size too small to hold even the form type is damage; the shared reader is not
  // handed such a header (its chunk walk would start past the end it computes).
  if (size < 12 || GetLE32(data + 4) < 4) {
    ani.Problem = "The animation is damaged: its RIFF header is cut short.";
    return ani;
  }
  TStandaloneFormatServices services;
  services.Paper = 0;
  TImageDocument doc(services);
  const TIconReadResult result = LoadAniData(doc, data, size, "animation");
  for (tMultiRec* step = doc.Images.Head(); step != nullptr; step = step->Next) {
    ViewerIcon frame;
    frame.Image = step->Image;
    frame.Width = step->Image.Width();
    frame.Height = step->Image.Height();
    frame.Colors = step->Colors;
    frame.AlphaChannel = step->Colors == kColors32Bit;
    // The step is stored before its frame, so Frames.size() is still the index that frame is about
    // to get: 0 for the first step, 1 for the second.
    ani.Steps.push_back(AnimationStep{static_cast<int>(ani.Frames.size()), step->Delay});
    ani.Frames.push_back(std::move(frame));
  }
  if (result.Damaged) ani.Problem = "The animation is damaged: " + result.Error;
  return ani;
}

ViewerLibrary DecodeIconLibrary(const uint8_t* data, size_t size) {
  ViewerLibrary library;
  const MemoryByteSource source(data, size);
  uint64_t neHeader = 0;
  if (size < 2 || std::memcmp(data, "MZ", 2) != 0 || !IsNeImage(source, &neHeader)) return library;
  try {
    const NeResourceTable table = ReadNeResourceTable(source, neHeader);
    // Just the low byte is compared, because NE files set bit 15 on numeric type ids: 0x8003
    // counts as 3.
    const NeResourceType* images = table.FindType([](uint16_t id) { return (id & 0xFF) == kNeTypeIcon; });
    const NeResourceType* groups = table.FindType([](uint16_t id) { return (id & 0xFF) == kNeTypeGroupIcon; });
    if (!images || !groups) return library;
    // Group entries name their images by resource id; the order of the resources may differ.
    std::map<uint16_t, const NeResource*> byId;
    // The top bit is dropped here and in the lookup below, so 0x8005 is found as 5. When an id
    // repeats, emplace keeps the first resource.
    for (const NeResource& r : images->resources) byId.emplace(static_cast<uint16_t>(r.id & 0x7FFF), &r);
    for (size_t g = 0; g < groups->resources.size(); ++g) {
      const NeResource& group = groups->resources[g];
      uint16_t count = 0;
      // A group that starts past the end counts as 0 bytes, which avoids a wrapped subtraction and
      // fails the check below.
      const uint64_t available =
          std::min<uint64_t>(group.length, source.Contains(group.position, 0) ? size - group.position : 0);
      // Six header bytes, with the count at offset 4, precede 14 bytes per entry, so 3 entries
      // need 48. The whole table is checked before its first entry is read.
      if (!source.U16At(group.position + 4, count) || 6 + 14 * uint64_t{count} > available)
        throw Exception("Group " + std::to_string(g + 1) + " of the library is damaged.");
      for (uint16_t k = 0; k < count; ++k) {
        uint8_t raw[14];
        source.ReadAt(group.position + 6 + 14 * uint64_t{k}, raw, sizeof raw);
        const GroupIconEntry entry = GroupIconEntry::Parse(raw);
        auto found = byId.find(static_cast<uint16_t>(entry.id & 0x7FFF));
        if (found == byId.end())
          throw Exception("The library names icon " + std::to_string(entry.id) + ", which it does not hold.");
        const NeResource& r = *found->second;
        // With at least one byte inside the file, size - r.position cannot wrap. A length running
        // past the end is cut there.
        if (!source.Contains(r.position, 1)) throw EInOutError(ioReadPastEnd, "Read beyond end of file");
        const uint64_t length = std::min<uint64_t>(r.length, size - r.position);
        std::vector<uint8_t> image(data + r.position, data + r.position + length);
        TIconImage decoded;
        DecodeIconImage(image.data(), image.size(), 0, Standard16(), decoded);
        int colors = StoredImageColorCode(image, entry.colorCount);
        if (colors == 0) colors = decoded.Colors;
        library.Icons.push_back(FromIconImage(std::move(decoded), colors));
      }
    }
  } catch (const Exception& e) {
    // Damage ends the whole walk: icons already listed stay, and later groups are not tried.
    library.Problem = e.what();
  }
  return library;
}

// The comparison is exact: ".PNG" matches but ".png" does not.
bool IsPictureEntryExtension(const std::string& upperExtension) {
  for (const char* ext : kPictureEntryExtensions)
    if (upperExtension == ext) return true;
  return false;
}

ImageFrame DecodeEntryPicture(const uint8_t* data, size_t size, const std::string& upperExtension) {
  if (!IsPictureEntryExtension(upperExtension))
    throw EInvalidImage("A collection holds no pictures of the type \"" + upperExtension + "\".");
  // Metafiles are drawn by the program's metafile player; the image I/O layer only writes them.
  if (upperExtension == ".WMF") return BitmapToFrame(PlayWmf(data, size).Image);
  RasterImage image = DecodeImage(data, size, upperExtension);
  if (image.frames.empty() || image.frames[0].width <= 0 || image.frames[0].height <= 0)
    throw EInvalidImage("The picture holds no image.");
  // Without std::move the frame would be copied, since a vector element is not moved on return as
  // a local variable is.
  return std::move(image.frames[0]);
}
