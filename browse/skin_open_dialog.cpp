/*
 * Runs the open, save and choose-a-folder windows. Execute creates a form, seeds it from the
 * component's fields, runs it, and copies the result and the window's settings back. Inside the
 * form, FileList holds the current folder, and the folder box follows it through folderChanged.
 * Typing, Enter and the buttons lead either to another folder or mask, or to ResultText being set
 * and the form accepted. ResultText has to be set before accept, since Execute reads it once the
 * form has closed.
 */
#include "browse/skin_open_dialog.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "browse/folder_scan.h"
#include "common/dialog_background.h"
#include "common/message_boxes.h"
#include "common/shared_helpers.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

// Takes the parts in pairs: "Cursors|*.cur|Icons|*.ico" gives two entries. A last part without a
// partner is dropped, and an empty filter gives no entries.
std::vector<TspFilterEntry> ParseDialogFilter(const QString& filter) {
  std::vector<TspFilterEntry> entries;
  QStringList parts = filter.split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

namespace {

// The error_code overload reports failure instead of throwing, so a path that cannot be examined
// counts as no folder. IsFile works the same way.
bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

QToolButton* ToolButton(QWidget* parent, QStyle::StandardPixmap glyph, const char* name, const char* hint, int width) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(parent->style()->standardIcon(glyph));
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setFixedSize(width, 25);
  return button;
}

}  // namespace

