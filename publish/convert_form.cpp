/*
 * Runs the Convert dialog: the user collects paths in a list, picks type, size, colours and
 * dither, and starts a group conversion. The type and colour handlers keep the controls consistent
 * with each other, and Choices() turns their indices into the conversion's settings, so the item
 * order of each list matters. Questions about files, folders and a custom size go through the
 * host's functions, which can be replaced or left empty. Each run stores its report in LastReport
 * and leaves the dialog open for another.
 */
#include "publish/convert_form.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "browse/browser_settings.h"
#include "browse/dir_selector_dialog.h"
#include "browse/tree_file_list.h"
#include "browse/window_file_choice.h"
#include "common/main_window_services.h"
#include "common/message_boxes.h"
#include "editor/set_grid_form.h"
#include "platform/dialog_start_folder.h"
#include "platform/folders.h"
#include "platform/messages.h"

namespace fs = std::filesystem;

namespace {

// An entry ends with ';' here, so the patterns within one entry are separated by blanks.
constexpr const char* kSelectorFilter =
    "Image files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Icon File (ICO)|*.ICO;Bitmap File "
    "(BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File "
    "(TIF)|*.Tif;BitMap File (GIF)|*.GIF;All files (*.*)|*.*;";
constexpr const char* kPictureDialogFilter =
    "Image files|*.ICO;*.CUR;*.BMP;*.TGA;*.PCX;*.JPG;*.PNG;*.TIF;*.GIF|Icon File (ICO)|*.ICO;Bitmap File "
    "(BMP)|*.Bmp|BitMap File (PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File (PNG)|*.Png|BitMap File "
    "(TIF)|*.Tif|Bitmap File (GIF)|*.GIF|All files (*.* )|*.*";
// The order is that of ConvertType, because the list index is cast straight to it. A new type
// needs the same place in both.
constexpr const char* kTypes[kConvertTypeCount] = {"BMP", "GIF", "JPG", "PCX", "PNG", "TIF", "ICO"};
// The index is cast to ConvertColors. Entry 3, 256 colours, is forced for GIF, and entry 4 is
// kTrueColour.
constexpr const char* kColours[5] = {"2 Colors", "16 Colors", "16 Window Colors", "256 Colors", "16 Million Colors"};
constexpr const char* kDithers[4] = {"No Dither", "Bayer", "Burkes", "Floyd"};
constexpr const char* kIconSizes[7] = {"16 x 16", "24 x 24", "32 x 32", "48 x 48", "64 x 64", "72 x 72", "Custom..."};
// One entry shorter than kIconSizes: "Custom..." at index 6 has no fixed side and must not be
// looked up here.
constexpr int kIconSides[6] = {16, 24, 32, 48, 64, 72};
constexpr int kTrueColour = 4;
constexpr int kCustomSize = 6;

QLabel* MakeLabel(QWidget* parent, const char* text, int x, int y, int w) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, 18);
  return l;
}

// The first item added to an empty combo box becomes current, so each list starts at index 0
// before any handler is connected.
QComboBox* MakeCombo(QWidget* parent, const char* name, const char* const* items, int count, int x, int y, int w) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  for (int i = 0; i < count; ++i) c->addItem(items[i]);
  c->setGeometry(x, y, w, 24);
  return c;
}

}  // namespace

// Fills in the real dialogs and the documents folder; the remaining fields keep their defaults
// until the caller sets them.
TConvertFormHost DefaultConvertFormHost() {
  TConvertFormHost host;
  host.FallbackFolder = DocumentsFolder();
  host.ChooseFiles = [](const std::string& title, const std::string& filter, const std::string& folder) {
    WindowFileQuestion q;
    q.Title = title;
    // The form has already picked the filter string that suits its style, so the same string
    // serves both kinds of dialog.
    q.SelectorFilter = filter;
    q.DialogFilter = filter;
    q.InitialDir = folder;
    q.MultiSelect = true;
    return AskWindowFiles(q);
  };
  host.SelectFolder = [](const std::string& caption, std::string& folder) {
    return SelectDirectory(caption, folder, false, false);
  };
  host.AskCustomSize = [](int& width, int& height) {
    TSetGridForm form;
    form.UseAsCustomSize();
    form.SpinEdit1->setValue(width);
    form.SpinEdit2->setValue(height);
    form.exec();
    width = form.SpinEdit1->value();
    height = form.SpinEdit2->value();
  };
  return host;
}

