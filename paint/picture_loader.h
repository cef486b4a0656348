#pragma once
// Loading a picture file of any registered format into a surface. Windows bitmaps are read
// here; the image I/O layer adds the other formats by installing a loader.

#include <functional>
#include <string>

class TBitmap32;

// Gives true when it recognised and loaded the file (raising on a damaged one), false to let
// the built-in bitmap reader try.
using TPictureLoader = std::function<bool(const std::string& path, TBitmap32& out)>;
void SetPictureLoader(TPictureLoader loader);

// Raises EInOutError when the file is missing or in no format that can be read.
void LoadPicture(const std::string& path, TBitmap32& out);
// As LoadPicture, but a file whose pixels carry transparency (four samples, grey with alpha, a
// transparent colour or table) keeps it in the alpha bytes; any other comes out opaque.
void LoadPictureKeepingAlpha(const std::string& path, TBitmap32& out);
// For a picture only shown at about minWidth x minHeight or smaller, in a format that decodes
// smaller for less work (JPEG): loads it, opaque, at least that size in both directions (or
// whole when it is not that much larger) and gives true. Gives false, leaving out as it was,
// for every other format: the caller loads those its own way.
bool LoadPictureReduced(const std::string& path, int minWidth, int minHeight, TBitmap32& out);
