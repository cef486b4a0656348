#include "platform/byte_sink.h"

void TFileSink::Append(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (block_.size() + size > block_.capacity()) {
    Flush();
    // A piece as large as a block goes to the file as it is, not through the block.
    if (size >= block_.capacity()) {
      file_.Write(p, size);
      return;
    }
  }
  block_.insert(block_.end(), p, p + size);
}

void TFileSink::Flush() {
  if (block_.empty()) return;
  file_.Write(block_.data(), block_.size());
  block_.clear();
}
