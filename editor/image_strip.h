#pragma once
// The strip beside the canvas: one 80-pixel cell per image of the document (resolutions,
// frames or library icons). A click makes an image current; dragging a cell onto another
// moves the image there.

#include <QWidget>
#include <functional>

class Document;
class QScrollBar;

class TImageStrip : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCellHeight = 80;
  static constexpr int kDragDistance = 30;

  TImageStrip(Document& doc, QScrollBar* scroll, QWidget* parent = nullptr);

  // Label under a cell: the frame number for animations, else width x height x colours.
  static QString CellLabel(const Document& doc, int index);
  // Index of the image under strip row y, or -1 below the last cell.
  int IndexAt(int y) const;

  // The document window's strip handlers.
  std::function<void(int index)> OnClick;          // store the canvas, then load the image
  std::function<void(int from, int to)> OnReorder;  // drop of StripRec's cell onto another
  std::function<void(QPoint globalPos)> OnContextMenu;
  // A cell dragged out of the strip and released elsewhere (onto another document's canvas).
  std::function<void(QPoint globalPos)> OnDropOutside;

  int StripRec = -1;  // image picked by the last click (the one a drop moves)

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void Click(int y);
  Document& doc_;
  QScrollBar* scroll_;
  bool mouseIsDown_ = false;
  bool dragging_ = false;
  QPoint pressPoint_;
};
