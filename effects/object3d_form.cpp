/*
 * Runs the dialog in which a small 3D scene is put together, and turns the result into a picture
 * layer. Objects owns the solids, Scene.Entities holds bare pointers to them, and the list box
 * shows them, all three in the same order, so one index serves for all. Controls change the
 * selected object, and loading_ silences their handlers while code fills them. The first object is
 * made on the first show, so mode, colour and canvas have to be set before that. OK renders a mask
 * into Image1 and the colours into Image2, which ComposeSceneLayer joins.
 */
#include "effects/object3d_form.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "common/dialog_look.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/mf_shape.h"
#include "editor/tools/object3d_creator.h"
#include "effects/color_palette.h"
#include "paint/colors.h"
#include "platform/errors.h"

namespace {

constexpr int kHelpContext = 2560;

// The hourglass while outlines are built or the scene renders; back on every path.
struct HourGlass {
  // Qt keeps override cursors on a stack, so these may nest, as long as each set has its restore.
  HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

// The pixels are copied, so the image stays valid when the target is drawn on or resized later.
// The vector must hold at least w * h values, rows from the top without gaps. RGB32 ignores the
// top byte.
QImage ImageOf(const std::vector<uint32_t>& pixels, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.data() + size_t(y) * size_t(w), size_t(w), reinterpret_cast<uint32_t*>(image.scanLine(y)));
  return image;
}

// The widget's context as a target: its entry points come from Qt's own lookup.
class TWidgetGL : public TGLTarget {
 public:
  explicit TWidgetGL(QOpenGLWidget& widget) : widget_(widget) {}
  // Gives false while the widget has no context yet. Qt creates one when the widget is first
  // shown, so this belongs in initializeGL.
  bool Load() {
    QOpenGLContext* context = widget_.context();
    return context &&
           gl_.Load([context](const char* name) { return reinterpret_cast<void*>(context->getProcAddress(name)); });
  }
  bool MakeCurrent() override {
    // Mesa's off-screen library and the screen's GL may share one dispatch of GL calls: after
    // an off-screen pass it points at nothing, though Qt still counts the widget's context as
    // current and would skip making it current again. So it is let go and made current anew.
    if (QOpenGLContext* context = widget_.context(); context && QOpenGLContext::currentContext() == context)
      context->doneCurrent();
    widget_.makeCurrent();
    // False tells the caller that there is no context yet and that no GL call may follow.
    // BuildText relies on this before the first show.
    return widget_.context() != nullptr;
  }
  void DoneCurrent() override { widget_.doneCurrent(); }
  const TGLApi& Gl() const override { return gl_; }

 private:
  QOpenGLWidget& widget_;
  TGLApi gl_;
};

class TSceneGLWidget : public QOpenGLWidget {
 public:
  // The format has to be set before the widget is shown, as its context is created from it. The
  // compatibility profile keeps display lists, which a core profile drops.
  TSceneGLWidget(TsceneGL& scene, QWidget* parent) : QOpenGLWidget(parent), scene_(scene), target_(*this) {
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
  }
  std::function<void()> Drawn;

 protected:
  void initializeGL() override {
    // Only a target whose entry points were found becomes the scene's preview. If that fails, the
    // comparisons with target_ below and in paintGL keep this widget from drawing through it.
    if (target_.Load()) scene_.InitRC(&target_);
    scene_.UpdateArea(width(), height());
    // Text made before the widget had its context (the first show's text) gets its lists now.
    if (scene_.Preview() == &target_)
      for (Tentity* e : scene_.Entities)
        if (e->Kind() == k3dText) static_cast<T3Dtext*>(e)->BuildOutlines(target_.Gl());
  }
  void resizeGL(int w, int h) override { scene_.UpdateArea(w, h); }
  void paintGL() override {
    if (scene_.Preview() == &target_) scene_.DrawPreview();
  }

 private:
  TsceneGL& scene_;
  TWidgetGL target_;
};

bool ScreenHasGL() {
  const QString platform = QGuiApplication::platformName();
  // These two platforms have no screen to draw on, so no context is tried there. On others,
  // creating a throwaway context is the test.
  if (platform == "offscreen" || platform == "minimal") return false;
  QOpenGLContext probe;
  return probe.create();
}

// The largest rectangle of `picture`'s shape that fits in `area`, centred in it.
QRect FitCentred(QSize picture, QSize area) {
  // An empty picture or area gives an empty rectangle, which PicturePoint tests before it divides.
  if (picture.isEmpty() || area.isEmpty()) return {};
  // The shapes are compared by cross products in 64 bits, which avoids both fractions and
  // overflow. A 1200 x 600 picture in a 340 x 300 area gives 204000 against 360000, so it takes
  // the full width; its height is 340 * 600 / 1200 = 170, and it starts at y = 65. Adding half the
  // divisor rounds to the nearest pixel, and the floor of 1 keeps a very thin picture visible.
  const qint64 pw = picture.width(), ph = picture.height(), aw = area.width(), ah = area.height();
  int w = int(aw), h = int(ah);
  if (aw * ph <= ah * pw)
    h = int(std::max<qint64>(1, (aw * ph * 2 + pw) / (2 * pw)));  // as wide as the area
  else
    w = int(std::max<qint64>(1, (ah * pw * 2 + ph) / (2 * ph)));  // as tall as the area
  return {int((aw - w) / 2), int((ah - h) / 2), w, h};
}

}  // namespace

