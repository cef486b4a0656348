#pragma once
// The tool bar's two option rows: the fixed row EPanel4 (mask buttons, brush and style, text,
// "Only Water", hollow or solid, home position) and the option panels of EPanel9 that come
// and go with the tool. The controls carry the ranges and defaults of the tool box; their
// handlers update hints and the status bar and push values into the active document through
// OptionPanelHost, which the command layer installs. Pickers of other windows are reached
// through OptionPanelPickers, so tests can answer them.

#include <QObject>
#include <QPoint>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "paint/bitmap32.h"
#include "shell/option_panel_rules.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QToolButton;
class QWidget;
class TMFShape;
class TSRCheckBox;

// What the panels need of the active document and the rest of the program. The plain one has
// no document: handlers that need one do nothing.
class OptionPanelHost {
 public:
  virtual ~OptionPanelHost() = default;
  // The canvas of the active document window; null when the active MDI child is none.
  virtual TBitmap32* ActiveCanvas() { return nullptr; }
  // The status bar's panel (1 the tool hints).
  virtual void SetStatus(int /*panel*/, const std::string& /*text*/) {}
  // The active document follows the Intensity slider: at 0 its effect source becomes a copy of
  // the canvas, a floating layer takes the value, the opacities follow.
  virtual void ApplyIntensity(int /*position*/) {}
  // The source the channel eraser takes its values from.
  virtual void SetEffectSource(const TBitmap32& /*source*/) {}
  // After the canvas's pixels were changed here: preview repainted, image stored.
  virtual void CanvasRestored() {}
  // The keyboard focus goes back to the document window.
  virtual void FocusDocument() {}
  // Rotates the current image (the Rotate slider).
  virtual void RotateImage(int /*degrees*/) {}
  // "Set Palette..."
  virtual void SetPalette() {}
  // Every document's canvas.
  virtual void ForEachCanvas(const std::function<void(TBitmap32&)>& /*visit*/) {}
  // 0 colour, 1 alpha, 2 composite channel of the active document.
  virtual int ChannelTab() { return 0; }
  virtual int DepthIndex() { return 4; }
  virtual TColor32 PaperColor() { return 0xFFFFFFFF; }
};

// The pickers the panels open. Each is shown below the pressing button at `at` (screen
// point); an empty answer means the user cancelled.
class OptionPanelPickers {
 public:
  virtual ~OptionPanelPickers() = default;
  virtual std::optional<int> FadeStyle(QPoint at);    // TfzyForm
  virtual std::optional<int> ShadowStyle(QPoint at);  // TShadwForm
  // The 3D button styles window; none yet: its button stays disabled.
  virtual bool HasButtonStyles() const { return false; }
  virtual std::optional<int> ButtonStyle(QPoint /*at*/) { return {}; }
  // The colour palette drop-down; Result 5 asks for the palette editor instead of a colour.
  struct ColorChoice {
    int Result = 1;
    TColor32 Color = 0xFF000000;
    int Opacity = 255;
  };
  struct ColorRequest {
    int Colors = 256;  // 16 or 256
    bool ExtraButton = false;
    TColor32 Start = 0xFF000000;
    int Opacity = 255;
  };
  virtual bool HasColorPalette() const { return false; }
  virtual std::optional<ColorChoice> ShadowColor(QPoint /*at*/, const ColorRequest& /*request*/) { return {}; }
};

// The brush drop-down and the fill style window of the fixed row, with their whole exchange
// with the tool box and the active document. None installed: "Brush" and "Style" stay disabled.
class StylePickers {
 public:
  virtual ~StylePickers() = default;
  virtual bool HasLineWidth() const { return false; }
  virtual void LineWidth(QPoint /*at*/) {}  // shown below the Brush button at `at`
  virtual bool HasFillStyle() const { return false; }
  virtual void FillStyle() {}
};

// Names of the fixed lists.
extern const std::array<const char*, 29> k3DStyleNames;
extern const std::array<const char*, 9> kShadowStyleNames;
extern const std::array<const char*, 11> kChannelNames;

