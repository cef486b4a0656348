#pragma once
// Installs the windows the tool bar's waiting buttons open: the clip-art drop-down of the stamp
// ("SpeedButton40"), the 3D style drop-down ("3D Style") and the text window ("Edit Text").
// Each is shown through a replaceable function, so tests answer in its place.

#include <QPoint>
#include <functional>

#include "paint/bitmap32.h"

class TButtonForm;
class TChildForm;
class TClipartform;
class TDocumentCommands;
class TLabelForm;
class TMainForm;

struct TToolBarWindows {
  // The drop-downs' modal results; by default they pop up below their buttons.
  std::function<int(TClipartform&, QPoint at)> PopupClipart;
  std::function<int(TButtonForm&, QPoint at)> PopupButtonStyle;
  // The text window's modal result (1 OK); by default it runs modally.
  std::function<int(TLabelForm&)> ShowText;

  // The document's floating text layer, which the text tool makes; unset parts do nothing and
  // without Layer a document has none. Its bitmap carries the text's style fields.
  struct FloatingText {
    std::function<TBitmap32*(TChildForm&)> Layer;
    // Fits the layer to the text and draws the text again.
    std::function<void(TChildForm&)> Refit;
    std::function<void(TChildForm&)> Redraw;
    // The document's text took a new font: its text objects and floating layer are drawn again.
    std::function<void(TChildForm&, const TFont&)> FontChanged;
    // The document's text-editing mark.
    std::function<void(TChildForm&, bool)> SetEditingMark;
  } Text;
};

// Installed for the lifetime of the document commands.
TToolBarWindows& InstallToolBarWindows(TMainForm& form, TDocumentCommands& commands);
