#pragma once
// The state of one open document, apart from any window: its images, the current one, the
// working copy of it being edited (the canvas), its kind, palettes, undo chain, hot spot and
// modified flag. The document window owns one and drives it; tests drive it directly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/undo_chain.h"
#include "paint/bitmap32.h"
#include "platform/palette.h"

// Document kinds: several resolutions, frames, or the icons of a library. The image list of
// the formats library names them; until it is part of the build they are declared here.
#if __has_include("formats/image_list.h")
#include "formats/image_list.h"
#else
enum TDocKind : int32_t { dkIcon = 0, dkAnimation = 1, dkLibrary = 2 };
#endif

// One image of a document as the editor works with it. The file readers' image records are
// turned into these when a document is opened and back when it is saved.
struct DocImage {
  TBitmap32 Image;          // 32-bit ARGB; alpha is the transparency mask
  LogPalette Palette;       // 256 entries
  int Colors = 32;          // colour code: 2, 16, 256, 257 (24-bit) or 32 (32-bit with alpha)
  int Width = 0;
  int Height = 0;
  int Delay = 10;           // frame delay in 1/60 s
  int HotSpotX = 0;
  int HotSpotY = 0;
  int Position = 0;         // 1-based place in the list
  int UniqueId = 0;
  int GroupIndex = 0;       // running number of the icon in the module it was read from
  std::string Name = "Untitled";
  bool Modified = false;
};

class Document {
 public:
  Document();

  // Colour code <-> depth index (0 = 2 colours, 1 = 16, 2 = 256, 3 = 24-bit, 4 = 32-bit).
  static int DepthIndexOf(int colors);
  static int ColorsOfDepthIndex(int depthIndex);
  // Caption of the depth label for a colour code.
  static std::string DepthCaption(int colors);

  TDocKind DocKind = dkIcon;
  std::string FileName;  // the window caption: the file the document saves to
  std::vector<std::unique_ptr<DocImage>> Images;
  TBitmap32 Canvas;      // working copy of the current image
  int DepthIndex = 3;    // depth of the current image as the depth label shows it
  LogPalette DocPalette;
  bool Modified = false;
  int HotSpotX = 0, HotSpotY = 0;
  std::string AnimTitle, AnimAuthor;

  // Undo settings of the main window.
  int UndoLevels = 8;
  bool UndoOn = true;
  UndoChain Undo;

  int ImageCount() const { return int(Images.size()); }
  int CurrentIndex() const { return current_; }
  DocImage* Current() { return current_ < ImageCount() ? Images[current_].get() : nullptr; }
  int ImageWidth() const { return Canvas.Width(); }
  int ImageHeight() const { return Canvas.Height(); }

  // Adds an image of the given size and colour code cleared to transparent paper colour at
  // `index` (end when -1) and returns it; the undo chain follows the moved indices.
  DocImage& AddImage(int width, int height, int colors, int index = -1, TColor32 paper = 0x00FFFFFF);

  // Copies the canvas back into the current image record.
  void StoreCurrentImage();
  // Makes image `index` current: the canvas takes its pixels, the depth and palettes follow;
  // an image without an undo step yet records its base state.
  void LoadImageIntoCanvas(int index);
  // The strip's click: store the canvas, then load the chosen image.
  void SelectImage(int index);
  // Moves image `from` to `to` (drag and drop in the strip); the current index becomes `to`.
  bool MoveImage(int from, int to);
  // Renumbers the 1-based positions.
  void RenumberImages();

  // Records the present state of the current image (marks it modified even when recording
  // is off).
  void PushUndo();
  bool UndoStep();
  bool RedoStep();
  bool CanUndo() const { return Undo.CanUndo(current_); }
  bool CanRedo() const { return Undo.CanRedo(current_); }
  // Empties the chain and records the present state as its only step.
  void ClearUndo();

  // Gives every fully transparent pixel of every image the paper colour's RGB, alpha 0.
  void RecolorTransparentPixels(TColor32 paper);

  // Notified after undo, redo and image switches so a window can refresh itself.
  std::function<void()> OnCanvasReplaced;
  // Called by undo and redo before they touch the canvas: a window commits its pending
  // layers there.
  std::function<void()> OnApplyToolChange;

 private:
  void RestoreSnapshot(const tUndoRec& rec);
  int current_ = 0;
};
