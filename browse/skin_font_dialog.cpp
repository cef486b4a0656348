/*
 * Lets the user choose a font by editing a working copy, sample_, and copies it back after OK.
 * Execute builds the form, loads Font into it and runs it modally. The controls write their part
 * of the font into sample_ through small handlers, which then have ShowSample redraw the example
 * text from that copy. Loading fills the controls behind signal blockers, so that showing a font
 * does not edit it. Charsets, standard colours and style bits come from tables whose row order
 * matches the controls.
 */
#include "browse/skin_font_dialog.h"

#include <QColorDialog>
#include <QPixmap>
#include <QPushButton>

#include "platform/numeric.h"

// The row number here is also the entry number in the script box, which is filled in this order.
// DEFAULT_CHARSET must stay in row 1, because CharsetEntryIndex falls back to that row.
const std::array<TFontCharsetEntry, kFontCharsetCount>& FontCharsets() {
  using W = QFontDatabase;
  static const std::array<TFontCharsetEntry, kFontCharsetCount> table{{
      {"ANSI_CHARSET", 0, W::Latin},
      {"DEFAULT_CHARSET", 1, W::Any},
      {"SYMBOL_CHARSET", 2, W::Symbol},
      {"SHIFTJIS_CHARSET", 128, W::Japanese},
      {"HANGEUL_CHARSET", 129, W::Korean},
      {"GB2312_CHARSET", 134, W::SimplifiedChinese},
      {"CHINESEBIG5_CHARSET", 136, W::TraditionalChinese},
      {"OEM_CHARSET", 255, W::Latin},
      {"JOHAB_CHARSET", 130, W::Korean},
      {"HEBREW_CHARSET", 177, W::Hebrew},
      {"ARABIC_CHARSET", 178, W::Arabic},
      {"GREEK_CHARSET", 161, W::Greek},
      {"TURKISH_CHARSET", 162, W::Latin},
      {"VIETNAMESE_CHARSET", 163, W::Vietnamese},
      {"THAI_CHARSET", 222, W::Thai},
      {"EASTEUROPE_CHARSET", 238, W::Latin},
      {"RUSSIAN_CHARSET", 204, W::Cyrillic},
      {"MAC_CHARSET", 77, W::Latin},
      {"BALTIC_CHARSET", 186, W::Latin},
  }};
  return table;
}

// Searches by charset number: 204 gives row 16, while an unlisted 999 gives row 1.
int CharsetEntryIndex(int charset) {
  const auto& table = FontCharsets();
  for (int i = 0; i < kFontCharsetCount; ++i)
    if (table[i].Value == charset) return i;
  return 1;
}

int CharsetOfEntry(int entry) {
  // The 1 returned here is a charset number, not a row; both happen to be 1 for DEFAULT_CHARSET.
  if (entry < 0 || entry >= kFontCharsetCount) return 1;
  return FontCharsets()[entry].Value;
}

// The sign flips on each conversion: 12 points become -16, and -16 becomes 12 again. Values that
// do not divide evenly are rounded, so repeated conversion can shift a number.
int FontHeightOfSize(int size) { return -MulDiv(size, 96, 72); }
int FontSizeOfHeight(int height) { return -MulDiv(height, 72, 96); }

namespace {

// TColor keeps red in the lowest byte and blue in the third, so 0xFF0000 is blue here. Bits above
// the low 24 are dropped.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
TColor FromQColor(const QColor& c) { return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16)); }

struct NamedColor {
  TColor Color;
  const char* Name;
};
// These take rows 1 to 16 of the colour box, after the custom entry in row 0.
constexpr std::array<NamedColor, 16> kStandardColors{{
    {clBlack, "Black"},
    {clMaroon, "Maroon"},
    {clGreen, "Green"},
    {clOlive, "Olive"},
    {clNavy, "Navy"},
    {clPurple, "Purple"},
    {clTeal, "Teal"},
    {clGray, "Gray"},
    {clSilver, "Silver"},
    {clRed, "Red"},
    {0x00FF00, "Lime"},
    {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},
    {0xFF00FF, "Fuchsia"},
    {0xFFFF00, "Aqua"},
    {0xFFFFFF, "White"},
}};

QIcon Swatch(TColor color) {
  QPixmap pixmap(40, 12);
  pixmap.fill(ToQColor(color));
  return QIcon(pixmap);
}

