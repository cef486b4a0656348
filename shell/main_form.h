#pragma once
// The program's frame window: menus, the upper tool bar and the tool box, the MDI area that
// holds the document windows, the settings that live between runs, and the start-up and
// shut-down sequence.
//
// The document commands are not built here: the command layer installs them with SetCommand
// and fills the OpenImageFile and NewFile hooks. A menu item without an installed command
// stays visible but disabled.

#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/app_palette.h"
#include "formats/clipart_list.h"
#include "paint/soft3d.h"
#include "platform/pixels.h"
#include "shell/menu_state.h"
#include "shell/settings.h"
#include "shell/skin_data.h"

class FrameArrivalWatch;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QTimer;
class QToolButton;
class TBitmap32;
class TCoolBar;
class TEBackImage;
class TMRUFileList;
class TToolBox;
class DocumentWindow;
class MainWindowServices;
class TOptionPanels;
class TColorBar;
class TBrushControls;
class TClipartControls;
class TUseHTMLHelp;

class TMainForm : public QMainWindow, public MainSettings {
  Q_OBJECT
 public:
  // argv as the program received it (argv[0] the program); the files among it are opened at
  // the first activation.
  explicit TMainForm(std::vector<std::string> argv = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The one main window of the program (null before it is made and after it is gone).
  static TMainForm* Instance();

  // ---- Seams the document commands fill in.
  using OpenImageFileHook =
      std::function<void(TMainForm&, const std::string& fileName, const std::vector<int>& indices)>;
  using NewFileHook =
      std::function<QWidget*(TMainForm&, const std::string& name, int width, int height, int depthIndex, int kind)>;
  void SetOpenImageFileHook(OpenImageFileHook hook) { openImageFileHook_ = std::move(hook); }
  void SetNewFileHook(NewFileHook hook) { newFileHook_ = std::move(hook); }
  // Opens a file as a new document window. indices: the image-index list (entry 0 the icon
  // number of an icon library or executable, -1 for the icon picker). Without an installed
  // open routine each file gets a message saying it cannot be opened yet.
  virtual void OpenImageFile(const std::string& fileName, const std::vector<int>& indices);
  // Makes a new document window; null when the document commands are not installed.
  virtual QWidget* NewFile(const std::string& name, int width, int height, int depthIndex, int kind);
  // prefix + the lowest number from 1 that no open document window has as its caption.
  std::string GetNewName(const std::string& prefix) const;

  // ---- Menu items by their names ("Save1", "Undo2", ...).
  QAction* MenuItem(const QString& name) const;
  QMenu* Menu(const QString& name) const;
  // Adds an item to a menu, disabled until its command is installed. An item built for
  // another item's command (the New button's menu repeats File > New) runs that command:
  // installing either name installs it for both.
  QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut = {},
                   bool checkable = false, const QString& command = {});
  // Installs the handler of an item and makes it available; items the shell handles itself
  // are available from the start.
  void SetCommand(const QString& name, std::function<void()> handler);
  bool CommandAvailable(const QString& name) const;
  // Runs an item's handler; failures are shown to the user.
  void RunCommand(const QString& name);
  // What a menu item, its shortcut or an upper button runs: the handler, when the menu state
  // rules allow the item at this moment (its enabled state may lag behind a change).
  void TriggerCommand(const QString& name);
  // Whether the command is installed and the menu state rules allow the item now.
  bool CommandAllowed(const QString& name) const;

  // ---- Document windows.
  QMdiArea* MDIArea() const { return MDIArea_; }
  int MDIChildCount() const;
  DocumentWindow* ActiveDocument() const;
  std::vector<DocumentWindow*> DocumentWindows() const;

  // ---- Lifecycle handlers (run by the window's own events; public for the tests).
  void FormCreate();
  // Makes the clip-art list's first image from the clip-art library.
  void LoadClipart();
  void FormActivate();
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();

  // ---- Settings.
  void LoadSettings();
  void SaveSettings();
  void DeleteOldTempFiles();
  void RunUserTool(QAction* item);
  std::string getdatadir() const;

