// The import window offscreen, reached the way users reach it: File > Open's dispatcher on a
// picture, a GIF of three frames with a transparent colour and a TIFF of three pages made by
// ImageMagick, a clip made by ffmpeg, a bitmap named as an icon, and Paste as new Icon's
// hand-over. Each modal run is answered by a script that looks at the window first.

#include "publish/bitmap_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "commands/document_commands.h"
#include "commands/formats_bridge.h"
#include "commands/image_save.h"
#include "common/app_palette.h"
#include "common/mf_star.h"
#include "common/new_icon_form.h"
#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "platform/errors.h"
#include "platform/imageio/image_file_types.h"
#include "publish/avi_play.h"
#include "publish/publish_commands.h"
#include "tests/formats/noted_gifs.h"
#include "tests/publish/main_with_documents.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs the import window without a user: each test makes its input files in a temporary folder,
// opens one through the document commands, and a script run in place of the modal loop checks and
// drives the window, then returns the answer the user would have given. After that the test looks
// at the documents, files and messages left behind. The runner and the window factory are shared
// by the whole process, so TearDown clears them. The folder is declared before the main window and
// is therefore destroyed after it, which keeps the files in place while documents close.
struct ImportWindowFixture : ::testing::Test {
  TempDir dir;
  MainWithDocuments main{{}};
  TDocumentCommands* commands = nullptr;

  // Builds the setting that the tests rely on. The folder named in TempDir is created here because
  // the test with a disguised icon expects the working copy in it and expects it empty again
  // afterwards. The commands object is a child of the main form, so the pointer is borrowed and
  // must not be deleted.
  void SetUp() override {
    ASSERT_TRUE(HaveProgram("convert"));
    main.form->TempDir = dir.File("temp");
    // The export test leans on this value: a file name typed without an extension must come out as
    // ".PNG".
    main.form->Deffileext = 4;
    main.form->bkColor = 0x604020;  // device colour: red in the low byte
    fs::create_directories(main.form->TempDir);
    InstallImportWindow(*main.form);
    commands = main.form->findChild<TDocumentCommands*>();
    ASSERT_NE(commands, nullptr);
    // Opaque white paper. Pixels beyond a picture or in its transparent colour are then expected
    // as 0x00FFFFFF: the paper's colour with its alpha set to 0.
    Host().Tools().PaperColor = 0xFFFFFFFF;
  }
  // Scripts capture locals of the test by reference. A runner left installed would be called by a
  // later test with those locals gone, so it is dropped here even when an assertion ended the test
  // early.
  void TearDown() override {
    TBitMapForm::SetRunner(nullptr);
    SetImportWindowFactory(nullptr);
  }
  // Runs ImageMagick through the shell, so the callers quote colours such as '#C08040' and escape
  // brackets themselves, while the output path goes in unquoted and must hold no blanks. A failed
  // command is recorded as a test failure but the path is still returned, since a fatal assertion
  // cannot be used in a function that returns a value.
  std::string Convert(const std::string& args, const std::string& name) {
    const std::string path = dir.File(name);
    EXPECT_EQ(RunCommand("convert " + args + " " + path), 0) << args;
    return path;
  }
  // Opens through the dispatcher with the script answering the window.
  TChildForm* Open(const std::string& file, std::function<int(TBitMapForm&)> script) {
    // The runner is installed for this one call and removed straight after it, because the script
    // usually refers to locals of the calling test. The result is the commands' current child
    // form: the new document after OK or Edit, null after Cancel.
    TBitMapForm::SetRunner(std::move(script));
    commands->OpenImageFile(file);
    TBitMapForm::SetRunner(nullptr);
    return commands->ChildForm;
  }
};

// ffmpeg's colour conversion may leave blue at 254.
bool Blue(TColor32 c) { return RedOf(c) < 6 && GreenOf(c) < 6 && BlueOf(c) > 249; }

// Delivers the key press synchronously: when the call returns, the window's handler has already
// run. No release event follows.
void Key(QWidget& w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
}

// Reads one pixel as 0xAARRGGBB from rows stored one after another, so (10, 12) in a picture 100
// wide is element 12 * 100 + 10 = 1210. The cast is there because Bits() is not const; nothing is
// written. The coordinates are not checked and must lie inside the bitmap.
TColor32 Pixel(const TBitmap32& b, int x, int y) {
  return const_cast<TBitmap32&>(b).Bits()[int64_t(y) * b.Width() + x];
}

// A 100 x 80 picture with a different colour in every 10 x 10 cell.
std::string CellPicture(ImportWindowFixture& f) {
  // The upper left block, x 0 to 49 and y 0 to 39, is 0x102030; the lower right block, x 50 to 99
  // and y 40 to 79, is 0xC08040; the other two quarters stay black. The single green point at (10,
  // 12) shows a shift of even one pixel. Several tests compute their expected colours from this
  // layout.
  return f.Convert(
      "-size 100x80 xc:black -fill '#102030' -draw 'rectangle 0,0 49,39' -fill '#C08040' -draw "
      "'rectangle 50,40 99,79' -fill '#00FF00' -draw 'point 10,12'",
      "cells.png");
}

}  // namespace

TEST_F(ImportWindowFixture, APictureOpensInTheWindowAndOkMakesTheFramedIcon) {
  const std::string file = CellPicture(*this);
  // Read before the open, because the new document's caption carries the number the counter had at
  // this moment.
  const int counter = commands->UntitledCounter;
  TChildForm* made = Open(file, [&](TBitMapForm& w) {
    EXPECT_EQ(w.windowTitle(), "Select a portion of this image to create an icon");
    EXPECT_EQ(w.SourceKind, 0);
    EXPECT_EQ(w.SourceFile, file);
    EXPECT_GE(w.SourceFileAge, 0);
    EXPECT_FALSE(w.ProgressPanel->isVisible());
    EXPECT_EQ(w.ComboBox1->currentText(), "32 x 32");
    EXPECT_EQ(w.ComboBox2->currentText(), "256 Colors");
    EXPECT_TRUE(w.SRCheckBox1->isEnabled());
    EXPECT_EQ(w.Image1->size(), QSize(100, 80));
    // A picture of 100 x 80 gets the 32 x 32 preset, and the frame starts at the picture's origin.
    // The positions below are all counted from there.
    EXPECT_EQ(w.Frame(), QRect(0, 0, 32, 32));
    EXPECT_TRUE(w.BitBtn6->isEnabled());
    EXPECT_EQ(w.BitBtn8->text(), " Edit");
    EXPECT_EQ(w.BitBtn8->toolTip(), "Edit Entire Image");
    EXPECT_EQ(w.MFStar1->toolTip(), "Nudge tool");
    EXPECT_EQ(w.ComboBox3->itemText(0), "New Icon Window");
    // The picture's panel takes the background colour setting.
    EXPECT_EQ(w.Panel2->palette().color(QPalette::Window), QColor(0x20, 0x40, 0x60));
    // A click centres the frame on the point; the read-out shows the point.
    w.Image1Click(30, 40);
    // Half the frame is taken off the clicked point: 30 - 16 = 14 and 40 - 16 = 24. The label
    // still shows the point itself, not the corner.
    EXPECT_EQ(w.Frame().topLeft(), QPoint(14, 24));
    EXPECT_EQ(w.Label8->text(), "X:30 Y:40 W:32 H:32");
    // A drag moves it by the pointer's offset.
    w.PaintBox1MouseDown(5, 5);
    w.PaintBox1MouseMove(1, 2);
    w.PaintBox1MouseUp();
    // The pointer went from (5, 5) to (1, 2), an offset of (-4, -3), which takes the corner from
    // (14, 24) to (10, 21). After a drag the label shows the corner.
    EXPECT_EQ(w.Frame().topLeft(), QPoint(10, 21));
    EXPECT_EQ(w.Label8->text(), "X:10 Y:21 W:32 H:32");
    // The 16.7 million choice disables the palette box.
    w.ComboBox2->setCurrentIndex(3);
    EXPECT_FALSE(w.SRCheckBox1->isEnabled());
    return int(irOk);
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Caption().toStdString(), "Untitled  " + std::to_string(counter));
  ASSERT_EQ(made->doc.Canvas.Width(), 32);
  // Follows from the colour choice the script left at index 3, not from the picture file.
  EXPECT_EQ(made->ColorLabel->text(), "16M Colors");
  // The frame at (10, 21): its (0, 0) is the picture's (10, 21), the green point at (0, -9) lies
  // above; (40, 19) of the picture (inside the frame) is the first colour, (40, 20) too.
  const TBitmap32& c = made->doc.Canvas;
  EXPECT_EQ(Pixel(c, 0, 0), 0xFF102030u);
  EXPECT_EQ(Pixel(c, 31, 31), 0xFF000000u);  // (41, 52): the black between the two blocks
  EXPECT_EQ(commands->MRUFileList1.front(), file);
}

// Edit ignores the frame and hands over all 100 x 80 pixels, and the document is captioned with
// the file's path instead of an "Untitled" number.
TEST_F(ImportWindowFixture, EditTakesTheWholePictureUnderTheFilesNameAndCancelMakesNothing) {
  const std::string file = CellPicture(*this);
  TChildForm* edit = Open(file, [](TBitMapForm&) { return int(irEdit); });
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Caption().toStdString(), file);
  EXPECT_EQ(edit->doc.Canvas.Width(), 100);
  EXPECT_EQ(edit->doc.Canvas.Height(), 80);
  EXPECT_EQ(Pixel(edit->doc.Canvas, 10, 12), 0xFF00FF00u);
  // Counted after the Edit document has been made, so that the comparison below covers the
  // cancelled run alone.
  const size_t before = commands->Children().size();
  EXPECT_EQ(Open(file, [](TBitMapForm&) { return int(irCancel); }), nullptr);
  EXPECT_EQ(commands->Children().size(), before);
}

