#pragma once
// "Animation Effects": the settings of the document window's frame effects command. The user
// picks one of 20 effects, the frame range, how many frames to generate and the effect's
// settings; the dialog shows the range's first and last frame and plays the chosen "Wipe"
// transition. It changes no frame: after OK the opener reads the controls (the active page's
// name, the range and the page's controls) and does the work.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/file_choosers.h"
#include "common/pic_show.h"
#include "paint/bitmap32.h"
#include "paint/colors.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QGroupBox;
class TMFShape;
struct tMultiRec;

// The 20 effects in list order (also the page names the opener reads).
const std::vector<std::string>& AniEffectNames();

// A group of radio buttons read as one index, as a radio group is.
struct TRadioGroup {
  QGroupBox* Box = nullptr;
  std::vector<QRadioButton*> Items;
  int ItemIndex() const;
  void SetItemIndex(int index);
};

class TAniEffectForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAniEffectForm(QWidget* owner = nullptr);
  ~TAniEffectForm() override;

  static constexpr int kHelpContext = 1930;

  // The document's frames (read only): frame n is reached from the first by n - 1 Next steps.
  const tMultiRec* Images = nullptr;
  // Frame n counted from 1; null beyond the list.
  const tMultiRec* FrameAt(int n) const;

  // The page shown (the opener's effect).
  std::string ActivePageName() const;
  void SelectEffect(int index);  // as a click on ListBox1

  // What the main window gives the dialog.
  TColor32 PaperColor = 0xFFC0C0C0;
  std::string TextureDir;
  std::string ImageDir;
  bool UseMFStyle = false;

  // Range and count.
  QListWidget* ListBox1 = nullptr;
  QStackedWidget* Notebook1 = nullptr;
  QSpinBox* SpinEdit2 = nullptr;  // From frame
  QSpinBox* SpinEdit3 = nullptr;  // To frame
  QSpinBox* SpinEdit1 = nullptr;  // frames to generate
  QWidget* ToFramePanel = nullptr;
  QWidget* GeneratePanel = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QLabel* PaintBox1 = nullptr;  // the From frame, 48 x 48
  QLabel* PaintBox2 = nullptr;  // the To frame

  // Brightness
  QSlider* brightbar = nullptr;
  QLineEdit* Edit2 = nullptr;
  TRadioGroup RadioGroup5;
  // Filters
  QComboBox* ComboBox3 = nullptr;  // item text: the preset's name; item data: its whole line
  // Frame Range
  TRadioGroup RadioGroup7;
  QSpinBox* SpinEdit4 = nullptr;
  // Merge
  QLineEdit* Edit5 = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  TRadioGroup RadioGroup9;
  // Motion
  QSlider* MotionBar = nullptr;
  QLineEdit* MotionEdit = nullptr;
  QSlider* anglebar = nullptr;
  QLineEdit* AngleEdit = nullptr;
  QRadioButton* Linear = nullptr;
  QRadioButton* Radial = nullptr;
  QRadioButton* Zoom = nullptr;
  // Pixelize
  TRadioGroup RadioGroup2;
  // Ripple
  QSlider* ampbar = nullptr;
  QSlider* Wavelenbar = nullptr;
  QSlider* phasebar = nullptr;
  QCheckBox* CheckBox6 = nullptr;
  // Rotate
  TRadioGroup RadioGroup4;
  QSpinBox* SpinEdit5 = nullptr;
  // Scroll Text
  TRadioGroup RadioGroup3;
  QLineEdit* Edit1 = nullptr;
  QPushButton* FontStyleButton = nullptr;
  QLabel* FontStylePanel = nullptr;
  TFont ScrollFont;
  TMFShape* MFShape1 = nullptr;  // text colour
  QToolButton* SpeedButton1 = nullptr;
  TMFShape* Patterns = nullptr;  // background
  QToolButton* FillPatternButton = nullptr;
  QSpinBox* SpinEdit6 = nullptr;
  QCheckBox* CheckBox5 = nullptr;
  // Spotlight
  TMFShape* MFShape6 = nullptr;
  QLabel* NeoImage6 = nullptr;
  QToolButton* SpeedButton10 = nullptr;
  QSpinBox* SpinEdit37 = nullptr;
  QSpinBox* SpinEdit38 = nullptr;
  QSpinBox* SpinEdit35 = nullptr;
  QSpinBox* SpinEdit36 = nullptr;
  QRadioButton* RadioButton5 = nullptr;
  QRadioButton* RadioButton6 = nullptr;
  // Spray
  QSlider* TrackBar4 = nullptr;
  // Texture
  QLineEdit* Edit4 = nullptr;
  QToolButton* SpeedButton11 = nullptr;
  QListWidget* ListBox4 = nullptr;  // item data: the file's full path
  // Tint
  TMFShape* MFShape2 = nullptr;
  QLabel* NeoImage7 = nullptr;
  QToolButton* SpeedButton7 = nullptr;
  // Wave
  TRadioGroup RadioGroup8;
  QSlider* TrackBar2 = nullptr;
  QSlider* Trackbar3 = nullptr;
  // Whirlpool
  QSlider* Whirlpoolbar = nullptr;
  TRadioGroup RadioGroup6;
  QSpinBox* SpinEdit40 = nullptr;
  QSpinBox* SpinEdit41 = nullptr;
  // Wipe
  QComboBox* ComboBox1 = nullptr;  // item i is transition style i + 1
  QCheckBox* CheckBox1 = nullptr;
  QToolButton* VcrPlay = nullptr;
  TMyPicShow* MyPicShow1 = nullptr;

  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

  // Handlers.
  void ListBox1Click();
  void WipePreview();  // ComboBox1 change and VcrPlay
  void RefreshThumbnails();
  void Edit4Change();
  void SpeedButton4Click();
  void SpeedButton11Click();
  void FontStyleButtonClick();
  void SwatchPictureMouseUp(QLabel* picture, Qt::MouseButton button, int x, int y);
  void SwatchButtonClick(TMFShape* swatch, QToolButton* button, bool applyToDocument, bool besideButton);

  // Questions the dialog asks; tests put in scripts.
  std::function<std::vector<std::string>(const FileChooserRequest&)> ChooseFiles = ChooseFilesToOpen;
  std::function<std::optional<std::string>(const std::string& title, const std::string& start)> ChooseFolder;
  // The colour drop-down at `at` preset with `start`; nullopt when nothing was taken.
  std::function<std::optional<TColor32>(QPoint at, TColor32 start, bool applyToDocument)> ChooseColor;
  std::function<bool(TFont& font)> ChooseFont;

  // The filters list from a presets file (a missing file leaves it empty).
  void LoadFilterList(const std::string& file);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildPage(const std::string& name);
  QPixmap Thumbnail(int frame) const;
  struct SwatchPicture {
    TBitmap32 picture;
    TColor32 color2 = 0xFFFFFFFF;
    TMFShape* swatch = nullptr;
  };
  SwatchPicture tintPicture_, lightPicture_;
  bool shownOnce_ = false;
};

// The opener's steps in one: fills the dialog for a document (its frames, current frame
// 1-based, canvas size and the main window's texture folder) as the frame effects command
// shows it.
void PrepareAniEffectForm(TAniEffectForm& form, const tMultiRec* images, int frameCount, int currentFrame,
                          int canvasWidth, int canvasHeight, const std::string& textureDir);
