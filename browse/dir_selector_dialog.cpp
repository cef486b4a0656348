/*
 * Lets the user pick a folder by browsing a list, typing a location, or choosing a drive or
 * favourite. The list's directory is the state that counts: the boxes steer the list,
 * FileListChange copies its directory to the location and drive boxes, and SelectDirectory returns
 * it. SelectDirectory also fixes the order of the set-up: start folder, stored settings, drive
 * box, then one listing. While settingUp_ is set the drive box has no effect; showing the dialog
 * clears it.
 */
#include "browse/dir_selector_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "browse/list_view_steps.h"
#include "browse/tree_file_list.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/message_boxes.h"
#include "common/shared_helpers.h"
#include "platform/error_text.h"
#include "platform/errors.h"
#include "platform/registry.h"

namespace {

constexpr const char* kBrowserSection = "Browser";

std::string AppTitleText() { return MainWindow() ? MainWindow()->AppTitle() : "Tessarine"; }

// Cuts at the last bar, where FavoriteCaption cuts at the first: "a|b|/srv" has the caption "a"
// and the path "/srv". Without a bar the whole entry is the path.
std::string PathOfFavorite(const std::string& entry) {
  size_t bar = entry.rfind('|');
  return bar == std::string::npos ? entry : entry.substr(bar + 1);
}

}  // namespace

TDirSelectorDialog::TDirSelectorDialog(QWidget* parent, DirSelectorStyle style) : QDialog(parent), style_(style) {
  setWindowTitle("Directory Selector");
  setSizeGripEnabled(true);
  setMinimumSize(490, 275);
  Label2 = new QLabel("&Location:", this);
  ComboBox2 = new QComboBox(this);
  LocationBox = new QLineEdit(this);
  TreeViewBtn = new QToolButton(this);
  TreeViewBtn->setText("Tree");
  TreeViewBtn->setToolTip("Change file list from normal view to tree view");
  NormViewBtn = new QToolButton(this);
  NormViewBtn->setText("List");
  NormViewBtn->setToolTip("Change file list from tree view to normal view");
  TreeFileList1 = new tspskintreefilelist(this);
  TreeFileList1->ListDetails = ldsDrives | ldsSystemDirectories | ldsDirectories;
  TreeFileList1->SetFileMask("*.*");
  TreeFileList1->AllowDriveChange = true;
  TreeFileList1->FreeNavigation = true;
  Label3 = new QLabel("D&rives:", this);
  ComboBox1 = new QComboBox(this);
  CheckBox1 = new QCheckBox("&Show Drives", this);
  OkButton = new QPushButton("OK", this);
  CancelButton = new QPushButton("Cancel", this);
  HelpButton = new QPushButton("&Help", this);
  OkButton->setDefault(true);
  OkButton->setAutoDefault(false);
  Label2->setBuddy(LocationBox);
  Label3->setBuddy(ComboBox1);

  // The location box lies over the favourites box, leaving its drop-down button free.
  auto* location = new QWidget(this);
  auto* stack = new QGridLayout(location);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(ComboBox2, 0, 0);
  stack->addWidget(LocationBox, 0, 0, Qt::AlignLeft);
  auto* top = new QHBoxLayout;
  top->addWidget(Label2);
  top->addWidget(location, 1);
  top->addWidget(TreeViewBtn);
  top->addWidget(NormViewBtn);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label3);
  bottom->addWidget(ComboBox1, 1);
  bottom->addWidget(CheckBox1);
  bottom->addStretch();
  for (QPushButton* b : {OkButton, CancelButton, HelpButton}) bottom->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(TreeFileList1, 1);
  layout->addLayout(bottom);

  TreeFileList1->OnChange = [this] { FileListChange(); };
  connect(TreeFileList1, &QListWidget::itemDoubleClicked, this, [this] { TreeFileList1ListBoxDblClick(); });
  connect(OkButton, &QPushButton::clicked, this, &TDirSelectorDialog::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(193); });
  // activated fires for a choice by the user and not for setCurrentIndex, so FileListChange can
  // move the drive box without starting another navigation.
  connect(ComboBox1, &QComboBox::activated, this, &TDirSelectorDialog::ComboBox1Change);
  connect(ComboBox2, &QComboBox::activated, this, &TDirSelectorDialog::ComboBox2Change);
  connect(CheckBox1, &QCheckBox::clicked, this, &TDirSelectorDialog::CheckBox1Click);
  connect(TreeViewBtn, &QToolButton::clicked, this, &TDirSelectorDialog::TreeViewBtnClick);
  connect(NormViewBtn, &QToolButton::clicked, this, &TDirSelectorDialog::NormViewBtnClick);
  LocationBox->installEventFilter(this);
}