constexpr std::array<const char*, 4> kStyleGlyphs{"B", "I", "U", "S"};
constexpr std::array<const char*, 4> kStyleNames{"SP_BOLD", "SP_ITALIC", "SP_UNDERLINE", "SP_STRIKEOUT"};
// The three style arrays share one index with StyleButtons, so their order has to change together.
constexpr std::array<uint8_t, 4> kStyleBits{fsBold, fsItalic, fsUnderline, fsStrikeOut};

}  // namespace

TFontColorBox::TFontColorBox(QWidget* parent) : QComboBox(parent) {
  setIconSize(QSize(40, 12));
  addItem(Swatch(clBlack), QString(), QVariant::fromValue<uint>(clBlack));
  setItemData(0, "Custom...", Qt::ToolTipRole);
  for (const NamedColor& c : kStandardColors) {
    addItem(Swatch(c.Color), QString(), QVariant::fromValue<uint>(c.Color));
    setItemData(count() - 1, c.Name, Qt::ToolTipRole);
  }
  // activated also fires when the current row is picked again, so the custom colour can be changed
  // while it is already selected.
  connect(this, &QComboBox::activated, this, [this](int index) {
    // Only the user's choice of the custom entry asks for a colour; code selects it silently.
    if (index != 0) return;
    QColor chosen = QColorDialog::getColor(ToQColor(Selected()), this);
    if (chosen.isValid()) SetCustom(FromQColor(chosen));
    // Replacing the data of row 0 does not change the index, so the new colour has to be announced
    // by hand.
    emit colorChanged(Selected());
  });
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) { emit colorChanged(Selected()); });
}

// With no current row, the custom entry's colour is returned.
TColor TFontColorBox::Selected() const {
  int index = currentIndex() < 0 ? 0 : currentIndex();
  return static_cast<TColor>(itemData(index).toUInt());
}

void TFontColorBox::SetCustom(TColor color) {
  setItemData(0, QVariant::fromValue<uint>(color));
  setItemIcon(0, Swatch(color));
}

void TFontColorBox::SetSelected(TColor color) {
  color &= 0xFFFFFF;
  // The search starts at 1 so that a standard colour lands in its own row even if the custom entry
  // holds the same value.
  for (int i = 1; i < count(); ++i)
    if (itemData(i).toUInt() == color) {
      setCurrentIndex(i);
      return;
    }
  SetCustom(color);
  // When row 0 is already current, setCurrentIndex would emit nothing, so the signal is sent
  // directly; otherwise the index change sends it.
  if (currentIndex() == 0)
    emit colorChanged(color);
  else
    setCurrentIndex(0);
}

