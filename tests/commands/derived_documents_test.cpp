// Documents made from other documents: the copy of a document window (all images or only the
// current one), Image > Duplicate, and a picture divided into animation frames.

#include "commands/derived_documents.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <filesystem>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "common/app_palette.h"
#include "common/progress_report.h"
#include "editor/child_form.h"
#include "editor/image_command_links.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

namespace {

// Five frames, each with a mark of its own in the top-left pixel and fields set to tell them
// apart.
void FiveFrames(Document& doc) {
  doc.DocKind = dkAnimation;
  for (int i = 0; i < 5; ++i) {
    tMultiRec& r = doc.AddImage(16, 16, 256);
    // The mark is the frame number plus one in the blue byte, so frame 3, the one loaded below,
    // shows 0xFF000004, and a later test recognises it by that value.
    r.Image.SetPixel(0, 0, 0xFF000000u | TColor32(i + 1));
    r.Name = "frame " + std::to_string(i);
    // None of these is 0, so a copy that resets the group index to 0 can be told from one that
    // carries it over.
    r.GroupIndex = 7 + i;
    r.Delay = 20 + i;
    r.UniqueId = 100 + i;
    r.HotSpotX = i;
    r.BytesInRes = 500 + i;
  }
  // Frame 3 becomes the current image, with its pixels on the canvas; the single-image copies
  // below expect this frame.
  doc.LoadImageIntoCanvas(3);
}

TEST(DerivedDocuments, CopyTakesAllImagesOrOnlyTheCurrentOne) {
  Document source;
  FiveFrames(source);
  // The stored frame 3 lacks this green pixel, so the single copy can show it only if it reads the
  // working canvas.
  source.Canvas.SetPixel(1, 1, 0xFF00FF00u);  // drawn, not stored yet
  for (bool all : {true, false}) {
    SCOPED_TRACE(all);
    Document copy;
    CopyDocumentImages(source, source.Canvas, copy, all);
    ASSERT_EQ(copy.ImageCount(), all ? 5 : 1);
    EXPECT_EQ(copy.DocKind, all ? dkAnimation : dkIcon);
    for (int i = 0; i < copy.ImageCount(); ++i) {
      const tMultiRec& r = *copy.Images.At(i);
      const int from = all ? i : 3;
      EXPECT_EQ(r.Image.Pixel(0, 0), 0xFF000000u | TColor32(from + 1));
      EXPECT_EQ(r.Name, "frame " + std::to_string(from));
      EXPECT_EQ(r.Delay, 20 + from);
      EXPECT_EQ(r.UniqueId, 100 + from);
      EXPECT_EQ(r.BytesInRes, 500 + from);
      // The icon-group index belongs to the file the source was read from.
      EXPECT_EQ(r.GroupIndex, 0);
    }
    // One image: the source's working copy, drawing included.
    if (!all) EXPECT_EQ(copy.Images.At(0)->Image.Pixel(1, 1), 0xFF00FF00u);
  }
}

TEST(DerivedDocuments, DividingCutsStripsOfWidthDivFrames) {
  TBitmap32 picture(300, 10);
  // Column x carries x from the green byte upwards, so column 299 is 0x12B00 and no two columns
  // look alike. The low alpha of 0x10 makes the opaque strips checked below something
  // DivideIntoStrips must produce.
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 10; ++y) picture.SetPixel(x, y, TColor32(x) << 8 | 0x10000000u);
  struct Case {
    int requested, frames, width;
  };
  // A request is held between 1 and the picture's width: 0 and -3 give one strip, 500 gives 300
  // strips one pixel wide. Within that range the width is rounded down, so 300 by 7 gives 42.
  for (const Case& c : {Case{4, 4, 75}, Case{7, 7, 42}, Case{0, 1, 300}, Case{-3, 1, 300}, Case{500, 300, 1}}) {
    SCOPED_TRACE(c.requested);
    const std::vector<TBitmap32> strips = DivideIntoStrips(picture, c.requested);
    ASSERT_EQ(int(strips.size()), c.frames);
    for (int i = 0; i < c.frames; ++i) {
      ASSERT_EQ(strips[size_t(i)].Width(), c.width);
      EXPECT_EQ(strips[size_t(i)].Height(), 10);
      // Each strip starts where the one before ended and is opaque.
      EXPECT_EQ(strips[size_t(i)].Pixel(0, 5), 0xFF000000u | TColor32(i * c.width) << 8);
    }
  }
  // By 7 the last 6 columns belong to no strip.
  EXPECT_EQ(7 * 42 + 6, 300);
  EXPECT_TRUE(DivideIntoStrips(TBitmap32(), 3).empty());
}

