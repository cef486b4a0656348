// The road matrix's other roads: Image > Resample with every kernel and Resize, Change Color
// Depth with every dither, an icon library's Save and Save As, the batch conversion, and the
// test tools' roads (tess-roundtrip to every icon type, tess-paint's resample with every kernel).
// Each road that changes a document must mark it changed.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTest>
#include <filesystem>

#include "browse/pick_icon_form.h"
#include "browse/skin_picture_dialog.h"
#include "browse/skin_shell_list.h"
#include "commands/canvas_size.h"
#include "commands/color_depth.h"
#include "commands/document_commands.h"
#include "commands/file_choosers.h"
#include "commands/formats_bridge.h"
#include "commands/save_dialogs.h"
#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "editor/enlarge_form.h"
#include "editor/img_view32.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "tests/commands/save_road.h"
#include "tests/publish/road_matrix.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace road_matrix;

namespace {

const char* const kKernels[] = {"spline", "hermite", "box", "triangle", "bell", "lanczos3", "mitchell"};
const char* const kDitherItems[] = {"None1", "Burkes1", "Bayer1", "Floyd1", "Median1"};
const char* const kDitherNames[] = {"No Dithering", "Burkes", "Bayer", "Floyd", "Median"};

// The flat fixture as a 32-bit icon.
const Fixture& Flat32() {
  static const Fixture f = [] {
    Fixture out = Flat();
    out.name = "flat32";
    out.images[0].bpp = 32;
    return out;
  }();
  return f;
}

class RoadMatrixImage : public SavingMainWindowTest {
 protected:
  RoadMatrixImage() : SavingMainWindowTest(false) {}
  void AnswerSaveOptions(TMediaform& options) override {
    options.spSkinCheckRadioBox2->setChecked(!iconPalette);
    options.spSkinCheckRadioBox3->setChecked(iconPalette);
  }
  void TearDown() override {
    SetEnlargeFormRunner(nullptr);
    SavingMainWindowTest::TearDown();
  }

  TChildForm* Open(const Fixture& f, const std::string& ext = ".ico") {
    const std::string file = dir.File(f.name + ext);
    if (!fs::exists(file)) WriteBytes(file, IconFile(f));
    form->OpenImageFile(file, std::vector<int>(901, -1));
    QApplication::processEvents();
    auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
    return child && child->Caption().toStdString() == file ? child : nullptr;
  }
  void Close(TChildForm* child) {
    child->doc.Modified = false;
    child->SetCloseAnswered(true);
    child->close();
    QApplication::processEvents();
  }
  bool SaveAs(const std::string& file) {
    SaveAsInPictureSelector(*form, file);
    return fs::exists(file);
  }

  // The fill tool with the inverted colour clicked on the picture's top-left pixel, as the user
  // fills: true when that pixel now has alpha 1.
  bool FillCornerInverted(TChildForm& child) {
    constexpr int kZoom = 8;
    child.SetMagnification(kZoom);
    QToolButton* fill = form->ToolBoxButtons["filltool"];
    if (fill == nullptr) return false;
    fill->setProperty("Tag", 0);
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, fill->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, fill->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(fill, &press);
    QApplication::sendEvent(fill, &release);
    QApplication::processEvents();
    form->ColorBar->InvBtnMouseUp(Qt::LeftButton);
    const int x = kZoom / 2 - child.ImgView321->ScrollX(), y = kZoom / 2 - child.ImgView321->ScrollY();
    child.PaintBox1MouseDown(Qt::LeftButton, 0, x, y);
    child.PaintBox1MouseUp(Qt::LeftButton, 0, x, y);
    QApplication::processEvents();
    return AlphaOf(child.doc.Canvas.Pixel(0, 0)) == 1;
  }

  bool iconPalette = false;
};

// Image > Resample with every kernel, down and up, and Resize: a flat picture stays flat and
// opaque; the disc keeps its clear corners, its opaque middle and its soft edge in the disc's
// colour. The document is marked changed.
TEST_F(RoadMatrixImage, ResampleWithEveryKernelAndResize) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Matrix matrix("Image > Resample");
  struct Size {
    const char* name;
    int side;
  };
  for (const Fixture* f : {&Flat32(), &Flat(), &Disc()})
    for (int kernel = -1; kernel < 7; ++kernel)
      for (Size size : {Size{"down to 20", 20}, Size{"up to 100", 100}}) {
        const std::string road = kernel < 0 ? "Resize" : std::string("Resample ") + kKernels[kernel];
        const std::string cell = road + " x " + size.name + " x " + f->name;
        TChildForm* child = Open(*f);
        if (!child) {
          matrix.Failed(cell, "the fixture did not open");
          continue;
        }
        child->doc.Modified = false;
        SetEnlargeFormRunner([&](TEnlargeForm& d) {
          if (kernel >= 0) d.ComboBox1->setCurrentIndex(kernel);
          d.CheckBox2->setChecked(false);
          d.SpinEdit1->setValue(size.side);
          d.SpinEdit2->setValue(size.side);
          return int(QDialog::Accepted);
        });
        form->RunCommand(kernel < 0 ? "Resize1" : "Resample1");
        SetEnlargeFormRunner(nullptr);
        if (child->doc.Canvas.Width() != size.side) {
          matrix.Failed(cell, "the canvas is " + std::to_string(child->doc.Canvas.Width()) + " wide");
          Close(child);
          continue;
        }
        if (!child->doc.Modified) matrix.Failed(cell, "the document is not marked changed");
        const std::string file = dir.File(road + "-" + std::to_string(size.side) + "-" + f->name + ".ico");
        iconPalette = false;
        if (!SaveAs(file)) {
          matrix.Failed(cell, "Save As wrote nothing");
          Close(child);
          continue;
        }
        Close(child);
        const bool disc = f == &Disc();
        matrix.Add({cell + " (Save As .ico)", file, "ico", [disc](const ReadFile& r) -> std::string {
                      if (r.images.size() != 1) return "not one image";
                      return disc ? DiscKept(r.images[0], true, false) : StaysFlat(r.images[0]);
                    }});
      }
  matrix.Check(dir);
}

