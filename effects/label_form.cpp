/*
 * Lays out the text dialog, moves a TypedTextStyle into its controls and back, and redraws the
 * small preview. SetStyle writes the controls and Style reads them, while the extrusion direction
 * lives in dirX_ and dirY_ and its buttons only show it. Handlers that change the look end in
 * UpdatePreview, which takes Style(), hands it to Preview, lets the caller refit through OnRefit
 * and then draws. The caller's functions are still unset while the constructor runs, so the first
 * preview is drawn without them.
 */
#include "effects/label_form.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "common/bitmap32_qt.h"
#include "common/main_window_services.h"
#include "common/mf_shape.h"
#include "effects/char_form.h"
#include "paint/colors.h"

namespace {

// The direction buttons' steps, in the buttons' order.
constexpr int kDirections[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

// The parent owns the button, so the form keeps plain pointers and deletes none of them.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        bool checkable = false) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  return b;
}

}  // namespace

// Signals are connected after the controls have their starting values, and UpdatePreview comes
// last because Style() reads nearly all of the controls.
TLabelForm::TLabelForm(const TFont& font, TColor32 backColor, QWidget* parent)
    : QDialog(parent), TextFont(font), BackColor(backColor), Preview(kPreviewWidth, kPreviewHeight) {
  setObjectName("LabelForm");
  setWindowTitle("Enter the text below...");
  setMinimumSize(250, 300);
  auto* layout = new QVBoxLayout(this);

  auto* tools = new QHBoxLayout;
  SpeedButton6 = ToolButton(this, "SpeedButton6", "L", "Align Left", true);
  SpeedButton5 = ToolButton(this, "SpeedButton5", "C", "Center", true);
  SpeedButton4 = ToolButton(this, "SpeedButton4", "R", "Align Right", true);
  // The exclusive group releases the other buttons when one is checked, which is why the rest of
  // the code only ever calls setChecked(true).
  auto* align = new QButtonGroup(this);
  align->setExclusive(true);
  for (QToolButton* b : {SpeedButton6, SpeedButton5, SpeedButton4}) {
    align->addButton(b);
    tools->addWidget(b);
  }
  SpeedButton6->setChecked(true);
  SpeedButton2 = ToolButton(this, "SpeedButton2", "Characters", "Insert a character");
  FontStyleButton = ToolButton(this, "FontStyleButton", "Font...", "Select New Font");
  tools->addWidget(SpeedButton2);
  tools->addWidget(FontStyleButton);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"Hard Edge", "Sharp", "Smooth", "Blended", "Fuzzy"});
  tools->addStretch();
  layout->addLayout(tools);
  auto* edge = new QHBoxLayout;
  edge->addWidget(new QLabel("Edge:", this));
  edge->addWidget(ComboBox1);
  edge->addStretch();
  layout->addLayout(edge);

  Memo1 = new QTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setAcceptRichText(false);
  Memo1->setFont(QFontOfFont(font));
  layout->addWidget(Memo1, 1);

  auto* bottom = new QHBoxLayout;
  GroupBox1 = new QGroupBox("3D Text", this);
  GroupBox1->setObjectName("GroupBox1");
  // A group box that is not checkable emits no clicked signal, so the dialog watches its mouse
  // presses in eventFilter.
  GroupBox1->installEventFilter(this);
  auto* grid = new QGridLayout(GroupBox1);
  SRCheckBox1 = new QCheckBox("Extrude Text", GroupBox1);
  SRCheckBox1->setObjectName("SRCheckBox1");
  SRCheckBox2 = new QCheckBox("Fade", GroupBox1);
  SRCheckBox2->setObjectName("SRCheckBox2");
  SRCheckBox2->setChecked(true);
  // Though hidden, the box still carries the Fade value: SetStyle stores it here and Style()
  // returns it.
  SRCheckBox2->hide();
  SpinEdit6 = new QSpinBox(GroupBox1);
  SpinEdit6->setObjectName("SpinEdit6");
  SpinEdit6->setRange(1, 255);
  SpinEdit6->setValue(1);
  MFShape2 = new TMFShape(GroupBox1);
  MFShape2->setObjectName("MFShape2");
  MFShape2->SetShape(mfRectangle);
  MFShape2->SetColor(clBlack);
  MFShape2->setFixedSize(20, 20);
  SpeedButton3 = ToolButton(GroupBox1, "SpeedButton3", "...", "Extrusion colour");
  grid->addWidget(SRCheckBox1, 0, 0, 1, 4);
  grid->addWidget(new QLabel("Depth:", GroupBox1), 1, 0);
  grid->addWidget(SpinEdit6, 1, 1);
  grid->addWidget(new QLabel("Color:", GroupBox1), 2, 0);
  grid->addWidget(MFShape2, 2, 1);
  grid->addWidget(SpeedButton3, 2, 2);
  auto* directions = new QButtonGroup(this);
  directions->setExclusive(true);
  const char* names[] = {"spSkinSpeedButton1", "spSkinSpeedButton2", "spSkinSpeedButton3", "spSkinSpeedButton4"};
  const char* arrows[] = {"\u2198", "\u2196", "\u2197", "\u2199"};
  auto* arrowRow = new QHBoxLayout;
  // Button i, its arrow and row i of kDirections belong together, with y growing downwards: row 0
  // is {1, 1} and its arrow points down and right. Reordering one list means reordering all of
  // them.
  for (int i = 0; i < 4; ++i) {
    DirectionButtons[size_t(i)] = ToolButton(GroupBox1, names[i], QString::fromUtf8(arrows[i]), "Direction", true);
    directions->addButton(DirectionButtons[size_t(i)]);
    arrowRow->addWidget(DirectionButtons[size_t(i)]);
    connect(DirectionButtons[size_t(i)], &QToolButton::clicked, this, [this, i] { DirectionClick(i); });
  }
  // Row 3 is {-1, 1}, the starting value of dirX_ and dirY_, so button and members agree before
  // SetStyle is called.
  DirectionButtons[3]->setChecked(true);
  grid->addLayout(arrowRow, 3, 0, 1, 4);
  grid->addWidget(SRCheckBox2, 4, 0);
  bottom->addWidget(GroupBox1);
  Image321 = new QLabel(this);
  Image321->setObjectName("Image321");
  Image321->setFixedSize(kPreviewWidth, kPreviewHeight);
  bottom->addWidget(Image321, 0, Qt::AlignTop);
  layout->addLayout(bottom);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("CancelBtn");
  QPushButton* help = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
  help->setObjectName("HelpBtn");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] {
    if (OnHelp)
      OnHelp(kHelpContext);
    else
      ShowHelpContext(kHelpContext);
  });

  connect(SpeedButton6, &QToolButton::clicked, this, [this] { AlignClick(0); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { AlignClick(1); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { AlignClick(2); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(FontStyleButton, &QToolButton::clicked, this, [this] { FontStyleButtonClick(); });
  // activated fires only for a choice made by the user. SetStyle can therefore set the index
  // without running ComboBox1Change, which would throw the alignment back to left.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(SRCheckBox1, &QCheckBox::clicked, this, [this] { UpdatePreview(); });
  // Unlike clicked, valueChanged also fires when code sets the value, so SetStyle has to block it.
  connect(SpinEdit6, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });

  Preview.Clear(BackColor);
  UpdatePreview();
}

// Each line becomes one text block, which Lines() reads back. The new blocks start without the
// chosen alignment, so it is applied again. A string with a line break inside comes back as two
// lines.
void TLabelForm::SetLines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& l : lines) text << QString::fromStdString(l);
  Memo1->setPlainText(text.join('\n'));
  ApplyAlignment();
}

