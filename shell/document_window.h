#pragma once
// What the main window needs of a document window. The document window class of the editor
// implements it; the main window finds its document windows among the MDI children through
// it, so the shell does not depend on the editor.

#include <QImage>
#include <QString>
#include <string>

#include "shell/auto_scroll.h"

class TBitmapLayer;

class DocumentWindow {
 public:
  virtual ~DocumentWindow() = default;
  virtual bool DocumentModified() const = 0;
  // 0 = 2 colours, 1 = 16, 2 = 256, 3 = 24-bit, 4 = 32-bit with alpha.
  virtual int DocumentDepthIndex() const = 0;
  // 0 icon or cursor, 1 animation, 2 icon library.
  virtual int DocumentKind() const = 0;
  // The window's caption as the document names go ("Untitled 1").
  virtual QString DocumentCaption() const = 0;
  // Repaints the canvas (after the grid or paper colour changed).
  virtual void RepaintView() = 0;
  // Hides the clip-art preview layer when it shows; true when it did.
  virtual bool HideStampPreview() { return false; }
  // While set, the window's activation leaves the tool box alone (a tool-bar pop-up is up).
  virtual void SetSkipFocusSync(bool) {}
  // The main timer's jobs on the active document. While an animation plays, each tick shows
  // its next frame.
  virtual bool AnimationPlaying() const { return false; }
  virtual void ShowNextFrame() {}
  // The selection and the view under it; false when the document has no selection.
  virtual bool SelectionScroll(AutoScrollState&) const { return false; }
  virtual void SetSelectionScroll(const AutoScrollState&) {}
  // Whether a mouse button is held on the canvas, and the clip-art tool's next image placed
  // again at a canvas point while the mouse stands still.
  virtual bool CanvasButtonDown() const { return false; }
  virtual void PlaceStampAgain(int /*x*/, int /*y*/) {}
  // The document window's own pop-up commands follow the main menu's state.
  virtual void SetPopupCommandsEnabled(bool) {}
  // Adds an image of that size and depth (the create-icon assistant's further sizes).
  virtual void NewImageOfDepth(int /*width*/, int /*height*/, int /*depthIndex*/) {}
  // Asks about closing (a modified document offers to save first); false when the document
  // must stay open.
  virtual bool QueryClose() { return true; }
  // The close question was answered already: the next close does not ask it again.
  virtual void SetCloseAnswered(bool) {}
  // The picture on the canvas now (the JPEG preview of the preferences encodes it).
  virtual QImage CanvasImage() const { return {}; }
  // The paper colour changed: every fully transparent pixel of every image takes it.
  virtual void RecolorTransparentPixels() {}
  // The document's 3D drawing layer (the 3D Object tool's shape), null when it has none.
  virtual TBitmapLayer* Object3DLayer() { return nullptr; }
  // The preferences were applied: hints, the current image stored, view, preview and strip
  // repainted, and the brush preview shown exactly when showShadow is on.
  virtual void PreferencesApplied(bool showHints, bool showShadow) {
    (void)showHints;
    (void)showShadow;
    RepaintView();
  }
  // Finishes a document the assistant built: colour label at depthIndex, first image shown,
  // palette, and the images drawn from sourceImage when it names a file.
  virtual void FinishAssistantDocument(int /*depthIndex*/, const std::string& /*sourceImage*/) {}
};