// The masked fixtures (4 and 8 bits, the 8-bit one made 32-bit by the depth menu, and as a
// cursor pointing at (16, 8)) through Image > Resample with several kernels and the document
// window's size list, smooth and not: the pixels that invert the screen are where Resize puts
// them (white under AND 1, or alpha 1 under AND 1 in a 32-bit image), and a cursor's hot spot
// scales with the picture.
TEST_F(RoadMatrixImage, ResampleAndSizeListKeepInvertingPixels) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Matrix matrix("Resample and the size list");
  static const Fixture cursor = [] {
    Fixture out = Random200();
    out.name = "r200cur";
    return out;
  }();
  {
    std::vector<uint8_t> bytes = IconFile(cursor);
    bytes[2] = 2;                   // a cursor
    bytes[10] = 16, bytes[11] = 0;  // hot spot x
    bytes[12] = 8, bytes[13] = 0;   // hot spot y
    WriteBytes(dir.File("r200cur.cur"), bytes);
  }
  struct Source {
    const Fixture* f;
    const char* name;
    bool trueColour;
  };
  const Source sources[] = {{&Mask16(), "mask16 (4 bits)", false},
                            {&Random200(), "r200 (8 bits)", false},
                            {&Random200(), "r200 made 32 bits", true},
                            {&cursor, "r200 cursor", false}};
  struct Road {
    const char* name;
    int kernel;  // the Resample list's item, or -1 for the size list
    bool smooth;
  };
  const Road roads[] = {{"Resample Spline", 0, false},   {"Resample Box", 2, false},
                        {"Resample Lanczos3", 5, false}, {"Resample Mitchell", 6, false},
                        {"size list smooth", -1, true},  {"size list nearest", -1, false}};
  int made = 0;
  for (const Source& s : sources)
    for (const Road& road : roads)
      for (int side : {24, 72}) {
        const std::string cell = std::string(road.name) + " x " + std::to_string(side) + " x " + s.name;
        const bool isCursor = s.f == &cursor;
        TChildForm* child = Open(*s.f, isCursor ? ".cur" : ".ico");
        if (!child) {
          matrix.Failed(cell, "the fixture did not open");
          continue;
        }
        if (s.trueColour) form->RunCommand(DepthCommandItem(DepthCommand::TrueColor32));
        // Where Resize puts the inverting pixels.
        const TBitmap32 resized = ResizedPicture(child->doc.Canvas, side, side);
        std::vector<bool> inverting(size_t(side) * size_t(side));
        int expected = 0;
        for (int y = 0; y < side; ++y)
          for (int x = 0; x < side; ++x)
            if (AlphaOf(resized.Pixel(x, y)) == 1) inverting[size_t(y * side + x)] = true, ++expected;
        if (expected == 0) {
          matrix.Failed(cell, "Resize leaves no inverting pixel to compare with");
          Close(child);
          continue;
        }
        child->doc.Modified = false;
        if (road.kernel >= 0) {
          SetEnlargeFormRunner([&](TEnlargeForm& d) {
            d.ComboBox1->setCurrentIndex(road.kernel);
            d.CheckBox2->setChecked(false);
            d.SpinEdit1->setValue(side);
            d.SpinEdit2->setValue(side);
            return int(QDialog::Accepted);
          });
          form->RunCommand("Resample1");
          SetEnlargeFormRunner(nullptr);
        } else {
          form->SmoothEdges = road.smooth;
          const QString item = QString("N%1x%1%2").arg(side).arg(1);
          QAction* action = child->SizeMenu().findChild<QAction*>(item);
          if (action == nullptr) {
            matrix.Failed(cell, "the size list has no " + item.toStdString());
            Close(child);
            continue;
          }
          action->trigger();
          QApplication::processEvents();
        }
        if (child->doc.Canvas.Width() != side) {
          matrix.Failed(cell, "the canvas is " + std::to_string(child->doc.Canvas.Width()) + " wide");
          Close(child);
          continue;
        }
        if (!child->doc.Modified) matrix.Failed(cell, "the document is not marked changed");
        const std::string file = dir.File("inv" + std::to_string(made++) + (isCursor ? ".cur" : ".ico"));
        iconPalette = false;
        if (!SaveAs(file)) {
          matrix.Failed(cell, "Save As wrote nothing");
          Close(child);
          continue;
        }
        Close(child);
        const int hotX = 16 * side / 32, hotY = 8 * side / 32;
        matrix.Add({cell, file, isCursor ? "cur" : "ico", [=](const ReadFile& r) -> std::string {
                      if (r.images.size() != 1) return "not one image";
                      const ReadImage& i = r.images[0];
                      if (!i.own || i.w != side || i.h != side)
                        return "not a " + std::to_string(side) + " square image";
                      int kept = 0, lost = 0, gained = 0;
                      for (int y = 0; y < side; ++y)
                        for (int x = 0; x < side; ++x) {
                          const size_t k = i.At(x, y);
                          const bool inverts = i.andBit[k] && (i.bpp == 32 ? i.alpha[k] == 1 : i.xorRgb[k] == 0xFFFFFF);
                          if (inverts) ++kept;
                          lost += inverting[k] && !inverts;
                          gained += !inverting[k] && inverts;
                        }
                      std::string p;
                      if (lost > 0) p = std::to_string(lost) + " inverting pixels lost";
                      if (gained > 0) p = Both(p, std::to_string(gained) + " pixels inverting where Resize puts none");
                      if (isCursor && (i.hotX != hotX || i.hotY != hotY))
                        p = Both(p, "hot spot (" + std::to_string(i.hotX) + "," + std::to_string(i.hotY) + "), not (" +
                                        std::to_string(hotX) + "," + std::to_string(hotY) + ")");
                      if (!p.empty()) p += " (" + std::to_string(kept) + " of " + std::to_string(expected) + " kept)";
                      return p;
                    }});
      }
  matrix.Check(dir);
}

