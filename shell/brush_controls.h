#pragma once
// The brush, fill-style and text controls of the tool bar's fixed row: the brush size edit
// and its menu, "Reset Style", the font, "Edit Text" and the hollow or solid choice. The
// windows they open that belong to other parts of the program (line width, fill style and
// text windows) are reached through BrushControlsHost; until one is there its button waits
// disabled.

#include <QFont>
#include <QObject>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "paint/text_seam.h"
#include "platform/pixels.h"

class QMenu;
class TMainForm;
class TOptionPanels;

// The brush size as typed: accepted only when it is not empty and all digits; at most 300
// (no lower limit: "0" is the smallest tip). Nothing for a text that is not accepted.
std::optional<int> BrushSizeOfText(const std::string& text);

// The extents of the gradient brush: horizontal value / 110 x line width and vertical value /
// 100 x line width, each rounded.
std::pair<int, int> GradientExtents(int horizontal, int vertical, int lineWidth);

// The text of the text tool keeps its lines joined with carriage returns (none after the last).
std::string JoinTextLines(const std::vector<std::string>& lines);
std::vector<std::string> SplitTextLines(const std::string& text);

// The style of the text tool's text: edge (0 hard .. 4 fuzzy), the 3D extrusion (whether,
// depth 1..255, colour, the two direction steps, the fade the user cannot change) and the
// alignment (0 left, 1 centre, 2 right).
struct TypedTextStyle {
  int Edge = 0;
  bool Extrude = false;
  int Depth = 1;
  bool Fade = true;
  TColor32 Color = 0xFF000000;
  int DirX = -1, DirY = 1;
  int Alignment = 0;
  bool operator==(const TypedTextStyle&) const = default;
};
struct TypedTextEdit {
  std::vector<std::string> Lines;
  TypedTextStyle Style;
};

// What the controls do to the active document.
// The text tool's font as the paint library describes it, and back.
TFont FontOfQFont(const QFont& font);
QFont QFontOfFont(const TFont& font);

class BrushControlsHost {
 public:
  virtual ~BrushControlsHost() = default;
  virtual bool HasDocument() { return false; }
  // The brush size changed: canvas line width, the current brush as tip, its outline.
  virtual void ApplyLineWidth(int /*width*/) {}
  // "Reset Style" on the document: fade, pattern, gradient and texture off, brush tip again.
  virtual void ResetStyle() {}
  // "Object is Hollow" (true) or "Object is Solid".
  virtual void SetHollow(bool /*hollow*/) {}
  virtual void SetFont(const QFont& /*font*/) {}
  // The document's typed text, for "Edit Text".
  virtual std::string TypedText() { return {}; }
  virtual void SetTypedText(const std::string&) {}
  // The text window; none yet. It is given the typed text's lines and style and answers the
  // edited ones on OK.
  virtual bool HasTextWindow() const { return false; }
  virtual std::optional<TypedTextEdit> EditText(const TypedTextEdit& /*text*/) { return {}; }
  // The style of the typed text (its floating layer's) and writing it back, which also refits
  // and redraws the text.
  virtual TypedTextStyle TextStyle() { return {}; }
  virtual void SetTextStyle(const TypedTextStyle&) {}
  // The document's text-editing mark, set while the text window is up.
  virtual void SetTextEditing(bool) {}
  // The font dialog; the plain one asks Qt's.
  virtual std::optional<QFont> ChooseFont(const QFont& current);
  // The brush folder chooser.
  virtual std::optional<std::string> ChooseBrushFolder(const std::string& current);
};

class TBrushControls : public QObject {
  Q_OBJECT
 public:
  TBrushControls(TMainForm& form, TOptionPanels& panels);

  void SetHost(BrushControlsHost* host);
  BrushControlsHost* Host() const { return host_; }

  void Edit7Change();
  void changedir1Click();
  void SpeedButton3Click();
  void FontStyleButtonClick();
  void SpeedButton4Click();
  void RadioButton1Click();
  void RadioButton2Click();

  QMenu* PopupMenu4 = nullptr;

 private:
  TMainForm& form_;
  TOptionPanels& panels_;
  BrushControlsHost plainHost_;
  BrushControlsHost* host_ = &plainHost_;
};
