// The "3d Scene" dialog: its light and controls at creation, the first object, creating,
// duplicating, deleting and selecting objects, the controls' mappings, the preview drawn
// through Mesa where the offscreen platform has no GL and scaled to fill its panel (drags on it
// taken back to the picture's pixels), OK's two passes, and the 3D Object tool's release
// through a document window with the dialog installed.

#include "effects/object3d_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "editor/tools/object3d_creator.h"
#include "paint/bitmap_layer.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "shell/tool_box.h"
#include "tests/support/event_wait.h"
#include "tests/support/test_support.h"

namespace {

// A shown dialog over a 20 x 10 canvas, as the creator prepares it.
struct Shown {
  TBitmap32 canvas;
  TObject3dForm form;
  explicit Shown(bool textMode = false) {
    canvas.SetSize(20, 10);
    canvas.Clear(0xFF336699);
    form.TextMode = textMode;
    form.ComboBox3->addItems({"DejaVu Sans", "DejaVu Serif"});
    form.PrepareFor(canvas);
    form.SetColorBtn(0xFF00FF00);
    form.show();
    QApplication::processEvents();
  }
  Tentity& At(int i) { return *form.Objects.at(size_t(i)); }
};

Tentity& At(TObject3dForm& form, int i) { return *form.Objects.at(size_t(i)); }

TEST(Object3dForm, CreationGivesOneSpotLightAndTheControlsTheirDefaults) {
  TObject3dForm form;
  EXPECT_EQ(form.windowTitle(), "3d Scene");
  ASSERT_EQ(form.Scene.Lights.size(), 1u);
  EXPECT_EQ(form.Scene.Lights[0], &form.Light);
  EXPECT_EQ(form.Light.Number, 1);
  EXPECT_EQ(form.Light.Kind, 1);
  for (const float* c : {form.Light.Ambient, form.Light.Diffuse, form.Light.Specular})
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], 1.0f);
  EXPECT_EQ(form.Light.Direction[2], -4.0f);
  EXPECT_EQ(form.Light.Point[2], 0.0f);
  struct Bar {
    QScrollBar* bar;
    int min, max, value;
  };
  for (const Bar& b :
       {Bar{form.GaugeBar10, 0, 360, 0}, Bar{form.GaugeBar9, -10, 30, 20}, Bar{form.GaugeBar1, 0, 100, 0},
        Bar{form.GaugeBar3, 0, 200, 80}, Bar{form.GaugeBar4, 0, 100, 0}, Bar{form.GaugeBar8, -200, 200, -80}}) {
    EXPECT_EQ(b.bar->minimum(), b.min);
    EXPECT_EQ(b.bar->maximum(), b.max);
    EXPECT_EQ(b.bar->value(), b.value);
  }
  EXPECT_EQ(form.SpinEdit1->value(), 12);
  EXPECT_EQ(form.SpinEdit1->minimum(), 3);
  EXPECT_EQ(form.SpinEdit1->maximum(), 100);
  EXPECT_EQ(form.SpinEdit2->value(), 6);
  EXPECT_EQ(form.GaugeBar9->height(), 56);
  EXPECT_TRUE(form.FirstShowPending);
  EXPECT_FALSE(form.ListBox1->isEnabled());
  // No GL context on the offscreen platform: the preview goes through Mesa.
  EXPECT_FALSE(form.PreviewOnScreen());
}