// Panel2: the preview. It fills the black scroll box, and the scene shows in the largest
// rectangle of the picture's shape that fits, centred. The picture keeps the size the creator
// gives (six times the image), so its projection is the one OK renders with whatever the size
// of the window; mouse positions are taken back to that picture's pixels, so a drag turns an
// object as far at any size of the window. On screen a GL widget covers the shown rectangle and
// draws straight at its size; without a screen context the picture Mesa drew on the scene's own
// off-screen preview context is drawn scaled into it.
class TScenePreview : public QWidget {
 public:
  // Chooses one of two ways for the whole life of the panel: either glWidget_ or offscreen_ is
  // set, never both, and the other methods branch on that. The off-screen target is given to the
  // scene at once, while the GL widget hands itself over in initializeGL.
  TScenePreview(TObject3dForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    setMouseTracking(false);
    if (ScreenHasGL()) {
      glWidget_ = new TSceneGLWidget(form.Scene, this);
      // The GL widget lies over the panel and would swallow the mouse. Letting events through
      // brings them here in panel coordinates, which PicturePoint expects.
      glWidget_->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
      offscreen_ = std::make_unique<TOffscreenGL>(pictureSize_.width(), pictureSize_.height());
      form.Scene.InitRC(offscreen_.get());
    }
  }
  bool OnScreen() const { return glWidget_ != nullptr; }
  QSize PictureSize() const { return pictureSize_; }
  void SetPictureSize(QSize size) {
    // The size is raised to at least 1 x 1, so neither the off-screen target nor the mouse scaling
    // ever sees a zero side.
    pictureSize_ = size.expandedTo(QSize(1, 1));
    ResetProjection();
    update();
  }
  // Where the picture shows on the panel.
  QRect ShownRect() const { return FitCentred(pictureSize_, size()); }
  void Redraw() {
    // On screen this only asks for a paint, and the drawing happens later in paintGL. Off screen
    // the scene is drawn at once and its pixels are copied, so Picture() is up to date on return.
    if (glWidget_) {
      glWidget_->update();
      return;
    }
    if (!form_.Scene.Active) return;
    form_.Scene.DrawPreview();
    picture_ = ImageOf(offscreen_->Pixels(), offscreen_->Width(), offscreen_->Height());
    update();
  }
  // The projection follows the picture's size (on screen: the shown rectangle, of the same shape).
  void ResetProjection() {
    // Off screen the target is resized before the projection is set for it. On screen the widget's
    // context is made current first; without one nothing more is needed, since initializeGL and
    // resizeGL set the area themselves.
    if (offscreen_) {
      offscreen_->Resize(pictureSize_.width(), pictureSize_.height());
      form_.Scene.UpdateArea(pictureSize_.width(), pictureSize_.height());
    } else if (glWidget_) {
      glWidget_->setGeometry(ShownRect());
      if (glWidget_->context()) {
        glWidget_->makeCurrent();
        form_.Scene.UpdateArea(glWidget_->width(), glWidget_->height());
      }
    }
  }
  // The picture at its own size; the screen's GL drew it at the shown size.
  QImage Picture() const {
    if (!glWidget_) return picture_;
    // Read back from the widget at its shown size, so on screen the result may be a scaled copy
    // and not pixel for pixel what OK renders.
    const QImage shown = glWidget_->grabFramebuffer();
    if (shown.isNull() || shown.size() == pictureSize_) return shown;
    return shown.scaled(pictureSize_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // Moving the GL widget is enough, as Qt then calls resizeGL. The off-screen picture keeps its
    // size and is only scaled anew when painted.
    if (glWidget_) glWidget_->setGeometry(ShownRect());
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // With the GL widget in place just the black border around it is painted here.
    if (glWidget_ || picture_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(ShownRect(), picture_);
  }
  static TMouseShift Shift(const QMouseEvent* e) {
    // The held buttons are read, not the one that caused the event, because a move event names
    // none.
    return {bool(e->buttons() & Qt::LeftButton), bool(e->buttons() & Qt::RightButton)};
  }
  // The pixel of the picture under a point of the panel; points beside the shown rectangle
  // carry on past the picture's edges, so a drag that leaves it goes on smoothly.
  QPoint PicturePoint(QPointF at) const {
    const QRect shown = ShownRect();
    if (shown.isEmpty()) return at.toPoint();
    // With a 1200 x 600 picture shown at (0, 65) and 340 x 170 in size, the panel point (170, 150)
    // becomes (600, 300). Rounding down, not toward zero, keeps the steps even across the left and
    // top edges, where the values turn negative.
    return {int(std::floor((at.x() - shown.x()) * pictureSize_.width() / shown.width())),
            int(std::floor((at.y() - shown.y()) * pictureSize_.height() / shown.height()))};
  }
  void Mouse(int kind, const QMouseEvent* e) {
    const QPoint at = PicturePoint(e->position());
    form_.PreviewMouse(kind, at.x(), at.y(), Shift(e));
  }
  void mousePressEvent(QMouseEvent* e) override { Mouse(0, e); }
  void mouseMoveEvent(QMouseEvent* e) override { Mouse(1, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { Mouse(2, e); }

 private:
  TObject3dForm& form_;
  // Declared before offscreen_ and given a size here, because the constructor already needs one
  // for the off-screen target. PrepareFor replaces it.
  QSize pictureSize_{192, 192};
  TSceneGLWidget* glWidget_ = nullptr;
  // The scene keeps a plain pointer to this target, so the form releases the scene's context
  // before its child widgets are destroyed.
  std::unique_ptr<TOffscreenGL> offscreen_;
  QImage picture_;
};

namespace {

QScrollBar* Bar(QWidget* parent, int min, int max, int value, Qt::Orientation o = Qt::Horizontal) {
  auto* bar = new QScrollBar(o, parent);
  // The range goes first: a new scroll bar runs from 0 to 99 and would turn a start value of -80
  // into 0.
  bar->setRange(min, max);
  bar->setValue(value);
  bar->setMinimumWidth(o == Qt::Horizontal ? 120 : 16);
  return bar;
}

QToolButton* Button(QWidget* parent, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(false);
  return b;
}

}  // namespace

// Widgets are created with their start values and laid out first, and signals are connected after
// that, so none of this runs a handler. Handlers may then rely on every control being there.
TObject3dForm::TObject3dForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle("3d Scene");
  // The title bar comes without a close button, so the dialog is left by OK, Cancel or the Escape
  // key, which QDialog treats as a reject.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(746, 439);

  // The preview on the left.
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setStyleSheet("QScrollArea { background: black; }");
  Panel2 = new TScenePreview(*this, nullptr);
  // The panel fills the box and the picture is scaled into it, so nothing ever scrolls.
  ScrollBox1->setWidget(Panel2);
  ScrollBox1->setWidgetResizable(true);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // The objects.
  ListBox1 = new QListWidget(this);
  SpeedButton4 = Button(this, "Cube", "Create 3d Rectangle");
  SpeedButton5 = Button(this, "Pyramid", "Create 3d Pyramid");
  SpeedButton8 = Button(this, "Cone", "Create 3d Cone");
  SpeedButton10 = Button(this, "Sphere", "Create Sphere");
  SpeedButton11 = Button(this, "Text", "Create 3d Text");
  SpeedButton15 = Button(this, "Cylinder", "Create Cylinder");
  SpeedButton14 = Button(this, "Plane", "Create Plane");
  SpeedButton16 = Button(this, "Delete", "Delete Object");
  DupBtn = Button(this, "Duplicate", "Duplicate the selected object");
  SpeedButton1 = Button(this, "Home", "Return object to original screen position");
  SpeedButton13 = Button(this, "Light home", "Return light source to original position");

  GaugeBar10 = Bar(this, 0, 360, 0);
  GaugeBar11 = Bar(this, 0, 360, 0);
  GaugeBar12 = Bar(this, 0, 360, 0);
  SpinUp = Button(this, "\u25B2", "Move Object");
  SpinDown = Button(this, "\u25BC", "Move Object");
  SpinLeft = Button(this, "\u25C0", "Move Object");
  SpinRight = Button(this, "\u25B6", "Move Object");
  for (QToolButton* b : {SpinUp, SpinDown, SpinLeft, SpinRight}) {
    b->setAutoRepeat(true);
    // A held arrow repeats every 100 ms, and each step moves the object by 0.1.
    b->setAutoRepeatInterval(10 * 10);
  }
  // The depth is the bar's value less 30, so the range is -40 to 0. The start value of 20 means
  // -10, the depth CreateClick gives a new object.
  GaugeBar9 = Bar(this, -10, 30, 20, Qt::Vertical);
  GaugeBar9->setFixedHeight(56);

  EPanel5 = new QFrame(this);
  GaugeBar1 = Bar(EPanel5, 0, 100, 0);
  GaugeBar2 = Bar(EPanel5, 0, 100, 0);
  // The dimension bars count in twentieths: x and y reach 100 / 20 = 5, z reaches 10, and 80 here
  // stands for 4.
  GaugeBar3 = Bar(EPanel5, 0, 200, 80);
  {
    auto* l = new QGridLayout(EPanel5);
    l->addWidget(new QLabel("X Dimension:"), 0, 0);
    l->addWidget(GaugeBar1, 0, 1);
    l->addWidget(new QLabel("Y Dimension:"), 1, 0);
    l->addWidget(GaugeBar2, 1, 1);
    l->addWidget(new QLabel("Z Dimension:"), 2, 0);
    l->addWidget(GaugeBar3, 2, 1);
  }
  Conepanel = new QFrame(this);
  SpinEdit1 = new QSpinBox(Conepanel);
  SpinEdit1->setRange(3, 100);
  SpinEdit1->setValue(12);
  SidesLabel = new QLabel("Num of Sides:", Conepanel);
  GaugeBar4 = Bar(Conepanel, 0, 100, 0);
  ApexLabel = new QLabel("Cone Apex:", Conepanel);
  {
    auto* l = new QGridLayout(Conepanel);
    l->addWidget(SidesLabel, 0, 0);
    l->addWidget(SpinEdit1, 0, 1);
    l->addWidget(ApexLabel, 1, 0);
    l->addWidget(GaugeBar4, 1, 1);
  }
  CheckBox1 = new QCheckBox("Wireframe", this);
  EPanel4 = new QFrame(this);
  TextLabel = new QLabel("3D Text:", this);
  Edit1 = new QLineEdit(this);
  Edit1->setMaxLength(int(kMaxTextChars));
  FontLabel = new QLabel("Font:", this);
  ComboBox3 = new QComboBox(this);
  SpinEdit2 = new QSpinBox(EPanel4);
  SpinEdit2->setRange(0, 100);
  SpinEdit2->setValue(6);
  SpeedButton2 = Button(EPanel4, "Extrude", "Preview text extrusion");
  SRCheckBox1 = new QCheckBox("Ambient Light", EPanel4);
  {
    auto* l = new QGridLayout(EPanel4);
    l->addWidget(new QLabel("Depth:"), 0, 0);
    l->addWidget(SpinEdit2, 0, 1);
    l->addWidget(SpeedButton2, 0, 2);
    l->addWidget(SRCheckBox1, 1, 0, 1, 3);
  }
  // The light bars count in twentieths too, so 200 stands for 10 and the -80 of the z bar for -4.
  GaugeBar6 = Bar(this, -200, 200, 0);
  GaugeBar7 = Bar(this, -200, 200, 0);
  GaugeBar8 = Bar(this, -200, 200, -80);
  ColorBtn = new TMFShape(this);
  ColorBtn->SetShape(mfDepressed);
  ColorBtn->setFixedSize(40, 22);
  FillPatternButton = Button(this, "\u25BE", "Colour");
  CheckBox2 = new QCheckBox("Use Texture:", this);
  SpeedButton3 = Button(this, "...", "Browse for a texture");
  NeoBitBtn1 = new QPushButton("OK", this);
  NeoBitBtn1->setDefault(true);
  NeoBitBtn2 = new QPushButton("Cancel", this);
  NeoBitBtn3 = new QPushButton("&Help", this);

  // Layout: the preview left, the controls in columns on the right, the buttons below.
  auto* controls = new QGridLayout;
  int row = 0;
  // The create buttons, then delete, duplicate and the two resets, four to a row.
  auto* create = new QGridLayout;
  create->setSpacing(2);
  int slot = 0;
  for (QToolButton* b : {SpeedButton4, SpeedButton5, SpeedButton8, SpeedButton10, SpeedButton11, SpeedButton15,
                         SpeedButton14, SpeedButton16, DupBtn, SpeedButton1, SpeedButton13}) {
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    create->addWidget(b, slot / 4, slot % 4);
    ++slot;
  }
  controls->addLayout(create, row++, 0, 1, 4);
  // The list spans four rows beside the three rotation bars and the position controls, so row is
  // not advanced here; those four additions do it.
  controls->addWidget(ListBox1, row, 0, 4, 1);
  controls->addWidget(new QLabel("X:"), row, 1);
  controls->addWidget(GaugeBar10, row++, 2);
  controls->addWidget(new QLabel("Y:"), row, 1);
  controls->addWidget(GaugeBar11, row++, 2);
  controls->addWidget(new QLabel("Z:"), row, 1);
  controls->addWidget(GaugeBar12, row++, 2);
  {
    auto* spinner = new QGridLayout;
    spinner->addWidget(SpinUp, 0, 1);
    spinner->addWidget(SpinLeft, 1, 0);
    spinner->addWidget(SpinRight, 1, 2);
    spinner->addWidget(SpinDown, 2, 1);
    auto* position = new QHBoxLayout;
    position->addLayout(spinner);
    position->addWidget(new QLabel("Position:"));
    position->addWidget(GaugeBar9);
    controls->addLayout(position, row++, 1, 1, 3);
  }
  controls->addWidget(EPanel5, row++, 0, 1, 4);
  controls->addWidget(Conepanel, row++, 0, 1, 4);
  {
    auto* text = new QGridLayout;
    text->addWidget(TextLabel, 0, 0);
    text->addWidget(Edit1, 0, 1);
    text->addWidget(FontLabel, 1, 0);
    text->addWidget(ComboBox3, 1, 1);
    controls->addLayout(text, row++, 0, 1, 4);
  }
  controls->addWidget(EPanel4, row++, 0, 1, 4);
  {
    auto* look = new QHBoxLayout;
    look->addWidget(CheckBox1);
    look->addWidget(ColorBtn);
    look->addWidget(FillPatternButton);
    look->addWidget(CheckBox2);
    look->addWidget(SpeedButton3);
    look->addStretch();
    controls->addLayout(look, row++, 0, 1, 4);
  }
  {
    // The light's x, y and z bars one under another, as the rotation bars are: three bars
    // side by side would need more than the column's width and lose their arrows.
    auto* light = new QGridLayout;
    light->setVerticalSpacing(2);
    light->addWidget(new QLabel("Light :"), 0, 0, 3, 1, Qt::AlignTop);
    light->addWidget(GaugeBar6, 0, 1);
    light->addWidget(GaugeBar7, 1, 1);
    light->addWidget(GaugeBar8, 2, 1);
    light->setColumnStretch(1, 1);
    controls->addLayout(light, row++, 0, 1, 4);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(NeoBitBtn1);
  buttons->addWidget(NeoBitBtn2);
  buttons->addWidget(NeoBitBtn3);
  auto* main = new QHBoxLayout;
  ScrollBox1->setMinimumSize(340, 300);
  ListBox1->setMaximumHeight(110);
  main->addWidget(ScrollBox1, 1);
  auto* side = new QWidget(this);
  side->setLayout(controls);
  side->setFixedWidth(380);
  main->addWidget(side);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(main, 1);
  outer->addLayout(buttons);
  // Until an object is selected only the controls every solid has show: the text's and the
  // cone's come with their objects, and the least size must not count them all at once.
  for (QWidget* w : std::initializer_list<QWidget*>{TextLabel, FontLabel, ComboBox3, EPanel4, Edit1, GaugeBar4,
                                                     ApexLabel, CheckBox2, SpeedButton3})
    w->hide();
  // The tracking size less the frame, or more when the controls need it.
  KeepLeastSize(this, QSize(756 - 10, 466 - 27));
  SetColorBtn(0xFFFF0000);

  FirstShowPending = true;
  // No object exists yet, so Selected() still gives null for this index because it checks the
  // range.
  SelectedIndex = 0;
  SetUpSceneLight(Light);
  // The scene gets the address of the form's own light, so changes made through the controls show
  // at the next drawing without being handed over.
  Scene.Lights.push_back(&Light);

  // Starting a running timer begins its wait again, so a burst of resize or activation events ends
  // in one refresh 10 ms after the last.
  Timer1.setSingleShot(true);
  Timer1.setInterval(10);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  connect(SpeedButton4, &QToolButton::clicked, this, [this] { CreateClick(k3dCube); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { CreateClick(k3dPyramid); });
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { CreateClick(k3dCone); });
  connect(SpeedButton10, &QToolButton::clicked, this, [this] { CreateClick(k3dSphere); });
  connect(SpeedButton11, &QToolButton::clicked, this, [this] { CreateClick(k3dText); });
  connect(SpeedButton15, &QToolButton::clicked, this, [this] { CreateClick(k3dCylinder); });
  connect(SpeedButton14, &QToolButton::clicked, this, [this] { CreateClick(k3dDisk); });
  connect(SpeedButton16, &QToolButton::clicked, this, [this] { DeleteClick(); });
  connect(DupBtn, &QToolButton::clicked, this, [this] { DupBtnClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { ResetObjectPosition(); });
  connect(SpeedButton13, &QToolButton::clicked, this, [this] { ResetLight(); });
  // Adding and removing rows also changes the current row. Append and DeleteClick set loading_
  // around that, because the rows and Objects may be out of step at that moment.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
    if (!loading_) ListBox1ListBoxClick();
  });
  QScrollBar* rotation[3] = {GaugeBar10, GaugeBar11, GaugeBar12};
  for (int i = 0; i < 3; ++i)
    connect(rotation[i], &QScrollBar::valueChanged, this, [this, i](int v) {
      if (!loading_) ForSelected([&](Tentity& e) { e.Rotation[i] = float(v); });
    });
  connect(SpinUp, &QToolButton::clicked, this, [this] { MoveObject(0, 0.1f); });
  connect(SpinDown, &QToolButton::clicked, this, [this] { MoveObject(0, -0.1f); });
  connect(SpinRight, &QToolButton::clicked, this, [this] { MoveObject(0.1f, 0); });
  connect(SpinLeft, &QToolButton::clicked, this, [this] { MoveObject(-0.1f, 0); });
  connect(GaugeBar9, &QScrollBar::valueChanged, this, [this](int v) {
    if (!loading_) ForSelected([&](Tentity& e) { e.Position[2] = float(v - 30); });
  });
  QScrollBar* dimensions[3] = {GaugeBar1, GaugeBar2, GaugeBar3};
  for (int i = 0; i < 3; ++i)
    connect(dimensions[i], &QScrollBar::valueChanged, this, [this, i](int v) {
      if (!loading_) ForSelected([&](Tentity& e) { e.Scale[i] = float(v) / 20; });
    });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
    if (loading_) return;
    // The kind is tested so that a change reaches only the solids for which the side count is
    // shown.
    ForSelected([&](Tentity& e) {
      const T3DKind k = e.Kind();
      if (k == k3dSphere || k == k3dCylinder || k == k3dDisk || k == k3dCone) e.Sides = v;
    });
  });
  connect(GaugeBar4, &QScrollBar::valueChanged, this, [this](int v) {
    if (loading_) return;
    ForSelected([&](Tentity& e) {
      if (e.Kind() == k3dCone) static_cast<T3DCone&>(e).BottomRadius = float(v) / 20;
    });
  });
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
    if (!loading_) ForSelected([&](Tentity& e) { e.Mode = on ? 1 : 2; });
  });
  // textEdited comes from typing alone and not from setText, so selecting a text object does not
  // rebuild its outlines. The font box uses activated for the same reason: choosing the start font
  // in code changes nothing.
  connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
  connect(ComboBox3, &QComboBox::activated, this, [this] { FontChange(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { ExtrusionClick(); });
  connect(SRCheckBox1, &QCheckBox::toggled, this, [this] { AmbientClick(); });
  QScrollBar* light[3] = {GaugeBar6, GaugeBar7, GaugeBar8};
  // There is no loading_ test here, since the light belongs to the whole scene and not to the
  // selected object.
  for (int i = 0; i < 3; ++i)
    connect(light[i], &QScrollBar::valueChanged, this, [this, i](int v) {
      Light.Point[i] = float(v) / 20;
      RedrawScene();
    });
  connect(FillPatternButton, &QToolButton::clicked, this, [this] { ColorClick(); });
  connect(NeoBitBtn1, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(NeoBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(NeoBitBtn3, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
  // A window colour carries no alpha, so the result is made opaque again. The chooser is a
  // replaceable member, and ColorClick keeps the old colour when it is empty.
  ChooseColor = [this](QPoint at, TColor32 start) {
    return WinColorToColor32(PickColor(this, at, Color32ToWinColor(start))) | 0xFF000000u;
  };
  // Nothing is selected before the first show, so the editing controls start disabled. RedrawScene
  // switches them on once there is an object.
  EnableEditing(false);
}

TObject3dForm::~TObject3dForm() {
  // Scene.Entities holds bare pointers into Objects, so it is emptied before the objects go, and
  // no refresh may come in between.
  Timer1.stop();
  // The objects last first, then the light, the mouse and the scene.
  Scene.Entities.clear();
  while (!Objects.empty()) Objects.pop_back();
  Mouse.reset();
  // The preview panel still exists here, because child widgets are destroyed by the base class
  // after this body, so the scene can still let go of its target.
  Scene.ReleaseRC();
}

bool TObject3dForm::PreviewOnScreen() const { return Panel2->OnScreen(); }

QImage TObject3dForm::PreviewPicture() const { return Panel2->Picture(); }

QSize TObject3dForm::PreviewSize() const { return Panel2->PictureSize(); }

// Null stands for both the time before the first object and the -1 left when the last one is
// deleted.
Tentity* TObject3dForm::Selected() const {
  if (SelectedIndex < 0 || SelectedIndex >= int(Objects.size())) return nullptr;
  return Objects[size_t(SelectedIndex)].get();
}

void TObject3dForm::PrepareFor(const TBitmap32& canvas) {
  const int w = std::max(1, canvas.Width()), h = std::max(1, canvas.Height());
  // A 200 x 100 image gives a 1200 x 600 picture. Each side stops at 8192 on its own.
  Panel2->SetPictureSize(QSize(std::min(6 * w, 8192), std::min(6 * h, 8192)));
  // Both bitmaps take the canvas's size here, as OK renders into them at that size and not at the
  // preview's.
  Image1.Assign(canvas);
  Image2.Assign(canvas);
}

void TObject3dForm::SetColorBtn(TColor32 color) {
  // Stored opaque whatever comes in. Only the button changes here; callers that want the selected
  // object recoloured do that themselves.
  colorBtn_ = color | 0xFF000000u;
  ColorBtn->SetColor(Color32ToWinColor(colorBtn_));
  ColorBtn->SetColor2(Color32ToWinColor(colorBtn_));
}

std::unique_ptr<Tentity> TObject3dForm::Make(T3DKind kind) const { return MakeEntity(kind, kPreviewListBase); }

void TObject3dForm::BuildText(T3Dtext& text) {
  HourGlass wait;
  // Outlines are built with GL calls, so the preview's context must be current. Without one the
  // text stays as it is, and initializeGL builds it once the widget has its context.
  if (TGLTarget* preview = Scene.Preview(); preview && preview->MakeCurrent()) text.BuildOutlines(preview->Gl());
}

Tentity& TObject3dForm::Append(std::unique_ptr<Tentity> object) {
  // The reference is taken before the pointer is moved away. It stays valid because the object
  // itself stays where it is, even when the vector grows.
  Tentity& e = *object;
  Scene.Entities.push_back(&e);
  Objects.push_back(std::move(object));
  // The new row becomes current without running the selection handler. SelectedIndex is still the
  // old one on return, so callers must go on to ListBox1ListBoxClick.
  loading_ = true;
  ListBox1->addItem(KindName(e.Kind()));
  ListBox1->setCurrentRow(ListBox1->count() - 1);
  loading_ = false;
  return e;
}

void TObject3dForm::FormShow() {
  // A show event comes each time the dialog appears, but the start object may be added only once.
  if (!FirstShowPending) return;
  FirstShowPending = false;
  std::unique_ptr<Tentity> first = FirstSceneObject(colorBtn_, TextMode);
  // A text needs its outlines before the first drawing; a sphere needs no such step.
  if (TextMode) BuildText(static_cast<T3Dtext&>(*first));
  Tentity& e = Append(std::move(first));
  // The mouse needs a target from the start, so it is made only now. Until then it is null, which
  // is why other methods test it.
  Mouse = std::make_unique<T3dMouse>(&e);
  Mouse->SetFactors(0.1f, -0.1f, 0.1f, 1, 1, 1);
  loading_ = true;
  ListBox1->setCurrentRow(0);
  loading_ = false;
  ListBox1ListBoxClick();
}

void TObject3dForm::Activate() {
  Panel2->ResetProjection();
  RedrawScene();
}

void TObject3dForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The object must exist before Activate draws the scene. The timer then draws once more, when
  // the window has had time to appear.
  FormShow();
  Activate();
  Timer1.start();
}

void TObject3dForm::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) Timer1.start();
}

void TObject3dForm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (!FirstShowPending)
    if (Tentity* s = Selected()) s->SetColor(uint8_t(colorBtn_ >> 16), uint8_t(colorBtn_ >> 8), uint8_t(colorBtn_));
  Timer1.start();
}

