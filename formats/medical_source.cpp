#include "formats/medical_source.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

bool MedicalSource::Bytes(int64_t position, size_t count, std::string& out) {
  out.assign(count, '\0');
  return count == 0 || Read(position, out.data(), count);
}

bool MedicalSource::Matches(int64_t position, const char* text) {
  std::string found;
  return Bytes(position, std::strlen(text), found) && found == text;
}

bool MedicalSource::U16(int64_t position, bool littleEndian, uint16_t& value) {
  uint8_t b[2];
  if (!Read(position, b, 2)) return false;
  value = littleEndian ? GetLE16(b) : GetBE16(b);
  return true;
}

bool MedicalSource::U32(int64_t position, bool littleEndian, uint32_t& value) {
  uint8_t b[4];
  if (!Read(position, b, 4)) return false;
  value = littleEndian ? GetLE32(b) : GetBE32(b);
  return true;
}

bool MedicalMemorySource::Read(int64_t position, void* buffer, size_t count) {
  if (position < 0 || static_cast<uint64_t>(position) > size_ || count > size_ - static_cast<size_t>(position))
    return false;
  if (count > 0) std::memcpy(buffer, data_ + position, count);
  return true;
}

MedicalFileSource::MedicalFileSource(const std::string& path) : file_(path, BinaryFile::Mode::Read) {
  size_ = file_.Size();
}

bool MedicalFileSource::Read(int64_t position, void* buffer, size_t count) {
  if (position < 0 || position > size_ || static_cast<int64_t>(count) > size_ - position) return false;
  if (count == 0) return true;
  // Large blocks (a slice's pixels) go straight to the caller.
  if (count > kWindow) {
    file_.Seek(position);
    file_.Read(buffer, count);
    return true;
  }
  const int64_t end = position + static_cast<int64_t>(count);
  if (position < windowStart_ || end > windowStart_ + static_cast<int64_t>(window_.size())) {
    windowStart_ = position;
    window_.resize(static_cast<size_t>(std::min<int64_t>(kWindow, size_ - position)));
    file_.Seek(windowStart_);
    file_.Read(window_.data(), window_.size());
  }
  std::memcpy(buffer, window_.data() + (position - windowStart_), count);
  return true;
}