class TOptionPanels : public QObject {
  Q_OBJECT
 public:
  // Builds the controls into the two rows. An existing line-width edit is taken into the pen
  // panel; existing image lists go into the fill and image panels.
  TOptionPanels(QWidget* epanel4, QWidget* epanel9, QLineEdit* edit7, QComboBox* edit2, QComboBox* edit3,
                QWidget* cutPanel, QObject* parent = nullptr);
  ~TOptionPanels() override;

  void SetHost(OptionPanelHost* host) { host_ = host ? host : &plainHost_; }
  // The shadow colour button is enabled once pickers with a colour palette are installed.
  void SetPickers(OptionPanelPickers* pickers);
  OptionPanelPickers* Pickers() const { return pickers_; }
  // Enables "Brush" and "Style" for the windows installed.
  void SetStylePickers(StylePickers* pickers);
  OptionPanelHost& PanelHost() { return *host_; }

  // ---- State the panels own.
  // 0 paints transparent, 1 inverted, otherwise the Intensity slider's value.
  int PaintIntensity = 255;
  // The alpha the last fill painted with, set back to the Intensity slider's value whenever
  // a drawing colour is chosen.
  int FillAlpha = 255;
  int RoundRect = 50;      // corner curve of rounded rectangles
  int ShadowPercent = 50;  // shadow opacity picked with the shadow colour
  int FadeAmount = 0;
  TBitmap32 SavedMask;  // "Save Transparent Mask"
  // The tool down and its variant as the panels were last applied; read by the handlers that
  // behave per tool.
  int Tool = -1;
  int Tag = 0;
  bool StampUseTablet = false;
  TColor32 SwatchColor() const;   // Patterns.Color
  TColor32 SwatchColor2() const;  // Patterns.Color2

  // ---- Which panels show. Applies the rules' answer and lays the row out.
  void ApplyVisibility(const PanelVisibility& v, bool pointerWithFloating);
  // Shows one more panel in the row's flow (a command that shows a panel outside the rules).
  void ShowInRow(QWidget* panel);
  // The inputs the panels themselves know (fill style list); the rest comes from the caller.
  PanelRuleInputs RuleInputs(PanelRuleInputs in) const;
  // The panels shown now, in row order (for tests and the layout).
  std::vector<std::string> ShownPanels() const;
  QWidget* Panel(const std::string& name) const;

  // ---- Handlers.
  void TrackBar5Change();
  void TrackBar4Change();
  void TrackBar3Change();
  void GaugeBar1Change();
  void GaugeBar2Change();
  void spSkinScrollBar1Change();
  void ComboBox4Change();
  void SpinEdit5Change();
  void SpinEdit8Change();
  void ComboBox6Change();
  void ComboBox1Change();
  void SpeedButton26Click();
  void SpeedButton23Click();
  void SpeedButton24Click();
  void spSkinSpeedButtonClick();
  void ComboBox3Change();
  void Maskclick();
  void SpeedButton22Click();
  void SRCheckBox2Click();
  void LineWidthButtonClick();
  void FillPatternButtonClick();
  // Repaints the style preview from its bitmap.
  void RepaintImage321();