void TObject3dForm::Timer1Timer() {
  Timer1.stop();
  try {
    if (Tentity* s = Selected()) s->SetColor(uint8_t(colorBtn_ >> 16), uint8_t(colorBtn_ >> 8), uint8_t(colorBtn_));
    RedrawScene();
  } catch (...) {
    // A refresh that fails is tried again at the next tick.
  }
}

void TObject3dForm::EnableEditing(bool on) {
  // The create buttons are left out on purpose of use: with an empty scene they are the way to get
  // an object again. OK, Cancel and Help stay usable too.
  for (QWidget* w : std::initializer_list<QWidget*>{
           GaugeBar1,     GaugeBar2,         GaugeBar3,    GaugeBar4,    GaugeBar6,    GaugeBar7,
           GaugeBar8,     GaugeBar9,         GaugeBar10,   GaugeBar11,   GaugeBar12,   SpinUp,
           SpinDown,      SpinLeft,          SpinRight,    SpinEdit1,    SpinEdit2,    ComboBox3,
           DupBtn,        FillPatternButton, SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton13,
           SpeedButton16, SRCheckBox1,       CheckBox1,    CheckBox2,    ListBox1,     Edit1})
    w->setEnabled(on);
}

void TObject3dForm::RedrawScene() {
  Panel2->Redraw();
  EnableEditing(!Objects.empty());
}

