#include "platform/avi_reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <span>

#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/numeric.h"
#include "platform/video_libraries.h"

namespace {

// FFmpeg's functions, its libraries opened at the first clip.
const TVideoLibraries& Av() { return VideoLibraries(); }

using Clock = std::chrono::steady_clock;

// Time any one operation (opening, one frame, one audio range) may take before the clip is
// given up as hostile; FFmpeg asks between its reads.
constexpr std::chrono::seconds kOperationTime{20};
// How far past the wanted frame a decoder with a delay may be fed before we take what it gave.
constexpr int kDecoderDelayFrames = 64;
// Colour tables we keep track of (1 KiB each); a clip changing its colours more often than
// this shows later frames with the last table noted.
constexpr size_t kMaxPaletteChanges = 4096;
// The demuxer's read buffer.
constexpr int kReadBufferBytes = 64 * 1024;

[[noreturn]] void Bad(const std::string& what) { throw EInvalidImage("AVI: " + what); }

// FFmpeg allocates through av_malloc, whose ceiling is process-wide: a clip cannot make it
// take more than one picture of the largest size we accept and its working copies.
void SetUpLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    Av().av_max_alloc(static_cast<size_t>(kMaxImageBytes) + (size_t{64} << 20));
    Av().av_log_set_level(AV_LOG_QUIET);
  });
}

