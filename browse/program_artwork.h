#pragma once
// The pictures the program ships in its two libraries: the interface cursors (interface.cul)
// and the starter clip art (Tessarine.Icl). They are drawn in code, so the build writes both
// libraries from here and the interface falls back on the same cursor pictures when the
// cursor library is missing.

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ArtworkPicture {
  std::string Name;
  QImage Image;  // 32 x 32, premultiplied-free ARGB32
  int HotX = 0;  // cursors only
  int HotY = 0;
};

// The interface cursors in library order: first the ten the interface uses by default
// (drawing cross-hair, colour extractor, circle, line, rectangle, scissors, retouching, text,
// eraser, flood fill), then alternatives to choose from in the preferences.
std::vector<ArtworkPicture> InterfaceCursorPictures();
inline constexpr int kDefaultInterfaceCursors = 10;

// The drawn picture of an interface screen cursor (5462 the drawing cross-hair ...); nothing
// for an id without a picture of its own.
std::optional<ArtworkPicture> InterfaceCursorPictureFor(int screenCursorId);

// The picture the program's own look shows beside the texts of its dialogs (65 x 82): an
// easel holding an icon, with a brush.
QImage BuiltInDialogPicture();

// The starter clip art: a dozen icons.
std::vector<ArtworkPicture> StarterClipartPictures();

// The pictures as an icon library of the program's own layout, one group per picture. In a
// cursor library each group entry keeps its cursor's hot spot where an icon entry keeps the
// planes and bit count, as the interface's cursor reader expects.
std::vector<uint8_t> BuildArtworkLibrary(const std::vector<ArtworkPicture>& pictures, bool cursors);
