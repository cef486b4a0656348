// A 512 x 512 slice of 16-bit and of 12-bit packed samples turned into grey values, beside a
// plain copy of the same bytes in the same run: the ratio says what the unpacking, the range
// pass and the stretch cost over just moving the bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/medical_slice.h"
#include "platform/messages.h"

namespace {

constexpr int kSide = 512;

std::vector<uint8_t> SliceBytes(int bits) {
  std::vector<uint8_t> bytes(size_t(kSide) * kSide * bits / 8);
  uint32_t seed = 11;
  for (uint8_t& b : bytes) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  return bytes;
}

void Slice(benchmark::State& state, int bits) {
  const std::vector<uint8_t> bytes = SliceBytes(bits);
  MedicalHeaderRead read;
  read.MedicalImageFound = true;
  read.Header.Columns = read.Header.Rows = kSide;
  read.Header.BitsAllocated = read.Header.BitsStored = bits;
  read.Header.LittleEndian = false;
  ScriptedMessages messages;
  for (auto _ : state) {
    MedicalMemorySource source(bytes.data(), bytes.size());
    MedicalSliceCache cache;
    MedicalGreySlice grey;
    ReadMedicalSlice(read, source, 1, true, cache, grey, messages);
    benchmark::DoNotOptimize(grey.Pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Reference: the slice's bytes copied into a fresh buffer, as the read itself does.
void PlainCopy(benchmark::State& state, int bits) {
  const std::vector<uint8_t> bytes = SliceBytes(bits);
  for (auto _ : state) {
    std::vector<uint8_t> copy(bytes.size());
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

}  // namespace

BENCHMARK_CAPTURE(Slice, sixteen_bit, 16);
BENCHMARK_CAPTURE(PlainCopy, sixteen_bit, 16);
BENCHMARK_CAPTURE(Slice, twelve_bit, 12);
BENCHMARK_CAPTURE(PlainCopy, twelve_bit, 12);
