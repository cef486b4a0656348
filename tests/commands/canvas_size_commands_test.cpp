// Image > Enlarge Canvas, Resize, Resample and Magnify Canvas through the real canvas size
// dialog (answered in place of a user), and the same dialog asking the frame count of Open
// Icon as Animation.

#include "commands/canvas_size_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

#include "commands/canvas_size.h"
#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "common/app_palette.h"
#include "common/balloon.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/enlarge_form.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

namespace {

// A main window with the document commands installed, for one test. The form is created by its
// member initializer, before the constructor body starts the palette, and is deleted before the
// palette ends. The messages member is declared first, so it is there before the form and outlasts
// it.
struct CanvasWindow {
  ScriptedMessages messages;
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands* commands = nullptr;
  CanvasWindow() {
    StartAppPalette();
    form->DontSaveSettings = true;
    // Points to what the installer returned and is not deleted here; the test of Open Image as
    // Animation needs it for its own calls.
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    QApplication::processEvents();
  }
  ~CanvasWindow() {
    // A runner may hold references to locals of the test, which are destroyed before this object
    // when they were declared after it, so none may stay registered.
    SetEnlargeFormRunner(nullptr);
    for (DocumentWindow* d : form->DocumentWindows())
      if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
    EndAppPalette();
  }
  // Gives null when no TChildForm comes back, which the tests assert against before going on.
  TChildForm* New(int w, int h, int depth, int kind) {
    auto* child = dynamic_cast<TChildForm*>(form->NewFile("x", w, h, depth, kind));
    if (child != nullptr) {
      // The colour tells the place: for sides up to 256 the pixel at (4, 2) is 0xFF000402, and the
      // one at (0, 0) is plain opaque black, which later checks look for after a size change.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) child->doc.Canvas.SetPixel(x, y, 0xFF000000u | TColor32(x << 8 | y));
      // Cleared after the drawing, so that a set flag later comes from the command under test.
      child->doc.Modified = false;
    }
    return child;
  }
  // Answers the next dialog: `fill` sees it as shown and sets its boxes; OK unless cancel.
  void Answer(std::function<void(TEnlargeForm&)> fill, bool ok = true) {
    // Both arguments are captured by value because the runner is called after Answer has returned.
    // It stays in place for further dialogs until another one is set.
    SetEnlargeFormRunner([fill, ok](TEnlargeForm& f) {
      fill(f);
      return int(ok ? QDialog::Accepted : QDialog::Rejected);
    });
  }
};

// Asks isHidden and not isVisible, since a child of a window that is not on screen counts as not
// visible even when nobody hid it.
bool Shown(const QWidget* w) { return !w->isHidden(); }

// One document passes through all four commands, each starting from the size the last one left: 32
// x 16, 40 x 20, 80 x 40, 20 x 10 and finally 81 x 41. A changed size in one step therefore shifts
// the numbers of the steps after it.
TEST(CanvasSizeCommands, EachCommandShowsItsDialogAndChangesTheDocument) {
  CanvasWindow w;
  for (const char* item : {"EnlargeCanvas1", "Resize1", "Resample1", "MagnifyCanvas1"})
    EXPECT_TRUE(w.form->CommandAvailable(item)) << item;

  // Enlarge Canvas: starts with the canvas's size, offers centring.
  TChildForm* child = w.New(32, 16, 3, nkSingleIcon);
  ASSERT_NE(child, nullptr);
  w.Answer([](TEnlargeForm& f) {
    EXPECT_EQ(f.windowTitle(), "Enlarge Canvas");
    EXPECT_EQ(f.SpinEdit1->value(), 32);
    EXPECT_EQ(f.SpinEdit2->value(), 16);
    EXPECT_TRUE(Shown(f.CheckBox1));
    EXPECT_FALSE(Shown(f.CheckBox2));
    EXPECT_FALSE(Shown(f.ComboBox1));
    f.SpinEdit1->setValue(40);
    f.SpinEdit2->setValue(20);
    f.CheckBox1->setChecked(true);
  });
  w.form->RunCommand("EnlargeCanvas1");
  EXPECT_EQ(child->doc.Canvas.Width(), 40);
  // Centring puts the old picture at ((40 - 32) / 2, (20 - 16) / 2) = (4, 2); the margin around it
  // is transparent.
  EXPECT_EQ(child->doc.Canvas.Pixel(4, 2), 0xFF000000u);  // the old (0, 0)
  EXPECT_EQ(AlphaOf(child->doc.Canvas.Pixel(0, 0)), 0);
  // The image record and the size label must follow the canvas at once, without a separate store.
  EXPECT_EQ(child->doc.Current()->Width, 40);
  EXPECT_EQ(child->SizeLabel->text(), "40 x 20");
  EXPECT_TRUE(child->doc.Modified);
  EXPECT_TRUE(child->doc.CanUndo());
  EXPECT_TRUE(w.form->CommandAllowed("MagnifyCanvas1"));

  // Resize: proportions kept from the start, so a new width carries the height along.
  w.Answer([](TEnlargeForm& f) {
    EXPECT_EQ(f.windowTitle(), "Resize Icon");
    EXPECT_FALSE(Shown(f.CheckBox1));
    EXPECT_TRUE(f.CheckBox2->isChecked());
    // Entering the width box comes before the change, as it would with a mouse. The height then
    // follows the 40 x 20 proportions: 80 * 20 / 40 = 40.
    f.SpinEdit1MouseEnter();
    f.SpinEdit1->setValue(80);
    EXPECT_EQ(f.SpinEdit2->value(), 40);
  });
  w.form->RunCommand("Resize1");
  EXPECT_EQ(child->doc.Canvas.Width(), 80);
  EXPECT_EQ(child->doc.Canvas.Height(), 40);
  // The old pixel (4, 2) now covers x 8 to 9 and y 4 to 5, so this is the last of its four copies.
  EXPECT_EQ(child->doc.Canvas.Pixel(9, 5), 0xFF000000u);  // pixels doubled
  EXPECT_EQ(child->SizeLabel->text(), "80 x 40");

  // Resample: the method list from its first item, proportions kept.
  w.Answer([](TEnlargeForm& f) {
    EXPECT_EQ(f.windowTitle(), "Resample Icon");
    EXPECT_TRUE(Shown(f.ComboBox1));
    EXPECT_TRUE(Shown(f.Label3));
    EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(f.CheckBox2->isChecked());
    f.ComboBox1->setCurrentIndex(5);
    f.SpinEdit1MouseEnter();
    // The height is not set here; from 80 x 40 it follows as 20 * 40 / 80 = 10, checked after the
    // command.
    f.SpinEdit1->setValue(20);
  });
  w.form->RunCommand("Resample1");
  EXPECT_EQ(child->doc.Canvas.Width(), 20);
  EXPECT_EQ(child->doc.Canvas.Height(), 10);
  EXPECT_EQ(child->doc.Current()->Height, 10);

  // Magnify Canvas: only the magnification panel.
  w.Answer([](TEnlargeForm& f) {
    EXPECT_EQ(f.windowTitle(), "Magnify Canvas");
    EXPECT_EQ(f.Prompt->Caption(), "Enter the magnification factor you wish to apply to the image");
    EXPECT_TRUE(Shown(f.Panel3));
    // The casts give the list one common element type, which the loop needs to deduce it from
    // different widget classes.
    for (QWidget* hidden : {static_cast<QWidget*>(f.SpinEdit1), static_cast<QWidget*>(f.SpinEdit2),
                            static_cast<QWidget*>(f.ComboBox2), static_cast<QWidget*>(f.CheckBox1)})
      EXPECT_FALSE(Shown(hidden));
    f.SpinEdit3->setValue(4);
    f.CheckBox3->setChecked(true);
    f.SetGridColor(0xFFFF0000u);
  });
  w.form->RunCommand("MagnifyCanvas1");
  // Each side is size * factor + 1, the extra pixel closing the grid: 20 * 4 + 1 = 81 and 10 * 4 +
  // 1 = 41.
  EXPECT_EQ(child->doc.Canvas.Width(), 81);
  EXPECT_EQ(child->doc.Canvas.Height(), 41);
  // On a grid line because x is a multiple of 4, although y is not.
  EXPECT_EQ(child->doc.Canvas.Pixel(4, 7), 0xFFFF0000u);
  EXPECT_EQ(child->doc.Current()->Width, 81);
  EXPECT_EQ(child->SizeLabel->text(), "81 x 41");
}

// Image > Resample weights colours by alpha: a blue disc with a soft edge on a transparent
// 512 x 512 picture (black hidden under the transparency) resampled to 48 x 48 with Lanczos3
// keeps its blue at the edge, as python3-pil's resize of the same pixels does, instead of
// darkening it.
TEST(CanvasSizeCommands, ResampleKeepsTheColourOfSoftEdgesAsPillowDoes) {
  CanvasWindow w;
  TChildForm* child = w.New(512, 512, 4, nkSingleIcon);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.DepthIndex, 4);
  TempDir dir;
  std::vector<uint8_t> raw;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // A disc of radius 200 around the picture's centre. Cover is 1 up to a distance of 199.5 and
      // 0 from 200.5, so the soft edge is one pixel wide; at a distance of 200 it is 0.5, which
      // gives alpha 128.
      const double cover = std::clamp(200.5 - std::hypot(x - 255.5, y - 255.5), 0.0, 1.0);
      const uint8_t a = uint8_t(std::lround(255 * cover));
      // Pixels outside the disc are zero in colour as well as alpha. A filter that ignored alpha
      // would mix this black into the edge.
      const TColor32 c = a ? MakeColor32(30, 120, 220, a) : 0u;
      child->doc.Canvas.SetPixel(x, y, c);
      // Bytes in the order red, green, blue, alpha and row by row, as Pillow's RGBA mode reads
      // them.
      raw.insert(raw.end(), {RedOf(c), GreenOf(c), BlueOf(c), AlphaOf(c)});
    }
  WriteBytes(dir.File("disc.rgba"), raw);
  const auto [code, text] = RunCommandJoined(
      "/usr/bin/python3 -c \"import sys; from PIL import Image; "
      "Image.frombytes('RGBA', (512, 512), open(sys.argv[1], 'rb').read()).resize((48, 48), Image.LANCZOS)"
      ".save(sys.argv[2])\" '" +
      dir.File("disc.rgba") + "' '" + dir.File("pil.png") + "'");
  ASSERT_EQ(code, 0) << text;
  // Prints the reference as plain numbers, four for each pixel, so the test needs no PNG reader of
  // its own.
  const auto [readCode, pil] = RunCommandJoined(
      "/usr/bin/python3 -c \"import sys; from PIL import Image; "
      "print(' '.join(str(v) for p in Image.open(sys.argv[1]).getdata() for v in p))\" '" +
      dir.File("pil.png") + "'");
  ASSERT_EQ(readCode, 0) << pil;
  std::istringstream values(pil);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<int> reference((std::istream_iterator<int>(values)), std::istream_iterator<int>());
  ASSERT_EQ(reference.size(), size_t(48 * 48 * 4));

  w.Answer([](TEnlargeForm& f) {
    f.ComboBox1->setCurrentIndex(5);  // Lanczos3
    f.SpinEdit1MouseEnter();
    f.SpinEdit1->setValue(48);
  });
  w.form->RunCommand("Resample1");
  // A reference to the live canvas, taken after the command has run.
  const TBitmap32& out = child->doc.Canvas;
  ASSERT_EQ(out.Width(), 48);
  ASSERT_EQ(out.Height(), 48);
  // The two place their samples a little differently, so the half-transparent pixels (alpha 32
  // to 224) are compared by their mean colour, and each soft one of ours (alpha 16 to 254) with
  // python3-pil's mean. (python3-pil's premultiplied bytes stray at the lowest alphas.)
  double ours[3] = {0, 0, 0}, theirs[3] = {0, 0, 0};
  int edges = 0, pilEdges = 0;
  for (int i = 0; i < 48 * 48; ++i) {
    const TColor32 p = out.Bits()[i];
    const int* q = &reference[size_t(i) * 4];
    // Each side picks its edge pixels by its own alpha, so the two counts may differ and each sum
    // is divided by its own count.
    if (AlphaOf(p) >= 32 && AlphaOf(p) <= 224) {
      ++edges;
      ours[0] += RedOf(p), ours[1] += GreenOf(p), ours[2] += BlueOf(p);
    }
    if (q[3] >= 32 && q[3] <= 224) {
      ++pilEdges;
      for (int c = 0; c < 3; ++c) theirs[c] += q[c];
    }
  }
  // Enough pixels for a meaningful mean, and no division by zero below.
  ASSERT_GE(edges, 20);
  ASSERT_GE(pilEdges, 20);
  for (int c = 0; c < 3; ++c) {
    ours[c] /= edges, theirs[c] /= pilEdges;
    EXPECT_NEAR(ours[c], theirs[c], 3.0) << "channel " << c << " of the edge's mean colour";
  }
  // Runs after the division above, since it compares each single pixel with the finished mean.
  // Opaque pixels are skipped as not being edge, and very faint ones because rounding weighs too
  // heavily on their colour.
  for (int i = 0; i < 48 * 48; ++i) {
    const TColor32 p = out.Bits()[i];
    if (AlphaOf(p) < 16 || AlphaOf(p) == 255) continue;
    const int rgb[] = {RedOf(p), GreenOf(p), BlueOf(p)};
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(rgb[c], theirs[c], 6.0) << "pixel " << i << " channel " << c;
  }
}

