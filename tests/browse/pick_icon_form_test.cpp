// "Select an Icon" over a module built with the resource compiler: the row of pictures, the
// label, the frame, clicks and the window's size.

#include "browse/pick_icon_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>

#include "formats/pick_icons.h"
#include "platform/messages.h"
#include "tests/formats/module_fixtures.h"
#include "tests/formats/picker_fixtures.h"
#include "tests/support/test_support.h"

namespace {

void Send(QWidget* widget, QEvent::Type type) {
  const QPointF at(3, 3);
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}
void Click(QWidget* widget) {
  Send(widget, QEvent::MouseButtonPress);
  Send(widget, QEvent::MouseButtonRelease);
}
// The second press of a double click alone: the first one's click is a test of its own.
void DoubleClick(QWidget* widget) {
  Send(widget, QEvent::MouseButtonDblClick);
  Send(widget, QEvent::MouseButtonRelease);
}

struct LoadedPicker {
  ScriptedMessages messages;
  TPickIconForm form;
  explicit LoadedPicker(const std::string& file) {
    form.FileName = file;
    form.Messages = &messages;
    form.LoadPickIcons();
  }
};

TEST(PickIconForm, StartsWithTheFirstIconChosen) {
  TPickIconForm form;
  EXPECT_EQ(form.windowTitle(), "Select an Icon");
  ASSERT_EQ(form.ChosenIndices.size(), 101u);
  EXPECT_EQ(form.ChosenIndices[0], 0);
  for (size_t i = 1; i < 101; ++i) EXPECT_EQ(form.ChosenIndices[i], -1);
  EXPECT_EQ(form.Chosen(), std::vector<int>{0});
  EXPECT_EQ(form.width(), 523);
  EXPECT_EQ(form.SRCheckBox1->Caption(), "Load All Icons");
  EXPECT_EQ(form.Button1->text(), "   OK    ");
  EXPECT_EQ(form.Button2->text(), "Cancel");
}

TEST(PickIconForm, ModuleShowsSixPicturesInGroupOrder) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  LoadedPicker p(module.dll);
  const auto& pictures = p.form.Pictures();
  ASSERT_EQ(pictures.size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(pictures[k]->Tag, PickIconTag(module.images[k].width, module.images[k].height, module.images[k].colors));
    // One row from 10: each picture its icon's size plus 4, 8 pixels after the one before.
    const int x = k == 0 ? 10 : pictures[k - 1]->geometry().right() + 1 + 8;
    EXPECT_EQ(pictures[k]->geometry(), QRect(x, 10, module.images[k].width + 4, module.images[k].height + 4)) << k;
    EXPECT_EQ(pictures[k]->Bitmap.Width(), module.images[k].width);
  }
  EXPECT_EQ(p.messages.progress.at(0)->maximum, 3);
  // The caption is the module's path as a library.
  EXPECT_EQ(p.form.windowTitle().toStdString(), module.dll.substr(0, module.dll.size() - 4) + ".ICL");
  EXPECT_EQ(p.form.Label1->text(), " Icon 1 out of 6  16 x 16 x 16");
  EXPECT_EQ(p.form.Bevel1->geometry(), QRect(8, 8, 22, 22));
  // Sized to the largest height, 48.
  EXPECT_EQ(p.form.height(), 48 + 150);
  EXPECT_EQ(p.form.Button1->y(), 48 + 80);
  EXPECT_EQ(p.form.SRCheckBox1->y(), 48 + 70);
  EXPECT_EQ(p.form.Label1->y(), 48 + 90);
  EXPECT_EQ(p.form.ScrollBar1->y(), 48 + 46);
  EXPECT_EQ(p.form.ScrollBar1->singleStep(), 48);
  EXPECT_TRUE(p.messages.alerts.empty());
}