TEST_F(ImportWindowFixture, AFrameOverTheEdgeReadsNothingOutsideThePicture) {
  const std::string file = Convert("-size 20x20 xc:'#C08040'", "small.png");
  TChildForm* made = Open(file, [](TBitMapForm& w) {
    EXPECT_EQ(w.ComboBox1->currentText(), "24 x 24");
    EXPECT_EQ(w.Frame().size(), QSize(24, 24));
    // With the frame at (10, -5), canvas pixel (x, y) reads picture pixel (x + 10, y - 5). The
    // picture is 20 x 20, so canvas columns 0 to 9 and rows from 5 down have something to read and
    // the rest do not.
    w.SetFramePos(10, -5);
    return int(irOk);
  });
  ASSERT_NE(made, nullptr);
  const TBitmap32& c = made->doc.Canvas;
  // Inside: the picture, opaque; beyond it: the paper colour with alpha 0.
  EXPECT_EQ(Pixel(c, 0, 5), 0xFFC08040u);
  // Canvas (9, 23) is picture (19, 18), in the last column. One step right, (10, 23) would be
  // picture column 20, and (0, 4) would be picture row -1; both lie outside. The checks sit on
  // both sides of each edge to catch a bound that is off by one.
  EXPECT_EQ(Pixel(c, 9, 23), 0xFFC08040u);
  EXPECT_EQ(Pixel(c, 10, 23), 0x00FFFFFFu);
  EXPECT_EQ(Pixel(c, 10, 5), 0x00FFFFFFu);
  EXPECT_EQ(Pixel(c, 0, 4), 0x00FFFFFFu);
}

// The larger side decides in the first three rows: 20 goes up to 24, 40 to 48 and 30 to 32. The
// last row is 60 wide, more than 48, and is expected to fall back to 32 x 32 rather than to the
// largest of these sizes.
TEST_F(ImportWindowFixture, PresetsAndCustomSize) {
  struct Case {
    int w, h;
    const char* item;
  } cases[] = {{20, 20, "24 x 24"}, {40, 30, "48 x 48"}, {30, 30, "32 x 32"}, {60, 20, "32 x 32"}};
  for (const Case& c : cases) {
    // The file is named by its width alone, which is enough because the four widths differ.
    const std::string file = Convert("-size " + std::to_string(c.w) + "x" + std::to_string(c.h) + " xc:red",
                                     "p" + std::to_string(c.w) + ".bmp");
    Open(file, [&](TBitMapForm& w) {
      // Checked before anything else touches the box, since this is the preset chosen by loading
      // the picture.
      EXPECT_EQ(w.ComboBox1->currentText(), c.item) << c.w;
      // "Custom...": the typed size, or the picture control's size when asked to fit.
      w.AskCustomSize = [](TFrameSize start, bool& fit) {
        EXPECT_GT(start.Width, 0);
        fit = false;
        return std::optional<TFrameSize>(TFrameSize{11, 13});
      };
      // Index 6 is "Custom...". The change handler is then called directly, and it is the handler
      // that asks for the size through AskCustomSize, which stands in for the dialog.
      w.ComboBox1->setCurrentIndex(6);
      w.ComboBox1Change();
      EXPECT_EQ(w.Frame().size(), QSize(11, 13));
      // With fit set, the returned 1 x 1 must be ignored and the frame must take the picture's
      // size, for example 40 x 30. An answer so unlike every picture here makes a mix-up visible.
      w.AskCustomSize = [](TFrameSize, bool& fit) {
        fit = true;
        return std::optional<TFrameSize>(TFrameSize{1, 1});
      };
      // The index is still at "Custom...", so calling the handler again asks again; no new
      // selection is needed to change the size.
      w.ComboBox1Change();
      EXPECT_EQ(w.Frame().size(), QSize(c.w, c.h));
      // The scale switch puts the frame at the origin and shrinks the picture to it.
      w.SetFramePos(3, 3);
      // The frame was moved to (3, 3) first. Left at (0, 0), it would pass the origin check below
      // even if the switch did not move it.
      w.SRCheckBox2->SetChecked(true);
      w.SRCheckBox2Click();
      EXPECT_EQ(w.Frame().topLeft(), QPoint(0, 0));
      EXPECT_EQ(w.Image1->size(), w.Frame().size());
      return int(irCancel);
    });
  }
}

// The ticks are called by hand, so the test need not wait 400 ms for each one. The script runs no
// event loop between the calls, which means the real timer cannot add steps of its own and the
// positions are exact.
TEST_F(ImportWindowFixture, NudgeStarRepeatsOnItsTimer) {
  const std::string file = CellPicture(*this);
  Open(file, [](TBitMapForm& w) {
    w.SetFramePos(10, 10);
    EXPECT_EQ(w.NudgeTimer->interval(), 400);
    // Pressing starts the timer but moves nothing: two ticks from x = 10 must give 12, one pixel
    // each. A press that also moved the frame would give 13.
    w.MFStar1MouseDown(sdRight);
    EXPECT_TRUE(w.NudgeTimer->isActive());
    w.NudgeTick();
    w.NudgeTick();
    EXPECT_EQ(w.Frame().topLeft(), QPoint(12, 10));
    w.MFStar1MouseUp();
    EXPECT_FALSE(w.NudgeTimer->isActive());
    // A tick that arrives after the release must leave the frame alone, so releasing the mouse has
    // to clear the direction as well as stop the timer.
    w.NudgeTick();
    EXPECT_EQ(w.Frame().topLeft(), QPoint(12, 10));
    // Up lowers y by one per tick, from 10 to 9, and the label is refreshed by the tick.
    w.MFStar1MouseDown(sdUp);
    w.NudgeTick();
    w.MFStar1MouseUp();
    EXPECT_EQ(w.Label8->text(), "X:12 Y:9 W:32 H:32");
    // Marching ants: the pen switches on every tick.
    const bool dotted = w.DottedPen();
    w.Timer1Timer();
    EXPECT_NE(w.DottedPen(), dotted);
    EXPECT_EQ(w.Timer1->interval(), 250);
    return int(irCancel);
  });
}

