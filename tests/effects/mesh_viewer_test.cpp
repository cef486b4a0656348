// The mesh panel's viewer: zoom, the nine tiles, the cell under the mouse and "Save Bitmap".

#include "effects/mesh_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <functional>

#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace {

// Two cells side by side: cell 1 the left half, cell 2 the right half.
const char* const kTwoCells =
    "[Number of Generators]\n2\n[Number of vertices]\n6\n#\n"
    "250\n500\n#\n1\n2\n5\n4\n#\n"
    "750\n500\n#\n2\n3\n6\n5\n#\n#\n"
    "[Positions Vertices]\n0\n0\n500\n0\n1000\n0\n0\n1000\n500\n1000\n1000\n1000\n#\n";

constexpr TColor kRed = 0x0000FF;  // red in the low byte

class MeshViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(dir.File("two.msh"), kTwoCells);
    // A paint box of 100 x 100: the panel below and a scroll bar on each side.
    mesh.resize(100 + 16, 100 + 16 + TMesh::kPanelHeight);
    mesh.show();
    QApplication::processEvents();
    ASSERT_EQ(mesh.PaintBox1->width(), 100);
    ASSERT_TRUE(mesh.LoadFromFile(dir.File("two.msh")));
  }
  QImage View() { return mesh.PaintBox1->grab().toImage(); }
  static QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
  void Send(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent e(type, QPointF(x, y), mesh.PaintBox1->mapToGlobal(QPointF(x, y)), button,
                  type == QEvent::MouseMove ? Qt::NoButton : button, Qt::ShiftModifier);
    QApplication::sendEvent(mesh.PaintBox1, &e);
  }

  TempDir dir;
  TMesh mesh;
};

TEST_F(MeshViewerTest, ZoomComesFromTheEditAndOversizedTilesAreRefused) {
  EXPECT_EQ(mesh.ZoomFactor(), 1.0);
  EXPECT_EQ(mesh.Edit1->text(), "100");
  struct Step {
    std::function<void()> act;
    double zoom;
    const char* edit;
  };
  const Step steps[] = {
      {[&] { mesh.SetZoomFactor(2.0); }, 2.0, "200"},
      {[&] { mesh.SetZoomFactor(-1.0); }, 2.0, "200"},        // negative: ignored
      {[&] { mesh.Edit1->setText("abc"); }, 2.0, "abc"},      // no number: factor kept
      {[&] { mesh.Edit1->setText("0"); }, 2.0, "0"},          // below 1 %: kept
      {[&] { mesh.SetZoomFactor(0.254); }, 0.25, "25"},       // Round(25.4)
      {[&] { mesh.UpDown1->Click(true); }, 0.75, "75"},       // the up-down steps 50
      {[&] { mesh.UpDown1->SetPosition(500); }, 5.0, "500"},  //
      {[&] { mesh.UpDown1->Click(true); }, 5.0, "500"},       // held at its 500
      {[&] { mesh.Edit1->setText("1000"); }, 10.0, "1000"},   // typed beyond the up-down
      {[&] { mesh.SetZoomFactor(100.0); }, 10.0, "10000"},    // a 10,000-pixel tile: refused
      {[&] { mesh.SetZoomFactor(0.005); }, 10.0, "0"},        // Round(0.5) is 0: no zoom
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].act();
    EXPECT_DOUBLE_EQ(mesh.ZoomFactor(), steps[i].zoom) << "step " << i;
    EXPECT_EQ(mesh.Edit1->text().toStdString(), steps[i].edit) << "step " << i;
  }
  mesh.SetZoomFactor(1.5);
  mesh.UpdateCellBitmap();
  EXPECT_EQ(mesh.CellBitmap().Width(), 150);
  EXPECT_EQ(mesh.CellBitmap().Height(), 150);
  // Loading again brings the factor back to 1.
  ASSERT_TRUE(mesh.LoadFromFile(dir.File("two.msh")));
  EXPECT_EQ(mesh.ZoomFactor(), 1.0);
  EXPECT_EQ(mesh.TileSide(), 100);
}

