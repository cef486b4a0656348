#pragma once
// The first icon of an executable, icon library or icon file, as the buttons' AniIcon shows it.

#include <string>

#include "paint/bitmap32.h"

// The file's first icon group (executables and libraries) or icon file, at 32 x 32 when it
// holds that size, else its first image. Empty for any other file, one without icons, or one
// that cannot be read.
TBitmap32 FirstIconOfFile(const std::string& fileName);