TEST_F(ImportWindowFixture, CropModeAndTheMagnifier) {
  const std::string file = CellPicture(*this);
  TChildForm* made = Open(file, [](TBitMapForm& w) {
    w.BitBtn6Click();
    EXPECT_TRUE(w.CropMode());
    // Effects and Export are switched off while cropping, and the frame's paint box gives way to
    // the cropping one and the magnifier. These states must come back when the crop ends, which is
    // checked after the next drag.
    EXPECT_FALSE(w.BitBtn4->isEnabled());
    EXPECT_FALSE(w.BitBtn5->isEnabled());
    EXPECT_FALSE(w.PaintBox1->isVisibleTo(&w));
    EXPECT_TRUE(w.PaintBox2->isVisibleTo(&w));
    EXPECT_TRUE(w.PaintBox3->isVisibleTo(&w));
    EXPECT_TRUE(w.Panel6->isVisibleTo(&w));
    // 9 x 100 crops nothing but ends crop mode.
    w.PaintBox2MouseDown(5, 5, false);
    // The drag is 14 - 5 = 9 wide and 79 - 5 = 74 high. The narrow side alone is enough to leave
    // the picture uncropped, while the last drag in this test, 20 x 12, is accepted.
    w.PaintBox2MouseMove(14, 79);
    w.PaintBox2MouseUp();
    EXPECT_FALSE(w.CropMode());
    EXPECT_EQ(w.Image1->size(), QSize(100, 80));
    // A drag past the far corner keeps the last column and row.
    w.BitBtn6Click();
    w.PaintBox2MouseDown(50, 40, false);
    w.PaintBox2MouseMove(300, 300);
    // The pointer at (300, 300) is held to the picture's far corner (100, 80), and the size is the
    // difference from the start: 100 - 50 = 50 and 80 - 40 = 40. The end point is thus one past
    // the last pixel taken.
    EXPECT_EQ(w.Label8->text(), "X:100 Y:80 W:50 H:40");
    w.PaintBox2MouseUp();
    EXPECT_EQ(w.Image1->size(), QSize(50, 40));
    EXPECT_TRUE(w.BitBtn4->isEnabled());
    // Shift starts at the picture's origin.
    w.BitBtn6Click();
    w.PaintBox2MouseDown(30, 30, true);
    // With Shift the press at (30, 30) does not count as a corner, so the release point is itself
    // the size, 20 x 12. Measured from the press it would have been 10 x 18.
    w.PaintBox2MouseMove(20, 12);
    w.PaintBox2MouseUp();
    EXPECT_EQ(w.Image1->size(), QSize(20, 12));
    return int(irEdit);
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->doc.Canvas.Width(), 20);
  // The two crops add up: this origin is pixel (50, 40) of the first picture, so (19, 11) here is
  // (69, 51) there, inside the lower right block.
  EXPECT_EQ(Pixel(made->doc.Canvas, 19, 11), 0xFFC08040u);
}

TEST_F(ImportWindowFixture, GifFramesSteppingAndTheAnimation) {
  // Three frames; red is the GIF's transparent colour in each.
  const std::string file = Convert(
      "-dispose none -delay 10 -size 12x10 xc:red -fill blue -draw 'rectangle 0,0 3,9' "
      "\\( -size 12x10 xc:red -fill lime -draw 'rectangle 4,0 7,9' \\) "
      "\\( -size 12x10 xc:red -fill yellow -draw 'rectangle 8,0 11,9' \\) -transparent red",
      "three.gif");
  // ImageMagick writes every frame as the full picture seen at that step. These files are the
  // independent reference for the animation's images, and %d gives the numbers 0 to 2 used when
  // they are read back.
  const std::string frames = dir.File("frame%d.png");
  ASSERT_EQ(RunCommand("convert " + file + " -coalesce " + frames), 0);
  // Taken before the window opens, because the animation becomes a document of its own while the
  // window is still up.
  const size_t before = commands->Children().size();
  Open(file, [&](TBitMapForm& w) {
    // Kind 2 is a picture file with several frames, which turns on the frame controls and turns
    // off cropping. A GIF with one frame is kind 0, as a later test shows.
    EXPECT_EQ(w.SourceKind, 2);
    EXPECT_TRUE(w.ProgressPanel->isVisibleTo(&w));
    EXPECT_EQ(w.Label2->text(), "frames out of 3 frames");
    EXPECT_EQ(w.Label4->text(), "1");
    EXPECT_FALSE(w.BitBtn6->isEnabled());
    EXPECT_EQ(w.ComboBox1->currentText(), "16 x 16");
    // Stepping wraps at both ends: left from frame 0 goes to 2, and right from 2 goes back to 0.
    // FrameIndex counts from 0, the label from 1.
    w.LeftBtnClick();
    EXPECT_EQ(w.FrameIndex, 2);
    EXPECT_EQ(w.Label4->text(), "3");
    w.RightBtnClick();
    EXPECT_EQ(w.FrameIndex, 0);
    w.EndBtnClick();
    EXPECT_EQ(w.FrameIndex, 2);
    w.HomeBtnClick();
    // Play steps on every tick; Stop brings the controls back.
    w.VcrPlayClick();
    EXPECT_FALSE(w.BitBtn8->isEnabled());
    // The timer that animates the frame's outline also drives playback, so one tick during play
    // moves from frame 0 to 1.
    w.Timer1Timer();
    EXPECT_EQ(w.FrameIndex, 1);
    w.vcrstopClick();
    EXPECT_TRUE(w.BitBtn8->isEnabled());
    w.HomeBtnClick();
    // The animation of every frame, at 12 x 10 from (0, 0), true colour.
    w.ComboBox1->setCurrentIndex(6);
    // The frame is made exactly as large as the picture, so each image of the animation can be
    // compared pixel by pixel with its reference, with no offset or paper border.
    w.AskCustomSize = [](TFrameSize, bool& fit) {
      fit = false;
      return std::optional<TFrameSize>(TFrameSize{12, 10});
    };
    w.ComboBox1Change();
    w.ComboBox2->setCurrentIndex(3);
    w.SpeedButton1Click();
    EXPECT_FALSE(w.Panel5->isVisibleTo(&w));
    EXPECT_TRUE(w.PaintBox1->isVisibleTo(&w));
    return int(irCancel);
  });
  // The animation stays open although the script answered Cancel: that answer ends the window and
  // does not undo what was built from it.
  ASSERT_EQ(commands->Children().size(), before + 1);
  TChildForm* anim = commands->Children().back();
  EXPECT_EQ(anim->doc.DocKind, dkAnimation);
  ASSERT_EQ(anim->doc.ImageCount(), 3);
  int i = 0;
  // Walks the linked list of images and the numbered reference files in step, which also proves
  // that the images are in playing order.
  for (const tMultiRec* r = anim->doc.Images.Head(); r != nullptr; r = r->Next, ++i) {
    const RasterImage reference = ReadImageFile(dir.File("frame" + std::to_string(i) + ".png"));
    ASSERT_EQ(r->Image.Width(), 12);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        const TColor32 want = reference.frames[0].At(x, y);
        const TColor32 got = Pixel(r->Image, x, y);
        // Where the reference is clear, alpha alone is compared, because the colour stored beneath
        // a fully transparent pixel carries no meaning. Elsewhere the colour must match exactly
        // and be opaque.
        if (AlphaOf(want) == 0)
          EXPECT_EQ(AlphaOf(got), 0) << i << " " << x << "," << y;
        else
          EXPECT_EQ(got, want | 0xFF000000u) << i << " " << x << "," << y;
      }
  }
}

// "Create an ANI icon" on a GIF whose frames show for different times: each step of the
// animation takes its frame's time (1/100 s in the GIF, 1/60 s in the cursor), a frame without
// one the default 10 (not its neighbour's, in the middle or last alike), and the animated
// cursor written from the window carries them in its rate chunk (read from the file's bytes
// here).
TEST_F(ImportWindowFixture, AniFromAGifKeepsEachFramesDelay) {
  // The third and the last frames have delay 0, one in the middle and one at the end, so a default
  // borrowed from a neighbour would show up in either place.
  const std::string file = Convert(
      "-dispose none -size 8x8 -delay 10 xc:red -delay 20 xc:lime -delay 0 xc:black -delay 30 xc:blue "
      "-delay 5 xc:yellow -delay 15 xc:cyan -delay 40 xc:magenta -delay 0 xc:white",
      "timed.gif");
  const size_t before = commands->Children().size();
  Open(file, [&](TBitMapForm& w) {
    EXPECT_EQ(w.SourceKind, 2);
    EXPECT_EQ(w.Label2->text(), "frames out of 8 frames");
    w.ComboBox1->setCurrentIndex(6);
    w.AskCustomSize = [](TFrameSize, bool& fit) {
      fit = false;
      return std::optional<TFrameSize>(TFrameSize{8, 8});
    };
    w.ComboBox1Change();
    w.ComboBox2->setCurrentIndex(3);
    w.SpeedButton1Click();
    return int(irCancel);
  });
  ASSERT_EQ(commands->Children().size(), before + 1);
  TChildForm* anim = commands->Children().back();
  ASSERT_EQ(anim->doc.DocKind, dkAnimation);
  ASSERT_EQ(anim->doc.ImageCount(), 8);

  const std::string ani = dir.File("timed.ani");
  WriteDocumentFile(anim->doc, ani);
  const std::vector<uint8_t> bytes = ReadBytes(ani);
  // Reads four bytes, low byte first, as RIFF files store their numbers. Going through at() turns
  // a truncated file into an exception instead of a read past the end.
  auto u32 = [&](size_t at) {
    return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
           uint32_t(bytes.at(at + 3)) << 24;
  };
  ASSERT_GE(bytes.size(), 12u);
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  ASSERT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "ACON");
  std::vector<uint32_t> rates;
  // The walk starts after the 12-byte RIFF header. Each chunk is an 8-byte header and its data,
  // padded to an even length: a chunk of 5 bytes advances by 8 + 5 + 1 = 14. Lists are stepped
  // over whole, since the rate chunk stands beside them and not inside.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
    const uint32_t size = u32(at + 4);
    if (id == "rate") {
      for (uint32_t k = 0; k + 4 <= size; k += 4) rates.push_back(u32(at + 8 + k));
      break;
    }
    at += 8 + size + (size & 1);
  }
  // Each delay is multiplied by 60 / 100: 10 becomes 6, 20 becomes 12, 30 becomes 18, 5 becomes 3,
  // 15 becomes 9 and 40 becomes 24. The two zero delays give 10, which is already in sixtieths and
  // is not converted.
  EXPECT_EQ(rates, (std::vector<uint32_t>{6, 12, 10, 18, 3, 9, 24, 10}));
}

