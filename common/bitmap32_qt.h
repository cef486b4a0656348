#pragma once
// The display bridge: a TBitmap32 seen as a QImage (Format_ARGB32, 0xAARRGGBB in native
// order) over the same memory, so a widget paints the surface without copying it. The image
// is valid only while the surface keeps its size; it must not outlive the surface.

#include <QImage>

class TBitmap32;

QImage ImageOf(TBitmap32& bitmap);
// A read-only view; painting it never writes into the surface.
const QImage ConstImageOf(const TBitmap32& bitmap);
// Copies an image of any format into the surface (size and pixels), as 0xAARRGGBB.
void AssignFromImage(TBitmap32& bitmap, const QImage& image);
