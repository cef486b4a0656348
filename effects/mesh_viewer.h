#pragma once
// TMesh: a panel that holds one loaded mesh and shows its cells. The effects dialog keeps one
// hidden and uses only its loading and drawing; shown, it is a small viewer: the cells in a
// square paint box, repeated as a tile, with scroll bars, a zoom edit, two shift buttons and
// "Load Mesh", "Save Bitmap" and "Close".

#include <QFrame>
#include <functional>
#include <optional>
#include <string>

#include "paint/bitmap32.h"
#include "paint/mesh_file.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

// An up-down button pair without an edit of its own: a position between Min and Max moved by
// Increment per click.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(Qt::Orientation orientation, int min, int max, int increment, int position, QWidget* parent);
  int Position() const { return position_; }
  // Clamped to Min..Max; raises OnChanged only when the position moves.
  void SetPosition(int position);
  // One click on the up (or right) button, or on the down (or left) one.
  void Click(bool up);
  std::function<void(int position)> OnChanged;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QToolButton* less_;
  QToolButton* more_;
  Qt::Orientation orientation_;
  int min_, max_, increment_, position_;
};

class TMesh : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kPanelWidth = 250;
  static constexpr int kPanelHeight = 104;
  // The largest side the cell bitmap may take; a zoom that asks for more is refused as a lack
  // of resources and the previous factor comes back.
  static constexpr int kMaxTileSide = 8192;

  explicit TMesh(QWidget* parent = nullptr);

  // Reads a mesh file; a failure's message goes to the message service (see LoadMeshFile). On
  // success every cell is white, the scrolls 0, the zoom 1.0, no cell under the mouse, and the
  // view is redrawn. Missing files and bad numbers raise as LoadMeshFile does.
  bool LoadFromFile(const std::string& fileName);
  // The cells in black on white, from the bitmap's own size (nothing without a loaded mesh).
  void DrawCells(TBitmap32& bitmap) const;
  const MeshData& Mesh() const { return mesh_; }

  // The colour of cell k (1..cell count) in the viewer; other numbers are ignored.
  TColor CellColor(int k) const;
  void SetCellColor(int k, TColor color);

  bool LoadEnabled() const;
  void SetLoadEnabled(bool on);
  bool SaveEnabled() const;
  void SetSaveEnabled(bool on);
  bool CloseEnabled() const;
  void SetCloseEnabled(bool on);
  // True when the panel, both scroll bars and the zoom edit are enabled. Setting it enables or
  // disables the zoom edit, the zoom and shift buttons and both scroll bars.
  bool ZoomScroll() const;
  void SetZoomScroll(bool on);
  // 0..1; a value outside is ignored. Moves the scroll bar to Round(value x 100).
  double HorzScroll() const { return horzScroll_; }
  void SetHorzScroll(double value);
  double VertScroll() const { return vertScroll_; }
  void SetVertScroll(double value);
  // Writes Round(value x 100) into the zoom edit, which sets the factor; negative values are
  // ignored.
  double ZoomFactor() const { return zoom_; }
  void SetZoomFactor(double value);
  double HorzShift() const { return horzShift_; }
  double VertShift() const { return vertShift_; }
  // The cell bitmap (paint box side x zoom) and its canvas, rebuilt when the view next paints.
  TCanvas& meshCanvas() { return cellBitmap_.Canvas(); }
  const TBitmap32& CellBitmap() const { return cellBitmap_; }
  // Rebuilds the cell bitmap now when it is flagged.
  void UpdateCellBitmap();

  // The side of one tile (paint box side x zoom, at least 1) and the top-left corner of the middle one of the nine, in
  // paint box pixels.
  int TileSide() const;
  QPoint TileOrigin() const;
  // The cell under a point of the paint box, numbered from 1, or -1 (outside the nine tiles,
  // outside every cell, or no mesh).
  int CellAtPoint(int x, int y) const;
  // The tile drawn nine times with the shift applied onto a bitmap of its own size: what
  // "Save Bitmap" writes. Empty without a loaded mesh.
  TBitmap32 ShiftedTile();
  // "Save Bitmap" into a file: a 24-bit Windows bitmap written atomically. False without a
  // loaded mesh.
  bool SaveBitmap(const std::string& fileName);

  // Events: the cell number or -1.
  std::function<void(TMesh*, int cellIndex, Qt::MouseButton, Qt::KeyboardModifiers)> OnCellClick;
  std::function<void(TMesh*, int cellIndex, Qt::MouseButton, Qt::KeyboardModifiers)> OnCellDblClick;
  std::function<void(TMesh*, int cellIndex, Qt::KeyboardModifiers, int x, int y)> OnCellMouseMove;
  std::function<void(TMesh*)> OnCloseClick;
  // The file questions of "Load Mesh" and "Save Bitmap": a path, or nothing when cancelled.
  std::function<std::optional<std::string>()> ChooseMeshFile;
  std::function<std::optional<std::string>()> ChooseBitmapFile;

  QWidget* PaintBox1;
  QScrollBar* ScrollBar1;  // vertical
  QScrollBar* ScrollBar2;  // horizontal
  QFrame* Panel1;
  QLabel* Label1;
  QLineEdit* Edit1;  // zoom in percent
  TUpDown* UpDown1;  // zoom
  TUpDown* UpDown2;  // horizontal shift
  TUpDown* UpDown3;  // vertical shift
  QPushButton* LoadButton;
  QPushButton* SaveButton;
  QPushButton* CloseButton;

  void LoadButtonClick();
  void SaveButtonClick();
  void CloseButtonClick();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  friend class TMeshPaintBox;
  void PaintCells(QWidget* box);
  void ZoomEditChange();
  void MouseMoved(int x, int y, Qt::KeyboardModifiers shift);
  void Layout();

  MeshData mesh_;
  TBitmap32 cellBitmap_;
  bool rebuild_ = true;
  double zoom_ = 1.0;
  double horzScroll_ = 0, vertScroll_ = 0;
  double horzShift_ = 0, vertShift_ = 0;
  int lastCell_ = -1;
};