void TObject3dForm::CreateClick(T3DKind kind) {
  std::unique_ptr<Tentity> object = Make(kind);
  object->SetColor(uint8_t(colorBtn_ >> 16), uint8_t(colorBtn_ >> 8), uint8_t(colorBtn_));
  object->SetPosition(-1, 1, -10);
  if (kind == k3dText) {
    object->Text = "Marrowfine";
    // The outlines are built while the object is still outside the scene, so it is complete by the
    // time it can be drawn.
    BuildText(static_cast<T3Dtext&>(*object));
  }
  // The new object takes the wireframe box as it stands.
  object->Mode = CheckBox1->isChecked() ? 1 : 2;
  // From here the object is owned by Objects. The steps after this keep their order: the row is
  // current, then the index follows it, then the controls are filled from the object.
  Tentity& e = Append(std::move(object));
  SelectedIndex = ListBox1->currentRow();
  ListBox1ListBoxClick();
  if (Mouse) Mouse->Target = &e;
  if (kind == k3dCone) {
    SpinEdit1->show();
    SidesLabel->show();
    GaugeBar4->show();
    ApexLabel->show();
    Conepanel->show();
  } else if (kind == k3dSphere || kind == k3dDisk) {
    SpinEdit1->show();
    SidesLabel->show();
    Conepanel->show();
  }
  RedrawScene();
}

