#pragma once
// Reads AVI clips: the first video stream frame by frame and the first audio stream as 16-bit
// PCM. Decoding goes through FFmpeg's libraries, so every codec they know is read (device-
// independent bitmaps of every depth either way up, RLE4 and RLE8 with their delta frames and
// palette changes, Motion-JPEG, MS Video 1, Cinepak...). Only FFmpeg's AVI demuxer is allowed
// to run, and it reads the clip's bytes through us, from the file or from memory.
//
// A clip is outside data: the frame count is the number of frames the file really holds (not
// what its header claims), a frame above the program's picture limits is refused before any
// buffer is made for it, FFmpeg's own allocations are capped, and every operation has a time
// limit, so a hostile clip ends with EInvalidImage instead of eating the machine. A frame is
// decoded into the picture handed out: the reader holds no copy of it beyond the decoder's
// own picture.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/imageio/raster_image.h"
#include "platform/palette.h"

struct AviAudioFormat {
  int channels = 0;
  int sampleRate = 0;  // samples (one value per channel) per second
  // Bytes of one sample as the clip stores it (the block of its header); 0 when the stream
  // does not say, which is how a player learns that it cannot stream it.
  int sampleSize = 0;
};

class AviReader {
 public:
  // Opens the clip and takes stock of its video frames; raises EInvalidImage naming the reason
  // (not an AVI clip, no video stream, no decoder for its codec, a frame too large) and
  // EInOutError when the file cannot be read.
  explicit AviReader(const std::string& path);
  // The same for a clip held in memory; the bytes must stay as they are while the reader lives.
  explicit AviReader(std::span<const uint8_t> bytes);
  ~AviReader();
  AviReader(const AviReader&) = delete;
  AviReader& operator=(const AviReader&) = delete;

  int FrameCount() const;
  // The frames the clip's header says it has (0 when it says nothing); more than FrameCount
  // when the file was cut short.
  int DeclaredFrameCount() const;
  // Whether the file ends before the size its RIFF header gives: cut short, even when every
  // frame it lists is whole (the cut went through the index).
  bool CutShort() const;
  // What the user is told of a clip cut short ("the file is cut short: it holds 1 of its 2
  // frames", "the file is cut short after frame 2"); empty for a whole clip.
  std::string CutShortNote() const;
  int Width() const;
  int Height() const;
  // Frame rate = Rate() / Scale() frames per second, in lowest terms.
  int Scale() const;
  int Rate() const;
  // The number of the clip's first frame as its header gives it.
  int Start() const;
  // Milliseconds per frame, MulDiv(scale, 1000, rate).
  int FrameTime() const;
  // FFmpeg's short name of the video codec ("rawvideo", "msrle", "mjpeg"...).
  std::string CodecName() const;

  // Frame n (0-based, below FrameCount) as an opaque top-down picture of Width() x Height().
  // The colour table is filled for paletted codecs (count 0 otherwise). Frames that depend on
  // earlier ones are decoded from the last key frame at or before n, so any order of requests
  // gives the same pictures as reading in order. Raises EInvalidImage when the frame cannot
  // be decoded.
  ImageFrame ReadFrame(int n, LogPalette* palette = nullptr);

  bool HasAudio() const;
  AviAudioFormat Audio() const;
  // The first audio sample at the time video frame `frame` is shown (0 without audio).
  int64_t AudioSampleAtFrame(int frame) const;
  // Samples first..end-1 as interleaved signed 16-bit PCM of Audio().channels channels; fewer
  // when the stream ends before or the range is above kMaxAudioSamples values. Raises EInvalidImage when the audio
  // cannot be decoded.
  std::vector<int16_t> ReadAudio(int64_t first, int64_t end);

  // Most values (samples times channels, 32 MiB) one ReadAudio call gives, so that a clip
  // claiming hours of sound in many channels cannot make us hold it all.
  static constexpr int64_t kMaxAudioSamples = int64_t{1} << 24;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
