#pragma once
// A scripted scanner for the page assembly: each Start opens the next frame of the script,
// whose bytes are handed out in chunks of at most Chunk bytes; a frame may end with a status
// other than the end of data after FailAfter bytes.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/scan.h"

struct TFakeFrame {
  TScanFrame Params;
  std::vector<uint8_t> Data;
  int Chunk = 1 << 20;
  int StartStatus = ssGood;
  int FailStatus = ssGood;  // returned once FailAfter bytes were read
  size_t FailAfter = 0;
};

class TFakeScanSource : public TScanSource {
 public:
  std::vector<TFakeFrame> Frames;
  int EndStatus = ssNoDocs;  // Start once the script is used up
  int Cancels = 0;
  int Starts = 0;

  int Start() override {
    ++Starts;
    if (next_ >= Frames.size()) return EndStatus;
    current_ = &Frames[next_++];
    offset_ = 0;
    return current_->StartStatus;
  }
  int GetParameters(TScanFrame& frame) override {
    if (!current_) return ssInval;
    frame = current_->Params;
    return ssGood;
  }
  int Read(uint8_t* buffer, int maxLength, int& length) override {
    length = 0;
    if (!current_) return ssInval;
    if (current_->FailStatus != ssGood && offset_ >= current_->FailAfter) return current_->FailStatus;
    if (offset_ >= current_->Data.size()) return ssEof;
    size_t n = std::min<size_t>({size_t(maxLength), size_t(current_->Chunk), current_->Data.size() - offset_});
    if (current_->FailStatus != ssGood) n = std::min(n, current_->FailAfter - offset_);
    std::memcpy(buffer, current_->Data.data() + offset_, n);
    offset_ += n;
    length = int(n);
    return ssGood;
  }
  void Cancel() override { ++Cancels; }

 private:
  size_t next_ = 0;
  TFakeFrame* current_ = nullptr;
  size_t offset_ = 0;
};

inline TFakeFrame GreyFrame(int width, int height, std::vector<uint8_t> data) {
  TFakeFrame f;
  f.Params = {sfGray, true, width, width, height, 8};
  f.Data = std::move(data);
  return f;
}