TEST(Object3dForm, FirstShowMakesASphereOrTheTextAndThePreviewShowsIt) {
  {
    Shown s;
    ASSERT_EQ(s.form.Objects.size(), 1u);
    Tentity& e = s.At(0);
    EXPECT_EQ(e.Kind(), k3dSphere);
    EXPECT_EQ(e.Position[2], -5.0f);
    EXPECT_EQ(e.Color.G, 255);
    EXPECT_EQ(e.Color.R, 0);
    EXPECT_EQ(s.form.ListBox1->item(0)->text(), "Sphere");
    ASSERT_NE(s.form.Mouse, nullptr);
    EXPECT_EQ(s.form.Mouse->Target, &e);
    EXPECT_EQ(s.form.Mouse->Factor[1], -0.1f);
    EXPECT_TRUE(s.form.ListBox1->isEnabled());
    // The panel is six times the canvas and the preview drew the sphere in the middle.
    EXPECT_EQ(s.form.PreviewSize(), QSize(120, 60));
    const QImage preview = s.form.PreviewPicture();
    ASSERT_EQ(preview.size(), QSize(120, 60));
    EXPECT_EQ(preview.pixel(1, 1) & 0xFFFFFF, 0u);
    EXPECT_NE(preview.pixel(60, 30) & 0xFFFFFF, 0u);
    EXPECT_EQ(s.form.Image1.Width(), 20);
    EXPECT_EQ(s.form.Image2.Pixel(3, 3), 0xFF336699u);
  }
  Shown t(true);
  ASSERT_EQ(t.form.Objects.size(), 1u);
  Tentity& e = t.At(0);
  EXPECT_EQ(e.Kind(), k3dText);
  EXPECT_EQ(e.Position[0], -2.0f);
  EXPECT_EQ(e.Position[2], -30.0f);
  EXPECT_EQ(e.Text, "Marrowfine");
  EXPECT_EQ(t.form.ListBox1->item(0)->text(), "Text");
  EXPECT_TRUE(t.form.Edit1->isVisibleTo(&t.form));
  EXPECT_FALSE(t.form.EPanel5->isVisibleTo(&t.form));
  EXPECT_EQ(t.form.Edit1->text(), "Marrowfine");
}