std::vector<std::string> TLabelForm::Lines() const {
  std::vector<std::string> lines;
  for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
  // An empty text area holds one empty block, which is no line.
  if (lines.size() == 1 && lines[0].empty()) lines.clear();
  return lines;
}

// Out-of-range values are clamped, and an edge other than 0 forces left alignment: Edge 3 with
// Alignment 2 selects "Blended", disables the three buttons and checks "Align Left".
void TLabelForm::SetStyle(const TypedTextStyle& style) {
  ComboBox1->setCurrentIndex(std::clamp(style.Edge, 0, 4));
  const bool hard = ComboBox1->currentIndex() == 0;
  for (QToolButton* b : {SpeedButton6, SpeedButton5, SpeedButton4}) b->setEnabled(hard);
  alignment_ = hard ? std::clamp(style.Alignment, 0, 2) : 0;
  QToolButton* align[] = {SpeedButton6, SpeedButton5, SpeedButton4};
  align[alignment_]->setChecked(true);
  ApplyAlignment();
  SRCheckBox1->setChecked(style.Extrude);
  SRCheckBox2->setChecked(style.Fade);
  {
    // Without the blocker a changed depth would run UpdatePreview, and with it OnRefit, while
    // colour and direction still hold their old values.
    const QSignalBlocker quiet(SpinEdit6);
    SpinEdit6->setValue(std::clamp(style.Depth, 1, 255));
  }
  MFShape2->SetColor(Color32ToWinColor(style.Color));
  dirX_ = style.DirX;
  dirY_ = style.DirY;
  for (int i = 0; i < 4; ++i)
    if (kDirections[i][0] == dirX_ && kDirections[i][1] == dirY_) DirectionButtons[size_t(i)]->setChecked(true);
  UpdatePreview();
}

