#pragma once
// TLabelForm: the window in which the user types the text of the text tool and chooses its
// style: alignment (only hard-edged text can be centred or right-aligned), edge, font and the
// 3D extrusion with its depth, colour and direction. A small preview draws "ABC" in the chosen
// style. The window only fills the settings; what the document does with them (the floating
// text layer, the text objects) is the caller's, reached through the functions below.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "shell/brush_controls.h"

class TCharForm;
class TMFShape;

class TLabelForm : public QDialog {
  Q_OBJECT
 public:
  // backColor: the colour the preview is drawn over (the main window's panel colour).
  explicit TLabelForm(const TFont& font, TColor32 backColor, QWidget* parent = nullptr);

  static constexpr int kHelpContext = 1133;
  static constexpr int kPreviewWidth = 60, kPreviewHeight = 50;

  // ---- Filling and reading.
  void SetLines(const std::vector<std::string>& lines);
  std::vector<std::string> Lines() const;
  void SetStyle(const TypedTextStyle& style);
  TypedTextStyle Style() const;
  // A document text of a variant other than the plain one keeps its edge and alignment and
  // has no extrusion.
  void LockToVariant();

  // ---- Handlers.
  void InsertTextAtPos(const std::string& text);
  void UpdatePreview();
  void AlignClick(int alignment);  // 0 left, 1 centre, 2 right
  void ComboBox1Change();
  void DirectionClick(int button);  // 0..3: spSkinSpeedButton1..4
  void SpeedButton3Click();         // the extrusion colour
  void FontStyleButtonClick();      // "Select New Font"
  void SpeedButton2Click();         // "Characters"
  void GroupBox1Click();

  // ---- What the window asks of its caller; unset ones do nothing (no document window).
  // The colour drop-down below the colour button, for one colour.
  std::function<std::optional<TColor32>(QPoint at, TColor32 start)> ChooseColor;
  // The skinned font dialog; on OK the document takes the font through OnFontChosen.
  std::function<std::optional<TFont>(const TFont& current)> ChooseFont;
  std::function<void(const TFont& font)> OnFontChosen;
  // The document refits its floating text layer to the text (run with every preview).
  std::function<void()> OnRefit;
  // How the character map is shown; exec() by default.
  std::function<int(TCharForm&)> ShowCharMap;
  std::function<void(int context)> OnHelp;

  TFont TextFont;
  TColor32 BackColor;
  TBitmap32 Preview;  // Image321's picture

  // ---- Components.
  QTextEdit* Memo1 = nullptr;
  QToolButton* SpeedButton6 = nullptr;  // "Align Left"
  QToolButton* SpeedButton5 = nullptr;  // "Center"
  QToolButton* SpeedButton4 = nullptr;  // "Align Right"
  QToolButton* SpeedButton2 = nullptr;  // "Characters"
  QToolButton* FontStyleButton = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;    // "3D Text"
  QCheckBox* SRCheckBox1 = nullptr;  // "Extrude Text"
  QCheckBox* SRCheckBox2 = nullptr;  // "Fade", hidden
  QSpinBox* SpinEdit6 = nullptr;
  TMFShape* MFShape2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  std::array<QToolButton*, 4> DirectionButtons{};  // spSkinSpeedButton1..4
  QLabel* Image321 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyAlignment();
  int alignment_ = 0;
  int dirX_ = -1, dirY_ = 1;
};
