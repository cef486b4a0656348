#pragma once
// What the strip's buttons do to a document's image list, apart from any window: adding,
// deleting and duplicating images, importing icon files, resizing one image from the size
// menu and the stored size of a made image. The document window calls these and then
// refreshes its labels, strip and grid.

#include <string>
#include <vector>

#include "editor/document.h"

// The colour list of the "New" dialog: item texts and the colour code each gives. With a
// 16-colour program palette the list offers "2", "16" and "16.7 Million", and each item keeps
// its own colour code (the third gives 24-bit, not 256).
std::vector<std::string> NewIconColorItems(bool sixteenColorPalette);
int NewIconColorCode(int itemIndex, bool sixteenColorPalette);

// Scales `source` into a width x height image. Smooth: colours and the alpha (as a grey
// picture) are resampled with Lanczos3 and a grey level above 30 becomes opaque, anything
// else fully transparent; pixels that invert the screen go where nearest-neighbour sampling
// puts them (CarryInvertingPixels). Not smooth: nearest-neighbour sampling of colours and alpha, and
// every pixel left with alpha 0 takes the paper colour.
TBitmap32 ScaleIconImage(const TBitmap32& source, int width, int height, bool smooth, TColor32 paper);

// Deletes image `index`. Its undo snapshots go and those of the later images move down one,
// so an undo never writes into another image. The current index stays, or becomes the last
// image when it fell off the end, and that image is loaded. False (nothing changes) when the
// document holds fewer than two images or the index is out of range.
bool DeleteImage(Document& doc, int index);

// Inserts a copy of the current image (with the canvas stored first) right after it and makes
// the copy current. For animations and libraries. Returns the copy.
tMultiRec* DuplicateAfterCurrent(Document& doc);

// Copies the current image (the canvas) onto each image of `targets` (indices; the current
// one is skipped): stretched to the target's size, with the source's palette. Returns the
// targets whose colour code differs from the source's, which still need the depth reduction.
std::vector<int> DuplicateOnto(Document& doc, const std::vector<int>& targets);

// Adds a new image with NewMultiIcon (which may offer an existing icon image for overwriting)
// and keeps the undo chain's image indices in step with the list. The new or overwritten
// image is current afterwards; its stored size is set. Null when nothing was made.
tMultiRec* AddNewImage(Document& doc, int width, int height, int colors, bool insertBefore = true,
                       tMultiRec* anchor = nullptr);

// AddNewImage, then the new image holds `pixels` (of the given size) as its starting state:
// its undo history begins with them. Null when nothing was made.
tMultiRec* AddImageHolding(Document& doc, const TBitmap32& pixels, int colors, bool insertBefore = true,
                           tMultiRec* anchor = nullptr);

// Imports an ICO file into an icon document: one new image at the head of the list, of the
// file's last image's size, holding that image. Raises on unreadable files.
tMultiRec* ImportIconIntoIcon(Document& doc, const std::string& fileName);
// Imports an ICO or CUR file into a library: every image the file holds, at the head of the
// list in file order; with more than one image they share `group` as UniqueId. The cell size
// grows to fit. Returns how many images were added; raises on unreadable files.
int ImportIconIntoLibrary(Document& doc, const std::string& fileName, int group);
// Which files an import takes: ICO for an icon, ICO and CUR for a library (any case).
bool IsIconImportFile(const std::string& fileName);
bool IsLibraryImportFile(const std::string& fileName);
// The warning of a library import of another file type.
extern const char* const kLibraryImportTypeWarning;

// Grows the library's cell size to fit image `rec`.
void GrowCellSize(Document& doc, const tMultiRec& rec);

// The size menu: the current image becomes size x size (see ScaleIconImage), its hot spot (and
// the document's) scaled with it. Acts only when
// the document holds one image or is a library; false otherwise.
bool ResizeFromSizeMenu(Document& doc, int size, bool smooth, TColor32 paper);