TEST_F(ImportWindowFixture, TiffPagesAreFrames) {
  const std::string file = Convert("-size 30x20 xc:red xc:lime xc:blue", "pages.tif");
  Open(file, [](TBitMapForm& w) {
    EXPECT_EQ(w.SourceKind, 2);
    EXPECT_EQ(w.Label2->text(), "frames out of 3 frames");
    w.RightBtnClick();
    // Each page has one flat colour, so a single pixel tells which page the window is showing.
    EXPECT_EQ(Pixel(w.Picture()->Bitmap, 0, 0), 0xFF00FF00u);
    w.RightBtnClick();
    EXPECT_EQ(Pixel(w.Picture()->Bitmap, 0, 0), 0xFF0000FFu);
    return int(irCancel);
  });
  // OK on the third page's frame.
  TChildForm* made = Open(file, [](TBitMapForm& w) {
    w.EndBtnClick();
    return int(irOk);
  });
  ASSERT_NE(made, nullptr);
  // The page is 30 x 20, so its larger side selects the 32 x 32 preset, and the frame sets the
  // size of the canvas.
  EXPECT_EQ(made->doc.Canvas.Width(), 32);
}

TEST_F(ImportWindowFixture, ClipStepsThroughItsPlayerAndBuildsAnAnimation) {
  ASSERT_TRUE(HaveProgram("ffmpeg"));
  const std::string clip = dir.File("clip.avi");
  // Ten frames a second for one second gives the ten frames expected below, stored uncompressed.
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v rawvideo -pix_fmt "
                       "bgr24 " +
                       clip),
            0);
  const size_t before = commands->Children().size();
  Open(clip, [&](TBitMapForm& w) {
    EXPECT_EQ(w.SourceKind, 1);
    EXPECT_TRUE(w.ProgressPanel->isVisibleTo(&w));
    EXPECT_EQ(w.Label2->text(), "frames out of 10 frames");
    EXPECT_FALSE(w.BitBtn6->isEnabled());
    EXPECT_EQ(w.Image1->size(), QSize(64, 48));
    w.EndBtnClick();
    EXPECT_EQ(w.Label4->text(), "10");
    // A clip wraps like a GIF: right from the tenth frame shows the first, and left from there the
    // tenth again.
    w.RightBtnClick();
    EXPECT_EQ(w.Label4->text(), "1");
    w.LeftBtnClick();
    EXPECT_EQ(w.Label4->text(), "10");
    // Every third frame from position 4: frames 3, 6 and 9.
    w.HomeBtnClick();
    for (int k = 0; k < 4; ++k) w.RightBtnClick();
    // Position counts from 0, so four steps right from the start give 4 while the label would read
    // 5.
    EXPECT_EQ(w.Position(), 4);
    w.SpinEdit1->setValue(3);
    w.SpeedButton1Click();
    return int(irCancel);
  });
  ASSERT_EQ(commands->Children().size(), before + 1);
  TChildForm* anim = commands->Children().back();
  // Counting on from the current position, 4, in steps of 3 would reach frames 4 and 7 only. Three
  // images show that the current position is not simply the first frame taken.
  EXPECT_EQ(anim->doc.ImageCount(), 3);
}

// A cut clip shows the frames that are whole and tells the user it is cut short, in the words
// the open road and tess-roundtrip use: cut inside its last frame, and cut by its last byte
// (in its index, after every frame).
TEST_F(ImportWindowFixture, ACutClipShowsItsWholeFramesAndSaysItIsCutShort) {
  ASSERT_TRUE(HaveProgram("ffmpeg"));
  const std::string whole = dir.File("whole.avi"), clip = dir.File("clip.avi");
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -frames:v 2 -c:v rawvideo "
                       "-pix_fmt bgr24 " +
                       whole),
            0);
  const std::vector<uint8_t> bytes = ReadBytes(whole);
  const std::string index = "idx1";
  // Finds the index chunk that follows the frame data. If it is absent the search returns the end,
  // making the offset equal to the file size, which the next assertion catches.
  const size_t indexAt = size_t(std::search(bytes.begin(), bytes.end(), index.begin(), index.end()) - bytes.begin());
  ASSERT_LT(indexAt, bytes.size());
  // The first cut is 100 bytes before the index. A frame holds 64 * 48 * 3 = 9216 bytes, so this
  // falls inside the second frame and leaves one whole. The second cut drops a single byte from
  // the index, so both frames stay readable but the file is still reported.
  struct Case {
    size_t size;
    const char* frames;
    const char* note;
  } cases[] = {{indexAt - 100, "frames out of 1 frames", "clip.avi: the file is cut short: it holds 1 of its 2 frames"},
               {bytes.size() - 1, "frames out of 2 frames", "clip.avi: the file is cut short after frame 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    WriteBytes(clip, std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(c.size)));
    // Alerts add up in the main window's log, so they are cleared before each open; the count of 1
    // below then means one message for this clip, not one left from the previous case.
    main.messages.alerts.clear();
    Open(clip, [&](TBitMapForm& w) {
      EXPECT_EQ(w.SourceKind, 1);
      EXPECT_EQ(w.Label2->text(), c.frames);
      return int(irCancel);
    });
    ASSERT_EQ(main.messages.alerts.size(), 1u);
    EXPECT_EQ(main.messages.alerts[0].text, c.note);
  }
  // The whole clip opens without a word.
  main.messages.alerts.clear();
  Open(whole, [](TBitMapForm& w) {
    EXPECT_EQ(w.Label2->text(), "frames out of 2 frames");
    return int(irCancel);
  });
  EXPECT_TRUE(main.messages.alerts.empty());
}

// A GIF read whole that the user is told something about (every row there but not the end
// mark; data the program does not read after frame 1) shows in the window with the note as
// information, not as damage. The bottom right pixel, the last row stored, as PIL reads it.
TEST_F(ImportWindowFixture, AGifReadWholeShowsItsNoteAsInformation) {
  ASSERT_TRUE(HaveProgram("/usr/bin/python3"));
  for (const TNotedGif& gif : kNotedGifs) {
    SCOPED_TRACE(gif.name);
    const std::string path = CopyNotedGif(gif, dir.Path());
    std::string pil;
    // Python prints the width, the height and the last pixel as six hex digits. The script below
    // formats the window's own pixel the same way, including the line feed that print adds, so the
    // two texts can be compared directly.
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                         "print('%d %d %02x%02x%02x' % (im.size + im.convert('RGB').getpixel((im.size[0] - 1, "
                         "im.size[1] - 1))))\" '" +
                             path + "'",
                         &pil),
              0);
    main.messages.alerts.clear();
    Open(path, [&](TBitMapForm& w) {
      const TBitmap32& shown = w.Picture()->Bitmap;
      char seen[32];
      // The mask drops the alpha byte, because the reference was converted to plain RGB.
      std::snprintf(seen, sizeof seen, "%d %d %06x\n", shown.Width(), shown.Height(),
                    unsigned(shown.Pixel(shown.Width() - 1, shown.Height() - 1) & 0xFFFFFF));
      EXPECT_EQ(seen, pil);
      return int(irCancel);
    });
    ASSERT_EQ(main.messages.alerts.size(), 1u);
    // The caption is what separates a note from a damage report, so it is checked along with the
    // text.
    EXPECT_EQ(main.messages.alerts[0].caption, "Information");
    EXPECT_EQ(main.messages.alerts[0].text, NotedGifMessage(gif));
  }
}

TEST_F(ImportWindowFixture, AddFrameToANewAndAnOpenDocument) {
  const std::string file = CellPicture(*this);
  TChildForm* open = commands->NewFile("", 32, 32, 3, nkSingleIcon);
  ASSERT_NE(open, nullptr);
  // The caption serves as the document's file name: the target list shows its last part and its
  // type, "mine.ico (ICO)". No such file needs to exist.
  open->SetCaption("/x/mine.ico");
  // The open document is already counted here. Adding to a new window must raise the number by
  // one, and adding to the open document must not raise it.
  const size_t before = commands->Children().size();
  Open(file, [&](TBitMapForm& w) {
    EXPECT_EQ(w.ComboBox3->count(), 2);
    EXPECT_EQ(w.ComboBox3->itemText(1), "mine.ico (ICO)");
    w.ComboBox2->setCurrentIndex(3);
    w.ComboBox3->setCurrentIndex(0);
    // Entry 0 of the target list makes a new document. The second click, with entry 1 selected,
    // adds the framed part to the document opened above.
    w.SpeedButton2Click();
    w.ComboBox1->setCurrentIndex(1);
    w.ComboBox1Change();
    w.ComboBox3->setCurrentIndex(1);
    w.SpeedButton2Click();
    return int(irCancel);
  });
  EXPECT_EQ(commands->Children().size(), before + 1);
  // Its own 32 x 32 image and the added 24 x 24 one. The added image is expected at the head of
  // the list.
  ASSERT_EQ(open->doc.ImageCount(), 2);
  const tMultiRec* head = open->doc.Images.Head();
  // The size comes from preset 1, picked between the two clicks; the first click still used 32 x
  // 32.
  EXPECT_EQ(head->Width, 24);
  EXPECT_EQ(Pixel(head->Image, 0, 0), 0xFF102030u);
}