// A shown main window with the document commands installed and message boxes answered from a
// script. The members are built in the order written, and messages is destroyed after the
// destructor body has deleted form, so the script outlives the window.
struct DerivedWindow {
  ScriptedMessages messages;
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands* commands = nullptr;
  DerivedWindow() {
    StartAppPalette();
    form->DontSaveSettings = true;
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    QApplication::processEvents();
  }
  ~DerivedWindow() {
    // Unsaved changes are dropped first, so that taking the window down leaves no document to ask
    // about.
    for (DocumentWindow* d : form->DocumentWindows())
      if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
    EndAppPalette();
  }
  // Null when the active document is not a TChildForm, so the tests assert the result before using
  // it.
  TChildForm* Active() { return dynamic_cast<TChildForm*>(form->ActiveDocument()); }
};

TEST(DerivedDocuments, NewIconWindowAsksOnlyForSeveralImages) {
  struct Case {
    int frames;
    int answer;
    int images;
    TDocKind kind;
    size_t questions;
  };
  for (const Case& c : {Case{1, mrNo, 1, dkIcon, 0}, Case{5, mrNo, 1, dkIcon, 1}, Case{5, mrYes, 5, dkAnimation, 1}}) {
    SCOPED_TRACE(c.frames * 10 + c.answer);
    DerivedWindow w;
    auto* source = dynamic_cast<TChildForm*>(w.form->NewFile("x", 16, 16, 2, c.frames > 1 ? 6 : 1));
    ASSERT_NE(source, nullptr);
    if (c.frames > 1) {
      // The images NewFile made are replaced by the marked frames, and ShowDocument then brings
      // the window to frame 3, the one FiveFrames loaded.
      source->doc.Images.Clear();
      FiveFrames(source->doc);
      source->ShowDocument(3);
    }
    // Queued for the single image too, where the expected count of 0 questions shows that no
    // answer is asked for.
    w.messages.Answer(c.answer);
    ASSERT_TRUE(ImageCommandLinks().CanDuplicateIcon());
    const int before = int(w.form->DocumentWindows().size());
    ImageCommandLinks().DuplicateIcon(*source);
    QApplication::processEvents();
    EXPECT_EQ(w.messages.questions.size(), c.questions);
    ASSERT_EQ(int(w.form->DocumentWindows().size()), before + 1);
    TChildForm* copy = w.Active();
    ASSERT_TRUE(copy && copy != source);
    EXPECT_TRUE(copy->Caption().startsWith("Untitled "));
    EXPECT_EQ(copy->doc.ImageCount(), c.images);
    EXPECT_EQ(copy->doc.DocKind, c.kind);
    EXPECT_TRUE(copy->doc.Modified);
    if (c.frames > 1 && c.images == 1) EXPECT_EQ(copy->doc.Canvas.Pixel(0, 0), 0xFF000004u);
    auto* sub = qobject_cast<QMdiSubWindow*>(copy->parentWidget());
    ASSERT_NE(sub, nullptr);
    // The expected size starts from 32 zoomed pixels: at a zoom of 4 that is 128, so the window is
    // 272 by 228 unless the right or lower edge of the work area is nearer.
    const int side = int(32 * source->Magnification);
    EXPECT_EQ(sub->width(), std::min(side + 144, w.form->MDIArea()->viewport()->width() - sub->x()));
    EXPECT_EQ(sub->height(), std::min(side + 100, w.form->MDIArea()->viewport()->height() - sub->y()));
    EXPECT_EQ(source->doc.ImageCount(), c.frames);
  }
}

