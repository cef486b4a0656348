#include "publish/group_conversion.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/image_list.h"
#include "formats/open_document.h"
#include "paint/bitmap32.h"
#include "paint/resample.h"
#include "platform/default_palettes.h"
#include "platform/error_text.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/imageio/image_file_types.h"
#include "platform/imageio/png_writer.h"
#include "platform/messages.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTypeNames[kConvertTypeCount] = {"bmp", "gif", "jpg", "pcx", "png", "tif", "ico"};

bool IsIconSource(const std::string& path) {
  const std::string ext = UpperExtension(path);
  return ext == ".ICO" || ext == ".CUR";
}

// target: the file the conversion writes. A failure to write it says so, with the system's
// reason; the short I/O texts ("File not found!") were made for reading.
std::string ReasonOf(std::exception_ptr error, const std::string& target) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    const auto* io = dynamic_cast<const EInOutError*>(&e);
    const std::string message = io && !io->FileName.empty() && io->FileName == target
                                    ? "unable to save " + target + ": " + WriteFailureReason(e)
                                    : ExceptionMessageText(e);
    // A reason is one line of the report: the message's line breaks (a file's name set below
    // its text) become one blank.
    std::string text;
    for (char c : message) {
      const bool lineBreak = c == '\r' || c == '\n';
      if (!lineBreak)
        text += c;
      else if (!text.empty() && text.back() != ' ')
        text += ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? "unknown error" : text;
  } catch (...) {
    return "unknown error";
  }
}

// A picture as read from a source: 32-bit pixels, and for icons the alpha of their mask.
struct SourcePicture {
  ImageFrame frame;
  bool icon = false;
  // Pixels of it do not show (an icon's mask, a picture's alpha channel).
  bool transparent = false;
};

// Icons keep their transparent pixels in the paper colour, so that a keyed format finds them.
void PaintTransparentPaper(ImageFrame& frame, TColor32 paper) {
  for (TColor32& c : frame.pixels)
    if (AlphaOf(c) == 0) c = paper & 0x00FFFFFFu;
}

bool HasTransparency(const ImageFrame& frame) {
  return std::any_of(frame.pixels.begin(), frame.pixels.end(), [](TColor32 c) { return AlphaOf(c) != 255; });
}

TColor32 OverPaper(TColor32 c, TColor32 paper) {
  const int a = AlphaOf(c);
  auto mix = [a](int over, int under) { return static_cast<uint8_t>((over * a + under * (255 - a) + 127) / 255); };
  return MakeColor32(mix(RedOf(c), RedOf(paper)), mix(GreenOf(c), GreenOf(paper)), mix(BlueOf(c), BlueOf(paper)));
}

// A format without transparency shows the picture as it would stand on the paper.
void FlattenOnPaper(ImageFrame& frame, TColor32 paper) {
  for (TColor32& c : frame.pixels) c = OverPaper(c, paper);
}

// A keyed format has pixels that show or do not: those at least half opaque show, as they
// would stand on the paper; the rest are transparent.
void SplitTransparency(ImageFrame& frame, TColor32 paper) {
  for (TColor32& c : frame.pixels) c = AlphaOf(c) >= 128 ? OverPaper(c, paper) : (paper & 0x00FFFFFFu);
}