TEST_F(ImportWindowFixture, ABitmapNamedAsAnIconOpensFromACopyThatIsDeleted) {
  const std::string bmp = Convert("-size 40x40 xc:'#C08040'", "real.bmp");
  const std::string ico = dir.File("disguised.ico");
  fs::copy_file(bmp, ico);
  std::string seen;
  TChildForm* made = Open(ico, [&](TBitMapForm& w) {
    // The name is kept outside the script because the copy has to exist while the window is open
    // and be gone once the call has returned. The checks fall on both sides of that moment.
    seen = w.SourceFile;
    EXPECT_TRUE(fs::exists(seen));
    EXPECT_EQ(fs::path(seen).parent_path(), fs::path(dir.File("temp")));
    return int(irOk);
  });
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(seen.empty());
  EXPECT_FALSE(fs::exists(seen));
  EXPECT_TRUE(fs::is_empty(dir.File("temp")));
  EXPECT_EQ(Pixel(made->doc.Canvas, 0, 0), 0xFFC08040u);
}

TEST_F(ImportWindowFixture, PasteAndCapturesReachTheWindowThroughTheHandOver) {
  // The window is made through the factory and owned by this test. The cast proves that the
  // factory delivers the real form, which the runner needs.
  std::unique_ptr<TImportWindow> window = CreateImportWindow(main.form);
  auto* form = dynamic_cast<TBitMapForm*>(window.get());
  ASSERT_NE(form, nullptr);
  TImportPicture picture;
  picture.Bitmap.SetSize(40, 40);
  picture.Bitmap.Clear(0xFF336699);
  TBitMapForm::SetRunner([](TBitMapForm& w) {
    EXPECT_EQ(w.Image1->size(), QSize(40, 40));
    EXPECT_EQ(w.ComboBox1->currentText(), "48 x 48");
    return int(irOk);
  });
  // The hand-over skips the file dispatcher and takes the picture directly from memory. The frame
  // for 40 x 40 is 48 x 48, hence the canvas width below.
  TChildForm* made = NewFileFromImport(*commands, *window, picture, TImportCaller::PasteAsNewIcon);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->doc.Canvas.Width(), 48);
  // The caller's picture parameters reach the document through the window: a translucent
  // picture's whole-picture answer is 32-bit, an opaque one's true colour.
  for (bool translucent : {true, false}) {
    TImportPicture p;
    p.Bitmap.SetSize(20, 20);
    p.Bitmap.Clear(0xFF336699);
    // One half-clear pixel among the 400 is enough to make the picture count as translucent. It
    // has to be set before the parameters are derived, as they are worked out from the bitmap's
    // contents.
    if (translucent) p.Bitmap.Bits()[5] = 0x80336699;
    DeriveImportParameters(p);
    std::unique_ptr<TImportWindow> w = CreateImportWindow(main.form);
    // Edit is answered here because the colour depth of the whole picture is wanted; OK would use
    // the depth selected in the window.
    TBitMapForm::SetRunner([](TBitMapForm&) { return int(irEdit); });
    TChildForm* edit = NewFileFromImport(*commands, *w, p, TImportCaller::PasteAsNewIcon);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->ColorLabel->text(), translucent ? "32 bit xp" : "16M Colors");
  }
}

// An icon holds at most 256 x 256 pixels: a larger picture is refused by name before anything
// is written; 256 x 256 is written and PIL reads it without a warning.
TEST_F(ImportWindowFixture, IcoExportOfAPictureLargerThanAnIconIsRefused) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  struct Case {
    const char* size;
    bool written;
  } cases[] = {{"400x300", false}, {"256x256", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string picture = Convert(std::string("-size ") + c.size + " xc:red", std::string("p") + c.size + ".png");
    const std::string out = dir.File(std::string("i") + c.size + ".ico");
    std::string told;
    Open(picture, [&](TBitMapForm& w) {
      // The two hooks take the place of the file chooser and the message box, so that no real
      // dialog waits for an answer, and the message text can be examined.
      w.ChooseExportFile = [&] { return out; };
      w.Tell = [&](const std::string&, const std::string& text) { told = text; };
      w.ComboBox2->setCurrentIndex(3);
      w.BitBtn5Click();
      return int(irCancel);
    });
    EXPECT_EQ(fs::exists(out), c.written);
    if (!c.written) {
      // The refusal must state the limit and name the file. The file must also be absent, so the
      // size has to be checked before the output is created.
      EXPECT_NE(told.find("at most 256 x 256 pixels"), std::string::npos) << told;
      EXPECT_NE(told.find(fs::path(out).filename().string()), std::string::npos) << told;
      continue;
    }
    EXPECT_EQ(told, "");
    std::string output;
    // The switch turns a warning into an error and thus into a failing exit code, and load()
    // forces the pixels to be decoded, since opening alone reads little more than the header.
    // Error output is captured as well and shown if the run fails.
    EXPECT_EQ(RunCommand("/usr/bin/python3 -W error::UserWarning -c \"from PIL import Image; im = Image.open('" + out +
                             "'); im.load(); print(im.size)\" 2>&1",
                         &output),
              0)
        << output;
    EXPECT_EQ(output, "(256, 256)\n");
  }
}

// Export to .tif writes the pixels Save As writes for an image of the chosen depth: a 32-bit
// picture keeps its alpha whole, a 256-colour one keeps its clear pixels clear, and neither is
// flattened onto the paper colour. python3-pil reads each column of eight of both files.
TEST_F(ImportWindowFixture, TifExportKeepsTransparencyAsSaveAsDoes) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  const std::string picture = dir.File("columns.png");
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.new('RGBA', (24, 16)); "
                       "im.putdata([[(255, 0, 0, 0), (0, 0, 255, 128), (0, 128, 0, 255)][x // 8] for y in range(16) "
                       "for x in range(24)]); im.save(sys.argv[1])\" '" +
                           picture + "'"),
            0);
  // Gives one word per column of eight pixels, listing the distinct values in it as
  // alpha:red,green,blue. Clear pixels are reduced to "0", since their hidden colour does not
  // matter. A column with mixed values would show several joined by a bar, so a stray pixel cannot
  // go unnoticed.
  const auto columns = [](const std::string& file) {
    std::string seen;
    EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                         "im = Image.open(sys.argv[1]).convert('RGBA'); "
                         "print(' '.join('|'.join(sorted(set(str(im.getpixel((x, y))[3]) if im.getpixel((x, y))[3] == 0 "
                         "else '%d:%d,%d,%d' % tuple(im.getpixel((x, y))[3:] + im.getpixel((x, y))[:3]) "
                         "for x in range(c, c + 8) for y in range(16)))) for c in range(0, 24, 8)))\" '" +
                             file + "'",
                         &seen),
              0)
        << seen;
    return seen;
  };
  // Index 4 keeps the middle column's alpha of 128. Index 2, the 256-colour choice, has no partial
  // transparency: the clear column stays clear and the half-clear one becomes fully opaque.
  const struct {
    int colorIndex;
    const char* columns;
  } kCases[] = {{4, "0 128:0,0,255 255:0,128,0\n"}, {2, "0 255:0,0,255 255:0,128,0\n"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.colorIndex);
    const std::string exported = dir.File("export" + std::to_string(c.colorIndex) + ".tif");
    const std::string saved = dir.File("saved" + std::to_string(c.colorIndex) + ".tif");
    bool asked = false;
    Open(picture, [&](TBitMapForm& w) {
      w.ChooseExportFile = [&] { return exported; };
      // Records that a question was put and answers No. The comma expression sets the flag first
      // and then yields false.
      w.Ask = [&](const std::string&, const std::string&) { return asked = true, false; };
      w.ComboBox2->setCurrentIndex(c.colorIndex);
      w.BitBtn5Click();
      // Save As of the same picture in an image of the same depth.
      Document doc;
      // Translates the position in the window's colour list into the colour code of a document
      // image, so both files are made at the same depth: index 2 gives 256 and index 4 gives 32.
      static const int kCodes[] = {2, 16, 256, 257, 32};
      doc.AddImage(24, 16, kCodes[c.colorIndex]).Image.Assign(w.Picture()->Bitmap);
      doc.LoadImageIntoCanvas(0);
      MainSettings settings;
      // The paper colour is taken from the window, so a difference between the two files cannot
      // come from different settings.
      settings.PaperColor = w.Settings().PaperColor;
      settings.OptPal = false;
      settings.TifCompression = 6;
      EXPECT_TRUE(TImageSave(doc, settings).SaveImageAs(3, saved));
      return int(irCancel);
    });
    EXPECT_FALSE(asked) << "a TIFF asks nothing";
    ASSERT_TRUE(fs::exists(exported));
    EXPECT_EQ(columns(exported), c.columns);
    // The fixed text above pins the result itself. This comparison pins the two ways of saving to
    // each other, so a change to one of them alone fails here.
    EXPECT_EQ(columns(exported), columns(saved));
  }
}