void TDirSelectorDialog::showEvent(QShowEvent* event) {
  settingUp_ = false;
  QDialog::showEvent(event);
}

// Focus leaving the location box checks the typed folder. A resize holds the box 16 pixels
// narrower than the favourites box under it, 284 for 300; setting the same width again causes no
// further resize, so this settles. Both events still go on to the base class.
bool TDirSelectorDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LocationBox && event->type() == QEvent::FocusOut) LocationBoxExit();
  if (watched == LocationBox && event->type() == QEvent::Resize)
    LocationBox->setFixedWidth(std::max(0, ComboBox2->width() - 16));
  return QDialog::eventFilter(watched, event);
}

void TDirSelectorDialog::ReadSettings() {
  RegIniFile ini(kSettingsKey);
  if (style_.storeWindowPos) {
    std::string pos = ini.ReadString(kBrowserSection, "WindowPos", "");
    QRect r = geometry();
    int left = StrToIntSafe(GetField(pos, 1, std::to_string(r.left())));
    int topY = StrToIntSafe(GetField(pos, 2, std::to_string(r.top())));
    int width = StrToIntSafe(GetField(pos, 3, std::to_string(r.width())));
    int height = StrToIntSafe(GetField(pos, 4, std::to_string(r.height())));
    setGeometry(left, topY, std::max(width, 490), std::max(height, 275));
  }
  // Overrides the stored position but uses the restored size, so it has to come second. On a free
  // area of 1920 by 1080 at the origin the centre is (959, 539), and a 490 by 275 window lands at
  // (714, 402).
  if (style_.alwaysCentre || (MainWindow() && MainWindow()->AlwaysCenter())) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  TreeFileList1->ShowSystemFiles = ini.ReadBool(kBrowserSection, "ShowSystemFiles", false);
  QFont font = TreeFileList1->font();
  font.setFamily(QString::fromStdString(ini.ReadString(kBrowserSection, "FontName", font.family().toStdString())));
  int size = ini.ReadInteger(kBrowserSection, "FontSize", font.pointSize());
  // pointSize() is -1 for a font sized in pixels, and setPointSize needs a value above 0.
  if (size > 0) font.setPointSize(size);
  TreeFileList1->setFont(font);
  ComboBox2->clear();
  int count = ini.ReadInteger(kBrowserSection, "DirCount", 0);
  for (int i = 0; i < count; ++i)
    ComboBox2->addItem(QString::fromStdString(ini.ReadString(kBrowserSection, "Dir" + std::to_string(i), "")));
  if (ComboBox2->count() > 0) ComboBox2->setCurrentIndex(0);
  TreeFileList1->TreeView = ini.ReadBool(kBrowserSection, "SelTreeView", false);
  bool drives = ini.ReadBool(kBrowserSection, "ShowDrives", true);
  CheckBox1->setChecked(drives);
  // The two flags are cleared and then set anew, so the others survive. System directories are
  // added in the list view only, which is why TreeView has to be read before this point.
  int details = TreeFileList1->ListDetails & ~(ldsDrives | ldsSystemDirectories);
  if (drives) details |= ldsDrives | (TreeFileList1->TreeView ? 0 : ldsSystemDirectories);
  TreeFileList1->ListDetails = details;
  std::string normal = ini.ReadString(kBrowserSection, "NormalText", "");
  std::string colour = GetField(normal, 1, "");
  if (!colour.empty()) {
    // Stored as a device colour: red in the low byte.
    uint32_t c = static_cast<uint32_t>(StrToIntSafe(colour));
    QPalette pal = TreeFileList1->palette();
    // A stored 255 gives pure red and 16711680 (0xFF0000) pure blue.
    pal.setColor(QPalette::Text, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    TreeFileList1->setPalette(pal);
  }
  // The value is shared with the Open and Save selectors, but with none stored this dialog starts
  // from 1, not 3. Clamping keeps the cast below within 0 to 3.
  int textCase = std::clamp(ini.ReadInteger(kBrowserSection, "TextCase", 1), 0, 3);
  if (style_.namesAsTheyAre) textCase = tcNone;
  // Without listing: the caller lists once everything is set.
  bool enabled = TreeFileList1->isEnabled();
  TreeFileList1->setEnabled(false);
  TreeFileList1->SetTextCase(static_cast<TspskinTreeTextCase>(textCase));
  TreeFileList1->setEnabled(enabled);
}

// SelTreeView and ShowDrives are the same values the Open and Save selectors use, so a change here
// shows up there. The main window's adjustment comes off the rectangle: a width of 500 with an
// adjustment of 10 is written as 490.
void TDirSelectorDialog::WriteSettings() {
  RegIniFile ini(kSettingsKey);
  if (style_.storeWindowPos) {
    std::array<int, 4> adjust = MainWindow() ? MainWindow()->WindowAdjust() : std::array<int, 4>{0, 0, 0, 0};
    QRect r = geometry();
    ini.WriteString(kBrowserSection, "WindowPos",
                    std::to_string(r.left() - adjust[0]) + "," + std::to_string(r.top() - adjust[1]) + "," +
                        std::to_string(r.width() - adjust[2]) + "," + std::to_string(r.height() - adjust[3]));
  }
  ini.WriteBool(kBrowserSection, "SelTreeView", TreeFileList1->TreeView);
  ini.WriteBool(kBrowserSection, "ShowDrives", CheckBox1->isChecked());
}

// An entry carries its target as item data, which FileListChange searches and ComboBox1Change
// reads. Drives are added without data and get their own text in the loop; Root and Up already
// have theirs and are passed over.
void TDirSelectorDialog::FillDriveBox() {
  ComboBox1->clear();
  for (const DriveInfo& d : TreeFileList1->Drives) ComboBox1->addItem(QString::fromStdString(d.root));
  ComboBox1->addItem("Root", "\\");
  ComboBox1->addItem("Up", "..");
  for (int i = 0; i < ComboBox1->count(); ++i)
    if (!ComboBox1->itemData(i).isValid()) ComboBox1->setItemData(i, ComboBox1->itemText(i));
  ComboBox1->setCurrentIndex(0);
}

void TDirSelectorDialog::FileListChange() {
  const std::string& dir = TreeFileList1->Directory();
  if (dir.empty()) return;
  int at = ComboBox1->findData(QString::fromStdString(DriveRootOf(dir, TreeFileList1->Drives)));
  if (at >= 0) ComboBox1->setCurrentIndex(at);
  LocationBox->setText(QString::fromStdString(dir));
}

void TDirSelectorDialog::TreeFileList1ListBoxDblClick() {
  tspskintreefilelist* list = TreeFileList1;
  int index = list->currentRow();
  if (index < 0) return;
  char kind = list->TreeView ? list->GetTreeKind(index) : list->GetItemKind(index);
  // An item kind of 'D' outranks the tree kind, so such a row takes the first branch below and
  // starts the tree afresh at level 0.
  if (list->TreeView && list->GetItemKind(index) == 'D') kind = 'D';
  if (kind == 'D') {
    // The path is fetched before ClearItems, because index means nothing once the rows are gone.
    std::string folder = list->GetItemPath(index);
    if (list->TreeView) {
      list->ClearItems();
      list->TreeLevel = 0;
    }
    list->SetDirectory(folder);
  } else if (kind == 'E' || kind == 'F' || kind == 'G') {
    std::string folder = list->GetItemPath(index);
    if (list->TreeView && kind == 'G') list->TreeLevel = list->GetItemLevel(index) + 1;
    if (!folder.empty()) {
      list->SetDirectory(folder);
      LocationBox->setText(QString::fromStdString(list->Directory()));
    }
  }
}

// What OK does depends on the focus, since Enter triggers the default button without moving it. In
// the list it opens the current row, and in the location box it goes to the typed folder, which
// closes the dialog only if that folder was just created. With the focus elsewhere an empty
// location beeps and any other text accepts.
void TDirSelectorDialog::OkButtonClick() {
  if (TreeFileList1->hasFocus()) {
    TreeFileList1ListBoxDblClick();
  } else if (LocationBox->hasFocus()) {
    TreeFileList1->setFocus();
    if (!LocationBoxExit()) LocationBox->setFocus();
  } else if (LocationBox->text().isEmpty()) {
    WarningBeep();
  } else {
    accept();
  }
}

// Takes the list to the typed folder. True means the text was empty, was already the list's
// directory, or led to a folder the list could open; false means the focus was sent back to the
// box.
bool TDirSelectorDialog::LocationBoxExit() {
  std::string text = LocationBox->text().toStdString();
  if (text == TreeFileList1->Directory() || text.empty()) return true;
  std::string folder = HasWildcards(text) ? ExtractFolder(text) : text;
  bool creationFailed = false;
  if (!FolderExists(folder) && AskCreate) {
    if (AskYesNo(AppTitleText(), folder + "\r" + "does not exist! Do you want to create it?")) {
      // ForceFolder can report a failure through code or by throwing; both end up in code, where 0
      // means success.
      int32_t code = 0;
      try {
        ForceFolder(folder, code);
      } catch (const EInOutError& e) {
        code = e.ErrorCode;
      }
      if (code != 0) {
        AlertMessage(AppTitleText(), std::string("Unable to create directory.") + "\r\r" + IoErrorMessage(code));
        creationFailed = true;
      } else {
        // The list is moved before accept(), because SelectDirectory returns the list's directory.
        // Giving the box the same text makes a later loss of focus return at the first test.
        TreeFileList1->Refresh("*.*", folder);
        LocationBox->setText(QString::fromStdString(TreeFileList1->Directory()));
        accept();
        return true;
      }
    }
  }
  // Also reached after the user declined the creation or it failed. After a failure a message has
  // already been shown, so creationFailed holds back the second one.
  if (TreeFileList1->Refresh("*.*", folder) != 0) {
    if (!creationFailed)
      AlertMessage(AppTitleText(),
                   folder + " " + "is not a valid location!\rA location must point to an existing DOS directory.");
    LocationBox->setFocus();
    return false;
  }
  return true;
}

// A favourite whose folder is gone is passed over without a message, and the list stays where it
// is.
void TDirSelectorDialog::ComboBox2Change() {
  std::string path = PathOfFavorite(ComboBox2->currentText().toStdString());
  if (!FolderExists(path)) return;
  TreeFileList1->Refresh("", path);
}

void TDirSelectorDialog::ComboBox1Change() {
  if (settingUp_) return;
  std::string text = ComboBox1->currentData().toString().toStdString();
  tspskintreefilelist* list = TreeFileList1;
  // The tree starts over at level 0 and needs a real path: ".." becomes the folder part of the
  // current directory and "\" its drive root, with "/" if nothing is left. The list view hands the
  // data to SetDirectory unchanged.
  if (list->TreeView) {
    list->ClearItems();
    list->TreeLevel = 0;
    if (text == "..") text = ExtractFolder(list->Directory());
    if (text == "\\") text = DriveRootOf(list->Directory(), list->Drives);
    if (text.empty()) text = "/";
    list->Refresh("", text);
    return;
  }
  list->SetDirectory(text);
}

void TDirSelectorDialog::CheckBox1Click() { ShowDriveEntries(*TreeFileList1, CheckBox1->isChecked()); }

void TDirSelectorDialog::TreeViewBtnClick() {
  TreeFileList1->ClearItems();
  TreeFileList1->TreeView = true;
  NormViewBtn->setVisible(true);
  TreeViewBtn->setVisible(false);
  TreeFileList1->RebuildTree();
}

void TDirSelectorDialog::NormViewBtnClick() {
  ShowNormalView(*TreeFileList1);
  TreeViewBtn->setVisible(true);
  NormViewBtn->setVisible(false);
}

bool SelectDirectory(const std::string& caption, std::string& folder, bool askCreate, bool showHelp,
                     DirSelectorStyle style) {
  try {
    TDirSelectorDialog dialog(nullptr, style);
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.AskCreate = askCreate;
    std::string start = folder;
    if (start.empty()) {
      std::error_code ec;
      // With an error code argument current_path returns an empty path on failure instead of
      // throwing.
      start = std::filesystem::current_path(ec).string();
    }
    dialog.TreeFileList1->setEnabled(false);
    dialog.TreeFileList1->SetDirectory(start);
    dialog.TreeFileList1->setEnabled(true);
    dialog.ReadSettings();
    dialog.FillDriveBox();
    dialog.TreeViewBtn->setVisible(!dialog.TreeFileList1->TreeView);
    dialog.NormViewBtn->setVisible(dialog.TreeFileList1->TreeView);
    if (dialog.TreeFileList1->TreeView)
      dialog.TreeFileList1->RebuildTree();
    else
      dialog.TreeFileList1->Reload();
    dialog.HelpButton->setVisible(showHelp);
    // finished is emitted for OK and Cancel alike, so the view and drive choices are kept even
    // when no folder is picked.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog] { dialog.WriteSettings(); });
    bool ok = dialog.exec() == QDialog::Accepted;
    // The caller's folder is replaced on acceptance alone, and by the list's directory rather than
    // the text in the location box.
    if (ok) folder = dialog.TreeFileList1->Directory();
    return ok;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}
