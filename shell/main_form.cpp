#include "shell/main_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "browse/library_form.h"
#include "browse/selector_dialog.h"
#include "common/epanel.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/message_boxes.h"
#include "common/modal_stacking.h"
#include "common/palette_files.h"
#include "common/shared_helpers.h"
#include "paint/bitmap32.h"
#include "platform/binary_file.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "shell/clipart_controls.h"
#include "shell/cool_bar.h"
#include "shell/document_window.h"
#include "shell/handover.h"
#include "shell/html_help.h"
#include "shell/mru_file_list.h"
#include "shell/screen_cursors.h"
#include "shell/temp_files.h"
#include "shell/window_placement.h"

namespace fs = std::filesystem;

namespace {

TMainForm* g_mainForm = nullptr;

// How long the window manager may take to tell the frame it will give the main window.
constexpr int kFrameAnswerLimitMs = 2000;

// What the shared dialogs take from the main window.
class TMainFormServices : public MainWindowServices {
 public:
  explicit TMainFormServices(TMainForm& form) : form_(form) {}
  std::string AppTitle() const override { return kAppTitle; }
  int DialogBackPictureIndex() const override { return form_.DialogBackPictureIndex; }
  QImage SkinPicture(int index) const override { return form_.spSkinData1.Picture(index).toImage(); }
  TEBackImage* EBackImage1() const override { return form_.EBackImage1; }
  QColor WorkspaceColor() const override {
    const uint32_t c = static_cast<uint32_t>(form_.bkColor);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  }
  // The grey of the workspace behind the document windows as the program is built.
  QColor DefaultWorkspaceColor() const override { return QColor(171, 171, 171); }
  void ShowHelpContext(int context) override { form_.ShowHelpContext(context); }
  TClipartList* ClipartList() override { return &form_.Bitmap32List2; }
  int StampImageIndex() const override { return form_.StampImageIndex; }
  StampSettings Stamp() const override {
    return {form_.StampFlowRate,  form_.StampSelectMode,     form_.StampReplaceRightColor,
            form_.StampWhileIdle, form_.StampContinuousFlow, form_.StampUseTablet};
  }
  void SetStamp(const StampSettings& v) override {
    form_.StampFlowRate = v.FlowRate;
    form_.StampSelectMode = v.SelectMode;
    form_.StampReplaceRightColor = v.ReplaceRightColor;
    form_.StampWhileIdle = v.WhileIdle;
    form_.StampContinuousFlow = v.ContinuousFlow;
    form_.StampUseTablet = v.UseTablet;
  }
  void ClearBrushSelection() override {
    if (form_.listbox1 != nullptr) form_.listbox1->setCurrentIndex(-1);
  }
  int ShowClipartLibrary(QWidget* parent) override {
    TLibraryForm library(parent != nullptr ? parent : &form_);
    const int result = library.exec();
    // Edit opens the library itself as a document.
    if (result == 3) form_.OpenImageFile(library.LibraryFile, {});
    return result;
  }
  bool AlwaysCenter() const override { return form_.AlwaysCenter; }
  std::array<int, 4> WindowAdjust() const override { return form_.WindowAdjust; }
  bool UseMFStyle() const override { return form_.UseMFStyle; }
  QImage ActiveDocumentImage() const override {
    const DocumentWindow* document = form_.ActiveDocument();
    return document ? document->CanvasImage() : QImage();
  }
  int WinFileView() const override { return form_.winfileview; }
  void SetWinFileView(int style) override { form_.winfileview = style; }
  std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& filter,
                                            const std::string& initialDir) override {
    if (!form_.UseMFStyle) return std::nullopt;
    TOpenSelectorDialog dialog(&form_);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.Filter = filter;
    dialog.InitialDir = initialDir;
    dialog.MultiSelect = false;
    if (dialog.exec() != QDialog::Accepted) return std::string();
    return dialog.FileList;
  }

 private:
  TMainForm& form_;
};

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

}  // namespace

TMainForm* TMainForm::Instance() { return g_mainForm; }

