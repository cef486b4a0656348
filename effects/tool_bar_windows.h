#pragma once
// Installs the windows the tool bar's waiting buttons open: the clip-art drop-down of the stamp
// ("SpeedButton40"), the 3D style drop-down ("3D Style") and the text window ("Edit Text").
// Each is shown through a replaceable function, so tests answer in its place.

#include <QPoint>
#include <functional>

class TButtonForm;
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
};

// Installed for the lifetime of the document commands.
TToolBarWindows& InstallToolBarWindows(TMainForm& form, TDocumentCommands& commands);