TEST(Object3dForm, CreateDuplicateAndDeleteKeepTheListTheSceneAndTheMouseInStep) {
  Shown s;
  s.form.SpeedButton8->click();  // cone
  ASSERT_EQ(s.form.Objects.size(), 2u);
  Tentity& cone = s.At(1);
  EXPECT_EQ(cone.Kind(), k3dCone);
  EXPECT_EQ(cone.Position[0], -1.0f);
  EXPECT_EQ(cone.Position[2], -10.0f);
  EXPECT_EQ(s.form.ListBox1->item(1)->text(), "Cone");
  EXPECT_EQ(s.form.SelectedIndex, 1);
  EXPECT_EQ(s.form.Mouse->Target, &cone);
  EXPECT_EQ(s.form.Scene.Entities.size(), 2u);
  EXPECT_TRUE(s.form.GaugeBar4->isVisibleTo(&s.form));
  // The cone's controls.
  s.form.GaugeBar4->setValue(40);
  EXPECT_EQ(static_cast<T3DCone&>(cone).BottomRadius, 2.0f);
  s.form.SpinEdit1->setValue(30);
  EXPECT_EQ(cone.Sides, 30);
  s.form.GaugeBar11->setValue(45);
  EXPECT_EQ(cone.Rotation[1], 45.0f);
  s.form.GaugeBar2->setValue(30);
  EXPECT_EQ(cone.Scale[1], 1.5f);
  s.form.SpinRight->click();
  s.form.SpinUp->click();
  EXPECT_NEAR(cone.Position[0], -0.9f, 1e-6);
  EXPECT_NEAR(cone.Position[1], 1.1f, 1e-6);
  s.form.CheckBox1->setChecked(true);
  EXPECT_EQ(cone.Mode, 1);
  // Duplicate: the kind, sides and bottom radius, at the position bar's depth, in the current
  // colour rather than the source's.
  s.form.GaugeBar9->setValue(5);  // moves the cone to -25
  EXPECT_EQ(cone.Position[2], -25.0f);
  s.form.GaugeBar9->blockSignals(true);
  s.form.GaugeBar9->setValue(12);
  s.form.GaugeBar9->blockSignals(false);
  s.form.SetColorBtn(0xFF0000FF);
  s.form.DupBtn->click();
  ASSERT_EQ(s.form.Objects.size(), 3u);
  Tentity& copy = s.At(2);
  EXPECT_EQ(copy.Kind(), k3dCone);
  EXPECT_EQ(copy.Position[2], -18.0f);
  EXPECT_EQ(copy.Rotation[1], 45.0f);
  EXPECT_EQ(copy.Sides, 30);
  EXPECT_EQ(static_cast<T3DCone&>(copy).BottomRadius, 2.0f);
  EXPECT_EQ(copy.Color.B, 255);
  EXPECT_EQ(copy.Color.G, 0);
  EXPECT_EQ(copy.Mode, 1) << "the wireframe box is ticked";
  // Selecting shows each object's own side count and keeps it.
  s.form.ListBox1->setCurrentRow(0);
  EXPECT_EQ(s.form.SpinEdit1->value(), 12);
  EXPECT_EQ(s.At(0).Sides, 12);
  EXPECT_FALSE(s.form.GaugeBar4->isVisibleTo(&s.form)) << "the apex is a cone's";
  s.form.ListBox1->setCurrentRow(1);
  EXPECT_EQ(s.form.SpinEdit1->value(), 30);
  EXPECT_EQ(cone.Sides, 30);
  EXPECT_TRUE(s.form.CheckBox1->isChecked());
  // Delete everything: no selection, the editing controls off, the mouse without a target.
  for (int i = 0; i < 3; ++i) s.form.SpeedButton16->click();
  EXPECT_TRUE(s.form.Objects.empty());
  EXPECT_TRUE(s.form.Scene.Entities.empty());
  EXPECT_EQ(s.form.ListBox1->count(), 0);
  EXPECT_EQ(s.form.SelectedIndex, -1);
  EXPECT_EQ(s.form.Mouse->Target, nullptr);
  for (QWidget* w : std::initializer_list<QWidget*>{s.form.GaugeBar1, s.form.GaugeBar9, s.form.DupBtn, s.form.Edit1,
                                                    s.form.ListBox1, s.form.SpeedButton16, s.form.CheckBox1})
    EXPECT_FALSE(w->isEnabled());
  for (QWidget* w :
       std::initializer_list<QWidget*>{s.form.SpeedButton4, s.form.NeoBitBtn1, s.form.NeoBitBtn2, s.form.NeoBitBtn3})
    EXPECT_TRUE(w->isEnabled());
  s.form.PreviewMouse(0, 5, 5, {true, false});
  s.form.PreviewMouse(1, 50, 50, {true, false});  // nothing to turn
  s.form.DupBtn->click();
  EXPECT_TRUE(s.form.Objects.empty());
}

