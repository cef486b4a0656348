#pragma once
// What the strip's buttons need from the main window that the editor cannot do alone: the
// colour depth commands (by their menu item names), "New Icon Window" for a copy of an image,
// the background layout dialog of a merge, the file choosers of an import and the "Smooth
// Edges when resizing icon" option. The document commands install their implementation;
// until then (and in tests that install none) nothing is available and the items that need
// it stay disabled.

#include <string>
#include <vector>

#include "paint/bitmap32.h"

class QWidget;
class TChildForm;

// What a merge hands the background dialog and reads back from it.
struct TBackgroundLayout {
  // In: the image being edited (the icon layer) and the other window's image (the background).
  TBitmap32 Icon;
  TBitmap32 Background;
  // Out, as the dialog leaves them: each layer's rectangle in view pixels, the background
  // layer's zoom and the view's image offset.
  double IconLeft = 0, IconTop = 0;
  double BackLeft = 0, BackTop = 0, BackRight = 0, BackBottom = 0;
  double BackZoom = 1;
  double ViewX = 0, ViewY = 0;
};

class TImageCommandLinks {
 public:
  virtual ~TImageCommandLinks() = default;
  // A colour depth command of the main window ("N2Colors2", "N16Colors2", "N256Colors2",
  // "N16WindowColors1", ...), run on `form`'s current image.
  virtual bool DepthCommandAvailable(const std::string& /*item*/) const { return false; }
  virtual void RunDepthCommand(TChildForm& /*form*/, const std::string& /*item*/) {}
  // "New Icon Window": a new document window holding a copy of the form's image.
  virtual bool CanDuplicateIcon() const { return false; }
  virtual void DuplicateIcon(TChildForm& /*form*/) {}
  // The background layout dialog; true on OK with `layout`'s outputs filled.
  virtual bool CanRunBackgroundDialog() const { return false; }
  virtual bool RunBackgroundDialog(TChildForm& /*form*/, TBackgroundLayout& /*layout*/) { return false; }
  // The icon files an import takes (ICO for an icon, ICO and CUR for a library); empty when
  // cancelled.
  virtual std::vector<std::string> ChooseIconFiles(TChildForm& /*form*/, bool /*library*/) { return {}; }
  virtual bool SmoothEdges() const { return false; }
  // The icon test's "Load Image": a picture file chosen with the program's dialogs; empty
  // when cancelled.
  virtual std::string ChooseBackgroundPicture(QWidget* /*parent*/) { return {}; }
};

// The installed links; inert ones until a caller installs its own.
TImageCommandLinks& ImageCommandLinks();
// Installs `links` (null: back to the inert ones).
void SetImageCommandLinks(TImageCommandLinks* links);

// The depth command that brings an image to a colour code after a copy: "N2Colors2" for 2,
// "N16Colors2" for 16, "N256Colors2" for 256; empty for 24- and 32-bit.
std::string ReductionCommandFor(int colorCount);

// Composes a merge's result as the background dialog left it: `canvas` (the image being
// edited, whose size it keeps) becomes the background stretched to its layer behind the icon
// layer's image. Transparent paper is the paper colour with alpha 0.
void ComposeMerge(TBitmap32& canvas, const TBackgroundLayout& layout, TColor32 paper);
