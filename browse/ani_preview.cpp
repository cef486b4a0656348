/*
 * Turns an animated cursor held in memory into a list of preview steps, and supplies a Qt timer
 * that can pace them. LoadAniPreview reads the chunks, sets delays and sequence entries for the
 * steps, then fills in their pictures in order, decoding through ReadPreviewFrame or copying from
 * an earlier step. Problems are gathered as messages in the result, and the steps before the
 * trouble are kept. StepInterval turns a step's delay into timer milliseconds.
 */
#include "browse/ani_preview.h"

#include <QTimer>
#include <algorithm>

#include "browse/icon_tiles.h"
#include "common/app_palette.h"
#include "formats/ani_chunks.h"
#include "formats/ani_format.h"

namespace {

class QtPreviewTimer : public TPreviewTimer {
 public:
  QtPreviewTimer() {
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // Looked up at each tick, so OnTimer may be set or replaced after construction, and an empty
      // one is skipped.
      if (OnTimer) OnTimer();
    });
  }
  void Start() override { timer_.start(); }
  void Stop() override { timer_.stop(); }
  bool Enabled() const override { return timer_.isActive(); }
  void SetInterval(int milliseconds) override { timer_.setInterval(milliseconds); }
  int Interval() const override { return timer_.interval(); }

 private:
  QTimer timer_;
};

}  // namespace

std::unique_ptr<TPreviewTimer> MakeQtPreviewTimer() { return std::make_unique<QtPreviewTimer>(); }

// Gives 10 to 60000 ms: a delay of 6 gives 60, while 0 or a negative one gives 10, so the interval
// is never 0.
int StepInterval(int32_t delay) { return std::clamp<int32_t>(delay, 1, 6000) * 10; }

void ReadPreviewFrame(const uint8_t* data, size_t size, TColor32 paper, TPreviewFrame& frame) {
  // 6 bytes of header and 16 of the first entry, which is parsed from offset 6.
  if (size < 22) throw EIconFormatError("icon header cut short");
  const TIconDirEntry entry = ParseIconDirEntry(data + 6);
  LogPalette standard;
  standard.count = 16;
  standard.entries = Default16Palette();
  TIconImage decoded;
  decoded.Target = &frame.Image;
  DecodeIconEntry(data, size, entry, paper, standard, decoded);
  // Set only once decoding has returned, so a throw leaves the frame unmarked.
  frame.HasImage = true;
  frame.Width = decoded.Width;
  frame.Height = decoded.Height;
  frame.Colors = decoded.Colors;
  PublishTilePalette(decoded);
  // On a 16-colour display the palette must keep the colours the interface is drawn in.
  if (AppPaletteSize() == 16 && AppPalette()) {
    for (int i = 0; i < 16; ++i) AppPalette()->entries[i] = BuiltInDefault16Palette()[i];
  }
}

TAniPreviewResult LoadAniPreview(const uint8_t* data, size_t size, TColor32 paper) {
  TAniPreviewResult result;
  if (!IsRiffData(data, size)) return result;
  result.IsRiff = true;
  const AniContents c = ReadAniContents(data, size);
  if (!c.damage.empty()) result.Errors.push_back(c.damage);
  if (!c.hasHeader) {
    if (c.damage.empty()) result.Errors.push_back("no animation header");
    return result;
  }
  // A rate list bounds the steps by its length, and only without one does the sequence: 10 steps
  // with 8 rates and 5 sequence entries give 8, the last 3 keeping the default SeqIndex.
  uint64_t steps = c.steps;
  if (c.hasRate)
    steps = std::min<uint64_t>(steps, c.rates.size());
  else if (c.hasSeq)
    steps = std::min<uint64_t>(steps, c.seq.size());
  // Capped before the resize, so a huge count in the file cannot ask for that much memory.
  steps = std::min<uint64_t>(steps, kMaxAnimationSteps);
  result.Frames.resize(static_cast<size_t>(steps));
  for (size_t i = 0; i < result.Frames.size(); ++i) {
    TPreviewFrame& f = result.Frames[i];
    // Clearing the top bit keeps the delay from turning negative: 0x80000005 becomes 5.
    if (c.hasRate) f.Delay = static_cast<int32_t>(c.rates[i] & 0x7FFFFFFF);
    if (c.hasSeq && i < c.seq.size()) f.SeqIndex = static_cast<int32_t>(std::min<uint32_t>(c.seq[i], 0x7FFFFFFF));
  }

  TImageBudget budget;
  size_t read = 0;  // stored frames read so far
  for (size_t i = 0; i < result.Frames.size(); ++i) {
    TPreviewFrame& step = result.Frames[i];
    const int32_t seq = step.SeqIndex;
    // A step whose entry names a frame already read shows that frame again; the frame is the
    // step at that place of the list, which read it.
    const auto found = std::find_if(result.Frames.begin(), result.Frames.end(),
                                    [seq](const TPreviewFrame& f) { return !f.HasImage || f.SeqIndex == seq; });
    if (seq >= 0 && static_cast<size_t>(seq) < read && found->HasImage && result.Frames[seq].HasImage) {
      const TPreviewFrame& shown = result.Frames[static_cast<size_t>(seq)];
      step.Image.Assign(shown.Image);
      step.HasImage = true;
      step.Width = shown.Width;
      step.Height = shown.Height;
      step.Colors = shown.Colors;
    } else {
      if (read >= c.frames.size()) {
        // The frame as the file names it: its sequence entry (counted from 0, as the file
        // counts), else the next stored one.
        const std::string frames = std::to_string(c.frames.size()) + (c.frames.size() == 1 ? " frame" : " frames");
        if (c.hasSeq && i < c.seq.size())
          result.Errors.push_back("step " + std::to_string(i + 1) + " names frame " + std::to_string(c.seq[i]) +
                                  ", but the file has " + frames);
        else
          result.Errors.push_back("step " + std::to_string(i + 1) + " needs frame " + std::to_string(read + 1) +
                                  ", but the file has " + frames);
        // Keeps the i finished steps. The reference step names an element this destroys, so the
        // loop must end here.
        result.Frames.resize(i);
        break;
      }
      const AniSpan span = c.frames[read++];
      // A copy, because the type byte is changed below and the span belongs to the caller's const
      // data.
      std::vector<uint8_t> stream(span.data, span.data + span.size);
      step.BytesInRes = static_cast<int32_t>(span.size);
      step.SeqIndex = result.FrameCount++;
      if (i == 0 && stream.size() >= 8) {
        // In an icon directory entry a side stored as 0 means 256.
        result.AniFrameWidth = stream[6] == 0 ? 256 : stream[6];
        result.AniFrameHeight = stream[7] == 0 ? 256 : stream[7];
      }
      // A cursor frame is read as an icon.
      if (stream.size() > 2) stream[2] = 1;
      try {
        ReadPreviewFrame(stream.data(), stream.size(), paper, step);
      } catch (const std::exception& e) {
        result.Errors.push_back("frame " + std::to_string(read) + ": " + e.what());
        result.Frames.resize(i);
        break;
      }
    }
    // Repeated pictures are charged as well as decoded ones, and the step that goes over the
    // budget is dropped.
    if (!budget.TakeImage(step.Image.Width(), step.Image.Height())) {
      result.Errors.push_back(ImageBudgetExceeded());
      result.Frames.resize(i);
      break;
    }
  }
  return result;
}
