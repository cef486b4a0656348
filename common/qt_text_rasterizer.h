#pragma once
// Text for the raster canvas through Qt's font engine, for programs and tests where no other
// text layer was installed: glyph coverage is rendered with QPainter into a greyscale mask.

// Installs the Qt text rasterizer unless one is installed already.
void EnsureTextRasterizer();
