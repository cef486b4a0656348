#pragma once
// Where an encoder puts the bytes of a file as it makes them: a vector in memory, or the
// temporary file of an atomic save, written as it goes so that a large file is never held
// whole in memory beside the picture it is made from.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/binary_file.h"

class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual void Append(const void* data, size_t size) = 0;
  void Append(const std::vector<uint8_t>& bytes) { Append(bytes.data(), bytes.size()); }
};

class TVectorSink : public TByteSink {
 public:
  explicit TVectorSink(std::vector<uint8_t>& out) : out_(out) {}
  void Append(const void* data, size_t size) override {
    const auto* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Gathers small pieces into blocks before writing them to the file; Flush writes what is
// gathered (the owner calls it before committing the file).
class TFileSink : public TByteSink {
 public:
  explicit TFileSink(BinaryFile& file, size_t blockSize = size_t{1} << 20) : file_(file) { block_.reserve(blockSize); }
  void Append(const void* data, size_t size) override;
  void Flush();

 private:
  BinaryFile& file_;
  std::vector<uint8_t> block_;
};
