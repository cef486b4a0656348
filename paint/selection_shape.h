#pragma once
// The shape of a lifted selection outside its picture: the text that travels beside the picture
// on the clipboard (so that a paste brings back an elliptical or free-outline selection with
// transparent corners), the masks a shape makes over its picture, and the turn and scale of a
// region outline by the spinner on the selection panel.
//
// Shape codes: 3 an ellipse filling the picture, 6 a free outline (a polygon filled by the
// winding rule); any other code is the whole rectangle.

#include <optional>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/bitmap_layer.h"
#include "paint/region.h"

inline constexpr int kShapeEllipse = 3;
inline constexpr int kShapeRegion = 6;

// "KELMask30," then the code, the width and the height, each followed by ","; a region adds
// its point count and each point's x and y (relative to the picture's top-left corner).
std::string SelectionShapeText(int kind, int width, int height, const std::vector<TPoint>& points);

// What a pasted text gave. Code 0 when the text does not start with the marker.
struct TShapeTextRead {
  bool Marker = false;
  int Kind = 0;
  int Width = 0, Height = 0;
  std::vector<TPoint> Points;  // a region's points as read (at most kMaxObjectPoints)
  // The mask over the picture, or none: the whole picture stays.
  std::optional<TRegion> Region;
};

// Reads a shape text from any program for a picture of pictureWidth x pictureHeight. The code
// is the one character after the marker; the width and height are the fields after it. A
// field that is not a number stops the reading and keeps what was made: an ellipse needs both
// sizes, a region all its points. A region reads at most kMaxObjectPoints points whatever
// count the text claims, and no number beyond +-32767 is taken, so a text never writes past
// the point list or makes more than a bounded region; the mask is cut to the picture.
TShapeTextRead ReadSelectionShapeText(const std::string& text, int pictureWidth, int pictureHeight);

// The mask of a shape over a box: kind 3 the ellipse inscribed in it, kind 6 the polygon of
// `points` (winding rule), other kinds none.
std::optional<TRegion> SelectionShapeRegion(int kind, const TRect& box, const std::vector<TPoint>& points);

// Lifted pixels outside the mask become clear (colour kept); inside they keep their alpha
// when `keepAlpha`, else become opaque. No mask: every pixel is inside.
void MaskPictureAlpha(TBitmap32& picture, const TRegion* mask, bool keepAlpha);

// Turns and scales a region outline: each of the first `count` untransformed points in
// `precise` (image pixels) turns by `angle` degrees about the centre of `rect` (display scale,
// image pixels times `magnification`) and scales by `scale` from it; the results go into
// `points`. The rectangle grows to take in every result at display scale, never shrinking.
void RotateSelectionPoints(TObjectPoints& points, const TObjectPrecisePoints& precise, int count, TFloatRect& rect,
                           double magnification, double scale, double angle);