struct PacketDeleter {
  void operator()(AVPacket* p) const { Av().av_packet_free(&p); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { Av().av_frame_free(&f); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Where a clip's bytes come from. The demuxer reads them through our callbacks, never through
// FFmpeg's own protocols, so a clip in memory and a clip in a file take the same road.
class ClipBytes {
 public:
  virtual ~ClipBytes() = default;
  virtual int64_t Size() const = 0;
  // Copies up to `count` bytes from offset `at`; gives how many (0 past the end), -1 when the
  // bytes cannot be read.
  virtual int64_t CopyAt(int64_t at, uint8_t* out, size_t count) = 0;
};

// Why the demuxer would not open a clip, from the clip's own bytes: the RIFF "AVI " form and
// its first list, the header list "hdrl", which says what the streams are. FFmpeg's own text
// ("Invalid data found when processing input") names no part of the file.
std::string OpenFault(ClipBytes& bytes) {
  uint8_t head[24] = {};
  const int64_t got = bytes.CopyAt(0, head, sizeof head);
  if (got < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "AVI ", 4) != 0)
    return "not an AVI file: it does not begin with a RIFF \"AVI \" form";
  if (got < 24) return "the file is cut short before its header list (hdrl)";
  if (std::memcmp(head + 12, "LIST", 4) != 0 || std::memcmp(head + 20, "hdrl", 4) != 0)
    return "its header list (hdrl) does not follow the RIFF header";
  const int64_t listSize =
      int64_t{head[16]} | int64_t{head[17]} << 8 | int64_t{head[18]} << 16 | int64_t{head[19]} << 24;
  if (20 + listSize > bytes.Size()) return "the file is cut short inside its header list (hdrl)";
  return "its header list (hdrl) is damaged";
}

class MemoryBytes final : public ClipBytes {
 public:
  explicit MemoryBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
  int64_t CopyAt(int64_t at, uint8_t* out, size_t count) override {
    if (at < 0 || at >= Size()) return 0;
    const size_t n = std::min(count, bytes_.size() - static_cast<size_t>(at));
    std::memcpy(out, bytes_.data() + at, n);
    return static_cast<int64_t>(n);
  }

 private:
  std::span<const uint8_t> bytes_;
};

class FileBytes final : public ClipBytes {
 public:
  explicit FileBytes(const std::string& path) : file_(path, BinaryFile::Mode::Read), size_(file_.Size()) {}
  int64_t Size() const override { return size_; }
  int64_t CopyAt(int64_t at, uint8_t* out, size_t count) override {
    // The demuxer is C code: a failure of any kind goes back to it as an error code, never as
    // an exception.
    try {
      file_.Seek(at);
      return static_cast<int64_t>(file_.ReadSome(out, count));
    } catch (...) {
      return -1;
    }
  }

 private:
  BinaryFile file_;
  int64_t size_;
};

// One demuxer over a clip's bytes with a reading position of its own, so that a second look
// at the clip leaves the first where it is.
class Demuxer {
 public:
  Demuxer(ClipBytes& bytes, const Clock::time_point& deadline) : bytes_(bytes), deadline_(deadline) {}
  ~Demuxer() {
    if (format) Av().avformat_close_input(&format);
    if (io_) {
      Av().av_freep(&io_->buffer);
      Av().avio_context_free(&io_);
    }
  }
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;

  // Opens the clip with FFmpeg's AVI demuxer, the only one allowed to run; gives FFmpeg's
  // error code (0 when it opened).
  int Open(AVIOInterruptCB interrupt) {
    auto* buffer = static_cast<uint8_t*>(Av().av_malloc(kReadBufferBytes));
    if (!buffer) throw EOutOfMemory();
    io_ = Av().avio_alloc_context(buffer, kReadBufferBytes, 0, this, &Demuxer::Read, nullptr, &Demuxer::Seek);
    if (!io_) {
      Av().av_freep(&buffer);
      throw EOutOfMemory();
    }
    format = Av().avformat_alloc_context();
    if (!format) throw EOutOfMemory();
    format->pb = io_;
    format->interrupt_callback = interrupt;
    AVDictionary* options = nullptr;
    // The AVI demuxer opens no other file; should any code ask, no protocol may serve it.
    Av().av_dict_set(&options, "protocol_whitelist", "none", 0);
    Av().av_dict_set(&options, "format_whitelist", "avi", 0);
    const int opened = Av().avformat_open_input(&format, "", Av().av_find_input_format("avi"), &options);
    Av().av_dict_free(&options);
    if (opened < 0) format = nullptr;  // freed by the failed open
    return opened;
  }

  AVFormatContext* format = nullptr;

 private:
  static int Read(void* self, uint8_t* out, int size) {
    auto& d = *static_cast<Demuxer*>(self);
    // A scan through a long clip reads for a while without returning to us.
    if (Clock::now() > d.deadline_) return AVERROR_EXIT;
    const int64_t n = d.bytes_.CopyAt(d.position_, out, static_cast<size_t>(std::max(size, 0)));
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    d.position_ += n;
    return static_cast<int>(n);
  }
  static int64_t Seek(void* self, int64_t offset, int whence) {
    auto& d = *static_cast<Demuxer*>(self);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return d.bytes_.Size();
    int64_t base = 0;
    if (whence == SEEK_CUR)
      base = d.position_;
    else if (whence == SEEK_END)
      base = d.bytes_.Size();
    else if (whence != SEEK_SET)
      return AVERROR(EINVAL);
    int64_t to = 0;
    if (__builtin_add_overflow(base, offset, &to) || to < 0) return AVERROR(EINVAL);
    d.position_ = to;
    return to;
  }

  ClipBytes& bytes_;
  const Clock::time_point& deadline_;
  AVIOContext* io_ = nullptr;
  int64_t position_ = 0;
};

// One video frame of the clip as its index (or a scan) gives it.
struct FrameEntry {
  int64_t timestamp;  // in the stream's time base: the frame number from the clip's start
  bool key;
};

// Turns one decoded audio value of any sample format into signed 16 bits.
int16_t ToS16(const AVFrame& frame, AVSampleFormat format, int channel, int index, int channels) {
  const bool planar = Av().av_sample_fmt_is_planar(format);
  const uint8_t* base = planar ? frame.extended_data[channel] : frame.extended_data[0];
  const size_t at = planar ? static_cast<size_t>(index) : static_cast<size_t>(index) * channels + channel;
  auto clampFloat = [](double v) {
    v = std::clamp(v, -1.0, 1.0);
    return static_cast<int16_t>(std::lround(v * 32767.0));
  };
  switch (Av().av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
      return static_cast<int16_t>((static_cast<int>(base[at]) - 128) << 8);
    case AV_SAMPLE_FMT_S16: {
      int16_t v;
      std::memcpy(&v, base + at * 2, 2);
      return v;
    }
    case AV_SAMPLE_FMT_S32: {
      int32_t v;
      std::memcpy(&v, base + at * 4, 4);
      return static_cast<int16_t>(v >> 16);
    }
    case AV_SAMPLE_FMT_S64: {
      int64_t v;
      std::memcpy(&v, base + at * 8, 8);
      return static_cast<int16_t>(v >> 48);
    }
    case AV_SAMPLE_FMT_FLT: {
      float v;
      std::memcpy(&v, base + at * 4, 4);
      return clampFloat(v);
    }
    case AV_SAMPLE_FMT_DBL: {
      double v;
      std::memcpy(&v, base + at * 8, 8);
      return clampFloat(v);
    }
    default:
      return 0;
  }
}

}  // namespace

struct AviReader::Impl {
  std::unique_ptr<ClipBytes> bytes;
  Clock::time_point deadline{};
  std::unique_ptr<Demuxer> input;
  AVFormatContext* format = nullptr;  // the input's
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* scaler = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  int width = 0, height = 0;
  AVRational timeBase{1, 1};  // seconds per video tick
  std::vector<FrameEntry> frames;
  // The colour tables of a paletted clip by the timestamp from which they hold, in order.
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> palettes;
  bool paletteDue = false;  // the next packet sent must carry the table in force