TEST(PickIconForm, ClicksChooseAndDescribe) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  LoadedPicker p(module.dll);
  ASSERT_EQ(p.form.Pictures().size(), 6u);
  struct Case {
    int position;
    const char* label;
  } cases[] = {
      {1, " Icon 2 out of 6  32 x 32 x 256"},
      {2, " Icon 3 out of 6  16 x 16 x 16M"},
      {3, " Icon 4 out of 6  32 x 32 x 32"},
      {4, " Icon 5 out of 6  48 x 48 x 2"},
  };
  for (const Case& c : cases) {
    p.form.SRCheckBox1->SetChecked(true);
    TPickPicture* picture = p.form.Pictures()[size_t(c.position)];
    Click(picture);
    EXPECT_FALSE(p.form.SRCheckBox1->Checked());
    EXPECT_EQ(p.form.Chosen(), std::vector<int>{c.position});
    EXPECT_EQ(p.form.Label1->text(), c.label);
    EXPECT_EQ(p.form.Bevel1->geometry(),
              QRect(picture->x() - 2, picture->y() - 2, picture->width() + 6, picture->height() + 6));
  }
  p.form.SRCheckBox1->SetChecked(true);
  EXPECT_EQ(p.form.Chosen(), std::vector<int>{-1});
}

TEST(PickIconForm, DoubleClickClosesWithOk) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  LoadedPicker p(module.dll);
  ASSERT_EQ(p.form.Pictures().size(), 6u);
  const QString before = p.form.Label1->text();
  DoubleClick(p.form.Pictures()[5]);
  EXPECT_EQ(p.form.result(), 1);
  EXPECT_EQ(p.form.Chosen(), std::vector<int>{5});
  EXPECT_EQ(p.form.Label1->text(), before);
}

TEST(PickIconForm, ShownModallyLoadsAndOkChoosesTheFirst) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  ScriptedMessages messages;
  TPickIconForm form;
  form.FileName = module.dll;
  form.Messages = &messages;
  // OK once the pictures have loaded (after the window shows), or when patience runs out.
  QTimer poll;
  const QDeadlineTimer giveUp(kTestPatienceMs);
  QObject::connect(&poll, &QTimer::timeout, &form, [&] {
    if (form.Pictures().size() < 6 && !giveUp.hasExpired()) return;
    poll.stop();
    form.Button1->click();
  });
  poll.start(10);
  EXPECT_EQ(form.exec(), 1);
  EXPECT_EQ(form.Pictures().size(), 6u);
  EXPECT_EQ(form.Chosen(), std::vector<int>{0});
}

// One icon group of seven images, 16 to 256 pixels and 1 to 32 bits, as current programs
// carry them (tests/browse/make_seven_image_icon.py), in a module built with the resource
// compiler.
struct SevenImageModule {
  std::string dll, error;
};
const SevenImageModule& BuiltSevenImageModule() {
  static const SevenImageModule module = [] {
    SevenImageModule m;
    static TempDir dir;
    std::string log;
    if (RunCommand(std::string(kPython) + " '" TESS_SOURCE_DIR "/tests/browse/make_seven_image_icon.py' '" +
                       dir.File("seven.ico") + "' 2>&1",
                   &log) != 0) {
      m.error = "make_seven_image_icon.py failed: " + log;
      return m;
    }
    m.dll = dir.File("Seven.dll");
    m.error = BuildDll(dir.Path(), "1 ICON \"seven.ico\"\n", m.dll, true);
    return m;
  }();
  return module;
}

// The pictures grouped by rows, top to bottom.
std::vector<std::vector<const TPickPicture*>> RowsOf(const std::vector<TPickPicture*>& pictures) {
  std::vector<std::vector<const TPickPicture*>> rows;
  for (const TPickPicture* p : pictures) {
    if (rows.empty() || p->y() != rows.back().front()->y()) rows.emplace_back();
    rows.back().push_back(p);
  }
  return rows;
}

