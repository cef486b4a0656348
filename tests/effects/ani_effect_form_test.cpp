/*
 * Drives the animation effects form without a user: the tests set its widgets or call its handlers
 * directly, then read back widgets, pixmaps and the settings it returns. Small linked lists of
 * plain-coloured frames stand in for a document, so a single pixel tells which frame is shown.
 * File, folder and colour choosers are replaced by callbacks that record what they were asked and
 * give a fixed answer. The wipe preview is run both inside the call, where its progress can be
 * compared step by step, and threaded, where the form is destroyed while it is busy. The last test
 * goes through the dialog wrapper, from a request to the settings read off the form.
 */
#include "effects/ani_effect_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <fstream>
#include <memory>

#include "common/mf_shape.h"
#include "effects/ani_effect_dialog.h"
#include "formats/image_list.h"
#include "tests/support/test_support.h"

namespace {

// A document's frames: a linked list of plain-coloured images.
struct Frames {
  // Next and Prev are raw pointers into these records. Holding each record by unique_ptr keeps its
  // address fixed when the vector grows.
  std::vector<std::unique_ptr<tMultiRec>> recs;
  Frames(int count, int w, int h) {
    static const TColor32 colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int i = 0; i < count; ++i) {
      auto r = std::make_unique<tMultiRec>();
      r->Image.SetSize(w, h);
      // Frame 1 is red, 2 green, 3 blue and 4 yellow; a fifth would be red again.
      r->Image.Clear(colors[i % 4]);
      if (!recs.empty()) {
        recs.back()->Next = r.get();
        r->Prev = recs.back().get();
      }
      recs.push_back(std::move(r));
    }
  }
  const tMultiRec* First() const { return recs.empty() ? nullptr : recs.front().get(); }
};

// The form is given a pointer into frames, so frames is declared first: members are destroyed in
// reverse order, and the form goes before the records it points to.
struct Form {
  Frames frames;
  TAniEffectForm form;
  explicit Form(int count = 3, int w = 32, int h = 32) : frames(count, w, h) {
    PrepareAniEffectForm(form, frames.First(), count, 1, w, h, "");
  }
};

// Converts to ARGB32 first, so the result compares directly with 0xAARRGGBB constants whatever
// format the pixmap has.
TColor32 PixmapPixel(const QLabel* label, int x, int y) {
  return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

}  // namespace

TEST(AniEffectForm, ListsTheEffectsAndShowsThePanelsEachNeeds) {
  Form f;
  ASSERT_EQ(f.form.ListBox1->count(), 20);
  EXPECT_EQ(f.form.windowTitle(), "Animation Effects");
  EXPECT_EQ(f.form.ActivePageName(), "Blur");
  // The three flags are the expected visibility of ToFramePanel, GeneratePanel and CheckBox2.
  const struct {
    const char* page;
    bool to, generate, existing;
  } cases[] = {
      {"Blur", false, true, true}, {"Dissolve", true, true, true},      {"Reverse", true, false, true},
      {"Wipe", true, true, false}, {"Frame Range", false, true, false}, {"Texture", false, true, true},
  };
  for (const auto& c : cases) {
    const auto& names = AniEffectNames();
    const int index = int(std::find(names.begin(), names.end(), c.page) - names.begin());
    f.form.SelectEffect(index);
    EXPECT_EQ(f.form.ActivePageName(), c.page);
    EXPECT_EQ(f.form.Notebook1->currentWidget()->objectName().toStdString(), c.page);
    // The form is never shown, so isVisible() would be false for each panel. isHidden() reports
    // only whether the panel itself was hidden.
    EXPECT_EQ(!f.form.ToFramePanel->isHidden(), c.to) << c.page;
    EXPECT_EQ(!f.form.GeneratePanel->isHidden(), c.generate) << c.page;
    EXPECT_EQ(!f.form.CheckBox2->isHidden(), c.existing) << c.page;
  }
}

TEST(AniEffectForm, TransitionListHasEveryStyleWithItsPicture) {
  Form f;
  QComboBox* box = f.form.ComboBox1;
  ASSERT_EQ(box->count(), 122);
  EXPECT_EQ(box->itemText(0), "Tilt");
  EXPECT_EQ(box->itemText(57), "Bullet");
  EXPECT_EQ(box->itemText(117), "Fade");
  EXPECT_EQ(box->itemText(121), "Rotate");
  for (int i = 0; i < box->count(); ++i) EXPECT_FALSE(box->itemIcon(i).pixmap(16, 16).isNull()) << i;
}

