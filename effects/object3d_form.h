#pragma once
// TObject3dForm "3d Scene": the user builds a small lit scene of solids and extruded text,
// colours, sizes, turns and moves each object, lights it with one light and watches it in a
// live preview; OK renders the scene off screen twice at the size of the document's image (a
// white-on-black silhouette into Image1, the lit colours on white into Image2) for the 3D
// Object tool to float over the image. The preview draws on Qt's GL widget where the screen
// gives a GL context, and through Mesa into a picture where it does not (the offscreen
// platform of the tests and screenshots).

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/scene3d_engine.h"
#include "paint/bitmap32.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSpinBox;
class QToolButton;
class QFrame;
class TMFShape;
class TScenePreview;

class TObject3dForm : public QDialog {
  Q_OBJECT
 public:
  explicit TObject3dForm(QWidget* owner = nullptr);
  ~TObject3dForm() override;

  // ---- What the creator fills before showing.
  QComboBox* ComboBox3 = nullptr;  // "Font:"
  bool TextMode = false;           // the first object is a 3D text
  // The preview's picture at 6 x the image's size (shown scaled to fit Panel2); Image1 and
  // Image2 become copies of the canvas.
  void PrepareFor(const TBitmap32& canvas);
  TBitmap32 Image1, Image2;  // the mask pass and the lit pass after OK
  void SetColorBtn(TColor32 color);
  TColor32 ColorBtnColor() const { return colorBtn_; }

  // ---- The scene.
  TsceneGL Scene;
  Tlight Light{1};
  std::unique_ptr<T3dMouse> Mouse;
  std::vector<std::unique_ptr<Tentity>> Objects;  // the selection chain, in the scene's order
  int SelectedIndex = 0;
  bool FirstShowPending = true;
  bool MouseIsDown = false;
  Tentity* Selected() const;
  bool PreviewOnScreen() const;

  // ---- Controls.
  QScrollArea* ScrollBox1 = nullptr;
  TScenePreview* Panel2 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QToolButton *SpeedButton4 = nullptr, *SpeedButton5 = nullptr, *SpeedButton8 = nullptr, *SpeedButton10 = nullptr,
              *SpeedButton11 = nullptr, *SpeedButton15 = nullptr, *SpeedButton14 = nullptr;
  QToolButton *SpeedButton16 = nullptr, *DupBtn = nullptr, *SpeedButton1 = nullptr, *SpeedButton13 = nullptr;
  QScrollBar *GaugeBar10 = nullptr, *GaugeBar11 = nullptr, *GaugeBar12 = nullptr;                 // rotation
  QToolButton *SpinUp = nullptr, *SpinDown = nullptr, *SpinLeft = nullptr, *SpinRight = nullptr;  // "Move Object"
  QScrollBar* GaugeBar9 = nullptr;                                                                // "Position:"
  QScrollBar *GaugeBar1 = nullptr, *GaugeBar2 = nullptr, *GaugeBar3 = nullptr;                    // dimensions
  QSpinBox* SpinEdit1 = nullptr;                                                                  // "Num of Sides:"
  QLabel* SidesLabel = nullptr;
  QScrollBar* GaugeBar4 = nullptr;  // "Cone Apex:"
  QLabel* ApexLabel = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "Wireframe"
  QLabel *TextLabel = nullptr, *FontLabel = nullptr;
  QLineEdit* Edit1 = nullptr;                                                   // "3D Text:"
  QSpinBox* SpinEdit2 = nullptr;                                                // "Depth:"
  QToolButton* SpeedButton2 = nullptr;                                          // "Preview text extrusion"
  QCheckBox* SRCheckBox1 = nullptr;                                             // "Ambient Light"
  QScrollBar *GaugeBar6 = nullptr, *GaugeBar7 = nullptr, *GaugeBar8 = nullptr;  // light position
  TMFShape* ColorBtn = nullptr;
  QToolButton* FillPatternButton = nullptr;
  QCheckBox* CheckBox2 = nullptr;  // "Use Texture:" (hidden whenever an object is selected)
  QToolButton* SpeedButton3 = nullptr;
  QPushButton *NeoBitBtn1 = nullptr, *NeoBitBtn2 = nullptr, *NeoBitBtn3 = nullptr;  // OK, Cancel, Help
  QFrame *Conepanel = nullptr, *EPanel4 = nullptr, *EPanel5 = nullptr;
  QTimer Timer1;

