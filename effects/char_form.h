#pragma once
// TCharForm: the character map the text window opens to insert one character. It shows the
// characters 32 to 255 of the text's font in columns of eight; the one under the mouse is shown
// large with its code, and a click on it closes the map with result 1 and that character
// selected. A click on the sample or the panel closes it with result 2.

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <string>

class TCharForm;

// The character grid: 224 cells of 18 x 16 pixels, eight to a column.
class TCharGrid : public QWidget {
  Q_OBJECT
 public:
  explicit TCharGrid(TCharForm& form, QWidget* parent);
  static constexpr int kCellWidth = 18, kCellHeight = 16, kRows = 8, kCount = 224, kColumns = 30;
  // The item under a point of the grid: y div 16 + (x div 18) x 8; it may be 224 or more.
  static int ItemAt(int x, int y) { return y / kCellHeight + (x / kCellWidth) * kRows; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TCharForm& form_;
};

class TCharForm : public QDialog {
  Q_OBJECT
 public:
  // The text's font: the grid takes it at 8 points, the sample at 48.
  explicit TCharForm(const QFont& font, QWidget* parent = nullptr);

  // The character a code of the map stands for (the codes above 127 as the Windows western
  // code page has them), as UTF-8.
  static std::string CharacterOfCode(int code);

  // ---- Handlers.
  void ListBox1MouseMove(int x, int y);
  void ListBox1Click(int x, int y);
  void SampleClick();  // the sample or the panel

  // The selected item (0 for code 32), -1 before a click.
  int ItemIndex = -1;
  int SelectedCode() const { return ItemIndex < 0 ? -1 : ItemIndex + 32; }

  TCharGrid* ListBox1 = nullptr;
  QLabel* Label1 = nullptr;  // the sample
  QLabel* Label2 = nullptr;  // "#" and the code

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