TEST(AniEffectForm, RangeFollowsTheDocumentAndThumbnailsFollowTheRange) {
  Form f(3);
  EXPECT_EQ(f.form.SpinEdit2->maximum(), 3);
  // The spin box cuts 7 down to its maximum of 3.
  f.form.SpinEdit2->setValue(7);
  EXPECT_EQ(f.form.SpinEdit2->value(), 3);
  // The thumbnail is 48 x 48, so (24, 24) is its middle.
  EXPECT_EQ(PixmapPixel(f.form.PaintBox1, 24, 24), 0xFF0000FFu);  // frame 3 is blue
  f.form.SpinEdit2->setValue(2);
  EXPECT_EQ(PixmapPixel(f.form.PaintBox1, 24, 24), 0xFF00FF00u);
  EXPECT_EQ(f.form.PaintBox1->pixmap().size(), QSize(48, 48));
  // A number beyond the last frame shows nothing.
  f.form.SpinEdit3->setMaximum(10);
  // With the maximum raised to 10, the 5 is kept and reaches the thumbnail code as a frame that
  // the three-frame list does not have.
  f.form.SpinEdit3->setValue(5);
  EXPECT_TRUE(f.form.PaintBox2->pixmap().isNull());
  EXPECT_EQ(f.form.FrameAt(4), nullptr);
  // The opener's other presets.
  EXPECT_EQ(f.form.SpinEdit37->value(), 16);
  EXPECT_EQ(f.form.SpinEdit41->value(), 16);
  EXPECT_EQ(f.form.SpinEdit6->maximum(), 32);
}

TEST(AniEffectForm, MergeTakesOnlyIconsAndCursors) {
  Form f;
  for (bool own : {false, true}) {
    f.form.UseMFStyle = own;
    std::string answer;
    FileChooserRequest asked;
    // Stands in for the file chooser: it keeps the request for the checks below, and an empty
    // answer plays a cancelled choice.
    f.form.ChooseFiles = [&](const FileChooserRequest& r) {
      asked = r;
      return answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{answer};
    };
    f.form.Edit5->setText("start");
    // Edit5 is not reset between cases, so the refused files come first, while it still reads
    // "start". The .Cur case shows that the extension is matched without regard to case.
    const struct {
      const char* file;
      const char* edit;
    } cases[] = {{"/x/back.png", "start"},
                 {"/x/back.ani", "start"},
                 {"", "start"},
                 {"/x/back.Cur", "/x/back.Cur"},
                 {"/x/b.ico", "/x/b.ico"}};
    for (const auto& c : cases) {
      answer = c.file;
      f.form.SpeedButton4Click();
      EXPECT_EQ(f.form.Edit5->text().toStdString(), c.edit) << c.file;
    }
    EXPECT_EQ(asked.Title, "Open");
    // The two styles ask with differently built filters: with UseMFStyle there is a separate entry
    // for cursors, without it one entry covers both types.
    if (own)
      EXPECT_NE(asked.Filter.find("Cursor File (CUR)|*.CUR"), std::string::npos);
    else
      EXPECT_EQ(asked.Filter, "*.ICO *.CUR|*.ICO;*.CUR");
  }
}

TEST(AniEffectForm, WipePreviewStepsByTheNumberOfFrames) {
  // The step is 32 div generate + 1, and the last value is capped at 100. For generate 1 that is
  // 33, 66, 99, 100; for 200 the division gives 0, so the step is 1 and there are 100 steps.
  const struct {
    int generate;
    std::vector<int> first, last;
    size_t steps;
  } cases[] = {
      {1, {33, 66, 99, 100}, {33, 66, 99, 100}, 4},  // 32 wide: step 32 div 1 + 1 = 33
      {32, {2, 4, 6}, {96, 98, 100}, 50},            // step 2
      {200, {1, 2, 3}, {98, 99, 100}, 100},          // step 1
  };
  for (const auto& c : cases) {
    Form f(2, 32, 20);
    // Unthreaded, the preview runs to its end inside WipePreview(), so seen is complete when the
    // call returns.
    f.form.MyPicShow1->Threaded = false;
    f.form.MyPicShow1->Delay = 0;
    std::vector<int> seen;
    f.form.MyPicShow1->OnProgress = [&] { seen.push_back(f.form.MyPicShow1->Progress()); };
    f.form.SpinEdit1->setValue(c.generate);
    // Signals are blocked so that choosing the style does not set off the form's own handler; the
    // progress recorded comes from the explicit call below.
    f.form.ComboBox1->blockSignals(true);
    f.form.ComboBox1->setCurrentIndex(59);  // style 60, the blinds
    f.form.ComboBox1->blockSignals(false);
    f.form.WipePreview();
    ASSERT_EQ(seen.size(), c.steps) << c.generate;
    EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), seen.begin())) << c.generate;
    // Compared from the back, which lines up the expected tail with the end of seen whatever its
    // length.
    EXPECT_TRUE(std::equal(c.last.rbegin(), c.last.rend(), seen.rbegin())) << c.generate;
    EXPECT_EQ(f.form.MyPicShow1->Style, 60);
    // The preview ends on the first frame (red); reversed it ends on the paper colour.
    EXPECT_EQ(f.form.MyPicShow1->ScreenBitmap().Pixel(5, 5), 0xFFFF0000u);
  }
  Form f(2, 32, 20);
  f.form.MyPicShow1->Threaded = false;
  f.form.MyPicShow1->Delay = 0;
  f.form.PaperColor = 0xFF102030;
  // Reversed, the progress finishes at 0 instead of 100.
  f.form.CheckBox1->setChecked(true);
  f.form.WipePreview();
  EXPECT_EQ(f.form.MyPicShow1->Progress(), 0);
  EXPECT_EQ(f.form.MyPicShow1->ScreenBitmap().Pixel(5, 5), 0xFF102030u);
}

