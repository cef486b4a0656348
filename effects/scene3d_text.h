#pragma once
// Extruded letters for the 3D scene: the outline of one character (the outline converter's
// contours), filled by GLU's tessellator (our callbacks collect the triangles; GLU draws
// nothing), as a front face at z = 0, a back face at z = -depth and the side walls between,
// in units of the font's em, followed by the advance to the next character.

#include <cstdint>
#include <string>
#include <vector>

#include "effects/scene3d_gl.h"

struct TGlyphVertex {
  float X = 0, Y = 0;
};

struct TGlyphMesh {
  std::vector<TGlyphVertex> Triangles;              // the front face, three vertices a triangle
  std::vector<std::vector<TGlyphVertex>> Contours;  // closed outlines, for the side walls
  float Advance = 0;                                // to the next character's origin, em units
};

// The mesh of one single-byte character (a Windows-1252 code) in the face named; a character
// the face lacks or without an outline gives no triangles but still its advance.
TGlyphMesh BuildGlyphMesh(const std::string& face, int weight, bool italic, uint8_t ch);

// Draws the mesh extruded to `depth` on the current context and moves the current matrix to
// the next character's origin (as a compiled list of the character does).
void DrawGlyph(const TGLApi& gl, const TGlyphMesh& mesh, float depth);