TEST(Object3dForm, MouseDragsTurnTheTargetAndTheLightFollowsItsBars) {
  Shown s;
  Tentity& sphere = s.At(0);
  s.form.PreviewMouse(1, 10, 10, {true, false});  // not pressed yet: nothing
  EXPECT_EQ(sphere.Rotation[0], 0.0f);
  s.form.PreviewMouse(0, 10, 10, {true, false});
  s.form.PreviewMouse(1, 10, 10, {true, false});
  s.form.PreviewMouse(1, 30, 15, {true, false});
  EXPECT_EQ(sphere.Rotation[0], 20.0f);
  EXPECT_EQ(sphere.Rotation[1], 5.0f);
  EXPECT_EQ(sphere.Rotation[2], 20.0f);
  s.form.PreviewMouse(2, 30, 15, {});
  s.form.PreviewMouse(1, 90, 90, {true, false});
  EXPECT_EQ(sphere.Rotation[0], 20.0f);
  // The light: bars at 0, 0, -80 while it sits at the eye; each bar moves it by position / 20.
  EXPECT_EQ(s.form.Light.Point[2], 0.0f);
  s.form.GaugeBar6->setValue(40);
  EXPECT_EQ(s.form.Light.Point[0], 2.0f);
  s.form.ResetLight();
  EXPECT_EQ(s.form.GaugeBar8->value(), -4);
  EXPECT_EQ(s.form.GaugeBar6->value(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.form.Light.Point[i], 0.0f);
  EXPECT_EQ(s.form.Light.Direction[2], -4.0f);
  s.form.SRCheckBox1->setChecked(true);
  EXPECT_EQ(s.form.Light.Kind, 2);
  s.form.SRCheckBox1->setChecked(false);
  EXPECT_EQ(s.form.Light.Kind, 1);
  // The object's home.
  s.form.SpeedButton1->click();
  EXPECT_EQ(sphere.Position[0], -2.0f);
  EXPECT_EQ(sphere.Position[2], -30.0f);
  EXPECT_EQ(sphere.Rotation[0], 1.0f);
  EXPECT_EQ(sphere.Rotation[2], 0.0f);
}

TEST(Object3dForm, TextEditFontExtrusionAndColourReachTheSelectedObject) {
  Shown s;
  s.form.SpeedButton11->click();
  auto& text = static_cast<T3Dtext&>(s.At(1));
  EXPECT_EQ(text.Text, "Marrowfine");
  s.form.Edit1->setText("Hey");
  s.form.Edit1Change();
  EXPECT_EQ(text.Text, "Hey");
  EXPECT_EQ(text.Chars(), "Hey");
  text.SetPosition(-3, -1.9f, -9);  // beside the sphere, not behind it
  s.form.RedrawScene();
  const QImage sans = s.form.PreviewPicture();
  s.form.ComboBox3->setCurrentIndex(1);
  s.form.FontChange();
  EXPECT_EQ(text.Font.FaceName, "DejaVu Serif");
  // The preview shows the text in the new face.
  EXPECT_NE(s.form.PreviewPicture(), sans);
  s.form.SpinEdit2->setValue(8);
  s.form.SpeedButton2->click();
  EXPECT_FLOAT_EQ(text.Extrusion, 1.6f);
  // Another object, then the text again: its own text shows.
  s.form.ListBox1->setCurrentRow(0);
  EXPECT_EQ(s.form.Edit1->text(), "");
  s.form.ListBox1->setCurrentRow(1);
  EXPECT_EQ(s.form.Edit1->text(), "Hey");
  // The colour drop-down's answer goes to the button and the object.
  s.form.ChooseColor = [](QPoint, TColor32 start) {
    EXPECT_EQ(start, 0xFF00FF00u);
    return 0xFF102030u;
  };
  s.form.FillPatternButton->click();
  EXPECT_EQ(s.form.ColorBtnColor(), 0xFF102030u);
  EXPECT_EQ(text.Color.R, 0x10);
  EXPECT_EQ(text.Color.B, 0x30);
}

TEST(Object3dForm, OkRendersBothPassesAtTheCanvasSizeAndTheCreatorComposesThem) {
  TBitmap32 canvas;
  canvas.SetSize(40, 30);
  canvas.Clear(0xFF000000);
  bool configured = false;
  std::optional<TBitmap32> layer = RunObject3dDialog(nullptr, canvas, 0xFF000000, false, [&](TObject3dForm& f) {
    configured = true;
    EXPECT_EQ(f.ColorBtnColor(), 0xFF808080u) << "black becomes grey";
    QTimer::singleShot(0, &f, [&f] { f.NeoBitBtn1->click(); });
  });
  ASSERT_TRUE(configured);
  ASSERT_TRUE(layer.has_value());
  ASSERT_EQ(layer->Width(), 40);
  ASSERT_EQ(layer->Height(), 30);
  // The sphere in the middle: opaque and lit grey; the corner: clear.
  EXPECT_EQ(layer->Pixel(20, 15) >> 24, 255u);
  const TColor32 mid = layer->Pixel(20, 15);
  EXPECT_EQ((mid >> 16) & 0xFF, (mid >> 8) & 0xFF);
  EXPECT_EQ(layer->Pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Cancel answers nothing.
  std::optional<TBitmap32> none = RunObject3dDialog(nullptr, canvas, 0xFF0000FF, false, [](TObject3dForm& f) {
    QTimer::singleShot(0, &f, [&f] { f.NeoBitBtn2->click(); });
  });
  EXPECT_FALSE(none.has_value());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Object3dForm, AFailedRenderingIsReportedAndTheDialogStaysOpen) {
  TempDir dir;
  const std::string notBmp = dir.File("x.txt");
  { std::ofstream(notBmp) << "no picture"; }
  ScriptedMessages messages;
  Shown s;
  s.At(0).Text = notBmp;  // a texture name only a solid reads
  s.form.NeoBitBtn1->click();
  EXPECT_EQ(s.form.result(), 0);
  EXPECT_TRUE(s.form.isVisible());
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].text.find("Invalid Bitmap"), std::string::npos);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  s.At(0).Text.clear();
  s.form.NeoBitBtn1->click();
  EXPECT_EQ(s.form.result(), QDialog::Accepted);
}