TMainForm::TMainForm(std::vector<std::string> argv, QWidget* parent) : QMainWindow(parent), Arguments(std::move(argv)) {
  g_mainForm = this;
  setObjectName("MainForm");
  setWindowTitle("Tessarine");
  setMinimumSize(640, 480);  // the frame is not usable smaller
  resize(800, 600);
  ProgramDir = ProgramFolder();
  Trace = StartSwitchOf(Arguments) == StartSwitch::Trace;
  // Names are taken against the folder the program was started in, as a later start hands
  // its names over: the files open under their full names (caption, Save in place), and the
  // dialogs that move the process's folder before they are opened do not matter.
  const std::string startFolder = QDir::currentPath().toStdString();
  for (size_t i = 1; i < Arguments.size(); ++i) Arguments[i] = AbsoluteArgument(Arguments[i], startFolder);
  ClipboardHasBitmap = [] {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
  };
  // Dialogs the user must answer come above the assistant and the other stay-on-top windows.
  new TModalStacking(this);
  BuildFrame();
  // Hidden: it holds the installer script the distribution command compiles.
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->hide();
  BuildMenus();
  BuildToolPanels();
  EBackImage1 = new TEBackImage(this);
  EBackImage1->setObjectName("EBackImage1");
  EBackImage1->hide();
  HTMLHelp = std::make_unique<TUseHTMLHelp>(JoinFsPath(ProgramDir, TUseHTMLHelp::kHelpFolder));
  services_ = std::make_unique<TMainFormServices>(*this);
  SetMainWindowServices(services_.get());
  SetUpGMP1();
  FormCreate();
}

TMainForm::~TMainForm() {
  // Document windows still open go away with the MDI area after this body has run; their going
  // must not reach handlers of this half-destroyed form.
  if (MDIArea_) MDIArea_->disconnect(this);
  FormDestroy();
  bool callHelp = false;
  HTMLHelp->HelpHandler(TUseHTMLHelp::HELP_QUIT, {}, callHelp);
  if (MainWindow() == services_.get()) SetMainWindowServices(nullptr);
  if (g_mainForm == this) g_mainForm = nullptr;
}

void TMainForm::RefreshMDIChildren() {
  for (QMdiSubWindow* sub : MDIArea_->subWindowList()) sub->showMaximized();
}

void TMainForm::ShowHelpContext(int context) {
  bool callHelp = false;
  HTMLHelp->HelpHandler(TUseHTMLHelp::HELP_CONTEXT, context, callHelp);
}

// ---------------------------------------------------------------- seams

void TMainForm::OpenImageFile(const std::string& fileName, const std::vector<int>& indices) {
  if (openImageFileHook_) {
    CommandStatesHold hold(*this);
    openImageFileHook_(*this, fileName, indices);
    return;
  }
  // Names that are not files are ignored, as the open routine does.
  if (!FileExists(fileName)) return;
  AlertMessage("Open", "Cannot open " + fileName + ":\r\rdocument windows are not available in this build.");
}

QWidget* TMainForm::NewFile(const std::string& name, int width, int height, int depthIndex, int kind) {
  if (!newFileHook_) return nullptr;
  CommandStatesHold hold(*this);
  return newFileHook_(*this, name, width, height, depthIndex, kind);
}

std::string TMainForm::GetNewName(const std::string& prefix) const {
  std::set<QString> captions;
  for (DocumentWindow* d : DocumentWindows()) captions.insert(d->DocumentCaption());
  for (int n = 1;; ++n) {
    std::string name = prefix + std::to_string(n);
    if (!captions.count(QString::fromStdString(name))) return name;
  }
}