  // The decoder's position: the last frame handed out and the decoder's picture of it (a
  // reference to the decoder's own buffer, not a copy), so reading in order costs one packet
  // per frame and asking for the same frame again costs a conversion.
  int cursor = -1;
  bool demuxerAtCursor = false;
  bool gifPictures = false;  // GIF chunks under no codec tag
  FramePtr shown;

  ~Impl() {
    if (!VideoLibrariesLoaded()) return;  // the opening failed before anything was made
    shown.reset();
    Av().sws_freeContext(scaler);
    Av().avcodec_free_context(&video);
    Av().avcodec_free_context(&audio);
    input.reset();
  }

  void StartClock() { deadline = Clock::now() + kOperationTime; }
  static int Interrupt(void* self) { return Clock::now() > static_cast<Impl*>(self)->deadline ? 1 : 0; }
  void CheckClock() const {
    if (Clock::now() > deadline) Bad("the clip takes too long to decode");
  }

  // Opens the clip from `source`. No probing packets for stream details: the AVI headers say
  // what the decoders need, and probing would decode frames before our size checks.
  void Open(std::unique_ptr<ClipBytes> source) {
    bytes = std::move(source);
    SetUpLibraries();
    shown.reset(Av().av_frame_alloc());
    if (!shown) throw EOutOfMemory();
    StartClock();
    input = std::make_unique<Demuxer>(*bytes, deadline);
    const int opened = input->Open({&Impl::Interrupt, this});
    if (opened < 0) {
      if (opened == AVERROR_EXIT) CheckClock();
      Bad(OpenFault(*bytes));
    }
    format = input->format;

    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVCodecParameters* par = format->streams[i]->codecpar;
      if (videoIndex < 0 && par->codec_type == AVMEDIA_TYPE_VIDEO) videoIndex = static_cast<int>(i);
      if (audioIndex < 0 && par->codec_type == AVMEDIA_TYPE_AUDIO) audioIndex = static_cast<int>(i);
    }
    if (videoIndex < 0) Bad("the clip has no video stream");
    AVStream* stream = format->streams[videoIndex];
    width = stream->codecpar->width;
    height = stream->codecpar->height;
    CheckImageSize(width, height, "AVI");
    timeBase = stream->time_base;
    if (timeBase.num <= 0 || timeBase.den <= 0) Bad("the video stream has no frame rate");