TEST_F(MeshViewerTest, NineTilesFollowScrollAndShift) {
  mesh.SetCellColor(2, kRed);
  EXPECT_EQ(mesh.CellColor(1), TColor(0xFFFFFF));
  struct Case {
    double hScroll, vScroll;
    int hShiftClicks;
    // Probes along the row y = 50 (inside both cells): white, red or black (an outline).
    std::vector<std::pair<int, TColor>> probes;
    int outlineRow;  // the tiles' top edges land here
  };
  const Case cases[] = {
      {0, 0, 0, {{25, 0xFFFFFF}, {75, kRed}, {0, 0}, {50, 0}}, 0},
      // Half a tile to the left: the middle tile's right cell now starts the view and the next
      // tile's left cell follows it.
      {0.5, 0, 0, {{25, kRed}, {75, 0xFFFFFF}, {0, 0}, {50, 0}}, 0},
      // One shift step is 1/21 of the tile: Round(100 / 21) = 5 pixels to the right; the tile
      // to the left shows its red cell in the gap.
      {0, 0, 1, {{2, kRed}, {5, 0}, {25, 0xFFFFFF}, {55, 0}, {75, kRed}}, 0},
      {0, 0.3, 0, {{25, 0xFFFFFF}, {75, kRed}}, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hScroll << " " << c.vScroll << " " << c.hShiftClicks);
    mesh.UpDown2->SetPosition(c.hShiftClicks);
    mesh.SetHorzScroll(c.hScroll);
    mesh.SetVertScroll(c.vScroll);
    EXPECT_EQ(mesh.ScrollBar2->value(), int(c.hScroll * 100));
    EXPECT_EQ(mesh.ScrollBar1->value(), int(c.vScroll * 100));
    const QImage view = View();
    for (auto [x, color] : c.probes) EXPECT_EQ(view.pixel(x, 50), Rgb(color)) << "x " << x;
    // The top edge of the tiles, with the cell's fill on either side.
    const auto [x, fill] = c.probes.front();
    EXPECT_EQ(view.pixel(x, c.outlineRow), Rgb(0));
    EXPECT_EQ(view.pixel(x, c.outlineRow + 1), Rgb(fill));
    EXPECT_EQ(view.pixel(x, (c.outlineRow + 99) % 100), Rgb(fill));
  }
  // Out-of-range scrolls are ignored.
  mesh.SetHorzScroll(1.5);
  mesh.SetVertScroll(-0.1);
  EXPECT_DOUBLE_EQ(mesh.HorzScroll(), 0.0);
  EXPECT_DOUBLE_EQ(mesh.VertScroll(), 0.3);
}

TEST_F(MeshViewerTest, CellsUnderTheMouseRaiseTheirEvents) {
  std::vector<std::string> events;
  mesh.OnCellMouseMove = [&](TMesh*, int cell, Qt::KeyboardModifiers shift, int x, int y) {
    events.push_back("move " + std::to_string(cell) + " " + std::to_string(x) + "," + std::to_string(y) +
                     (shift & Qt::ShiftModifier ? " shift" : ""));
  };
  mesh.OnCellClick = [&](TMesh*, int cell, Qt::MouseButton button, Qt::KeyboardModifiers) {
    events.push_back("click " + std::to_string(cell) + (button == Qt::RightButton ? " right" : ""));
  };
  mesh.OnCellDblClick = [&](TMesh*, int cell, Qt::MouseButton, Qt::KeyboardModifiers) {
    events.push_back("double " + std::to_string(cell));
  };
  Send(QEvent::MouseMove, 25, 50);
  Send(QEvent::MouseMove, 30, 60);  // same cell: nothing
  Send(QEvent::MouseMove, 75, 50);
  Send(QEvent::MouseButtonPress, 75, 50, Qt::RightButton);
  Send(QEvent::MouseButtonDblClick, 10, 10, Qt::LeftButton);
  EXPECT_EQ(events,
            (std::vector<std::string>{"move 1 25,50 shift", "move 2 75,50 shift", "click 2 right", "double 1"}));

  // The hit test follows the tiles: half a tile scrolled, the left of the view is cell 2.
  struct Case {
    double hScroll;
    int zoomPercent, x, y, cell;
  };
  for (const Case& c :
       {Case{0, 100, 25, 50, 1}, Case{0, 100, 75, 50, 2}, Case{0.5, 100, 25, 50, 2}, Case{0.5, 100, 75, 50, 1},
        // A tile of 200: still its left half.
        Case{0, 200, 75, 50, 1}, Case{0, 200, 99, 50, 1},
        // A tile of 25: the nine end at 50 across and down.
        Case{0, 25, 10, 10, 1}, Case{0, 25, 15, 10, 2}, Case{0, 25, 40, 40, 2}, Case{0, 25, 60, 10, -1},
        Case{0, 25, 10, 50, -1}}) {
    mesh.SetZoomFactor(c.zoomPercent / 100.0);
    mesh.SetHorzScroll(c.hScroll);
    EXPECT_EQ(mesh.CellAtPoint(c.x, c.y), c.cell) << c.hScroll << " " << c.zoomPercent << " " << c.x << "," << c.y;
  }
}

