#pragma once
// The bytes an image of an icon file was stored as, kept with the image so that writing it
// again unchanged copies them: a PNG entry inflated and deflated again comes back as other
// bytes (and costs most of a save), a bitmap entry as the same picture made anew.
//
// Nothing that changes an image has to remember these bytes: they carry a fingerprint of the
// picture, the colour code and the colour table they decode to, and the writer copies them
// only while the image still has all three. A painted pixel, an effect, a new size, a new
// depth or palette makes the writer encode the image again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/bitmap32.h"
#include "formats/byte_source.h"
#include "platform/byte_sink.h"
#include "platform/palette.h"

// Keeps alive the buffer that kept bytes lie in (whatever its type).
using TSharedBytes = std::shared_ptr<const void>;

// The bytes lie either in memory (Data, kept alive by Owner) or in the file the image was read
// from (File at Offset): a file of thousands of images then costs no memory for them.
struct TStoredEncoding {
  TSharedBytes Owner;  // the buffer the bytes lie in (a file read, or one image's bytes)
  const uint8_t* Data = nullptr;
  std::shared_ptr<const FileByteSource> File;
  uint64_t Offset = 0;
  uint64_t BytesDigest = 0;  // of the bytes in the file as they were read
  size_t Size = 0;
  bool Png = false;          // a PNG entry; else a bitmap entry (header, table, colour and mask rows)
  int32_t Colors = 0;        // the colour code the image had when read
  uint64_t Fingerprint = 0;  // ImageFingerprint of the image when read
  bool Empty() const { return Data == nullptr && File == nullptr; }
};

// A 64-bit digest of the image's size and pixels, its colour code and, for 256 colours or
// fewer, its colour table.
uint64_t ImageFingerprint(const TBitmap32& image, int32_t colors, const LogPalette& palette);

// Bytes size at data (inside owner's buffer) kept for the image as it is now.
TStoredEncoding KeepStoredEncoding(const TSharedBytes& owner, const uint8_t* data, size_t size, bool png,
                                   const TBitmap32& image, int32_t colors, const LogPalette& palette);

// The same for bytes left in the file they were read from; bytes is where they were read to.
TStoredEncoding KeepStoredEncodingInFile(const std::shared_ptr<const FileByteSource>& file, uint64_t offset,
                                         const uint8_t* bytes, size_t size, bool png, const TBitmap32& image,
                                         int32_t colors, const LogPalette& palette);

// The kept bytes when they still are the image: kept for an image of the colour code colors
// in the form asked for (png) whose fingerprint is unchanged, from a file not written to since;
// nullptr otherwise.
const TStoredEncoding* StoredEncodingFor(const TStoredEncoding& kept, bool png, const TBitmap32& image, int32_t colors,
                                         const LogPalette& palette);

// Copies the kept bytes into sink. Bytes in a file are read from it again and checked against
// what was read at first: EInOutError when the file no longer holds them (the save fails and
// leaves the file it would replace as it was).
void AppendStoredBytes(const TStoredEncoding& kept, TByteSink& sink);
