#pragma once
// WordPerfect graphics (WPG 1 and 2) drawn onto a picture of their page at 96 dpi, within the
// metafile player's limits; a file of one bitmap alone gives that bitmap's pixels. A file that
// is not WPG, is encrypted or whose records break before its page raises EInvalidImage.

#include <cstddef>
#include <cstdint>

#include "formats/metafile_player.h"
#include "paint/bitmap32.h"

TBitmap32 PlayWpg(const uint8_t* data, size_t size, const TMetafileLimits& limits = {});
