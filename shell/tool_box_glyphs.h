#pragma once
// The tool box's own artwork: the pictures of the variant menus (by their index among the
// menu pictures) and the glyphs of the tools, drawn in code so they scale with nothing to load.

#include <QPixmap>
#include <string_view>

// The side of every tool box picture.
inline constexpr int kToolPictureSide = 18;
// The 18 x 18 picture of a variant menu item; indices without a picture give an empty one.
QPixmap VariantPicture(int image);
// The glyph a tool button starts with: its first variant's picture, or the tool's own drawing.
QPixmap ToolGlyph(std::string_view tool);
// The glyphs of the selection panel's buttons (Extract/Place, Replicate, Crop, Use region as a
// Brush), by the button's name.
QPixmap SelectionPanelGlyph(std::string_view button);