  // ---- Bars and menus.
  void SetButtonBar(int size);
  void UpdateToolButtons();
  void ShowToolLists();
  // Brings every menu item and upper button in step with the menu state rules. It runs
  // whenever something the rules read changes (a document made, opened, changed, saved or
  // closed, another window active, the tool, the clipboard) and not only when a menu opens:
  // Qt ignores the shortcut of a disabled item, so Ctrl+S must not wait for the File menu.
  void RefreshCommandStates();
  // The same once the events queued now have run: for bursts of changes (installing the
  // commands) and for changes whose consequences arrive later (a tool's option panels).
  void ScheduleCommandStates();
  // While one lives, refreshes are gathered into one made as the last of them ends: opening or
  // making a document refreshes at every step of building its window, and only the window
  // as built is of interest.
  class CommandStatesHold {
   public:
    explicit CommandStatesHold(TMainForm& form);
    ~CommandStatesHold();
    CommandStatesHold(const CommandStatesHold&) = delete;
    CommandStatesHold& operator=(const CommandStatesHold&) = delete;

   private:
    QPointer<TMainForm> form_;
  };
  // A top-level menu opens.
  void MenuBarMainMenuItemClick();
  void Window1Click();
  void Options1Click();
  void FileSelector1Click();
  void ToolBar2Click();
  void AutoHideToolBar1Click();
  void MFPanel1MouseEnter();
  void Left1Click();
  void Right1Click();
  void EPanel4Resize();
  void Restore1Click();
  // Options > "Set Preferences...".
  void SetPreferences1Click();
  void ShowGrid1Click();
  // The inputs of the menu state rules as the window sees them now. The clipboard is asked only
  // when askClipboard and a command whose rule reads it is installed (else clip is false).
  MenuStateInputs CurrentMenuInputs(bool askClipboard = true) const;
  // Whether the clipboard holds a bitmap; replaceable for tests.
  std::function<bool()> ClipboardHasBitmap;

  // ---- Fields other parts of the program read and write.
  std::vector<std::string> Arguments;
  bool Trace = false;
  int DialogBackPictureIndex = 21;
  int ToolBarBackPictureIndex = 26;
  std::unique_ptr<TBitmap32> ScratchBitmap;
  bool FirstActivation = true;
  int UntitledCounter = 1;
  int StampFlowRate = 1;
  bool StampContinuousFlow = false, StampUseTablet = false;
  int StampSelectMode = 0;
  bool StampReplaceRightColor = false, StampWhileIdle = false;
  int StampImageIndex = 0;
  // The clip-art stamp's images, made from the icons of the clip-art library.
  TClipartList Bitmap32List2;
  bool PlaceStampRequest = false;
  QPoint StampPoint;  // where the clip-art tool placed its last image
  // The main timer's tick: the animation step, the auto-scroll or the clip-art flow of the
  // active document, whichever applies first.
  void Timer1Timer();
  bool LeftTransparent = false, RightTransparent = false, LeftInverted = false, RightInverted = false;
  bool DontSaveSettings = false;
  bool SkinMenuOpen = false;
  bool DownloadCancelled = false;  // the download progress window's Cancel
  std::string BrushTipFile;
  std::array<int, 4> WindowAdjust{0, 0, 0, 0};
  std::string ViewersDir;
  std::string ImageProgramPath;  // the resolved sibling editor
  std::string CursorLibraryFile;
  std::array<TColor32, 8> RecentColors{};
  ::PaletteEntries MainPaletteEntries{};  // the main window's palette-entry table
  bool PaletteLoaded = false;             // "Default.pal" was read at start

