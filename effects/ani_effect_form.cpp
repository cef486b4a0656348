/*
 * Builds the form for picking one of twenty frame effects, with one page of controls per effect,
 * and keeps its thumbnails, lists and preview in step with the settings. Effect names tie it
 * together: their order pairs each list row with a page, and the name stored on a page decides
 * which shared panels ListBox1Click shows. Frames are read through a borrowed linked list, Images,
 * which PrepareAniEffectForm sets together with limits and start values. Folder, font and color
 * choosers are replaceable callbacks, and built-in dialogs serve when these are empty. No effect
 * is applied here; the choices stay in the controls and fields for the caller to read.
 */
#include "effects/ani_effect_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "browse/skin_font_dialog.h"
#include "common/bitmap32_qt.h"
#include "common/dialog_background.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/mf_button.h"
#include "common/mf_shape.h"
#include "effects/color_palette.h"
#include "effects/effects_form.h"
#include "effects/filter_presets.h"
#include "effects/palette_colors.h"
#include "formats/image_list.h"
#include "paint/transition_frames.h"
#include "platform/folders.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The range goes in before the value, because a slider clamps the value to the range it has at
// that moment. Nothing is connected to the new slider yet, so the start value triggers no handler.
QSlider* Bar(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

// As in Bar, the range comes first: a new QSpinBox stops at 99 and would cut a larger start value.
QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name, const QString& text) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  e->setMaximumWidth(50);
  return e;
}

// Builds a captioned box of radio buttons whose position in Items is the index that ItemIndex and
// SetItemIndex use. The buttons share the box as parent, so Qt keeps them mutually exclusive
// without affecting radio buttons elsewhere on the page.
TRadioGroup Radios(QWidget* parent, const char* name, const QString& caption, const std::vector<QString>& items,
                   int checked, int columns = 1) {
  TRadioGroup g;
  g.Box = new QGroupBox(caption, parent);
  g.Box->setObjectName(name);
  auto* grid = new QGridLayout(g.Box);
  // Rounds up so that a last, partly filled column still fits. Items run down each column first: 4
  // items in 2 columns give (4 + 2 - 1) / 2 = 2 rows, so item 1 lands in row 1, column 0 and item
  // 2 in row 0, column 1. With no items rows is 0, but the loop that divides by it never runs.
  const int rows = (int(items.size()) + columns - 1) / columns;
  for (size_t i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items[i], g.Box);
    grid->addWidget(r, int(i) % rows, int(i) / rows);
    g.Items.push_back(r);
  }
  g.SetItemIndex(checked);
  return g;
}

QLabel* Balloon(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  l->setFrameShape(QFrame::StyledPanel);
  return l;
}

// The transition list's items: the small picture at 4 pixels from the left and the name at
// 22; the closed box (no picture when nothing is chosen) draws the same way.
class TransitionItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The option arrives const, so a copy is filled with the palette, state and rectangle that the
    // drawing below uses.
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    p->save();
    if (o.state & QStyle::State_Selected) p->fillRect(o.rect, o.palette.highlight());
    const QPixmap icon = index.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16);
    // Centers the 16-pixel picture vertically; in the 20-pixel rows that sizeHint asks for, this
    // leaves 2 pixels above and below.
    const int top = o.rect.top() + (o.rect.height() - 16) / 2;
    int textLeft = o.rect.left() + 4;
    if (!icon.isNull()) {
      p->drawPixmap(o.rect.left() + 4, top, icon);
      textLeft = o.rect.left() + 22;
    }
    p->setPen(o.state & QStyle::State_Selected ? o.palette.highlightedText().color() : o.palette.text().color());
    p->drawText(QRect(textLeft, o.rect.top(), o.rect.width() - textLeft, o.rect.height()), Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
    p->restore();
  }
  // Adds the 22 pixels by which paint shifts the name, so the text is not cut off beside its
  // picture. The height is fixed, whatever the font.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 22, 20);
  }
};

// Filter presets are shown by name (the text before the first comma).
void FillFilters(QComboBox* box, const std::vector<std::string>& lines) {
  box->clear();
  // The full preset line travels as the item's user data, since the visible name alone does not
  // carry the filter's values.
  for (const std::string& line : lines) box->addItem(Q(PresetName(line)), Q(line));
  if (box->count() > 0) box->setCurrentIndex(0);
}

// Scales the image to fill the whole w by h area without keeping its proportions, so a 32 by 16
// frame becomes 48 by 48 for a thumbnail. The target is cleared first, so an empty image gives a
// blank bitmap of the requested size.
TBitmap32 StretchedInto(const TBitmap32& image, int w, int h) {
  TBitmap32 out(w, h);
  out.Clear(0);
  if (!image.Empty()) TransitionStretchCopy(out, {0, 0, w, h}, image, image.BoundsRect());
  return out;
}

}  // namespace

// The order here is the row order of ListBox1 and the page order of Notebook1, so a row number
// works as a page number. The strings are also keys: BuildPage, ListBox1Click and the page object
// names compare them literally, so renaming one means changing those places too. The list is
// static, so the returned reference stays valid.
const std::vector<std::string>& AniEffectNames() {
  static const std::vector<std::string> names = {"Blur",        "Brightness", "Dissolve",    "Filters",   "Flash",
                                                 "Frame Range", "Merge",      "Motion",      "Pixelize",  "Reverse",
                                                 "Ripple",      "Rotate",     "Scroll Text", "Spotlight", "Spray",
                                                 "Texture",     "Tint",       "Wave",        "Whirlpool", "Wipe"};
  return names;
}

