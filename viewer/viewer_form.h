#pragma once
// TForm1: the collection viewer's main window. It reads the collection appended to its own
// executable, lists the entries and shows the selected one by the extension of its name:
// icons and cursors, animated cursors with playback, icon libraries as a grid, text in a
// memo and pictures in an image view. It also runs the slide show, the about box, the
// add-on program, and the export and print commands.

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QScrollArea>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/collection_file.h"
#include "viewer/entry_decoders.h"
#include "viewer/viewer_skin.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QSplitter;
class QTimer;
class TForm1;

// PaintBox1: draws the current animation frame.
class TFramePaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TFramePaintBox(TForm1* form);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TForm1* form_;
};

// ImageEn1: a picture shown at 100 % or fitted to the view.
class TViewerImageView : public QScrollArea {
  Q_OBJECT
 public:
  explicit TViewerImageView(QWidget* parent);
  bool LoadFromBytes(const std::vector<uint8_t>& bytes, const char* format);
  void Clear();
  void SetFit(bool fit);
  bool Fit() const { return fit_; }
  const QImage& Picture() const { return image_; }
  void SetBackground(const QColor& colour);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Refresh();
  QLabel* label_;
  QImage image_;
  bool fit_ = false;
};

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // Reads the collection at collectionPath (the program's own file when it runs as a
  // collection executable).
  TForm1(const std::string& collectionPath, const ViewerSkin& skin, QWidget* parent = nullptr);
  ~TForm1() override;

  // One entry of the list, in list order.
  struct TViewerEntry {
    CollectionEntry Entry;
    int Width = 0;
    int Height = 0;
    int Colors = 0;
  };

  // Top bar.
  QWidget* EBackImage1 = nullptr;
  QPushButton* SpeedButton1 = nullptr;  // Export
  QPushButton* SpeedButton2 = nullptr;  // Print
  QPushButton* SpeedButton3 = nullptr;  // Start / Stop slide show
  QPushButton* SpeedButton4 = nullptr;  // About
  QPushButton* SpeedButton5 = nullptr;  // Run GlintIcons
  QLabel* Image1 = nullptr;             // the viewer's own icon
  // Entry list and views.
  QListWidget* ListBox1 = nullptr;
  QSplitter* Splitterpanel = nullptr;
  QLabel* Image2 = nullptr;
  TFramePaintBox* PaintBox1 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  TViewerImageView* ImageEn1 = nullptr;
  QWidget* Panel8 = nullptr;
  QPushButton* PlayBtn = nullptr;
  QPushButton* StopBtn = nullptr;
  QPushButton* StretchBtn = nullptr;
  QLabel* spSkinStdLabel1 = nullptr;
  QLabel* StatusPanel = nullptr;
  QTimer* Timer1 = nullptr;

  // Window state.
  std::string CollectionPath;
  ViewerSkin Skin;
  std::vector<TViewerEntry> Entries;
  std::string Author, Date, ExportFolder;
  QColor BackgroundColour;
  int QuestionPictureIndex = 6;
  int BackgroundPictureIndex = 7;
  ViewerAnimation Animation;
  int CurrentStep = -1;  // the step drawn next; -1 when no animation is shown
  std::vector<ViewerIcon> LibraryIcons;
  std::vector<QLabel*> LibraryLabels;
  int LibCellWidth = 0;
  int LibCellHeight = 0;
  bool SlideStopped = true;
  bool WhiteBackground = false;
  int SlideDelayMs = 1800;

  // Handlers.
  void FormCreate();
  void ListBox1ListBoxClick();
  void Timer1Timer();
  void PlayBtnClick();
  void StopBtnClick();
  void SpeedButton3Click();  // slide show
  void SpeedButton4Click();  // about
  void SpeedButton5Click();  // add-on
  void StretchBtnClick();
  void SpeedButton1Click();  // export
  void SpeedButton2Click();  // print
  // Draws the current frame and gives its display time in ms; with advance the next step
  // becomes current.
  int DisplayFrame(bool advance);
  void PaintFrame(QWidget* target);
  void closeani();
  void FreeIcons();
  void PlaceLibraryIcons();

  // Decoders bound to the window; decoding errors are reported and leave the view empty.
  bool loadicon(const std::vector<uint8_t>& bytes, TViewerEntry* entry, bool whiteBackground, TBitmap32& picture);
  void LoadAniIcon(const std::vector<uint8_t>& bytes);
  void LoadLibIcon(const std::vector<uint8_t>& bytes);

  // Export and printing.
  int GetSelectednum() const;
  void PrintFile(const std::string& name);
  void PrintImageDialog(const TBitmap32& picture, const std::string& documentName);
  // The printer every print command uses; set up once, kept for the window's life.
  QPrinter& Printer();

  // Reads an entry's bytes afresh from the collection file.
  std::vector<uint8_t> ReadEntry(int index) const;
  // The extension of a name in capitals from its last ".", padded with blanks to 3.
  static std::string PaddedExtension(const std::string& name);
  int CurrentIndex() const;

  // Seams for modal windows, so headless runs can answer them: every dialog the window
  // shows goes through RunDialog (default: exec), the folder choice through SelectDirectory
  // and the print set-up through RunPrintSetup.
  std::function<int(QDialog&)> RunDialog;
  std::function<bool(const QString& caption, QString& folder)> SelectDirectory;

  // Test hook: which view shows the current entry ("icon", "animation", "library", "text",
  // "image" or "none") and its pixels as shown.
  QString ShownView() const;
  QImage ShownPicture();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void BuildForm();
  void LoadOwnIcon();
  void HideViews();
  std::unique_ptr<QPrinter> printer_;
  bool updatingSelection_ = false;  // selection changed by the window itself, not the user
  int paintedStep_ = -1;            // the step the paint box shows
};

// A picture entry as the picture view shows it: the program's own reader of the format its
// upperExtension (".PNG") names, else Qt's reader of that format alone. Null when neither
// reads it.
QImage DecodeShownPicture(const std::vector<uint8_t>& bytes, const std::string& upperExtension);
// QImage sharing nothing with the bitmap.
QImage ToQImage(const TBitmap32& bitmap);
