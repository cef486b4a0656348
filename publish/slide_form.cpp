/*
 * Builds the four-tab dialog that collects icon files and settings, then hands them to the
 * collection builder. The constructor creates the widgets, connects the buttons to their handlers
 * and ends with FormCreate, which fills in values that depend on today's date and the program
 * folder. Create goes through FindButtonClick, which checks the input and, when CheckBox4 is
 * ticked, calls AppendToViewer to write the executable before the dialog closes. GetLayout and
 * SetLayout turn the widgets into a layout record and back, and the Save and Load buttons use them
 * with files. Folders, file choosers and help come from host_, so a handler first tests that the
 * function it needs is set.
 */
#include "publish/slide_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "commands/file_choosers.h"
#include "common/error_report.h"
#include "common/message_boxes.h"
#include "common/shared_helpers.h"
#include "platform/folders.h"
#include "publish/collection_builder.h"

namespace fs = std::filesystem;

namespace {

// The position in this table is the combo box index, and GetLayout stores that index rather than
// the name. Reordering or inserting names would change the colours of layouts already saved and
// the defaults picked in FormCreate.
const char* const kColourNames[16] = {"Black", "Maroon", "Green", "Olive",  "Navy", "Purple",  "Teal", "Silver",
                                      "Gray",  "Red",    "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White"};

// Text is UTF-8 in std::string and UTF-16 in QString; Q and S are the two directions. Q reads up
// to the first zero byte, because it goes through c_str().
QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// A sentence that takes the page's width and wraps, instead of making the dialog as wide as
// the sentence.
QLabel* Wrapped(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  return label;
}

// Same wrapping label as Wrapped, with a styled frame to set the introductory text apart from the
// fields.
QLabel* Balloon(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setFrameShape(QFrame::StyledPanel);
  return label;
}

}  // namespace

// Both browsing folders start at the documents folder. ShowHelp is left empty, so with this host
// the Help button does nothing until a caller sets it.
TSlideFormHost DefaultSlideFormHost() {
  TSlideFormHost host;
  host.ProgramFolder = ProgramFolder();
  host.DocumentsFolder = DocumentsFolder();
  host.ImageDir = host.DocumentsFolder;
  host.SlideShowDir = host.DocumentsFolder;
  host.ChooseOpenFiles = [](const std::string& title, const std::string& filter, const std::string& folder,
                            bool multi) {
    // The vector holds one path per chosen file; callers that pass multi as false read just the
    // first one.
    return ChooseFilesToOpen({.Title = title, .Filter = filter, .InitialDir = folder, .MultiSelect = multi});
  };
  host.ChooseSaveFile = [](const std::string& title, const std::string& filter, const std::string& folder) {
    return ChooseFileToSave({.Title = title, .Filter = filter, .InitialDir = folder}).FileName;
  };
  return host;
}