// Alignment comes from the checked button, not from alignment_, so code that changes one has to
// change the other.
TypedTextStyle TLabelForm::Style() const {
  TypedTextStyle s;
  s.Edge = ComboBox1->currentIndex();
  s.Extrude = SRCheckBox1->isChecked();
  s.Depth = SpinEdit6->value();
  s.Fade = SRCheckBox2->isChecked();
  s.Color = WinColorToColor32(MFShape2->Color());
  s.DirX = dirX_;
  s.DirY = dirY_;
  s.Alignment = SpeedButton5->isChecked() ? 1 : SpeedButton4->isChecked() ? 2 : 0;
  return s;
}

// Call this after SetStyle, which enables the alignment buttons again for a hard edge. Only the
// user's access is removed: Style() still returns the values held by the disabled and hidden
// controls.
void TLabelForm::LockToVariant() {
  ComboBox1->setEnabled(false);
  for (QToolButton* b : {SpeedButton6, SpeedButton5, SpeedButton4}) b->setEnabled(false);
  GroupBox1->hide();
}

// alignment_ indexes the table and must stay within 0..2; both places that set it clamp it. The
// separate cursor leaves the user's caret and selection alone, and merging changes nothing but the
// alignment of the blocks.
void TLabelForm::ApplyAlignment() {
  const Qt::Alignment a[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  QTextCursor all(Memo1->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setAlignment(a[alignment_]);
  all.mergeBlockFormat(format);
}

void TLabelForm::AlignClick(int alignment) {
  alignment_ = std::clamp(alignment, 0, 2);
  ApplyAlignment();
}

// Any choice of edge, even "Hard Edge" itself, starts again at left alignment; the buttons are
// then enabled only for index 0.
void TLabelForm::ComboBox1Change() {
  SpeedButton6->setChecked(true);
  AlignClick(0);
  const bool hard = ComboBox1->currentIndex() == 0;
  for (QToolButton* b : {SpeedButton6, SpeedButton5, SpeedButton4}) b->setEnabled(hard);
  UpdatePreview();
}

// The range check protects the table lookups. Button 2, for example, gives dirX_ 1 and dirY_ -1,
// up and to the right.
void TLabelForm::DirectionClick(int button) {
  if (button < 0 || button > 3) return;
  DirectionButtons[size_t(button)]->setChecked(true);
  dirX_ = kDirections[button][0];
  dirY_ = kDirections[button][1];
  UpdatePreview();
}

// A press in the box only switches the extrusion on; switching it off takes the check box itself.
void TLabelForm::GroupBox1Click() {
  SRCheckBox1->setChecked(true);
  UpdatePreview();
}

bool TLabelForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GroupBox1 && event->type() == QEvent::MouseButtonPress) GroupBox1Click();
  return QDialog::eventFilter(watched, event);
}

