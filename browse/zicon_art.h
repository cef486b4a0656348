#pragma once
// Draws the glyph of one icon group into a painter set up for a 16 x 16 unit square; false
// for a number without artwork.

class QPainter;

bool DrawZIconGlyph(QPainter& painter, int group);