// Gives -1 when no button is checked or the group is empty, so callers must not use the result as
// an index unchecked.
int TRadioGroup::ItemIndex() const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i]->isChecked()) return int(i);
  return -1;
}

// An index outside the group is ignored and the present choice stays. Checking one button unchecks
// its siblings through Qt's auto-exclusive behavior.
void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < int(Items.size())) Items[size_t(index)]->setChecked(true);
}

// Creates the list, the shared range controls and the pages, and only then connects the handlers
// that reach across them. Child widgets belong to their Qt parents, so the member pointers are not
// deleted by hand.
TAniEffectForm::TAniEffectForm(QWidget* owner) : QDialog(owner) {
  // Registers the embedded transition pictures, which may otherwise be left out when the resources
  // are linked from a static library. It must run before BuildPage loads the ":/transitions/"
  // icons.
  Q_INIT_RESOURCE(transition_icons);
  setObjectName("AniEffectForm");
  setWindowTitle("Animation Effects");
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  outer->addLayout(body);

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setFixedWidth(110);
  for (const std::string& n : AniEffectNames()) {
    auto* item = new QListWidgetItem(Q(n), ListBox1);
    item->setSizeHint(QSize(100, 20));
  }
  body->addWidget(ListBox1);

  auto* right = new QVBoxLayout;
  body->addLayout(right, 1);

  // The range and count sit above every page.
  auto* range = new QHBoxLayout;
  auto* fromBox = new QVBoxLayout;
  fromBox->addWidget(new QLabel("From frame", this));
  SpinEdit2 = Spin(this, "SpinEdit2", 1, 500, 1);
  fromBox->addWidget(SpinEdit2);
  PaintBox1 = new QLabel(this);
  PaintBox1->setObjectName("PaintBox1");
  PaintBox1->setFixedSize(48, 48);
  PaintBox1->setFrameShape(QFrame::Box);
  fromBox->addWidget(PaintBox1);
  range->addLayout(fromBox);
  ToFramePanel = new QWidget(this);
  ToFramePanel->setObjectName("ToFramePanel");
  auto* toBox = new QVBoxLayout(ToFramePanel);
  toBox->setContentsMargins(0, 0, 0, 0);
  toBox->addWidget(new QLabel("To frame", ToFramePanel));
  SpinEdit3 = Spin(ToFramePanel, "SpinEdit3", 1, 500, 1);
  toBox->addWidget(SpinEdit3);
  PaintBox2 = new QLabel(ToFramePanel);
  PaintBox2->setObjectName("PaintBox2");
  PaintBox2->setFixedSize(48, 48);
  PaintBox2->setFrameShape(QFrame::Box);
  toBox->addWidget(PaintBox2);
  range->addWidget(ToFramePanel);
  GeneratePanel = new QWidget(this);
  GeneratePanel->setObjectName("GeneratePanel");
  auto* gen = new QHBoxLayout(GeneratePanel);
  gen->addWidget(new QLabel("Generate ", GeneratePanel));
  SpinEdit1 = Spin(GeneratePanel, "SpinEdit1", 1, 9999, 1);
  gen->addWidget(SpinEdit1);
  gen->addWidget(new QLabel("Frames ", GeneratePanel));
  range->addWidget(GeneratePanel);
  range->addStretch(1);
  right->addLayout(range);
  CheckBox2 = new QCheckBox("Apply effects only to existing frames    ", this);
  CheckBox2->setObjectName("CheckBox2");
  right->addWidget(CheckBox2);

  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName("Notebook1");
  // Adds the pages in the same order as the rows of ListBox1. Every name is built here, which is
  // what sets the control pointers that other methods use without a null check.
  for (const std::string& n : AniEffectNames()) Notebook1->addWidget(BuildPage(n));
  right->addWidget(Notebook1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKBtn = new QPushButton("OK", this);
  CancelBtn = new QPushButton("Cancel", this);
  HelpBtn = new QPushButton("&Help", this);
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  outer->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int) { ListBox1Click(); });
  // Connected after the pages exist, because RefreshThumbnails also touches ComboBox1 and
  // MyPicShow1, which belong to the Wipe page.
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this](int) { RefreshThumbnails(); });
  connect(SpinEdit3, &QSpinBox::valueChanged, this, [this](int) { RefreshThumbnails(); });

  // The presets beside the user's settings first, else the installed ones.
  LoadFilterList(PresetsFileToRead());
  // Comes last because the row change runs ListBox1Click, which needs the notebook, both panels
  // and CheckBox2. It gives the first page its proper set of visible controls.
  ListBox1->setCurrentRow(0);
}

// MyPicShow1 is a child widget, deleted only by the base class after this body, so it can still be
// asked to stop here. The null test covers a form without a preview control.
TAniEffectForm::~TAniEffectForm() {
  // A preview still running stops before its frames go.
  if (MyPicShow1 && MyPicShow1->Busy) MyPicShow1->Stop();
}