void TLabelForm::SpeedButton3Click() {
  if (!ChooseColor) return;
  // The button's lower left corner in screen coordinates, so that the colour list opens right
  // below it.
  const QPoint at = SpeedButton3->mapToGlobal(QPoint(0, SpeedButton3->height()));
  if (std::optional<TColor32> picked = ChooseColor(at, WinColorToColor32(MFShape2->Color())))
    MFShape2->SetColor(Color32ToWinColor(*picked));
  UpdatePreview();
}

void TLabelForm::FontStyleButtonClick() {
  if (!ChooseFont) return;
  std::optional<TFont> font = ChooseFont(TextFont);
  if (!font) return;
  TextFont.Assign(*font);
  Memo1->setFont(QFontOfFont(TextFont));
  // The caller learns of the font before UpdatePreview runs OnRefit, so the refit can already work
  // with the new one.
  if (OnFontChosen) OnFontChosen(TextFont);
  UpdatePreview();
}

void TLabelForm::SpeedButton2Click() {
  TCharForm map(QFontOfFont(TextFont), this);
  const int result = ShowCharMap ? ShowCharMap(map) : map.exec();
  // Codes below 32 are control characters and are not inserted, even when the map was closed with
  // result 1.
  if (result == 1 && map.SelectedCode() >= 32) InsertTextAtPos(TCharForm::CharacterOfCode(map.SelectedCode()));
}

void TLabelForm::InsertTextAtPos(const std::string& text) {
  // The text area's own positions place the caret: its lines end in a single character, so
  // counting two per line end would put the caret one further per earlier line.
  QTextCursor cursor = Memo1->textCursor();
  // Inserting over a selection would replace it; clearing it first keeps the selected text and
  // inserts at the caret.
  cursor.clearSelection();
  cursor.insertText(QString::fromStdString(text));
  // textCursor() returned a copy, so it must be set back to move the visible caret behind the
  // inserted text.
  Memo1->setTextCursor(cursor);
}

void TLabelForm::UpdatePreview() {
  const TypedTextStyle s = Style();
  Preview.TextEdge = s.Edge;
  Preview.ExtrudeText = s.Extrude;
  Preview.ExtrudeDepth = s.Depth;
  Preview.Fade = s.Fade;
  Preview.ShadowColor = s.Color;
  Preview.ExtrudeDirX = s.DirX;
  Preview.ExtrudeDirY = s.DirY;
  // OnRefit must not call anything that ends in UpdatePreview, such as SetStyle, or the two would
  // call each other without end.
  if (OnRefit) OnRefit();
  Preview.SetFont(TextFont);
  Preview.DrawStyledText(0, 0, "ABC", WinColorToColor32(TextFont.Color), BackColor, false);
  // The drawing sizes the picture to the text; the view keeps its size over the panel colour.
  QImage view(kPreviewWidth, kPreviewHeight, QImage::Format_ARGB32_Premultiplied);
  // fromRgb ignores the alpha in BackColor, so the view starts opaque. The text picture is drawn
  // at its own size from the top left corner, and whatever exceeds 60 x 50 is cut off.
  view.fill(QColor::fromRgb(BackColor));
  if (!Preview.Empty()) {
    QPainter p(&view);
    p.drawImage(0, 0, ConstImageOf(Preview));
  }
  Image321->setPixmap(QPixmap::fromImage(view));
}
