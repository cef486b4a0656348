// AVI clips: one image per video frame, with the clip's frame time as its delay. The import
// window reads clips through its player; this row lets File > Open and the test tools show a
// clip as an animation meanwhile.

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "formats/ani_format.h"
#include "formats/file_format.h"
#include "formats/ico_format.h"
#include "formats/imageio_bridge.h"
#include "platform/avi_reader.h"
#include "platform/numeric.h"

namespace {

constexpr std::chrono::seconds kReadTime{120};

class TAviFormat : public TFileFormat {
 public:
  std::string Name() const override { return "AVI"; }
  std::string Description() const override { return "Video Clip (AVI)"; }
  std::vector<std::string> Extensions() const override { return {".AVI"}; }
  unsigned Capabilities() const override { return fcRead | fcMultiImage | fcAnimation; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest&) const override {
    std::unique_ptr<AviReader> reader;
    try {
      reader = std::make_unique<AviReader>(file);
    } catch (const EInvalidImage& e) {
      throw Exception(UnableToOpen(file, e.what()));
    }
    // Delays are kept in 1/60 s.
    const int32_t delay = std::max(1, MulDiv(reader->FrameTime(), 60, 1000));
    TFormatReadResult result;
    const int frames = std::min(reader->FrameCount(), kMaxAnimationSteps);
    // The frames all become images of the document: a clip whose frames cannot all be held is
    // refused from its index, before seconds go into decoding frames that would be dropped.
    const int64_t frameBytes = int64_t{reader->Width()} * reader->Height() * 4;
    if (frameBytes > 0 && frames > kMaxImageBytes / frameBytes)
      throw Exception(UnableToOpen(
          file, "its " + std::to_string(frames) + " frames of " + std::to_string(reader->Width()) + " x " +
                    std::to_string(reader->Height()) + " pixels need more than " +
                    std::to_string(kMaxImageBytes / (1024 * 1024)) + " MiB of memory, the most one file may take."));
    // Each frame has its own time limit in the reader; the whole clip has this one, so that
    // thousands of slow frames cannot hold the program for hours.
    const auto deadline = std::chrono::steady_clock::now() + kReadTime;
    for (int n = 0; n < frames; ++n) {
      if (std::chrono::steady_clock::now() > deadline) {
        result.Problem = "reading stopped at frame " + std::to_string(n + 1) + ": the clip takes too long to decode";
        break;
      }
      LogPalette palette;
      ImageFrame frame;
      try {
        frame = reader->ReadFrame(n, &palette);
      } catch (const EInvalidImage& e) {
        result.Problem = e.what();
        break;
      }
      TBitmap32 picture;
      FrameToBitmap(std::move(frame), picture);
      std::unique_ptr<tMultiRec> record = doc.MakeRecord(std::move(picture), palette.count > 0 ? 256 : kColors24Bit);
      record->Palette = palette.count > 0 ? palette : doc.DocPalette;
      record->Delay = delay;
      doc.Images.Append(std::move(record));
      ++result.ImagesRead;
    }
    if (result.ImagesRead == 0) throw Exception(UnableToOpen(file, result.Problem));
    if (result.Problem.empty() && frames < reader->FrameCount())
      result.Problem = "only the first " + std::to_string(frames) + " frames are read";
    // A clip cut short still plays the frames it kept; it is not the clip that was saved, even
    // when the cut left every frame whole (it went through the index).
    if (result.Problem.empty()) result.Problem = reader->CutShortNote();
    result.Damaged = !result.Problem.empty();
    if (result.Damaged) result.Warning = std::filesystem::path(file).filename().string() + ": " + result.Problem;
    doc.DocKind = dkAnimation;
    doc.RenumberImages();
    doc.Modified = false;
    if (doc.Images.Head()) doc.ShowImage(*doc.Images.Head());
    return result;
  }
};

}  // namespace

std::unique_ptr<TFileFormat> MakeAviFormat() { return std::make_unique<TAviFormat>(); }
