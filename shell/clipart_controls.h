#pragma once
// The clip-art panel BrushPanel (the preview of the current clip art, its drop-down, saving and
// removing clip-art files), the picture choosers of ImagePanel and FillPanel with their shared
// history, "Image Attributes" and the pen tablet's pressure. What they do to the active
// document goes through ClipartHost, which the command layer installs; the clip-art drop-down
// window belongs to another part of the program and is reached through ClipartDropDown, so
// its button waits disabled until one is installed.

#include <QObject>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "paint/bitmap32.h"

class QComboBox;
class QTabletEvent;
class QToolButton;
class TMainForm;
class TOptionPanels;

// The pressure of a pen as the tablet reports it, 0..1, on the 0..511 scale the Intensity
// slider takes half of.
int TabletPressureValue(double pressure);
// The Intensity a pressure value gives: value / 2 while a tool that follows the pen is down
// (paint brush, retouch, effects brush, distort, clone, and the clip-art tool when it is set
// to use the tablet); nothing for the other tools.
std::optional<int> TabletIntensity(int pressureValue, int tool, bool stampUseTablet);

// Every "*.bmp" of a clip-art folder (any case), by name.
std::vector<std::string> ClipartFilesIn(const std::string& folder);

// The picture choosers' shared history: the file goes to place 1 of both lists (place 0 is
// "Use current image"); when the first list then holds more than maxMru entries, the last
// entry of both goes.
void AddToImageHistory(QComboBox& edit2, QComboBox& edit3, const QString& file, int maxMru);

// How "Paint with Image" and the image fill lay the picture on the image.
struct PaintImageSettings {
  int Mode = 0;  // 0 tile, 1 stretch, 2 centre, 3 from Start
  int StartX = 0, StartY = 0;
  bool Emboss = false;
  bool Tint = false;
  int Blend = 50;
};

class ClipartHost {
 public:
  virtual ~ClipartHost() = default;
  virtual bool HasDocument() { return false; }
  // Set while a question is up, so the document's activation leaves the tool box alone.
  virtual void SetInFocusSync(bool) {}
  // The active document's stamp picture.
  virtual TBitmap32 DocumentStamp() { return {}; }
  // The picture becomes the active document's stamp and its preview under the pointer;
  // custom: a single picture of the user's rather than the library's images.
  virtual void SetDocumentStamp(const TBitmap32& /*picture*/, bool /*custom*/) {}
  // "Paint with Image" of the active document takes its picture from the file.
  virtual void LoadPaintImage(const std::string& /*file*/) {}
  // The file of the active document window.
  virtual std::string DocumentCaption() { return {}; }
  // A picture to paint or fill with: the program's own Open selector with selectorFilter when
  // ownSelector, else the skinned picture dialog with pictureFilter. Nothing when cancelled.
  struct ImageRequest {
    std::string Title, InitialDir;
    bool OwnSelector = false;
    std::string SelectorFilter, PictureFilter;
  };
  virtual std::optional<std::string> ChooseImage(const ImageRequest& /*request*/) { return {}; }
  // A clip-art folder: the directory selector when ownSelector, else the skinned open dialog
  // in folder mode.
  virtual std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start, bool ownSelector);
  virtual PaintImageSettings PaintImage() { return settings_; }
  virtual void SetPaintImage(const PaintImageSettings& s) { settings_ = s; }
  // Runs a modal form; tests answer it instead (the result as exec() gives it).
  virtual int RunForm(QWidget& form);

 private:
  PaintImageSettings settings_;
};

// The clip-art drop-down: popped up at a screen point; 1 OK (its checked files became the
// stamp's images), 3 "Change ClipArt Directory", 4 "Change ClipArt Attributes", else cancelled.
class ClipartDropDown {
 public:
  virtual ~ClipartDropDown() = default;
  virtual int Popup(QPoint at) = 0;
};

// The preview of the current clip art.
class TClipartPreview : public QWidget {
  Q_OBJECT
 public:
  explicit TClipartPreview(QWidget* parent);
  std::function<void()> OnClick;
  const TBitmap32* Picture = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
};

class TClipartControls : public QObject {
  Q_OBJECT
 public:
  TClipartControls(TMainForm& form, TOptionPanels& panels);

  void SetHost(ClipartHost* host);
  // The drop-down window; null leaves its button disabled.
  void SetDropDown(ClipartDropDown* dropDown);

  // ---- Handlers.
  void loadclipart();
  void MFSpeedButton1Click();  // "Save Clipart to Clipart list"
  void MFSpeedButton2Click();  // "Remove Clipart from Clipart list"
  void listbox1Click();
  void PaintBox1Click();
  void SpeedButton40Click();
  void ImageBrowseButtonClick();
  void SpeedButton27Click();
  void Edit2Change();
  void ImageAdvBtnClick();
  void SpeedButton28Click();
  void Tablet1Packet(int pressureValue);
  // A tool change: the remove button follows the list's selection.
  void ApplyToolChange();
  // The clip-art picture became the current one (from the library window or a region): the
  // preview shows it.
  void ShowStamp(const TBitmap32& picture);

  // The main window's stamp preview layer: the current clip-art picture, shown while the
  // clip-art tool is down.
  TBitmap32 StampLayer;
  bool StampLayerShown = false;

  // ---- Controls of BrushPanel.
  TClipartPreview* PaintBox1 = nullptr;
  QToolButton* SpeedButton40 = nullptr;
  QToolButton* MFSpeedButton1 = nullptr;
  QToolButton* MFSpeedButton2 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ChooseImageFor(QComboBox& edit, bool paintImage);
  void EditImageAttributes(bool reloadPaintImage);
  void ChangeClipartFolder(bool ownSelector);
  TMainForm& form_;
  TOptionPanels& panels_;
  ClipartHost plainHost_;
  ClipartHost* host_ = &plainHost_;
  ClipartDropDown* dropDown_ = nullptr;
  bool choosing_ = false;  // the picture lists are being updated by a choice
};