// Stacks the tool bar, the list and the bottom strip in a layout. The controls on EPanel1 have
// fixed positions instead, and LayoutBottom adjusts them whenever the window is resized.
TspOpenDlgForm::TspOpenDlgForm(bool saveMode, QWidget* parent) : QDialog(parent), saveMode_(saveMode) {
  setObjectName("spOpenDlgForm");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  ToolPanel = new QFrame(this);
  ToolPanel->setObjectName("toolpanel");
  ToolPanel->setFixedHeight(25);
  auto* tools = new QHBoxLayout(ToolPanel);
  tools->setContentsMargins(0, 0, 0, 0);
  tools->setSpacing(0);
  tools->addSpacing(10);
  LookInLabel = new QLabel("Look in: ", ToolPanel);
  tools->addWidget(LookInLabel);
  FolderCombo = new QComboBox(ToolPanel);
  FolderCombo->setObjectName("FolderCombo");
  FolderCombo->setMinimumWidth(190);
  FolderCombo->setMaxVisibleItems(10);
  tools->addWidget(FolderCombo, 1);
  BackButton = ToolButton(ToolPanel, QStyle::SP_ArrowBack, "SP_BACK", "Go To Last Folder Visited", 27);
  UpButton = ToolButton(ToolPanel, QStyle::SP_FileDialogToParent, "SP_UP", "Up One Level", 27);
  NewFolderButton = ToolButton(ToolPanel, QStyle::SP_FileDialogNewFolder, "SP_NEWFOLDER", "Create New Folder", 27);
  ViewMenuButton = ToolButton(ToolPanel, QStyle::SP_FileDialogListView, "SP_LVSTYLE", "View Menu", 37);
  tools->addWidget(BackButton);
  tools->addWidget(UpButton);
  tools->addWidget(NewFolderButton);
  tools->addSpacing(10);
  tools->addWidget(ViewMenuButton);
  ViewMenu = new QMenu(ViewMenuButton);
  // The group is exclusive, so checking one view style unchecks the previous one.
  auto* group = new QActionGroup(ViewMenu);
  const char* styles[] = {"Large icons", "Small icons", "List", "Details"};
  for (int i = 0; i < 4; ++i) {
    ViewItems[i] = ViewMenu->addAction(styles[i]);
    ViewItems[i]->setCheckable(true);
    group->addAction(ViewItems[i]);
    // The position in the menu is the style number handed to the list, so the order of the four
    // names matters.
    connect(ViewItems[i], &QAction::triggered, this, [this, i] { SetViewStyle(i); });
  }
  ViewMenuButton->setMenu(ViewMenu);
  ViewMenuButton->setPopupMode(QToolButton::InstantPopup);
  outer->addWidget(ToolPanel);

  CentralArea = new QWidget(this);
  auto* central = new QHBoxLayout(CentralArea);
  central->setContentsMargins(0, 0, 0, 0);
  FileList = new TspShellListView(CentralArea);
  central->addWidget(FileList);
  outer->addWidget(CentralArea, 1);

  BottomFrame = new QFrame(this);
  BottomFrame->setFrameShape(QFrame::Panel);
  BottomFrame->setFrameShadow(QFrame::Sunken);
  BottomFrame->setFixedHeight(70);
  auto* bottom = new QVBoxLayout(BottomFrame);
  bottom->setContentsMargins(0, 0, 0, 0);
  EPanel1 = new TEPanel(BottomFrame);
  EPanel1->setObjectName("EPanel1");
  bottom->addWidget(EPanel1);
  outer->addWidget(BottomFrame);
  EBackImage1 = new TEBackImage(this);
  EBackImage1->hide();

  NameLabel = new QLabel("File name:", EPanel1);
  NameLabel->move(10, 10);
  NameEdit = new QLineEdit(EPanel1);
  NameEdit->setObjectName("NameEdit");
  NameEdit->setGeometry(70, 8, 280, 21);
  TypeLabel = new QLabel("File type:", EPanel1);
  TypeLabel->move(10, 40);
  FilterBox = new QComboBox(EPanel1);
  FilterBox->setObjectName("FilterBox");
  FilterBox->setGeometry(70, 36, 280, 21);
  OpenButton = new QPushButton(saveMode_ ? "&Save" : "&Open", EPanel1);
  OpenButton->setGeometry(370, 6, 87, 25);
  CancelButton = new QPushButton("Cancel", EPanel1);
  CancelButton->setGeometry(370, 34, 87, 25);
  // Enter is handled where it is pressed (name edit, list), never by a default button.
  OpenButton->setAutoDefault(false);
  CancelButton->setAutoDefault(false);
  // The filter sees Enter and Escape before the line edit does.
  NameEdit->installEventFilter(this);
  NameEdit->setFocus();

  connect(FileList, &TspShellListView::folderChanged, this, &TspOpenDlgForm::FillFolderCombo);
  // activated fires for the user's choice alone, so refilling the box does not navigate. The full
  // path is in the item data, because the visible text is only an indented folder name.
  connect(FolderCombo, &QComboBox::activated, this,
          [this](int index) { FileList->SetFolder(FolderCombo->itemData(index).toString().toStdString()); });
  connect(BackButton, &QToolButton::clicked, FileList, &TspShellListView::Back);
  connect(UpButton, &QToolButton::clicked, FileList, &TspShellListView::Up);
  connect(NewFolderButton, &QToolButton::clicked, this, &TspOpenDlgForm::CreateNewFolder);
  connect(FileList, &TspShellListView::selectionChanged, this, [this] { SelectionChanged(); });
  // An activated item is taken as it is, without the checks in AcceptFile.
  connect(FileList, &TspShellListView::itemActivated, this, [this](const QString& path) {
    ResultText = path.toStdString();
    accept();
  });
  connect(FileList, &TspShellListView::enterPressed, this, [this] {
    std::string selected = FileList->SelectedPath();
    // When choosing a folder, Enter does not open the highlighted one but goes on to AcceptFile,
    // which takes the folder being listed.
    if (IsFolder(selected) && !dirSelection_)
      FileList->SetFolder(selected);
    else if (!selected.empty())
      AcceptFile();
  });
  connect(FilterBox, &QComboBox::currentIndexChanged, this, [this] { FileList->SetMask(CurrentMask()); });
  connect(OpenButton, &QPushButton::clicked, this, &TspOpenDlgForm::AcceptFile);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Choosing a folder needs neither a name nor a file type, so those controls are hidden along with
// the files.
void TspOpenDlgForm::SetDirSelection(bool dirSelection) {
  dirSelection_ = dirSelection;
  FileList->SetFoldersOnly(dirSelection);
  for (QWidget* w : {static_cast<QWidget*>(NameLabel), static_cast<QWidget*>(NameEdit),
                     static_cast<QWidget*>(TypeLabel), static_cast<QWidget*>(FilterBox)})
    w->setVisible(!dirSelection);
}

void TspOpenDlgForm::SetFilter(const QString& filter, int index) {
  filters_ = ParseDialogFilter(filter);
  QSignalBlocker block(FilterBox);
  FilterBox->clear();
  for (const TspFilterEntry& entry : filters_) FilterBox->addItem(entry.Description);
  // index counts from 1: with three entries, 3 selects row 2, while 0 or 4 falls back to row 0.
  if (!filters_.empty()) FilterBox->setCurrentIndex(index >= 1 && index <= int(filters_.size()) ? index - 1 : 0);
  // The filter box is blocked above, so its handler does not run and the mask has to be passed on
  // here.
  FileList->SetMask(CurrentMask());
}

QString TspOpenDlgForm::CurrentMask() const {
  int index = FilterBox->currentIndex();
  // Without a usable filter entry the list shows everything.
  if (index < 0 || index >= int(filters_.size())) return "*";
  return filters_[index].Mask;
}

void TspOpenDlgForm::SetViewStyle(int style) {
  FileList->SetViewStyle(style);
  // The mark follows the style the list reports after the change, not the one asked for.
  ViewItems[FileList->ViewStyle()]->setChecked(true);
}

// Rebuilds the box as the path from the root down. For "/usr/share/icons" the rows are "/", "usr",
// "share" and "icons", indented by 0, 2, 4 and 6 spaces, with the last one current.
void TspOpenDlgForm::FillFolderCombo(const QString& folder) {
  QSignalBlocker block(FolderCombo);
  FolderCombo->clear();
  std::vector<fs::path> chain;
  for (fs::path p(folder.toStdString()); !p.empty(); p = p.parent_path()) {
    chain.push_back(p);
    // The root is its own parent, so without this test the loop would never end.
    if (p == p.parent_path()) break;
  }
  for (int i = int(chain.size()) - 1, depth = 0; i >= 0; --i, ++depth) {
    QString name = QString::fromStdString(chain[i].filename().string());
    // The root has no file name part, so its whole path is shown.
    if (name.isEmpty()) name = QString::fromStdString(chain[i].string());
    FolderCombo->addItem(QString(depth * 2, ' ') + name, QString::fromStdString(chain[i].string()));
  }
  FolderCombo->setCurrentIndex(FolderCombo->count() - 1);
}

// Text starting with a slash is taken as a full path; anything else is relative to the listed
// folder.
std::string TspOpenDlgForm::TypedPath() const {
  std::string text = NameEdit->text().toStdString();
  if (!text.empty() && text[0] == '/') return text;
  return JoinPath(FileList->Folder(), text);
}

void TspOpenDlgForm::SelectionChanged() {
  std::string selected = FileList->SelectedPath();
  // Selecting a folder, or nothing, leaves the typed name alone.
  if (selected.empty() || IsFolder(selected)) return;
  NameEdit->setText(QString::fromStdString(fs::path(selected).filename().string()));
}

// Decides what OK means in three modes: folder choice first, then saving, then opening. Where no
// result can be taken, the window stays open.
void TspOpenDlgForm::AcceptFile() {
  if (dirSelection_) {
    // The result is the folder whose contents are listed, whatever is highlighted in it.
    if (IsFolder(FileList->Folder())) {
      ResultText = FileList->Folder();
      accept();
    }
    return;
  }
  QString typed = NameEdit->text();
  if (saveMode_) {
    // The file itself need not exist yet. An empty name, or a '*' anywhere in the joined path,
    // ends the attempt without a message.
    if (!typed.isEmpty() && JoinPath(FileList->Folder(), typed.toStdString()).find('*') == std::string::npos) {
      // A typed path names its own folder; one that is not there is no place to save in.
      const std::string folder = fs::path(TypedPath()).parent_path().string();
      if (!folder.empty() && !IsFolder(folder)) {
        AlertMessage("Invalid Location",
                     folder + " " + "is not a valid location!\rA location must point to an existing DOS directory.");
        return;
      }
      ResultText = TypedPath();
      accept();
    }
    return;
  }
  // A name typed over the selection is what the user means.
  std::string selected = FileList->SelectedPath();
  std::string path = selected;
  // With "a.cur" selected, an edit still reading "a.cur" keeps the selected path, while "b.cur"
  // switches to the typed one. With no selection, the typed name is used.
  if (!typed.isEmpty() && (selected.empty() || fs::path(selected).filename().string() != typed.toStdString()))
    path = TypedPath();
  if (path.empty()) return;
  if (IsFolder(path)) {
    FileList->SetFolder(path);
    // Otherwise the folder's name would be taken as a typed file name at the next attempt.
    NameEdit->clear();
    return;
  }
  // A file in a folder without read permission, or one of its own, is named rather than
  // passed over in silence; a name that is simply not there stays as it was.
  const int error = ReadError(path);
  // A missing file passes this test, then fails IsFile below, which clears the result and keeps
  // the window open.
  if (error != 0 && error != ENOENT) {
    AlertMessage("File Not Read", CannotReadText(path, error));
    ResultText.clear();
    return;
  }
  if (IsFile(path)) {
    ResultText = path;
    accept();
  } else {
    ResultText.clear();
  }
}

// Enter in the name edit has three outcomes: a '*' sets the mask, a path to a folder opens it, and
// anything else goes to AcceptFile.
void TspOpenDlgForm::NameEditEnter() {
  QString text = NameEdit->text();
  if (text.contains('*')) {
    // "folder/*.ani" opens the folder and lists by the mask, as each alone would.
    const int slash = text.lastIndexOf('/');
    if (slash >= 0) {
      std::string folder = text.left(slash + 1).toStdString();
      // The text up to the slash is never empty here, so reading its first character is valid.
      folder = folder[0] == '/' ? folder : JoinPath(FileList->Folder(), folder);
      // Leaving before the edit and the mask are touched keeps the typed text when the folder
      // cannot be opened.
      if (!IsFolder(folder) || !FileList->SetFolder(folder)) return;
      text = text.mid(slash + 1);
      NameEdit->setText(text);
    }
    // A typed mask replaces the one from the filter box until another filter entry is chosen.
    FileList->SetMask(text);
    return;
  }
  // Saving does not look for folders in AcceptFile, so a typed "ani/old" naming a folder must be
  // opened here.
  if (text.contains('/') && IsFolder(TypedPath())) {
    FileList->SetFolder(TypedPath());
    NameEdit->clear();
    return;
  }
  AcceptFile();
}

void TspOpenDlgForm::CreateNewFolder() {
  std::string folder = JoinPath(FileList->Folder(), "New Folder");
  std::error_code ec;
  // If "New Folder" is already there, nothing is created and no numbered name is tried.
  if (!fs::exists(folder, ec)) FileList->MakeFolder("New Folder");
}

void TspOpenDlgForm::LayoutBottom() {
  // At a width of 470 the buttons move to 360, and the edit at 70 gets 360 - 70 - 10 = 280. Narrow
  // windows stop at 20.
  int left = width() - 110;
  OpenButton->move(left, OpenButton->y());
  CancelButton->move(left, CancelButton->y());
  int editWidth = std::max(20, left - NameEdit->x() - 10);
  NameEdit->resize(editWidth, NameEdit->height());
  FilterBox->resize(editWidth, FilterBox->height());
}

void TspOpenDlgForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutBottom();
}

