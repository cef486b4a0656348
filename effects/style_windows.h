#pragma once
// Installs the brush drop-down and the fill style window behind the tool bar's "Brush" and
// "Style" buttons, and carries their values between the windows, the tool box and the active
// document: size, intensity, softness, shape and tip of the brush; solid or hollow, pattern and
// gradient of the fill, also into the document's drawing objects selected for editing.

#include <QPoint>
#include <functional>
#include <string>

#include "shell/option_panels.h"

class TChildForm;
class TDocumentCommands;
class TFillPalette;
class TLineWidthPalette;
class TMainForm;

class TStyleWindows : public StylePickers {
 public:
  TStyleWindows(TMainForm& form, TDocumentCommands& commands) : form_(form), commands_(commands) {}

  bool HasLineWidth() const override { return true; }
  void LineWidth(QPoint at) override;
  bool HasFillStyle() const override { return true; }
  void FillStyle() override;

  // How the windows are shown; tests answer in their place. The drop-down's modal result, and
  // 1 for OK of the fill window.
  std::function<int(TLineWidthPalette&, QPoint at)> PopupLineWidth;
  std::function<int(TFillPalette&)> ShowFillStyle;

  // The main window's memory of the two lists.
  int BrushListIndex = -1;
  std::string BrushFileName;
  int FillPatternIndex = 0;

 private:
  void RunLineWidth(QPoint at);
  void RunFillStyle();
  void ReloadPaintImage(TChildForm* child);
  TMainForm& form_;
  TDocumentCommands& commands_;
};

// The windows, installed on the main window's tool bar until the commands go.
TStyleWindows& InstallStyleWindows(TMainForm& form, TDocumentCommands& commands);