void TObject3dForm::DupBtnClick() {
  const Tentity* source = Selected();
  if (!source) return;
  // The copy is made as the same kind as its source, which is what allows the casts below once the
  // kind has been tested.
  std::unique_ptr<Tentity> copy = Make(source->Kind());
  copy->SetColor(uint8_t(colorBtn_ >> 16), uint8_t(colorBtn_ >> 8), uint8_t(colorBtn_));
  std::copy(source->Rotation, source->Rotation + 3, copy->Rotation);
  copy->Position[0] = source->Position[0];
  copy->Position[1] = source->Position[1];
  copy->Position[2] = float(GaugeBar9->value() - 30);
  std::copy(source->Scale, source->Scale + 3, copy->Scale);
  const T3DKind k = source->Kind();
  if (k == k3dCylinder || k == k3dDisk || k == k3dCone) copy->Sides = source->Sides;
  if (k == k3dCone) static_cast<T3DCone&>(*copy).BottomRadius = static_cast<const T3DCone&>(*source).BottomRadius;
  if (k == k3dText) {
    auto& text = static_cast<T3Dtext&>(*copy);
    text.Text = source->Text;
    // The characters are set before the outlines are built, since the outlines are made for the
    // characters the text holds.
    text.SetText(static_cast<const T3Dtext&>(*source).Chars());
    BuildText(text);
  }
  copy->Mode = CheckBox1->isChecked() ? 1 : 2;
  Tentity& e = Append(std::move(copy));
  // The copy becomes the selected object, so the next change goes to it and leaves the source
  // alone.
  SelectedIndex = ListBox1->currentRow();
  ListBox1ListBoxClick();
  if (Mouse) Mouse->Target = &e;
  SpinEdit1->show();
  SidesLabel->show();
  RedrawScene();
}

