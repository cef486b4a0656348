// Opening and saving a 7-image icon (16 to 256 pixels, every colour code) through the document
// road the Open and Save commands take, against BM_ReadWriteBytes: reading the same file and
// writing its bytes back atomically, measured in the same run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "commands/document_file_types.h"
#include "commands/formats_bridge.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "platform/binary_file.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> SevenImageIcon() {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  const std::pair<int, int32_t> images[] = {{16, 16}, {24, 256}, {32, 32}, {48, 32}, {64, 257}, {128, 32}, {256, 32}};
  for (auto [side, code] : images) {
    tMultiRec* r = doc.Images.Append(doc.MakeRecord(side, side, code));
    r->Palette = StandardPalette256();
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        TColor32 c = code <= 256 ? r->Palette.Color32((x / 3 + y / 5) % (code == 16 ? 16 : 256))
                                 : MakeColor32(uint8_t(x * 255 / side), uint8_t(y * 255 / side), uint8_t(x ^ y),
                                               code == 32 ? uint8_t(x * 255 / side) : 255);
        if ((x + 2 * y) % 9 == 0) c &= 0x00FFFFFF;
        r->Image.SetPixel(x, y, c);
      }
  }
  return EncodeIconFile(doc);
}

// The icon on disk, written once per process.
const fs::path& IconFile() {
  static const fs::path file = [] {
    fs::path dir = fs::temp_directory_path() / ("tess_road_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path path = dir / "seven.ico";
    WriteFileAtomically(path.string(), SevenImageIcon());
    return path;
  }();
  return file;
}

void BM_ReadWriteBytes(benchmark::State& state) {
  const fs::path out = IconFile().parent_path() / "copy.ico";
  for (auto _ : state) {
    std::vector<uint8_t> bytes = ReadFileBytes(IconFile().string());
    WriteFileAtomically(out.string(), bytes);
  }
}
BENCHMARK(BM_ReadWriteBytes)->Unit(benchmark::kMicrosecond);

void BM_OpenSaveSevenImageIcon(benchmark::State& state) {
  RegisterFormatCodecs();
  const std::string in = IconFile().string();
  const std::string out = (IconFile().parent_path() / "saved.ico").string();
  const TDocumentFileType* type = TDocumentFileTypes::Instance().ForFile(in);
  for (auto _ : state) {
    Document doc;
    type->Read(in, doc, {-1});
    type->Write(doc, out);
  }
}
BENCHMARK(BM_OpenSaveSevenImageIcon)->Unit(benchmark::kMicrosecond);

}  // namespace