TEST(CanvasSizeCommands, CancelAndTheTooLargeMagnificationChangeNothing) {
  CanvasWindow w;
  TChildForm* child = w.New(32, 32, 3, nkSingleIcon);
  ASSERT_NE(child, nullptr);
  // A copy, not a reference, so it keeps the pixels from before the commands.
  const TBitmap32 before = child->doc.Canvas;
  for (const char* item : {"EnlargeCanvas1", "Resize1", "Resample1", "MagnifyCanvas1"}) {
    SCOPED_TRACE(item);
    // The width is changed before cancelling, so a command that took the values regardless of the
    // answer would show. For Magnify Canvas this box is a hidden one.
    w.Answer([](TEnlargeForm& f) { f.SpinEdit1->setValue(64); }, false);
    w.form->RunCommand(item);
    EXPECT_TRUE(child->doc.Canvas.EqualsBitmap(&before));
    EXPECT_FALSE(child->doc.Modified);
  }
  // 32 x 65530 + 1 is wider than any image may be: the alert, word for word, and no change.
  w.Answer([](TEnlargeForm& f) { f.SpinEdit3->setValue(65530); });
  w.form->RunCommand("MagnifyCanvas1");
  // Exactly one alert also means that the four cancelled commands raised none.
  ASSERT_EQ(w.messages.alerts.size(), 1u);
  EXPECT_EQ(w.messages.alerts[0].caption, "Error");
  EXPECT_EQ(w.messages.alerts[0].text,
            "The resulting size of the image is currently too large to fit in available memory.\r"
            "Try making the image smaller before using the \"Magnify Canvas\" option.");
  EXPECT_TRUE(child->doc.Canvas.EqualsBitmap(&before));
  EXPECT_FALSE(child->doc.Modified);
  // Nothing to work on: no dialog.
  bool asked = false;
  // This runner only records that it was called; the flag must still be false after the command.
  SetEnlargeFormRunner([&](TEnlargeForm&) {
    asked = true;
    return int(QDialog::Accepted);
  });
  child->doc.Modified = false;
  // The parent is the document's window, and deleting it deletes the child too, so child must not
  // be used after this line.
  delete child->parentWidget();
  QApplication::processEvents();
  w.form->RunCommand("EnlargeCanvas1");
  EXPECT_FALSE(asked);
}

