#pragma once
// TLibraryForm, "Clipart library": the icons of one icon library in a scrollable grid. The
// user selects (click, Shift click, rubber band, arrow keys, the four-way spinner), adds,
// deletes, renames and reorders icons, drags them to another library window, loads another
// library and saves this one; OK hands the selected icons to the clip-art stamp's list.
// Modal results: 1 OK with icons selected, 2 Cancel (or OK with none), 3 Edit (the caller
// opens LibraryFile as a document).

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QScrollBar>
#include <QToolButton>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "browse/library_grid.h"
#include "browse/library_list.h"
#include "common/four_way_spinner.h"
#include "paint/bitmap32.h"

class QMimeData;
class TBalloon;

// The window rectangle stored as "left,top,width,height": a missing or bad field keeps the
// current value, and a window whose left or top lies within 30 pixels of the screen's far
// edge (or beyond) comes back at 0 on that axis.
std::array<int, 4> LibraryWindowRect(const std::string& setting, const std::array<int, 4>& current, QSize screen);

class TLibraryForm : public QDialog {
  Q_OBJECT
 public:
  explicit TLibraryForm(QWidget* parent = nullptr);
  ~TLibraryForm() override;

  // ---- state ----
  QRect SelRect;
  bool RubberBand = false;
  bool LoadFailed = false;  // damaged icons were left out of the last refresh
  std::string InstallFolder;
  std::string LibraryFile;
  int DragRec = -1;  // list position shown by the drop indicator
  LibraryList List;
  bool MoveMode = false;
  bool DropShown = false;
  bool EditingName = false;
  bool Modified = false;
  int SpinX = 0, SpinY = 0;
  int CurrentIndex = -1;
  // Where Add starts and the folder of the last file added.
  std::string ImageDir;
  // The colour behind the grid.
  QColor GridColor() const { return gridColor_; }

  int IconCount() const { return List.IconCount; }
  int MaxWidth() const { return List.MaxWidth; }
  int MaxHeight() const { return List.MaxHeight; }
  LibraryGrid Grid() const;

  // ---- what tests and callers may replace ----
  // The files Add reads; empty when the user cancelled. Without it a file dialog asks.
  std::function<std::vector<std::string>()> ChooseAddFiles;
  // The library Load opens; empty when cancelled. Without it a file dialog asks.
  std::function<std::string()> ChooseLibraryFile;
  // Runs the drag of the payload to another window. Without it Qt's drag and drop runs.
  std::function<void(QMimeData*)> StartDrag;

  // ---- handlers ----
  void loaddefaults();
  void savedefaults();
  void LoadLibraryFile();
  // Decodes the pictures and descriptions after the list changed; damaged icons are left
  // out of the list and reported once.
  void RefreshList();
  bool FormCloseQuery();
  void FormClose();
  void PaintBox1Paint();
  void PaintBox1MouseDown(QPoint at, Qt::KeyboardModifiers modifiers);
  void PaintBox1MouseMove(QPoint at);
  void PaintBox1MouseUp(QPoint at, Qt::KeyboardModifiers modifiers);
  // Accepts a drag carrying library icons from any other window's grid.
  bool PaintBox1DragOver(const QMimeData* mime, QObject* source) const;
  void PaintBox1DragDrop(const QMimeData* mime);
  void PaintBox2Paint();
  // Arrow keys and Enter while the scroll bar has the focus; true when the key was used.
  bool ScrollBar1KeyDown(int key);
  void FormKeyUp(int key);
  // Lays the controls out for the window's size.
  void FormResize();
  void Edit1Change(const QString& text);
  void OvcFourWaySpinner1Click(SpinDirection direction);
  void SpinnerSteps(int x, int y);
  void EditBtnClick();
  void AddBtnClick();
  void DelBtnClick();
  void NeoBitBtn1Click();  // OK, and a double click on the grid
  void BitBtn1Click();     // Advanced
  void BitBtn3Click();     // Load
  // Where Load's dialog opens: the current library's folder, unless that is the program's
  // own (the default library), else the user's documents.
  std::string LoadStartFolder() const;
  void BitBtn4Click();  // Save
  void BitBtn6Click();  // Help
  // The payload a drag out of this window carries: the selected records.
  QMimeData* DragPayload() const;
  // Selects just the record at index (clamped) and makes it current.
  void SelectOnly(int index);

  // ---- controls ----
  QWidget* Panel1 = nullptr;
  QToolButton* EditBtn = nullptr;
  QToolButton* AddBtn = nullptr;
  QToolButton* DelBtn = nullptr;
  TFourWaySpinner* OvcFourWaySpinner1 = nullptr;
  TSpinStepCoalescer* SpinSteps = nullptr;
  QLabel* Label1 = nullptr;  // "Resolution :"
  QLabel* Label2 = nullptr;  // resolution of the current icon
  QLineEdit* Edit1 = nullptr;
  QWidget* PaintBox1 = nullptr;
  QScrollBar* ScrollBar1 = nullptr;
  QWidget* PaintBox2 = nullptr;  // drop indicator
  QLabel* Image2 = nullptr;
  TBalloon* Balloon1 = nullptr;
  QPushButton* BitBtn3 = nullptr;     // Load
  QPushButton* BitBtn4 = nullptr;     // Save
  QPushButton* BitBtn1 = nullptr;     // Advanced
  QPushButton* NeoBitBtn1 = nullptr;  // OK
  QPushButton* BitBtn5 = nullptr;     // Cancel
  QPushButton* BitBtn6 = nullptr;     // Help

  // The decoded picture of each record, in list order.
  const std::vector<TBitmap32>& Pictures() const { return pictures_; }

 public slots:
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

  private:
  void ClearSelection();
  void HideIndicator();
  void EndMove();
  bool SaveList();
  std::vector<tLibRec> SelectedRecords() const;
  void SelectFromClipart();
  std::vector<TBitmap32> pictures_;
  bool closing_ = false;
  bool dragStarted_ = false;
  QColor gridColor_{171, 171, 171};
};
