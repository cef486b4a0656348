#pragma once
// What the shared dialogs take from the main window: the application title, the skin's
// picture list with the index of the picture dialogs show, the shared background picture
// their panels tile, and the help file. The main window implements this and installs itself
// at creation; until then (and in tools without a main window) MainWindow() is null and the
// dialogs show without skin pictures or background.

#include <QColor>
#include <QImage>
#include <array>
#include <optional>
#include <string>

#include "formats/clipart_list.h"

class TEBackImage;
class QWidget;

class MainWindowServices {
 public:
  virtual ~MainWindowServices() = default;
  // The application title ("Tessarine " once the program has started).
  virtual std::string AppTitle() const = 0;
  // Index into the skin's picture list of the picture dialogs show beside their texts.
  virtual int DialogBackPictureIndex() const = 0;
  // A copy of the skin's picture at index; a null image when the skin has no such entry.
  virtual QImage SkinPicture(int index) const = 0;
  // The main window's background picture (EBackImage1); may be null.
  virtual TEBackImage* EBackImage1() const = 0;
  // Opens the help file at a context number.
  virtual void ShowHelpContext(int context) = 0;
  // The clip-art stamp's images (Bitmap32List2) and the index of the current one; null
  // without a main window that keeps them.
  virtual TClipartList* ClipartList() { return nullptr; }
  virtual int StampImageIndex() const { return 0; }
  // Dialogs that keep their own rectangle centre themselves instead when this is set.
  virtual bool AlwaysCenter() const { return false; }
  // What stored dialog rectangles are kept relative to: left, top, width, height.
  virtual std::array<int, 4> WindowAdjust() const { return {0, 0, 0, 0}; }

  // ---- The clip-art stamp's settings and its library window ----
  // The six values of the stamp tool's settings dialog.
  struct StampSettings {
    int FlowRate = 1;    // 1 (fastest) .. 40
    int SelectMode = 0;  // 0 random, 1 in order
    bool ReplaceRightColor = false;
    bool WhileIdle = false;
    bool ContinuousFlow = false;
    bool UseTablet = false;
  };
  virtual StampSettings Stamp() const { return {}; }
  virtual void SetStamp(const StampSettings&) {}
  // A pen tablet is attached (its option is offered only then).
  virtual bool TabletPresent() const { return false; }
  // Takes the selection off the brush list once clip art was chosen for the stamp.
  virtual void ClearBrushSelection() {}
  // Shows the clip-art library window modally over parent and returns its result: 1 OK (the
  // clip-art list holds the chosen icons), 2 Cancel, 3 Edit (the library was opened as a
  // document).
  virtual int ShowClipartLibrary(QWidget* /*parent*/) { return 2; }

  // --- The program's own Open selector, for windows below the browsing dialogs ---
  // With "Enhanced Style" on, asks through the program's own Open selector: the chosen path,
  // or an empty string when cancelled. nullopt when the main window has no selector of its
  // own to offer (the style is off, or no selector is installed): the caller then shows the
  // Qt file dialog. filter lists "Description|*.A *.B" entries separated by ";".
  virtual std::optional<std::string> ChooseOpenFile(const std::string& /*title*/, const std::string& /*filter*/,
                                                    const std::string& /*initialDir*/) {
    return std::nullopt;
  }

  // The file selectors: whether the program's own Open and Save selectors stand in for the
  // plain dialogs (Options > File Selector > "Enhanced Style"), and the panel colour their
  // preview pane and column header are painted in (invalid: the dialog's own).
  virtual bool UseMFStyle() const { return false; }
  // The picture of the active document window (its canvas); null without one.
  virtual QImage ActiveDocumentImage() const { return {}; }
  virtual QColor Memo1Color() const { return {}; }
  // The workspace colour the user set (bkColor) and the main window's own workspace colour
  // before any setting; invalid where no main window keeps them.
  virtual QColor WorkspaceColor() const { return {}; }
  virtual QColor DefaultWorkspaceColor() const { return {}; }

  // The file list's view the skinned file dialogs open with (WinFileView: 0 large icons,
  // 1 small icons, 2 list, 3 details) and where an accepted dialog leaves the user's choice.
  virtual int WinFileView() const { return 2; }
  virtual void SetWinFileView(int /*style*/) {}
};

MainWindowServices* MainWindow();
// Installs the main window (not owned); nullptr removes it again.
void SetMainWindowServices(MainWindowServices* services);

// The skin picture dialogs show, or a null image without main window or picture.
QImage DialogBackPicture();
// Opens help at a context number when a main window is installed.
void ShowHelpContext(int context);