TEST(Object3dForm, TheFontListComesFromFontconfigOnce) {
  const std::vector<std::string> names = TrueTypeFontNames();
  ASSERT_FALSE(names.empty());
  std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
}

// A shown dialog over a `w` x `h` canvas whose selected object is a lit wall filling the whole
// view, so the scene has no black anywhere and any black on the panel is the background.
struct WalledScene : Shown {
  WalledScene(int w, int h) {
    canvas.SetSize(w, h);
    form.PrepareFor(canvas);
    form.SpeedButton4->click();
    Tentity& wall = *form.Objects.back();
    wall.SetPosition(0, 0, -10);
    wall.Scale[0] = wall.Scale[1] = 40;
    form.RedrawScene();
  }
  QWidget* Panel() { return form.ScrollBox1->widget(); }
  void Resize(int w, int h) {
    form.resize(w, h);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Where the scene shows on the panel: the box around every pixel that is not black.
  QRect SceneRect() {
    const QImage shot = Panel()->grab().toImage();
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (const QRgb p = shot.pixel(x, y); qRed(p) + qGreen(p) + qBlue(p) > 30) box |= QRect(x, y, 1, 1);
    return box;
  }
  void SendMouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, Panel()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(Panel(), &e);
  }
};

// The scene covers the panel's visible area but for the letterbox of its shape: it reaches the
// panel's edges on one axis, is centred on both and keeps the picture's shape, while the picture
// itself stays six times the image (the preview is what OK gives).
void ExpectSceneFillsThePanel(WalledScene& s, QSize picture) {
  const QSize panel = s.Panel()->size();
  ASSERT_EQ(panel, s.form.ScrollBox1->viewport()->size()) << "the panel is the whole visible area";
  ASSERT_GT(panel.width(), picture.width());
  ASSERT_GT(panel.height(), picture.height());
  const QRect scene = s.SceneRect();
  EXPECT_TRUE(std::abs(scene.width() - panel.width()) <= 1 || std::abs(scene.height() - panel.height()) <= 1)
      << scene.width() << " x " << scene.height() << " in " << panel.width() << " x " << panel.height();
  EXPECT_LE(std::abs(scene.left() - (panel.width() - 1 - scene.right())), 1);
  EXPECT_LE(std::abs(scene.top() - (panel.height() - 1 - scene.bottom())), 1);
  EXPECT_NEAR(double(scene.width()) * picture.height(), double(scene.height()) * picture.width(),
              double(std::max(picture.width(), picture.height())));
  EXPECT_EQ(s.form.PreviewSize(), picture);
  EXPECT_EQ(s.form.PreviewPicture().size(), picture);
}