  // The interface skin and the tool panels' background picture (bound to by the panels of
  // the shared dialogs).
  TSkinData spSkinData1;
  TEBackImage* EBackImage1 = nullptr;
  QPixmap DialogBackPicture() const { return spSkinData1.Picture(DialogBackPictureIndex); }
  // Loads an interface skin and applies it to the program; an empty name loads the built-in
  // look. False (the look as it was) when the file cannot be read as a skin.
  bool LoadInterfaceSkin(const std::string& fileName);
  // The tool bars' background from the skin (none on a display of 256 colours or with
  // Plain); the tool panels' background follows.
  void ApplyToolBarBackgrounds();
  // Puts every document window into the maximised state after a new one was maximised.
  void RefreshMDIChildren();
  // Shows the help page of a context number in the help window (the index when the number
  // has no page of its own).
  void ShowHelpContext(int context);
  // Where every help request goes; its window closes with the main window.
  std::unique_ptr<TUseHTMLHelp> HTMLHelp;

  // ---- Windows of other parts shown at the first activation, installed by them.
  // The tips window: shown with "Show Tips at Startup" preset; returns the box's new state.
  std::function<bool(TMainForm&, bool showTips)> TipsWindowHook;
  // The create-icon assistant: shows it with its start-up box preset, stores the box's state
  // back and returns true on OK with the chosen size mask and source picture.
  struct AssistantChoice {
    uint32_t sizeMask = 0;
    std::string sourceImage;
  };
  std::function<bool(TMainForm&, bool& showAtStartup, AssistantChoice& choice)> CreateIconAssistantHook;
  // Builds the assistant's document from a size mask: one multi-resolution icon holding an
  // image for every chosen size and depth. Null (and nothing else done) when no size was
  // chosen or the document commands are not installed.
  QWidget* BuildAssistantDocument(const AssistantChoice& choice);

  // Components named as other parts of the program know them.
  TCoolBar* CoolBar1 = nullptr;
  TCoolBar* CoolBar2 = nullptr;
  QWidget* EPanel7 = nullptr;  // file and edit buttons
  QWidget* EPanel4 = nullptr;  // pen and font bar
  QWidget* EPanel9 = nullptr;  // tool option panels
  QWidget* EPanel2 = nullptr;  // tool buttons
  QWidget* EPanel3 = nullptr;  // colour bar
  QWidget* EPanel1 = nullptr;  // preview
  QFrame* MFPanel1 = nullptr;  // the edge strip beside the tool box
  QWidget* CutPanel = nullptr;
  std::array<QToolButton*, 12> ToolButtons{};  // ToolButton1 .. ToolButton12
  // The commands the upper buttons run, as their "command" properties name them.
  QSet<QString> upperButtonCommands_;
  QToolButton* ToolButton(int n) const { return n >= 1 && n <= 12 ? ToolButtons[n - 1] : nullptr; }
  QFrame* Bevel1 = nullptr;
  QFrame* Bevel2 = nullptr;
  std::map<QString, QToolButton*> ToolBoxButtons;  // DrawingTool, NeedleTool, ..., PointerTool
  std::vector<QToolButton*> ToolListButtons;       // SpeedButton6 .. SpeedButton20
  TToolBox* ToolBox = nullptr;                     // the behaviour of those buttons and menus
  QComboBox* edit2 = nullptr;                      // paint with image
  QComboBox* edit3 = nullptr;                      // fill with image
  QComboBox* listbox1 = nullptr;                   // clip-art files
  QPlainTextEdit* Memo1 = nullptr;                 // hidden: the installer script being compiled
  QComboBox* ComboBox2 = nullptr;                  // recent colours
  QLineEdit* Edit7 = nullptr;                      // line width
  QStatusBar* spSkinStatusBar1 = nullptr;
  QTimer* Timer1 = nullptr;
  TMRUFileList* MRUFileList1 = nullptr;  // images
  TMRUFileList* MRUFileList2 = nullptr;  // icon libraries and resource files

  // The option rows of the tool bar and the colour bar.
  TOptionPanels* OptionPanels = nullptr;
  TColorBar* ColorBar = nullptr;
  TBrushControls* BrushControls = nullptr;
  TClipartControls* ClipartControls = nullptr;

