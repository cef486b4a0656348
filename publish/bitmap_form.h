#pragma once
// TBitMapForm, the import window: "Select a portion of this image to create an icon". It shows
// a picture at full size with a movable frame of the icon's size over it, and offers crop,
// effects, export, reload, stepping through the frames of a clip or of a multi-frame GIF or
// TIFF, an animation built from every N-th frame, and adding the framed part to a new or an
// open document. It never makes the document for OK and " Edit" itself: it closes with its
// answer and the hand-over (NewFileFromImport) builds from the picture and choices it leaves.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/effect_command.h"
#include "commands/import_handover.h"
#include "publish/bitmap_form_rules.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;
class TBalloon;
class TChildForm;
class TDCAVIPlay;
class TDocumentCommands;
class TMFStar;
class TSRCheckBox;
struct tMultiRec;

// The main window's settings the window reads.
struct TBitMapFormSettings {
  std::string TempDir, SaveImageDir, TextureDir, PluginDir;
  int Deffileext = 4;
  bool OptPal = false;
  TColor32 PaperColor = 0xFFFFFFFF;
  TColor PanelColor = 0xFFFFFF;  // the picture's panel: the background colour setting (red low)
  bool Interlace = false;
  int JPegQuality = 75, JPegSmoothing = 0;
  std::function<void(const std::string&)> AddToMru;  // the image recent-files list
};

class TBitMapForm : public QDialog, public TImportWindow {
  Q_OBJECT
 public:
  explicit TBitMapForm(QWidget* owner = nullptr, TDocumentCommands* commands = nullptr,
                       TBitMapFormSettings settings = {});
  ~TBitMapForm() override;

  // The answer of every modal run comes from here when set (tests answer the window).
  static void SetRunner(std::function<int(TBitMapForm&)> runner);

  // Filling, before ShowModal: a file (a copy of a bitmap named as an icon is read as typeExtension
  // ".BMP"); raises with the text for the user when nothing can be read.
  void LoadSourceFile(const std::string& file, const std::string& typeExtension = {});
  // A picture that came from no file (a capture, the clipboard, a scanner page).
  void SetPicture(const TImportPicture& picture);

  // TImportWindow: presets, then the modal run; the picture handed in is used when nothing was
  // loaded before.
  void SetSource(const TImportPicture& picture) override;
  int ShowModal(const TBitmap32& picture) override;
  const TImportPicture* Picture() const override { return &picture_; }

  // Fields.
  int SourceKind = 0;
  std::string SourceFile;
  int64_t SourceFileAge = -1;
  int FrameIndex = 0;
  bool Dragging = false;
  int DragStartX = 0, DragStartY = 0, DragEndX = 0, DragEndY = 0;
  int NudgeX = 0, NudgeY = 0;
  bool Nudging = false;
  int FlicFrameCount = 0;

  // The frame in picture pixels.
  QRect Frame() const;
  void SetFramePos(int left, int top);
  bool CropMode() const { return cropMode_; }
  bool Playing() const;
  int FrameCount() const;
  int Position() const;
  const std::vector<ImageFrame>& Frames() const { return frames_; }
  TDCAVIPlay* Player() const { return avi_; }
  const TBitMapFormSettings& Settings() const { return settings_; }

  // Handlers.
  void ComboBox1Change();
  void ComboBox2Change();
  void SRCheckBox2Click();
  void Image1Click(int x, int y);
  void PaintBox1MouseDown(int x, int y);
  void PaintBox1MouseMove(int x, int y);
  void PaintBox1MouseUp();
  void PaintBox1DblClick();
  void Timer1Timer();
  void MFStar1MouseDown(int direction);
  void MFStar1MouseUp();
  void NudgeTick();
  void BitBtn6Click();
  void PaintBox2MouseDown(int x, int y, bool shift);
  void PaintBox2MouseMove(int x, int y);
  void PaintBox2MouseUp();
  void BitBtn4Click();
  void BitBtn5Click();
  void TempBrowseButtonClick();
  void HomeBtnClick();
  void LeftBtnClick();
  void RightBtnClick();
  void EndBtnClick();
  void VcrPlayClick();
  void vcrstopClick();
  void SpeedButton1Click();
  // Cancel and Escape: close the window, or, while an animation is being built, stop the build.
  void CancelOrStopBuild();
  // Writes the picture to `name` as Export does, by its upper-case extension `e` at colour
  // choice `i`; throws when it cannot.
  void WriteExport(const std::string& name, const std::string& e, int i);
  void SpeedButton2Click();

