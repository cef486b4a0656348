// Decoding and encoding of the image I/O layer against Qt's image readers and writers on the
// same 1024 x 768 picture in the same run (Qt is the reference: compare the ratios).

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "platform/imageio/image_file_types.h"

namespace {

RasterImage Picture(int bits) {
  const int w = 1024, h = 768;
  ImageFrame frame(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      frame.At(x, y) = MakeColor32(static_cast<uint8_t>(x / 4), static_cast<uint8_t>(y / 3),
                                   static_cast<uint8_t>(((x / 16) ^ (y / 16)) * 8));
  return RasterImage(std::move(frame), bits);
}

const char* kFormats[] = {".BMP", ".PNG", ".JPG", ".TGA", ".PCX", ".PPM"};
const char* kQtFormats[] = {"BMP", "PNG", "JPG", "TGA", nullptr, "PPM"};

void OurDecode(benchmark::State& state) {
  const char* ext = kFormats[state.range(0)];
  std::vector<uint8_t> bytes = EncodeImage(Picture(24), ext);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeImage(bytes.data(), bytes.size(), ext).Width());
  state.SetLabel(ext);
}

void QtDecode(benchmark::State& state) {
  const char* ext = kFormats[state.range(0)];
  const char* qt = kQtFormats[state.range(0)];
  std::vector<uint8_t> bytes = EncodeImage(Picture(24), ext);
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  if (!qt || QImage::fromData(data, qt).isNull()) {
    state.SkipWithError("Qt has no reader for this format here");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(QImage::fromData(data, qt).width());
  state.SetLabel(ext);
}

void OurEncode(benchmark::State& state) {
  const char* ext = kFormats[state.range(0)];
  RasterImage image = Picture(24);
  for (auto _ : state) benchmark::DoNotOptimize(EncodeImage(image, ext).size());
  state.SetLabel(ext);
}

void QtEncode(benchmark::State& state) {
  const char* ext = kFormats[state.range(0)];
  const char* qt = kQtFormats[state.range(0)];
  if (!qt) {
    state.SkipWithError("Qt has no writer for this format");
    return;
  }
  RasterImage image = Picture(24);
  QImage picture(reinterpret_cast<const uchar*>(image.First().pixels.data()), image.Width(), image.Height(),
                 QImage::Format_RGB32);
  for (auto _ : state) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, qt, std::string(ext) == ".JPG" ? 75 : -1)) {
      state.SkipWithError("Qt has no writer for this format here");
      return;
    }
    benchmark::DoNotOptimize(out.size());
  }
  state.SetLabel(ext);
}

}  // namespace

BENCHMARK(OurDecode)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(QtDecode)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(OurEncode)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(QtEncode)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