TEST(Object3dForm, ThePreviewFillsItsPanelInThePicturesShapeAndFollowsTheWindow) {
  struct Case {
    int w, h;
  };
  // Wide, tall and square pictures, so the letterbox falls on either side.
  for (const Case c : {Case{20, 10}, Case{10, 20}, Case{16, 16}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    WalledScene s(c.w, c.h);
    const QSize picture(6 * c.w, 6 * c.h);
    // Larger, larger still, then smaller again: the scene follows every time.
    for (const QSize window : {QSize(900, 600), QSize(1300, 900), QSize(800, 500)}) {
      SCOPED_TRACE(testing::Message() << "window " << window.width() << " x " << window.height());
      s.Resize(window.width(), window.height());
      ExpectSceneFillsThePanel(s, picture);
    }
  }
}

TEST(Object3dForm, ADragOnTheScaledPreviewActsAsTheSameDragOnThePicture) {
  struct Drag {
    const char* name;
    Qt::MouseButton button;
    QPoint from, to;  // pixels of the 120 x 60 picture
  };
  for (const Drag d : {Drag{"left turns", Qt::LeftButton, {30, 20}, {75, 41}},
                       Drag{"right turns and moves in depth", Qt::RightButton, {90, 10}, {40, 50}},
                       Drag{"leaving the picture", Qt::LeftButton, {60, 30}, {110, -25}}}) {
    SCOPED_TRACE(d.name);
    const TMouseShift held{d.button == Qt::LeftButton, d.button == Qt::RightButton};
    WalledScene direct(20, 10);
    direct.form.PreviewMouse(0, d.from.x(), d.from.y(), held);
    direct.form.PreviewMouse(1, d.from.x(), d.from.y(), held);
    direct.form.PreviewMouse(1, d.to.x(), d.to.y(), held);
    direct.form.PreviewMouse(2, d.to.x(), d.to.y(), {});

    WalledScene scaled(20, 10);
    scaled.Resize(1300, 900);
    const QRect shown = scaled.SceneRect();
    const double scale = double(shown.width()) / 120;
    ASSERT_GT(scale, 3.0);
    // The middle of each picture pixel on the panel.
    auto onPanel = [&](QPoint p) {
      return QPointF(shown.left() + (p.x() + 0.5) * scale, shown.top() + (p.y() + 0.5) * scale);
    };
    scaled.SendMouse(QEvent::MouseButtonPress, onPanel(d.from), d.button, d.button);
    scaled.SendMouse(QEvent::MouseMove, onPanel(d.from), Qt::NoButton, d.button);
    scaled.SendMouse(QEvent::MouseMove, onPanel(d.to), Qt::NoButton, d.button);
    scaled.SendMouse(QEvent::MouseButtonRelease, onPanel(d.to), d.button, Qt::NoButton);
    EXPECT_FALSE(scaled.form.MouseIsDown);

    const Tentity& want = *direct.form.Objects.back();
    const Tentity& got = *scaled.form.Objects.back();
    EXPECT_NE(std::vector<float>(want.Rotation, want.Rotation + 3), std::vector<float>(3, 0.0f)) << "the drag did turn";
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(got.Rotation[i], want.Rotation[i]) << "rotation " << i;
      EXPECT_EQ(got.Position[i], want.Position[i]) << "position " << i;
    }
  }
}

// The 3D Object tool in a document window with the dialog installed.
class Object3dToolWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
  }
  void TearDown() override {
    SetObject3dCreator(nullptr);
    for (QMdiSubWindow* sub : form->MDIArea()->subWindowList())
      if (auto* f = qobject_cast<TChildForm*>(sub->widget())) f->doc.Modified = false;
    form->MDIArea()->closeAllSubWindows();
    QApplication::processEvents();
    delete form;
    QApplication::processEvents();
  }
  TempDir dir;
  ScriptedMessages messages;
  TMainForm* form = nullptr;
  TDocumentCommands* commands = nullptr;
};

