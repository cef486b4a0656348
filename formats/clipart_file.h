#pragma once
// Clip-art files: a picture with transparency kept in a plain 24-bit Windows bitmap twice as
// wide as the picture. The left half holds the colours, the right half the alpha as a grey
// picture (black transparent, white opaque), so any bitmap editor can make and touch them up.

#include <cstdint>
#include <string>
#include <vector>

#include "paint/bitmap32.h"

// The picture a clip-art bitmap of width w holds: w div 2 columns of colour from the left, alpha
// from the intensity of the remaining columns (stretched onto w div 2 columns when w is odd,
// the first and last of them both taking part). Raises EInOutError for a bitmap narrower than
// 2 pixels, which holds no picture.
TBitmap32 ClipartOfPicture(const TBitmap32& picture);
// The same from the bytes of a Windows bitmap; bad bytes raise EInOutError.
TBitmap32 ReadClipartBmp(const std::vector<uint8_t>& bytes);
// The same from a file in any picture format the program reads.
TBitmap32 LoadClipartFile(const std::string& fileName);

// The 24-bit bitmap of a picture, 2w x h: its colours on the left, its alpha as grey on the
// right. Raises EInOutError for an empty picture.
std::vector<uint8_t> ClipartBmpStream(const TBitmap32& picture);
// Writes that bitmap; the file is replaced only once every byte is written.
void SaveClipartFile(const std::string& fileName, const TBitmap32& picture);
