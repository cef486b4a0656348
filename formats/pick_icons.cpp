/*
 * Turns the icon images of an executable module or an NE icon library into a list of decoded
 * pictures, and packs and words the details shown with each. LoadPickIconList picks the reader by
 * file name; both readers find an image's directory entry and bytes and hand them to one
 * PictureMaker, which rebuilds a one-image icon stream for DecodePickedIcon. The maker and the
 * readers write into the same list, so whatever was added before an error, a stop or a spent
 * budget is still returned.
 */
#include "formats/pick_icons.h"

#include <algorithm>
#include <filesystem>

#include "formats/byte_source.h"
#include "formats/format_registry.h"
#include "formats/ico_format.h"
#include "formats/icon_library.h"
#include "formats/ne_resources.h"
#include "formats/resource_file.h"
#include "platform/errors.h"

namespace {

// Reads a little-endian value without a range check: the caller makes sure that at + 3 lies inside
// b.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Builds one picture from an image's bytes. A picture that cannot be decoded still takes its
// place in the row, so the positions stay those LoadIconsFromModule counts.
class PictureMaker {
 public:
  PictureMaker(TPickIconList& list, TColor32 paper, const LogPalette& default16)
      : list_(list), paper_(paper), default16_(default16) {}

  // False when the picture would pass the memory one file may take; nothing is added then.
  bool Add(const GroupIconEntry& entry, const std::vector<uint8_t>& image) {
    TPickedIcon icon;
    try {
      DecodePickedIcon(SingleImageIconFile(entry, image), paper_, default16_, icon);
    } catch (const Exception&) {
      // Decoding writes straight into icon, so a failure midway can leave it partly filled; it
      // starts afresh before the entry's own size is used.
      icon = TPickedIcon{};
      icon.Damaged = true;
      icon.Width = entry.Width();
      icon.Height = entry.Height();
      // At least 2, so that the code less 1 that PickIconTag stores never falls below 1.
      icon.Colors = std::max(2, StoredImageColorCode(image, entry.colorCount));
      icon.Image.SetSize(icon.Width, icon.Height);
      icon.Image.Clear(paper_ & 0x00FFFFFF);
    }
    // Asked before the list is touched, so a refusal leaves the maxima and Icons unchanged.
    // Damaged pictures count too, as they hold pixels as well.
    if (!budget_.TakeImage(icon.Width, icon.Height)) return false;
    list_.MaxWidth = std::max(list_.MaxWidth, icon.Width);
    list_.MaxHeight = std::max(list_.MaxHeight, icon.Height);
    list_.Icons.push_back(std::move(icon));
    return true;
  }

 private:
  TPickIconList& list_;
  TColor32 paper_;
  const LogPalette& default16_;
  // One budget for the maker's whole life, so it adds up over all pictures of a file and not per
  // group.
  TImageBudget budget_;
};

// The bytes an entry names, cut to what its resource holds (an entry that claims more than
// is there is decoded from what there is).
std::vector<uint8_t> ReadImageBytes(const ByteSource& source, uint64_t position, uint64_t stored, uint32_t named) {
  // An entry naming 0 bytes takes all that is stored. With 744 stored, a named 0 or 1000 gives 744
  // and a named 300 gives 300.
  uint64_t size = named == 0 ? stored : std::min<uint64_t>(named, stored);
  size = std::min<uint64_t>(size, static_cast<uint64_t>(kMaxImageBytes));
  std::vector<uint8_t> image(static_cast<size_t>(size));
  if (!source.ReadAt(position, image.data(), image.size())) throw EInOutError(ioReadPastEnd, "Read beyond end of file");
  return image;
}

void LoadLibraryPictures(const std::string& fileName, PictureMaker& maker, TPickIconList& list,
                         MessageService& messages) {
  FileByteSource source(fileName);
  if (!IsMzFile(source)) return;
  if (!IsNeImage(source)) {
    messages.Alert("Select an Icon", "\"" + std::filesystem::path(fileName).filename().string() +
                                         "\" is a program without the icon resources of an icon library, so "
                                         "it has no icons to choose from.");
    return;
  }
  const LibraryLayout layout = ReadLibraryLayout(source);
  // Copied before the pictures are made: a layout with a problem still yields the slots it lists,
  // and a later failure replaces this text.
  list.Problem = layout.problem;
  for (const LibraryImageSlot& slot : layout.slots) {
    if (!maker.Add(slot.entry, ReadImageBytes(source, slot.imagePos, slot.imageLength, slot.entry.bytesInRes))) {
      list.Problem = "icon image " + std::to_string(slot.tableIndex + 1) + ": " + ImageBudgetExceeded();
      return;
    }
  }
}

void LoadModulePictures(const std::string& fileName, PictureMaker& maker, TPickIconList& list,
                        MessageService& messages) {
  TResourceFile module(fileName);
  const ByteSource& source = module.Source();
  const int groups = module.CountGroupIcons();
  list.Caption = std::filesystem::path(fileName).replace_extension(".ICL").string();
  if (groups == 0) return;
  auto progress = messages.BeginProgress("Progress");
  progress->SetMaximum(groups);
  int number = 0;
  for (int g = 0; g < groups; ++g) {
    // Looked at once per group, so a group that has been started is finished and its pictures stay
    // together.
    if (progress->Cancelled()) {
      list.Cancelled = true;
      return;
    }
    const ResourceLocation group = module.GroupIconAt(g);
    if (!group.Found() || group.position >= source.Size()) return;
    progress->Step();
    progress->SetStatus("Progress", "Loading Icon " + std::to_string(progress->Progress()));
    progress->ProcessEvents();
    uint16_t count = 0;
    // The size test also protects the subtraction of 6 below, which would wrap round for a shorter
    // group.
    if (group.size < 6 || !source.U16At(group.position + 4, count)) {
      list.Problem = "icon group " + std::to_string(g + 1) + " is damaged";
      return;
    }
    // Only entries the resource has room for are read: a 48-byte group claiming 10 gives (48 - 6)
    // / 14 = 3.
    count = static_cast<uint16_t>(std::min<uint64_t>(count, (group.size - 6) / 14));
    std::vector<uint8_t> dir(6 + 14 * size_t{count});
    if (!source.ReadAt(group.position, dir.data(), dir.size())) return;
    // number runs on across groups, in step with the pictures added, so the message below names
    // the position in the whole list.
    for (uint16_t k = 0; k < count; ++k, ++number) {
      const GroupIconEntry entry = GroupIconEntry::Parse(&dir[6 + 14 * size_t{k}]);
      // IconAt takes a 0-based index, so id 1 asks for index 0; for a PE module it adds the 1 back
      // and searches by id.
      const ResourceLocation at = module.IconAt(static_cast<uint16_t>(entry.id - 1));
      std::vector<uint8_t> image;
      // An image that is not found goes on as empty bytes, so that its entry still reaches Add and
      // later positions do not shift.
      if (at.Found()) image = ReadImageBytes(source, at.position, at.size, entry.bytesInRes);
      if (!maker.Add(entry, image)) {
        list.Problem = "icon image " + std::to_string(number + 1) + ": " + ImageBudgetExceeded();
        return;
      }
    }
  }
}

}  // namespace

