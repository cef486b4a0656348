#pragma once
// The main window's commands on the active document's selection and floating picture:
// Extract/Place and Replicate (the selection panel's buttons, the Edit menu, the floating
// picture's menu, Enter and Auto Cut), the selection panel's move and resize spinners and the
// pen panel's nudge, Scale to Fit, Add and Delete Point, Delete, Select All, "Use paper color
// as transparent color", and the clipboard's Cut, Copy, the pastes, Paste From... and Show
// Clipboard. Each does nothing without an active document window.

#include <functional>
#include <string>

class QImage;
class TMainForm;
class TDocumentCommands;
class TChildForm;
enum class SpinDirection;

class TSelectionCommandSet {
 public:
  TSelectionCommandSet(TMainForm& form, TDocumentCommands& commands) : form_(form), commands_(commands) {}

  void SpeedButton5Click();                       // Extract/Place
  void SpeedButton38Click();                      // Replicate
  void OvcFourWaySpinner1Click(SpinDirection d);  // move
  void OvcFourWaySpinner2Click(SpinDirection d);  // resize, or scale and turn a region
  void OvcFourWaySpinner3Click(SpinDirection d);  // nudge the image
  void ScaletoFit1Click();
  void AddPoint1Click();
  void DeletePoint1Click();
  void Delete1Click();
  void SelectAll1Click();
  void UsepapercolorClick();  // the checkable item toggles itself
  void DeleteAllObjects1Click();
  void Copy1Click();
  void Cut1Click();
  // The two Paste-as-selection items and "&Paste" (Standard).
  void Pasteasnewselection1Click(bool transparent);
  // "Paste From..." > "Image - Standard" and "Image - Transparent".
  void NormalClick();
  void Transparent1Click();
  void ShowClipboard1Click();

  // Seams for tests: the preview of the clipboard's picture (modal), and the program start
  // of Show Clipboard (true when it started).
  std::function<void(const QImage&)> ShowPreview;
  std::function<bool(const std::string& program)> StartProgram;

 private:
  TMainForm& form_;
  TDocumentCommands& commands_;
  int Opacity() const;
  void Closing(TChildForm& child, bool replicate);
  void PressTool(int tool);
  void ShowRegionBrushButton();
  void PasteFrom(bool transparent);
};

// Installs the commands above on the main window's items and panels.
TSelectionCommandSet& InstallSelectionCommands(TMainForm& form, TDocumentCommands& commands);
// The set installed last (null once its commands are gone), for tests to reach its seams.
TSelectionCommandSet* InstalledSelectionCommands();