TEST(AniEffectForm, ClosingDuringAThreadedPreviewStopsIt) {
  // Each round handles one more batch of events, 0 to 4, before the form is destroyed, so the
  // preview is cut off at different stages.
  for (int round = 0; round < 5; ++round) {
    auto f = std::make_unique<Form>(2, 32, 32);
    f->form.MyPicShow1->Delay = 1;
    // 32 div 50 + 1 gives a step of 1, hence 100 steps with a delay between them: long enough to
    // be still busy at the check.
    f->form.SpinEdit1->setValue(50);
    f->form.WipePreview();
    EXPECT_TRUE(f->form.MyPicShow1->Busy);
    for (int i = 0; i < round; ++i) QCoreApplication::processEvents();
    f.reset();
    // Delivers events still queued after the form is gone; one aimed at the destroyed form would
    // show up here.
    QCoreApplication::processEvents();
  }
}

TEST(AniEffectForm, FiltersAndTexturesComeFromFiles) {
  TempDir dir;
  {
    std::ofstream out(dir.File("TS7Filters.kel"), std::ios::binary);
    // A line is a name followed by 27 numbers. The stream is binary so that the \r\n ends are
    // written exactly as given.
    out << "Sharpen,0,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0,0,1\r\n"
        << "Soft Blur,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,25\r\n";
  }
  Form f;
  f.form.LoadFilterList(dir.File("TS7Filters.kel"));
  ASSERT_EQ(f.form.ComboBox3->count(), 2);
  EXPECT_EQ(f.form.ComboBox3->itemText(1), "Soft Blur");
  // The item shows only the name but carries the whole line as its data, without the line end.
  EXPECT_EQ(f.form.ComboBox3->itemData(1).toString().toStdString(),
            "Soft Blur,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,25");
  EXPECT_EQ(f.form.ComboBox3->currentIndex(), 0);
  // A file that cannot be found empties the list; the earlier filters do not stay.
  f.form.LoadFilterList(dir.File("missing.kel"));
  EXPECT_EQ(f.form.ComboBox3->count(), 0);

  // All three files hold BMP data, so c.png is left out for its extension alone, and A.BMP shows
  // that upper case is accepted. They are created out of order to test the sorting.
  for (const char* name : {"b.bmp", "A.BMP", "c.png"}) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(dir.File(name)), "BMP");
  }
  // Setting the folder text is enough to refill the list, and the first texture becomes the
  // current one.
  f.form.Edit4->setText(QString::fromStdString(dir.Path()));
  ASSERT_EQ(f.form.ListBox4->count(), 2);
  EXPECT_EQ(f.form.ListBox4->item(0)->text(), "A");
  EXPECT_EQ(f.form.ListBox4->item(1)->data(Qt::UserRole).toString().toStdString(), dir.File("b.bmp"));
  EXPECT_EQ(f.form.ListBox4->currentRow(), 0);
  f.form.Edit4->setText(QString::fromStdString(dir.File("nowhere")));
  EXPECT_EQ(f.form.ListBox4->count(), 0);
  // The folder button: the skinned dialog starts in the texture folder; the choice is kept.
  std::string startedAt;
  f.form.TextureDir = "/textures";
  f.form.ChooseFolder = [&](const std::string& title, const std::string& start) {
    EXPECT_EQ(title, "Select a Directory");
    startedAt = start;
    return std::optional<std::string>(dir.Path());
  };
  f.form.SpeedButton11Click();
  EXPECT_EQ(startedAt, "/textures");
  EXPECT_EQ(f.form.TextureDir, dir.Path());
  // The list was empty after the bad folder above, so two entries prove that the choice reloaded
  // it.
  EXPECT_EQ(f.form.ListBox4->count(), 2);
}

