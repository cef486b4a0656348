#pragma once
// The icon test window: the current icon or cursor becomes the pointer over the whole program
// while the window is shown, over colour cells, sample controls and the desktop wallpaper
// (or a picture the user loads), so its look and hot spot can be tried out.

#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <vector>

class Document;

// The pointer a test shows: one cursor, or the frames of an animation with their display
// times in milliseconds.
struct TCursorFrames {
  std::vector<QCursor> Frames;
  std::vector<int> RatesMs;
};

// Writes the test file of `doc` into `folder` with the program's writers (an animated cursor
// of all frames for animations, else a one-image cursor of the canvas with the document's hot
// spot), reads it back with the program's readers and gives the pointer it makes. `file`
// receives the file's name. Raises when the file cannot be named, written or read; the
// document's Modified flag stays as it was.
TCursorFrames PrepareCursorTest(Document& doc, const std::string& folder, std::string& file);

// The wallpaper's file name from the desktop settings; empty when unset.
std::string DesktopWallpaper();

class TTestIconForm : public QDialog {
  Q_OBJECT
 public:
  explicit TTestIconForm(QWidget* parent = nullptr);
  ~TTestIconForm() override;

  QLabel* Label2 = nullptr;
  QWidget* ColorGrid1 = nullptr;
  QLabel* Label3 = nullptr;
  QWidget* Panel3 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label1 = nullptr;
  QScrollArea* ImageEnView1 = nullptr;
  QLabel* Background = nullptr;  // the picture inside the view
  QToolButton* SpeedButton4 = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* NeoBitBtn1 = nullptr;
  QPushButton* NeoBitBtn2 = nullptr;

  static constexpr int kHelpContext = 1270;
  static constexpr int kTestCursorId = 5463;

  // The pointer shown while the window is; cycles through the frames at their rates.
  void SetTestCursor(const TCursorFrames& cursor);
  int CursorFrame() const { return frame_; }
  // Shows a picture file as the background; false (view unchanged) when it cannot be read.
  bool LoadBackground(const std::string& file);
  void SpeedButton4Click();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void NextFrame();
  TCursorFrames cursor_;
  QTimer timer_;
  int frame_ = 0;
  bool overriding_ = false;
};
