// 200 frames of 320 x 240 read into pictures by the AVI reader (raw, RLE8 with delta frames,
// Motion-JPEG), beside libavcodec decoding the same packets without any conversion in the
// same run; read the figures as ratios (the difference is the reader's seeking logic, the
// conversion to 0xAARRGGBB pixels and the copies).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/avi_reader.h"
#include "platform/avi_writer.h"
#include "tests/platform/avi_clips.h"
#include "tests/support/test_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

constexpr int kFrames = 200, kWidth = 320, kHeight = 240;

ImageFrame Picture(int f) {
  ImageFrame frame(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      frame.At(x, y) =
          MakeColor32(static_cast<uint8_t>(x + f), static_cast<uint8_t>(y * 2), static_cast<uint8_t>((x ^ y) + f * 3));
  return frame;
}

// The clips, made once per run in a folder of their own.
const std::string& Clip(int kind) {
  static TempDir dir;
  static std::map<int, std::string> made;
  auto found = made.find(kind);
  if (found != made.end()) return found->second;
  const std::string path = dir.File("clip" + std::to_string(kind) + ".avi");
  if (kind == 1) {
    WriteBytes(path, BuildAvi(Rle8Clip(kFrames, kWidth, kHeight)));
  } else {
    AviVideoFormat format;
    format.width = kWidth;
    format.height = kHeight;
    format.motionJpeg = kind == 2;
    AviWriter writer(path, format);
    for (int f = 0; f < kFrames; ++f) writer.AddFrame(Picture(f));
    writer.Finish();
  }
  return made[kind] = path;
}

const char* kKindNames[] = {"raw", "rle8", "mjpeg"};

void BM_AviReaderFrames(benchmark::State& state) {
  const std::string& path = Clip(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    AviReader reader(path);
    for (int f = 0; f < reader.FrameCount(); ++f) benchmark::DoNotOptimize(reader.ReadFrame(f).pixels.data());
  }
  state.SetLabel(kKindNames[state.range(0)]);
  state.SetItemsProcessed(state.iterations() * kFrames);
}

// The reference: the demuxer and the decoder alone, the decoded pictures left as they come.
void BM_LibavcodecDecodeOnly(benchmark::State& state) {
  const std::string& path = Clip(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), av_find_input_format("avi"), nullptr) < 0) {
      state.SkipWithError("open failed");
      return;
    }
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int decoded = 0;
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
        while (avcodec_receive_frame(context, frame) >= 0) ++decoded;
      av_packet_unref(packet);
    }
    benchmark::DoNotOptimize(decoded);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
  }
  state.SetLabel(kKindNames[state.range(0)]);
  state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_LibavcodecDecodeOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AviReaderFrames)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