    // ffmpeg's own AVI writer stores GIF pictures under no codec tag, which its reader then
    // takes for raw pixels (and cannot decode): such a clip's first chunk is a GIF file.
    gifPictures =
        stream->codecpar->codec_id == AV_CODEC_ID_RAWVIDEO && stream->codecpar->codec_tag == 0 && FirstChunkIsGif();
    if (gifPictures) stream->codecpar->codec_id = AV_CODEC_ID_GIF;

    video = OpenDecoder(stream, "video");
    if (audioIndex >= 0) {
      try {
        audio = OpenDecoder(format->streams[audioIndex], "audio");
      } catch (const EInvalidImage&) {
        audioIndex = -1;  // a clip whose sound we cannot decode still shows its pictures
      }
    }
    for (unsigned i = 0; i < format->nb_streams; ++i)
      if (static_cast<int>(i) != videoIndex) format->streams[i]->discard = AVDISCARD_ALL;

    CountFrames(bytes->Size());
    if (frames.empty()) Bad("the clip holds no frames");
    // Only the first GIF chunk holds the screen and its colours; every later one draws over
    // the pictures before it, so decoding always starts at the first.
    if (gifPictures)
      for (size_t i = 1; i < frames.size(); ++i) frames[i].key = false;
  }

  // Looks at the first video chunk through a reader of its own, so that the clip's reader
  // stays where it is.
  bool FirstChunkIsGif() {
    Demuxer look(*bytes, deadline);
    if (look.Open({&Impl::Interrupt, this}) < 0) return false;
    AVFormatContext* peek = look.format;
    bool gif = false;
    PacketPtr packet(Av().av_packet_alloc());
    if (!packet) throw EOutOfMemory();
    while (Av().av_read_frame(peek, packet.get()) >= 0) {
      const bool mine = packet->stream_index == videoIndex && packet->size > 0;
      if (mine)
        gif = packet->size >= 6 &&
              (std::memcmp(packet->data, "GIF87a", 6) == 0 || std::memcmp(packet->data, "GIF89a", 6) == 0);
      Av().av_packet_unref(packet.get());
      if (mine) break;
    }
    CheckClock();
    return gif;
  }