TEST(PickIconForm, SevenImagesAllShowInRowsThatFillTheWidth) {
  REQUIRE_MODULE_TOOLS();
  const SevenImageModule& module = BuiltSevenImageModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  LoadedPicker p(module.dll);
  const auto& pictures = p.form.Pictures();
  ASSERT_EQ(pictures.size(), 7u);
  const struct {
    int side, colors;
  } expected[] = {{16, 256}, {16, 32}, {24, 257}, {32, 2}, {48, 32}, {128, 32}, {256, 32}};
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(pictures[k]->Tag, PickIconTag(expected[k].side, expected[k].side, expected[k].colors)) << k;
    EXPECT_EQ(pictures[k]->size(), QSize(expected[k].side + 4, expected[k].side + 4)) << k;
  }
  p.form.SRCheckBox1->SetChecked(true);
  p.form.show();

  constexpr int kGap = 8, kMargin = 10;
  // The picker's own width, then narrower ones.
  for (int width : {523, 400, 300}) {
    if (width != 523) p.form.setFixedWidth(width);
    QApplication::processEvents();
    SCOPED_TRACE(width);
    const QWidget* viewport = p.form.ScrollBox1->viewport();
    const int inside = viewport->width() - kMargin;
    const auto rows = RowsOf(pictures);
    EXPECT_GE(rows.size(), 2u);
    size_t count = 0;
    int top = kMargin;
    for (size_t r = 0; r < rows.size(); ++r) {
      const auto& row = rows[r];
      count += row.size();
      EXPECT_EQ(row.front()->x(), kMargin);
      EXPECT_EQ(row.front()->y(), top);
      int tallest = 0;
      for (size_t i = 0; i < row.size(); ++i) {
        // Every picture is in sight across: no scrolling sideways to find one.
        EXPECT_LE(row[i]->geometry().right(), inside) << "picture " << row[i]->Position;
        if (i > 0) {
          EXPECT_EQ(row[i]->x(), row[i - 1]->geometry().right() + 1 + kGap);
        }
        tallest = std::max(tallest, row[i]->height());
      }
      // A row ends only where the next picture would not fit.
      if (r + 1 < rows.size()) {
        EXPECT_GT(row.back()->geometry().right() + 1 + kGap + rows[r + 1].front()->width(), inside) << "row " << r;
      }
      top += tallest + kGap;
    }
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(p.form.ScrollBar1->maximum(), 0) << "nothing to scroll to sideways";
    EXPECT_LE(p.form.Button2->geometry().right(), width);
    // Down, the rows are in sight or the scroll box scrolls to them.
    const int below = pictures.back()->geometry().bottom() - viewport->height();
    if (below > 0) {
      EXPECT_TRUE(p.form.ScrollBox1->verticalScrollBar()->isVisible());
      EXPECT_GE(p.form.ScrollBox1->verticalScrollBar()->maximum(), below);
    }
    // The frame stays on the first picture.
    EXPECT_EQ(p.form.Bevel1->geometry(), QRect(kMargin - 2, kMargin - 2, 16 + 6, 16 + 6));
    if (const char* dir = std::getenv("TESS_SCREENSHOT_DIR")) {
      EXPECT_TRUE(p.form.grab().save(
          QString::fromStdString(std::string(dir) + "/picker-seven-" + std::to_string(width) + ".png")));
    }
  }
  EXPECT_EQ(p.form.Chosen(), std::vector<int>{-1});
}

TEST(PickIconForm, ProgramWithoutLibraryTablesShowsNothing) {
  TempDir dir;
  std::vector<uint8_t> mz(128, 0);
  mz[0] = 'M';
  mz[1] = 'Z';
  mz[60] = 64;
  WriteBytes(dir.File("prog.icl"), mz);
  LoadedPicker p(dir.File("prog.icl"));
  EXPECT_TRUE(p.form.Pictures().empty());
  EXPECT_EQ(p.messages.alerts.size(), 1u);
  EXPECT_EQ(p.form.windowTitle(), "Select an Icon");
}

}  // namespace

namespace {

// The picker over the test module with its fifth icon chosen, as a user sees it. The picture
// is written where TESS_SCREENSHOT_DIR names (tests/formats/screenshot_library_windows.sh).
TEST(PickIconForm, Screenshot) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  LoadedPicker p(module.dll);
  ASSERT_EQ(p.form.Pictures().size(), 6u);
  p.form.Image1Click(p.form.Pictures()[4]);
  p.form.show();
  QApplication::processEvents();
  const QImage shot = p.form.grab().toImage();
  ASSERT_EQ(shot.width(), 523);
  ASSERT_EQ(shot.height(), 48 + 150);
  // The chosen icon is drawn: its pattern shows inside its cell.
  const QPoint cell = p.form.Pictures()[4]->mapTo(&p.form, QPoint(2 + 10, 2 + 10));
  EXPECT_NE(shot.pixel(cell), shot.pixel(QPoint(5, shot.height() - 5)));
  if (const char* dir = std::getenv("TESS_SCREENSHOT_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/picker.png")));
  }
}

}  // namespace
