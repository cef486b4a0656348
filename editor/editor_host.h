#pragma once
// What the document windows read from and tell the main window: the tool box state (which
// tool and variant is down, the colours' flags, line width, intensity, grid and undo
// settings) and the buttons that follow the active document. The main window implements
// EditorHost; tests use the plain one. This is the program-wide tool state, reached through
// one accessor.

#include <string>

#include "formats/clipart_list.h"
#include "paint/bitmap32.h"
#include "platform/pixels.h"
#include "shell/option_panel_rules.h"

// Tools of the tool box, by the value a document window keeps in CurrentTool.
enum TToolId : int {
  DrawingTool = 0,
  NeedleTool = 1,
  RectangleTool = 2,
  CircleTool = 3,
  LineTool = 4,
  SpecialTool = 5,
  PointerTool = 6,
  SelectorTool = 7,
  MagnifyTool = 8,
  filltool = 9,
  EraseTool = 10,
  TextTool = 11,
  CloneTool = 12,
  StampTool = 13,
  EffectTool = 14,
  rect3dtool = 15,
  puttytool = 17,
};

// Paint brush variants (the tool button's Tag).
enum TBrushVariant : int { bvNormal = 0, bvChalk = 1, bvOil = 2, bvPencil = 3, bvPaintWithImage = 4, bvWaterColor = 5, bvCrayon = 8 };
// Eraser variants.
enum TEraseVariant : int { evErase = 0, evColorToColor = 1, evChannel = 2 };

struct ToolBoxState {
  int Tool = DrawingTool;
  int Variant = bvPencil;
  // The paint brush's own variant (its button's Tag), kept while another tool is down.
  int BrushVariant = bvPencil;
  TColor32 PaperColor = 0xFFFFFFFF;
  TColor32 GridColor = 0xFF808080;
  TColor32 BkColor = 0xFFFFFFFF;  // the workspace colour around a small preview
  bool AutoResize = false;        // windows follow the magnified image's size
  bool MaxImage = false;          // document windows open maximised
  int LineWidth = 1;
  int Intensity = 255;         // "Intensity:" 0..255
  int Fade = 0;                // "Fade:" 0..100
  int ColorSimilarity = 0;     // 0..100
  int PenStyle = 0;            // brush shape
  int BrushEdge = 255;         // softness slider
  bool RandomRotate = false;
  bool LeftTransparent = false, RightTransparent = false;
  bool LeftInverted = false, RightInverted = false;
  bool SnapToGrid = false;
  int GridX = 1, GridY = 1;
  bool DrawFromCenter = false;  // set by Shift at a press
  bool DrawSquare = false;      // set by Ctrl at a press
  bool UpdateAfterEveryOperation = false;  // the tool options' toggle: strokes start from the canvas as it is
  int RippleSize = 100;                    // the effects brush's ripple radius, 5..600
  bool FixedPoint = true;                  // each clone stroke starts from the marker's fixed place
  bool ShowGrid = true;
  bool ShowShadow = false;
  bool NoCursor = false;
  bool StatusIsHex = false;
  int Magnify = 1;
  int UndoLevels = 8;
  bool UndoOn = true;
  std::string PaintImageFile;  // "Image to Paint With:"
  int ImageLayout = 0;         // 0 tile, 1 stretch, 2 centre, 3 start point
  int ImageStartX = 0, ImageStartY = 0;
  bool ImageTint = false;        // the picture takes the primary colour
  bool ImageEmboss = false;      // the picture is lit by its own relief
  int ImageColorIntensity = 50;  // how much of the picture's colour the relief light keeps
  // The shape and line tools' options.
  int Sides = 10;             // "# of Sides:" 3..50
  int RadiusPercent = 50;     // "Radius %:" 1..100, the inner points of a star
  int RoundRect = 50;         // the "Curve" of rounded rectangles
  int ShadeValue = 80;        // light and shade of bevels and 3D buttons
  int PolyCount = 6;          // corners of bevelled and border polygons
  int ShadowPercent = 96;     // opacity of drop shadows
  int Style3D = 0;            // "3D Style:" 0..28
  int FadeStyle = 0;          // "Fade Style:" 0 single, 1 double, 2 reverse single, 3 reverse double
  bool JustArrowhead = false;
  int ArrowDirection = 3;     // "Arrowhead Direction": 0 left, 1 right, 2 both, 3 auto
  bool HomePosition = false;  // "Use Home Position": shapes start at the image's top-left
  bool Hollow = false;        // "Object is Hollow" (else solid)
  // The alpha the last shape or fill press took from its button: 0 transparent, 1 inverted,
  // else the intensity.
  int FillAlpha = 255;
  // The fill tool: "Fill Style:" (0 RGB, 1 hue, 2 saturation, 3 image, 4 darken, 5 lighten)
  // and "Fill Image:".
  int FillStyle = 0;
  std::string FillImage;
  // The clip-art stamp: its settings, the images it stamps and the one stamped last.
  int StampFlowRate = 1;  // the timer runs every rate x 10 - 9 ms; 0 stamps on every move
  int StampSelectMode = 0;  // 0 random, 1 in order
  bool StampReplaceRightColor = false, StampWhileIdle = false, StampContinuousFlow = false;
  const TClipartList* ClipartList = nullptr;
  int StampImageIndex = 0;
  // The text tool: the font dialog's font, the colour bar's text intensity (the alpha of the
  // text's second colour).
  TFont TextFont;
  int TextIntensity = 255;
  // "Set Selection Tools to Auto Cut": choosing the pointer with a selection lifts it at once.
  bool AutoCut = false;
};