QAction* TMainForm::MenuItem(const QString& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

QMenu* TMainForm::Menu(const QString& name) const {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

QString TMainForm::CommandOf(const QString& item) const {
  auto it = commandOf_.find(item);
  return it == commandOf_.end() ? item : it->second;
}

void TMainForm::RecordItem(const QString& name, QAction* action) {
  QAction*& slot = items_[name];
  if (slot)  // a name given again: its earlier item is no longer reached through it
    for (auto it = itemsOfCommand_.begin(); it != itemsOfCommand_.end(); ++it)
      if (it->second == slot) {
        itemsOfCommand_.erase(it);
        break;
      }
  slot = action;
  itemsOfCommand_.emplace(CommandOf(name), action);
}

void TMainForm::SetCommand(const QString& name, std::function<void()> handler) {
  const QString command = CommandOf(name);
  available_.insert(command);
  handlers_[command] = std::move(handler);
  for (auto [it, end] = itemsOfCommand_.equal_range(command); it != end; ++it) it->second->setEnabled(true);
  // A button changes only when its own command goes in, or one that decides whether the
  // clipboard is asked; the rest waits for the rules below, as the menu items do.
  const bool button = upperButtonCommands_.contains(command);
  if (button || ClipboardCommands().count(command.toStdString()) != 0) UpdateToolButtons();
  // The rules decide once the commands installed together are all in.
  ScheduleCommandStates();
}

bool TMainForm::CommandAvailable(const QString& name) const { return available_.count(CommandOf(name)) != 0; }

void TMainForm::RunCommand(const QString& name) {
  auto it = handlers_.find(CommandOf(name));
  if (it == handlers_.end() || !it->second) return;
  try {
    it->second();
  } catch (...) {
    ShowExceptionMessage(std::current_exception());
  }
}

// ---------------------------------------------------------------- documents

int TMainForm::MDIChildCount() const { return MDIArea_ ? static_cast<int>(MDIArea_->subWindowList().size()) : 0; }

DocumentWindow* TMainForm::ActiveDocument() const {
  if (!MDIArea_) return nullptr;
  QMdiSubWindow* sub = MDIArea_->currentSubWindow();
  if (!sub) return nullptr;
  return dynamic_cast<DocumentWindow*>(sub->widget());
}

std::vector<DocumentWindow*> TMainForm::DocumentWindows() const {
  std::vector<DocumentWindow*> docs;
  if (!MDIArea_) return docs;
  for (QMdiSubWindow* sub : MDIArea_->subWindowList())
    if (auto* d = dynamic_cast<DocumentWindow*>(sub->widget())) docs.push_back(d);
  return docs;
}

// ---------------------------------------------------------------- lifecycle

void TMainForm::TraceStep(const char* text) {
  if (Trace) Messages().Alert("", text);
}

SettingsDefaults TMainForm::Defaults() const {
  SettingsDefaults d;
  d.programFolder = ProgramDir;
  d.dataFolder = getdatadir();
  d.tempFolder = UserTempFolder();
  QColor base = palette().color(QPalette::Base);  // the colour of the memo boxes
  d.memoColor = static_cast<int32_t>(base.red() | (base.green() << 8) | (base.blue() << 16));
  if (CoolBar1 && CoolBar1->BandCount() == 3)
    for (int i = 0; i < 3; ++i) d.bandWidths[i] = CoolBar1->Bands(i).control->width();
  if (CoolBar2 && CoolBar2->BandCount() == 3)
    for (int i = 0; i < 3; ++i) d.bandHeights[i] = CoolBar2->Bands(i).control->height();
  return d;
}

std::string TMainForm::getdatadir() const { return GetDataDir(); }

// A settings file that could not be used is said once, at start, naming the file and what
// became of it; a damaged one is moved aside at once, so the name given is where it is.
static void TellSettingsFileState(Registry& store) {
  switch (store.State()) {
    case Registry::FileState::Fine:
      return;
    case Registry::FileState::Damaged: {
      std::string kept;
      try {
        store.KeepDamagedFileAside();
        kept = "The damaged file is kept as\r" + store.DamagedCopy();
      } catch (const std::exception& e) {
        kept = "The damaged file could not be kept aside: " + std::string(e.what());
      }
      AlertMessage("Settings Reset", "The settings file\r" + store.File() +
                                         "\ris damaged, so Tessarine starts with its default settings.\r" + kept);
      return;
    }
    case Registry::FileState::Unreadable:
      AlertMessage("Settings Not Read", "The settings file\r" + store.File() + "\rcannot be read (" +
                                            store.UnreadableReason() +
                                            "). Tessarine starts with its default settings,\r"
                                            "and changes to them are not saved in this session.");
      return;
  }
}

void TMainForm::FormCreate() {
  TraceStep("Creating Main Window");
  DialogBackPictureIndex = 21;
  ToolBarBackPictureIndex = 26;
  ScratchBitmap = std::make_unique<TBitmap32>();
  ScratchBitmap->SetSize(2, 2);
  LeftTransparent = RightTransparent = LeftInverted = RightInverted = false;
  for (const char* name : {"NewFavicon1", "New1ImageFavicon1", "New2ImageFavicon1", "New4ImageFavicon1",
                           "New2ImageFavicon2", "New4ImageFavicon2", "N21", "N22"})
    if (QAction* a = MenuItem(name)) a->setVisible(true);
  TraceStep("check Windows version");
  // Pen tablets reach the program as tablet events of the window system: no context to open.
  TraceStep("Checking for Tablet");
  DontSaveSettings = false;
  if (DisplayBitsPerPixel() <= 8)
    AlertMessage("Warning",
                 "Tessarine has detected that your system is set to use only\r"
                 "256 (8 bit) colors. In order for Tessarine to operate correctly\r"
                 "your system must be configured for at least 64k (15 bit) color.");
  MainSettings::SetDefaults(Defaults());
  std::exception_ptr failure;
  try {
    UntitledCounter = 1;
    qApp->installEventFilter(this);  // the auto-hide hook sees every mouse move
    StampFlowRate = 1;
    TraceStep("Enable Gif Support");
    TraceStep("loading Cursors");
    RegisterInterfaceCursors();
    QDir clipArt(QString::fromStdString(JoinPath(ProgramDir, "ClipArt")));
    TraceStep("loading ClipArt");
    if (clipArt.exists())
      for (const QFileInfo& f : clipArt.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (f.suffix().compare("bmp", Qt::CaseInsensitive) == 0) listbox1->addItem(f.absoluteFilePath());
    FirstActivation = true;
    LineWidth = 1;
    StampImageIndex = 0;
    MRUFileList1->LoadFromRegistry();
    MRUFileList2->LoadFromRegistry();
    TraceStep("loading Defaults");
  } catch (...) {
    failure = std::current_exception();
  }
  // The settings are read even when a step above failed.
  LoadSettings();
  TellSettingsFileState(Registry::User());
  // The user's own default palette ("Set Default Palette") comes before the shipped one.
  std::string palette = DefaultPaletteFileToLoad(ProgramDir);
  PaletteLoaded = false;
  if (!palette.empty()) {
    try {
      const std::string damage = LoadPaletteFile(palette);
      if (AppPalette()) {
        MainPaletteEntries = AppPalette()->entries;
        PaletteLoaded = true;
      }
      if (!damage.empty()) AlertMessage("Error", damage);
    } catch (...) {
      ShowExceptionMessage(std::current_exception());
    }
  }
  if (failure) {
    ShowExceptionMessage(failure);
  }
  LoadClipart();
  try {
    NumberedFileNameFrom(TempDir, "bmp", BrushTipFile, 99990);
  } catch (...) {
    BrushTipFile.clear();
  }
  DeleteOldTempFiles();
  // A save killed with the program (or a crash) leaves a hidden temporary file beside its
  // target; the folders the program knows of are cleared of them now, not at their next save.
  std::vector<std::string> recent = MRUFileList1->Items();
  recent.insert(recent.end(), MRUFileList2->Items().begin(), MRUFileList2->Items().end());
  RemoveStaleTemporaryFiles(KnownSaveFolders(recent, {ImageDir, SaveImageDir}));
  // Interface skin.
  if (DisplayBitsPerPixel() <= 8 || Plain) {
    Plain = true;
    CoolBar1->SetBackgroundBitmap({});
    CoolBar2->SetBackgroundBitmap({});
  } else if (FileExists(interfaceskin) && LoadInterfaceSkin(interfaceskin)) {
    if (ToolBarBackPictureIndex > 0) {
      CoolBar1->SetBackgroundBitmap(spSkinData1.Picture(ToolBarBackPictureIndex));
      CoolBar2->SetBackgroundBitmap(spSkinData1.Picture(ToolBarBackPictureIndex));
    }
  }
  EBackImage1->SetPicture(CoolBar1->BackgroundBitmap().toImage());
  created_ = true;
}

bool TMainForm::LoadInterfaceSkin(const std::string& fileName) {
  if (fileName.empty()) {
    spSkinData1 = TSkinData();
    qApp->setStyleSheet(QString());
    ToolBarBackPictureIndex = 26;
    DialogBackPictureIndex = kBuiltInDialogPictureIndex;
    return true;
  }
  TSkinData skin;
  if (!FileExists(fileName) || !skin.LoadFromFile(fileName)) return false;
  spSkinData1 = skin;
  // A skin without a style sheet takes back the one of the skin before it.
  qApp->setStyleSheet(spSkinData1.StyleSheet());
  ToolBarBackPictureIndex = spSkinData1.PictureIndex("BACKGROUND.BMP");
  DialogBackPictureIndex = spSkinData1.PictureIndex("MASCOT.BMP");
  return true;
}

void TMainForm::ApplyToolBarBackgrounds() {
  if (DisplayBitsPerPixel() <= 8 || Plain) {
    CoolBar1->SetBackgroundBitmap({});
    CoolBar2->SetBackgroundBitmap({});
  } else if (ToolBarBackPictureIndex > 0 && !spSkinData1.Picture(ToolBarBackPictureIndex).isNull()) {
    CoolBar1->SetBackgroundBitmap(spSkinData1.Picture(ToolBarBackPictureIndex));
    CoolBar2->SetBackgroundBitmap(spSkinData1.Picture(ToolBarBackPictureIndex));
  }
  EBackImage1->SetPicture(CoolBar1->BackgroundBitmap().toImage());
  CoolBar1->update();
  CoolBar2->update();
}

void TMainForm::FormShow() {
  // The spinners and the font sample take the workspace colour once the option panels exist.
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!placedFromSettings_) PlaceFromSettings();
  if (FirstActivation) {
    FormShow();
    // The first activation follows the first show; some window systems never activate an
    // off-screen window, so it is not left to the activation event alone.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
  }
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    RefreshCommandStates();
    FormActivate();
  }
}

void TMainForm::OpenCommandLineFiles() {
  for (size_t i = 1; i < Arguments.size(); ++i) {
    const std::string& argument = Arguments[i];
    // A file whose own name holds a comma is opened whole.
    FileArgument fa = FileExists(argument) ? FileArgument{argument, -1} : ParseFileArgument(argument);
    std::vector<int> indices(101, 0);
    indices[0] = fa.iconIndex;
    try {
      OpenImageFile(fa.fileName, indices);
    } catch (...) {
      ShowExceptionMessage(std::current_exception());
    }
  }
}

void TMainForm::FormActivate() {
  if (!FirstActivation || !created_) return;
  FirstActivation = false;
  OpenCommandLineFiles();
  if (ShowTips && TipsWindowHook) ShowTips = TipsWindowHook(*this, ShowTips);
  QWidget* assistantDocument = nullptr;
  if (ShowCreateIcon && CreateIconAssistantHook) {
    AssistantChoice choice;
    bool show = ShowCreateIcon;
    if (CreateIconAssistantHook(*this, show, choice)) assistantDocument = BuildAssistantDocument(choice);
    ShowCreateIcon = show;
  }
  ComputeWindowAdjust();
  bool anyMaximized = false;
  for (QMdiSubWindow* sub : MDIArea_->subWindowList()) anyMaximized |= sub->isMaximized();
  if (MaxImage || anyMaximized) {
    for (QMdiSubWindow* sub : MDIArea_->subWindowList()) {
      try {
        sub->showNormal();
      } catch (...) {
        ShowExceptionMessage(std::current_exception());
      }
    }
    if (assistantDocument) {
      for (QMdiSubWindow* sub : MDIArea_->subWindowList())
        if (sub->widget() == assistantDocument) sub->showMaximized();
      RefreshMDIChildren();
    } else if (MaxImage && MDIArea_->activeSubWindow()) {
      // The last file named on the command line opens full screen, as File > Open does.
      MDIArea_->activeSubWindow()->showMaximized();
      RefreshMDIChildren();
    }
  }
}

QWidget* TMainForm::BuildAssistantDocument(const AssistantChoice& choice) {
  // No size chosen: no document, and nothing after the walk has a document to work on.
  std::vector<AssistantImage> images = AssistantImagesOfMask(choice.sizeMask);
  if (images.empty()) return nullptr;
  QWidget* window = nullptr;
  DocumentWindow* doc = nullptr;
  int lastDepth = images.front().depthIndex;
  try {
    for (const AssistantImage& image : images) {
      if (!window) {
        window = NewFile(GetNewName("Favicon "), image.size, image.size, image.depthIndex, 2);
        if (!window) return nullptr;
        doc = dynamic_cast<DocumentWindow*>(window);
      } else if (doc) {
        doc->NewImageOfDepth(image.size, image.size, image.depthIndex);
      }
      lastDepth = image.depthIndex;
    }
  } catch (...) {
    // A failure ends the walk; what was made is kept.
  }
  if (doc) {
    try {
      doc->FinishAssistantDocument(lastDepth, choice.sourceImage);
    } catch (...) {
      ShowExceptionMessage(std::current_exception());
    }
  }
  return window;
}

bool TMainForm::FormCloseQuery() {
  MRUFileList1->SaveToRegistry();
  MRUFileList2->SaveToRegistry();
  return true;
}

void TMainForm::FormClose() { SaveSettings(); }

void TMainForm::closeEvent(QCloseEvent* event) {
  // Every document is asked about before any of them closes, so that Cancel on one keeps
  // all of them, and the program, open.
  const std::vector<DocumentWindow*> docs = DocumentWindows();
  for (DocumentWindow* d : docs)
    if (!d->QueryClose()) {
      event->ignore();
      return;
    }
  for (DocumentWindow* d : docs) d->SetCloseAnswered(true);
  MDIArea_->closeAllSubWindows();
  if (!MDIArea_->subWindowList().isEmpty()) {
    for (DocumentWindow* d : DocumentWindows()) d->SetCloseAnswered(false);
    event->ignore();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TMainForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  qApp->removeEventFilter(this);
  ScratchBitmap.reset();
  DeleteOldTempFiles();
  unsetCursor();
}

void TMainForm::DeleteOldTempFiles() { ::DeleteOldTempFiles(TempDir, ViewersDir); }

// ---------------------------------------------------------------- settings

void TMainForm::LoadUserTools() {
  for (QAction* a : userTools_) {
    Menu("Tools1")->removeAction(a);
    a->deleteLater();
  }
  userTools_.clear();
  Registry& store = Registry::User();
  if (!store.KeyExists(kToolsKey)) return;
  QMenu* tools = Menu("Tools1");
  for (const std::string& name : store.GetValueNames(kToolsKey)) {
    auto* item = new QAction(QString::fromStdString(name), tools);
    connect(item, &QAction::triggered, this, [this, item] { RunUserTool(item); });
    QList<QAction*> actions = tools->actions();
    tools->insertAction(actions.size() > 1 ? actions[1] : nullptr, item);
    userTools_.push_back(item);
  }
}

void TMainForm::RunUserTool(QAction* item) {
  std::string name = UserToolName(item->text().toStdString());
  std::string program;
  Registry& store = Registry::User();
  if (store.KeyExists(kToolsKey)) program = store.ReadString(kToolsKey, name).value_or("");
  if (!StartUserProgram(program))
    AlertMessage("Error in running",
                 "Unable to run " + name + "!\r\rThe program file " + program + " may be missing or corrupted.");
}

void TMainForm::LoadClipart() {
  // The first icon of the clip-art library is the stamp's first image.
  RegIniFile ini(kCompanyKey);
  const std::string library = ClipartLibraryFile(ini.ReadString(kSettingsSection, "LibraryFile", ""), ProgramDir);
  TClipartColors colors;
  colors.Palette = AppPalette().get();
  colors.ScreenColors = ScreenColors();
  LoadClipartFromLibrary(Bitmap32List2, StampImageIndex, library, 0, true, colors);
  // The tool box's preview holds it (shown once the clip-art tool is chosen).
  if (ClipartControls && StampImageIndex >= 0 && size_t(StampImageIndex) < Bitmap32List2.size()) {
    ClipartControls->StampLayer = Bitmap32List2[size_t(StampImageIndex)].Bitmap;
    ClipartControls->StampLayer.OnChange = nullptr;
  }
}

void TMainForm::LoadSettings() {
  try {
    LoadUserTools();
    RegIniFile ini(kCompanyKey);
    ReadMainSettings(ini, *this);
    // The window rectangle: a missing field keeps the current value. The window system's
    // window is made now, so that where it tells the frame early the inside is sized at once.
    create();
    std::array<int, 4> current = OuterRect();
    std::array<int, 4> r{};
    for (int i = 0; i < 4; ++i) r[i] = StrToIntSafe(GetField(Window, i + 1, std::to_string(current[i])));
    storedOuter_ = r;
    SetOuterRect(r);
    if (AlwaysCenter) {
      if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
      }
    }
    placedGeometry_ = geometry();
    ApplySettingsToWindow();
    ImageProgramPath = ResolveImageProgram(ini, ImageProgram, ProgramDir);
    ResolveSettingsFolders(*this, Defaults(), ViewersDir);
    ApplyCoolBar1Layout();
    ApplyCoolBar2Layout();
    LoadInterfaceCursors();
    if (ClipartControls) ClipartControls->loadclipart();
  } catch (...) {
    ShowExceptionMessage(std::current_exception());
  }
}

std::array<int, 4> TMainForm::OuterRect() const {
  const QRect outer = geometry().marginsAdded(FrameMarginsOf(*this));
  return {outer.x(), outer.y(), outer.width(), outer.height()};
}

void TMainForm::SetOuterRect(const std::array<int, 4>& r) {
  // The stored rectangle counts the frame (title bar and borders), so a window stored as large
  // as the screen keeps its status bar on it; the inside is what the frame leaves. A frame the
  // window system has not told yet counts as none, and the window is placed again once it is.
  const QMargins frame = FrameMarginsOf(*this);
  setGeometry(QRect(r[0], r[1], r[2], r[3]).marginsRemoved(frame));
}

void TMainForm::PlaceStoredRect() {
  SetOuterRect(storedOuter_);
  if (AlwaysCenter) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      const QMargins frame = FrameMarginsOf(*this);
      QRect outer = geometry().marginsAdded(frame);
      outer.moveTopLeft(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
      setGeometry(outer.marginsRemoved(frame));
    }
  }
  KeepOnScreen(*this);
}