// The value handlers are connected at the end, after the script box is filled, because its first
// item already changes the current index.
TspFontDlgForm::TspFontDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("spFontDlgForm");
  auto label = [this](const char* text, int x, int y) {
    auto* l = new QLabel(text, this);
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  NameLabel = label("Name:", 5, 5);
  FontNameBox = new QComboBox(this);
  FontNameBox->setObjectName("FontNameBox");
  FontNameBox->setGeometry(5, 20, 200, 21);
  ColorLabel = label("Color:", 5, 50);
  ColorBox = new TFontColorBox(this);
  ColorBox->setObjectName("ColorBox");
  ColorBox->setGeometry(5, 65, 90, 21);
  SizeLabel = label("Size:", 5, 95);
  SizeEdit = new QSpinBox(this);
  SizeEdit->setObjectName("SizeEdit");
  // Negative sizes must be allowed, since they stand for character heights in pixels.
  SizeEdit->setRange(-128, 128);
  SizeEdit->setSingleStep(2);
  SizeEdit->setGeometry(5, 110, 90, 21);
  HeightLabel = label("Height:", 110, 95);
  HeightEdit = new QSpinBox(this);
  HeightEdit->setObjectName("HeightEdit");
  HeightEdit->setRange(-500, 500);
  HeightEdit->setGeometry(110, 110, 95, 21);
  ScriptLabel = label("Script:", 5, 140);
  ScriptBox = new QComboBox(this);
  ScriptBox->setObjectName("ScriptBox");
  ScriptBox->setGeometry(5, 155, 200, 21);
  for (const TFontCharsetEntry& entry : FontCharsets()) {
    ScriptBox->addItem(entry.Name);
    ScriptBox->setItemData(ScriptBox->count() - 1, QFontDatabase::writingSystemName(entry.System), Qt::ToolTipRole);
  }
  StyleLabel = label("Style:", 210, 5);
  for (int i = 0; i < 4; ++i) {
    auto* button = new QToolButton(this);
    button->setObjectName(kStyleNames[i]);
    button->setText(kStyleGlyphs[i]);
    button->setCheckable(true);
    button->setGeometry(245 + 30 * i, 20, 25, 25);
    // toggled also fires when code checks a button, which is why LoadFont blocks it.
    connect(button, &QToolButton::toggled, this, [this, i](bool down) { StyleButtonClick(i, down); });
    StyleButtons[i] = button;
  }
  ExampleLabel = label("Example:", 210, 50);
  SamplePanel = new QFrame(this);
  SamplePanel->setFrameShape(QFrame::Panel);
  SamplePanel->setFrameShadow(QFrame::Sunken);
  SamplePanel->setGeometry(210, 65, 185, 67);
  SampleLabel = new QLabel("AaBbYyZz", SamplePanel);
  SampleLabel->setAlignment(Qt::AlignCenter);
  SampleLabel->setAttribute(Qt::WA_TranslucentBackground);
  SampleLabel->setGeometry(SamplePanel->contentsRect());

  BottomPanel = new QFrame(this);
  BottomPanel->setObjectName("BottomPanel");
  EPanel1 = new TEPanel(BottomPanel);
  EPanel1->setObjectName("EPanel1");
  EBackImage1 = new TEBackImage(this);
  EBackImage1->hide();
  OkButton = new QPushButton("OK", EPanel1);
  OkButton->setGeometry(130, 6, 75, 25);
  OkButton->setDefault(true);
  CancelButton = new QPushButton("Cancel", EPanel1);
  CancelButton->setGeometry(210, 6, 75, 25);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  FontNameBox->setFocus();
  setTabOrder(FontNameBox, ColorBox);
  setTabOrder(ColorBox, SizeEdit);
  setTabOrder(SizeEdit, ScriptBox);

  connect(SizeEdit, &QSpinBox::valueChanged, this, &TspFontDlgForm::SizeEditChange);
  connect(HeightEdit, &QSpinBox::valueChanged, this, &TspFontDlgForm::HeightEditChange);
  connect(ScriptBox, &QComboBox::currentIndexChanged, this, &TspFontDlgForm::ScriptBoxChange);
  connect(FontNameBox, &QComboBox::currentTextChanged, this, &TspFontDlgForm::FontNameBoxChange);
  connect(ColorBox, &TFontColorBox::colorChanged, this, [this](TColor color) {
    sample_.Color = color;
    ShowSample();
  });
}

// The bottom strip is in no layout, so it is pinned here: at a height of 230 it starts at 192.
void TspFontDlgForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  BottomPanel->setGeometry(0, height() - 38, width(), 38);
  EPanel1->setGeometry(BottomPanel->rect());
}

void TspFontDlgForm::LoadFont(const TFont& font) {
  // This can fire ScriptBoxChange and write to the old sample, so it has to come before sample_ is
  // replaced.
  ScriptBox->setCurrentIndex(CharsetEntryIndex(font.Charset));
  sample_ = font;
  sample_.OnChange = nullptr;
  // A charset missing from the table becomes 1, in step with the row shown.
  sample_.Charset = CharsetOfEntry(ScriptBox->currentIndex());
  // Unblocked, refilling the box would call FontNameBoxChange and overwrite the loaded name with
  // the first family listed.
  QSignalBlocker blockName(FontNameBox);
  FontNameBox->clear();
  for (const QString& family : QFontDatabase::families())
    // Outline fonts are what the TrueType-only choice stands for on this platform.
    if (!ScalableOnly || QFontDatabase::isScalable(family)) FontNameBox->addItem(family);
  QString name = QString::fromStdString(font.Name);
  // A font that is not installed, or was filtered out, gets a row of its own at the top so its
  // name is kept.
  if (FontNameBox->findText(name) < 0) FontNameBox->insertItem(0, name);
  FontNameBox->setCurrentIndex(FontNameBox->findText(name));
  {
    QSignalBlocker blockColor(ColorBox);
    ColorBox->SetSelected(font.Color);
  }
  {
    // With both blocked, sample_.Size stays as loaded even if the spin box limits the number it
    // shows.
    QSignalBlocker blockSize(SizeEdit), blockHeight(HeightEdit);
    SizeEdit->setValue(font.Size);
    HeightEdit->setValue(FontHeightOfSize(font.Size));
  }
  for (int i = 0; i < 4; ++i) {
    QSignalBlocker block(StyleButtons[i]);
    StyleButtons[i]->setChecked((font.Style & kStyleBits[i]) != 0);
  }
  ShowSample();
}

