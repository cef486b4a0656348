#pragma once
// Which option panels of the tool bar a tool needs, and where they go. Pure functions of the
// tool box and the active document, so the whole table can be checked without windows; the
// document's ApplyToolChange hands its answer to the main window.

#include <optional>
#include <string>
#include <vector>

// What the rules look at. Tool codes are those a document keeps (0 paint brush .. 17 distort);
// -1 means no tool button is down.
struct PanelRuleInputs {
  int Tool = -1;
  int Tag = 0;                     // the variant of the tool button that is down
  bool Typing = false;             // the active document is typing text
  bool Floating = false;           // it has a floating layer
  bool Selection = false;          // it has a selection outline
  bool SelectionIsRegion = false;  // that outline is in its region state
  int FillStyleIndex = 0;          // "Fill Style:" list index (3 = "Image")
  bool GradientFill = false;       // the active canvas fills with a gradient
  bool DrawFromCenter = false;     // Options > Draw from Center is checked
};

struct PanelVisibility {
  bool PenPanel = true;
  bool TransPanel = false;
  bool FillPanel = false;
  bool FillStyle = false;  // Label8 and ComboBox4
  bool FillImage = false;  // edit3, SpeedButton27, SpeedButton28, Label13
  bool PolygonPanel = false;
  bool PolygonRadius = false;  // Label3 and SpinEdit3 ("Radius %:")
  bool RRPanel = false;
  bool RectPanel = false;
  bool Panel3dstyle = false;
  bool LinePanel = false;
  bool Shadowpanel = false;
  bool Fadepanel = false;
  bool SpinEdit11 = false;
  bool clonepanel = false;
  bool Channelpanel = false;
  bool ImagePanel = false;
  bool BrushPanel = false;
  bool RotatePanel = false;
  bool Rotate3dPanel = false;
  bool CutPanel = false;
  bool fontpanel = false;
  // "Edit Text" keeps its state while the pointer is down: no value then.
  std::optional<bool> SpeedButton4;
  bool srcheckbox2 = false;  // "Only Water"
  bool SRCheckBox3 = false;  // "Use Home Position"
  bool RadioPair = false;    // "Object is Hollow" / "Object is Solid"
  bool dirpanel = false;

  bool operator==(const PanelVisibility&) const = default;
};

PanelVisibility ComputePanelVisibility(const PanelRuleInputs& in);

// One panel of the option row as placement sees it.
struct PanelSlot {
  std::string Name;
  int Width = 0;
  bool FillsRest = false;  // takes the room the left-aligned panels leave
};
struct PanelPlace {
  std::string Name;
  int Left = 0;
  int Width = 0;
};

// Lays the shown panels out from the left in the order given, one after the other; the panels
// that fill the rest and end the line share what the others leave of rowWidth (never less
// than their own width).
std::vector<PanelPlace> PlacePanels(const std::vector<PanelSlot>& shown, int rowWidth);

// The width an image edit gets in its panel: the panel's width minus the edit's left edge
// minus room for its two buttons.
inline int ImageEditWidth(int panelWidth, int editLeft) { return panelWidth - editLeft - 60; }