TEST_F(ImportWindowFixture, ExportWritesEveryExtensionItTakes) {
  const std::string file = CellPicture(*this);
  // The number is an index in the window's colour list, not a colour count. An entry with an empty
  // check is only required to be recognised by ImageMagick.
  struct Case {
    const char* name;
    int colors;
    const char* check;  // python expression over im, or an identify format
  } cases[] = {
      {"a.bmp", 3, "im.format == 'BMP' and im.size == (100, 80) and im.mode == 'RGB'"},
      {"b.bmp", 1, "im.format == 'BMP' and im.mode == 'P' and len(im.getcolors()) <= 16"},
      {"c.dib", 2, "im.format in ('BMP', 'DIB') and im.mode == 'P'"},
      {"d.png", 3, "im.format == 'PNG' and im.size == (100, 80)"},
      {"e.jpg", 3, "im.format == 'JPEG'"},
      {"f.pcx", 2, "im.format == 'PCX' and im.mode == 'P'"},
      {"g.gif", 2, "im.format == 'GIF'"},
      {"h.tga", 3, "im.format == 'TGA' and im.size == (100, 80)"},
      {"i.ico", 2, "im.format == 'ICO' and im.size == (100, 80)"},
      // The metafiles at their chart sizes: the placeable header's box, the EMF header's bounds.
      {"j.wmf", 3,
       "im.format == 'WMF' and (lambda b: (b[2] - b[0], b[3] - b[1]))(struct.unpack('<4h', d[6:14])) == (86, 68)"},
      {"k.emf", 3,
       "im.format == 'WMF' and (lambda b: (b[2] - b[0] + 1, b[3] - b[1] + 1))(struct.unpack('<4i', d[8:24])) == (102, "
       "82)"},
      {"l.tif", 3, "im.format == 'TIFF' and im.info.get('compression') == 'tiff_lzw'"},
      {"m.fax", 0, ""},
      {"n.rle", 2, ""},
  };
  // One window does all the exports in turn, and the steps after the loop build on files it wrote:
  // a.bmp is overwritten and d.png is made read-only. Reordering or renaming the entries affects
  // them.
  Open(file, [&](TBitMapForm& w) {
    for (const Case& c : cases) {
      const std::string out = dir.File(c.name);
      w.ChooseExportFile = [&] { return out; };
      w.Ask = [](const std::string&, const std::string&) { return false; };
      w.ComboBox2->setCurrentIndex(c.colors);
      w.BitBtn5Click();
      EXPECT_TRUE(fs::exists(out)) << c.name;
      if (*c.check) {
        std::string output;
        // The script goes into a file so that the quotes in the checks need no escaping for the
        // shell. It also offers the raw bytes as d, from which the metafile checks unpack the
        // header fields.
        const std::string script = "import struct\nfrom PIL import Image\nim = Image.open('" + out + "')\nd = open('" +
                                   out + "', 'rb').read()\nprint(" + std::string(c.check) + ")\n";
        WriteText(dir.File("check.py"), script + "print(im.format, im.size, im.mode)\n");
        EXPECT_EQ(RunCommand("/usr/bin/python3 " + dir.File("check.py"), &output), 0) << c.name;
        // The first print gives True or False. The second adds format, size and mode, which cannot
        // contain that word and serve to explain a failure.
        EXPECT_NE(output.find("True"), std::string::npos) << c.name << ": " << output;
      } else {
        std::string output;
        EXPECT_EQ(RunCommand("identify " + out, &output), 0) << c.name << output;
      }
    }
    // A name without extension takes Deffileext's (".PNG").
    w.ChooseExportFile = [&] { return dir.File("noext"); };
    w.BitBtn5Click();
    EXPECT_TRUE(fs::exists(dir.File("noext.PNG")));
    // An existing file is replaced only on Yes.
    const auto size = fs::file_size(dir.File("a.bmp"));
    w.ChooseExportFile = [&] { return dir.File("a.bmp"); };
    w.ComboBox2->setCurrentIndex(0);
    // Answers No to the question captioned "Save", the one about replacing the file, and Yes to
    // the others, so a refusal elsewhere cannot be what keeps the file as it was.
    w.Ask = [](const std::string& caption, const std::string&) { return caption != "Save"; };
    w.BitBtn5Click();
    EXPECT_EQ(fs::file_size(dir.File("a.bmp")), size);
    w.Ask = [](const std::string&, const std::string&) { return true; };
    w.BitBtn5Click();
    // The new file must be smaller because the colour choice is now two colours: 100 pixels take
    // 16 bytes a row instead of 300, so 80 rows need 1280 bytes instead of 24000. The size alone
    // proves that it was rewritten.
    EXPECT_LT(fs::file_size(dir.File("a.bmp")), size);
    // A read-only file the user keeps is reported and left alone.
    fs::permissions(dir.File("d.png"), fs::perms::owner_read);
    std::string told;
    w.Tell = [&](const std::string&, const std::string& text) { told = text; };
    // Stands for the user declining to lift the write protection; the window must then report the
    // file instead of writing it.
    w.ReleaseReadOnly = [](const std::string&) { return false; };
    w.ChooseExportFile = [&] { return dir.File("d.png"); };
    w.BitBtn5Click();
    EXPECT_NE(told.find("read-only"), std::string::npos);
    // Extensions no writer takes are refused by name.
    for (const char* bad : {"x.wpg", "x.eps"}) {
      // Cleared for each name, so a message from the previous extension cannot satisfy the check.
      told.clear();
      w.ChooseExportFile = [&] { return dir.File(bad); };
      w.BitBtn5Click();
      EXPECT_FALSE(fs::exists(dir.File(bad))) << bad;
      EXPECT_NE(told.find(UpperExtension(bad)), std::string::npos) << told;
    }
    return int(irCancel);
  });
  // Large TIFF pictures are written without compression.
  const std::string wide = Convert("-size 1201x10 xc:red", "wide.png");
  Open(wide, [&](TBitMapForm& w) {
    // The picture is 1201 pixels wide and must come out uncompressed, while l.tif from the loop
    // above, 100 wide, must carry LZW. The two tiffinfo checks below hold both sides of the rule.
    w.ChooseExportFile = [&] { return dir.File("wide.tif"); };
    w.ComboBox2->setCurrentIndex(3);
    w.BitBtn5Click();
    return int(irCancel);
  });
  std::string info;
  ASSERT_TRUE(HaveProgram("tiffinfo"));
  EXPECT_EQ(RunCommand("tiffinfo " + dir.File("wide.tif"), &info), 0);
  EXPECT_NE(info.find("Compression Scheme: None"), std::string::npos) << info;
  EXPECT_EQ(RunCommand("tiffinfo " + dir.File("l.tif"), &info), 0);
  EXPECT_NE(info.find("LZW"), std::string::npos) << info;
}

TEST_F(ImportWindowFixture, KeysAndDoubleClickAnswerTheWindow) {
  const std::string file = CellPicture(*this);
  // Unlike the other tests, this one runs the real modal loop and pairs each user action with the
  // answer it must produce.
  struct Case {
    std::function<void(TBitMapForm&)> act;
    int result;
  } cases[] = {
      {[](TBitMapForm& w) { Key(w, Qt::Key_Return); }, irOk},
      {[](TBitMapForm& w) { Key(w, Qt::Key_Escape); }, irCancel},
      {[](TBitMapForm& w) { w.PaintBox1DblClick(); }, irOk},
      {[](TBitMapForm& w) { w.BitBtn8->click(); }, irEdit},
  };
  for (const Case& c : cases) {
    TBitMapForm::SetRunner([&](TBitMapForm& w) {
      // Queued before exec(), which does not return until the window closes; the action runs as
      // soon as the loop starts. The window is the timer's context, so the call is dropped if the
      // window goes first.
      QTimer::singleShot(0, &w, [&] { c.act(w); });
      return w.exec();
    });
    commands->OpenImageFile(file);
    TBitMapForm::SetRunner(nullptr);
    // The answer is read off from its effect: Cancel leaves no document, Edit leaves one as wide
    // as the picture, 100, and OK one as wide as the frame, 32.
    EXPECT_EQ(commands->ChildForm != nullptr, c.result != irCancel);
    if (c.result == irEdit) EXPECT_EQ(commands->ChildForm->doc.Canvas.Width(), 100);
    if (c.result == irOk) EXPECT_EQ(commands->ChildForm->doc.Canvas.Width(), 32);
  }
}

