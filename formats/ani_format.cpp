/*
 * Turns an animated cursor's bytes into a document with one image record per animation step, and
 * such a document back into bytes. Loading takes the chunks gathered by ReadAniContents, settles
 * the step count, then decodes each step's frame through the icon reader or copies the record an
 * earlier step made from it. Bad data is noted in the result, and the steps appended before it
 * stay in the document. Saving builds the whole RIFF file in memory before WriteAniFile touches
 * the disk.
 */
#include "formats/ani_format.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/ani_chunks.h"
#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/random.h"

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) { AppendLE32(out, v); }
void PutId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}
// Overwrites four bytes already in the buffer, so `at` must leave room for them. EncodeAniFile
// uses it for sizes known only after the chunks behind them are written.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The chunk size counts the zero padding and is even, so no pad byte has to follow: "abc" takes 6
// bytes with three zeros, "abcd" 6 with two.
void PutText(std::vector<uint8_t>& out, const char* id, const std::string& text) {
  const uint32_t n = AniTextLength(text.size());
  PutId(out, id);
  PutU32(out, n);
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), n - text.size(), 0);
}

std::string SizeText(const TIconDirEntry& entry) {
  return std::to_string(entry.Width == 0 ? 256 : entry.Width) + " x " +
         std::to_string(entry.Height == 0 ? 256 : entry.Height);
}

}  // namespace

uint32_t AniTextLength(size_t textLength) { return static_cast<uint32_t>(2 * ((textLength + 1) / 2) + 2); }

TIconReadResult LoadAniData(TImageDocument& doc, const uint8_t* data, size_t size, const std::string& fileName) {
  TIconReadResult result;
  if (!IsRiffData(data, size)) {
    result.Damaged = true;
    result.Error = "not an animated cursor (no RIFF header)";
    return result;
  }
  AniContents c = ReadAniContents(data, size);
  // An INFO list replaces both texts, so one with only a title clears the author; without a list
  // the document keeps what it had.
  if (c.hasInfo) {
    doc.AnimTitle = c.title;
    doc.AnimAuthor = c.author;
  }
  if (!c.hasHeader) {
    result.Damaged = true;
    result.Error = c.damage.empty() ? "no animation header" : c.damage;
    return result;
  }

  // Steps: one per rate entry, else one per sequence entry, else the header's count.
  const int32_t defaultDelay =
      c.displayRate > 0 && c.displayRate <= 0x7FFFFFFF ? static_cast<int32_t>(c.displayRate) : 10;
  // Rates win over the sequence, and the sequence over the header. With 8 rates and a 4-entry
  // sequence there are 8 steps, and steps 4 to 7 (from 0) show the frames of the same index.
  uint64_t steps = c.hasRate ? c.rates.size() : c.hasSeq ? c.seq.size() : c.steps;
  if (steps > kMaxAnimationSteps) {
    result.Damaged = true;
    result.Error = "too many animation steps (" + std::to_string(steps) + ")";
    steps = kMaxAnimationSteps;
  }
  result.ImagesInFile = static_cast<int>(steps);

  TFormatServices& services = doc.Services();
  // The pointers lead to records owned by doc.Images, which must stay in place during the loop.
  // For the sequence 0, 1, 0 two frames are decoded and the third step copies the first.
  std::map<uint32_t, const tMultiRec*> decoded;  // frame index -> first step showing it (in the list)
  TImageBudget budget;
  const int32_t savedIndex = doc.ReadImageIndex;
  // Set aside for the loop only. Failures inside leave by break, not return, so that the line
  // restoring it is reached.
  doc.ReadImageIndex = -1;
  bool last32 = false;
  std::vector<std::string> dropped;   // sizes of the images after the first of a frame
  std::set<std::string> droppedSeen;  // the same, to find one without a walk
  for (uint64_t i = 0; i < steps; ++i) {
    const bool fromSeq = c.hasSeq && i < c.seq.size();
    const uint32_t frame = fromSeq ? c.seq[i] : static_cast<uint32_t>(i);
    // Catches both a bad sequence entry and a step count beyond the stored frames, before the
    // index is used on c.frames.
    if (frame >= c.frames.size()) {
      result.Damaged = true;
      result.Error = "step " + std::to_string(i + 1) + " shows frame " + std::to_string(frame + 1) + " of " +
                     std::to_string(c.frames.size());
      break;
    }
    std::unique_ptr<tMultiRec> step = std::make_unique<tMultiRec>();
    auto known = decoded.find(frame);
    if (known != decoded.end()) {
      const tMultiRec& source = *known->second;
      step->Image = source.Image;
      step->Palette = source.Palette;
      step->Width = source.Width;
      step->Height = source.Height;
      step->Colors = source.Colors;
      step->HotSpotX = source.HotSpotX;
      step->HotSpotY = source.HotSpotY;
    } else {
      const AniSpan s = c.frames[frame];
      step->UniqueId = Random(934233) + 1;
      TIconReadResult one = LoadIconData(doc, s.data, s.size, step.get(), fileName, true);
      if (one.ImagesRead == 0) {
        result.Damaged = true;
        result.Error = "frame " + std::to_string(frame + 1) + ": " + one.Error;
        break;
      }
      step->BytesInRes = static_cast<int32_t>(s.size);
      TIconDirectory dir = ReadIconDirectory(s.data, s.size);
      // Starts at 1 because entry 0 is the image that is kept. The set filters repeated sizes
      // while the vector keeps the order they were met in.
      for (size_t e = 1; e < dir.Entries.size(); ++e) {
        const std::string size = SizeText(dir.Entries[e]);
        if (droppedSeen.insert(size).second) dropped.push_back(size);
      }
      doc.FrameWidth = dir.Entries.front().Width;
      doc.FrameHeight = dir.Entries.front().Height;
      doc.HotSpotX = step->HotSpotX;
      doc.HotSpotY = step->HotSpotY;
      // Follows the last frame decoded, not the last step: a copied step leaves it alone.
      last32 = step->Colors == kColors32Bit;
    }
    // Copied steps are charged like decoded ones, so a short file that repeats one frame many
    // times can reach the limit too.
    if (!budget.TakeImage(step->Image.Width(), step->Image.Height())) {
      result.Damaged = true;
      result.Error = "the animation is too large";
      break;
    }
    step->SeqIndex = static_cast<int32_t>(frame);
    // Dropping the top bit keeps the rate within the signed Delay: 0x80000005 becomes 5. Without a
    // rate table the header's time is used, or 10 if that is 0 or above 0x7FFFFFFF.
    step->Delay = c.hasRate ? static_cast<int32_t>(c.rates[i] & 0x7FFFFFFF) : defaultDelay;
    // The list takes over the record and `step` is empty afterwards, so the map has to store the
    // pointer Append returns.
    tMultiRec* added = doc.Images.Append(std::move(step));
    if (known == decoded.end()) decoded.emplace(frame, added);
    ++result.ImagesRead;
  }
  doc.ReadImageIndex = savedIndex;
  if (!dropped.empty()) {
    // A document keeps one image a step; the other sizes would be gone after a save.
    std::string sizes;
    for (const std::string& size : dropped) sizes += (sizes.empty() ? "" : ", ") + size;
    result.Notice = "The frames of " + std::filesystem::path(fileName).filename().string() +
                    " hold several sizes; only the first image of each frame was kept. Not kept: " + sizes + ".";
  }
  // Damage from the chunk walk is reported only if no step or limit error was, so the more
  // specific message survives.
  if (!result.Damaged && !c.damage.empty()) {
    result.Damaged = true;
    result.Error = c.damage;
  }

  // Runs for a damaged file as well, so that the steps that were read are shown.
  if (!doc.Images.Empty()) {
    tMultiRec* head = doc.Images.Head();
    doc.DocKind = dkAnimation;
    doc.FileName = fileName;
    doc.SetCurrentIndex(0);
    doc.View().ShowChannelTabs(last32);
    doc.ShowImage(*head);
    doc.RenumberImages();
    doc.View().PushUndo();
    services.AppPalette() = head->Palette;
    doc.DocPalette = head->Palette;
    services.RealizeAppPalette();
    doc.View().StripChanged();
  }
  return result;
}