// Change Color Depth > 2 Colors on a picture of two colours that are neither black nor white
// beside transparent and inverting pixels, from the Image menu with every dither and from the
// document window's colour list: the 1-bit table is black and white, so the transparent pixels
// are black and the inverting ones white under AND 1; the dark colours merge into black.
TEST_F(RoadMatrixImage, TwoColorsKeepBlackAndWhiteForTheMask) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Matrix matrix("2 Colors");
  const Fixture& f = TwoDark();
  for (int dither = 0; dither < 5; ++dither) {
    QAction* item = form->MenuItem(kDitherItems[dither]);
    ASSERT_NE(item, nullptr);
    item->trigger();
    for (bool colourList : {false, true}) {
      const std::string cell =
          std::string(colourList ? "the colour list" : "Image menu") + " x " + kDitherNames[dither] + " x " + f.name;
      TChildForm* child = Open(f);
      if (!child) {
        matrix.Failed(cell, "the fixture did not open");
        continue;
      }
      child->doc.Modified = false;
      if (colourList) {
        QAction* action = child->DepthMenu().findChild<QAction*>("N2colors1");
        if (action == nullptr) {
          matrix.Failed(cell, "the colour list has no 2 Colors");
          Close(child);
          continue;
        }
        action->trigger();
      } else {
        form->RunCommand(DepthCommandItem(DepthCommand::TwoColors));
      }
      QApplication::processEvents();
      if (!child->doc.Modified) matrix.Failed(cell, "the document is not marked changed");
      const std::string file = dir.File("two" + std::to_string(dither) + (colourList ? "-list" : "-menu") + ".ico");
      iconPalette = true;  // what the depth command made is what is written
      const bool saved = SaveAs(file);
      iconPalette = false;
      Close(child);
      if (!saved) {
        matrix.Failed(cell, "Save As wrote nothing");
        continue;
      }
      matrix.Add({cell, file, "ico", [&f](const ReadFile& r) -> std::string {
                    if (r.images.size() != 1) return "not one image";
                    const ReadImage& i = r.images[0];
                    if (!i.own || i.bpp != 1) return "not a 1-bit image";
                    Keeps keeps;
                    keeps.colours = false;
                    std::string p = SameImage(f.images[0], i, keeps);
                    if (!i.tableHasBlack) p = Both(p, "the table has no black for the transparent pixels");
                    int notBlack = 0;
                    for (int y = 0; y < 4; ++y)
                      for (int x = 0; x < 32; ++x) notBlack += i.xorRgb[i.At(x, y)] != 0;
                    if (notBlack > 0) p = Both(p, std::to_string(notBlack) + " transparent pixels XOR a colour");
                    return p;
                  }});
    }
  }
  QAction* none = form->MenuItem(kDitherItems[0]);
  ASSERT_NE(none, nullptr);
  none->trigger();
  matrix.Check(dir);
}