TEST(CanvasSizeCommands, AnAnimationChangesEveryFrameWithOneUndoStep) {
  CanvasWindow w;
  TChildForm* child = w.New(16, 16, 3, nkAnimation);
  ASSERT_NE(child, nullptr);
  // The pixels were set directly on the canvas, so they are stored in the first frame before more
  // frames are added.
  child->StoreCurrentImage();
  child->AddBtnClick();
  child->AddBtnClick();
  ASSERT_EQ(child->doc.ImageCount(), 3);
  // An edit on the current frame that is left unstored, with an undo step after it. The first
  // shows whether the command takes the canvas along, the second gives the undo check below
  // something to lose.
  child->doc.Canvas.SetPixel(0, 0, 0xFF00FF00u);
  child->PushUndo();
  w.Answer([](TEnlargeForm& f) {
    f.SpinEdit1MouseEnter();
    f.SpinEdit1->setValue(32);
  });
  w.form->RunCommand("Resize1");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(child->doc.Images.At(i)->Image.Width(), 32) << i;
    EXPECT_EQ(child->doc.Images.At(i)->Height, 32) << i;
  }
  // The edited pixel (0, 0), doubled from 16 to 32, covers (0, 0) to (1, 1), so the unstored edit
  // was resized with the rest.
  EXPECT_EQ(child->doc.Canvas.Pixel(1, 1), 0xFF00FF00u);
  // The step pushed before the command is gone: changing every frame starts the undo chain again.
  EXPECT_FALSE(child->doc.CanUndo());
  EXPECT_TRUE(child->doc.Modified);
  EXPECT_EQ(child->SizeLabel->text(), "32 x 32");
  // Magnify Canvas is for icons only.
  EXPECT_FALSE(w.form->CommandAllowed("MagnifyCanvas1"));
}

