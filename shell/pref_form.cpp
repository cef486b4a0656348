/*
 * Builds the Preferences dialog, fills it from the main form's settings and answers its buttons.
 * The constructor makes the tab pages, connects their controls and takes the default choosers;
 * FormCreate, a separate step, then enables what can work and copies the settings into the
 * controls. The handlers for font, colours and default palette go through Choosers, whose
 * functions may be empty and are tested before each call. Picked colours stay in paper_ and grid_,
 * while a picked font is written to the main form at once.
 */
#include "shell/pref_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/balloon.h"
#include "common/dialog_look.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/mf_shape.h"
#include "common/shared_helpers.h"
#include "paint/colors.h"
#include "platform/folders.h"
#include "shell/file_associations.h"
#include "shell/main_form.h"
#include "shell/temp_files.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QCheckBox* Box(QWidget* page, QLayout* layout, const char* name, const char* caption) {
  auto* box = new QCheckBox(caption, page);
  box->setObjectName(name);
  layout->addWidget(box);
  return box;
}

QToolButton* Button(QWidget* parent, const char* name, const char* text, const char* hint = nullptr) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  if (hint) b->setToolTip(hint);
  return b;
}

// setRange also pulls the slider's value into the range, so a slider made for 2 to 40 starts at 2
// and not at 0. FormCreate has to allow for that when it fills the number boxes.
QSlider* TrackBar(QWidget* parent, const char* name, int least, int most) {
  auto* t = new QSlider(Qt::Horizontal, parent);
  t->setObjectName(name);
  t->setRange(least, most);
  return t;
}

// A row of a field and its buttons.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets) {
  // The widgets may arrive without a parent, as Edit5 and its buttons do; the row adopts them
  // here, and from then on Qt deletes them with the page.
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : widgets) {
    w->setParent(row);
    // Only a line edit gets a stretch factor, so in a row of a field and buttons the field takes
    // the spare width and the buttons keep their own size.
    h->addWidget(w, qobject_cast<QLineEdit*>(w) ? 1 : 0);
  }
  return row;
}

}  // namespace

QString TrackBarText(int position) { return QString::number(position); }

TPrefForm::TPrefForm(TMainForm& main, QWidget* parent) : QDialog(parent), main_(main) {
  setObjectName("PrefForm");
  setWindowTitle("Set Preferences...");
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  layout->addWidget(PageControl1);
  // The order of these calls is the order of the tabs, and HelpContextOfPage looks its numbers up
  // by tab index. A page that is moved or inserted here needs the same change in that table.
  BuildInterfacePage();
  BuildSavingPage();
  BuildPalettePage();
  BuildMiscPage();
  BuildAssociationPage();
  BuildCursorsPage();
  auto* foot = new QHBoxLayout;
  foot->addStretch();
  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  BitBtn5 = new QPushButton("Cancel", this);
  BitBtn5->setObjectName("BitBtn5");
  BitBtn6 = new QPushButton("&Help", this);
  BitBtn6->setObjectName("BitBtn6");
  for (QPushButton* b : {BitBtn1, BitBtn5, BitBtn6}) foot->addWidget(b);
  layout->addLayout(foot);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
  Associations = std::make_unique<FileAssociations>(AssociationFolders::FromEnvironment(), ProgramFile());
  // Takes the palette choosers as they are installed at this moment. FormCreate reads this member
  // to decide which buttons work, so a replacement set has to be in place before FormCreate runs.
  Choosers = DefaultPrefChoosers(main_);
  resize(560, 470);
}

TPrefForm::~TPrefForm() = default;

// Adds a tab whose page has a QVBoxLayout, which Controls relies on. With an empty text the layout
// is left empty; otherwise a stretch and the row of picture and balloon are added, and the stretch
// keeps that row at the bottom of the page.
QWidget* TPrefForm::NewPage(const QString& caption, const QString& text) {
  auto* page = new QWidget(PageControl1);
  auto* v = new QVBoxLayout(page);
  PageControl1->addTab(page, caption);
  if (!text.isEmpty()) {
    // Under the page's controls: the skin's dialog picture, and the page's explanation in a
    // balloon that points at it.
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(page);
    picture->setObjectName("PagePicture");
    picture->setFixedSize(65, 82);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    // Without a main window there is no skin to take a picture from; the label then stays blank
    // but still holds its 65 x 82 space beside the balloon.
    if (MainWindowServices* services = MainWindow())
      SetPictureSized(picture, services->SkinPicture(services->DialogBackPictureIndex()));
    auto* balloon = new TBalloon(page);
    balloon->setObjectName("PageText");
    balloon->SetCornerSize(14);
    balloon->SetXOffset(8);
    balloon->SetYOffset(8);
    balloon->SetStemOffset(15);
    balloon->SetCaption(text);
    balloon->setMinimumHeight(82);
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addWidget(balloon, 1);
    v->addStretch();
    v->addLayout(row);
  }
  return page;
}