TEST_F(ImportWindowFixture, EffectsGiveThePictureTheDialogsResult) {
  const std::string file = CellPicture(*this);
  TChildForm* made = Open(file, [](TBitMapForm& w) {
    // A copy of the request is kept for checks after the call. The size of the source picture is
    // checked inside the hook, while the pointer to it is certain to be valid.
    EffectsDialogRequest seen;
    w.OpenEffects = [&](const EffectsDialogRequest& r) -> std::optional<EffectsDialogAnswer> {
      seen = r;
      EXPECT_EQ(r.source->Width(), 100);
      EffectsDialogAnswer a;
      // A size and colour unlike the picture's, so both the display and the final document show
      // that the dialog's result replaced it completely.
      a.result.SetSize(70, 60);
      a.result.Clear(0xFF445566);
      return a;
    };
    w.BitBtn4Click();
    EXPECT_EQ(seen.page, "Brightness");
    EXPECT_EQ(w.Image1->size(), QSize(70, 60));
    // Cancel in the dialog changes nothing.
    w.OpenEffects = [](const EffectsDialogRequest&) { return std::optional<EffectsDialogAnswer>(); };
    // An empty answer means the dialog was cancelled. The picture must keep the 70 x 60 result of
    // the first run and not return to the original.
    w.BitBtn4Click();
    EXPECT_EQ(w.Image1->size(), QSize(70, 60));
    return int(irEdit);
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Pixel(made->doc.Canvas, 5, 5), 0xFF445566u);
}

TEST_F(ImportWindowFixture, ReloadReadsAChangedFileAgainAndPresetsByItsColours) {
  const std::string file = CellPicture(*this);
  const std::string twoColours = Convert("-size 64x64 pattern:checkerboard -monochrome -type bilevel", "bw.bmp");
  Open(file, [&](TBitMapForm& w) {
    // Unchanged: the user picks; a two-colour picture selects "2 Colors" and fixes scaling on.
    int asked = 0;
    w.ChooseReloadFile = [&] {
      // Counts how often the user is asked, which is what tells the two ways of reloading apart.
      ++asked;
      return twoColours;
    };
    w.TempBrowseButtonClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.SourceFile, twoColours);
    EXPECT_EQ(w.ComboBox2->currentText(), "2 Colors");
    // A two-colour picture fixes scaling on and also takes away adding frames and the choice of
    // their target.
    EXPECT_TRUE(w.SRCheckBox2->Checked());
    EXPECT_FALSE(w.SRCheckBox2->isEnabled());
    EXPECT_FALSE(w.SpeedButton2->isEnabled());
    EXPECT_FALSE(w.ComboBox3->isEnabled());
    EXPECT_EQ(w.SpinEdit1->value(), 1);
    // Changed on disk since it was loaded: read again without asking.
    w.SourceFileAge -= 10;
    // The remembered age was lowered instead of the file being touched, which gives the same
    // mismatch with the disk without waiting for the clock. The count must stay at 1.
    w.TempBrowseButtonClick();
    EXPECT_EQ(asked, 1);
    // Cancel in the chooser changes nothing.
    w.ChooseReloadFile = [] { return std::string(); };
    // An empty name is the chooser's way of saying Cancel.
    w.TempBrowseButtonClick();
    EXPECT_EQ(w.SourceFile, twoColours);
    return int(irCancel);
  });
}

TEST_F(ImportWindowFixture, AReloadedClipIsTheOneSteppedAndAnimated) {
  ASSERT_TRUE(HaveProgram("ffmpeg"));
  const std::string first = dir.File("first.avi"), second = dir.File("second.avi");
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v rawvideo -pix_fmt "
                       "bgr24 " +
                       first),
            0);
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i color=c=blue:size=40x30:rate=5 -t 1 -c:v rawvideo "
                       "-pix_fmt bgr24 " +
                       second),
            0);
  const size_t before = commands->Children().size();
  Open(first, [&](TBitMapForm& w) {
    // Kept to prove that a reload puts the new clip into the same player object. The frame count,
    // size and colour below then show that nothing of the first clip is left in it.
    TDCAVIPlay* player = w.Player();
    w.ChooseReloadFile = [&] { return second; };
    w.TempBrowseButtonClick();
    EXPECT_EQ(w.Player(), player);
    EXPECT_EQ(w.SourceKind, 1);
    // Five frames a second for one second; the first clip had ten frames of 64 x 48.
    EXPECT_EQ(w.Label2->text(), "frames out of 5 frames");
    w.EndBtnClick();
    EXPECT_EQ(w.Label4->text(), "5");
    EXPECT_EQ(w.Image1->size(), QSize(40, 30));
    EXPECT_TRUE(Blue(Pixel(w.Picture()->Bitmap, 3, 3)));
    w.HomeBtnClick();
    // True colour, so the blue in the built images is not changed by a reduction to a palette.
    w.ComboBox2->setCurrentIndex(3);
    w.SpinEdit1->setValue(2);
    w.SpeedButton1Click();
    return int(irCancel);
  });
  ASSERT_EQ(commands->Children().size(), before + 1);
  TChildForm* anim = commands->Children().back();
  ASSERT_EQ(anim->doc.ImageCount(), 3);  // frames 0, 2 and 4 of the second clip
  EXPECT_TRUE(Blue(Pixel(anim->doc.Images.Head()->Image, 3, 3)));
}

namespace {

// Colour commands that fail on their second run.
struct TFailingReduction : TImportReduction {
  // Counts the frames that have reached the colour step, so the failure comes in the middle of the
  // build with one frame already complete.
  int runs = 0;
  void Reduce(TChildForm&, TImportReduce) override {
    if (++runs == 2) throw Exception("scripted failure");
  }
};

}  // namespace

TEST_F(ImportWindowFixture, AFailedAnimationIsToldAndKeepsWhatWasBuilt) {
  const std::string file = Convert("-size 8x8 xc:red xc:lime xc:blue", "pages.tif");
  // The window reaches this object through a plain pointer set for the process. It must outlive
  // the open call, and the pointer is set back to null before the test ends.
  TFailingReduction failing;
  SetImportReduction(&failing);
  const size_t before = commands->Children().size();
  std::string told;
  Open(file, [&](TBitMapForm& w) {
    w.Tell = [&](const std::string&, const std::string& text) { told = text; };
    // A palette choice is needed here, because the scripted failure can happen only if the frames
    // go through the colour reduction.
    w.ComboBox2->setCurrentIndex(2);
    w.SpeedButton1Click();
    // The failure must not leave the window locked: the controls switched off for the build work
    // again and the progress panel is gone.
    EXPECT_TRUE(w.SpeedButton1->isEnabled());
    EXPECT_TRUE(w.ButtonColumn->isEnabled());
    EXPECT_FALSE(w.Panel5->isVisibleTo(&w));
    return int(irCancel);
  });
  SetImportReduction(nullptr);
  EXPECT_NE(told.find("scripted failure"), std::string::npos) << told;
  ASSERT_EQ(commands->Children().size(), before + 1);
  // Two of the three pages: the first, which was finished, and the second, whose image was already
  // in the document when its reduction threw.
  EXPECT_EQ(commands->Children().back()->doc.ImageCount(), 2);
}

namespace {

// Colour commands that click the window's Cancel while the third frame is being made.
struct TCancellingReduction : TImportReduction {
  TBitMapForm* window = nullptr;
  // The flags start with the opposite of what is expected, so the test fails if the third run
  // never happens.
  int runs = 0;
  bool cancelEnabled = false, okEnabled = true;
  void Reduce(TChildForm&, TImportReduce) override {
    // Does nothing until the third frame, and nothing at all while no window has been set. The
    // script supplies the window, since it does not exist earlier.
    if (++runs != 3 || window == nullptr) return;
    // Both states are read before the click, because they must be those during the build. A
    // disabled button ignores click(), so Cancel has to be live for the build to stop.
    cancelEnabled = window->BitBtn2->isEnabled();
    okEnabled = window->BitBtn1->isEnabled();
    window->BitBtn2->click();
  }
};

}  // namespace

// Cancel stays live while an animation is built: it stops the build after the frame in hand,
// keeps the frames made so far open, and leaves the window as it was before the build.
TEST_F(ImportWindowFixture, CancelStopsAnAnimationBeingBuiltAndKeepsWhatWasBuilt) {
  const std::string file =
      Convert("-dispose none -size 8x8 xc:red xc:lime xc:blue xc:black xc:white xc:yellow", "six.gif");
  TCancellingReduction cancelling;
  SetImportReduction(&cancelling);
  const size_t before = commands->Children().size();
  // As in the reduction above, each flag starts at the value that fails, so a script that never
  // runs cannot pass.
  bool stillShown = false, cropEnabled = true, okAfter = false;
  Open(file, [&](TBitMapForm& w) {
    cancelling.window = &w;
    const bool cropBefore = w.BitBtn6->isEnabled();
    w.ComboBox2->setCurrentIndex(2);
    w.SpinEdit1->setValue(1);
    w.SpeedButton1Click();
    // Read before the script returns its own answer, so a Cancel seen here could come only from
    // the click during the build.
    stillShown = w.result() != irCancel;
    // Holds whether the crop button's state changed, not whether it is enabled. For a file with
    // several frames it was off before and has to stay off.
    cropEnabled = w.BitBtn6->isEnabled() != cropBefore;
    okAfter = w.BitBtn1->isEnabled() && w.BitBtn2->isEnabled() && w.SpeedButton1->isEnabled();
    EXPECT_FALSE(w.Panel5->isVisibleTo(&w));
    return int(irCancel);
  });
  SetImportReduction(nullptr);
  EXPECT_TRUE(cancelling.cancelEnabled) << "Cancel is usable during the build";
  EXPECT_FALSE(cancelling.okEnabled);
  EXPECT_TRUE(stillShown) << "the click stopped the build, not the window";
  EXPECT_FALSE(cropEnabled) << "Crop keeps the state it had before the build";
  EXPECT_TRUE(okAfter);
  // No fourth frame was started: the build checks for the click between frames.
  EXPECT_EQ(cancelling.runs, 3);
  ASSERT_EQ(commands->Children().size(), before + 1);
  // The frames are made last first: the three kept are the last three, in order.
  const TChildForm* anim = commands->Children().back();
  ASSERT_EQ(anim->doc.ImageCount(), 3);
  EXPECT_FALSE(anim->doc.ReducesCurrentFrameOnly);
  const std::vector<TColor32> want = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFF00u};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Pixel(anim->doc.Images.At(i)->Image, 3, 3), want[size_t(i)]) << i;
}

