// The viewer's skins over the shared dialogs: the alert box and Qt's file dialog (Print to File)
// must stay whole under each skin's style sheet.

#include "viewer/viewer_skin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>

#include "common/alert_dialog.h"
#include "platform/error_text.h"
#include "tests/support/test_support.h"

namespace {

// Applies a skin of the source tree for one test and puts the plain look back afterwards.
class SkinApplied {
 public:
  explicit SkinApplied(const char* folder) : palette_(QApplication::palette()) {
    const ViewerSkin skin =
        LoadViewerSkin(QStringLiteral(TESS_SOURCE_DIR "/resources/viewer/skins/") + folder, DefaultSkinVariant());
    ok = !skin.StyleSheet.isEmpty();
    ApplyViewerSkin(skin);
  }
  ~SkinApplied() {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(palette_);
  }
  bool ok = false;

 private:
  QPalette palette_;
};

const char* const kSkins[] = {"default", "second"};

}  // namespace

// The disk-full message is shown whole: the balloon's view is as wide as the balloon, and the
// balloon leaves room for the longest line beside its margins and stem. The box shows a picture
// although the viewer has no skin picture for dialogs.
TEST(ViewerSkin, AlertShowsItsWholeTextAndAPicture) {
  const QString text = QString::fromStdString(IoErrorMessage(101));
  ASSERT_TRUE(text.contains("try again")) << text.toStdString();
  for (const char* folder : kSkins) {
    SCOPED_TRACE(folder);
    SkinApplied skin(folder);
    ASSERT_TRUE(skin.ok);
    TAlertDialog alert;
    alert.Prepare("DivevAziduze", text);
    alert.show();
    QApplication::processEvents();
    const QFontMetrics metrics(alert.Prompt->font());
    int longest = 0;
    for (const QString& line : alert.Prompt->Caption().split('\n'))
      longest = std::max(longest, metrics.horizontalAdvance(line));
    const int needed = longest + 2 * alert.Prompt->XOffset() + alert.Prompt->StemSize();
    EXPECT_GE(alert.Prompt->width(), needed);
    EXPECT_GE(alert.PromptView->viewport()->width(), alert.Prompt->width()) << "the view cuts the balloon's right side";
    EXPECT_GE(alert.PromptView->viewport()->height(), alert.Prompt->height());
    EXPECT_FALSE(alert.Image1->pixmap().isNull()) << "no picture beside the text";
    EXPECT_TRUE(alert.Image1->isVisibleTo(&alert));
    alert.hide();
  }
}

// The file dialog's Back, Forward, Up, New Folder and view buttons show their pictures: each
// button looks different with its icon than without.
TEST(ViewerSkin, FileDialogToolButtonsShowTheirPictures) {
  for (const char* folder : kSkins) {
    SCOPED_TRACE(folder);
    SkinApplied skin(folder);
    ASSERT_TRUE(skin.ok);
    QFileDialog dialog(nullptr, "Print to File", QDir::tempPath(), "PDF file (*.pdf)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QApplication::processEvents();
    int checked = 0;
    for (const char* name :
         {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton", "detailModeButton"}) {
      SCOPED_TRACE(name);
      auto* button = dialog.findChild<QToolButton*>(name);
      ASSERT_NE(button, nullptr);
      ASSERT_FALSE(button->icon().isNull());
      // Enabled, so that both pictures are drawn alike apart from the icon.
      button->setEnabled(true);
      const QImage with = button->grab().toImage();
      const QIcon icon = button->icon();
      button->setIcon(QIcon());
      const QImage without = button->grab().toImage();
      button->setIcon(icon);
      EXPECT_TRUE(with != without) << "the button draws no picture";
      ++checked;
    }
    EXPECT_EQ(checked, 6);
    dialog.hide();
  }
}