// Makes the page for one effect and fills the member pointers of that effect's controls. The name
// becomes the page's object name, which ActivePageName reads back. A name that matches no branch
// gives a page without controls.
QWidget* TAniEffectForm::BuildPage(const std::string& name) {
  auto* page = new QWidget(Notebook1);
  page->setObjectName(Q(name));
  auto* v = new QVBoxLayout(page);
  // Puts an optional label, a stretching control and an optional second control of natural width
  // on one line. It captures locals by reference, so it may be used only while BuildPage runs and
  // not inside a signal handler.
  auto row = [&](const QString& label, QWidget* a, QWidget* b = nullptr) {
    auto* h = new QHBoxLayout;
    if (!label.isEmpty()) h->addWidget(new QLabel(label, page));
    h->addWidget(a, 1);
    if (b) h->addWidget(b);
    v->addLayout(h);
  };
  if (name == "Blur") {
    v->addWidget(Balloon(page,
                         "This option will blur the specified frame. Increase the Generate Frames value to increase "
                         "the blur factor."));
  } else if (name == "Brightness") {
    brightbar = Bar(page, "brightbar", -255, 255, 10);
    Edit2 = ReadOnlyEdit(page, "Edit2", "10");
    row("", brightbar, Edit2);
    // The box follows the slider only from the next change on, so its literal start text must
    // match the slider's start value, here 10. The Motion page relies on the same pairing.
    connect(brightbar, &QSlider::valueChanged, this, [this](int v) { Edit2->setText(QString::number(v)); });
    RadioGroup5 = Radios(page, "RadioGroup5", "",
                         {"Brighten/Darken All color channels", "Brighten/Darken only Red color channel",
                          "Brighten/Darken only Green color channel", "Brighten/Darken only Blue color channel"},
                         0);
    v->addWidget(RadioGroup5.Box);
  } else if (name == "Dissolve") {
    v->addWidget(Balloon(page,
                         "If the From and To frames are the same then the icon will dissolve to the paper color. If "
                         "the From and To frames are different then the icon will dissolve from one to the other."));
  } else if (name == "Filters") {
    ComboBox3 = new QComboBox(page);
    ComboBox3->setObjectName("ComboBox3");
    row("Filters:", ComboBox3);
    v->addWidget(Balloon(page, "This option will apply a matrix filter to the selected frame"));
  } else if (name == "Flash") {
    v->addWidget(Balloon(page,
                         "This option will invert the colors of the selected frame. This gives the effect of flashing "
                         "the icon."));
  } else if (name == "Frame Range") {
    RadioGroup7 = Radios(page, "RadioGroup7", "",
                         {"Delete all frames within frame range", "Add blank frames across frame range",
                          "Duplicate selected frame across frame range", "Set frame range to the Delay value of:",
                          "Set the color in the upper-left corner of the icon to transparent."},
                         1);
    v->addWidget(RadioGroup7.Box);
    SpinEdit4 = Spin(page, "SpinEdit4", 1, 500, 10);
    row("", SpinEdit4);
  } else if (name == "Merge") {
    Edit5 = new QLineEdit(page);
    Edit5->setObjectName("Edit5");
    SpeedButton4 = new QToolButton(page);
    SpeedButton4->setObjectName("SpeedButton4");
    SpeedButton4->setText("...");
    row("Background:", Edit5, SpeedButton4);
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    RadioGroup9 = Radios(page, "RadioGroup9", "Scrolling Direction",
                         {"Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top", "None"}, 1);
    v->addWidget(RadioGroup9.Box);
    auto* note = new QLabel(
        "Note: The background icon must be the same size as the foreground icon. Only the first icon in a Multi-Res "
        "icon will be used.",
        page);
    note->setWordWrap(true);
    v->addWidget(note);
  } else if (name == "Motion") {
    MotionBar = Bar(page, "MotionBar", 2, 50, 2);
    MotionEdit = ReadOnlyEdit(page, "MotionEdit", "2");
    row("Amount:", MotionBar, MotionEdit);
    anglebar = Bar(page, "anglebar", 0, 360, 45);
    AngleEdit = ReadOnlyEdit(page, "AngleEdit", "45");
    row("Angle:", anglebar, AngleEdit);
    connect(MotionBar, &QSlider::valueChanged, this, [this](int v) { MotionEdit->setText(QString::number(v)); });
    connect(anglebar, &QSlider::valueChanged, this, [this](int v) { AngleEdit->setText(QString::number(v)); });
    Linear = new QRadioButton("Linear (moves image along a straight path)", page);
    Radial = new QRadioButton("Radial (rotates image around center)", page);
    Zoom = new QRadioButton("Zoom (shrinks image)", page);
    Linear->setObjectName("Linear");
    Radial->setObjectName("Radial");
    Zoom->setObjectName("Zoom");
    // These three buttons have no group box; they exclude each other because the page is their
    // common parent. A further radio button placed directly on this page would join the same
    // group.
    Zoom->setChecked(true);
    v->addWidget(Linear);
    v->addWidget(Radial);
    v->addWidget(Zoom);
  } else if (name == "Pixelize") {
    RadioGroup2 = Radios(page, "RadioGroup2", "Pixel representation",
                         {"Use squares to represent pixelization", "Use circles to represent pixelization",
                          "Use stars to represent pixelization"},
                         0);
    v->addWidget(RadioGroup2.Box);
    v->addWidget(new QLabel("Increase the number of frames to generate to produce a grainier effect.", page));
  } else if (name == "Reverse") {
    v->addWidget(Balloon(page,
                         "This option will reverse the order of all frames within the frame range.  For example, "
                         "frames numbered 1 2 3 4 5 would be reversed to be 5 4 3 2 1."));
  } else if (name == "Ripple") {
    ampbar = Bar(page, "ampbar", 1, 100, 6);
    row("Amplitude:", ampbar);
    Wavelenbar = Bar(page, "Wavelenbar", 1, 200, 6);
    row("Wave Length:", Wavelenbar);
    phasebar = Bar(page, "phasebar", 0, 360, 2);
    row("Wave Phases:", phasebar);
    CheckBox6 = new QCheckBox("Reflect", page);
    CheckBox6->setObjectName("CheckBox6");
    v->addWidget(CheckBox6);
  } else if (name == "Rotate") {
    RadioGroup4 = Radios(page, "RadioGroup4", "",
                         {"Flip Left to Right", "Flip Top to Bottom", "Rotate Counter Clockwise by degree"}, 0);
    v->addWidget(RadioGroup4.Box);
    SpinEdit5 = Spin(page, "SpinEdit5", 1, 360, 45);
    row("", SpinEdit5);
  } else if (name == "Scroll Text") {
    RadioGroup3 = Radios(page, "RadioGroup3", "Scrolling Direction",
                         {"Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top"}, 0, 2);
    v->addWidget(RadioGroup3.Box);
    auto* group = new QGroupBox("Scrolling attributes", page);
    auto* form = new QFormLayout(group);
    Edit1 = new QLineEdit("Place Your Text Here", group);
    Edit1->setObjectName("Edit1");
    form->addRow(Edit1);
    FontStyleButton = new QPushButton("Font:", group);
    FontStyleButton->setObjectName("FontStyleButton");
    FontStylePanel = new QLabel("ABC", group);
    FontStylePanel->setObjectName("FontStylePanel");
    form->addRow(FontStyleButton, FontStylePanel);
    connect(FontStyleButton, &QPushButton::clicked, this, [this] { FontStyleButtonClick(); });
    // The swatch and button parameters are references to pointers, so the widgets created here are
    // stored in the form's own fields. The connections below can therefore name those fields once
    // both rows are made.
    auto swatchRow = [&](const char* label, TMFShape*& swatch, const char* swatchName, QToolButton*& button,
                         const char* buttonName, TColor32 color) {
      auto* w = new QWidget(group);
      auto* h = new QHBoxLayout(w);
      h->setContentsMargins(0, 0, 0, 0);
      swatch = new TMFShape(w);
      swatch->setObjectName(swatchName);
      swatch->setFixedSize(24, 18);
      swatch->SetColor(Color32ToWinColor(color));
      button = new QToolButton(w);
      button->setObjectName(buttonName);
      button->setText("...");
      h->addWidget(swatch);
      h->addWidget(button);
      h->addStretch(1);
      form->addRow(label, w);
    };
    swatchRow("Text Color:", MFShape1, "MFShape1", SpeedButton1, "SpeedButton1", 0xFFFFFFFF);
    swatchRow("Background:", Patterns, "Patterns", FillPatternButton, "FillPatternButton", 0xFF000000);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { SwatchButtonClick(MFShape1, SpeedButton1, false, true); });
    connect(FillPatternButton, &QToolButton::clicked, this,
            [this] { SwatchButtonClick(Patterns, FillPatternButton, false, true); });
    // The upper limit of 9999 is provisional: PrepareAniEffectForm lowers it to the longer side of
    // the canvas.
    SpinEdit6 = Spin(group, "SpinEdit6", 0, 9999, 0);
    form->addRow("Starting at position:", SpinEdit6);
    CheckBox5 = new QCheckBox("Make background of text transparent", group);
    CheckBox5->setObjectName("CheckBox5");
    form->addRow(CheckBox5);
    v->addWidget(group);
  } else if (name == "Spotlight" || name == "Tint") {
    // Spotlight and Tint share the swatch, button and clickable picture. Only Spotlight adds a
    // group box with position, size and light type; Tint places the shared row straight on the
    // page.
    const bool light = name == "Spotlight";
    auto* group = light ? new QGroupBox("Light Source", page) : nullptr;
    QWidget* host = group ? static_cast<QWidget*>(group) : page;
    auto* h = new QHBoxLayout;
    // References to the member pointers let the code below fill either page's fields without being
    // written twice. Plain pointer copies would leave the form's fields unset.
    TMFShape*& swatch = light ? MFShape6 : MFShape2;
    QLabel*& picture = light ? NeoImage6 : NeoImage7;
    QToolButton*& button = light ? SpeedButton10 : SpeedButton7;
    SwatchPicture& sp = light ? lightPicture_ : tintPicture_;
    swatch = new TMFShape(host);
    swatch->setObjectName(light ? "MFShape6" : "MFShape2");
    swatch->setFixedSize(40, 40);
    swatch->SetColor(Color32ToWinColor(0xFFC0C0C0));
    // Links the picture's state to its swatch, so that SwatchPictureMouseUp can recolor the right
    // one.
    sp.swatch = swatch;
    DrawTrueColorPicture(sp.picture);
    picture = new QLabel(host);
    picture->setObjectName(light ? "NeoImage6" : "NeoImage7");
    // The label gets exactly the picture's size, so a mouse position in the label is also a pixel
    // position in the picture. The picture has to be drawn first for its size to be known.
    picture->setFixedSize(sp.picture.Width(), sp.picture.Height());
    // The label shows its own copy of the pixels. Later drawing into sp.picture becomes visible
    // only after another setPixmap, as SwatchPictureMouseUp does.
    picture->setPixmap(QPixmap::fromImage(ConstImageOf(sp.picture).copy()));
    // A QLabel has no click signal, so the form watches its events and handles the button release
    // in eventFilter.
    picture->installEventFilter(this);
    button = new QToolButton(host);
    button->setObjectName(light ? "SpeedButton10" : "SpeedButton7");
    button->setText("...");
    button->setToolTip("Select from entire color palette");
    // The handler captures these pointers by value, so one lambda serves both pages and still
    // works after the local references are gone.
    QToolButton* b = button;
    TMFShape* s = swatch;
    connect(button, &QToolButton::clicked, this, [this, s, b] { SwatchButtonClick(s, b, true, false); });
    h->addWidget(swatch);
    h->addWidget(button);
    h->addWidget(picture);
    h->addStretch(1);
    if (group) {
      auto* gv = new QVBoxLayout(group);
      gv->addLayout(h);
      auto* form = new QFormLayout;
      SpinEdit37 = Spin(group, "SpinEdit37", 0, 9999, 0);
      SpinEdit38 = Spin(group, "SpinEdit38", 0, 9999, 0);
      SpinEdit35 = Spin(group, "SpinEdit35", 1, 9999, 10);
      SpinEdit36 = Spin(group, "SpinEdit36", 1, 9999, 10);
      form->addRow("Middle X:", SpinEdit37);
      form->addRow("Middle Y:", SpinEdit38);
      form->addRow("Width:", SpinEdit35);
      form->addRow("Height:", SpinEdit36);
      gv->addLayout(form);
      RadioButton5 = new QRadioButton("Diffuse", group);
      RadioButton6 = new QRadioButton("Glare", group);
      RadioButton5->setObjectName("RadioButton5");
      RadioButton6->setObjectName("RadioButton6");
      RadioButton5->setChecked(true);
      gv->addWidget(RadioButton5);
      gv->addWidget(RadioButton6);
      // A glare is round: its height follows the width.
      connect(SpinEdit35, &QSpinBox::valueChanged, this, [this](int value) {
        // Both boxes have the range 1 to 9999, so the copied width is never clamped. With Diffuse
        // chosen the height stays independent.
        if (RadioButton6->isChecked()) SpinEdit36->setValue(value);
      });
      v->addWidget(group);
    } else {
      v->addLayout(h);
    }
  } else if (name == "Spray") {
    TrackBar4 = Bar(page, "TrackBar4", 2, 100, 6);
    row("", TrackBar4);
    v->addWidget(new QLabel("Scatters the pixels within the selected area for a sprayed or frosted effect.", page));
  } else if (name == "Texture") {
    Edit4 = new QLineEdit(page);
    Edit4->setObjectName("Edit4");
    SpeedButton11 = new QToolButton(page);
    SpeedButton11->setObjectName("SpeedButton11");
    SpeedButton11->setText("...");
    row("Folder:", Edit4, SpeedButton11);
    ListBox4 = new QListWidget(page);
    ListBox4->setObjectName("ListBox4");
    ListBox4->setIconSize(QSize(32, 32));
    // Items take their sorted place as they are inserted, so row 0, which Edit4Change selects, is
    // the first name in sort order and not simply the last one added.
    ListBox4->setSortingEnabled(true);
    v->addWidget(new QLabel("Texture:", page));
    v->addWidget(ListBox4, 1);
    // Any change of the text reloads the list, whether typed or set by code. PrepareAniEffectForm
    // and SpeedButton11Click rely on this and do not fill the list themselves.
    connect(Edit4, &QLineEdit::textChanged, this, [this] { Edit4Change(); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
  } else if (name == "Wave") {
    RadioGroup8 = Radios(page, "RadioGroup8", "Wave direction",
                         {"Produce a wave from left to right", "Produce a wave from top to bottom",
                          "Produce a wave from both left to right and top to bottom"},
                         0);
    v->addWidget(RadioGroup8.Box);
    TrackBar2 = Bar(page, "TrackBar2", 2, 100, 6);
    row("Wave Length:", TrackBar2);
    Trackbar3 = Bar(page, "Trackbar3", 2, 100, 6);
    row("Amplitude:", Trackbar3);
  } else if (name == "Whirlpool") {
    Whirlpoolbar = Bar(page, "Whirlpoolbar", 1, 30, 10);
    row("", Whirlpoolbar);
    RadioGroup6 = Radios(page, "RadioGroup6", "Spiral Direction", {"Clockwise", "Counter Clockwise"}, 0);
    v->addWidget(RadioGroup6.Box);
    SpinEdit40 = Spin(page, "SpinEdit40", 0, 9999, 0);
    SpinEdit41 = Spin(page, "SpinEdit41", 0, 9999, 0);
    row("Center X:", SpinEdit40);
    row("Center Y:", SpinEdit41);
  } else if (name == "Wipe") {
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName("ComboBox1");
    // The combo box does not take ownership of a delegate, so passing it as the parent is what
    // gets the delegate deleted.
    ComboBox1->setItemDelegate(new TransitionItemDelegate(ComboBox1));
    // Rows count from 0 but captions and the preview's Style count from 1: row 0 has caption 1 and
    // plays style 1. The icon lookup takes the row number itself.
    for (int i = 0; i < kTransitionListCount; ++i)
      ComboBox1->addItem(QIcon(QString(":/transitions/zicon_%1.png").arg(TransitionIconNumber(i))),
                         TransitionCaption(i + 1));
    ComboBox1->setIconSize(QSize(16, 16));
    row("Wipe Effect:", ComboBox1);
    CheckBox1 = new QCheckBox("Reverse Effect", page);
    CheckBox1->setObjectName("CheckBox1");
    VcrPlay = new QToolButton(page);
    VcrPlay->setObjectName("VcrPlay");
    VcrPlay->setText("Replay Effect");
    auto* h = new QHBoxLayout;
    h->addWidget(CheckBox1);
    h->addWidget(VcrPlay);
    h->addStretch(1);
    v->addLayout(h);
    MyPicShow1 = new TMyPicShow(page);
    MyPicShow1->setObjectName("MyPicShow1");
    MyPicShow1->SetAutoSize(false);
    MyPicShow1->SetStretch(true);
    MyPicShow1->setFixedSize(96, 96);
    v->addWidget(MyPicShow1, 0, Qt::AlignHCenter);
    auto* note = new QLabel(
        "The speed with which the effect is played, is determined by the number of frames to be generated.", page);
    note->setWordWrap(true);
    v->addWidget(note);
    // Connected after the box is filled, because adding the first item to an empty combo box
    // already changes its current index and would start a preview while the form is still being
    // built.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int) { WipePreview(); });
    connect(VcrPlay, &QToolButton::clicked, this, [this] { WipePreview(); });
  }
  v->addStretch(1);
  return page;
}

// Finds a frame by its 1-based number, walking the linked list from its head: frame 3 takes two
// Next steps. Numbers below 1 or past the end, and an empty list, give null. The result points
// into the caller's list and must not be freed.
const tMultiRec* TAniEffectForm::FrameAt(int n) const {
  if (n < 1) return nullptr;
  const tMultiRec* r = Images;
  for (int i = 1; r && i < n; ++i) r = r->Next;
  return r;
}

// Returns the effect name that BuildPage stored on the visible page, or an empty string when the
// notebook has no page.
std::string TAniEffectForm::ActivePageName() const {
  QWidget* page = Notebook1->currentWidget();
  return page ? page->objectName().toStdString() : std::string();
}

// Goes through the list so that the row change brings up the page and panels by way of
// ListBox1Click. Selecting the row that is already current emits no signal and changes nothing.
void TAniEffectForm::SelectEffect(int index) { ListBox1->setCurrentRow(index); }

// Turns the page to match the chosen row and shows only the shared controls that the effect uses.
// Reverse, for example, shows the To frame but no frame count. Hidden controls keep their values,
// so a reader of the form must go by the effect and not by what a control holds.
void TAniEffectForm::ListBox1Click() {
  const int row = ListBox1->currentRow();
  // The row is -1 when the list has no current item, and such a change leaves the present page up.
  if (row < 0 || row >= Notebook1->count()) return;
  Notebook1->setCurrentIndex(row);
  const std::string page = ActivePageName();
  ToFramePanel->setVisible(page == "Dissolve" || page == "Wipe" || page == "Reverse");
  GeneratePanel->setVisible(page != "Reverse");
  CheckBox2->setVisible(page != "Wipe" && page != "Frame Range");
}

// Returns a null pixmap for a frame that does not exist or has no image; RefreshThumbnails takes
// that as the sign to empty the box.
QPixmap TAniEffectForm::Thumbnail(int frame) const {
  const tMultiRec* r = FrameAt(frame);
  if (!r || r->Image.Empty()) return QPixmap();
  TBitmap32 t = StretchedInto(r->Image, 48, 48);
  return QPixmap::fromImage(ConstImageOf(t).copy());
}

// Redraws both frame pictures from the spin boxes and prepares the Wipe preview. A preview in
// progress is left alone, so its style and picture do not change halfway through a run.
void TAniEffectForm::RefreshThumbnails() {
  const QPixmap from = Thumbnail(SpinEdit2->value());
  PaintBox1->setPixmap(from);
  if (from.isNull()) PaintBox1->clear();
  const QPixmap to = Thumbnail(SpinEdit3->value());
  PaintBox2->setPixmap(to);
  if (to.isNull()) PaintBox2->clear();
  // The preview follows the From frame: its style and its picture.
  if (!MyPicShow1->Busy) {
    MyPicShow1->Style = ComboBox1->currentIndex() + 1;
    if (const tMultiRec* r = FrameAt(SpinEdit2->value())) MyPicShow1->SetPicture(r->Image);
  }
}

// Plays the chosen transition in the small preview, restarting it if one is running. Without a
// first frame, or with an empty one, it stops the earlier run and returns.
void TAniEffectForm::WipePreview() {
  // An earlier run must not keep stepping the control.
  if (MyPicShow1->Busy) MyPicShow1->Stop();
  const tMultiRec* first = FrameAt(1);
  if (!first || first->Image.Empty()) return;
  // Spreads the image width over the frames to be generated: 32 pixels and 10 frames give 32 / 10
  // + 1 = 4 per step. The added 1 keeps the step above zero when there are more frames than
  // pixels, as with 100 frames, where the division gives 0.
  MyPicShow1->SetStep(first->Image.Width() / std::max(SpinEdit1->value(), 1) + 1);
  MyPicShow1->Style = ComboBox1->currentIndex() + 1;
  MyPicShow1->Reverse = CheckBox1->isChecked();
  // Sets the alpha byte to full, so the paper color is opaque whatever alpha PaperColor carries.
  MyPicShow1->Color = PaperColor | 0xFF000000u;
  MyPicShow1->SetPicture(first->Image);
  MyPicShow1->Clear();
  MyPicShow1->RepaintNow();
  MyPicShow1->Execute();
}

// The combo box is refilled whether or not loading succeeds, and FillFilters clears it first, so
// names from an earlier file do not remain after a failure.
void TAniEffectForm::LoadFilterList(const std::string& file) {
  TFilterPresets presets;
  try {
    presets.LoadFilters(file);
  } catch (const std::exception&) {
    // An unreadable presets file leaves the list empty, as a missing one does.
  }
  FillFilters(ComboBox3, presets.Entries);
}

// Lists the bitmaps of the folder named in Edit4. It runs on every keystroke, so the list is empty
// while a half-typed path names no existing folder.
void TAniEffectForm::Edit4Change() {
  ListBox4->clear();
  const QDir dir(Edit4->text());
  // The test for empty text is needed because a QDir made from an empty path means the current
  // directory, whose bitmaps would otherwise be listed.
  if (Edit4->text().isEmpty() || !dir.exists()) return;
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
    if (f.suffix().compare("bmp", Qt::CaseInsensitive) != 0) continue;
    auto* item = new QListWidgetItem(f.completeBaseName(), ListBox4);
    // The visible text has neither folder nor extension, so the full path is kept with the item
    // for whoever needs to load the texture.
    item->setData(Qt::UserRole, f.absoluteFilePath());
    item->setSizeHint(QSize(100, 40));
    QImage image(f.absoluteFilePath());
    // A file that cannot be decoded stays in the list without a picture. The others are squeezed
    // to 32 by 32 regardless of their proportions.
    if (!image.isNull()) item->setIcon(QIcon(QPixmap::fromImage(image.scaled(32, 32))));
  }
  if (ListBox4->count() > 0) ListBox4->setCurrentRow(0);
}