void TMainForm::PlaceFromSettings() {
  placedFromSettings_ = true;
  if (!created_ || geometry() != placedGeometry_) return;
  // Under X the window manager frames the window only once it is mapped. Asked now, before the
  // map, it tells the frame it will give, and the window is mapped at once where it belongs:
  // one layout and one paint. The answer comes in milliseconds; the limit only bounds a
  // window manager that offers the question and never answers it.
  if (windowHandle() && !windowHandle()->isVisible()) AnnounceFrameBeforeMap(*this, kFrameAnswerLimitMs);
  PlaceStoredRect();
  // Where the frame could not be learnt before the map, the frame counted now is none: without
  // placing it again once it comes the frame would stand past the screen's edge, and the
  // rectangle stored at the end would be the inside grown by the frame at every start. An
  // activation that has already taken the window's offsets takes them again.
  frameWatch_ = std::make_unique<FrameArrivalWatch>(*this, [this] {
    PlaceStoredRect();
    if (windowAdjustComputed_) ComputeWindowAdjust();
  });
  frameWatch_->Start();
}

void TMainForm::ComputeWindowAdjust() {
  const std::array<int, 4> current = OuterRect();
  for (int i = 0; i < 4; ++i) {
    std::string field = GetField(Window, i + 1, std::to_string(current[i]));
    WindowAdjust[i] = current[i] - StrToIntSafe(field);
  }
  windowAdjustComputed_ = true;
}