  // ---- Handlers.
  void FormShow();
  void Activate();
  void Timer1Timer();
  void CreateClick(T3DKind kind);
  void DupBtnClick();
  void DeleteClick();
  void ListBox1ListBoxClick();
  void RedrawScene();
  void ResetObjectPosition();  // SpeedButton1
  void ResetLight();           // SpeedButton13
  void AmbientClick();         // SRCheckBox1
  void ColorClick();           // FillPatternButton
  void Edit1Change();
  void FontChange();      // ComboBox3
  void ExtrusionClick();  // SpeedButton2
  void MoveObject(float dx, float dy);
  // 0 press, 1 move, 2 release; x and y are pixels of the preview's picture.
  void PreviewMouse(int kind, int x, int y, TMouseShift shift);
  void OkClick();

  // The colour drop-down under `at`, preset with `start`; tests replace it.
  std::function<TColor32(QPoint at, TColor32 start)> ChooseColor;
  // The preview's picture as last drawn (for the tests and the screenshot).
  QImage PreviewPicture() const;
  QSize PreviewSize() const;  // the picture's size, whatever the size it shows at

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  TColor32 colorBtn_ = 0xFFFF0000;
  Tentity& Append(std::unique_ptr<Tentity> object);
  std::unique_ptr<Tentity> Make(T3DKind kind) const;
  void BuildText(T3Dtext& text);
  void EnableEditing(bool on);
  template <typename F>
  void ForSelected(F f) {
    if (Tentity* e = Selected()) {
      f(*e);
      RedrawScene();
    }
  }
  bool loading_ = false;
};

// Runs the dialog as the 3D Object tool's release does: the font list from fontconfig in the
// system's order with "Arial" chosen when present, the panels at 6 x the canvas, both pictures
// copies of the canvas, ColorBtn the drawing colour ($808080 for black), shown modally. On OK
// answers the lit pass with the mask's intensity as alpha; on Cancel nothing. `configure` runs
// before the dialog shows (the tests drive it from there).
std::optional<TBitmap32> RunObject3dDialog(QWidget* owner, const TBitmap32& canvas, TColor32 drawColor, bool textMode,
                                           const std::function<void(TObject3dForm&)>& configure = {});

// The light as the dialog makes it: number 1, a spot, white, pointing down the view from the eye.
void SetUpSceneLight(Tlight& light);
// The first object of the dialog's first show in `color`: a sphere at (0, 0, -5), or in text
// mode "Marrowfine" at (-2, 1, -30).
std::unique_ptr<Tentity> FirstSceneObject(TColor32 color, bool textMode);
// What OK gives for the dialog's first scene over `canvas`, without showing the dialog: the
// lit pass with the mask's intensity as alpha at the canvas's size.
TBitmap32 RenderFirstScene(const TBitmap32& canvas, TColor32 drawColor, bool textMode);

// The lit pass with the mask's intensity as alpha, as the floating layer takes them.
TBitmap32 ComposeSceneLayer(const TBitmap32& colour, const TBitmap32& mask);

// The installed fonts' family names in fontconfig's order.
std::vector<std::string> TrueTypeFontNames();

// Installs the dialog behind the 3D Object tool's creator interface. `configure` is handed to
// every run (tests and tess-paint drive the dialog with it).
void InstallObject3dCreator(std::function<void(TObject3dForm&)> configure = {});
