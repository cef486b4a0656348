// The scanner page assembly over a device that says whatever the input says: up to four
// frames, each with its parameters, its bytes, the size of every read and a status that may
// break the frame off. Whatever comes, the page is whole and consistent or empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/scan.h"

namespace {

// Doles out the input as big-endian numbers: bytes 01 02 taken as two give 258. Past the end it
// supplies zeros, so a short input still describes a complete script.
class TInputReader {
 public:
  TInputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | (at_ < size_ ? data_[at_++] : 0);
    return v;
  }
  size_t Left() const { return size_ - std::min(at_, size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

struct TFrameScript {
  TScanFrame params;
  std::vector<uint8_t> bytes;
  int chunk = 1;
  int startStatus = ssGood, failStatus = ssGood;
  // Bytes handed over before failStatus is returned; it has no effect while failStatus is ssGood.
  size_t failAfter = 0;
};

class TInputDevice : public TScanSource {
 public:
  std::vector<TFrameScript> frames;
  int Start() override {
    if (next_ >= frames.size()) return ssNoDocs;
    // This points into the frames vector, so frames must not be added once the device has started.
    current_ = &frames[next_++];
    offset_ = 0;
    return current_->startStatus;
  }
  int GetParameters(TScanFrame& frame) override {
    if (!current_) return ssInval;
    frame = current_->params;
    return ssGood;
  }
  int Read(uint8_t* buffer, int maxLength, int& length) override {
    length = 0;
    if (!current_) return ssInval;
    // Tested before the end of data, so a failAfter equal to the byte count gives the failure,
    // while a larger one is never reached and the frame ends with ssEof.
    if (current_->failStatus != ssGood && offset_ >= current_->failAfter) return current_->failStatus;
    if (offset_ >= current_->bytes.size()) return ssEof;
    // The chunk is at least 1, so a read with room in the buffer always advances. With 10 bytes
    // left, a chunk of 4 gives reads of 4, 4 and 2.
    const size_t n = std::min<size_t>({size_t(maxLength), size_t(current_->chunk), current_->bytes.size() - offset_});
    std::memcpy(buffer, current_->bytes.data() + offset_, n);
    offset_ += n;
    length = int(n);
    return ssGood;
  }
  void Cancel() override {}

 private:
  size_t next_ = 0;
  TFrameScript* current_ = nullptr;
  size_t offset_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInputReader in(data, size);
  TInputDevice device;
  const int frames = int(in.Take(1) % 4) + 1;
  for (int f = 0; f < frames; ++f) {
    TFrameScript s;
    s.params.Format = int(in.Take(1) % 6);
    s.params.LastFrame = in.Take(1) & 1;
    s.params.Depth = int(in.Take(1) % 18);
    // Subtracting 2 lets the sizes be negative or zero as well: two bytes give -2 to 65533.
    s.params.PixelsPerLine = int(in.Take(2)) - 2;
    s.params.Lines = int(in.Take(2)) - 2;
    s.params.BytesPerLine = int(in.Take(3)) - 2;
    s.chunk = int(in.Take(2) % 4096) + 1;
    // The second byte is taken only when the first is a multiple of 16, so this choice shifts
    // where all later fields are read from.
    s.startStatus = in.Take(1) % 16 == 0 ? int(in.Take(1) % 12) : ssGood;
    s.failStatus = in.Take(1) % 8 == 0 ? int(in.Take(1) % 12) : ssGood;
    s.failAfter = in.Take(2);
    s.bytes.resize(std::min<size_t>(in.Take(3), in.Left()));
    for (uint8_t& b : s.bytes) b = uint8_t(in.Take(1));
    device.frames.push_back(std::move(s));
  }
  TScannedPage page;
  std::string error;
  TScanLimits limits;
  limits.MaxBytes = 16 << 20;
  limits.MaxReads = 1 << 16;
  const int status = ReadScanPage(device, page, error, limits);
  if (status == ssGood) {
    if (page.Width < 1 || page.Height < 1 || page.Pixels.size() != size_t(page.Width) * size_t(page.Height))
      __builtin_trap();
    for (TColor32 p : page.Pixels)
      if (AlphaOf(p) != 255) __builtin_trap();
  } else if (!page.Pixels.empty() || page.Width != 0) {
    // Any status but ssGood must leave no pixels and a zero width, so a partly read page can't
    // pass for a result.
    __builtin_trap();
  }
  return 0;
}