// A 32-bit picture whose outer ring has alpha 1 (an almost clear edge, as other programs write
// it) reduced to 256, 16 and 2 colours, from the Image menu and from the document window's
// colour list: the ring goes under the mask as a transparent pixel (black under AND 1), as the
// import window puts it, and no pixel inverts the screen. Pixels the user painted with the
// inverted colour (here the clear corners, filled) still invert it. (The picture keeps no mark
// of which alpha-1 pixels were painted, only that the window was painted so: in that window the
// ring is not looked at.)
TEST_F(RoadMatrixImage, AlmostClearEdgeOfATrueColourPictureNeverInverts) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Matrix matrix("reducing a 32-bit picture");
  const Fixture& f = Ring();
  struct Road {
    DepthCommand command;
    const char* listItem;  // the colour list's item of the same command
  };
  const Road roads[] = {{DepthCommand::Optimized256, "N256OptimizedColors1"},
                        {DepthCommand::Optimized16, "N16OptimizedColors1"},
                        {DepthCommand::Windows16, "N16Colors1"},
                        {DepthCommand::TwoColors, "N2colors1"}};
  int made = 0;
  for (const Road& road : roads)
    for (int way = 0; way < 3; ++way) {
      // 0: the Image menu, 1: the colour list, 2: the Image menu after the corners were filled
      // with the inverted colour.
      if (way == 2 && road.command != DepthCommand::Optimized256 && road.command != DepthCommand::TwoColors) continue;
      const bool painted = way == 2;
      const std::string cell = std::string(DepthCommandItem(road.command)) +
                               (way == 1 ? " from the colour list" : painted ? " after painting inverted" : "") +
                               " x " + f.name;
      TChildForm* child = Open(f);
      if (!child) {
        matrix.Failed(cell, "the fixture did not open");
        continue;
      }
      if (painted && !FillCornerInverted(*child)) {
        matrix.Failed(cell, "the corner was not filled with the inverted colour");
        Close(child);
        continue;
      }
      child->doc.Modified = false;
      if (way == 1) {
        QAction* action = child->DepthMenu().findChild<QAction*>(road.listItem);
        if (action == nullptr) {
          matrix.Failed(cell, std::string("the colour list has no ") + road.listItem);
          Close(child);
          continue;
        }
        action->trigger();
      } else {
        form->RunCommand(DepthCommandItem(road.command));
      }
      QApplication::processEvents();
      if (!child->doc.Modified) matrix.Failed(cell, "the document is not marked changed");
      const std::string file = dir.File("ring" + std::to_string(made++) + ".ico");
      iconPalette = true;
      const bool saved = SaveAs(file);
      iconPalette = false;
      Close(child);
      if (!saved) {
        matrix.Failed(cell, "Save As wrote nothing");
        continue;
      }
      matrix.Add({cell, file, "ico", [&f, painted](const ReadFile& r) -> std::string {
                    if (r.images.size() != 1) return "not one image";
                    const ReadImage& i = r.images[0];
                    const Picture& src = f.images[0];
                    if (!i.own || i.bpp > 8 || i.w != src.w || i.h != src.h) return "not a palette image of the ring";
                    int ringInverts = 0, ringShows = 0, discMasked = 0, clearWrong = 0;
                    for (int y = 0; y < src.h; ++y)
                      for (int x = 0; x < src.w; ++x) {
                        const size_t k = i.At(x, y);
                        const bool inverts = i.andBit[k] && i.xorRgb[k] == 0xFFFFFF;
                        switch (src.KindAt(x, y)) {
                          case Px::Soft:
                            ringInverts += !painted && inverts;
                            ringShows += !i.andBit[k];
                            break;
                          case Px::Opaque:
                            discMasked += i.andBit[k];
                            break;
                          default:
                            // Clear in the file: transparent, or inverting where it was painted so.
                            clearWrong += painted ? !inverts : (!i.andBit[k] || i.xorRgb[k] != 0);
                            break;
                        }
                      }
                    std::string p;
                    if (ringInverts > 0) p = std::to_string(ringInverts) + " pixels of the ring invert the screen";
                    if (ringShows > 0) p = Both(p, std::to_string(ringShows) + " pixels of the ring show");
                    if (discMasked > 0) p = Both(p, std::to_string(discMasked) + " pixels of the disc under the mask");
                    if (clearWrong > 0)
                      p = Both(p, std::to_string(clearWrong) + (painted ? " painted pixels do not invert the screen"
                                                                        : " clear pixels not transparent"));
                    return p;
                  }});
    }
  matrix.Check(dir);
}

// Image > Change Color Depth with every dither chosen in the menu: to 256 colours or more a
// picture that fits keeps every pixel; fewer colours merge colours (with No Dithering each
// colour becomes one) and keep the mask. The document is marked changed.
TEST_F(RoadMatrixImage, ChangeColorDepthWithEveryDither) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Matrix matrix("Change Color Depth");
  const DepthCommand commands[] = {DepthCommand::TwoColors,    DepthCommand::Windows16,   DepthCommand::Optimized16,
                                   DepthCommand::Optimized256, DepthCommand::TrueColor24, DepthCommand::TrueColor32};
  for (int dither = 0; dither < 5; ++dither) {
    QAction* item = form->MenuItem(kDitherItems[dither]);
    ASSERT_NE(item, nullptr);
    item->trigger();
    for (DepthCommand command : commands)
      for (const Fixture* f : {&Random200(), &Mask16(), &TwoImages()}) {
        const std::string cell =
            std::string(DepthCommandItem(command)) + " x " + kDitherNames[dither] + " x " + f->name;
        TChildForm* child = Open(*f);
        if (!child) {
          matrix.Failed(cell, "the fixture did not open");
          continue;
        }
        child->doc.Modified = false;
        form->RunCommand(DepthCommandItem(command));
        QApplication::processEvents();
        const bool lossy =
            command == DepthCommand::TwoColors ||
            ((command == DepthCommand::Windows16 || command == DepthCommand::Optimized16) && f != &Mask16());
        const bool changes = command != DepthCommand::TrueColor24 && command != DepthCommand::TrueColor32 &&
                             !(command == DepthCommand::Optimized16 && f == &Mask16());
        if (changes && !child->doc.Modified) matrix.Failed(cell, "the document is not marked changed");
        const std::string file =
            dir.File("depth" + std::to_string(dither) + "-" + DepthCommandItem(command) + "-" + f->name + ".ico");
        iconPalette = true;  // what the depth command made is what is written
        const bool saved = SaveAs(file);
        iconPalette = false;
        Close(child);
        if (!saved) {
          matrix.Failed(cell, "Save As wrote nothing");
          continue;
        }
        const bool current = f != &TwoImages();
        matrix.Add({cell + " (Save As .ico)", file, "ico", [=](const ReadFile& r) -> std::string {
                      if (r.images.size() != f->images.size()) return "image count changed";
                      std::string problems;
                      for (size_t i = 0; i < r.images.size(); ++i) {
                        // The command changes the image the canvas shows (the first).
                        const bool changed = i == 0 || !current;
                        Keeps keeps;
                        keeps.colours = !(lossy && changed);
                        keeps.invertingClear = true;
                        std::string p = SameImage(f->images[i], r.images[i], keeps);
                        if (lossy && changed && dither == 0 && command != DepthCommand::TwoColors) {
                          const std::string split = OneColourPerColour(f->images[i], r.images[i]);
                          if (!split.empty()) p += (p.empty() ? "" : "; ") + split;
                        }
                        if (!p.empty()) problems += "image " + std::to_string(i) + ": " + p + " ";
                      }
                      return problems;
                    }});
      }
  }
  matrix.Check(dir);
}

