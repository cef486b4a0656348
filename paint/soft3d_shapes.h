#pragma once
// The polygon shapes of the 3D Object tool (variants 0 to 3) as face tables for the software
// renderer, and the object record filled from them for a dragged rectangle.
//
// Each table spans about +-1 / (140 s) for its scale s, so that, scaled by the rectangle's
// sides times s and seen at z = -10 through the focal length 700, the object covers about the
// rectangle. Faces wind anticlockwise seen from outside: the renderer culls the others.

#include <vector>

#include "paint/soft3d.h"

enum T3DShapeVariant : int {
  svCube = 0,         // 6 quadrilaterals
  svFacetedBall = 1,  // 30 triangles: a pole, three rings of five, a pole
  svSphere = 2,       // 96 faces: 12 slices, 8 stacks (triangles at the poles)
  svPyramid = 3,      // a square base and four triangles
};

inline constexpr int kShapeVariants = 4;
inline constexpr float kShapeDistance = -10;

// The faces of a variant in model units; std::invalid_argument for a variant outside 0..3.
const std::vector<tGMPFace>& ShapeFaces(int variant);
// The scale a variant's table is drawn at: 0.007, 0.004, 0.0145 or 0.007.
float ShapeScale(int variant);
// Fills the object's model faces for a rectangle of width x height pixels: x scaled by the
// width, y by the height and z by the width (there is no separate depth), each times the
// variant's scale; the face count; the position (0, 0, -10).
void FillShapeObject(tGMPObject& object, int variant, int width, int height);
