#pragma once
// File > Print (Ctrl+P). The command lives with the document commands: it makes the paper
// white for the time the page layout window is open, so that the transparent pixels of the
// active document print white, and restores it afterwards. The layout window itself belongs
// to the publishing side, which installs it through this small interface.

#include <QString>
#include <functional>
#include <memory>

class TMainForm;

// What the command needs of the page layout window.
class TPageLayoutWindow {
 public:
  virtual ~TPageLayoutWindow() = default;
  // The active document's file name without its folder: the "Print:" line and the job title.
  virtual void SetDocumentName(const QString& name) = 0;
  // Shows the window modally; its result.
  virtual int Execute() = 0;
};

// Makes the layout window over the main window's document windows.
using PageLayoutFactory = std::function<std::unique_ptr<TPageLayoutWindow>(TMainForm&)>;

// The command: white paper, the window shown and freed, the paper restored also when the
// window fails.
void SelectPrinter1Click(TMainForm& form, const PageLayoutFactory& makeLayout);
// Enables File > Print with the given window.
void InstallPrintCommand(TMainForm& form, PageLayoutFactory makeLayout);