// The test tools' roads. tess-roundtrip writes each fixture to every icon type: every pixel
// kept (colours, the transparent set, inverting pixels white under AND 1), a cursor's hot spot
// (0, 0) and never outside its image. tess-paint resamples with every kernel: flat stays flat,
// the disc keeps its soft edge in its own colour.
TEST(RoadMatrixTools, RoundtripToEveryIconTypeAndPaintResampleWithEveryKernel) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("wrestool");
  TempDir dir;
  Matrix matrix("tools");
  const Fixture* fixtures[] = {&Mask16(), &Full16(), &Random200(), &Random254(), &TwoImages(), &Flat(), &Disc()};
  for (const Fixture* f : fixtures) {
    const std::string in = dir.File(f->name + ".ico");
    WriteBytes(in, IconFile(*f));
    for (const char* type : {"ico", "cur", "ani", "icl"}) {
      const std::string cell = std::string("tess-roundtrip .") + type + " x " + f->name;
      const std::string out = dir.File(f->name + "-out." + type);
      const auto [code, said] = RunCommandJoined(QuotedCommand(TESS_ROUNDTRIP, {in, out}));
      if (code != 0) {
        matrix.Failed(cell, "exit " + std::to_string(code) + ": " + said);
        continue;
      }
      const bool cursor = std::string(type) == "cur" || std::string(type) == "ani";
      matrix.Add({cell, out, type, [f, cursor](const ReadFile& r) -> std::string {
                    Keeps keeps;
                    keeps.softAlpha = true;
                    std::string p = SameFile(*f, r, keeps);
                    if (cursor) p = Both(p, HotSpotsAtOrigin(r));
                    return p;
                  }});
    }
  }
  // To the picture types, written as the format library writes them without a question: what
  // is clear (alpha 0) and what inverts the screen stays clear in GIF, PNG, TGA and TIFF (the
  // last two then get an alpha channel), and a 32-bit picture keeps its alpha in TGA and TIFF;
  // a BMP shows the tool's paper, white, in both. (Pillow reads a 32-bit BMP's fourth byte as
  // unused, so the disc's BMP is read opaque.)
  for (const Fixture* f : {&Mask16(), &Random254(), &Disc()})
    for (const char* type : {"png", "gif", "bmp", "tga", "tif"}) {
      const std::string cell = std::string("tess-roundtrip .") + type + " x " + f->name;
      const std::string in = dir.File(f->name + ".ico");
      const std::string out = dir.File(f->name + "-out." + type);
      const auto [code, said] = RunCommandJoined(QuotedCommand(TESS_ROUNDTRIP, {in, out}));
      if (code != 0) {
        matrix.Failed(cell, "exit " + std::to_string(code) + ": " + said);
        continue;
      }
      const std::string t = type;
      matrix.Add({cell, out, "picture", [f, t](const ReadFile& r) -> std::string {
                    if (r.images.size() != 1) return "not one image";
                    const ReadImage& i = r.images[0];
                    if (f == &Disc()) {
                      if (t == "gif") return DiscKept(i, false, false);
                      if (t == "bmp") {
                        std::string p = NoHiddenColour(i);
                        if (i.Pil(0, 0) != 0xFFFFFFFFu) p += "; clear corner is " + Hex(i.Pil(0, 0));
                        if (i.Pil(24, 24) != (0xFF000000u | kDiscBlue)) p += "; middle is " + Hex(i.Pil(24, 24));
                        return p;
                      }
                      Keeps keeps;
                      keeps.softAlpha = true;
                      return SameImage(f->images[0], i, keeps);
                    }
                    const bool clearType = t != "bmp";
                    Picture shown = f->images[0];
                    for (size_t k = 0; k < shown.argb.size(); ++k) {
                      if (shown.kind[k] != Px::Invert && shown.kind[k] != Px::Clear) continue;
                      if (clearType) {
                        shown.argb[k] &= 0x00FFFFFFu;
                        shown.kind[k] = Px::Clear;
                      } else {
                        shown.argb[k] = 0xFFFFFFFFu;
                        shown.kind[k] = Px::Opaque;
                      }
                    }
                    return SameImage(shown, i, Keeps{});
                  }});
    }
  ASSERT_NO_FATAL_FAILURE(
      WritePictures(dir, {{dir.File("flat.png"), &Flat().images[0]}, {dir.File("disc.png"), &Disc().images[0]}}));
  for (const char* source : {"flat", "disc"})
    for (const char* kernel : kKernels)
      for (int side : {20, 100}) {
        const std::string cell =
            std::string("tess-paint resample ") + kernel + " x " + std::to_string(side) + " x " + source;
        const std::string out = dir.File(std::string(source) + "-" + kernel + "-" + std::to_string(side) + ".png");
        const auto [code, said] =
            RunCommandJoined(QuotedCommand(TESS_PAINT, {dir.File(std::string(source) + ".png"), out,
                                                        "resample width=" + std::to_string(side) +
                                                            " height=" + std::to_string(side) + " kernel=" + kernel}));
        if (code != 0) {
          matrix.Failed(cell, "exit " + std::to_string(code) + ": " + said);
          continue;
        }
        const bool disc = std::string(source) == "disc";
        matrix.Add({cell, out, "picture", [disc](const ReadFile& r) -> std::string {
                      if (r.images.size() != 1) return "not one image";
                      return disc ? DiscKept(r.images[0], true, false) : StaysFlat(r.images[0]);
                    }});
      }
  matrix.Check(dir);
}