// Creates the controls first, then connects them, and runs FormCreate last, since the handlers it
// triggers touch nearly all of the controls.
TConvertForm::TConvertForm(TConvertFormHost host, QWidget* parent) : QDialog(parent), host_(std::move(host)) {
  setObjectName("ConvertForm");
  setWindowTitle("Convert");
  setFixedSize(560, 470);
  MakeLabel(this, "Graphics to convert:", 12, 10, 300);
  backuplist = new tspskintreefilelist(this);
  backuplist->setObjectName("backuplist");
  backuplist->setGeometry(12, 30, 440, 150);
  backuplist->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A list of chosen files only: no folder of its own is read into it.
  backuplist->ListDetails = 0;
  backuplist->SetTextCase(tcLowerCase);
  backuplist->ClearItems();
  BitBtn1 = new QPushButton("Add", this);
  BitBtn1->setGeometry(462, 30, 86, 26);
  BitBtn2 = new QPushButton("Delete", this);
  BitBtn2->setGeometry(462, 62, 86, 26);
  ClearButton = new QPushButton("&Clear", this);
  ClearButton->setGeometry(462, 94, 86, 26);
  MakeLabel(this, "Destination Directory in which to store converted images:", 12, 190, 440);
  SplitEdit = new QLineEdit(this);
  SplitEdit->setObjectName("SplitEdit");
  SplitEdit->setGeometry(12, 210, 500, 24);
  BrowseButton = new QToolButton(this);
  BrowseButton->setObjectName("BrowseButton");
  BrowseButton->setText("...");
  BrowseButton->setGeometry(518, 210, 30, 24);
  MakeLabel(this, "Convert all images to file type of:", 12, 244, 250);
  ComboBox1 = MakeCombo(this, "ComboBox1", kTypes, kConvertTypeCount, 12, 264, 120);
  ComboBox1->setToolTip("Right-Click to change case");
  SizeLabel = MakeLabel(this, "size of:", 150, 268, 60);
  ComboBox4 = MakeCombo(this, "ComboBox4", kIconSizes, 7, 210, 264, 110);
  MakeLabel(this, "Convert all images to resolution of:", 12, 298, 300);
  ComboBox2 = MakeCombo(this, "ComboBox2", kColours, 5, 12, 318, 200);
  MakeLabel(this, "Dither images of different resolutions using:", 12, 352, 320);
  ComboBox3 = MakeCombo(this, "ComboBox3", kDithers, 4, 12, 372, 200);
  CheckBox1 = new QCheckBox("Convert all images to the palette of the first image in the list", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(12, 404, 440, 22);
  FindButton = new QPushButton("Convert", this);
  FindButton->setDefault(true);
  FindButton->setGeometry(292, 436, 80, 26);
  CancelButton = new QPushButton("Close", this);
  CancelButton->setGeometry(380, 436, 80, 26);
  HelpButton = new QPushButton("&Help", this);
  HelpButton->setGeometry(468, 436, 80, 26);

  PopupMenu1 = new QMenu(this);
  auto* cases = new QActionGroup(PopupMenu1);
  UpperCase1 = PopupMenu1->addAction("Upper Case");
  LowerCase1 = PopupMenu1->addAction("Lower Case");
  CapitalizedFirstLetter1 = PopupMenu1->addAction("Capitalized First Letter");
  // The numbers are the stored name-case values, not menu positions. The group is exclusive, so
  // checking one action clears the others. Only a user's choice emits triggered, so the setChecked
  // calls in FormCreate do not write the setting back.
  for (const auto& entry :
       {std::pair{UpperCase1, 1}, std::pair{LowerCase1, 0}, std::pair{CapitalizedFirstLetter1, 2}}) {
    QAction* action = entry.first;
    const int nameCase = entry.second;
    action->setCheckable(true);
    cases->addAction(action);
    connect(action, &QAction::triggered, this, [this, nameCase] { UpperCase1Click(nameCase); });
  }
  ComboBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ComboBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ComboBox1->mapToGlobal(at)); });

  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
  connect(BrowseButton, &QToolButton::clicked, this, [this] { BrowseButtonClick(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  // The size list shares the type handler. It is shown only for ICO, where running the handler
  // again turns the dither list on.
  connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  connect(FindButton, &QPushButton::clicked, this, [this] { FindButtonClick(); });
  // Close ends the dialog with result 2, whether or not a conversion has run.
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
  FormCreate();
}

void TConvertForm::FormCreate() {
  ComboBox1->setCurrentIndex(0);
  ComboBox2->setCurrentIndex(kTrueColour);
  ComboBox3->setCurrentIndex(0);
  ComboBox4->setCurrentIndex(2);
  // The lists start at these entries already, so their change handlers are run here.
  ComboBox1Change();
  ComboBox2Change();
  NameCase = ReadFileNameCase();
  for (auto [action, nameCase] :
       {std::pair{UpperCase1, 1}, std::pair{LowerCase1, 0}, std::pair{CapitalizedFirstLetter1, 2}})
    action->setChecked(nameCase == NameCase);
}

// Returns false only when path is not a regular file. A path already listed returns true without a
// second entry, so Add reports no error for it. Paths are compared as plain text, so two spellings
// of one file make two entries.
bool TConvertForm::AddFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  for (const std::string& p : Files())
    if (p == path) return true;
  const auto size = fs::file_size(path, ec);
  // Files() picks entries by the kind 'H', so an entry added with another kind would not be
  // converted. A size that cannot be read is listed as 0.
  backuplist->AddItem('H', path, 0, 0, 0, ec ? 0 : static_cast<int64_t>(size), 0, 0);
  return true;
}

std::vector<std::string> TConvertForm::Files() const {
  std::vector<std::string> paths;
  for (int i = 0; i < backuplist->ItemCount(); ++i)
    if (backuplist->GetItemKind(i) == 'H') paths.push_back(backuplist->GetItemPath(i));
  return paths;
}

// Does nothing without a ChooseFiles function. A cancelled question gives an empty list, so the
// loop adds nothing.
void TConvertForm::BitBtn1Click() {
  if (!host_.ChooseFiles) return;
  const bool selector = host_.UseMFStyle;
  for (const std::string& path : host_.ChooseFiles("Select an Image", selector ? kSelectorFilter : kPictureDialogFilter,
                                                   DialogStartFolder({host_.ImageDir})))
    // The selector names files that may have gone; the picture dialog only lists what is there.
    if (!AddFile(path) && selector) AlertMessage("Error", "Unable to open file " + path);
}

// Goes from the last row up because a deletion moves the later rows. With rows 1 and 2 selected,
// deleting row 1 first would turn row 2 into row 1, and an upward count would step over it.
void TConvertForm::BitBtn2Click() {
  for (int i = backuplist->ItemCount() - 1; i >= 0; --i)
    if (backuplist->item(i)->isSelected()) backuplist->DeleteItem(i);
}

void TConvertForm::ClearButtonClick() { backuplist->ClearItems(); }

void TConvertForm::BrowseButtonClick() {
  if (!host_.SelectFolder) return;
  // The string is both the starting folder and the answer; the field changes only when the
  // question returns true.
  std::string folder = SplitEdit->text().toStdString();
  if (host_.SelectFolder("Select a directory", folder)) SplitEdit->setText(QString::fromStdString(folder));
}

// Sets everything back to the common state first, then applies what the type demands, so no
// restriction of the previous type lingers. The colour depth is not restored: after GIF the list
// stays at 256 colours, after JPG at 16 million.
void TConvertForm::ComboBox1Change() {
  SizeLabel->hide();
  ComboBox4->hide();
  // An index of -1, no selection, is taken as entry 0, BMP.
  const ConvertType type = static_cast<ConvertType>(std::max(0, ComboBox1->currentIndex()));
  ComboBox2->setEnabled(true);
  CheckBox1->setEnabled(true);
  CheckBox1->show();
  switch (type) {
    case ConvertType::Gif:
      // Dither needs no line of its own here. Coming from true colour, the index change runs
      // ComboBox2Change, which enables the list; at 256 colours already, it is enabled.
      ComboBox2->setCurrentIndex(3);
      ComboBox2->setEnabled(false);
      break;
    case ConvertType::Jpg:
      ComboBox2->setCurrentIndex(kTrueColour);
      ComboBox2->setEnabled(false);
      // Switched off explicitly, because setting an index that is already current emits no signal
      // and ComboBox2Change would not run.
      ComboBox3->setEnabled(false);
      break;
    case ConvertType::Ico:
      // Dither is offered for an icon at whatever depth is set now; a later colour change applies
      // the rule of ComboBox2Change again.
      ComboBox3->setEnabled(true);
      SizeLabel->show();
      ComboBox4->show();
      CheckBox1->setEnabled(false);
      // Hiding keeps the tick for the next bitmap type, so Choices() has to leave it out for ICO.
      CheckBox1->hide();
      break;
    default:
      ComboBox3->setEnabled(ComboBox2->currentIndex() != kTrueColour);
      break;
  }
}

// Dithering matters only when colours are reduced, so true colour greys the list; the method
// chosen in it stays selected.
void TConvertForm::ComboBox2Change() { ComboBox3->setEnabled(ComboBox2->currentIndex() != kTrueColour); }

void TConvertForm::UpperCase1Click(int nameCase) {
  NameCase = nameCase;
  WriteFileNameCase(nameCase);
}

// Reads the controls without changing them. CustomWidth and CustomHeight must already hold the
// user's answer when the size entry is "Custom...".
GroupConversionChoices TConvertForm::Choices() const {
  GroupConversionChoices c;
  c.type = static_cast<ConvertType>(std::max(0, ComboBox1->currentIndex()));
  c.colors = static_cast<ConvertColors>(std::max(0, ComboBox2->currentIndex()));
  // Maps list positions to methods explicitly, so this table and kDithers must keep the same
  // order.
  const DitherMethod dithers[4] = {DitherMethod::None, DitherMethod::Bayer, DitherMethod::Burkes,
                                   DitherMethod::FloydSteinberg};
  c.dither = dithers[std::clamp(ComboBox3->currentIndex(), 0, 3)];
  c.firstPalette = CheckBox1->isChecked() && c.type != ConvertType::Ico;
  const int size = ComboBox4->currentIndex();
  // Index 3 gives 48 x 48. No selection gives 32 x 32, and index 6 gets 32 only until the custom
  // sides replace it below. The sides are filled in for the other types too.
  c.iconWidth = c.iconHeight = size >= 0 && size < kCustomSize ? kIconSides[size] : 32;
  if (size == kCustomSize) {
    c.iconWidth = CustomWidth;
    c.iconHeight = CustomHeight;
  }
  c.nameCase = NameCase;
  c.destination = SplitEdit->text().trimmed().toStdString();
  c.fallbackDestination = host_.FallbackFolder;
  c.paperColor = host_.PaperColor;
  c.jpegQuality = host_.JpegQuality;
  return c;
}

// The name case is read again because the stored setting may have changed since the dialog opened.
void TConvertForm::FindButtonClick() {
  NameCase = ReadFileNameCase();
  const std::vector<std::string> files = Files();
  if (files.empty()) {
    AlertMessage("Convert Image Error",
                 "No files have been selected.\rTo add files, simply select the PLUS(+) button.");
    return;
  }
  // isVisibleTo asks whether the size list would show inside this dialog, which holds for ICO only
  // and works even when the dialog itself is not on screen. The question must come before
  // Choices(), which copies the answer.
  if (ComboBox4->isVisibleTo(this) && ComboBox4->currentIndex() == kCustomSize && host_.AskCustomSize) {
    host_.AskCustomSize(CustomWidth, CustomHeight);
    // Keeps each side within 1..256, the range an icon directory entry can express: 0 becomes 1
    // and 300 becomes 256.
    CustomWidth = std::clamp(CustomWidth, 1, 256);
    CustomHeight = std::clamp(CustomHeight, 1, 256);
  }
  LastReport = ConvertGroup(files, Choices(), Messages());
  // A cancelled run shows no closing message and leaves the destination field alone, but its
  // report stays in LastReport.
  if (LastReport.cancelled) return;
  // Shows the folder the report names, which may differ from the typed one, and the next run
  // starts from it.
  SplitEdit->setText(QString::fromStdString(LastReport.destination));
  AlertMessage("Group Conversion", LastReport.ClosingText());
}
