#pragma once
// Affine transforms of whole surfaces: a 2 x 3 matrix built from translations and rotations,
// and the transform-draw that maps a source into a destination through it, sampling the
// source with its own stretch filter and drawing with its own draw mode.

#include "paint/bitmap32.h"

class TAffineTransformation {
 public:
  // The identity.
  TAffineTransformation() = default;
  void Translate(double dx, double dy);
  // Turns by degrees about the origin; positive angles turn clockwise on the screen (y down).
  void Rotate(double degrees);
  // Shears: x' = x + fx y, y' = y + fy x.
  void Skew(double fx, double fy);
  // Source to destination.
  void Transform(double x, double y, double& outX, double& outY) const;
  // Destination to source; false when the matrix is singular.
  bool Inverse(TAffineTransformation& out) const;

 private:
  // x' = m[0] x + m[1] y + m[2];  y' = m[3] x + m[4] y + m[5]
  double m_[6] = {1, 0, 0, 0, 1, 0};
};

// Draws every destination pixel whose centre maps inside src (pixel centres at integer
// coordinates): the sample is taken with src.StretchFilter (nearest, or interpolated between
// the surrounding pixels for the others) and written with src.DrawMode and src.MasterAlpha.
// Pixels that map outside src keep their value.
void AffineTransformInto(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t);