// The batch conversion (tess-roundtrip --convert, the dialog's core) to 32 x 32 icons and PNG
// pictures with each colour choice and dither: where the chosen colours hold the picture's,
// every pixel is kept; fewer colours keep the mask and, without dithering, turn each colour into
// one. A PNG, like a 32-bit icon, holds no inverting pixels: they become clear; opaque pixels
// of the paper colour become clear with the transparent ones.
TEST(RoadMatrixTools, BatchConversionWithEveryColourChoiceAndDither) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  Matrix matrix("batch conversion");
  const Fixture* fixtures[] = {&Full16(), &Random200(), &Random254()};
  std::vector<std::string> sources;
  for (const Fixture* f : fixtures) {
    sources.push_back(dir.File(f->name + ".ico"));
    WriteBytes(sources.back(), IconFile(*f));
  }
  for (const char* colours : {"16", "256", "24"})
    for (const char* dither : {"none", "burkes", "bayer", "floyd"})
      for (const char* type : {"ico", "png"}) {
        const std::string out = dir.File(std::string(type) + "-" + colours + "-" + dither);
        std::vector<std::string> args = {
            "--convert", "case=lower", "size=32", std::string("colors=") + colours, std::string("dither=") + dither,
            type,        out};
        args.insert(args.end(), sources.begin(), sources.end());
        const auto [code, said] = RunCommandJoined(QuotedCommand(TESS_ROUNDTRIP, args));
        for (const Fixture* f : fixtures) {
          const std::string cell =
              std::string(".") + type + " x colors=" + colours + " dither=" + dither + " x " + f->name;
          const std::string file = out + "/" + f->name + "." + type;
          if (code != 0 || !fs::exists(file)) {
            matrix.Failed(cell, "nothing written: " + said);
            continue;
          }
          const bool fits = std::string(colours) != "16";
          const bool icon = std::string(type) == "ico";
          const bool none = std::string(dither) == "none";
          matrix.Add({cell, file, icon ? "ico" : "picture", [f, fits, icon, none](const ReadFile& r) -> std::string {
                        // A picture file holds the first image.
                        const size_t count = icon ? f->images.size() : 1;
                        if (r.images.size() != count) return std::to_string(r.images.size()) + " images";
                        std::string problems;
                        for (size_t i = 0; i < count; ++i) {
                          Keeps keeps;
                          keeps.colours = fits;
                          keeps.invertingClear = true;
                          keeps.paperClear = !icon;
                          std::string p = SameImage(f->images[i], r.images[i], keeps);
                          if (!fits && none) {
                            const std::string split = OneColourPerColour(f->images[i], r.images[i]);
                            if (!split.empty()) p += (p.empty() ? "" : "; ") + split;
                          }
                          if (!p.empty()) problems += "image " + std::to_string(i) + ": " + p + " ";
                        }
                        return problems;
                      }});
        }
      }
  matrix.Check(dir);
}