TEST(DerivedDocuments, DuplicateHoldsThePictureAsAnImageOfItsOwn) {
  DerivedWindow w;
  EXPECT_FALSE(w.form->MenuItem("Duplicate1")->isVisible());
  auto* source = dynamic_cast<TChildForm*>(w.form->NewFile("x", 20, 12, 2, 1));
  ASSERT_NE(source, nullptr);
  // Set on the canvas without being stored, so the duplicate has to include drawing that is not in
  // the image yet.
  source->doc.Canvas.SetPixel(2, 3, 0xFF123456u);
  w.form->RunCommand("Duplicate1");
  QApplication::processEvents();
  TChildForm* copy = w.Active();
  ASSERT_TRUE(copy && copy != source);
  ASSERT_EQ(copy->doc.ImageCount(), 1);
  EXPECT_EQ(copy->doc.Current()->Colors, 256);
  EXPECT_EQ(copy->doc.Canvas.Pixel(2, 3), 0xFF123456u);
  // Its edits are stored in its own image and can be undone.
  copy->doc.Canvas.SetPixel(0, 0, 0xFFFF0000u);
  copy->PushUndo();
  copy->StoreCurrentImage();
  EXPECT_EQ(copy->doc.Current()->Image.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_TRUE(copy->doc.CanUndo());
  EXPECT_NE(source->doc.Canvas.Pixel(0, 0), 0xFFFF0000u);
}

TEST(DerivedDocuments, DividingAPictureMakesTheFramesAndGivesTheWindowBack) {
  TempDir dir;
  TBitmap32 picture(300, 8);
  // Column x has the colour x, which lets the first pixel of a frame tell the column it was cut
  // from.
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 8; ++y) picture.SetPixel(x, y, 0xFF000000u | TColor32(x));
  const std::string file = dir.File("strip.bmp");
  picture.SaveBmpFile(file);
  for (std::optional<int> asked : {std::optional<int>(4), std::optional<int>(7), std::optional<int>()}) {
    DerivedWindow w;
    FrameCountRequest seen;
    TChildForm* made = DivideImageIntoWindow(*w.form, *w.commands, file, [&](const FrameCountRequest& r) {
      seen = r;
      return asked;
    });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(seen.PictureWidth, 300);
    EXPECT_EQ(seen.PictureHeight, 8);
    const int frames = asked.value_or(2);  // Cancel divides into two
    ASSERT_EQ(made->doc.ImageCount(), frames);
    EXPECT_EQ(made->doc.DocKind, dkAnimation);
    // Frame 1 begins one frame width in: column 75 for 4 frames, 42 for 7 and 150 for the 2 made
    // on Cancel.
    EXPECT_EQ(made->doc.Images.At(1)->Width, 300 / frames);
    EXPECT_EQ(made->doc.Images.At(1)->Image.Pixel(0, 0), 0xFF000000u | TColor32(300 / frames));
    EXPECT_EQ(made->doc.DepthIndex, 3);
    EXPECT_TRUE(w.form->isEnabled());
  }
  // Stop before the first frame makes nothing and still gives the window back.
  DerivedWindow w;
  // The menu item waits for the frame-count dialog.
  EXPECT_FALSE(w.form->CommandAvailable("OpenImageasAnimation1"));
  InstallFrameCountAsker(*w.form, *w.commands, [](const FrameCountRequest&) { return 3; });
  EXPECT_TRUE(w.form->CommandAvailable("OpenImageasAnimation1"));
  EXPECT_FALSE(w.form->MenuItem("OpenImageasAnimation1")->isVisible());
  w.messages.defaultAnswer = mrYes;
  // The division does not return until it is done or stopped, so the click on Stop is queued
  // beforehand; the timer fires once events are processed inside the call, when the progress
  // window is among the top-level widgets.
  QTimer::singleShot(0, [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<TProgressReport*>(top)) progress->StopClick();
  });
  EXPECT_EQ(DivideImageIntoWindow(*w.form, *w.commands, file, [](const FrameCountRequest&) { return 3; }), nullptr);
  // Stopping asks one question, which the default answer Yes confirms.
  EXPECT_EQ(w.messages.questions.size(), 1u);
  EXPECT_TRUE(w.form->isEnabled());
  // Nothing is left beside the picture.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
