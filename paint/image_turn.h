#pragma once
// The Image menu's flips and turns of a whole picture, used for the canvas, the floating
// selection and the clip-art stamp alike: rows or columns reversed, and turns by whole degrees
// onto the turned bounding box in which alpha travels apart from the colours.

#include "paint/bitmap32.h"

// The two flips by their direction number: 0 reverses every row (a left-right mirror), 1
// reverses the order of the rows (upside down). Alpha moves with its pixel.
enum TFlipDirection { fdReverseRows = 0, fdReverseRowOrder = 1 };
void FlipPicture(TBitmap32& picture, int direction);

// The picture turned by whole degrees, anticlockwise for positive angles (90 brings the
// top-right corner to the top-left), onto the turned bounding box. Colours and alpha are turned
// as two pictures over black, so the corners the picture does not cover are black with alpha 0
// and, with antialias, each mixes its own four neighbours. Multiples of 90 are exact; -360..360
// and beyond wrap round.
TBitmap32 TurnPicture(const TBitmap32& picture, int degrees, bool antialias);

// Red, green and blue become 255 - v; alpha stays.
void InvertPictureColors(TBitmap32& picture);