// Widgets are created without a parent; adding them to a layout or tab makes Qt the owner, so they
// need no delete here. The host is moved into host_, and from then on the body must read host_,
// not the emptied parameter.
TSlideForm::TSlideForm(TSlideFormHost host, QWidget* parent) : QDialog(parent), host_(std::move(host)) {
  setWindowTitle("Create distribution file...");
  auto* outer = new QHBoxLayout(this);
  Pages = new QTabWidget;
  outer->addWidget(Pages, 1);

  // Source Icon Files.
  auto* source = new QWidget;
  auto* sourceLayout = new QVBoxLayout(source);
  sourceLayout->addWidget(
      Balloon("This dialog box allows you to assemble your icons into a \"Viewer.exe\" program file. Along with this "
              "executable file, Tessarine can also create an Installation program which will help to simplify the "
              "distribution of your icon libraries."));
  sourceLayout->addWidget(new QLabel("The name of the executable file to create:"));
  auto* targetRow = new QHBoxLayout;
  // The program's folder holds the templates but is read-only once installed.
  Edit1 = new QLineEdit(Q(JoinPath(host_.DocumentsFolder, "Viewer.Exe")));
  TempDirBrowse = new QPushButton("...");
  targetRow->addWidget(Edit1, 1);
  targetRow->addWidget(TempDirBrowse);
  sourceLayout->addLayout(targetRow);
  sourceLayout->addWidget(new QLabel("Icons to Place in Executable:"));
  // The list must exist before its widget is placed below and before any handler runs, since the
  // handlers use Splitlist without a null test.
  Splitlist = std::make_unique<TSimpleFileItemList>();
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(Splitlist->Widget(), 1);
  auto* listButtons = new QVBoxLayout;
  SpeedButton3 = new QPushButton("+");
  SpeedButton3->setToolTip("Add files to split list");
  SpeedButton4 = new QPushButton("-");
  SpeedButton4->setToolTip("Remove files from split list");
  listButtons->addWidget(SpeedButton3);
  listButtons->addWidget(SpeedButton4);
  listButtons->addStretch(1);
  listRow->addLayout(listButtons);
  sourceLayout->addLayout(listRow, 1);
  CheckBox4 = new QCheckBox("Place all icons listed above within an Icon Viewer program");
  CheckBox8 = new QCheckBox("Create an Installation program for your icon files");
  // Both start ticked, which satisfies the rule kept by CheckBox4Click and CheckBox8Click that a
  // click never leaves both of them off.
  CheckBox4->setChecked(true);
  CheckBox8->setChecked(true);
  sourceLayout->addWidget(CheckBox4);
  sourceLayout->addWidget(CheckBox8);
  Pages->addTab(source, "Source Icon Files");

  // Installer.
  auto* installer = new QWidget;
  auto* installerLayout = new QVBoxLayout(installer);
  installerLayout->addWidget(Balloon(
      "Icons selected for distribution may be compiled into an icon viewer program or kept seperately.  The "
      "compiled icon library is a self contained .EXE file and may or may not need the installer, whereas icons "
      "stored seperately require the installer."));
  installerLayout->addWidget(
      Wrapped("The Destination Directory specifies which Directory, off the Program Files Directory, to install the "
              "application into:"));
  installerLayout->addWidget(new QLabel("Default Destination Directory Folder:"));
  Edit2 = new QLineEdit("Divevaziduze");
  installerLayout->addWidget(Edit2);
  installerLayout->addWidget(
      Wrapped("The Group Name specifies where the application will appear within the Windows Start Menu:"));
  installerLayout->addWidget(new QLabel("Default Group Name:"));
  Edit9 = new QLineEdit("Divevaziduze");
  installerLayout->addWidget(Edit9);
  CheckBox1 = new QCheckBox("Create Uninstall program");
  CheckBox2 = new QCheckBox("Divide Installation program into multiple disk-sized files");
  CheckBox3 = new QCheckBox("Create Desktop Icon");
  CheckBox1->setChecked(true);
  CheckBox3->setChecked(true);
  for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) installerLayout->addWidget(c);
  installerLayout->addStretch(1);
  Pages->addTab(installer, "Installer");

  // Installer Appearance.
  auto* appearance = new QWidget;
  auto* appearanceLayout = new QVBoxLayout(appearance);
  appearanceLayout->addWidget(Wrapped(
      "Specify, below, the Installation Window's appearance. If a Logo is not specified then a default image will "
      "be used."));
  auto* appearanceForm = new QFormLayout;
  Edit10 = new QLineEdit("DivevAziduze");
  // The limit also applies to setText, so a longer title arriving through SetLayout is cut to 50
  // characters.
  Edit10->setMaxLength(50);
  Edit13 = new QLineEdit("Version 1.0");
  Edit11 = new QLineEdit(QString::fromUtf8("copyright \u00a92004 all rights reserved"));
  Edit12 = new QLineEdit;
  SpeedButton1 = new QPushButton("...");
  auto* logoRow = new QHBoxLayout;
  logoRow->addWidget(Edit12, 1);
  logoRow->addWidget(SpeedButton1);
  ComboBox1 = new QComboBox;
  ComboBox2 = new QComboBox;
  // Both boxes get the same 16 entries in the same order, so an index means the same colour in
  // either of them.
  for (const char* name : kColourNames) {
    ComboBox1->addItem(name);
    ComboBox2->addItem(name);
  }
  Edit14 = new QLineEdit;
  SpeedButton2 = new QPushButton("...");
  auto* licenceRow = new QHBoxLayout;
  licenceRow->addWidget(Edit14, 1);
  licenceRow->addWidget(SpeedButton2);
  appearanceForm->addRow("Installation Window Title:", Edit10);
  appearanceForm->addRow("Version Number:", Edit13);
  appearanceForm->addRow("Copyright Notice:", Edit11);
  appearanceForm->addRow("Installation Wizard Logo (116x230):", logoRow);
  appearanceForm->addRow("Background Color:", ComboBox1);
  appearanceForm->addRow("Logo Background Color:", ComboBox2);
  appearanceLayout->addLayout(appearanceForm);
  appearanceLayout->addWidget(Wrapped(
      "A license agreement file may be included within the installation program. If a file is supplied then the "
      "Installation program will ask the user to agree to the license before continuing, otherwise it will be "
      "skipped."));
  auto* licenceForm = new QFormLayout;
  licenceForm->addRow("License File:", licenceRow);
  appearanceLayout->addLayout(licenceForm);
  appearanceLayout->addStretch(1);
  Pages->addTab(appearance, "Installer Appearance");

  // Icon Viewer.
  auto* viewer = new QWidget;
  auto* viewerForm = new QFormLayout(viewer);
  Edit4 = new QLineEdit("Divevaziduze");
  Edit4->setMaxLength(50);
  spSkinSpinEdit1 = new QSpinBox;
  SpinEdit2 = new QSpinBox;
  // The range has to be set before the values: a new QSpinBox allows 0 to 99, so setValue(640)
  // would be clamped to 99. The upper bound of 2000 also keeps the 16-bit casts in AppendToViewer
  // free of loss.
  for (QSpinBox* s : {spSkinSpinEdit1, SpinEdit2}) s->setRange(300, 2000);
  spSkinSpinEdit1->setValue(640);
  SpinEdit2->setValue(480);
  Edit8 = new QLineEdit("The Artist");
  Edit5 = new QLineEdit;
  Edit7 = new QLineEdit;
  Edit6 = new QLineEdit;
  Edit6->setMaxLength(128);
  spSkinComboBox1 = new QComboBox;
  // This first entry is present even when there is no Skins folder, so AppendToViewer has a skin
  // name to pass on. FormCreate adds the folder names after it.
  spSkinComboBox1->addItem("Default");
  CheckBox5 = new QCheckBox("Enable \"Export\" Feature");
  CheckBox6 = new QCheckBox("Enable \"Run Pictorvale\" Feature");
  // Hidden from the user, but its state is still saved and restored with the layout and still
  // feeds the flags in AppendToViewer.
  CheckBox6->hide();
  CheckBox7 = new QCheckBox("Enable \"Print\" Feature");
  CheckBox9 = new QCheckBox("Enable \"Start\" Feature");
  CheckBox9->setChecked(true);
  Edit3 = new QLineEdit("Viewer.Exe");
  // Never placed on the page; its text still travels through layouts as the third edit, index 2.
  Edit3->hide();
  viewerForm->addRow("Title:", Edit4);
  viewerForm->addRow("Default Width:", spSkinSpinEdit1);
  viewerForm->addRow("Default Height:", SpinEdit2);
  viewerForm->addRow("Author:", Edit8);
  viewerForm->addRow("Date:", Edit5);
  viewerForm->addRow("Status Bar Text", Edit7);
  viewerForm->addRow("Extract Icons to this Default Destination Directory:", Edit6);
  viewerForm->addRow("Skin to use for the Viewer interface:", spSkinComboBox1);
  for (QCheckBox* c : {CheckBox5, CheckBox6, CheckBox7, CheckBox9}) viewerForm->addRow(c);
  Pages->addTab(viewer, "Icon Viewer");

  // Buttons on the right.
  auto* buttons = new QVBoxLayout;
  BitBtn1 = new QPushButton("Save");
  BitBtn2 = new QPushButton("Load");
  ClearButton = new QPushButton("&Clear");
  FindButton = new QPushButton("Create");
  // As the default button, Create is also what Enter triggers in the dialog.
  FindButton->setDefault(true);
  CancelButton = new QPushButton("Cancel");
  HelpButton = new QPushButton("&Help");
  for (QPushButton* b : {BitBtn1, BitBtn2, ClearButton, FindButton, CancelButton, HelpButton}) buttons->addWidget(b);
  buttons->addStretch(1);
  outer->addLayout(buttons);

  // The check boxes below use clicked, not toggled. Qt emits clicked for user clicks but not for
  // setChecked, so the paired handlers do not set each other off and SetLayout restores the ticks
  // exactly as they were stored.
  connect(SpeedButton3, &QPushButton::clicked, this, &TSlideForm::SpeedButton3Click);
  connect(SpeedButton4, &QPushButton::clicked, this, &TSlideForm::SpeedButton4Click);
  connect(TempDirBrowse, &QPushButton::clicked, this, &TSlideForm::TempDirBrowseClick);
  connect(SpeedButton1, &QPushButton::clicked, this, &TSlideForm::SpeedButton1Click);
  connect(SpeedButton2, &QPushButton::clicked, this, &TSlideForm::SpeedButton2Click);
  connect(ClearButton, &QPushButton::clicked, this, &TSlideForm::ClearButtonClick);
  connect(CheckBox4, &QCheckBox::clicked, this, &TSlideForm::CheckBox4Click);
  connect(CheckBox8, &QCheckBox::clicked, this, &TSlideForm::CheckBox8Click);
  connect(CheckBox5, &QCheckBox::clicked, this, &TSlideForm::CheckBox5Click);
  connect(CheckBox6, &QCheckBox::clicked, this, &TSlideForm::CheckBox6Click);
  connect(HelpButton, &QPushButton::clicked, this, &TSlideForm::HelpButtonClick);
  // The bool result is dropped here because FindButtonClick closes the dialog itself on success;
  // the result serves code that calls it directly.
  connect(FindButton, &QPushButton::clicked, this, [this] { FindButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn1, &QPushButton::clicked, this, &TSlideForm::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TSlideForm::BitBtn2Click);
  // Must come last: it selects colour entries and writes to edits and the skin box, which have to
  // be created and filled by now.
  FormCreate();
}