  // The software 3D renderer, hidden and never shown: the 3D Object tool's shapes and their
  // re-renders draw with it, and its BeforeFlip takes each picture into the active document's
  // 3D drawing layer.
  TGMP GMP1;
  void GMP1BeforeFlip(TCanvas& back);

  // The settings defaults that depend on the program's place and the window as built.
  SettingsDefaults Defaults() const;
  // Tests point the program folder elsewhere.
  std::string ProgramDir;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildFrame();
  void SetUpGMP1();
  void BuildMenus();
  void BuildUpperButtons();
  void BuildToolBox();
  void BuildToolPanels();
  QMenu* AddMenu(QMenu* parent, const char* name, const QString& caption);
  std::map<QString, std::function<void()>> handlers_;
  void ApplyEnabled(const QString& name, bool enabled);
  // The menu state rules over the window as it is now; the items the rules leave alone when
  // no document is active keep their state.
  MenuState CurrentMenuState() const;
  void ApplyButtonStates(const MenuState& st);
  bool statesScheduled_ = false;
  int statesHeld_ = 0;
  bool statesPending_ = false;
  // Disables each submenu under menu that has no enabled item, and enables it again once it
  // has one and the rules allow it.
  void RefreshSubmenus(QMenu* menu);
  void ApplySettingsToWindow();
  void GatherSettingsFromWindow();
  // The window's left, top, width and height with its frame, as the Window setting keeps them.
  std::array<int, 4> OuterRect() const;
  void SetOuterRect(const std::array<int, 4>& r);
  // Puts the window where its settings place it, as far as its frame is known, wholly on the
  // screen; a window that was moved or sized since the settings were read stays as it is.
  void PlaceFromSettings();
  // The stored rectangle applied with the frame known now, then the whole frame on the screen.
  void PlaceStoredRect();
  // The offsets between the window as placed and the stored rectangle (the first activation).
  void ComputeWindowAdjust();
  std::array<int, 4> storedOuter_{0, 0, 0, 0};
  QRect placedGeometry_;
  bool placedFromSettings_ = false;
  bool windowAdjustComputed_ = false;
  // Places the window again once, when the window manager tells the frame after the show.
  std::unique_ptr<FrameArrivalWatch> frameWatch_;
  void LoadInterfaceCursors();
  void LoadUserTools();
  void ApplyCoolBar1Layout();
  // The pen and option bands are shown while a document window is open.
  void ShowOptionBands();
  bool optionBandsPlaced_ = false;
  void ApplyCoolBar2Layout();
  void OpenCommandLineFiles();
  void ShowCreateIconAssistant();
  void AlignToolBox(bool left);
  void TraceStep(const char* text);
  QWidget* Central_ = nullptr;
  QMdiArea* MDIArea_ = nullptr;
  std::map<QString, QAction*> items_;
  std::map<QString, QString> commandOf_;  // items that run another item's command
  QString CommandOf(const QString& item) const;
  // Every item is recorded here, so that the items of a command are found without asking each
  // item for its command as every one of the ~190 commands goes in at start.
  void RecordItem(const QString& name, QAction* action);
  std::multimap<QString, QAction*> itemsOfCommand_;
  std::map<QString, QMenu*> menus_;
  std::set<QString> available_;
  std::vector<QAction*> userTools_;
  OpenImageFileHook openImageFileHook_;
  NewFileHook newFileHook_;
  std::unique_ptr<MainWindowServices> services_;
  bool created_ = false;
  bool destroyed_ = false;
  bool toolBoxLeft_ = false;
  bool resizingPanels_ = false;
  // A follow-up of the document windows' coming and going is posted and not yet run.
  bool windowsChangePending_ = false;
};

// The create-icon assistant's size mask walked into images: bit k stands for size number
// k div 5 (64, 48, 32, 24, 16, 8 ...) and depth index 4 - (k mod 5).
struct AssistantImage {
  int size;
  int depthIndex;
};
std::vector<AssistantImage> AssistantImagesOfMask(uint32_t mask);