TEST_F(MeshViewerTest, SaveBitmapWritesTheShiftedTileThatPillowReads) {
  mesh.SetCellColor(2, kRed);
  mesh.UpDown2->Click(true);  // 5 pixels right
  mesh.SetHorzScroll(0.5);    // the scroll moves the view, not the saved tile
  int asked = 0;
  mesh.ChooseBitmapFile = [&]() -> std::optional<std::string> {
    ++asked;
    return dir.File("tile.bmp");
  };
  mesh.SaveButton->click();
  ASSERT_EQ(asked, 1);
  std::string out;
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + dir.File("tile.bmp") +
                           "'); print(im.format, im.mode, im.size, [im.getpixel((x, 50)) for x in (2, 5, 25, 55, "
                           "75)], im.getpixel((25, 0)))\"",
                       &out),
            0)
      << out;
  EXPECT_EQ(out, "BMP RGB (100, 100) [(255, 0, 0), (0, 0, 0), (255, 255, 255), (0, 0, 0), (255, 0, 0)] (0, 0, 0)\n");

  // Without a mesh nothing is asked; a failed load leaves no mesh.
  ScriptedMessages messages;
  WriteText(dir.File("bad.msh"), "[Number of Generators]\n1\n");
  mesh.ChooseMeshFile = [&]() -> std::optional<std::string> { return dir.File("bad.msh"); };
  mesh.LoadButton->click();
  EXPECT_FALSE(mesh.Mesh().loaded);
  EXPECT_EQ(messages.alerts.size(), 1u);
  mesh.SaveButton->click();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(mesh.ShiftedTile().Empty());
  EXPECT_EQ(mesh.CellAtPoint(25, 50), -1);
  // A missing file is reported, not thrown out of the click.
  mesh.ChooseMeshFile = [&]() -> std::optional<std::string> { return dir.File("gone.msh"); };
  mesh.LoadButton->click();
  EXPECT_EQ(messages.alerts.size(), 2u);
}

TEST_F(MeshViewerTest, PropertiesAndClose) {
  EXPECT_TRUE(mesh.ZoomScroll());
  mesh.SetZoomScroll(false);
  EXPECT_FALSE(mesh.ZoomScroll());
  for (QWidget* w : {static_cast<QWidget*>(mesh.Edit1), static_cast<QWidget*>(mesh.UpDown1),
                     static_cast<QWidget*>(mesh.UpDown2), static_cast<QWidget*>(mesh.UpDown3),
                     static_cast<QWidget*>(mesh.ScrollBar1), static_cast<QWidget*>(mesh.ScrollBar2)})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(mesh.LoadEnabled());
  mesh.SetZoomScroll(true);
  mesh.setEnabled(false);
  EXPECT_FALSE(mesh.ZoomScroll());
  mesh.setEnabled(true);

  mesh.SetLoadEnabled(false);
  mesh.SetSaveEnabled(false);
  EXPECT_FALSE(mesh.LoadEnabled());
  EXPECT_FALSE(mesh.SaveEnabled());
  EXPECT_TRUE(mesh.CloseEnabled());

  int closed = 0;
  mesh.OnCloseClick = [&](TMesh* sender) {
    EXPECT_EQ(sender, &mesh);
    EXPECT_FALSE(mesh.isVisible());
    ++closed;
  };
  mesh.CloseButton->click();
  EXPECT_EQ(closed, 1);
}

}  // namespace