// keepWidth x keepHeight: the size the picture is made into, when it is made smaller (0 x 0:
// kept whole).
SourcePicture ReadSource(const std::string& path, TColor32 paper, int keepWidth, int keepHeight) {
  SourcePicture source;
  if (IsIconSource(path) || !CanReadImageFile(path)) {
    // Icons, and pictures only the document readers know, go through the open command's own
    // road into a document of their own.
    TStandaloneFormatServices services;
    services.Paper = paper;
    TImageDocument doc(services);
    ScriptedMessages quiet;
    TOpenRequest request;
    request.Indices = {-1};
    request.Messages = &quiet;
    const TOpenResult opened = OpenDocumentFile(doc, path, request);
    if (opened.Read.Damaged) throw Exception(opened.Read.Problem.empty() ? "the file is damaged" : opened.Read.Problem);
    // The largest image, and of those the deepest, is the best picture the file holds.
    const tMultiRec* head = nullptr;
    auto depthRank = [](int32_t colors) { return colors == 32 ? 1000 : colors; };
    for (const tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next) {
      if (r->Image.Empty()) continue;
      const int64_t area = int64_t{r->Image.Width()} * r->Image.Height();
      const int64_t bestArea = head ? int64_t{head->Image.Width()} * head->Image.Height() : -1;
      if (area > bestArea || (area == bestArea && depthRank(r->Colors) > depthRank(head->Colors))) head = r;
    }
    if (head == nullptr) throw Exception("the file holds no image");
    source.frame = ImageFrame(head->Image.Width(), head->Image.Height());
    std::copy(head->Image.Bits(), head->Image.Bits() + source.frame.pixels.size(), source.frame.pixels.begin());
    source.icon = IsIconSource(path);
    source.transparent = source.icon || HasTransparency(source.frame);
    return source;
  }
  // A picture decoded at a fraction of its size that is still twice the kept size in each
  // direction resamples to nearly the same icon, for a fraction of the work.
  RasterImage image = keepWidth > 0 && keepHeight > 0 ? ReadImageFileReduced(path, 2 * keepWidth, 2 * keepHeight)
                                                      : ::ReadImageFile(path);
  if (image.frames.empty() || image.Width() <= 0 || image.Height() <= 0) throw Exception("the file holds no image");
  source.frame = std::move(image.frames.front());
  // A picture with no pixel that shows at all has no real alpha channel (a 32-bit bitmap
  // whose fourth byte is unused): it is opaque.
  std::vector<TColor32>& pixels = source.frame.pixels;
  if (std::all_of(pixels.begin(), pixels.end(), [](TColor32 c) { return AlphaOf(c) == 0; }))
    for (TColor32& c : pixels) c |= 0xFF000000u;
  source.transparent = HasTransparency(source.frame);
  return source;
}

int IconColorCode(ConvertColors colors) {
  switch (colors) {
    case ConvertColors::Two:
      return 2;
    case ConvertColors::Sixteen:
    case ConvertColors::SixteenWindows:
      return 16;
    case ConvertColors::TwoFiftySix:
      return 256;
    case ConvertColors::TrueColor:
      break;
  }
  return 32;
}

// The icon of the chosen size: colour resampled smoothly (Lanczos3), weighted by alpha where the
// picture has transparency so the colour hidden under it stays out of the edges; transparency
// scaled with hard edges (nearest pixel); pictures without a mask or alpha channel are opaque.
TBitmap32 IconPicture(const SourcePicture& source, int width, int height) {
  TBitmap32 icon;
  icon.SetSize(width, height);
  const ImageFrame& src = source.frame;
  if (source.transparent)
    ResampleBitmap32WithAlpha(icon.View(), width, height, src.View(), src.width, src.height, Lanczos3Filter, 3.0f);
  else
    ResampleBitmap(icon.View(), width, height, src.View(), src.width, src.height, Lanczos3Filter, 3.0f);
  TColor32* out = icon.Bits();
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y) * src.height / height);
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(static_cast<int64_t>(x) * src.width / width);
      const uint8_t alpha = source.transparent ? AlphaOf(src.At(sx, sy)) : 255;
      TColor32& c = out[static_cast<size_t>(y) * width + x];
      c = (c & 0x00FFFFFFu) | (static_cast<TColor32>(alpha) << 24);
    }
  }
  return icon;
}

class Stopped {};

const LogPalette& BlackAndWhite() {
  static const LogPalette palette = [] {
    LogPalette p;
    p.count = 2;
    p.entries[1] = {255, 255, 255, 0};
    return p;
  }();
  return palette;
}

int Luminance(TColor32 c) { return RedOf(c) * 30 + GreenOf(c) * 59 + BlueOf(c) * 11; }

}  // namespace

int GroupConversionReport::Converted() const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const GroupConversionEntry& e) {
    return e.outcome == GroupConversionEntry::Converted;
  }));
}

std::string GroupConversionReport::Summary() const {
  const std::string counts = std::to_string(Converted()) + " of " + std::to_string(total);
  if (emptyList) return "no files to convert";
  if (destinationRefused) return "cannot create the destination folder " + destination + ": nothing converted";
  if (cancelled) return "cancelled: converted 0 of " + std::to_string(total);
  if (stopped) return "stopped after " + counts;
  return "converted " + counts;
}