TEST(AniEffectForm, SmallRulesAndSwatches) {
  Form f;
  f.form.brightbar->setValue(-40);
  EXPECT_EQ(f.form.Edit2->text(), "-40");
  f.form.MotionBar->setValue(9);
  EXPECT_EQ(f.form.MotionEdit->text(), "9");
  f.form.anglebar->setValue(300);
  EXPECT_EQ(f.form.AngleEdit->text(), "300");
  // The height follows the width only for a glare.
  f.form.SpinEdit35->setValue(20);
  // Without RadioButton6 the 20 is not carried over; once it is checked, the 30 is.
  EXPECT_EQ(f.form.SpinEdit36->value(), 10);
  f.form.RadioButton6->setChecked(true);
  f.form.SpinEdit35->setValue(30);
  EXPECT_EQ(f.form.SpinEdit36->value(), 30);

  // A click on the tint picture takes the colour under it; the palette button asks the drop-down.
  const QPixmap before = f.form.NeoImage7->pixmap();
  // The expected colour is read before the click. The shape's colour has no alpha to compare, so
  // both sides get an opaque top byte.
  const TColor32 under = before.toImage().convertToFormat(QImage::Format_ARGB32).pixel(40, 30) | 0xFF000000u;
  f.form.SwatchPictureMouseUp(f.form.NeoImage7, Qt::LeftButton, 40, 30);
  EXPECT_EQ(WinColorToColor32(f.form.MFShape2->Color()) | 0xFF000000u, under);
  // Starts as true, so the final check holds only if the callback ran and was handed false.
  bool applied = true;
  f.form.ChooseColor = [&](QPoint, TColor32, bool apply) {
    applied = apply;
    return std::optional<TColor32>(0xFF123456);
  };
  f.form.SwatchButtonClick(f.form.MFShape1, f.form.SpeedButton1, false, true);
  EXPECT_EQ(WinColorToColor32(f.form.MFShape1->Color()) | 0xFF000000u, 0xFF123456u);
  EXPECT_FALSE(applied);
}

TEST(AniEffectDialog, RunsForTheEditorAndReadsThePageBack) {
  Frames frames(3, 16, 8);
  TAniEffectDialog dialog;
  TFrameEffectsRequest request;
  request.Images = frames.First();
  request.FrameCount = 3;
  request.CurrentFrame = 2;
  request.CanvasWidth = 16;
  request.CanvasHeight = 8;
  // Cancelled: nothing.
  dialog.Exec = [](TAniEffectForm& f) {
    EXPECT_EQ(f.SpinEdit2->value(), 2);
    EXPECT_EQ(f.SpinEdit3->value(), 2);
    EXPECT_EQ(f.SpinEdit40->value(), 8);
    return int(QDialog::Rejected);
  };
  EXPECT_FALSE(dialog.Run(request).has_value());
  // OK on the Wipe page with the reverse box and style 60; then on Blur with 3 frames.
  dialog.Exec = [](TAniEffectForm& f) {
    // Index 19 is the last of the 20 effects, Wipe.
    f.SelectEffect(19);
    f.ComboBox1->setCurrentIndex(59);
    f.CheckBox1->setChecked(true);
    f.SpinEdit1->setValue(5);
    f.SpinEdit3->setValue(3);
    return int(QDialog::Accepted);
  };
  std::optional<TFrameEffectsSettings> s = dialog.Run(request);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->Effect, "Wipe");
  EXPECT_EQ(s->WipeStyle, 60);
  EXPECT_TRUE(s->WipeReverse);
  EXPECT_EQ(s->Generate, 5);
  // From was not touched in the lambda: it is the request's current frame, 2, preset by the
  // dialog.
  EXPECT_EQ(s->From, 2);
  EXPECT_EQ(s->To, 3);
  // No effect is selected here, so Blur in the result shows that a new run does not keep the Wipe
  // page of the one before.
  dialog.Exec = [](TAniEffectForm& f) {
    f.SpinEdit1->setValue(3);
    f.RadioButton6->setChecked(true);
    f.Linear->setChecked(true);
    return int(QDialog::Accepted);
  };
  s = dialog.Run(request);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->Effect, "Blur");
  EXPECT_EQ(s->Generate, 3);
  EXPECT_TRUE(s->Glare);
  EXPECT_EQ(s->MotionKind, 0);
  // This and the three values below were not set in the lambda; they are what an untouched form
  // gives back.
  EXPECT_EQ(s->FrameRangeAction, 1);
  EXPECT_EQ(s->MergeDirection, 1);
  EXPECT_EQ(s->LightColor, 0xFFC0C0C0u);
  EXPECT_EQ(s->ScrollTextColor, 0xFFFFFFFFu);

  InstallAniEffectDialog();
  EXPECT_NE(FrameEffectsDialog(), nullptr);
  // The installed dialog is global to the process, so it is cleared again for the tests that
  // follow.
  SetFrameEffectsDialog(nullptr);
}
