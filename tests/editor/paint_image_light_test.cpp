// Paint with Image: the picture tinted with the primary colour, and with emboss on kept as the
// tip and lit by its own relief.

#include <gtest/gtest.h>

#include <QImage>

#include "editor/child_form.h"
#include "tests/editor/document_window_fixture.h"
#include "tests/editor/fake_editor_services.h"
#include "tests/support/test_support.h"

namespace {

struct Window : DocumentWindowFixture<> {
  Window() : DocumentWindowFixture(bvPaintWithImage) {
    host.Tools().ImageLayout = 1;
    form->doc.AddImage(24, 20, 32);
    form->ShowDocument(0);
  }
};

// A picture with relief: a bright square on a dark ground.
std::string Picture(const TempDir& dir) {
  QImage img(24, 20, QImage::Format_ARGB32);
  img.fill(QColor(40, 60, 80));
  for (int y = 6; y < 14; ++y)
    for (int x = 8; x < 16; ++x) img.setPixel(x, y, qRgb(220, 200, 180));
  const std::string path = dir.File("picture.png");
  EXPECT_TRUE(img.save(QString::fromStdString(path)));
  return path;
}

TEST(PaintImageLight, TintAndEmbossFollowTheFilters) {
  TempDir dir;
  const std::string file = Picture(dir);
  struct Case {
    bool tint, emboss;
  };
  for (const Case c : {Case{false, false}, {true, false}, {false, true}, {true, true}}) {
    Window plainWindow;
    ASSERT_TRUE(plainWindow.form->LoadPaintImage(file));
    const TBitmap32 plain = plainWindow.form->Source();
    const TBitmap32 tipBefore = plainWindow.form->Tip();

    Window w;
    w.host.Tools().ImageTint = c.tint;
    w.host.Tools().ImageEmboss = c.emboss;
    w.host.Tools().ImageColorIntensity = 30;
    w.form->PrimaryColor = 0xFF20C040;
    ASSERT_TRUE(w.form->LoadPaintImage(file));

    TBitmap32 expected = plain;
    if (c.tint) expected.Tint(0xFF20C040);
    const TBitmap32 tinted = expected;
    if (c.emboss) {
      TBitmap32 scratch;
      expected.ApplyLighting(scratch, 12, 10, 24, 20, 30, 0, 0, 23, 19, 0xFF20C040, false);
    }
    const TBitmap32& got = w.form->Source();
    ASSERT_EQ(got.Width(), 24);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) ASSERT_EQ(got.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
    const TBitmap32& tip = w.form->Tip();
    if (c.emboss) {
      // The tip is the picture before the light, untouched by the height map.
      ASSERT_EQ(tip.Width(), 24);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(tip.Pixel(x, y), tinted.Pixel(x, y)) << x << "," << y;
    } else {
      EXPECT_TRUE(tip.EqualsBitmap(&tipBefore));
    }
  }
}

}  // namespace