  // Dialog hooks (tests replace them).
  std::function<std::optional<TFrameSize>(TFrameSize start, bool& fitPicture)> AskCustomSize;
  EffectsDialogOpener OpenEffects;
  std::function<std::string()> ChooseReloadFile;  // empty: cancelled
  std::function<std::string()> ChooseExportFile;  // empty: cancelled
  std::function<bool(const std::string& caption, const std::string& text)> Ask;
  std::function<void(const std::string& caption, const std::string& text)> Tell;
  std::function<bool(const std::string& file)> ReleaseReadOnly;
  bool DeepDisplay = true;

  // Controls.
  QScrollArea* ScrollBox1 = nullptr;
  QWidget* Panel2 = nullptr;
  QWidget* Image1 = nullptr;
  QWidget* PaintBox1 = nullptr;
  QWidget* PaintBox2 = nullptr;
  QWidget* PaintBox3 = nullptr;
  QWidget* SettingsPanel = nullptr;
  QWidget* ButtonColumn = nullptr;
  TMFStar* MFStar1 = nullptr;
  QLabel* Label8 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  TSRCheckBox* SRCheckBox1 = nullptr;
  TSRCheckBox* SRCheckBox2 = nullptr;
  QComboBox* ComboBox3 = nullptr;
  QLabel* Label3 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QPushButton *BitBtn5 = nullptr, *BitBtn8 = nullptr, *BitBtn4 = nullptr, *BitBtn7 = nullptr, *BitBtn6 = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
  QWidget* ProgressPanel = nullptr;
  QToolButton *HomeBtn = nullptr, *LeftBtn = nullptr, *VcrPlay = nullptr, *vcrstop = nullptr, *RightBtn = nullptr,
              *EndBtn = nullptr, *SpeedButton1 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QLabel *Label2 = nullptr, *Label4 = nullptr;
  QWidget* Panel5 = nullptr;
  QProgressBar* Gauge1 = nullptr;
  QWidget* Panel6 = nullptr;
  TBalloon* Prompt = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* NudgeTimer = nullptr;

  // The frame outline's pen: dotted or dash-dot, switched every tick.
  bool DottedPen() const { return dotted_; }

  // Drawing helpers for the overlay widgets.
  void PaintFrame(QWidget* box);
  void PaintCrop(QWidget* box);
  void PaintMagnifier(QWidget* box);
  const QImage& Shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void FillTargets();
  void ApplyPicture();  // the picture into Image1 and Panel2
  void SetFrameSize(int w, int h);
  void UpdateLabel8();
  void ShowFramePicture(int position);
  void SetFrameControls(bool shown);
  void EnableForPlay(bool enabled);
  void LeaveCrop();
  void FillImage(TChildForm& target, tMultiRec& record, int colorCode, bool transparentKnown, TColor32 transparent);
  // The display time of picture frame `frame` as the rate of the animation step made from it.
  void TakeFrameDelay(int frame, tMultiRec& record) const;
  bool OpenClip(const std::string& file);
  std::string TempName(const std::string& ext) const;

  TDocumentCommands* commands_;
  TBitMapFormSettings settings_;
  TImportPicture picture_;
  std::vector<ImageFrame> frames_;
  RasterImage frameParams_;  // the colour table and flags of a multi-frame file
  TDCAVIPlay* avi_ = nullptr;
  TBitmap32 grab_;
  QImage shown_;
  bool loaded_ = false;
  bool cropMode_ = false;
  bool dotted_ = true;
  bool building_ = false;
  bool stopBuild_ = false;  // Cancel was clicked while an animation was being built
  bool playing_ = false;
  int pressX_ = 0, pressY_ = 0;
  int magnifierX_ = -1, magnifierY_ = -1;
  int nudgeDirection_ = -1;
};
