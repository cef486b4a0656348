/*
 * Answers small reads from one buffered stretch of the file. The other methods get their bytes
 * through Read, which checks the range, refills the window from the requested position when the
 * wanted bytes are not wholly inside it, and copies them out.
 */
#include "formats/medical_source.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

bool MedicalSource::Read(int64_t position, void* buffer, size_t count) {
  if (position < 0 || !bytes_.Contains(static_cast<uint64_t>(position), count)) return false;
  if (count == 0) return true;
  // Large blocks (a slice's pixels) go straight to the caller.
  if (count > kWindow) return bytes_.ReadAt(static_cast<uint64_t>(position), buffer, count);
  const int64_t end = position + static_cast<int64_t>(count);
  // With bytes 0 to 16383 held, 4 bytes at 16382 would end at 16386, so the window restarts at
  // 16382.
  if (position < windowStart_ || end > windowStart_ + static_cast<int64_t>(window_.size())) {
    window_.resize(static_cast<size_t>(std::min<int64_t>(kWindow, Size() - position)));
    if (!bytes_.ReadAt(static_cast<uint64_t>(position), window_.data(), window_.size())) {
      // The file ends early (it shrank): what is still there can be read piece by piece.
      window_.clear();
      // The emptied window covers nothing, so the next small read tries a refill again.
      return bytes_.ReadAt(static_cast<uint64_t>(position), buffer, count);
    }
    windowStart_ = position;
  }
  std::memcpy(buffer, window_.data() + (position - windowStart_), count);
  return true;
}

bool MedicalSource::Bytes(int64_t position, size_t count, std::string& out) {
  out.assign(count, '\0');
  return count == 0 || Read(position, out.data(), count);
}

bool MedicalSource::Matches(int64_t position, const char* text) {
  std::string found;
  // A file too short for the text is simply no match.
  return Bytes(position, std::strlen(text), found) && found == text;
}

bool MedicalSource::U16(int64_t position, bool littleEndian, uint16_t& value) {
  uint8_t b[2];
  // On failure value keeps what it held before.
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
