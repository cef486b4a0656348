#pragma once
// The font chooser: a component that builds its window on every Execute, shows the chosen
// font's name, colour, size or height, script and style on a sample, and copies the sample's
// font back on OK.

#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <array>
#include <functional>
#include <string>

#include "browse/skin_dialog_common.h"
#include "common/epanel.h"
#include "paint/text_seam.h"

// One entry of the script box: the character set's name, its number and the writing system
// whose fonts serve it.
struct TFontCharsetEntry {
  const char* Name;
  int Value;
  QFontDatabase::WritingSystem System;
};
inline constexpr int kFontCharsetCount = 19;
const std::array<TFontCharsetEntry, kFontCharsetCount>& FontCharsets();
// The script box entry of a character set; one not in the list gives the default entry (1).
int CharsetEntryIndex(int charset);
// The character set of a script box entry; no entry (-1 or out of range) gives 1.
int CharsetOfEntry(int entry);

// Font height in pixels (negative: the character height without leading) from a size in
// points, and back, at 96 dots per inch as the platform's fonts define them.
int FontHeightOfSize(int size);
int FontSizeOfHeight(int height);

// The colour box: a custom entry first, then the sixteen standard colours, shown as swatches.
class TFontColorBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TFontColorBox(QWidget* parent = nullptr);
  TColor Selected() const;
  // Selects a standard colour, or puts the colour into the custom entry and selects that.
  void SetSelected(TColor color);

 signals:
  void colorChanged(TColor color);

 private:
  void SetCustom(TColor color);
};

class TspFontDlgForm : public QDialog {
  Q_OBJECT
 public:
  explicit TspFontDlgForm(QWidget* parent = nullptr);

  // Loads a font into the sample and the controls.
  void LoadFont(const TFont& font);
  const TFont& SampleFont() const { return sample_; }
  // Offer only outline fonts in the name box (set before LoadFont).
  bool ScalableOnly = false;

  QLabel* NameLabel;
  QComboBox* FontNameBox;
  QLabel* ColorLabel;
  TFontColorBox* ColorBox;
  QLabel* SizeLabel;
  QSpinBox* SizeEdit;
  QLabel* HeightLabel;
  QSpinBox* HeightEdit;
  QLabel* ScriptLabel;
  QComboBox* ScriptBox;
  QLabel* StyleLabel;
  std::array<QToolButton*, 4> StyleButtons{};  // bold, italic, underline, strikeout
  QLabel* ExampleLabel;
  QFrame* SamplePanel;
  QLabel* SampleLabel;
  QFrame* BottomPanel;
  TEPanel* EPanel1;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  TEBackImage* EBackImage1;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SizeEditChange(int value);
  void HeightEditChange(int value);
  void ScriptBoxChange(int entry);
  void FontNameBoxChange(const QString& name);
  void StyleButtonClick(int index, bool down);
  void ShowSample();

  TFont sample_;
};

class TspSkinFontDialog : public QObject {
  Q_OBJECT
 public:
  explicit TspSkinFontDialog(QObject* parent = nullptr);

  QString Title = "Font";
  TFont Font;
  TFont DefaultFont;
  bool ShowSizeEdit = true;
  bool ShowHeightEdit = false;
  QPointer<TspSkinData> SkinData;
  QPointer<TspSkinData> CtrlSkinData;
  bool AlphaBlend = false;
  bool AlphaBlendAnimation = false;
  uint8_t AlphaBlendValue = 200;
  std::function<void()> OnChange;

  const std::string& bkg() const { return bkg_; }
  void SetBkg(const std::string& fileName) { bkg_ = fileName; }

  // Shows the window modally; true after OK, when Font holds the chosen font.
  bool Execute(QWidget* parent = nullptr);

  // Not published: fonts of every kind are offered, and the colour box is shown.
  bool TrueTypeOnly = false;
  bool ShowColorBox = true;

 private:
  std::string bkg_;
};