void TspOpenDlgForm::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to the control that has the focus; it never closes the window by itself.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

bool TspOpenDlgForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == NameEdit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      NameEditEnter();
      // Returning true ends the event here, so neither the line edit nor the dialog handles the
      // key again.
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

TspSkinOpenDialog::TspSkinOpenDialog(QObject* parent) : QObject(parent) {}

TspSkinSaveDialog::TspSkinSaveDialog(QObject* parent) : TspSkinOpenDialog(parent) {
  Title = "Save file";
  // Execute passes this flag to the form through CreateForm, so it must be set before the window
  // is built.
  IsSaveDialog = true;
}

// The caller owns the returned form.
TspOpenDlgForm* TspSkinOpenDialog::CreateForm(QWidget* parent) { return new TspOpenDlgForm(IsSaveDialog, parent); }

// Opens the starting folder and returns the text for the name edit. "/usr/share/a.cur" opens
// "/usr/share" and returns "a.cur". If that folder cannot be opened, InitialDir and then the
// program folder are tried, and FileName is returned whole.
QString TspSkinOpenDialog::StartFolder(TspOpenDlgForm& form) const {
  fs::path path(FileName);
  if (FileName.find('/') != std::string::npos && form.FileList->SetFolder(path.parent_path().string()))
    return QString::fromStdString(path.filename().string());
  if (!IsFolder(InitialDir) || !form.FileList->SetFolder(InitialDir)) form.FileList->SetFolder(ProgramFolder());
  return QString::fromStdString(FileName);
}

