// Image > Flip Horizontal, Flip Vertical, Rotate and Rotate by Degree on a cursor, on a real
// main window: the hot spot moves with the picture, so the saved cursor points at the same
// pixel of its picture as before; Undo takes it back and Redo forward again. The saved file's
// bytes are read here: the hot spot from its directory entry, the pixels by TXorAndImage.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "commands/document_commands.h"
#include "commands/save_dialogs.h"
#include "editor/child_form.h"
#include "effects/rotate_form.h"
#include "effects/transform_dialogs_install.h"
#include "shell/main_form.h"
#include "tests/commands/save_road.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/formats/icon_xor_and.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 32, kH = 24;

// Every pixel a colour of its own, which names its place: red x, green y.
uint32_t Marker(int x, int y) { return 0xFF000040u | uint32_t(x) << 16 | uint32_t(y) << 8; }

class CursorHotSpotTurn : public SavingMainWindowTest {
 protected:
  CursorHotSpotTurn() : SavingMainWindowTest(false) {}
  void AnswerSaveOptions(TMediaform&) override {}
  void SetUp() override {
    SavingMainWindowTest::SetUp();
    InstallTransformDialogWindows(*form, *form->findChild<TDocumentCommands*>());
  }
  void Run(const char* command) {
    form->RunCommand(command);
    QApplication::processEvents();
  }
};

TEST_F(CursorHotSpotTurn, TheHotSpotMovesWithThePicture) {
  fixtures::BmpImage image(kW, kH, 32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) image.pixels.push_back(Marker(x, y));
  const std::string source = dir.File("arrow.cur");
  const int hotX = 13, hotY = 10;
  WriteBytes(source, fixtures::IconFile(2, {fixtures::MakeEntry(image, hotX, hotY)}));

  struct Case {
    const char* name;
    const char* command;
    int degrees;  // typed into Rotate by Degree
    int slack;    // how far from the hot spot's own pixel the pixel under it may have come
  };
  const Case cases[] = {
      {"flip horizontal", "FlipHorizontal1", 0, 0}, {"flip vertical", "FlipVertical1", 0, 0},
      {"rotate", "Rotate1", 0, 0},                  {"rotate by 90", "RotatebyDegree1", 90, 0},
      {"rotate by 180", "RotatebyDegree1", 180, 0}, {"rotate by 45", "RotatebyDegree1", 45, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->OpenImageFile(source, std::vector<int>(901, -1));
    QApplication::processEvents();
    auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->doc.Current()->HotSpotX, hotX);
    if (c.degrees != 0) {
      // The angle typed into the dialog's number box, then OK.
      WhenModal([&c](QWidget* w) {
        auto* d = qobject_cast<TRotateForm*>(w);
        if (!d) return;
        d->Edit6->selectAll();
        QTest::keyClicks(d->Edit6, QString::number(c.degrees));
        d->accept();
      });
    }
    Run(c.command);
    const tMultiRec* image = child->doc.Current();
    const int movedX = image->HotSpotX, movedY = image->HotSpotY;
    EXPECT_FALSE(movedX == hotX && movedY == hotY) << "the hot spot stayed";

    const std::string saved = dir.File(std::to_string(n++) + ".cur");
    SaveAsInPictureSelector(*form, saved);
    ASSERT_TRUE(fs::exists(saved)) << (messages.alerts.empty() ? "" : messages.alerts.back().text);
    const std::vector<uint8_t> bytes = ReadBytes(saved);
    ASSERT_GE(bytes.size(), 22u);
    const int savedX = bytes[10] | bytes[11] << 8, savedY = bytes[12] | bytes[13] << 8;
    EXPECT_EQ(savedX, movedX);
    EXPECT_EQ(savedY, movedY);
    const std::vector<TXorAndImage> read = ParseXorAnd(bytes);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_TRUE(savedX < read[0].Width && savedY < read[0].Height);
    // The pixel the cursor points at is the one it pointed at before.
    const uint32_t under = read[0].RgbAt(savedX, savedY);
    EXPECT_EQ(under & 0xFF, 0x40u) << "not a pixel of the picture";
    const int fromX = int(under >> 16), fromY = int((under >> 8) & 0xFF);
    EXPECT_LE(std::abs(fromX - hotX), c.slack) << fromX << "," << fromY;
    EXPECT_LE(std::abs(fromY - hotY), c.slack) << fromX << "," << fromY;

    Run("Undo2");
    EXPECT_EQ(child->doc.Current()->HotSpotX, hotX) << "undo takes the hot spot back";
    EXPECT_EQ(child->doc.Current()->HotSpotY, hotY);
    Run("Redo1");
    EXPECT_EQ(child->doc.Current()->HotSpotX, movedX) << "redo moves it again";
    EXPECT_EQ(child->doc.Current()->HotSpotY, movedY);
    child->doc.Modified = false;
    child->SetCloseAnswered(true);
    child->close();
    QApplication::processEvents();
  }
}

}  // namespace