// The page's controls go above its explanation.
static QVBoxLayout* Controls(QWidget* page) {
  // The cast is unchecked and holds only because NewPage gives each page it makes a QVBoxLayout.
  // Inserting at index 0 puts the controls above the stretch and the explanation already added, so
  // this works after NewPage and not before it.
  auto* v = static_cast<QVBoxLayout*>(page->layout());
  auto* controls = new QVBoxLayout;
  v->insertLayout(0, controls);
  return controls;
}

void TPrefForm::BuildInterfacePage() {
  QWidget* page = NewPage("Interface ",
                          "Most interface items, such as the skin used by Tessarine, may be changed from this screen. "
                          "The cursors that are used when editing an icon may be changed using the \"Cursors\" page "
                          "tab.");
  QVBoxLayout* c = Controls(page);
  MFShape1 = new TMFShape(page);
  MFShape1->setObjectName("MFShape1");
  MFShape2 = new TMFShape(page);
  MFShape2->setObjectName("MFShape2");
  for (TMFShape* s : {MFShape1, MFShape2}) s->setFixedSize(40, 20);
  // The colour pickers come with the palette windows; until then the colours are shown only.
  FontStyleButton = Button(page, "FontStyleButton", "...");
  SpeedButton1 = Button(page, "SpeedButton1", "...");
  FontStyleButton->setEnabled(false);
  SpeedButton1->setEnabled(false);
  auto* colors = new QHBoxLayout;
  colors->addWidget(new QLabel("Trans Color :", page));
  colors->addWidget(MFShape1);
  colors->addWidget(FontStyleButton);
  colors->addSpacing(24);
  colors->addWidget(SpeedButton1);
  colors->addWidget(MFShape2);
  colors->addWidget(new QLabel(": Grid Color", page));
  colors->addStretch();
  c->addLayout(colors);
  auto* font = new QHBoxLayout;
  font->addWidget(new QLabel("Default Font :", page));
  Label29 = new QLabel(page);
  Label29->setObjectName("Label29");
  font->addWidget(Label29, 1);
  TextTool = new QPushButton("Set Default Font", page);
  TextTool->setObjectName("TextTool");
  font->addWidget(TextTool);
  ResetPal = new QPushButton("Set Default &Palette", page);
  ResetPal->setObjectName("ResetPal");
  ResetPal->setEnabled(false);  // the palette window comes with the palette tools
  font->addWidget(ResetPal);
  c->addLayout(font);
  c->addWidget(new QLabel("Skin to use for the Tessarine interface:", page));
  Edit5 = new QLineEdit;
  Edit5->setObjectName("Edit5");
  // Made without a parent because Row, a few lines down, gives the three widgets theirs.
  SpeedButton3 = Button(nullptr, "SpeedButton3", "...");
  SpeedButton39 =
      Button(nullptr, "SpeedButton39", "X", "Restore Default Interface, Pictorvale will need to be reloaded.");
  c->addWidget(Row(page, {Edit5, SpeedButton3, SpeedButton39}));
  CheckBox2 = Box(page, c, "CheckBox2", "Use interface pattern");
  CheckBox3 = Box(page, c, "CheckBox3", "Show window hints");
  CheckBox5 = Box(page, c, "CheckBox5", "Show Pen Tip");
  CheckBox9 = Box(page, c, "CheckBox9", "Open Icons into a full screen (maximized) editing window");
  CheckBox1 = Box(page, c, "CheckBox1", "Show magnified mouse position");
  CheckBox10 = Box(page, c, "CheckBox10", "Use Alternate Twain device driver (used for older scanners)");
  CheckBox11 = Box(page, c, "CheckBox11", "Use Tablet Pad");
  connect(TextTool, &QPushButton::clicked, this, [this] { TextToolClick(); });
  connect(FontStyleButton, &QToolButton::clicked, this, [this] { FontStyleButtonClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(ResetPal, &QPushButton::clicked, this, [this] { ResetPalClick(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton39, &QToolButton::clicked, this, [this] { SpeedButton39Click(); });
  // textChanged is sent for setText as well as for typing, which is why FormCreate blocks the
  // signals of this box while it fills it.
  connect(Edit5, &QLineEdit::textChanged, this, [this] { Edit5Change(); });
}

void TPrefForm::BuildSavingPage() {
  QWidget* page = NewPage("Saving",
                          "Jpeg files contain the ability to compress large images into small spaces.  This has the "
                          "unfortunate result of losing some image quality.  The controls provided on this page can "
                          "be used to effect the size and quality of the saved JPeg.");
  QVBoxLayout* c = Controls(page);
  auto* form = new QFormLayout;
  ComboBox2 = new QComboBox(page);
  ComboBox2->setObjectName("ComboBox2");
  // The position in this list is what FormCreate matches with Deffileext: 0 is BMP and 4 is PNG.
  // Reordering the entries would change the meaning of settings already stored; new types belong
  // at the end.
  ComboBox2->addItems({"BMP", "PCX", "JPG", "TIF", "PNG"});
  form->addRow("Default File Type:", ComboBox2);
  TrackBar4 = TrackBar(page, "TrackBar4", 0, 100);
  form->addRow("Quality of Saved Image:", TrackBar4);
  TrackBar5 = TrackBar(page, "TrackBar5", 0, 100);
  form->addRow("Smoothing Ratio", TrackBar5);
  BitBtn2 = new QPushButton("Preview JPeg Image", page);
  BitBtn2->setObjectName("BitBtn2");
  form->addRow("", BitBtn2);
  SpinEdit2 = new QSpinBox(page);
  SpinEdit2->setObjectName("SpinEdit2");
  // The loop count in a GIF file is a 16-bit number, so 65535 is the largest that can be written.
  SpinEdit2->setRange(0, 65535);
  form->addRow("Number of times to loop Animated Gifs (0 = infinite):", SpinEdit2);
  c->addLayout(form);
  CheckBox8 = Box(page, c, "CheckBox8", "Interlace GIF/PNG Images (used for displaying internet graphics)");
  spSkinCheckRadioBox1 = Box(page, c, "spSkinCheckRadioBox1", "Make GIF the default file type when saving animations");
  auto* tif = new QFormLayout;
  ComboBox1 = new QComboBox(page);
  ComboBox1->setObjectName("ComboBox1");
  // These are indexes 0 to 5 of the stored TifCompression; FormCreate appends the entry for 6. An
  // entry added here would push that one to 7 and make a stored 6 select the wrong style.
  ComboBox1->addItems({"uncompressed TIFF", "TIFF_CCITT1D (Huffman compression)",
                       "Group 3 CCITT compression, monodimensional", "Group 3 CCITT compression, bidimensional",
                       "Group 4 CCITT compression, bidimensional", "RLE compression"});
  tif->addRow("Tif Compression Style:", ComboBox1);
  c->addLayout(tif);
  CheckBox15 = Box(page, c, "CheckBox15", "Prompt User when using the \"Save\" option");
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TPrefForm::BuildPalettePage() {
  QWidget* page = NewPage("Palette", QString());
  QVBoxLayout* c = Controls(page);
  CheckBox4 = Box(page, c, "CheckBox4", "Optimize Palette when saving icons");
  auto* memo = new QLabel(
      "You may have noticed that when saving, Tessarine will rearrange the colors in that image's palette. This "
      "palette optimization is intentional and usefull in most cases. During the optimization process colors which "
      "exist in the palette but don't exist in the image are removed from the color palette.\n\nThere are, however, "
      "occasions in which you do not wish Tessarine to rearrange the palette colors. This feature can therefore be "
      "disabled by deselecting the checkbox located above. (Affects Icons, BMP, PCX, TIF, TGA, GIF 16 and 256 color "
      "images only)",
      page);
  memo->setObjectName("Memo1");
  memo->setWordWrap(true);
  memo->setFrameShape(QFrame::StyledPanel);
  memo->setMargin(6);
  c->addWidget(memo);
  CheckBox13 = Box(page, c, "CheckBox13", "Display Color Channel values on status bar in Hex format");
  // Both radio buttons have the page as their parent, so Qt lets only one of them be checked.
  // Another radio button placed directly on this page would join the same group.
  RadioButton4 = new QRadioButton("Display Hex values in RGB order", page);
  RadioButton4->setObjectName("RadioButton4");
  RadioButton5 = new QRadioButton("Display Hex values in BGR order", page);
  RadioButton5->setObjectName("RadioButton5");
  c->addWidget(RadioButton4);
  c->addWidget(RadioButton5);
}

void TPrefForm::BuildMiscPage() {
  QWidget* page = NewPage("Misc",
                          "If the \"Save Backup\" option is checked then before an icon is saved to your system, the "
                          "original will be copied into the temporary directory.  ");
  QVBoxLayout* c = Controls(page);
  c->addWidget(new QLabel("Temp Directory:", page));
  Command = new QLineEdit;
  Command->setObjectName("Command");
  TempBrowseButton = Button(nullptr, "TempBrowseButton", "...", "Select Temp Directory");
  SpeedButton4 = Button(nullptr, "SpeedButton4", "Del", "Delete all files located in temp directory");
  c->addWidget(Row(page, {Command, TempBrowseButton, SpeedButton4}));
  CheckBox6 = Box(page, c, "CheckBox6", "Save Backup of icon into temp directory");
  // Makes a caption, a slider and a number box that follow each other, and stores the two controls
  // in the members passed by reference. The slider holds the value; the box is another view of it,
  // limited by a validator to the same range.
  auto numbered = [&](const char* caption, QSlider*& bar, const char* barName, QLineEdit*& edit, const char* editName,
                      int least, int most) {
    c->addWidget(new QLabel(caption, page));
    bar = TrackBar(nullptr, barName, least, most);
    edit = new QLineEdit;
    edit->setObjectName(editName);
    edit->setFixedWidth(40);
    edit->setValidator(new QIntValidator(least, most, edit));
    c->addWidget(Row(page, {bar, edit}));
    // The handlers run long after this call has ended, so they capture these two pointers by value
    // instead of the lambda's parameters.
    QLineEdit* shown = edit;
    QSlider* slider = bar;
    // Setting the text from here cannot start a loop: the handler below listens to textEdited,
    // which is sent only for the user's typing and not for setText.
    connect(bar, &QSlider::valueChanged, this, [shown](int v) { shown->setText(TrackBarText(v)); });
    // A number typed into the box moves the slider as soon as it is one the slider takes; a
    // box left empty or half typed shows the slider's number again.
    connect(edit, &QLineEdit::textEdited, this, [shown, slider](const QString& text) {
      int pos = 0;
      QString t = text;
      // With the range 2 to 40, typing 15 passes through "1", which is only the beginning of a
      // valid number, so the slider waits; at "15" it moves. Without this test the slider would
      // clamp the 1 to 2 and its handler would overwrite the box in mid-typing.
      if (shown->validator()->validate(t, pos) == QValidator::Acceptable) slider->setValue(t.toInt());
    });
    connect(edit, &QLineEdit::editingFinished, this,
            [shown, slider] { shown->setText(TrackBarText(slider->value())); });
  };
  numbered("Number of Undo Levels", TrackBar1, "TrackBar1", Edit1, "Edit1", 2, 40);
  numbered("Number of \"Most Recently Used\" Items", trackbar2, "trackbar2", Edit2, "Edit2", 0, 30);
  c->addWidget(new QLabel("Preferred Html Editor:", page));
  Edit4 = new QLineEdit;
  Edit4->setObjectName("Edit4");
  SpeedButton2 = Button(nullptr, "SpeedButton2", "...");
  c->addWidget(Row(page, {Edit4, SpeedButton2}));
  connect(TempBrowseButton, &QToolButton::clicked, this, [this] { TempBrowseButtonClick(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

// The colour is kept in paper_ exactly as given, and only the swatch receives the Windows form,
// which has no alpha. PaperColor therefore returns what was set, not a colour converted there and
// back.
void TPrefForm::SetPaperColor(TColor32 color) {
  paper_ = color;
  MFShape1->SetColor(Color32ToWinColor(color));
}
TColor32 TPrefForm::PaperColor() const { return paper_; }
// Unlike the paper colour, the grid colour is held in Windows order. The value is stored whole,
// and only the swatch gets it cut to its 24 colour bits: 0x01C0C0C0 would be shown as 0xC0C0C0
// while GridColor still returns all of it.
void TPrefForm::SetGridColor(int32_t color) {
  grid_ = color;
  MFShape2->SetColor(static_cast<TColor>(color) & 0xFFFFFF);
}
int32_t TPrefForm::GridColor() const { return grid_; }

// Copies the settings into the controls; the constructor does not call it. It is meant to run once
// for each form, since every run appends the LZW entry to ComboBox1 again. Values outside a
// control's range are brought into it, by the control itself or by the index tests below.
void TPrefForm::FormCreate() {
  MainSettings& s = main_;
  // The colour and palette buttons work once the palette windows are installed.
  FontStyleButton->setEnabled(bool(Choosers.ChooseColor));
  SpeedButton1->setEnabled(bool(Choosers.ChooseColor));
  ResetPal->setEnabled(bool(Choosers.EditDefaultPalette));
  // This is the fallback for the file type: a stored Deffileext outside the list is ignored
  // further down, and BMP stays selected.
  ComboBox2->setCurrentIndex(0);
  // Without a main window the tablet counts as absent. The box is then disabled but, unlike
  // CheckBox2, still shows the stored setting.
  CheckBox11->setEnabled(MainWindow() && MainWindow()->TabletPresent());
  // On a display of 256 colours or fewer the interface pattern is not offered. The box is cleared
  // and disabled here, before the flags are loaded, because the loop below recognises this case by
  // the disabled state.
  if (DisplayBitsPerPixel() <= 8) {
    CheckBox2->setChecked(false);
    CheckBox2->setEnabled(false);
  }
  ScanAssociations();
  // Ties each check box to its setting; the last value tells that the box says the opposite of the
  // field. CheckBox2 offers the pattern while the field is Plain, so Plain = false gives false !=
  // true and the box is checked. CheckBox10 is not in the table because its setting is compared
  // with 1.
  flags_ = {{CheckBox2, &MainSettings::Plain, true},         {CheckBox3, &MainSettings::ShowHints, false},
            {CheckBox5, &MainSettings::ShowShadow, false},   {CheckBox9, &MainSettings::MaxImage, false},
            {CheckBox1, &MainSettings::MouseCam, false},     {CheckBox11, &MainSettings::UseTablet, false},
            {CheckBox8, &MainSettings::Interlace, false},    {spSkinCheckRadioBox1, &MainSettings::Aniasgif, false},
            {CheckBox15, &MainSettings::SavePrompt, false},  {CheckBox4, &MainSettings::OptPal, true},
            {CheckBox13, &MainSettings::StatusIsHex, false}, {CheckBox6, &MainSettings::SaveBackUp, false},
            {CheckBox7, &MainSettings::NoCursor, true}};
  // Only a disabled CheckBox2 is passed over, so that it stays cleared on a display with few
  // colours. The other boxes are filled even when disabled.
  for (const PrefFlagBinding& f : flags_)
    if (f.box->isEnabled() || f.box != CheckBox2) f.box->setChecked((s.*f.field) != f.inverse);
  SetPaperColor(s.PaperColor);
  SetGridColor(s.GridColor);
  CheckBox10->setChecked(s.UseAltTwain == 1);
  RadioButton4->setChecked(s.HexisRGB);
  RadioButton5->setChecked(!s.HexisRGB);
  if (s.Deffileext >= 0 && s.Deffileext < ComboBox2->count()) ComboBox2->setCurrentIndex(s.Deffileext);
  TrackBar4->setValue(s.JPegQuality);
  TrackBar5->setValue(s.JPegSmoothing);
  SpinEdit2->setValue(s.Loop);
  // The last style is added only now, so a stored index of 6 finds it.
  ComboBox1->addItem("LZW compression");
  // After the addition the valid indexes are 0 to 6; a stored value outside them selects
  // "uncompressed TIFF".
  ComboBox1->setCurrentIndex(s.TifCompression >= 0 && s.TifCompression < ComboBox1->count() ? s.TifCompression : 0);
  // The slider clamps what it is given, so a stored 100 becomes 40 undo levels.
  TrackBar1->setValue(s.UndoLevels);
  // Needed although the slider's own handler writes the box: setValue sends no signal when the
  // value does not change. A stored 2 equals the slider's starting value, and without this line
  // the box would stay empty.
  Edit1->setText(TrackBarText(TrackBar1->value()));
  trackbar2->setValue(s.MaxMru);
  Edit2->setText(TrackBarText(trackbar2->value()));
  Command->setText(Q(s.TempDir));
  Edit4->setText(Q(s.HtmlEditor));
  Label29->setText(Q(s.FontName));
  startSkin_ = s.interfaceskin;
  {
    // Filling the box is not the user's choice of a skin: nothing is loaded for it.
    QSignalBlocker block(Edit5);
    Edit5->setText(Q(s.interfaceskin));
  }
  CursorTags = s.Cursor;
  {
    // An empty InterfaceCursors setting is shown as the main form's CursorLibraryFile. The signals
    // are blocked while the text is set, and Edit6Change is then called directly, so it runs at
    // this point even if the text was already the same.
    QSignalBlocker block(Edit6);
    Edit6->setText(Q(s.InterfaceCursors.empty() ? main_.CursorLibraryFile : s.InterfaceCursors));
  }
  Edit6Change();
}

void TPrefForm::TextToolClick() {
  // The chooser works on copies, so whatever it does to them before a cancel leaves the main
  // form's font alone.
  std::string name = main_.FontName;
  int size = main_.FontSize;
  // An empty std::function throws when called, hence the test first; the || also keeps the second
  // half from running in that case.
  if (!Choosers.ChooseFont || !Choosers.ChooseFont(name, size)) return;
  // Written at once: the font is not part of what Cancel takes back.
  main_.FontName = name;
  main_.FontSize = size;
  Label29->setText(Q(name));
}

void TPrefForm::BitBtn6Click() { main_.ShowHelpContext(HelpContextOfPage(PageControl1->currentIndex())); }

int TPrefForm::HelpContextOfPage(int page) {
  // Indexed by tab: 0 is Interface with 1562 and 3 is Misc with 1565. The numbers are not in
  // rising order (index 4 gives 1561), so they cannot be computed from the index. The bound of 6
  // in the next line must match the length of this table; an index of -1, which Qt reports when no
  // tab is current, falls back to the first entry.
  static const int contexts[] = {1562, 1563, 1564, 1565, 1561, 1567};
  return page >= 0 && page < 6 ? contexts[page] : contexts[0];
}

// "Trans Color" and "Grid Color": the drop-down below the button, its colour whatever the result.
void TPrefForm::FontStyleButtonClick() {
  if (!Choosers.ChooseColor) return;
  // The button's lower left corner is turned into screen coordinates, because the drop-down is
  // placed on the screen and not inside this dialog.
  SetPaperColor(Choosers.ChooseColor(this, FontStyleButton->mapToGlobal(QPoint(0, FontStyleButton->height())), paper_));
}

void TPrefForm::SpeedButton1Click() {
  if (!Choosers.ChooseColor) return;
  // The chooser works with TColor32, while grid_ is in Windows order with red in the lowest byte:
  // red is 0x0000FF there and 0xFF0000 in the colour bits of a TColor32. The mask drops the bits
  // above the colour before the conversion, and the answer is converted back before it is stored.
  const TColor32 start = WinColorToColor32(static_cast<TColor>(grid_) & 0xFFFFFF);
  const TColor32 picked =
      Choosers.ChooseColor(this, SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height())), start);
  SetGridColor(static_cast<int32_t>(Color32ToWinColor(picked)));
}

// "Set Default Palette": the edited palette takes effect at the next start.
void TPrefForm::ResetPalClick() {
  if (!Choosers.EditDefaultPalette) return;
  // A palette that cannot be stored is told; the Preferences window stays as it was.
  try {
    // Qt does not support exceptions leaving a handler that it called, so those derived from
    // std::exception end here as a message.
    Choosers.EditDefaultPalette();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}