  // ---- Controls.
  // Fixed row.
  QWidget* PenPanel = nullptr;
  QWidget* fontpanel = nullptr;
  QWidget* EPanel6 = nullptr;
  QToolButton* SpeedButton21 = nullptr;       // "Save Transparent Mask"
  QToolButton* SpeedButton22 = nullptr;       // "Restore Transparent Mask"
  QToolButton* OvcFourWaySpinner3 = nullptr;  // "Nudge"
  QLabel* Label1 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QToolButton* LineWidthButton = nullptr;
  QLabel* Label11 = nullptr;
  TMFShape* Patterns = nullptr;
  QLabel* Image321 = nullptr;
  TBitmap32 Image321Bitmap;
  QToolButton* FillPatternButton = nullptr;
  QToolButton* SpeedButton3 = nullptr;  // "Reset Style"
  QLabel* FontStylePanel = nullptr;     // "ABC"
  QToolButton* FontStyleButton = nullptr;
  QToolButton* SpeedButton4 = nullptr;   // "Edit Text"
  TSRCheckBox* srcheckbox2 = nullptr;    // "Only Water"
  QRadioButton* radiobutton2 = nullptr;  // "Object is Hollow"
  QRadioButton* RadioButton1 = nullptr;  // "Object is Solid"
  TSRCheckBox* SRCheckBox3 = nullptr;    // "Use Home Position"
  // Option panels.
  QWidget* TransPanel = nullptr;
  QSlider* trackbar5 = nullptr;
  QWidget* FillPanel = nullptr;
  QSlider* TrackBar3 = nullptr;
  QLabel* Label8 = nullptr;
  QComboBox* ComboBox4 = nullptr;
  QLabel* Label13 = nullptr;
  QComboBox* edit3 = nullptr;
  QToolButton* SpeedButton27 = nullptr;
  QToolButton* SpeedButton28 = nullptr;
  QWidget* PolygonPanel = nullptr;
  QSpinBox* SpinEdit2 = nullptr;
  QLabel* Label3 = nullptr;
  QSpinBox* SpinEdit3 = nullptr;
  QWidget* RRPanel = nullptr;
  QScrollBar* spSkinScrollBar1 = nullptr;
  QWidget* RectPanel = nullptr;
  QToolButton* SpeedButton26 = nullptr;
  QWidget* Panel3dstyle = nullptr;
  QToolButton* SpeedButton23 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QWidget* Shadowpanel = nullptr;
  QToolButton* SpeedButton24 = nullptr;
  QSlider* GaugeBar1 = nullptr;
  QToolButton* spSkinSpeedButton = nullptr;
  QWidget* LinePanel = nullptr;
  QSpinBox* SpinEdit5 = nullptr;
  QComboBox* ComboBox6 = nullptr;
  QSpinBox* SpinEdit8 = nullptr;
  TSRCheckBox* SRCheckBox4 = nullptr;
  QWidget* Fadepanel = nullptr;
  QSlider* GaugeBar2 = nullptr;
  QWidget* clonepanel = nullptr;
  TSRCheckBox* SRCheckBox1 = nullptr;    // "Fixed Point"
  QToolButton* SpeedButton44 = nullptr;  // "Update drawing area after every operation" (a toggle)
  QWidget* Channelpanel = nullptr;
  QComboBox* ComboBox3 = nullptr;
  QWidget* RotatePanel = nullptr;
  QSlider* Trackbar4 = nullptr;
  QWidget* CutPanel = nullptr;
  QWidget* BrushPanel = nullptr;
  QWidget* ImagePanel = nullptr;
  QComboBox* edit2 = nullptr;
  QToolButton* ImageBrowseButton = nullptr;
  QToolButton* ImageAdvBtn = nullptr;
  QSpinBox* SpinEdit11 = nullptr;
  QWidget* dirpanel = nullptr;

  // The label caption of a slider's panel, as the status text repeats it.
  static std::string SliderStatus(const std::string& caption, int position) {
    return " " + caption + " " + std::to_string(position);
  }

 private:
  void BuildFixedRow(QWidget* epanel4, QLineEdit* edit7);
  void BuildPanels(QWidget* epanel9, QComboBox* edit2, QComboBox* edit3, QWidget* cutPanel);
  void LayoutRow();
  void LayPanels();
  // The panel's own width once its captions are fitted to this font (fitting it the first time).
  int BuiltWidth(const std::string& name);
  bool eventFilter(QObject* watched, QEvent* event) override;
  QPoint BelowButton(QWidget* button) const;
  void Copy3DStyle();
  OptionPanelHost plainHost_;
  OptionPanelPickers plainPickers_;
  OptionPanelHost* host_ = &plainHost_;
  OptionPanelPickers* pickers_ = &plainPickers_;
  StylePickers plainStylePickers_;
  StylePickers* stylePickers_ = &plainStylePickers_;
  QWidget* row_ = nullptr;
  bool pointerWithFloating_ = false;
  bool settingIntensity_ = false;
  bool layingRow_ = false;
  size_t rowLines_ = 1;
  std::map<std::string, QWidget*> panels_;
  std::map<std::string, int> builtWidths_;  // the widths of the panels fitted so far
};