// An icon library opened in the editor (every icon taken), saved with Ctrl+S and Save As as a
// library and Save As as a cursor, with each Save Options choice: every pixel kept, a cursor's
// hot spot (0, 0).
TEST_F(RoadMatrixImage, LibrarySaveAndSaveAs) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("wrestool");
  Matrix matrix("library");
  auto* commands = form->findChild<TDocumentCommands*>();
  ASSERT_NE(commands, nullptr);
  commands->ShowPickIcon = [](TPickIconForm& picker) {
    picker.SRCheckBox1->SetChecked(true);
    return 1;
  };
  for (const Fixture* f : {&Mask16(), &Full16(), &Random200(), &Random254()})
    for (bool palette : {false, true}) {
      const std::string choice = palette ? "icon's palette" : "Optimize Palette";
      // The library: the fixture's icon put into one by tess-roundtrip.
      const std::string library = dir.File(f->name + ".icl");
      if (!fs::exists(library)) {
        WriteBytes(dir.File(f->name + ".ico"), IconFile(*f));
        const auto [code, said] =
            RunCommandJoined(QuotedCommand(TESS_ROUNDTRIP, {dir.File(f->name + ".ico"), library}));
        ASSERT_EQ(code, 0) << said;
      }
      for (const char* road : {"Save As .cur", "Save As .icl", "Ctrl+S .icl"}) {
        const std::string cell = std::string(road) + " x " + choice + " x " + f->name;
        const std::string copy = dir.File(f->name + "-" + std::to_string(palette) + "-" + road + ".icl");
        fs::copy_file(library, copy, fs::copy_options::overwrite_existing);
        commands->OpenImageFile(copy);
        QApplication::processEvents();
        auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
        if (!child || child->doc.DocKind != dkLibrary) {
          matrix.Failed(cell, "the library did not open as a library");
          continue;
        }
        iconPalette = palette;
        const std::string r = road;
        std::string file = copy;
        if (r == "Ctrl+S .icl") {
          SaveWithCtrlS(*child, copy);
        } else {
          file = dir.File(f->name + "-" + std::to_string(palette) + (r == "Save As .cur" ? "-as.cur" : "-as.icl"));
          child->doc.Modified = true;
          SaveAs(file);
        }
        Close(child);
        if (!fs::exists(file) || fs::file_size(file) == 0) {
          matrix.Failed(cell, "nothing written");
          continue;
        }
        const bool cursor = r == "Save As .cur";
        matrix.Add({cell, file, cursor ? "cur" : "icl", [f, cursor](const ReadFile& read) -> std::string {
                      std::string p = SameFile(*f, read, Keeps{});
                      if (cursor) p = Both(p, HotSpotsAtOrigin(read));
                      return p;
                    }});
      }
    }
  matrix.Check(dir);
}

// A library of four fixtures opened with one icon picked ("Load All Icons" left unticked) and
// saved with Ctrl+S into its own file: the library keeps all four icons, every pixel of each.
TEST_F(RoadMatrixImage, PartlyOpenedLibraryCtrlS) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("wrestool");
  Matrix matrix("library opened with one icon");
  auto* commands = form->findChild<TDocumentCommands*>();
  ASSERT_NE(commands, nullptr);
  const std::vector<const Fixture*> fixtures = {&Mask16(), &Full16(), &Random200(), &Random254()};
  // All four as one fixture: the library read back must hold their images in this order.
  Fixture all;
  all.name = "four";
  const std::string library = dir.File("four.icl");
  {
    Document made;
    made.DocKind = dkLibrary;
    int32_t id = 1;
    for (const Fixture* f : fixtures) {
      all.images.insert(all.images.end(), f->images.begin(), f->images.end());
      const std::string ico = dir.File(f->name + "-for-four.ico");
      WriteBytes(ico, IconFile(*f));
      Document one;
      ReadDocumentFile(ico, one, std::vector<int>(901, -1));
      while (tMultiRec* head = one.Images.Head()) {
        std::unique_ptr<tMultiRec> img = one.Images.Remove(head);
        img->UniqueId = id;
        img->Name = f->name;
        made.Images.Append(std::move(img));
      }
      ++id;
    }
    made.RenumberImages();
    WriteDocumentFile(made, library);
  }
  for (int place = 0; place < static_cast<int>(fixtures.size()); ++place) {
    const std::string cell = "Ctrl+S picking icon " + std::to_string(place + 1) + " x four";
    const std::string copy = dir.File("four-picked-" + std::to_string(place) + ".icl");
    fs::copy_file(library, copy, fs::copy_options::overwrite_existing);
    commands->ShowPickIcon = [place](TPickIconForm& picker) {
      picker.FormShow();
      picker.Image1Click(picker.Pictures().at(static_cast<size_t>(place)));
      return 1;
    };
    commands->OpenImageFile(copy);
    QApplication::processEvents();
    auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
    if (!child || child->doc.DocKind != dkLibrary || child->doc.ImageCount() != 1) {
      matrix.Failed(cell, "the library did not open with one icon");
      continue;
    }
    // Save writes into the file it reads the other icons from: the file is not emptied first.
    child->doc.Modified = true;
    child->doc.Images.Head()->Modified = true;
    form->RefreshCommandStates();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, kTestPatienceMs));
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    const bool saved = !child->doc.Modified;
    Close(child);
    if (!saved) {
      matrix.Failed(cell, "Ctrl+S did not save");
      continue;
    }
    matrix.Add({cell, copy, "icl", [&all](const ReadFile& read) { return SameFile(all, read, Keeps{}); }});
  }
  matrix.Check(dir);
}

// The fixture's icon bytes as a cursor (type 2, hot spot 0, 0) and as an animated cursor of one
// frame holding that cursor.
std::vector<uint8_t> AsCursor(std::vector<uint8_t> ico) {
  ico[2] = 2;
  for (size_t e = 0; e < ico[4]; ++e)
    for (size_t i = 4; i < 8; ++i) ico[6 + 16 * e + i] = 0;  // the entry's hot spot
  return ico;
}

