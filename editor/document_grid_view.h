#pragma once
// The grid view of an icon library document (ViewerPanel): a tool bar with Edit, Add,
// Duplicate and Delete, the four-way spinner, the focus icon's resolution and name, and the
// grid itself with its scroll bar and the ghost shown while a selection is dragged. The
// document window shows it in place of the canvas when the strip is collapsed.

#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QScrollBar>
#include <QToolButton>
#include <QWidget>

#include "common/four_way_spinner.h"
#include "editor/document_grid.h"

class QMimeData;
class TChildForm;

inline constexpr const char* kDocumentGridMimeType = "application/x-tessarine-document-grid";

// What a drag out of a document grid carries: this program's process and the source window's
// token, never an address. Only a window of this process that is still open is found again.
QMimeData* DocumentGridMimeData(const TChildForm& source);
// The source window of a grid drag: null for other payloads, other processes and closed
// windows.
TChildForm* DocumentGridDragSource(const QMimeData* mime);

class TDocumentGridView : public QWidget {
  Q_OBJECT
 public:
  explicit TDocumentGridView(TChildForm& form, QWidget* parent = nullptr);

  QWidget* EPanel5 = nullptr;
  QToolButton* EditBtn = nullptr;
  QToolButton* SpeedButton8 = nullptr;  // add
  QToolButton* SpeedButton9 = nullptr;  // duplicate
  QToolButton* SpeedButton7 = nullptr;  // delete
  TFourWaySpinner* OvcFourWaySpinner1 = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QWidget* PaintBox5 = nullptr;
  QLabel* PaintBox7 = nullptr;  // the ghost
  QScrollBar* GaugeBar2 = nullptr;

  int GridIndex = 0;
  bool GridMoveArmed = false;
  bool GridBanding = false;
  bool GridDropShown = false;
  int GridDragRec = -1;  // the focus icon while its ghost is shown
  QPoint BandStart, BandEnd;

  LibraryGrid Layout() const;
  // The handlers; button is a Qt::MouseButton, shift true with the Shift key.
  void PaintBox5Paint(QPainter& painter);
  void PaintBox5MouseDown(int button, bool shift, int x, int y);
  void PaintBox5MouseMove(int x, int y);
  void PaintBox5MouseUp(int button, bool shift, int x, int y);
  // A drop of another window's grid selection; true when it was taken.
  bool PaintBox5DragDrop(const QMimeData* mime);
  void Edit1Change();
  void OvcFourWaySpinner1Click(SpinDirection direction);
  // Starts the platform drag once the pointer leaves the grid during a move; tests replace it.
  std::function<void()> StartDragOut;

 private:
  TChildForm& form_;
  int selectedDrawn_ = 0;
  bool updatingName_ = false;
};