// The variant a new document window starts with: the paint brush's, whichever tool is down.
inline int PaintBrushVariant(const ToolBoxState& tools) {
  return tools.Tool == DrawingTool ? tools.Variant : tools.BrushVariant;
}

class TBitmapLayer;
class TGMP;

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  // The clone tool's source: the marker of the window where cloning started (null when no
  // clone is under way), its top-left in image pixels, and Image322, the copy of that
  // window's canvas the strokes clone from (also the ripple brush's scratch). CloneEpoch
  // changes whenever the source is forgotten, so every window's marker pointer goes stale.
  TBitmapLayer* CloneSource = nullptr;
  int CloneSourceX = 0, CloneSourceY = 0;
  int CloneEpoch = 0;
  TBitmap32 Image322;

  virtual ToolBoxState& Tools() { return tools_; }
  // Buttons that follow the active document.
  virtual void SetUndoButtons(bool undoEnabled, bool redoEnabled) {
    undoEnabled_ = undoEnabled;
    redoEnabled_ = redoEnabled;
  }
  virtual void SetSaveButton(bool enabled) { saveEnabled_ = enabled; }
  // The magnification last chosen on a canvas, kept for the next document.
  virtual void SetMagnify(int factor) { Tools().Magnify = factor; }
  // Announces a drawing colour (mode 0/2 primary, 1/3 secondary) to the colour bar.
  virtual void SetCurrentColor(int /*mode*/, TColor32 /*color*/) {}
  // The colour bar adapts to the active document's depth.
  virtual void UpdateColorBar() {}
  // The colour bar's left and right colours; false when there is no bar.
  virtual bool ColorBarColors(TColor32& /*left*/, TColor32& /*right*/) { return false; }
  virtual void SetStatus(int /*panel*/, const std::string& /*text*/) {}
  // The main window's context menu at a screen position (a right click on a drawing object).
  virtual void PopupContextMenu(int /*globalX*/, int /*globalY*/) {}
  // The tool bar's option panels follow the tool and the active document.
  virtual void ShowToolPanels(const PanelRuleInputs& /*inputs*/) {}
  // The clip-art stamp's flow between mouse moves: the main timer's interval and whether it
  // runs, the point it stamps at while the mouse rests, and the request a tick leaves for
  // the next move (TakeStampRequest reads and clears it).
  virtual void SetStampTimer(int /*intervalMs*/, bool /*enabled*/) {}
  virtual void SetStampPoint(int /*x*/, int /*y*/) {}
  virtual bool TakeStampRequest() { return false; }
  // The stamp event chose the clip-art image it will place next.
  virtual void SetStampImageIndex(int index) { Tools().StampImageIndex = index; }
  // The clip-art picture the stamp lays next, which a new document window's preview starts
  // with: the current one of the clip-art list, empty when the list has none.
  virtual TBitmap32 ClipartStamp() {
    const ToolBoxState& t = Tools();
    if (!t.ClipartList || t.StampImageIndex < 0 || size_t(t.StampImageIndex) >= t.ClipartList->size()) return {};
    return (*t.ClipartList)[size_t(t.StampImageIndex)].Bitmap;
  }
  // F5 to F10 over a document window stepped the shape settings (PolyCount, RoundRect,
  // ShadowPercent, ShadeValue of Tools()); the main window keeps them.
  virtual void ShapeSettingsStepped() {}
  // A tool whose canvas actions are not built yet was used on the canvas.
  virtual void ToolNotAvailable(int /*tool*/) {}
  // An activated document hands the tool it was last used with back to the tool box.
  virtual void HandBackTool(int tool, int variant) {
    Tools().Tool = tool;
    Tools().Variant = variant;
    if (tool == DrawingTool) Tools().BrushVariant = variant;
  }

  // The main window's one timer, which animation playback borrows.
  virtual void SetTimerInterval(int milliseconds) { timerInterval_ = milliseconds; }
  virtual void SetTimerEnabled(bool enabled) { timerEnabled_ = enabled; }
  int TimerInterval() const { return timerInterval_; }
  bool TimerEnabled() const { return timerEnabled_; }
  // The main window's preview box follows the canvas.
  virtual void RepaintPreview() {}
  // The transparency mask the main window keeps for "Save/Restore Transparent Mask".
  virtual void KeepTransparentMask(const TBitmap32& mask) { SavedMask.Assign(mask); }
  TBitmap32 SavedMask;
  // The texture folder setting (the frame effects' texture list starts there).
  virtual std::string TextureDir() { return {}; }
  // The main window's software 3D renderer, which draws the 3D Object tool's polygon shapes;
  // null where there is none.
  virtual TGMP* ShapeRenderer() { return nullptr; }

  bool UndoEnabled() const { return undoEnabled_; }
  bool RedoEnabled() const { return redoEnabled_; }
  bool SaveEnabled() const { return saveEnabled_; }

 private:
  ToolBoxState tools_;
  bool undoEnabled_ = false, redoEnabled_ = false, saveEnabled_ = false;
  int timerInterval_ = 100;
  bool timerEnabled_ = false;
};

// The installed host; a plain one until the main window installs itself.
EditorHost& Host();
void SetEditorHost(EditorHost* host);