TEST_F(Object3dToolWindow, ReleaseOpensTheSceneDialogAndOkFloatsTheRenderingOverTheImage) {
  bool ok = true;
  int runs = 0;
  InstallObject3dCreator([&](TObject3dForm& f) {
    ++runs;
    QTimer::singleShot(0, &f, [&f, ok] { (ok ? f.NeoBitBtn1 : f.NeoBitBtn2)->click(); });
  });
  TChildForm* d = commands->NewFile("scene", 32, 24, 4, 0);
  QApplication::processEvents();
  d->SetMagnification(1);
  d->doc.Canvas.Clear(0xFFFFFFFF);
  const TBitmap32 before = d->doc.Canvas;
  form->ToolBox->Button("rect3dtool")->click();
  d->PaintBox1MouseDown(Qt::LeftButton, 0, 4, 4);
  d->PaintBox1MouseUp(Qt::LeftButton, 0, 8, 8);
  EXPECT_EQ(runs, 1);
  ASSERT_NE(d->FloatLayer, nullptr);
  const TFloatRect at = d->FloatLayer->Location();
  EXPECT_EQ(at, (TFloatRect{0, 0, 32, 24}));
  const TBitmap32& picture = *d->FloatLayer->Bitmap;
  EXPECT_EQ(picture.Pixel(16, 12) >> 24, 255u);
  EXPECT_EQ(picture.Pixel(0, 0) >> 24, 0u);
  EXPECT_TRUE(d->doc.Canvas.EqualsBitmap(&before)) << "the rendering floats until a tool change";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Cancel: the old layer is thrown away and no new one made.
  ok = false;
  form->ToolBox->Button("rect3dtool")->click();
  d->PaintBox1MouseDown(Qt::LeftButton, 0, 4, 4);
  d->PaintBox1MouseUp(Qt::LeftButton, 0, 8, 8);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(d->FloatLayer, nullptr);
  EXPECT_TRUE(d->doc.Canvas.EqualsBitmap(&before));
}

}  // namespace

namespace {

// The dialog with a sphere and a 3D text, taken off screen; tests/effects/screenshot_3d.sh
// keeps the picture (TESS_SCREENSHOT_DIR). The test checks the preview drew both objects.
TEST(Scene3dScreenshot, DialogWithASphereAndText) {
  TempDir dir;
  const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
  const QString out = wanted && *wanted ? QString(wanted) : QString::fromStdString(dir.File("shots"));
  QDir().mkpath(out);
  TBitmap32 canvas;
  canvas.SetSize(64, 48);
  canvas.Clear(0xFFFFFFFF);
  TObject3dForm form;
  for (const std::string& name : TrueTypeFontNames()) form.ComboBox3->addItem(QString::fromStdString(name));
  form.PrepareFor(canvas);
  form.SetColorBtn(0xFFD04020);
  form.show();
  QApplication::processEvents();
  At(form, 0).SetPosition(1.2f, 0.6f, -6);
  form.SetColorBtn(0xFF3070E0);
  form.SpeedButton11->click();
  form.Objects.back()->SetPosition(-3.4f, -1.6f, -10);
  form.Objects.back()->Rotation[1] = 20;
  form.RedrawScene();
  QApplication::processEvents();
  const QImage preview = form.PreviewPicture();
  int red = 0, blue = 0;
  for (int y = 0; y < preview.height(); ++y)
    for (int x = 0; x < preview.width(); ++x) {
      const QRgb p = preview.pixel(x, y);
      red += qRed(p) > 2 * qBlue(p) + 20;
      blue += qBlue(p) > 2 * qRed(p) + 20;
    }
  EXPECT_GT(red, 500);
  EXPECT_GT(blue, 200);
  const QImage shot = form.grab().toImage();
  ASSERT_TRUE(shot.save(out + "/scene3d_dialog.png"));
}

}  // namespace

namespace {

// The GL library unloads the screen's driver when the display closes, before a sanitizer build
// looks for leaks at the end of the process; blocks the driver kept were then reported from an
// unknown place, past any suppression by the driver's name. The drivers loaded now stay
// loaded to the end, so that such a report names them.
void KeepGLDriversLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string::npos) static_cast<std::vector<std::string>*>(found)->push_back(name);
        return 0;
      },
      &drivers);
  for (const std::string& name : drivers) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// On a screen with GL (a private Xvfb server, see on_display.sh) the preview is Qt's GL widget