void TObject3dForm::DeleteClick() {
  if (!Selected()) return;
  // Kept in a local because SelectedIndex changes further down. The same position is removed from
  // the scene, from Objects and from the list.
  const size_t at = size_t(SelectedIndex);
  Scene.Entities.erase(Scene.Entities.begin() + long(at));
  // The scene's pointer is already gone, and the mouse lets go here too, before the object is
  // destroyed in the next statement.
  if (Mouse && Mouse->Target == Objects[at].get()) Mouse->Target = nullptr;
  Objects.erase(Objects.begin() + long(at));
  loading_ = true;
  // takeItem hands the row's item to the caller, so it has to be deleted here.
  delete ListBox1->takeItem(int(at));
  loading_ = false;
  if (!Objects.empty()) {
    loading_ = true;
    // After a deletion the first object is selected, whichever one went. With three objects and
    // the second removed, the selection goes to row 0; with none left the index becomes -1.
    ListBox1->setCurrentRow(0);
    loading_ = false;
    SelectedIndex = 0;
    if (Mouse) Mouse->Target = Objects[0].get();
    ListBox1ListBoxClick();
  } else {
    SelectedIndex = -1;
    if (Mouse) Mouse->Target = nullptr;
  }
  RedrawScene();
}

void TObject3dForm::ListBox1ListBoxClick() {
  const int row = ListBox1->currentRow();
  // The target is changed only for a row that has an object, while SelectedIndex follows the row
  // even to -1, so Selected() then gives null.
  if (Mouse && row >= 0 && row < int(Objects.size())) Mouse->Target = Objects[size_t(row)].get();
  SelectedIndex = row;
  if (row < 0 || row >= int(Objects.size())) return;
  Tentity& e = *Objects[size_t(row)];
  const T3DKind k = e.Kind();
  const bool sides = k == k3dSphere || k == k3dCylinder || k == k3dDisk || k == k3dCone;
  SpinEdit1->setVisible(sides);
  SidesLabel->setVisible(sides);
  GaugeBar4->setVisible(k == k3dCone);
  ApexLabel->setVisible(k == k3dCone);
  Conepanel->setVisible(sides);
  const bool text = k == k3dText;
  for (QWidget* w : std::initializer_list<QWidget*>{TextLabel, FontLabel, ComboBox3, EPanel4, Edit1})
    w->setVisible(text);
  EPanel5->setVisible(!text);
  // The button takes the object's colour. This matters beyond looks: the timer and resizeEvent
  // write the button's colour into the selected object, which would otherwise be painted in the
  // colour of the one selected before.
  SetColorBtn(0xFF000000u | uint32_t(e.Color.R) << 16 | uint32_t(e.Color.G) << 8 | e.Color.B);
  CheckBox2->hide();
  SpeedButton3->hide();
  // Without the flag, showing the values would write them back: a side count of 2 is shown as 3,
  // and the object would then be changed to 3.
  loading_ = true;
  Edit1->setText(QString::fromLatin1(e.Text.c_str()));
  // The object keeps its own side count and the edit shows it.
  SpinEdit1->setValue(std::clamp(e.Sides, 3, 100));
  CheckBox1->setChecked(e.Mode == 1);
  loading_ = false;
}