std::vector<uint8_t> AsAnimatedCursor(const std::vector<uint8_t>& cur) {
  const auto u32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  const auto tag = [](std::vector<uint8_t>& out, const char* t) { out.insert(out.end(), t, t + 4); };
  std::vector<uint8_t> body;
  tag(body, "ACON");
  tag(body, "anih");
  u32(body, 36);
  // size, frames, steps, cx, cy, bits, planes, rate (jiffies), flags (frames are icons)
  for (uint32_t v : {36u, 1u, 1u, 0u, 0u, 0u, 0u, 10u, 1u}) u32(body, v);
  std::vector<uint8_t> frames;
  tag(frames, "fram");
  tag(frames, "icon");
  u32(frames, uint32_t(cur.size()));
  frames.insert(frames.end(), cur.begin(), cur.end());
  if (cur.size() % 2) frames.push_back(0);
  tag(body, "LIST");
  u32(body, uint32_t(frames.size()));
  body.insert(body.end(), frames.begin(), frames.end());
  std::vector<uint8_t> out;
  tag(out, "RIFF");
  u32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Below 32 bits a picture's alpha becomes a mask: the disc's clear corners stay transparent
// (under AND 1), its middle opaque, and no pixel is left half see-through.
std::string DiscMasked(const ReadImage& out) {
  std::string problem = DiscKept(out, false, true);
  int soft = 0;
  for (uint32_t c : out.pil) soft += (c >> 24) != 0 && (c >> 24) != 255;
  if (soft) problem = Both(problem, std::to_string(soft) + " pixels half see-through");
  return problem;
}

// Edit > Paste From each type onto a new image of the picture's size at 4, 8 and 32 bits,
// saved with Save As .ico: a PNG's alpha is kept whole at 32 bits and becomes the mask below
// (the disc); an icon's, a cursor's and an animated cursor's transparent pixels stay
// transparent and their inverting pixels stay inverting, except at 32 bits, where they come in
// clear (mask16); a BMP comes in opaque (flat).
TEST_F(RoadMatrixImage, PasteFromEveryTypeOntoEveryDepth) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Matrix matrix("Edit > Paste From");
  ASSERT_NO_FATAL_FAILURE(
      WritePictures(dir, {{dir.File("disc.png"), &Disc().images[0]}, {dir.File("flat.bmp"), &Flat().images[0]}}));
  const std::vector<uint8_t> cur = AsCursor(IconFile(Mask16()));
  WriteBytes(dir.File("mask16.ico"), IconFile(Mask16()));
  WriteBytes(dir.File("mask16.cur"), cur);
  WriteBytes(dir.File("mask16.ani"), AsAnimatedCursor(cur));
  struct Depth {
    const char* name;
    int colorIndex;
  };
  for (const char* source : {"disc.png", "mask16.ico", "mask16.cur", "mask16.ani", "flat.bmp"})
    for (Depth depth : {Depth{"4 bits", 1}, Depth{"8 bits", 2}, Depth{"32 bits", 4}}) {
      const std::string name = source;
      const std::string cell = name + " x " + depth.name;
      const Fixture& f = name == "disc.png" ? Disc() : name == "flat.bmp" ? Flat() : Mask16();
      const Picture& p = f.images[0];
      auto* child = dynamic_cast<TChildForm*>(form->NewFile("pasted", p.w, p.h, depth.colorIndex, 0));
      if (!child) {
        matrix.Failed(cell, "no new image");
        continue;
      }
      QApplication::processEvents();
      const std::string file = dir.File(name);
      SetFileChooserRunner([file](QDialog& d) {
        auto* chooser = qobject_cast<TspOpenPictureDlgForm*>(&d);
        if (!chooser) return int(QDialog::Rejected);
        chooser->show();
        chooser->FileList->WaitForListing(kTestPatienceMs);
        chooser->NameEdit->setText(QString::fromStdString(file));
        chooser->OpenButton->click();
        return chooser->result();
      });
      form->MenuItem("PasteFrom1")->menu()->findChild<QAction*>("Normal")->trigger();
      QApplication::processEvents();
      SetFileChooserRunner(nullptr);
      if (!child->FloatLayer) {
        matrix.Failed(cell, "nothing was pasted");
        Close(child);
        continue;
      }
      const std::string saved = dir.File("pasted-" + name + "-" + std::to_string(depth.colorIndex) + ".ico");
      iconPalette = false;
      const bool written = SaveAs(saved);
      Close(child);
      if (!written) {
        matrix.Failed(cell, "Save As wrote nothing");
        continue;
      }
      const bool deep = depth.colorIndex == 4;
      matrix.Add({cell + " (Save As .ico)", saved, "ico", [&p, name, deep](const ReadFile& r) -> std::string {
                    if (r.images.size() != 1) return "not one image";
                    const ReadImage& i = r.images[0];
                    if (name == "flat.bmp") return StaysFlat(i);
                    if (name == "disc.png") {
                      Keeps keeps;
                      keeps.softAlpha = true;
                      return deep ? SameImage(p, i, keeps) : DiscMasked(i);
                    }
                    Keeps keeps;
                    keeps.invertingClear = deep;
                    return SameImage(p, i, keeps);
                  }});
    }
  matrix.Check(dir);
}

}  // namespace
