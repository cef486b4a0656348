#pragma once
// A RIFF AVI writer for one video stream: uncompressed device-independent bitmap frames of 1,
// 4, 8 or 24 bits (the paletted depths share one palette), or Motion-JPEG frames. The file is
// written under a temporary name beside the target and replaces it only on Finish, so an
// export that fails or is abandoned leaves the previous file as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/imageio/raster_image.h"

struct AviVideoFormat {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;  // 1, 4, 8 or 24 (ignored for Motion-JPEG, which is 24)
  LogPalette palette;     // for 8 bits or less; empty: built from the first frame
  // Frame rate = rate / scale frames per second.
  uint32_t rate = 10;
  uint32_t scale = 1;
  bool motionJpeg = false;
  int jpegQuality = 90;
};

class AviWriter {
 public:
  AviWriter(const std::string& path, const AviVideoFormat& format);
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Appends a key frame; frames of another size are drawn at the top left of the stream's
  // size (the rest stays black).
  void AddFrame(const ImageFrame& frame);
  // Writes the index, completes the headers and puts the file in place.
  void Finish();
  int FrameCount() const { return static_cast<int>(index_.size()); }
  const AviVideoFormat& Format() const { return format_; }

 private:
  struct IndexEntry {
    uint32_t offset;  // from the "movi" identifier
    uint32_t size;
  };
  void WriteHeaders();
  std::vector<uint8_t> EncodeFrame(const ImageFrame& frame);

  AviVideoFormat format_;
  AtomicFileWriter file_;
  std::vector<IndexEntry> index_;
  bool paletteFixed_ = false;
  int64_t moviListAt_ = 0;
  uint32_t largestFrame_ = 0;
  bool finished_ = false;
};