std::string GroupConversionReport::ClosingText() const {
  // Nothing written is no success to announce.
  std::string text = Converted() == 0 ? "None of your files could be converted into\r" + destination + "\r\r"
                                      : "Your files have been converted and now reside in\r" + destination + "\r\r";
  if (stopped)
    text += "Stopped after " + std::to_string(Converted()) + " of " + std::to_string(total) + " files.";
  else
    text += std::to_string(Converted()) + " of " + std::to_string(total) + " files converted.";
  for (const GroupConversionEntry& e : entries) text += "\r" + ConversionResultLine(e, true);
  return text;
}

std::string ConversionResultLine(const GroupConversionEntry& entry, bool capitalised) {
  std::string word = entry.outcome == GroupConversionEntry::Converted ? "converted"
                     : entry.outcome == GroupConversionEntry::Skipped ? "skipped"
                                                                      : "failed";
  if (capitalised) word[0] = static_cast<char>(word[0] - 'a' + 'A');
  if (entry.outcome == GroupConversionEntry::Converted) return word + " " + entry.source + " -> " + entry.target;
  return word + " " + entry.source + ": " + entry.reason;
}

std::string ConvertExtension(ConvertType type, int nameCase) {
  std::string name = kTypeNames[static_cast<int>(type)];
  // Any case but lower and capitalised spells the extension in capitals.
  const size_t capitals = nameCase == 0 ? 0 : nameCase == 2 ? 1 : name.size();
  for (size_t i = 0; i < capitals; ++i) name[i] = static_cast<char>(name[i] - 'a' + 'A');
  return "." + name;
}

ConvertColors EffectiveColors(ConvertType type, ConvertColors colors) {
  if (type == ConvertType::Gif) return ConvertColors::TwoFiftySix;
  if (type == ConvertType::Jpg) return ConvertColors::TrueColor;
  return colors;
}

int BitsOfColors(ConvertColors colors) {
  switch (colors) {
    case ConvertColors::Two:
      return 1;
    case ConvertColors::Sixteen:
    case ConvertColors::SixteenWindows:
      return 4;
    case ConvertColors::TwoFiftySix:
      return 8;
    case ConvertColors::TrueColor:
      break;
  }
  return 24;
}

std::string ConversionTarget(const std::string& source, const GroupConversionChoices& choices) {
  const std::string stem = fs::path(source).stem().string();
  return JoinFsPath(choices.destination, stem + ConvertExtension(choices.type, choices.nameCase));
}

namespace {

// Whether an icon of the picture needs a black entry for its mask alone: it has transparent
// pixels, and none of those that show is black.
bool BlackOnlyUnderMask(const PixelView& picture) {
  bool transparent = false;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const TColor32 c = picture.Row(y)[x];
      if (AlphaOf(c) == 0)
        transparent = true;
      else if (AlphaOf(c) > 1 && (c & 0x00FFFFFFu) == 0)
        return false;
    }
  return transparent;
}

}  // namespace