void TMainForm::ApplySettingsToWindow() {
  auto check = [this](const char* name, bool on) {
    if (QAction* a = MenuItem(name)) a->setChecked(on);
  };
  check("WindowsStyle1", !UseMFStyle);
  check("EnhancedStyle1", UseMFStyle);
  check("ShowGrid1", ShowGrid);
  check("AutoCrop1", AutoCrop);
  check("UndoOn1", UndoOn);
  check("AntiAliasRotation1", AntiAlias);
  check("SmoothEdges1", SmoothEdges);
  Edit7->setText(QString::number(LineWidth));
  check("DisplayToolLists1", DisplayToolList);
  ShowToolLists();
  check("DrawfromCenter1", DrawfromCenter);
  check("AutoHideToolBar1", AutoHide);
  SetButtonBar(ButtonBar);
  static const char* dithers[] = {"None1", "Burkes1", "Bayer1", "Floyd1", "Median1"};
  int item = DitherItemOf(Dithermethod);
  for (int i = 0; i < 5; ++i) check(dithers[i], i == item);
  RecentColors = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                  0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  ComboBox2->clear();
  ComboBox2->addItems({"A", "A"});
  ComboBox2->setCurrentIndex(0);
  AlignToolBox(AlignBarLeft);
  MRUFileList1->SetMaximum(MaxMru);
  MRUFileList2->SetMaximum(MaxMru);
  edit2->clear();
  edit3->clear();
  for (const std::string& m : MRU) {
    edit2->addItem(QString::fromStdString(m));
    edit3->addItem(QString::fromStdString(m));
  }
  edit2->insertItem(0, "Use current image");
  edit3->insertItem(0, "Use current image");
  edit3->setCurrentIndex(0);
  if (MaxImage) AutoResize = false;
}