// drawing through the widget's own entry points while OK's passes run on Mesa in the same
// process. The outer test runs this program again on that screen for the inner one, which
// only runs when asked (TESS_SCENE3D_ON_SCREEN). Each step waits for the picture it checks:
// the window system and GL take their own time on a busy machine.
TEST(Scene3dOnScreen, InnerPreviewOnTheScreensGLAndPassesOnMesa) {
  if (!std::getenv("TESS_SCENE3D_ON_SCREEN")) return;  // run by the outer test only
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  TBitmap32 canvas;
  canvas.SetSize(30, 20);
  canvas.Clear(0xFFFFFFFF);
  TObject3dForm form;
  form.PrepareFor(canvas);
  form.SetColorBtn(0xFFE03010);
  ASSERT_TRUE(form.PreviewOnScreen());
  form.show();
  EXPECT_TRUE(WaitForEvents([&] {
    const QImage shown = form.PreviewPicture();
    return shown.size() == QSize(180, 120) && qRed(shown.pixel(90, 60)) > 100;
  })) << "the red object never showed in the preview";
  KeepGLDriversLoaded();
  const QImage before = form.PreviewPicture();
  ASSERT_EQ(before.size(), QSize(180, 120));
  EXPECT_EQ(before.pixel(2, 2) & 0xFFFFFF, 0u);
  EXPECT_GT(qRed(before.pixel(90, 60)), 100);
  form.NeoBitBtn1->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.Image1.Pixel(15, 10), 0xFFFFFFFFu);
  EXPECT_EQ(form.Image1.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(form.Image2.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_GT((form.Image2.Pixel(15, 10) >> 16) & 0xFF, 100u);
  // The preview still draws on its own context afterwards.
  const QImage after = form.PreviewPicture();
  EXPECT_EQ(after, before);
  // In text mode the first text is made before the widget has its context; it shows all the same.
  TObject3dForm text;
  text.TextMode = true;
  text.PrepareFor(canvas);
  text.SetColorBtn(0xFFE03010);
  text.show();
  auto lit = [&] {
    const QImage letters = text.PreviewPicture();
    int n = 0;
    for (int y = 0; y < letters.height(); ++y)
      for (int x = 0; x < letters.width(); ++x) n += qRed(letters.pixel(x, y)) > 20;
    return n;
  };
  WaitForEvents([&] { return lit() > 20; });
  EXPECT_GT(lit(), 20);
  // The GL widget covers the shown rectangle of a larger window, as the picture does off screen.
  WalledScene wall(30, 20);
  wall.Resize(1100, 700);
  WaitForEvents([&] {
    const QSize panel = wall.Panel()->size();
    const QRect scene = wall.SceneRect();
    return wall.form.size() == QSize(1100, 700) && panel == wall.form.ScrollBox1->viewport()->size() &&
           panel.width() > 180 && panel.height() > 120 &&
           (std::abs(scene.width() - panel.width()) <= 1 || std::abs(scene.height() - panel.height()) <= 1);
  });
  ExpectSceneFillsThePanel(wall, QSize(180, 120));
}

TEST(Scene3dOnScreen, ThePreviewOnAScreenAndMesaShareOneProcess) {
#if defined(TESS_ON_DISPLAY_SCRIPT)
  REQUIRE_PROGRAM("Xvfb");
  REQUIRE_PROGRAM("xdotool");
  TempDir dir;
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TESS_SCENE3D_ON_SCREEN", "1");
  run.setProcessEnvironment(env);
  run.start("sh", {TESS_ON_DISPLAY_SCRIPT, QString::fromStdString(dir.Path()),
                   QString::fromLocal8Bit(QFile::symLinkTarget("/proc/self/exe").toLocal8Bit()),
                   "--gtest_filter=Scene3dOnScreen.InnerPreviewOnTheScreensGLAndPassesOnMesa"});
  ASSERT_TRUE(run.waitForStarted(kTestPatienceMs));
  // The X server's start and software GL take about a minute when the tests run side by side,
  // more in the sanitizer build: twice the tests' patience.
  ASSERT_TRUE(run.waitForFinished(2 * kTestPatienceMs));
  const QByteArray out = run.readAllStandardOutput() + run.readAllStandardError();
  EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
#else
  GTEST_SKIP() << "the display script is not part of this build";
#endif
}

}  // namespace