LogPalette ReducePictureColors(PixelView picture, ConvertColors colors, DitherMethod dither, const LogPalette* fixed,
                               bool icon, int fixedMaskEntry) {
  if (colors == ConvertColors::TrueColor) return {};
  // Pixels that do not show spread no dither error onto those that do: under an icon's mask
  // the transparent and inverting ones, in a picture the clear ones.
  const HiddenPixel hidden =
      icon ? HiddenPixel(UnderIconMask) : HiddenPixel([](TColor32 c) { return AlphaOf(c) == 0; });
  IndexedPixels reduced;
  if (colors == ConvertColors::SixteenWindows) {
    LogPalette windows;
    windows.count = 16;
    std::copy_n(BuiltInDefault16Palette().begin(), 16, windows.entries.begin());
    reduced = ReduceToPalette(picture, windows, dither, -1, hidden);
  } else if (fixed != nullptr && fixed->count > 0) {
    reduced = ReduceToPalette(picture, *fixed, dither, fixed->count > 1 ? fixedMaskEntry : -1, hidden);
  } else if (icon && colors != ConvertColors::Two) {
    // Black is kept for the mask (a transparent pixel's colour is XORed onto the screen); when
    // no pixel that shows is black, no such pixel takes that entry.
    const LogPalette palette = OptimizedIconPalette(picture, 1 << BitsOfColors(colors));
    // (The palette may hold only the picture's own colours, when black does not fit beside
    // them; the writer then writes the icon with a larger table.)
    const PaletteEntry& first = palette.entries[0];
    const bool blackFirst = first.red == 0 && first.green == 0 && first.blue == 0;
    const int maskEntry = palette.count > 1 && blackFirst && BlackOnlyUnderMask(picture) ? 0 : -1;
    reduced = ReduceToPalette(picture, palette, dither, maskEntry, hidden);
  } else {
    // Fully transparent pixels are not seen, so they take no colour of the palette.
    std::vector<TColor32> seen;
    seen.reserve(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (AlphaOf(picture.Row(y)[x]) != 0) seen.push_back(picture.Row(y)[x]);
    if (seen.empty()) seen.push_back(picture.bits[0]);
    reduced = ReduceToPalette(picture, BuildOptimizedPalette(seen.data(), seen.size(), 1 << BitsOfColors(colors)),
                              dither, -1, hidden);
    // Two colours: the darker first. Readers of one-bit files that ignore the colour table
    // show index 0 as black, so the picture stays the right way round in them.
    auto light = [&](int i) { return Luminance(reduced.palette.Color32(i)); };
    if (colors == ConvertColors::Two && reduced.palette.count == 2 && light(0) > light(1)) {
      std::swap(reduced.palette.entries[0], reduced.palette.entries[1]);
      for (uint8_t& index : reduced.indices) index ^= 1;
    }
  }
  DrawIndexed(reduced, picture);
  return reduced.palette;
}

std::string ConversionDestination(const std::string& wanted, const std::string& fallback) {
  if (MakeDestination(wanted)) return wanted;
  MakeDestination(fallback);
  return fallback;
}

bool MakeDestination(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}

GroupConversionReport ConvertGroup(const std::vector<std::string>& files, GroupConversionChoices choices,
                                   MessageService& messages) {
  GroupConversionReport report;
  report.total = static_cast<int>(files.size());
  if (files.empty()) {
    report.emptyList = true;
    return report;
  }
  if (choices.refuseUnmadeDestination) {
    if (!MakeDestination(choices.destination)) {
      report.destinationRefused = true;
      report.destination = choices.destination;
      return report;
    }
  } else {
    choices.destination = ConversionDestination(
        choices.destination, choices.fallbackDestination.empty() ? DocumentsFolder() : choices.fallbackDestination);
  }
  report.destination = choices.destination;
  const ConvertColors colors = EffectiveColors(choices.type, choices.colors);

  // One question before anything is written, for every target that exists already.
  std::vector<std::string> targets;
  std::set<std::string> existing;
  for (const std::string& file : files) {
    targets.push_back(ConversionTarget(file, choices));
    std::error_code ec;
    if (fs::exists(targets.back(), ec)) existing.insert(targets.back());
  }
  bool replace = true;
  if (!existing.empty()) {
    std::string text = std::to_string(existing.size()) + (existing.size() == 1 ? " file" : " files") +
                       " to be written exist already in " + choices.destination + ":";
    int listed = 0;
    for (const std::string& t : existing) {
      if (++listed > 10) {
        text += "\r...";
        break;
      }
      text += "\r" + fs::path(t).filename().string();
    }
    text += "\r\rReplace them?";
    const int answer = messages.Ask("Group Conversion", text, "Yes", "No", "Cancel", {});
    if (answer != mrYes && answer != mrNo) {
      report.cancelled = true;
      return report;
    }
    replace = answer == mrYes;
  }

  std::unique_ptr<ProgressReporter> progress = messages.BeginProgress("Progress");
  progress->SetMaximum(report.total);
  LogPalette firstPalette;
  int firstMaskEntry = -1;
  std::set<std::string> written;
  auto checkStop = [&] {
    progress->ProcessEvents();
    if (progress->Cancelled()) throw Stopped{};
  };

  try {
    for (size_t i = 0; i < files.size(); ++i) {
      checkStop();
      const std::string& file = files[i];
      GroupConversionEntry entry{file, targets[i], GroupConversionEntry::Failed, {}};
      progress->SetStatus("Progress", "Converting: " + file);
      if (written.count(entry.target)) {
        entry.outcome = GroupConversionEntry::Skipped;
        entry.reason = "an earlier file of this run was written to " + entry.target;
      } else if (!replace && existing.count(entry.target)) {
        entry.outcome = GroupConversionEntry::Skipped;
        entry.reason = entry.target + " exists and was not replaced";
      } else {
        try {
          const bool icon = choices.type == ConvertType::Ico;
          SourcePicture source =
              ReadSource(file, choices.paperColor, icon ? choices.iconWidth : 0, icon ? choices.iconHeight : 0);
          checkStop();
          // The first file's palette serves every later one; "16 Window Colors" has its own.
          const LogPalette* fixed = choices.firstPalette && i > 0 ? &firstPalette : nullptr;
          // Icons and PCX files keep one-bit pictures in black and white.
          if (colors == ConvertColors::Two && (choices.type == ConvertType::Ico || choices.type == ConvertType::Pcx))
            fixed = &BlackAndWhite();
          if (choices.type == ConvertType::Ico) {
            TBitmap32 icon = IconPicture(source, choices.iconWidth, choices.iconHeight);
            LogPalette palette = ReducePictureColors(icon.View(), colors, choices.dither, fixed, true,
                                                     fixed == &firstPalette ? firstMaskEntry : -1);
            if (i == 0) {
              firstPalette = palette;
              // The entry the first icon keeps for its mask is no colour of its picture.
              const bool optimised = colors == ConvertColors::Sixteen || colors == ConvertColors::TwoFiftySix;
              firstMaskEntry = optimised && fixed == nullptr && BlackOnlyUnderMask(icon.View()) ? 0 : -1;
            }
            checkStop();
            TStandaloneFormatServices services;
            services.Paper = choices.paperColor;
            TImageDocument doc(services);
            std::unique_ptr<tMultiRec> record =
                doc.MakeRecord(choices.iconWidth, choices.iconHeight, IconColorCode(colors));
            record->Image = icon;
            if (palette.count > 0) record->Palette = palette;
            WriteSingleIcon(doc, entry.target, record.get());
          } else {
            // PNG keeps the alpha channel and GIF a transparent colour; the other types show
            // the picture on the paper, so a transparent background never turns black or
            // takes the colour of the picture.
            const bool keyed = source.transparent && choices.type == ConvertType::Gif;
            if (source.transparent && choices.type != ConvertType::Png) {
              if (keyed)
                SplitTransparency(source.frame, choices.paperColor);
              else
                FlattenOnPaper(source.frame, choices.paperColor);
            }
            LogPalette palette = ReducePictureColors(source.frame.View(), colors, choices.dither, fixed);
            if (i == 0) firstPalette = palette;
            if (source.transparent) PaintTransparentPaper(source.frame, choices.paperColor);
            checkStop();
            if (choices.type == ConvertType::Png) {
              WritePngFile(entry.target, source.frame, choices.paperColor & 0x00FFFFFFu, source.transparent);
            } else {
              RasterImage out(std::move(source.frame), BitsOfColors(colors));
              // The palette is the reduction's, so the writer maps without changing a colour;
              // a keyed GIF builds its own around the transparent slot.
              if (out.bitsPerPixel <= 8 && !keyed) out.palette = palette;
              out.options.transparent = keyed;
              out.options.transparentColor = choices.paperColor;
              out.options.jpegQuality = choices.jpegQuality;
              WriteImageFile(entry.target, out);
            }
          }
          entry.outcome = GroupConversionEntry::Converted;
          written.insert(entry.target);
        } catch (const Stopped&) {
          throw;
        } catch (...) {
          entry.reason = ReasonOf(std::current_exception(), entry.target);
        }
      }
      report.entries.push_back(std::move(entry));
      progress->Step();
    }
  } catch (const Stopped&) {
    report.stopped = true;
  }
  return report;
}