// Asks for the texture folder through the ChooseFolder callback if one is set, else through the
// effects folder dialog. A missing or empty answer counts as cancel and leaves both the text and
// TextureDir unchanged.
void TAniEffectForm::SpeedButton11Click() {
  // The program's own selector starts beside the program, the skinned dialog in the folder set.
  const std::string start = UseMFStyle ? ProgramFolder() : TextureDir;
  std::optional<std::string> folder;
  if (ChooseFolder) {
    folder = ChooseFolder("Select a Directory", start);
  } else {
    FolderQuestion q;
    q.Parent = this;
    q.Title = "Select a Directory";
    q.OwnSelector = UseMFStyle;
    q.Start = start;
    folder = ChooseEffectsFolder(q);
  }
  if (!folder || folder->empty()) return;
  // Setting the text reloads the texture list at once through Edit4Change.
  Edit4->setText(Q(*folder));
  TextureDir = *folder;
}

// Picks the background icon for Merge. Without a ChooseFiles callback it acts as if the user had
// cancelled. Exceptions are caught and shown here, because they must not pass out of a slot into
// Qt's event loop.
void TAniEffectForm::SpeedButton4Click() {
  try {
    FileChooserRequest request;
    request.Parent = this;
    request.Title = "Open";
    request.InitialDir = ImageDir;
    request.Filter = UseMFStyle ? "Icon File (ICO)|*.ICO|OS/2 Icon File (ICO)|*.ICO|Cursor File (CUR)|*.CUR|"
                                  "Icon Library (ICL)|*.ICL;*.NIL;*.CUL|Animation Files (AVI,ANI)|*.AVI;*.ANI|"
                                  "All files (*.*)|*.*"
                                : "*.ICO *.CUR|*.ICO;*.CUR";
    const std::vector<std::string> chosen = ChooseFiles ? ChooseFiles(request) : std::vector<std::string>{};
    if (chosen.empty()) return;
    std::string ext = std::filesystem::path(chosen.front()).extension().string();
    // Upper-cases the extension, dot included, so "back.ico" yields ".ICO" and passes the test
    // below. The cast matters because toupper is undefined for negative char values, which
    // non-ASCII bytes may have.
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Only an icon or a cursor can serve as the scrolling background.
    if (ext == ".ICO" || ext == ".CUR") Edit5->setText(Q(chosen.front()));
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Works on a copy of the font, so cancelling leaves ScrollFont as it was. The sample label then
// shows the chosen name and size only; the other font settings are kept in ScrollFont.
void TAniEffectForm::FontStyleButtonClick() {
  TFont font = ScrollFont;
  bool chosen = false;
  if (ChooseFont) {
    chosen = ChooseFont(font);
  } else {
    TspSkinFontDialog dialog;
    dialog.Font = font;
    dialog.SetBkg(BackgroundPictureCopy());
    chosen = dialog.Execute(this);
    font = dialog.Font;
  }
  if (!chosen) return;
  ScrollFont = font;
  // QFont needs a positive point size, so a size of 0 or less becomes 1 for the sample; ScrollFont
  // keeps its own value.
  QFont f(Q(font.Name), std::max(font.Size, 1));
  FontStylePanel->setFont(f);
}

// Lets the user pick a swatch's color, starting from the one it shows. The popup opens at the
// button's top right corner when besideButton is set, else at its bottom left, in screen
// coordinates. applyToDocument is only handed on to the chooser. A callback that returns nothing
// leaves the swatch unchanged.
void TAniEffectForm::SwatchButtonClick(TMFShape* swatch, QToolButton* button, bool applyToDocument, bool besideButton) {
  const QPoint at =
      besideButton ? button->mapToGlobal(QPoint(button->width(), 0)) : button->mapToGlobal(QPoint(0, button->height()));
  const TColor32 start = WinColorToColor32(swatch->Color());
  std::optional<TColor32> picked;
  if (ChooseColor) {
    picked = ChooseColor(at, start, applyToDocument);
  } else {
    TColorPalette palette(this);
    palette.ApplyToDocument = applyToDocument;
    palette.SetColorCount(257);
    palette.CurrentColor = Color32ToWinColor(start);
    palette.Popup(at.x(), at.y());
    // The answer is read from the palette's NeoBtn1 once Popup has returned, so this path always
    // yields a color; only the callback can report a cancel.
    picked = WinColorToColor32(palette.NeoBtn1->Color());
  }
  if (!picked) return;
  swatch->SetColor(Color32ToWinColor(*picked));
  swatch->update();
}

// Takes the color under the mouse: the left button sets the swatch, the right one sets the second
// color of the gradient. Each of the two pictures has its own state, so picks on Spotlight do not
// disturb Tint.
void TAniEffectForm::SwatchPictureMouseUp(QLabel* picture, Qt::MouseButton button, int x, int y) {
  SwatchPicture& s = picture == NeoImage6 ? lightPicture_ : tintPicture_;
  // Qt sends the release to the label where the press began, even if the mouse has since left it,
  // so positions outside the picture do occur and must not reach Pixel.
  if (x < 0 || y < 0 || x >= s.picture.Width() || y >= s.picture.Height()) return;
  const TColor32 picked = s.picture.Pixel(x, y) | 0xFF000000u;
  if (button == Qt::LeftButton)
    s.swatch->SetColor(Color32ToWinColor(picked));
  else if (button == Qt::RightButton)
    s.color2 = picked;
  s.swatch->update();
  // A pick at y 139 or above redraws the gradient between the swatch color and the second color.
  // From y 140 down the picture stays as it is, so several colors can be taken from there without
  // the picture changing in between.
  if (y < 140) {
    DrawGradientStrip(s.picture, s.swatch->Color(), Color32ToWinColor(s.color2), nullptr);
    picture->setPixmap(QPixmap::fromImage(ConstImageOf(s.picture).copy()));
  }
}

// Handles button releases on the two color pictures and returns true so that they go no further.
// Other events and other watched objects pass to QDialog.
bool TAniEffectForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && (watched == NeoImage6 || watched == NeoImage7)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    SwatchPictureMouseUp(static_cast<QLabel*>(watched), mouse->button(), at.x(), at.y());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TAniEffectForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Setup that belongs to the first opening only; hiding and showing the form again keeps the
  // transition the user has picked.
  if (shownOnce_) return;
  shownOnce_ = true;
  // The first transition is chosen when the dialog opens.
  ComboBox1->setCurrentIndex(0);
  RefreshThumbnails();
}

// Fits a form to a document before it is shown. The form keeps the images pointer without copying
// the list, so the frames must outlive the form's use of it. currentFrame counts from 1, and the
// spin boxes clamp it to the limits set here.
void PrepareAniEffectForm(TAniEffectForm& form, const tMultiRec* images, int frameCount, int currentFrame,
                          int canvasWidth, int canvasHeight, const std::string& textureDir) {
  form.Edit4->setText(Q(textureDir));
  form.TextureDir = textureDir;
  // Starts the light in the middle of the canvas, rounded down: a width of 33 gives 16. The
  // Whirlpool center below is set the same way.
  form.SpinEdit37->setValue(canvasWidth / 2);
  form.SpinEdit38->setValue(canvasHeight / 2);
  // Must come before the frame spin boxes change, since their signals run RefreshThumbnails, which
  // reads frames through this pointer.
  form.Images = images;
  // The limits go in before the values so that currentFrame is clamped to this document's count.
  // An empty document still gets a maximum of 1, because the boxes start at 1.
  form.SpinEdit2->setMaximum(std::max(frameCount, 1));
  form.SpinEdit3->setMaximum(std::max(frameCount, 1));
  form.SelectEffect(0);
  form.SpinEdit40->setValue(canvasWidth / 2);
  form.SpinEdit41->setValue(canvasHeight / 2);
  form.SpinEdit6->setMaximum(std::max(canvasWidth, canvasHeight));
  form.SpinEdit2->setValue(currentFrame);
  form.SpinEdit3->setValue(currentFrame);
  // Called outright because a spin box emits no signal when its value does not change. With
  // currentFrame 1 on a new form, both boxes already hold 1 and the thumbnails would stay blank.
  form.RefreshThumbnails();
}