void TObject3dForm::ResetObjectPosition() {
  ForSelected([&](Tentity& e) {
    e.SetPosition(-2, 1, -30);
    e.Rotation[0] = 1;
    e.Rotation[1] = 1;
    e.Rotation[2] = 0;
    Panel2->ResetProjection();
  });
}

void TObject3dForm::ResetLight() {
  // The bars go first, because their handlers write Light.Point and redraw. The two calls on the
  // light then have the last word, and they are the same two that end SetUpSceneLight.
  GaugeBar7->setValue(0);
  GaugeBar6->setValue(0);
  GaugeBar8->setValue(-4);
  Light.SetDirection(0, 0, -4);
  Light.MovePoint(0, 0, 0);
  RedrawScene();
}

void TObject3dForm::AmbientClick() {
  // 1 is the kind SetUpSceneLight starts with, so clearing the box returns to it. The light is
  // shared, so every object is affected.
  Light.Kind = SRCheckBox1->isChecked() ? 2 : 1;
  RedrawScene();
}

void TObject3dForm::ColorClick() {
  // The lower left corner of the button in screen coordinates, so the colour choice can open right
  // under it.
  const QPoint at = FillPatternButton->mapToGlobal(QPoint(0, FillPatternButton->height()));
  const TColor32 picked = ChooseColor ? ChooseColor(at, colorBtn_) : colorBtn_;
  SetColorBtn(picked);
  ForSelected([&](Tentity& e) { e.SetColor(uint8_t(colorBtn_ >> 16), uint8_t(colorBtn_ >> 8), uint8_t(colorBtn_)); });
}

void TObject3dForm::Edit1Change() {
  ForSelected([&](Tentity& e) {
    if (e.Kind() != k3dText) return;
    // The text is kept as one byte per character, and the selection handler reads it back the same
    // way.
    const QByteArray bytes = Edit1->text().toLatin1();
    e.Text = std::string(bytes.constData(), size_t(bytes.size()));
    auto& text = static_cast<T3Dtext&>(e);
    text.SetText(e.Text);
    // Characters new to the text need their outlines.
    BuildText(text);
  });
}

void TObject3dForm::FontChange() {
  ForSelected([&](Tentity& e) {
    if (e.Kind() != k3dText) return;
    auto& text = static_cast<T3Dtext&>(e);
    // The name is cut to 31 bytes of UTF-8. A changed font needs new outlines, hence the rebuild.
    text.Font.FaceName = ComboBox3->currentText().toStdString().substr(0, 31);
    BuildText(text);
  });
}

void TObject3dForm::ExtrusionClick() {
  ForSelected([&](Tentity& e) {
    if (e.Kind() != k3dText) return;
    auto& text = static_cast<T3Dtext&>(e);
    // The depth counts in fifths, so the start value of 6 gives 1.2.
    text.Extrusion = float(SpinEdit2->value()) / 5;
    BuildText(text);
  });
}

void TObject3dForm::MoveObject(float dx, float dy) {
  ForSelected([&](Tentity& e) {
    e.Position[0] += dx;
    e.Position[1] += dy;
  });
}

void TObject3dForm::PreviewMouse(int kind, int x, int y, TMouseShift shift) {
  // Kind 0 is a press, 1 a move and 2 a release. Objects turn or move only between press and
  // release, and releasing either button ends the drag even if the other is still held.
  if (kind == 0) MouseIsDown = true;
  if (kind == 2) MouseIsDown = false;
  if (kind == 1 && MouseIsDown && Mouse) {
    Mouse->Move(shift, x, y, x);
    RedrawScene();
  }
}

