#pragma once
// WordPerfect graphics (WPG 1 and 2) drawn onto a picture of their page at 96 dpi, within the
// metafile player's limits; a file of one bitmap alone gives that bitmap's pixels. A file that
// is not WPG, is encrypted or whose records break before its page raises EInvalidImage.

#include <cstddef>
#include <cstdint>

#include "formats/metafile_player.h"
#include "formats/wpg_module.h"
#include "paint/bitmap32.h"

// Parses with the WPG module (wpg_module.h); without it every WPG file is refused.
TBitmap32 PlayWpg(const uint8_t* data, size_t size, const TMetafileLimits& limits = {});
// The same with a given parser (nullptr: none, and the file is refused).
TBitmap32 PlayWpgWith(TWpgParse parse, const uint8_t* data, size_t size, const TMetafileLimits& limits = {});