void TMainForm::ApplyCoolBar1Layout() {
  std::array<QWidget*, 3> panels{EPanel7, EPanel4, EPanel9};
  for (int i = 0; i < 3; ++i) CoolBar1->SetBandVisible(i, false);
  optionBandsPlaced_ = false;
  for (int i = 0; i < 3; ++i) CoolBar1->SetBandBreak(i, Panel123Break[i]);
  std::array<int, 3> order{};
  if (!PanelOrderOf(Panel1Index, order)) return;  // every band stays hidden
  CoolBar1->SetBandControls({panels[order[0]], panels[order[1]], panels[order[2]]});
  for (int i = 0; i < 3; ++i) {
    panels[i]->resize(std::max(PanelWidths[i], 8), panels[i]->height());
  }
  CoolBar1->SetBandVisible(EPanel7, true);
  optionBandsPlaced_ = true;
  ShowOptionBands();
}

void TMainForm::ShowOptionBands() {
  // A layout that placed nothing keeps every band hidden.
  if (!optionBandsPlaced_ || !CoolBar1) return;
  const bool open = MDIChildCount() > 0;
  CoolBar1->SetBandVisible(EPanel4, open);
  CoolBar1->SetBandVisible(EPanel9, open);
}

void TMainForm::ApplyCoolBar2Layout() {
  std::array<QWidget*, 3> panels{EPanel2, EPanel3, EPanel1};
  for (int i = 0; i < 3; ++i) CoolBar2->SetBandBreak(i, Panel456Break[i]);
  std::array<int, 3> order{};
  if (!PanelOrderOf(Panel2Index, order)) return;
  CoolBar2->SetBandControls({panels[order[0]], panels[order[1]], panels[order[2]]});
  for (int i = 0; i < 3; ++i) panels[i]->resize(panels[i]->width(), std::max(PanelHeights[i], 8));
}

