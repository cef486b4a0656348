#pragma once
// The import window's rules without its widgets: the icon size it starts with, the custom
// size, the read-outs, frame stepping, the frames an animation is built from, crops, the
// magnifier's source, the export's names and chart sizes, and reading a picture file into
// the picture and frames the window shows. Plain C++ so tests and tools check them directly.

#include <cstdint>
#include <string>
#include <vector>

#include "commands/import_build.h"
#include "platform/imageio/raster_image.h"

// The lists of the window: "16 x 16" .. "72 x 72", "Custom..."; the colour choices.
const std::vector<std::string>& IconSizeItems();
const std::vector<std::string>& IconColorItems();

// The size entry a picture of w x h starts with: 16 and 24 for pictures that fit them, 48 for
// pictures above 32 that fit 48, else 32.
int PresetSizeIndex(int w, int h);
// The frame's side of size entries 0..5; 0 for "Custom..." and anything else.
int FrameSideOfSizeIndex(int index);

struct TFrameSize {
  int Width = 0, Height = 0;
  bool operator==(const TFrameSize&) const = default;
};
// "Custom...": the picture control's size when "Scale icon to fit image size" is checked, else
// the typed width and height rounded (at least 1).
TFrameSize CustomFrameSize(bool fitPicture, int pictureWidth, int pictureHeight, double typedWidth, double typedHeight);

// "X:1 Y:2 W:32 H:32".
std::string PositionText(int x, int y, int w, int h);
// "frames out of 3 frames".
std::string FramesOutOfText(int count);

// Stepping over count frames; the ends wrap to the other end. Last is count - 1.
int NextFrameOf(int position, int count);
int PreviousFrameOf(int position, int count);
int LastFrameOf(int count);

// The frames "Create an ANI icon" takes with every step-th frame from `start`, in the order
// the animation holds them: the last multiple of step below count, then back by step while
// above start, ascending. Empty for no frames; a step below 1 counts as 1.
std::vector<int> AniFrameList(int count, int step, int start);

// A crop drag between two corners over a picture of pictureWidth x pictureHeight: crops when
// the drag is at least 10 pixels both ways; the corners are clamped to 0..width and
// 0..height, so a drag to or past an edge keeps the last column and row.
struct TCropRect {
  bool Crops = false;
  int X = 0, Y = 0, Width = 0, Height = 0;
};
TCropRect CropRectangle(int x1, int y1, int x2, int y2, int pictureWidth, int pictureHeight);

// The magnifier's 7 x 7 source around the pointer, moved inward at the picture's edges, and the
// cell of the pointer inside it (the centre cell, or the pointer's own near an edge).
struct TMagnifierSource {
  int Left = 0, Top = 0, CellX = 3, CellY = 3;
};
TMagnifierSource MagnifierSourceAt(int x, int y, int pictureWidth, int pictureHeight);
inline constexpr int kMagnifierCells = 7;
inline constexpr int kMagnifierZoom = 7;

// The scroll step toward a crop corner beyond the visible part (8 pixels, or 0).
int CropScrollStep(int corner, int visibleStart, int visibleLength);

// Export: the extension Deffileext gives a name without one (0 ".BMP" .. 5 ".GIF").
std::string ExportDefaultExtension(int deffileext);
// The side a metafile chart is drawn at: the least w from side - round(0.17 side) on with
// w + round(0.17 w) >= side.
int WmfChartSide(int side);
// Bits per sample and samples per pixel of colour choice i (0 1 x 1, 1 4 x 1, 2 8 x 1,
// 3 8 x 3, 4 8 x 4); a GIF has 8 x 1 below 24-bit.
struct TSampleDepth {
  int Bits = 8, Samples = 3;
};
TSampleDepth ExportSampleDepth(int colorIndex, const std::string& upperExtension);
// The extensions the export writes; anything else is refused with the name.
bool ExportWrites(const std::string& upperExtension);

// The colour entry a reloaded picture's colour map presets: 2 "2 Colors" (and scaling), 16, 256;
// other counts "16.7 Million Colors" on a display of more than 256 colours, else unchanged.
int ColorIndexOfMapCount(int count, int current, bool deepDisplay);

// A target list entry: the file name part of the caption and " (ICO)", " (ANI)" or " (ICL)".
std::string TargetItemText(const std::string& caption, int docKind);

// What the import window shows of a file: the first picture with its parameters, and for a GIF
// or TIFF of more than one frame every frame.
struct TImportSource {
  TImportPicture Picture;
  std::vector<ImageFrame> Frames;
  int Kind = 0;         // 0 still, 1 clip, 2 several frames, 3 FLI/FLC animation (nothing read)
  std::string Warning;  // what a damaged file lost
  std::string Note;     // what the user is told of a file read whole
};
// Reads a picture file: the image I/O's types by typeExtension (".BMP" for a bitmap named as an
// icon) or the file's own, the others (medical slices, metafiles) through the format registry.
// Clips and FLI/FLC animations are not read here (Kind 1 and 3). Raises with the text for the
// user when nothing can be read.
TImportSource LoadImportSource(const std::string& file, const std::string& typeExtension = {},
                               TColor32 paper = 0xFFFFFFFF);
// The picture parameters of one frame of a read file.
TImportPicture ImportPictureOf(const RasterImage& image, const ImageFrame& frame);