TEST(CanvasSizeCommands, TheDialogAsksTheFrameCountOfOpenIconAsAnimation) {
  TempDir dir;
  TBitmap32 picture(300, 8);
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 8; ++y) picture.SetPixel(x, y, 0xFF000000u | TColor32(x));
  const std::string file = dir.File("strip.bmp");
  picture.SaveBmpFile(file);
  CanvasWindow w;
  // The command is not part of what the fixture installs; it becomes available with its own
  // install call.
  EXPECT_FALSE(w.form->CommandAvailable("OpenImageasAnimation1"));
  InstallOpenIconAsAnimation(*w.form, *w.commands);
  EXPECT_TRUE(w.form->CommandAvailable("OpenImageasAnimation1"));

  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    w.Answer(
        [](TEnlargeForm& f) {
          EXPECT_EQ(f.windowTitle(), "Open Image as Animation");
          EXPECT_EQ(f.Label1->text(), "Width of Image: 300");
          EXPECT_EQ(f.Label2->text(), "Height of Image: 8");
          EXPECT_EQ(f.Label3->text(), "Num of Frames:");
          EXPECT_TRUE(Shown(f.Label3));
          EXPECT_EQ(f.Prompt->Caption(), "Enter the number of frames to divide the image into");
          EXPECT_EQ(f.SpinEdit1->value(), 2);
          // The number box takes the place of the method list, which is hidden, and so stands
          // beside the Label3 text.
          EXPECT_EQ(f.SpinEdit1->geometry(), f.ComboBox1->geometry());
          for (QWidget* hidden : {static_cast<QWidget*>(f.CheckBox1), static_cast<QWidget*>(f.CheckBox2),
                                  static_cast<QWidget*>(f.SpinEdit2), static_cast<QWidget*>(f.ComboBox2),
                                  static_cast<QWidget*>(f.Label5), static_cast<QWidget*>(f.ComboBox1)})
            EXPECT_FALSE(Shown(hidden));
          // Set in both passes, so the cancelled one shows that the entered 4 is dropped.
          f.SpinEdit1->setValue(4);
        },
        ok);
    // Called with the path directly, so no file has to be chosen; the asker passed in is what
    // opens the dialog answered above.
    TChildForm* made = DivideImageIntoWindow(*w.form, *w.commands, file, EnlargeFormFrameCountAsker(w.form));
    ASSERT_NE(made, nullptr);
    // Cancel divides into two, as the dialog starts.
    ASSERT_EQ(made->doc.ImageCount(), ok ? 4 : 2);
    // The width of 300 is divided evenly: 300 / 4 = 75 after OK, 300 / 2 = 150 after Cancel.
    EXPECT_EQ(made->doc.Images.At(1)->Width, ok ? 75 : 150);
  }
}

}  // namespace