void TMainForm::LoadInterfaceCursors() {
  CursorLibraryFile = ResolveCursorLibrary(InterfaceCursors, ProgramDir);
  if (!FileExists(CursorLibraryFile)) return;
  std::unique_ptr<CursorLibrary> library = OpenCursorLibrary(CursorLibraryFile);
  if (!library) return;
  // Decoded from memory: a copy through a temporary file cost a synced write per cursor on
  // every start.
  for (int n = 0; n < 10; ++n) LoadScreenCursorBytes(InterfaceCursorId(n), LibraryCursorBytes(*library, Cursor[n]));
}

void TMainForm::GatherSettingsFromWindow() {
  auto checked = [this](const char* name) {
    QAction* a = MenuItem(name);
    return a && a->isChecked();
  };
  std::array<int, 4> current = OuterRect();
  Window.clear();
  for (int i = 0; i < 4; ++i) Window += (i ? "," : "") + std::to_string(current[i] - WindowAdjust[i]);
  UseMFStyle = checked("EnhancedStyle1");
  ShowGrid = checked("ShowGrid1");
  AutoCrop = checked("AutoCrop1");
  UndoOn = checked("UndoOn1");
  SmoothEdges = checked("SmoothEdges1");
  DisplayToolList = checked("DisplayToolLists1");
  DrawfromCenter = checked("DrawfromCenter1");
  AutoHide = checked("AutoHideToolBar1");
  AlignBarLeft = toolBoxLeft_;
  ButtonBar = ButtonBarToWrite(checked("Large1"));
  int dither = 0;
  static const char* dithers[] = {"Burkes1", "Bayer1", "Floyd1", "Median1"};
  for (int i = 0; i < 4 && !dither; ++i)
    if (checked(dithers[i])) dither = i + 1;
  Dithermethod = DithermethodToWrite(dither);
  MaxMru = MRUFileList1->Maximum();
  MRU.clear();
  for (int i = 1; i < edit2->count(); ++i) MRU.push_back(edit2->itemText(i).toStdString());
  auto order = [](TCoolBar* bar, const std::array<QWidget*, 3>& panels) {
    std::array<int, 3> o{0, 1, 2};
    for (int band = 0; band < 3; ++band)
      for (int p = 0; p < 3; ++p)
        if (bar->Bands(band).control == panels[p]) o[band] = p;
    return o;
  };
  std::array<QWidget*, 3> upper{EPanel7, EPanel4, EPanel9};
  std::array<QWidget*, 3> box{EPanel2, EPanel3, EPanel1};
  // An index that placed nothing is kept, so the bars stay as the user left them.
  std::array<int, 3> unused{};
  if (PanelOrderOf(Panel1Index, unused)) Panel1Index = PanelIndexOf(order(CoolBar1, upper));
  if (PanelOrderOf(Panel2Index, unused)) Panel2Index = PanelIndexOf(order(CoolBar2, box));
  for (int i = 0; i < 3; ++i) {
    Panel123Break[i] = CoolBar1->Bands(i).Break;
    Panel456Break[i] = CoolBar2->Bands(i).Break;
  }
}

void TMainForm::SaveSettings() {
  MRUFileList1->SaveToRegistry();
  MRUFileList2->SaveToRegistry();
  if (DontSaveSettings) {
    try {
      Registry::User().Flush();
    } catch (...) {
      ShowExceptionMessage(std::current_exception());
    }
    return;
  }
  try {
    GatherSettingsFromWindow();
    RegIniFile ini(kCompanyKey);
    WriteMainSettings(ini, *this);
    ini.Flush();
  } catch (...) {
    // Settings that cannot be written are lost with this run; the user is told so.
    ShowExceptionMessage(std::current_exception());
  }
}

std::vector<AssistantImage> AssistantImagesOfMask(uint32_t mask) {
  std::vector<AssistantImage> images;
  int size = 64, depth = 4;
  for (int bit = 0; bit < 32 && (mask >> bit) != 0; ++bit) {
    if (mask & (1u << bit)) images.push_back({size, depth});
    if (--depth < 0) {
      depth = 4;
      size -= size > 32 ? 16 : 8;
      if (size <= 0) break;
    }
  }
  return images;
}