  AVCodecContext* OpenDecoder(AVStream* stream, const char* kind) {
    const AVCodec* codec = Av().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) Bad(std::string("no decoder for the ") + kind + " codec");
    AVCodecContext* context = Av().avcodec_alloc_context3(codec);
    if (!context) throw EOutOfMemory();
    if (Av().avcodec_parameters_to_context(context, stream->codecpar) < 0) {
      Av().avcodec_free_context(&context);
      Bad(std::string("bad ") + kind + " stream parameters");
    }
    context->max_pixels = kMaxImageBytes / 4;
    context->max_samples = kMaxAudioSamples;
    context->thread_count = 1;
    context->pkt_timebase = stream->time_base;
    const int opened = Av().avcodec_open2(context, codec, nullptr);
    if (opened < 0) {
      Av().avcodec_free_context(&context);
      Bad(std::string("the ") + kind + " stream's format in its header cannot be decoded");
    }
    return context;
  }

  // The frames the file really holds: the index entries whose data lies inside the file, or,
  // for a clip without a usable index, the frames a scan through it finds.
  void CountFrames(int64_t fileSize) {
    AVStream* stream = format->streams[videoIndex];
    const int entries = Av().avformat_index_get_entries_count(stream);
    for (int i = 0; i < entries; ++i) {
      const AVIndexEntry* e = Av().avformat_index_get_entry(stream, i);
      if (!e || e->pos < 0 || e->pos + static_cast<int64_t>(e->size) > fileSize) break;
      if (!frames.empty() && e->timestamp <= frames.back().timestamp) continue;
      frames.push_back({e->timestamp, (e->flags & AVINDEX_KEYFRAME) != 0});
    }
    // A paletted clip may change its colours between frames; the change travels with the
    // next frame when read in order, so we note where each one takes effect in order to hand
    // it to the decoder after a seek.
    const int bits = stream->codecpar->bits_per_coded_sample;
    const bool paletted = bits > 0 && bits <= 8;
    const bool indexed = !frames.empty();
    if (indexed && !paletted) return;

    PacketPtr packet(Av().av_packet_alloc());
    if (!packet) throw EOutOfMemory();
    while (Av().av_read_frame(format, packet.get()) >= 0) {
      CheckClock();
      if (packet->stream_index == videoIndex) {
        const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (!indexed && ts != AV_NOPTS_VALUE && (frames.empty() || ts > frames.back().timestamp) &&
            !ChunkRunsPastTheEnd(*packet, fileSize))
          frames.push_back({ts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        size_t size = 0;
        const uint8_t* table = Av().av_packet_get_side_data(packet.get(), AV_PKT_DATA_PALETTE, &size);
        if (table && size == AVPALETTE_SIZE && ts != AV_NOPTS_VALUE && palettes.size() < kMaxPaletteChanges &&
            (palettes.empty() || palettes.back().second != std::vector<uint8_t>(table, table + size)))
          palettes.emplace_back(ts, std::vector<uint8_t>(table, table + size));
      }
      Av().av_packet_unref(packet.get());
    }
    if (indexed) return;
    // Without an index the packets' key marks are guesses of the demuxer: only a codec whose
    // every frame stands alone may start anywhere.
    const AVCodecDescriptor* codec = Av().avcodec_descriptor_get(video->codec_id);
    const bool intraOnly = codec && (codec->props & AV_CODEC_PROP_INTRA_ONLY);
    for (FrameEntry& f : frames) f.key = intraOnly;
    if (!frames.empty()) frames.front().key = true;
  }

  // Whether a packet is what is left of a chunk the file's end cut through: the demuxer hands
  // out the bytes that are there without saying so. The chunk's size is in its header, the
  // four bytes before its data.
  bool ChunkRunsPastTheEnd(const AVPacket& packet, int64_t fileSize) const {
    if (packet.pos < 8 || packet.pos + packet.size < fileSize) return false;
    uint8_t size[4];
    if (bytes->CopyAt(packet.pos - 4, size, 4) != 4) return false;
    return packet.pos + int64_t{GetLE32(size)} > fileSize;
  }

  // Whether the file ends before the end its RIFF header gives, wherever it was cut: in a
  // frame, in the index or after it.
  bool EndsBeforeItsRiffSize() const {
    uint8_t head[8];
    if (bytes->CopyAt(0, head, 8) != 8 || std::memcmp(head, "RIFF", 4) != 0) return false;
    return 8 + int64_t{GetLE32(head + 4)} > bytes->Size();
  }

  int KeyFrameAtOrBefore(int n) const {
    for (int i = n; i > 0; --i)
      if (frames[static_cast<size_t>(i)].key) return i;
    return 0;
  }

  void Seek(int n) {
    Av().avcodec_flush_buffers(video);
    const int ret = Av().av_seek_frame(format, videoIndex, frames[static_cast<size_t>(n)].timestamp,
                                       AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (ret < 0 && Av().av_seek_frame(format, videoIndex, frames.front().timestamp, AVSEEK_FLAG_BACKWARD) < 0 &&
        Av().avformat_seek_file(format, -1, INT64_MIN, 0, INT64_MAX, AVSEEK_FLAG_BYTE) < 0)
      Bad("cannot seek in the clip");
    cursor = -1;
    demuxerAtCursor = true;
    paletteDue = !palettes.empty();
  }

  // After a seek the decoder still holds the colours of wherever it was before.
  void AttachPalette(AVPacket& packet, int64_t ts) {
    paletteDue = false;
    if (Av().av_packet_get_side_data(&packet, AV_PKT_DATA_PALETTE, nullptr)) return;
    const std::vector<uint8_t>* table = nullptr;
    for (const auto& [from, colours] : palettes)
      if (from <= ts) table = &colours;
    if (!table) return;
    uint8_t* side = Av().av_packet_new_side_data(&packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
    if (side) std::memcpy(side, table->data(), AVPALETTE_SIZE);
  }

  // Decodes packets until the picture of frame n is at hand; the picture shown at frame n's
  // time is the newest one at or before it (an empty chunk repeats the previous frame).
  void DecodeTo(int n) {
    // The last picture goes first: a decoder that draws each frame over the one before can
    // then draw in its own buffer instead of copying it, and a decoder with a pool of
    // buffers takes the same one again.
    Av().av_frame_unref(shown.get());
    const int64_t target = frames[static_cast<size_t>(n)].timestamp;
    const int key = KeyFrameAtOrBefore(n);
    // Reading on is right (and cheapest) when no key frame lies past the next frame.
    if (!(demuxerAtCursor && cursor >= 0 && cursor < n && key <= cursor + 1)) Seek(key);

    PacketPtr packet(Av().av_packet_alloc());
    FramePtr decoded(Av().av_frame_alloc());
    FramePtr best(Av().av_frame_alloc());
    if (!packet || !decoded || !best) throw EOutOfMemory();
    bool have = false, done = false, drained = false;
    std::string failure;

    auto receive = [&]() {
      for (;;) {
        const int r = Av().avcodec_receive_frame(video, decoded.get());
        if (r < 0) return;
        int64_t ts = decoded->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) ts = decoded->pts;
        if (ts == AV_NOPTS_VALUE || ts <= target || !have) {
          Av().av_frame_unref(best.get());
          Av().av_frame_move_ref(best.get(), decoded.get());
          have = true;
        } else {
          Av().av_frame_unref(decoded.get());
        }
        if (ts != AV_NOPTS_VALUE && ts >= target) done = true;
      }
    };

    while (!done) {
      CheckClock();
      const int r = Av().av_read_frame(format, packet.get());
      if (r < 0) {
        if (r == AVERROR_EXIT) CheckClock();
        Av().avcodec_send_packet(video, nullptr);
        receive();
        drained = true;
        break;
      }
      if (packet->stream_index != videoIndex) {
        Av().av_packet_unref(packet.get());
        continue;
      }
      const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
      if (packet->size > 0) {
        packet->pts = ts;
        if (paletteDue) AttachPalette(*packet, ts);
        int sent = Av().avcodec_send_packet(video, packet.get());
        if (sent == AVERROR(EAGAIN)) {
          receive();
          sent = Av().avcodec_send_packet(video, packet.get());
        }
        if (sent < 0 && sent != AVERROR(EAGAIN)) failure = "its data is damaged";
        receive();
      }
      Av().av_packet_unref(packet.get());
      if (ts != AV_NOPTS_VALUE && ts >= target && have) done = true;
      if (ts != AV_NOPTS_VALUE && ts > target + kDecoderDelayFrames) break;
    }
    if (!have) Bad("frame " + std::to_string(n) + " cannot be decoded" + (failure.empty() ? "" : ": " + failure));
    CheckImageSize(best->width, best->height, "AVI");
    Av().av_frame_move_ref(shown.get(), best.get());
    if (drained) Av().avcodec_flush_buffers(video);
    cursor = n;
    demuxerAtCursor = !drained;
  }

  // The decoded picture of the current frame as opaque 0xAARRGGBB pixels of the stream's
  // size, converted straight into the picture handed out; a picture of another size sits at
  // the top left, the rest black.
  ImageFrame Picture(LogPalette* palette) {
    const AVFrame& picture = *shown;
    CheckImageSize(picture.width, picture.height, "AVI");
    ImageFrame out(width, height, 0xFF000000u);
    LogPalette colours;
    const int w = std::min(width, picture.width);
    const int h = std::min(height, picture.height);
    const auto pixelFormat = static_cast<AVPixelFormat>(picture.format);
    if (pixelFormat == AV_PIX_FMT_PAL8) {
      const auto* table = reinterpret_cast<const uint32_t*>(picture.data[1]);
      if (!table) Bad("a paletted frame has no colour table");
      int count = 256;
      const int bits = video->bits_per_coded_sample;
      if (bits > 0 && bits < 8) count = 1 << bits;
      colours.count = count;
      for (int i = 0; i < count; ++i) {
        const uint32_t c = table[i];
        colours.entries[static_cast<size_t>(i)] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                                   static_cast<uint8_t>(c), 0};
      }
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = picture.data[0] + static_cast<ptrdiff_t>(y) * picture.linesize[0];
        TColor32* line = &out.At(0, y);
        for (int x = 0; x < w; ++x) line[x] = table[row[x]] | 0xFF000000u;
      }
    } else {
      // Only the part that shows is converted; BGRA bytes are 0xAARRGGBB words.
      scaler = Av().sws_getCachedContext(scaler, w, h, pixelFormat, w, h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                         nullptr);
      if (!scaler) Bad("the frame's pixel format cannot be converted");
      uint8_t* const target[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
      const int targetLines[4] = {width * 4, 0, 0, 0};
      if (Av().sws_scale(scaler, picture.data, picture.linesize, 0, h, target, targetLines) < 0)
        Bad("the frame's pixel format cannot be converted");
      for (TColor32& p : out.pixels) p |= 0xFF000000u;
    }
    if (palette) *palette = colours;
    return out;
  }

  std::vector<int16_t> ReadAudio(int64_t first, int64_t end) {
    std::vector<int16_t> out;
    if (audioIndex < 0 || first >= end) return out;
    const int channels = audio->ch_layout.nb_channels;
    const int rate = audio->sample_rate;
    if (channels <= 0 || channels > 64 || rate <= 0) Bad("the audio stream has no usable format");
    end = std::min(end, first + kMaxAudioSamples / channels);

    AVStream* stream = format->streams[audioIndex];
    stream->discard = AVDISCARD_DEFAULT;
    format->streams[videoIndex]->discard = AVDISCARD_ALL;
    demuxerAtCursor = false;
    struct Restore {
      Impl* self;
      AVStream* stream;
      ~Restore() {
        stream->discard = AVDISCARD_ALL;
        self->format->streams[self->videoIndex]->discard = AVDISCARD_DEFAULT;
      }
    } restore{this, stream};

    Av().avcodec_flush_buffers(audio);
    const int64_t wantedTs = Av().av_rescale_q(first, AVRational{1, rate}, stream->time_base);
    if (Av().av_seek_frame(format, audioIndex, wantedTs, AVSEEK_FLAG_BACKWARD) < 0 &&
        Av().av_seek_frame(format, audioIndex, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
      Bad("cannot seek in the audio stream");

    PacketPtr packet(Av().av_packet_alloc());
    FramePtr decoded(Av().av_frame_alloc());
    if (!packet || !decoded) throw EOutOfMemory();
    int64_t position = -1;  // sample number of the next decoded sample
    bool finished = false;
    auto take = [&]() {
      while (!finished && Av().avcodec_receive_frame(audio, decoded.get()) >= 0) {
        int64_t at = position;
        if (decoded->pts != AV_NOPTS_VALUE)
          at = Av().av_rescale_q(decoded->pts, stream->time_base, AVRational{1, rate});
        if (at < 0) at = 0;
        const auto sampleFormat = static_cast<AVSampleFormat>(decoded->format);
        const int frameChannels = decoded->ch_layout.nb_channels;
        for (int i = 0; i < decoded->nb_samples; ++i) {
          const int64_t sample = at + i;
          if (sample < first) continue;
          if (sample >= end) {
            finished = true;
            break;
          }
          if (static_cast<int64_t>(out.size()) != (sample - first) * channels) {
            // A gap in the stream is silence; overlapping packets keep what came first.
            if (static_cast<int64_t>(out.size()) > (sample - first) * channels) continue;
            out.resize(static_cast<size_t>((sample - first) * channels), 0);
          }
          for (int c = 0; c < channels; ++c)
            out.push_back(c < frameChannels ? ToS16(*decoded, sampleFormat, c, i, frameChannels) : 0);
        }
        position = at + decoded->nb_samples;
        Av().av_frame_unref(decoded.get());
      }
    };
    while (!finished) {
      CheckClock();
      if (Av().av_read_frame(format, packet.get()) < 0) {
        Av().avcodec_send_packet(audio, nullptr);
        take();
        break;
      }
      if (packet->stream_index == audioIndex && packet->size > 0) {
        if (Av().avcodec_send_packet(audio, packet.get()) == AVERROR(EAGAIN)) {
          take();
          Av().avcodec_send_packet(audio, packet.get());
        }
        take();
      }
      Av().av_packet_unref(packet.get());
    }
    Av().avcodec_flush_buffers(audio);
    return out;
  }
};

AviReader::AviReader(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->Open(std::make_unique<FileBytes>(path));
}

AviReader::AviReader(std::span<const uint8_t> bytes) : impl_(std::make_unique<Impl>()) {
  impl_->Open(std::make_unique<MemoryBytes>(bytes));
}

AviReader::~AviReader() = default;

int AviReader::FrameCount() const { return static_cast<int>(impl_->frames.size()); }
int AviReader::DeclaredFrameCount() const {
  const int64_t declared = impl_->format->streams[impl_->videoIndex]->nb_frames;
  return declared > 0 && declared < INT32_MAX ? static_cast<int>(declared) : 0;
}
bool AviReader::CutShort() const { return impl_->EndsBeforeItsRiffSize(); }
std::string AviReader::CutShortNote() const {
  if (FrameCount() < DeclaredFrameCount())
    return "the file is cut short: it holds " + std::to_string(FrameCount()) + " of its " +
           std::to_string(DeclaredFrameCount()) + " frames";
  if (CutShort()) return "the file is cut short after frame " + std::to_string(FrameCount());
  return {};
}
int AviReader::Width() const { return impl_->width; }
int AviReader::Height() const { return impl_->height; }
int AviReader::Scale() const { return impl_->timeBase.num; }
int AviReader::Rate() const { return impl_->timeBase.den; }
int AviReader::Start() const {
  const int64_t first = impl_->frames.front().timestamp;
  return first > 0 && first < INT32_MAX ? static_cast<int>(first) : 0;
}
int AviReader::FrameTime() const { return MulDiv(Scale(), 1000, Rate()); }
std::string AviReader::CodecName() const { return Av().avcodec_get_name(impl_->video->codec_id); }

ImageFrame AviReader::ReadFrame(int n, LogPalette* palette) {
  if (n < 0 || n >= FrameCount()) Bad("frame " + std::to_string(n) + " is outside the clip");
  if (n != impl_->cursor) {
    impl_->StartClock();
    try {
      impl_->DecodeTo(n);
    } catch (...) {
      impl_->cursor = -1;
      impl_->demuxerAtCursor = false;
      throw;
    }
  }
  return impl_->Picture(palette);
}

bool AviReader::HasAudio() const { return impl_->audioIndex >= 0; }

AviAudioFormat AviReader::Audio() const {
  AviAudioFormat f;
  if (!HasAudio()) return f;
  f.channels = impl_->audio->ch_layout.nb_channels;
  f.sampleRate = impl_->audio->sample_rate;
  f.sampleSize = impl_->format->streams[impl_->audioIndex]->codecpar->block_align;
  return f;
}

int64_t AviReader::AudioSampleAtFrame(int frame) const {
  if (!HasAudio() || impl_->audio->sample_rate <= 0) return 0;
  // The frame's time in whole milliseconds, then the audio sample at that time. A clip's time
  // base and sample rate are its own to choose, so the products are worked in 128 bits (they
  // fit: three 32-bit factors and 1000) and a time past the end of int64 is the end.
  const __int128 ms = static_cast<__int128>(frame) * Scale() * 1000 / Rate();
  const __int128 sample = ms * impl_->audio->sample_rate / 1000;
  return static_cast<int64_t>(std::clamp<__int128>(sample, 0, INT64_MAX));
}

std::vector<int16_t> AviReader::ReadAudio(int64_t first, int64_t end) {
  impl_->StartClock();
  if (first < 0) first = 0;
  return impl_->ReadAudio(first, end);
}