void DecodePickedIcon(const std::vector<uint8_t>& stream, TColor32 paper, const LogPalette& default16,
                      TPickedIcon& out) {
  // 22 is the 6-byte header plus one 16-byte entry; it also covers the reads at 14 (image size)
  // and 18 (image offset), the last of which ends at byte 21.
  if (stream.size() < 22) throw EIconFormatError("icon header cut short");
  const uint32_t offset = U32At(stream, 18);
  if (offset < 22 || offset >= stream.size()) throw EIconFormatError("image offset outside the icon");
  const size_t available = stream.size() - offset;
  const uint32_t declared = U32At(stream, 14);
  TIconImage image;
  image.Target = &out.Image;
  // The declared size is passed only when it is shorter than the bytes present, otherwise 0. With
  // 100 available, 60 is passed as 60, while 100 or 500 becomes 0.
  DecodeIconImage(stream.data() + offset, available, paper, default16, image,
                  declared != 0 && declared < available ? declared : 0);
  out.Palette = image.Palette;
  out.Palette.count = 256;
  out.Width = image.Width;
  out.Height = image.Height;
  out.Colors = image.Colors;
  out.Damaged = false;
}

// Sides from 1 to 256 survive the trip, 256 being stored as 0. A 32 x 32 picture of 256 colours
// gives 0x202000FF.
int32_t PickIconTag(int32_t width, int32_t height, int32_t colors) {
  return int32_t((uint32_t(width & 255) << 24) | (uint32_t(height & 255) << 16) | uint32_t((colors - 1) & 0x7FFF));
}

std::string PickIconLabel(int position, int count, int32_t tag) {
  // A width of 128 or more sets the sign bit of the tag; unsigned, the shift by 24 brings the
  // width down without copies of that bit.
  const uint32_t t = static_cast<uint32_t>(tag);
  const int width = (t >> 24) == 0 ? 256 : int(t >> 24);
  const int height = ((t >> 16) & 255) == 0 ? 256 : int((t >> 16) & 255);
  const int colors = int(t & 0x7FFF) + 1;
  std::string text = " Icon " + std::to_string(position + 1) + " out of " + std::to_string(count) + "  " +
                     std::to_string(width) + " x " + std::to_string(height);
  return text + (colors > 256 ? std::string(" x 16M") : " x " + std::to_string(colors));
}

bool IsPickerModuleName(const std::string& fileName) { return IsModuleFile(fileName); }

// A module is opened and its groups counted, while for a library the NE header alone decides. Any
// failure, such as a file that cannot be opened or a module cut before its resources, counts as no
// icons.
bool HasPickableIcons(const std::string& fileName) {
  try {
    if (IsPickerModuleName(fileName)) {
      TResourceFile module(fileName);
      return module.CountGroupIcons() > 0;
    }
    FileByteSource source(fileName);
    return IsNeImage(source);
  } catch (const std::exception&) {
    return false;
  }
}

TPickIconList LoadPickIconList(const std::string& fileName, TColor32 paper, const LogPalette& default16,
                               MessageService& messages) {
  TPickIconList list;
  list.IsModule = IsPickerModuleName(fileName);
  // Holds references to list, paper's copy and default16, so list has to be declared before it and
  // outlive it.
  PictureMaker maker(list, paper, default16);
  try {
    if (list.IsModule)
      LoadModulePictures(fileName, maker, list, messages);
    else
      LoadLibraryPictures(fileName, maker, list, messages);
  } catch (const EInOutError& e) {
    list.Problem =
        e.ErrorCode == ioReadPastEnd ? std::string("its tables point past the end of the file") : std::string(e.what());
  } catch (const std::exception& e) {
    list.Problem = e.what();
  }
  return list;
}
