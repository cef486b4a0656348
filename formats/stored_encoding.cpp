/*
 * Decides whether an image can be saved by copying the bytes it was read from. The two keep
 * functions record where those bytes lie, with a fingerprint of the decoded picture. At save time
 * StoredEncodingFor takes the fingerprint again and hands the record back only on a match, and
 * AppendStoredBytes then copies the bytes. One digest class serves both the pictures and the bytes
 * left in a file.
 */
#include "formats/stored_encoding.h"

#include <algorithm>
#include <cstring>

namespace {

// Four independent lanes of 64-bit multiply-rotate rounds over 32-byte blocks, folded at
// the end: the image is read once at memory speed, and every bit of it moves the result.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

uint64_t Rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }
uint64_t Round(uint64_t lane, uint64_t v) { return Rotl(lane + v * kPrime2, 31) * kPrime1; }
uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The result depends on how the input is split: the tail of a piece below 32 bytes goes into lanes
// 0 and 1 at once and does not wait for the next piece. Digests of the same bytes are sure to
// agree only if the pieces are the same, or if each piece but the last is a multiple of 32 long.
class TDigest {
 public:
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    total_ += size;
    for (; size >= 32; p += 32, size -= 32) {
      lanes_[0] = Round(lanes_[0], Load64(p));
      lanes_[1] = Round(lanes_[1], Load64(p + 8));
      lanes_[2] = Round(lanes_[2], Load64(p + 16));
      lanes_[3] = Round(lanes_[3], Load64(p + 24));
    }
    for (; size >= 8; p += 8, size -= 8) lanes_[0] = Round(lanes_[0], Load64(p));
    for (; size > 0; ++p, --size) lanes_[1] = Round(lanes_[1], *p);
  }
  uint64_t Value() const {
    uint64_t h = Rotl(lanes_[0], 1) + Rotl(lanes_[1], 7) + Rotl(lanes_[2], 12) + Rotl(lanes_[3], 18) + total_;
    for (uint64_t lane : lanes_) h = (h ^ Round(0, lane)) * kPrime1 + kPrime3;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    return h ^ (h >> 32);
  }

 private:
  uint64_t lanes_[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  uint64_t total_ = 0;
};

}  // namespace

uint64_t ImageFingerprint(const TBitmap32& image, int32_t colors, const LogPalette& palette) {
  TDigest digest;
  const int32_t head[3] = {image.Width(), image.Height(), colors};
  digest.Add(head, sizeof head);
  if (!image.Empty())
    digest.Add(image.Bits(), static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * 4);
  // All 256 entries go in even when colors is smaller, so an edit to an unused entry also changes
  // the fingerprint.
  if (colors <= 256) {
    uint8_t table[256 * 3];
    for (size_t i = 0; i < 256; ++i) {
      table[3 * i] = palette.entries[i].red;
      table[3 * i + 1] = palette.entries[i].green;
      table[3 * i + 2] = palette.entries[i].blue;
    }
    digest.Add(table, sizeof table);
  }
  return digest.Value();
}

namespace {

uint64_t BytesDigestOf(const uint8_t* bytes, size_t size) {
  TDigest digest;
  digest.Add(bytes, size);
  return digest.Value();
}

}  // namespace

TStoredEncoding KeepStoredEncoding(const TSharedBytes& owner, const uint8_t* data, size_t size, bool png,
                                   const TBitmap32& image, int32_t colors, const LogPalette& palette) {
  TStoredEncoding kept;
  // Without an owner nothing here would keep the bytes alive, so the record stays empty and
  // StoredEncodingFor answers nullptr for it.
  if (owner == nullptr || data == nullptr || size == 0) return kept;
  kept.Owner = owner;
  kept.Data = data;
  kept.Size = size;
  kept.Png = png;
  kept.Colors = colors;
  kept.Fingerprint = ImageFingerprint(image, colors, palette);
  return kept;
}

TStoredEncoding KeepStoredEncodingInFile(const std::shared_ptr<const FileByteSource>& file, uint64_t offset,
                                         const uint8_t* bytes, size_t size, bool png, const TBitmap32& image,
                                         int32_t colors, const LogPalette& palette) {
  TStoredEncoding kept;
  if (file == nullptr || bytes == nullptr || size == 0) return kept;
  kept.File = file;
  kept.Offset = offset;
  // Only the digest of bytes is kept, not the pointer, so the record does not need the caller's
  // buffer afterwards.
  kept.BytesDigest = BytesDigestOf(bytes, size);
  kept.Size = size;
  kept.Png = png;
  kept.Colors = colors;
  kept.Fingerprint = ImageFingerprint(image, colors, palette);
  return kept;
}

const TStoredEncoding* StoredEncodingFor(const TStoredEncoding& kept, bool png, const TBitmap32& image, int32_t colors,
                                         const LogPalette& palette) {
  if (kept.Empty() || kept.Png != png || kept.Colors != colors) return nullptr;
  if (kept.File != nullptr && !kept.File->Unchanged()) return nullptr;
  // This reads every pixel, so it comes after the tests that can refuse without it. The result
  // points at kept itself and lives no longer than it.
  return ImageFingerprint(image, colors, palette) == kept.Fingerprint ? &kept : nullptr;
}

void AppendStoredBytes(const TStoredEncoding& kept, TByteSink& sink) {
  if (kept.File == nullptr) {
    sink.Append(kept.Data, kept.Size);
    return;
  }
  // Read in blocks, so that a large image is not held whole a second time.
  constexpr size_t kBlock = size_t{1} << 20;
  // The full block must stay a multiple of 32 bytes: 2.5 MiB read as 1, 1 and 0.5 MiB then gives
  // the same digest as the single Add in BytesDigestOf.
  const size_t blockSize = std::min(kBlock, kept.Size);
  const auto block = std::make_unique_for_overwrite<uint8_t[]>(blockSize);
  TDigest digest;
  for (size_t done = 0; done < kept.Size;) {
    const size_t n = std::min(blockSize, kept.Size - done);
    if (!kept.File->ReadAt(kept.Offset + done, block.get(), n))
      throw EInOutError(ioReadPastEnd, kept.File->Path() + ": read beyond the end of the file", kept.File->Path());
    digest.Add(block.get(), n);
    sink.Append(block.get(), n);
    done += n;
  }
  // The sink already holds the bytes when a mismatch shows, so the caller has to discard its
  // output on this exception.
  if (digest.Value() != kept.BytesDigest)
    throw EInOutError(ioInvalidFormat, kept.File->Path() + ": the file changed on disk while its images were copied",
                      kept.File->Path());
}
