// Pictures of File > Print's page layout window with two documents, a header and the rulers,
// and of its preview, taken off screen. tests/publish/screenshot_layout.sh keeps them
// (TESS_SCREENSHOT_DIR); the test checks that the page shows both documents and the preview
// the rendered page.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <cstdlib>

#include "common/jpg_form.h"
#include "editor/img_view32.h"
#include "publish/layout_form.h"
#include "tests/publish/main_with_documents.h"
#include "tests/support/test_support.h"

namespace {

bool Shows(const QImage& shot, QRgb colour) {
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixel(x, y) == colour) return true;
  return false;
}

}  // namespace

TEST(LayoutScreenshots, TwoDocumentsHeaderRulersAndPreview) {
  TempDir dir;
  const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
  const QString out = wanted && *wanted ? QString(wanted) : QString::fromStdString(dir.File("shots"));
  QDir().mkpath(out);
  MainWithDocuments m({0xFFD02030, 0xFF2040C0});
  // White paper, as File > Print makes it: the transparent halves print white.
  m.form->PaperColor = 0xFFFFFFFF;
  for (TChildForm* d : m.docs) d->RecolorTransparentPixels();
  TLayoutform w(*m.form, m.form);
  w.SetDocumentName("Untitled 2");
  w.SpeedButton9->click();  // both documents on the page
  // Enlarge both objects and set them apart, as a user would before printing.
  TPageLayout& page = w.Layout();
  int left = 20;
  for (const auto& rec : page.Records) {
    TPageLayout::SetRect(*rec->ImageLayer, {left, 40, left + 50, 90});
    page.RBMouseup(*rec->ImageLayer);
    left += 70;
  }
  w.Edit1->setText("Icons for print");
  w.CheckBox2->click();
  w.show();
  QApplication::processEvents();
  const QImage window = w.grab().toImage();
  ASSERT_TRUE(window.save(out + "/layout_window.png"));
  EXPECT_TRUE(Shows(window, 0xFFD02030));
  EXPECT_TRUE(Shows(window, 0xFF2040C0));

  QImage preview;
  w.RunDialog = [&](QDialog& d) {
    d.resize(420, 520);
    d.show();
    // The whole page fitted into the window.
    if (auto* f = dynamic_cast<Tjpgform*>(&d)) f->CheckBox1->click();
    QApplication::processEvents();
    preview = d.grab().toImage();
    return int(QDialog::Accepted);
  };
  w.BitBtn6Click();
  ASSERT_FALSE(preview.isNull());
  ASSERT_TRUE(preview.save(out + "/layout_preview.png"));
  EXPECT_FALSE(Shows(preview, 0xFF808080));
  EXPECT_EQ(w.Image322.Width(), 816);
}