void TspFontDlgForm::SizeEditChange(int value) {
  sample_.Size = value;
  // Without the blocker, HeightEditChange would convert the rounded height back and write the size
  // a second time.
  QSignalBlocker block(HeightEdit);
  HeightEdit->setValue(FontHeightOfSize(sample_.Size));
  ShowSample();
}

void TspFontDlgForm::HeightEditChange(int value) {
  // A height of 16 is stored as size -12, whose sign marks it as a pixel height.
  sample_.Size = FontSizeOfHeight(value);
  QSignalBlocker block(SizeEdit);
  SizeEdit->setValue(sample_.Size);
  ShowSample();
}

// ShowSample does not read the charset, so this choice travels with the resulting font without
// altering the example.
void TspFontDlgForm::ScriptBoxChange(int entry) {
  sample_.Charset = CharsetOfEntry(entry);
  ShowSample();
}

void TspFontDlgForm::FontNameBoxChange(const QString& name) {
  // An emptied box leaves the last name in the sample.
  if (name.isEmpty()) return;
  sample_.Name = name.toStdString();
  ShowSample();
}

void TspFontDlgForm::StyleButtonClick(int index, bool down) {
  if (down)
    sample_.Style |= kStyleBits[index];
  else
    sample_.Style &= static_cast<uint8_t>(~kStyleBits[index]);
  ShowSample();
}

void TspFontDlgForm::ShowSample() {
  QFont font(QString::fromStdString(sample_.Name));
  // A negative size is a character height in pixels; a positive one is in points.
  int pixels = std::abs(FontHeightOfSize(sample_.Size));
  // Sizes 12 and -12 both show at 16 pixels. Size 0 would give 0 pixels, which QFont does not
  // accept, so 1 is the least.
  font.setPixelSize(std::max(1, pixels));
  font.setBold(sample_.Style & fsBold);
  font.setItalic(sample_.Style & fsItalic);
  font.setUnderline(sample_.Style & fsUnderline);
  font.setStrikeOut(sample_.Style & fsStrikeOut);
  SampleLabel->setFont(font);
  QPalette palette = SampleLabel->palette();
  palette.setColor(QPalette::WindowText, ToQColor(sample_.Color));
  SampleLabel->setPalette(palette);
}

TspSkinFontDialog::TspSkinFontDialog(QObject* parent) : QObject(parent) {
  DefaultFont.Name = "Arial";
  DefaultFont.Size = FontSizeOfHeight(14);
  DefaultFont.Style = 0;
}

bool TspSkinFontDialog::Execute(QWidget* parent) {
  TspFontDlgForm form(parent);
  form.setWindowTitle(Title);
  form.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  if (CtrlSkinData && !CtrlSkinData->Empty()) form.setStyleSheet(CtrlSkinData->StyleSheet());
  if (AlphaBlend) form.setWindowOpacity(AlphaBlendValue / 255.0);
  // LoadFont reads this flag while listing the families, so it must be set first.
  form.ScalableOnly = TrueTypeOnly;
  form.LoadFont(Font);
  form.SizeLabel->setVisible(ShowSizeEdit);
  form.SizeEdit->setVisible(ShowSizeEdit);
  form.HeightLabel->setVisible(ShowHeightEdit);
  form.HeightEdit->setVisible(ShowHeightEdit);
  form.ColorLabel->setVisible(ShowColorBox);
  form.ColorBox->setVisible(ShowColorBox);
  // The zero width means no size was kept, so 400 by 230 applies; a skin minimum of 420 by 200
  // would give 420 by 230.
  QSize size = SkinnedClientSize(0, 0, QSize(400, 230), SkinData.data());
  form.setFixedSize(size);
  if (LoadBackgroundFile(bkg_, form.EBackImage1)) form.EPanel1->SetBackImage(form.EBackImage1);
  // Cancelling leaves Font untouched and OnChange uncalled.
  if (form.exec() != QDialog::Accepted) return false;
  Font.Assign(form.SampleFont());
  // Called after the assignment, so the handler already finds the new font in Font.
  if (OnChange) OnChange();
  return true;
}