// File's recent list takes an exported file only once it is written.
TEST_F(ImportWindowFixture, OnlyAWrittenExportGoesOnTheRecentList) {
  const std::string picture = Convert("-size 20x20 xc:red", "recent.png");
  struct Case {
    std::string out;
    bool written;
  };
  // The first two targets lie in a folder that does not exist, so writing them fails. A bitmap and
  // an icon are tried both ways to cover each type on success and on failure.
  const Case cases[] = {{dir.File("no-such-folder/page.bmp"), false},
                        {dir.File("no-such-folder/page.ico"), false},
                        {dir.File("page.bmp"), true},
                        {dir.File("page.ico"), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    Open(picture, [&](TBitMapForm& w) {
      w.ChooseExportFile = [&] { return c.out; };
      w.BitBtn5Click();
      return int(irCancel);
    });
    EXPECT_EQ(fs::exists(c.out), c.written);
    const auto& recent = commands->MRUFileList1;
    // The opened picture may be on the list too, so the search is for the exported name and not
    // for a change in length.
    EXPECT_EQ(std::find(recent.begin(), recent.end(), c.out) != recent.end(), c.written);
  }
}

TEST_F(ImportWindowFixture, ExportWithTheProgramsPaletteUsesItsFirstSixteenColours) {
  main.form->OptPal = true;
  // The palette belongs to the process and may already have been started by another test, so it is
  // started only when missing.
  if (!AppPalette()) StartAppPalette();
  const std::string file = Convert("-size 40x40 gradient:red-blue", "grad.png");
  const std::string out = dir.File("pal.bmp");
  Open(file, [&](TBitMapForm& w) {
    w.ComboBox2->setCurrentIndex(1);
    w.ChooseExportFile = [&] { return out; };
    w.BitBtn5Click();
    return int(irCancel);
  });
  const RasterImage written = ReadImageFile(out);
  // Four bits a pixel confirms that the 16-colour choice was honoured; otherwise a match with the
  // palette would say little.
  ASSERT_EQ(written.bitsPerPixel, 4);
  const LogPalette& app = *AppPalette();
  // Each pixel must equal one of the first 16 palette entries. A red to blue gradient has many
  // shades of its own, so colours picked to suit the picture would not pass. Alpha is forced to
  // opaque because palette entries have none.
  for (TColor32 c : written.frames[0].pixels) {
    bool found = false;
    for (int i = 0; i < 16 && !found; ++i)
      found = MakeColor32(app.entries[size_t(i)].red, app.entries[size_t(i)].green, app.entries[size_t(i)].blue) ==
              (c | 0xFF000000u);
    ASSERT_TRUE(found) << std::hex << c;
  }
}

TEST_F(ImportWindowFixture, OkOnATransparentGifClearsItsTransparentColour) {
  const std::string file =
      Convert("-size 16x16 xc:red -fill blue -draw 'rectangle 0,0 7,15' -transparent red", "clear.gif");
  TChildForm* made = Open(file, [](TBitMapForm& w) {
    // One frame makes this GIF an ordinary picture, so it takes the path for single pictures and
    // not the one for frames tested above.
    EXPECT_EQ(w.SourceKind, 0);
    w.ComboBox2->setCurrentIndex(3);
    return int(irOk);
  });
  ASSERT_NE(made, nullptr);
  const TBitmap32& c = made->doc.Canvas;
  ASSERT_EQ(c.Width(), 16);
  EXPECT_EQ(Pixel(c, 2, 2), 0xFF0000FFu);
  // Column 12 is in the right half, which was red and is the file's transparent colour. It becomes
  // clear paper, while the blue left half stays opaque.
  EXPECT_EQ(Pixel(c, 12, 2), 0x00FFFFFFu);
}

TEST_F(ImportWindowFixture, TheStarsQuartersAndTheCustomSizeDialog) {
  const std::string file = CellPicture(*this);
  Open(file, [](TBitMapForm& w) {
    // A press on the star's right quarter nudges right; the release stops the timer.
    const QPointF right(w.MFStar1->width() - 3, w.MFStar1->height() / 2);
    // Real mouse events are sent to the star, so its own division into quarters is tested and not
    // just the form's handler. The point is 3 pixels from the right edge at mid height, well
    // inside the right quarter.
    QMouseEvent press(QEvent::MouseButtonPress, right, right, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.MFStar1, &press);
    EXPECT_EQ(w.NudgeX, 1);
    EXPECT_EQ(w.NudgeY, 0);
    EXPECT_TRUE(w.NudgeTimer->isActive());
    QMouseEvent release(QEvent::MouseButtonRelease, right, right, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.MFStar1, &release);
    EXPECT_FALSE(w.NudgeTimer->isActive());
    // "Custom..." asks through the New dialog, re-purposed.
    bool seen = false;
    // Queued before the size is asked for, because the dialog then blocks in its own loop. The
    // call runs inside that loop, finds the dialog among the top-level windows, fills it in and
    // accepts it; without the accept the test would hang.
    QTimer::singleShot(0, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TNewIconForm*>(top); d && d->isVisible()) {
          seen = true;
          EXPECT_EQ(d->windowTitle(), "Custom Size");
          EXPECT_EQ(d->Label1->text(), "Please choose the Custom size for this icon");
          EXPECT_EQ(d->CheckBox1->text(), "Scale icon to fit image size");
          EXPECT_FALSE(d->CheckBox1->isChecked());
          EXPECT_FALSE(d->ComboBox1->isVisible());
          // The dialog opens with the frame's current size, which is still the 32 x 32 preset.
          EXPECT_EQ(d->SpinEdit1->value(), 32);
          d->SpinEdit1->setValue(20);
          d->SpinEdit2->setValue(30);
          d->accept();
        }
    });
    w.ComboBox1->setCurrentIndex(6);
    w.ComboBox1Change();
    // Guards against the dialog never appearing, in which case none of the checks inside the
    // queued call would have run.
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.Frame().size(), QSize(20, 30));
    return int(irCancel);
  });
}

TEST_F(ImportWindowFixture, ReloadingAnFliAnimationShowsFrameControlsWithoutReadingIt) {
  const std::string file = CellPicture(*this);
  const std::string fli = dir.File("anim.fli");
  // Plain text that no animation reader could decode. The window must accept the file by its
  // extension alone and report 0 frames.
  WriteText(fli, "not read");
  Open(file, [&](TBitMapForm& w) {
    w.ChooseReloadFile = [&] { return fli; };
    w.TempBrowseButtonClick();
    EXPECT_EQ(w.SourceKind, 3);
    EXPECT_TRUE(w.ProgressPanel->isVisibleTo(&w));
    EXPECT_EQ(w.Label2->text(), "frames out of 0 frames");
    EXPECT_FALSE(w.BitBtn6->isEnabled());
    EXPECT_EQ(w.Image1->size(), QSize(100, 80));  // the picture it had
    // With no frames to step through or build from, both actions must do nothing: the label stays
    // at 1 and no division or wrap by the count of 0 may occur.
    w.RightBtnClick();
    w.SpeedButton1Click();
    EXPECT_EQ(w.Label4->text(), "1");
    return int(irCancel);
  });
}

TEST_F(ImportWindowFixture, MetafilesReachTheWindowThroughTheirOwnReader) {
  RasterImage picture(ImageFrame(30, 20, 0xFF336699u), 24);
  // The metafile is made by the program's own encoder, so this is a round trip: 30 x 20 pixels of
  // one colour must come back at the same size and with the same colour.
  WriteBytes(dir.File("picture.wmf"), EncodeImage(picture, ".WMF"));
  TChildForm* made = Open(dir.File("picture.wmf"), [](TBitMapForm& w) {
    EXPECT_EQ(w.SourceKind, 0);
    EXPECT_EQ(w.Image1->size(), QSize(30, 20));
    return int(irEdit);
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Pixel(made->doc.Canvas, 10, 10), 0xFF336699u);
}

TEST_F(ImportWindowFixture, APictureWhoseNameLiesIsReadAsItsBytesSay) {
  const std::string png = Convert("-size 20x10 xc:'#C08040'", "real.png");
  const std::string named = dir.File("named.jpg");
  // PNG bytes under a .jpg name. A reader chosen by extension would fail on them; the exact colour
  // and the 20 x 10 size show that the content decided.
  fs::copy_file(png, named);
  TChildForm* made = Open(named, [](TBitMapForm& w) {
    EXPECT_EQ(w.Image1->size(), QSize(20, 10));
    return int(irEdit);
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Pixel(made->doc.Canvas, 3, 3), 0xFFC08040u);
}