TIconReadResult LoadAniFile(TImageDocument& doc, const std::string& fileName) {
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  return LoadAniData(doc, bytes.data(), bytes.size(), fileName);
}

std::vector<uint8_t> EncodeAniFile(TImageDocument& doc) {
  const int count = doc.Images.Count();
  if (count == 0) throw EIconFormatError("The animation holds no frames to write.");
  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  PutU32(out, 0);
  PutId(out, "ACON");
  if (!doc.AnimTitle.empty() || !doc.AnimAuthor.empty()) {
    // 4 bytes for "INFO", then 8 for each text's id and size: a lone title "abc" gives 4 + 8 + 6 =
    // 18.
    uint32_t listSize = 4;
    if (!doc.AnimTitle.empty()) listSize += 8 + AniTextLength(doc.AnimTitle.size());
    if (!doc.AnimAuthor.empty()) listSize += 8 + AniTextLength(doc.AnimAuthor.size());
    PutId(out, "LIST");
    PutU32(out, listSize);
    PutId(out, "INFO");
    if (!doc.AnimTitle.empty()) PutText(out, "INAM", doc.AnimTitle);
    if (!doc.AnimAuthor.empty()) PutText(out, "IART", doc.AnimAuthor);
  }
  PutId(out, "anih");
  PutU32(out, 36);
  // Frames and steps are both the image count because no sequence is written: step i shows frame
  // i. LoadAniData reads the third value back as the steps and the 10 as the default time.
  const uint32_t header[9] = {36, static_cast<uint32_t>(count), static_cast<uint32_t>(count), 0, 0, 0, 0, 10, 1};
  for (uint32_t v : header) PutU32(out, v);
  PutId(out, "rate");
  PutU32(out, 4 * static_cast<uint32_t>(count));
  for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next) PutU32(out, static_cast<uint32_t>(r->Delay));

  PutId(out, "LIST");
  const size_t framSizeAt = out.size();
  PutU32(out, 0);
  PutId(out, "fram");
  for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next) {
    // Frames are one-image cursors carrying their hot spot.
    std::vector<uint8_t> icon = EncodeSingleIcon(doc, "frame.cur", r);
    PutId(out, "icon");
    PutU32(out, static_cast<uint32_t>(icon.size()));
    out.insert(out.end(), icon.begin(), icon.end());
    // The pad byte is left out of the icon's own size but counts in the list's size; WalkChunks
    // steps over it.
    if (icon.size() & 1) out.push_back(0);
  }
  SetU32(out, framSizeAt, static_cast<uint32_t>(out.size() - framSizeAt - 4));
  // Leaves out the 8 bytes of "RIFF" and the size itself, and must follow the last append to cover
  // the whole file.
  SetU32(out, 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

void WriteAniFile(TImageDocument& doc, const std::string& fileName) {
  std::vector<uint8_t> bytes = EncodeAniFile(doc);
  WriteFileAtomically(fileName, bytes);
  // Not reached if encoding or writing throws, so a failed save leaves the document marked as
  // modified.
  doc.Modified = false;
}