TSlideForm::~TSlideForm() = default;

// Sets the defaults that cannot be plain literals in the constructor. It appends to the skin box
// without clearing it, so a second call would list the skins twice.
void TSlideForm::FormCreate() {
  // Counting from 0 in kColourNames, 12 is Blue for the background and 6 is Teal for the logo
  // background.
  ComboBox1->setCurrentIndex(12);
  ComboBox2->setCurrentIndex(6);
  // The short format follows the user's system locale, so the same day can read differently on
  // another machine. The result is kept as plain text and is not parsed back in this dialog.
  const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
  Edit5->setText(today);
  Edit7->setText(QString::fromUtf8("Copyright \u00a9") + today + " All Rights Reserved");
  // Each subfolder of Skins becomes one choice, sorted by name, with the folder name as the text
  // later given to FindViewerTemplate. Plain files are ignored, and a missing folder just leaves
  // "Default".
  QDir skins(Q(JoinPath(host_.ProgramFolder, "Skins")));
  if (skins.exists())
    for (const QString& name : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      spSkinComboBox1->addItem(name);
}

// Checks the path before touching the list, so a refused file leaves the list as it was. No check
// is made for a path that is already listed.
bool TSlideForm::AddFile(const std::string& path) {
  std::error_code ec;
  // With an error code, is_regular_file returns false instead of throwing, so a missing file, a
  // folder and an unreachable path all end in the same message.
  if (!fs::is_regular_file(path, ec) || !IsListablePath(path)) {
    AlertMessage("Error", "Unable to open file " + path);
    return false;
  }
  // The file can vanish between the check and this call. file_size then sets ec and returns the
  // largest unsigned value, which would become -1 after the cast, so 0 is listed instead.
  const auto size = static_cast<int64_t>(fs::file_size(path, ec));
  // The date recorded is today's, the day of listing, not the file's own timestamp.
  Splitlist->AddItem('G', path, ec ? 0 : size,
                     S(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
  return true;
}

// Cancel gives an empty vector and the loop does nothing. AddFile's result is ignored on purpose
// of the loop: one refused file shows its message and the remaining files are still added.
void TSlideForm::SpeedButton3Click() {
  try {
    if (!host_.ChooseOpenFiles) return;
    for (const std::string& path : host_.ChooseOpenFiles(
             "Select a File",
             "Icon Files|*.ICO;*.CUR;*.ICL;*.CUL;*.ANI|Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.GIF;|All files "
             "(*.*)|*.*",
             host_.ImageDir, true))
      AddFile(path);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TSlideForm::SpeedButton4Click() {
  // Goes from the end so that a deletion shifts only rows already visited. With rows 1 and 2
  // selected, 2 goes first, then 1; counting upwards, deleting 1 would move the old row 2 into its
  // place and the loop would step over it.
  for (int i = Splitlist->Count() - 1; i >= 0; --i)
    if (Splitlist->IsSelected(i)) Splitlist->Delete(i);
}

// Uses the open chooser, so it points at an existing executable; a new name is typed into Edit1
// directly. Cancel keeps the current text.
void TSlideForm::TempDirBrowseClick() {
  if (!host_.ChooseOpenFiles) return;
  auto chosen = host_.ChooseOpenFiles("Select an Executable File", "Exe files|*.Exe|All files (*.*)|*.*",
                                      host_.SlideShowDir, false);
  if (!chosen.empty()) Edit1->setText(Q(chosen.front()));
}

void TSlideForm::SpeedButton1Click() {
  if (!host_.ChooseOpenFiles) return;
  auto chosen =
      host_.ChooseOpenFiles("Select an Image File", "Bitmap files|*.Bmp|All files (*.*)|*.*", host_.ImageDir, false);
  if (!chosen.empty()) Edit12->setText(Q(chosen.front()));
}

void TSlideForm::SpeedButton2Click() {
  if (!host_.ChooseOpenFiles) return;
  auto chosen =
      host_.ChooseOpenFiles("Select a License File", "Text files|*.Txt|All files (*.*)|*.*", host_.ImageDir, false);
  if (!chosen.empty()) Edit14->setText(Q(chosen.front()));
}

void TSlideForm::ClearButtonClick() { Splitlist->Clear(); }

// Together with CheckBox8Click this keeps at least one output selected: unticking the viewer while
// the installer is off turns the installer on.
void TSlideForm::CheckBox4Click() {
  if (!CheckBox4->isChecked()) CheckBox8->setChecked(true);
}

void TSlideForm::CheckBox8Click() {
  if (!CheckBox8->isChecked()) CheckBox4->setChecked(true);
}

// CheckBox6 depends on CheckBox5. Turning 5 off turns 6 off here, and turning 6 on turns 5 on in
// CheckBox6Click, so clicks cannot leave 6 on with 5 off.
void TSlideForm::CheckBox5Click() {
  if (!CheckBox5->isChecked()) CheckBox6->setChecked(false);
}

void TSlideForm::CheckBox6Click() {
  if (CheckBox6->isChecked()) CheckBox5->setChecked(true);
}

void TSlideForm::HelpButtonClick() {
  // Indexed by tab position, so it must follow the order of the addTab calls: the second tab,
  // Installer, is index 1 and gives 2000. A new or moved tab needs this table and the bound of 4
  // below changed with it.
  static const int contexts[4] = {1970, 2000, 1980, 1990};
  const int page = Pages->currentIndex();
  if (host_.ShowHelp && page >= 0 && page < 4) host_.ShowHelp(contexts[page]);
}

// The checks run before anything is written, and each failure returns with the dialog open and the
// entries untouched.
bool TSlideForm::FindButtonClick() {
  if (Splitlist->Count() == 0) {
    AlertMessage("Warning", "No images have been selected");
    return false;
  }
  if (Edit1->text().trimmed().isEmpty()) {
    AlertMessage("Warning", "An image library file name has not been entered");
    return false;
  }
  // Without the viewer option nothing is built: the dialog closes with OK and the list still holds
  // the source files.
  if (CheckBox4->isChecked()) {
    if (!AppendToViewer()) return false;
    // The sources are now inside the executable, so the list is replaced by that one file, tagged
    // 'H' where AddFile uses 'G'. After this, GetLayout reports the built program as the only
    // item. This must follow a successful build, since AppendToViewer reads its sources from the
    // same list.
    Splitlist->Clear();
    std::error_code ec;
    // As in AddFile, a size that cannot be read is listed as 0; the build itself has already
    // succeeded and is not undone.
    const auto size = static_cast<int64_t>(fs::file_size(builtPath_, ec));
    Splitlist->AddItem('H', builtPath_, ec ? 0 : size, S(Edit5->text()));
  }
  accept();
  return true;
}

// Works in a fixed order: resolve the target, ask about overwriting, find the template, then
// gather the inputs and build. Declining or lacking a template therefore ends the method before
// the builder touches the target.
bool TSlideForm::AppendToViewer() {
  const std::string typed = S(Edit1->text().trimmed());
  // Resolved outside the try block because the handler at the end needs the target for its
  // message.
  const std::string target = ResolveCollectionTarget(typed, host_.DocumentsFolder);
  try {
    std::error_code ec;
    if (fs::exists(target, ec) &&
        !AskYesNo("File already exists", target + "\n already exists on the system, Overwrite?"))
      return false;
    const std::string skin = S(spSkinComboBox1->currentText());
    const std::string viewer = FindViewerTemplate(host_.ProgramFolder, skin);
    if (viewer.empty())
      throw Exception("The viewer program \"" + std::string(kViewerTemplateName) + "\" was not found in " +
                      host_.ProgramFolder + ". The collection was not built.");
    // Only a bare name lands in the documents folder, so only then is that folder prepared. For a
    // typed path no folder is created here.
    if (IsBareCollectionName(typed)) {
      int32_t code = 0;
      ForceFolder(host_.DocumentsFolder, code);
    }
    std::vector<std::string> files;
    // Files go to the builder in the order shown in the list.
    for (int i = 0; i < Splitlist->Count(); ++i) files.push_back(Splitlist->GetItemPath(i));
    CollectionTrailer trailer;
    trailer.Title = S(Edit4->text());
    trailer.Date = S(Edit5->text());
    trailer.StatusText = S(Edit7->text());
    trailer.Author = S(Edit8->text());
    trailer.ExportFolder = S(Edit6->text());
    // Each ticked box contributes its own flag: with CheckBox5 and CheckBox7 on and CheckBox6 off,
    // the value is cfExport | cfPrint.
    trailer.Flags = (CheckBox5->isChecked() ? cfExport : 0) | (CheckBox6->isChecked() ? cfAddOn : 0) |
                    (CheckBox7->isChecked() ? cfPrint : 0);
    trailer.Width = static_cast<uint16_t>(spSkinSpinEdit1->value());
    trailer.Height = static_cast<uint16_t>(SpinEdit2->value());
    // The progress object must outlive the build, which receives only a plain pointer to it. If
    // the build throws, it is destroyed before the handler shows its message.
    auto progress = Messages().BeginProgress("Creating Viewer");
    BuildCollectionExecutable(viewer, target, files, trailer, progress.get());
    // Set only once the build has returned without an exception, so after a failure BuiltPath
    // still gives the previous successful path, or an empty string if there was none.
    builtPath_ = target;
    // Someone who typed only a name has not seen the folder, so the full path is shown; someone
    // who typed a path already knows it.
    if (IsBareCollectionName(typed))
      AlertMessage("Collection saved", "The collection executable was saved as\n" + target);
    return true;
  } catch (const std::exception& e) {
    // The collection that could not be written is named with the system's reason; a source
    // that could not be read keeps the reading texts.
    ShowFailureWriting(target, e);
    return false;
  }
}

// Reads the widgets without changing them. The numbered arrays fix the storage order: Edits[0] is
// Edit1 and Edits[9] is Edit10, whichever tab they are on. SetLayout repeats the same arrays, and
// both must change together or saved values would return to the wrong fields.
TDistributionLayout TSlideForm::GetLayout() const {
  TDistributionLayout layout;
  layout.TreeView = Splitlist->TreeView();
  for (int i = 0; i < Splitlist->Count(); ++i) layout.Items.push_back(Splitlist->ItemText(i));
  QLineEdit* edits[14] = {Edit1, Edit2, Edit3,  Edit4,  Edit5,  Edit6,  Edit7,
                          Edit8, Edit9, Edit10, Edit11, Edit12, Edit13, Edit14};
  for (int i = 0; i < 14; ++i) layout.Edits[static_cast<size_t>(i)] = S(edits[i]->text());
  layout.BackgroundColor = ComboBox1->currentIndex();
  layout.LogoColor = ComboBox2->currentIndex();
  QCheckBox* checks[9] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5,
                          CheckBox6, CheckBox7, CheckBox8, CheckBox9};
  for (int i = 0; i < 9; ++i) layout.Checks[static_cast<size_t>(i)] = checks[i]->isChecked();
  return layout;
}

// Replaces the current contents rather than merging: the list is emptied first, then the view mode
// is set, then the items are added in their stored order.
void TSlideForm::SetLayout(const TDistributionLayout& layout) {
  Splitlist->Clear();
  Splitlist->SetTreeView(layout.TreeView);
  for (const std::string& item : layout.Items) Splitlist->AddItemText(item);
  QLineEdit* edits[14] = {Edit1, Edit2, Edit3,  Edit4,  Edit5,  Edit6,  Edit7,
                          Edit8, Edit9, Edit10, Edit11, Edit12, Edit13, Edit14};
  for (int i = 0; i < 14; ++i) edits[i]->setText(Q(layout.Edits[static_cast<size_t>(i)]));
  // An index past the end is skipped and the present colour stays. With 16 entries, 15 selects
  // White while 16 changes nothing.
  if (layout.BackgroundColor < ComboBox1->count()) ComboBox1->setCurrentIndex(layout.BackgroundColor);
  if (layout.LogoColor < ComboBox2->count()) ComboBox2->setCurrentIndex(layout.LogoColor);
  QCheckBox* checks[9] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5,
                          CheckBox6, CheckBox7, CheckBox8, CheckBox9};
  for (int i = 0; i < 9; ++i) checks[i]->setChecked(layout.Checks[static_cast<size_t>(i)]);
}

void TSlideForm::BitBtn1Click() {
  // Declared before the try block so that the handler can name the file that could not be written.
  std::string path;
  try {
    if (!host_.ChooseSaveFile) return;
    path = host_.ChooseSaveFile("Save Distribution Layout", "Distribution files|*.TSS|All files (*.*)|*.*",
                                host_.SlideShowDir);
    if (path.empty()) return;
    // The extension is settled before the existence test, so the overwrite question concerns the
    // very file that will be written, not the name as typed.
    path = ForceLayoutExtension(path);
    std::error_code ec;
    if (fs::exists(path, ec) && !AskYesNo("File already exists", path + "\n already exists on the system, Overwrite?"))
      return;
    SaveDistributionLayout(path, GetLayout());
  } catch (const std::exception& e) {
    ShowFailureWriting(path, e);
  }
}

void TSlideForm::BitBtn2Click() {
  try {
    if (!host_.ChooseOpenFiles) return;
    auto chosen = host_.ChooseOpenFiles("Load Distribution Layout", "Distribution files|*.TSS|All files (*.*)|*.*",
                                        host_.ImageDir, false);
    // Cancel returns before the list is cleared, so the current work is kept.
    if (chosen.empty()) return;
    Splitlist->Clear();
    std::error_code ec;
    if (!fs::exists(chosen.front(), ec)) return;
    TDistributionLayout layout;
    // The file is read into a local record first, and the fields and check boxes change only when
    // loading reports success.
    if (LoadDistributionLayout(chosen.front(), layout)) SetLayout(layout);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}