void TObject3dForm::OkClick() {
  try {
    HourGlass wait;
    // Image1 takes the mask and Image2 the colours; RunObject3dDialog passes them to
    // ComposeSceneLayer in those roles, so the two must not be swapped.
    Scene.MaskBitmap = &Image1;
    Scene.ColorBitmap = &Image2;
    if (Scene.Active)
      Scene.RenderToBitmaps();
    else  // the screen's GL widget never got its context (never shown): the passes need none of it
      RenderSceneToBitmaps(Scene.Entities, Scene.Lights, Image1, Image2);
  } catch (const std::exception& e) {
    // The cursor is back before the report; the dialog stays open.
    ShowExceptionMessage(e);
    return;
  }
  accept();
}

// ---- the creator ----

void SetUpSceneLight(Tlight& light) {
  // Shared by the dialog and RenderFirstScene, so both start with the same light.
  light.Number = 1;
  light.Kind = 1;
  light.SetAmbient(1, 1, 1, 1);
  light.SetDiffuse(1, 1, 1, 1);
  light.SetSpecular(1, 1, 1, 1);
  light.SetDirection(0, 0, -4);
  light.MovePoint(0, 0, 0);
}

// Used by the dialog's first show and by RenderFirstScene. A text comes back without outlines for
// the preview; FormShow builds those afterwards.
std::unique_ptr<Tentity> FirstSceneObject(TColor32 color, bool textMode) {
  std::unique_ptr<Tentity> first;
  if (textMode) {
    first = std::make_unique<T3Dtext>(kPreviewListBase);
    first->SetPosition(-2, 1, -30);
    first->Text = "Marrowfine";
  } else {
    first = std::make_unique<T3DSphere>();
    first->SetPosition(0, 0, -5);
  }
  first->SetColor(uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color));
  return first;
}

TBitmap32 RenderFirstScene(const TBitmap32& canvas, TColor32 drawColor, bool textMode) {
  Tlight light(1);
  SetUpSceneLight(light);
  // The same colour rule as in RunObject3dDialog: exact black, whatever its alpha, is replaced by
  // mid grey, while 0x010101 is used as it is.
  std::unique_ptr<Tentity> first = FirstSceneObject((drawColor & 0xFFFFFF) == 0 ? 0xFF808080u : drawColor, textMode);
  TBitmap32 mask, colour;
  // The canvas gives both bitmaps their size, just as PrepareFor does for the dialog. Light and
  // object are locals that live until the rendering is done.
  mask.Assign(canvas);
  colour.Assign(canvas);
  RenderSceneToBitmaps({first.get()}, {&light}, mask, colour);
  return ComposeSceneLayer(colour, mask);
}

TBitmap32 ComposeSceneLayer(const TBitmap32& colour, const TBitmap32& mask) {
  TBitmap32 out;
  const int w = colour.Width(), h = colour.Height();
  out.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A mask smaller than the colours counts as 0 beyond its edges. The mask's brightness
      // becomes the alpha: colour 0xFF336699 with an intensity of 0x80 gives 0x80336699. The cast
      // to unsigned comes before the shift, since 128 << 24 does not fit in a signed int.
      const TColor32 m = x < mask.Width() && y < mask.Height() ? mask.Pixel(x, y) : 0;
      out.SetPixel(x, y, (colour.Pixel(x, y) & 0xFFFFFF) | uint32_t(Intensity(m)) << 24);
    }
  return out;
}

std::vector<std::string> TrueTypeFontNames() {
  std::vector<std::string> names;
  // If fontconfig cannot start, the list is empty and the dialog opens with no fonts to choose
  // from.
  if (!FcInit()) return names;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  std::set<std::string> seen;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
      // The string belongs to the font set, so it is copied before the set is destroyed.
      const std::string name(reinterpret_cast<const char*>(family));
      // Several entries can share a family. The first one is kept, so names stay in the order
      // fontconfig gave them.
      if (seen.insert(name).second) names.push_back(name);
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return names;
}

std::optional<TBitmap32> RunObject3dDialog(QWidget* owner, const TBitmap32& canvas, TColor32 drawColor, bool textMode,
                                           const std::function<void(TObject3dForm&)>& configure) {
  std::unique_ptr<TObject3dForm> dialog;
  {
    // The wait cursor covers building the form and listing the fonts, and ends with this block,
    // before the dialog opens.
    HourGlass wait;
    dialog = std::make_unique<TObject3dForm>(owner);
    int arial = -1;
    for (const std::string& name : TrueTypeFontNames()) {
      QString upper = QString::fromStdString(name).toUpper();
      // The count before the name is added is the index it will get. The comparison ignores case,
      // and without such a font the box stays on its first entry.
      if (upper == "ARIAL") arial = dialog->ComboBox3->count();
      dialog->ComboBox3->addItem(QString::fromStdString(name));
    }
    if (arial >= 0) dialog->ComboBox3->setCurrentIndex(arial);
  }
  // Mode, canvas and colour come before exec, since the first show makes the start object from
  // them. The caller's configure runs after these defaults and can therefore replace them.
  dialog->TextMode = textMode;
  dialog->PrepareFor(canvas);
  dialog->SetColorBtn((drawColor & 0xFFFFFF) == 0 ? 0xFF808080u : drawColor);
  if (configure) configure(*dialog);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  // The layer is composed while the dialog, which owns both bitmaps, is still alive.
  return ComposeSceneLayer(dialog->Image2, dialog->Image1);
}

namespace {

class TSceneCreator : public T3dObjectCreator {
 public:
  std::function<void(TObject3dForm&)> Configure;
  bool CreateObject(const TBitmap32& canvas, TColor32 drawColor, TBitmap32& picture) override {
    std::optional<TBitmap32> layer =
        RunObject3dDialog(QApplication::activeWindow(), canvas, drawColor, false, Configure);
    // On cancel the caller's picture is left untouched.
    if (!layer) return false;
    picture = std::move(*layer);
    return true;
  }
};

}  // namespace

void InstallObject3dCreator(std::function<void(TObject3dForm&)> configure) {
  // Static because only its address is registered, so it must outlive this call. Calling again
  // replaces the configure function of the same creator.
  static TSceneCreator creator;
  creator.Configure = std::move(configure);
  SetObject3dCreator(&creator);
}