bool TspSkinOpenDialog::Execute(QWidget* parent) {
  std::unique_ptr<TspOpenDlgForm> form(CreateForm(parent));
  form->setWindowTitle(Title);
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  if (CtrlSkinData && !CtrlSkinData->Empty()) form->setStyleSheet(CtrlSkinData->StyleSheet());
  if (AlphaBlend) form->setWindowOpacity(AlphaBlendValue / 255.0);
  form->setFont(QFont(DefaultFontName, -1));
  form->SetViewStyle(ViewStyle);
  form->ResultText = FileName;
  if (LoadBackgroundFile(bkg_, form->EBackImage1)) form->EPanel1->SetBackImage(form->EBackImage1);
  form->SetDirSelection(DirSelection);
  form->NameEdit->setText(StartFolder(*form));
  form->FileList->SetMultiSelection(MultiSelection);
  form->SetFilter(Filter, FilterIndex);
  form->resize(SkinnedClientSize(DialogWidth, DialogHeight, DefaultClientSize(), SkinData.data()));
  // Runs after the form has been seeded, so changes made here are not overwritten by the steps
  // above.
  BeforeShow(*form);
  // The first entry takes the keyboard focus (not the selection) once the folder is listed.
  TspShellListView* list = form->FileList;
  auto focusFirst = [list] {
    QAbstractItemView* view = list->CurrentView();
    if (list->ItemCount() > 0 && !view->currentIndex().isValid())
      view->selectionModel()->setCurrentIndex(list->Model()->index(0, 0, view->rootIndex()),
                                              QItemSelectionModel::NoUpdate);
  };
  // A listing may finish later, so the focus step is both connected and run once right away. It
  // does nothing while the list is empty or an item is already current.
  QObject::connect(list, &TspShellListView::listingDone, form.get(), focusFirst);
  focusFirst();
  list->CurrentView()->setFocus();
  bool accepted = RunForm(*form) == QDialog::Accepted;
  // Filter, size and view style are kept after Cancel too. Adding 1 returns to counting from 1,
  // and an empty filter box gives 0.
  FilterIndex = form->FilterBox->currentIndex() + 1;
  DialogWidth = form->width();
  DialogHeight = form->height();
  ViewStyle = form->FileList->ViewStyle();
  // Called on either outcome while the form still exists, so its controls can still be read.
  AfterClose(*form, accepted);
  if (!accepted) return false;
  FileName = form->ResultText;
  Files = form->FileList->SelectedPaths();
  // A name typed with nothing selected still yields one entry; a folder choice may leave the list
  // empty.
  if (Files.empty() && !DirSelection) Files.push_back(FileName);
  return true;
}

bool ExecuteWithMainWindowLook(TspSkinOpenDialog& dialog, int& viewStyle, QWidget* parent) {
  const std::string background = BackgroundPictureCopy();
  dialog.SetBkg(background);
  dialog.ViewStyle = viewStyle;
  const bool accepted = dialog.Execute(parent);
  // Read back without checking accepted, because Execute updates the style after Cancel as well.
  viewStyle = dialog.ViewStyle;
  // The window deletes the copy once it has loaded it; this covers a window that never did.
  std::error_code ec;
  // The file has usually gone by now; the error code lets that pass without an exception.
  if (!background.empty()) fs::remove(background, ec);
  return accepted;
}
