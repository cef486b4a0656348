// The road matrix's editor saves: an icon opened in the editor, saved through File > Save As
// (the picture file selector) and Ctrl+S as .ico, and through Save As as .cur, with every
// "Save Options" choice and every entry of Image > Dithering Options (set through the menu in
// the same run); Save As to the picture types with Yes and No to the transparency question;
// and composed GIF animations saved as .ani, .ico and .gif and with Ctrl+S after a change.
// One main window for every cell.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <set>

#include "browse/selector_dialog.h"
#include "commands/file_choosers.h"
#include "commands/save_dialogs.h"
#include "editor/child_form.h"
#include "publish/bitmap_form.h"
#include "publish/publish_commands.h"
#include "shell/main_form.h"
#include "tests/commands/save_road.h"
#include "tests/publish/road_matrix.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace road_matrix;

namespace {

// The Save Options dialog's choices.
enum class Choice { Optimize, IconPalette, Windows16 };
const char* ChoiceName(Choice c) {
  switch (c) {
    case Choice::Optimize:
      return "Optimize Palette";
    case Choice::IconPalette:
      return "icon's palette";
    default:
      return "icon's palette + Windows 16";
  }
}

// Image > Dithering Options, in the menu's order.
const char* const kDitherItems[] = {"None1", "Burkes1", "Bayer1", "Floyd1", "Median1"};
const char* const kDitherNames[] = {"No Dithering", "Burkes", "Bayer", "Floyd", "Median"};

class RoadMatrixSave : public SavingMainWindowTest {
 protected:
  RoadMatrixSave() : SavingMainWindowTest(false) {}
  void AnswerSaveOptions(TMediaform& options) override {
    options.spSkinCheckRadioBox2->setChecked(choice == Choice::Optimize);
    options.spSkinCheckRadioBox3->setChecked(choice != Choice::Optimize);
    options.spSkinCheckRadioBox4->setChecked(choice == Choice::Windows16);
  }

  // Opens the fixture's icon file in the editor: the document window.
  TChildForm* Open(const Fixture& f) {
    const std::string file = dir.File(f.name + ".ico");
    if (!fs::exists(file)) WriteBytes(file, IconFile(f));
    form->OpenImageFile(file, std::vector<int>(901, -1));
    QApplication::processEvents();
    auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
    if (child && child->Caption().toStdString() != file) return nullptr;
    return child;
  }
  void Close(TChildForm* child) {
    child->doc.Modified = false;
    child->SetCloseAnswered(true);
    child->close();
    QApplication::processEvents();
  }
  void Dither(int item) {
    QAction* a = form->MenuItem(kDitherItems[item]);
    ASSERT_NE(a, nullptr);
    a->trigger();
    ASSERT_TRUE(a->isChecked());
  }

  Choice choice = Choice::Optimize;
};

// Every fixture's table holds all its colours (with black and white for the masked pixels
// where the fixture has them), so every choice and every dither writes each pixel exactly: the
// opaque colours, the transparent set, the inverting pixels white under AND 1.
TEST_F(RoadMatrixSave, IconsAndCursorsKeepEveryPixelWithEveryChoiceAndDither) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Matrix matrix("Save");
  const Fixture* fixtures[] = {&Mask16(), &Full16(), &Random200(), &Random254(), &TwoImages(), &Flat()};
  for (int dither = 0; dither < 5; ++dither) {
    ASSERT_NO_FATAL_FAILURE(Dither(dither));
    for (Choice c : {Choice::Optimize, Choice::IconPalette, Choice::Windows16}) {
      choice = c;
      for (const Fixture* f : fixtures) {
        if (c == Choice::Windows16 && f->images[0].bpp != 4) continue;
        const std::string cell = std::string(ChoiceName(c)) + " x " + kDitherNames[dither] + " x " + f->name;
        const std::string stem = dir.File(std::to_string(dither) + "-" + std::to_string(int(c)) + "-" + f->name);
        TChildForm* child = Open(*f);
        if (!child) {
          matrix.Failed(cell, "the fixture did not open in the editor");
          continue;
        }
        auto add = [&](const std::string& road, const std::string& file, const std::string& kind) {
          matrix.Add({road + " x " + cell, file, kind, [f](const ReadFile& r) { return SameFile(*f, r, Keeps{}); }});
        };
        // Save As .ico, then Ctrl+S over it, each into a file of its own.
        child->doc.Modified = true;
        SaveAsInPictureSelector(*form, stem + ".ico");
        if (!fs::exists(stem + ".ico")) {
          matrix.Failed("Save As .ico x " + cell, "nothing written");
          Close(child);
          continue;
        }
        fs::copy_file(stem + ".ico", stem + ".as.ico");
        add("Save As .ico", stem + ".as.ico", "ico");
        SaveWithCtrlS(*child, stem + ".ico");
        fs::copy_file(stem + ".ico", stem + ".ctrls.ico");
        add("Ctrl+S .ico", stem + ".ctrls.ico", "ico");
        Close(child);
        // Save As .cur from a fresh document: a cursor made from an icon.
        child = Open(*f);
        child->doc.Modified = true;
        SaveAsInPictureSelector(*form, stem + ".cur");
        if (fs::exists(stem + ".cur"))
          matrix.Add({"Save As .cur x " + cell, stem + ".cur", "cur", [f](const ReadFile& r) {
                        std::string p = SameFile(*f, r, Keeps{});
                        p = Both(p, HotSpotsAtOrigin(r));
                        return p;
                      }});
        else
          matrix.Failed("Save As .cur x " + cell, "nothing written");
        Close(child);
      }
    }
  }
  matrix.Check(dir);
}

// Save As to an animated cursor and to an icon library, with the fresh profile's dither: the
// icon's images as they are, a cursor's hot spot (0, 0).
TEST_F(RoadMatrixSave, AnimatedCursorsAndLibrariesKeepEveryPixel) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("wrestool");
  Matrix matrix("Save As");
  const Fixture* fixtures[] = {&Mask16(), &Full16(), &Random200(), &Random254(), &TwoImages(), &Flat()};
  for (Choice c : {Choice::Optimize, Choice::IconPalette}) {
    choice = c;
    for (const Fixture* f : fixtures)
      for (const char* type : {"ani", "icl"}) {
        const std::string cell = std::string(".") + type + " x " + ChoiceName(c) + " x " + f->name;
        TChildForm* child = Open(*f);
        if (!child) {
          matrix.Failed(cell, "the fixture did not open in the editor");
          continue;
        }
        child->doc.Modified = true;
        const std::string file = dir.File(f->name + "-" + std::to_string(int(c)) + "." + type);
        SaveAsInPictureSelector(*form, file);
        Close(child);
        if (!fs::exists(file)) {
          matrix.Failed(cell, "nothing written");
          continue;
        }
        const bool cursor = std::string(type) == "ani";
        matrix.Add({cell, file, type, [f, cursor](const ReadFile& r) {
                      std::string p = SameFile(*f, r, Keeps{});
                      if (cursor) p = Both(p, HotSpotsAtOrigin(r));
                      return p;
                    }});
      }
  }
  matrix.Check(dir);
}

// Fewer colours than the picture holds: a 16-colour icon painted with 200 colours. With No
// Dithering chosen in the menu, each colour becomes one colour of the table (the loss is the
// colours merged, never a pattern); with every choice the masked pixels stay as they were.
TEST_F(RoadMatrixSave, FewerColoursThanThePictureMergeColoursAndKeepTheMask) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Matrix matrix("Save");
  // mask16's masks with r200's colours on its opaque pixels.
  Fixture painted = Mask16();
  painted.name = "r200 on a 16-colour icon";
  Picture& p = painted.images[0];
  const Picture& colours = Random200().images[0];
  for (size_t i = 0; i < p.argb.size(); ++i)
    if (p.kind[i] == Px::Opaque) p.argb[i] = colours.argb[i * 3 % colours.argb.size()] | 0xFF000000u;
  for (size_t i = 0; i < p.argb.size(); ++i)
    if (p.kind[i] == Px::Opaque && colours.kind[i * 3 % colours.argb.size()] != Px::Opaque) p.argb[i] = 0xFF123456u;
  choice = Choice::Optimize;
  for (int dither = 0; dither < 5; ++dither) {
    ASSERT_NO_FATAL_FAILURE(Dither(dither));
    const std::string cell = std::string("Optimize Palette x ") + kDitherNames[dither] + " x " + painted.name;
    TChildForm* child = Open(Mask16());
    ASSERT_NE(child, nullptr);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        if (p.KindAt(x, y) == Px::Opaque) child->doc.Canvas.SetPixel(x, y, p.At(x, y));
    child->doc.StoreCurrentImage();
    child->doc.Modified = true;
    const std::string file = dir.File("painted" + std::to_string(dither) + ".ico");
    SaveAsInPictureSelector(*form, file);
    matrix.Add({"Save As .ico x " + cell, file, "ico", [&p, dither](const ReadFile& r) {
                  if (r.images.size() != 1) return std::string("not one image");
                  Keeps lossy;
                  lossy.colours = false;
                  std::string problem = SameImage(p, r.images[0], lossy);
                  if (r.images[0].own && r.images[0].bpp != 4)
                    problem += "; written at " + std::to_string(r.images[0].bpp) + " bits";
                  if (dither == 0) {
                    const std::string split = OneColourPerColour(p, r.images[0]);
                    if (!split.empty()) problem += (problem.empty() ? "" : "; ") + split;
                  }
                  return problem;
                }});
    Close(child);
  }
  matrix.Check(dir);
}

// A 256- and a 16-colour icon repainted in one colour its table lacks (a fill over the whole
// canvas): "Optimize Palette" writes that colour; the icon's own palette writes its nearest.
TEST_F(RoadMatrixSave, OneNewColourOverTheWholeIconIsWritten) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Matrix matrix("Save");
  for (const Fixture* base : {&Flat(), &Full16()})
    for (Choice c : {Choice::Optimize, Choice::IconPalette}) {
      choice = c;
      Fixture filled = *base;
      filled.name = base->name + " filled with 123456";
      for (size_t i = 0; i < filled.images[0].argb.size(); ++i) {
        filled.images[0].argb[i] = 0xFF123456u;
        filled.images[0].kind[i] = Px::Opaque;
      }
      const std::string cell = std::string("Save As .ico x ") + ChoiceName(c) + " x " + filled.name;
      TChildForm* child = Open(*base);
      ASSERT_NE(child, nullptr);
      child->doc.Canvas.Clear(0xFF123456u);
      child->doc.StoreCurrentImage();
      child->doc.Modified = true;
      const std::string file = dir.File(base->name + "-filled-" + std::to_string(int(c)) + ".ico");
      SaveAsInPictureSelector(*form, file);
      Close(child);
      if (!fs::exists(file)) {
        matrix.Failed(cell, "nothing written");
        continue;
      }
      // The icon's own palette is kept: the fill is written in its nearest colour, one colour.
      const bool exact = c == Choice::Optimize;
      matrix.Add({cell, file, "ico", [filled, exact](const ReadFile& r) {
                    Keeps keeps;
                    keeps.colours = exact;
                    std::string p = SameFile(filled, r, keeps);
                    if (p.empty() && !exact) p = OneColourPerColour(filled.images[0], r.images[0]);
                    return p;
                  }});
    }
  matrix.Check(dir);
}

// Save As to the picture types, "Optimize Palette" and the menu's first dither, Yes and No to
// the GIF and PNG questions. What each type keeps:
//   PNG Yes, GIF Yes: the colours and the transparent set (inverting pixels are transparent),
//     and opaque pixels of the paper colour become transparent too; a GIF holds no partial
//     alpha: the soft edge becomes clear or opaque;
//   PNG No, GIF No, BMP of an icon: the masked pixels in the paper colour;
//   TIFF and TGA ask nothing and keep an alpha channel: an icon's masked pixels (inverting ones
//     too) are transparent, a 32-bit picture keeps its alpha;
//   a 32-bit picture keeps its alpha in PNG (Yes); PNG No and BMP get 24 bits, the clear
//     pixels in the paper colour.
// Optimize Palette gives a picture's table to the colours that show: these types write no icon
// mask, so a full table of the icon's own colours loses none of them to black for the mask.
TEST_F(RoadMatrixSave, PictureTypesKeepWhatTheyHold) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Matrix matrix("Save As picture");
  ASSERT_NO_FATAL_FAILURE(Dither(1));
  choice = Choice::Optimize;
  struct Target {
    const char* ext;
    int answer;  // mrYes, mrNo, 0: not asked
  };
  const Target targets[] = {{"png", mrYes}, {"png", mrNo}, {"gif", mrYes}, {"gif", mrNo},
                            {"bmp", 0},     {"tif", 0},    {"tga", 0}};
  const Fixture* fixtures[] = {&Mask16(), &Random254(), &Flat(), &Full16(), &Disc()};
  for (const Fixture* f : fixtures) {
    for (const Target& t : targets) {
      const std::string answer = t.answer == mrYes ? "Yes" : t.answer == mrNo ? "No" : "-";
      const std::string cell = std::string(".") + t.ext + " x " + answer + " x " + f->name;
      TChildForm* child = Open(*f);
      if (!child) {
        matrix.Failed(cell, "the fixture did not open in the editor");
        continue;
      }
      messages.defaultAnswer = t.answer ? t.answer : mrYes;
      child->doc.Modified = true;
      const std::string file = dir.File(f->name + "-" + answer + "." + t.ext);
      SaveAsInPictureSelector(*form, file);
      messages.defaultAnswer = mrYes;
      Close(child);
      if (!fs::exists(file)) {
        matrix.Failed(cell, "nothing written");
        continue;
      }
      // A TIFF or a TGA keeps transparent pixels in its alpha channel without a question.
      const bool clearKept = t.answer == mrYes || std::string(t.ext) == "tif" || std::string(t.ext) == "tga";
      const bool yes = t.answer == mrYes;
      matrix.Add({cell, file, "picture", [f, clearKept, yes, ext = std::string(t.ext)](const ReadFile& r) {
                    if (r.images.size() != 1) return std::string("not one image");
                    Keeps keeps;
                    keeps.transparency = clearKept;
                    keeps.paperClear = yes;
                    keeps.softAlpha = f == &Disc() && clearKept && ext != "gif";
                    if (f != &Disc()) return SameImage(f->images[0], r.images[0], keeps);
                    // The disc: its colours, where the type holds them.
                    if (keeps.softAlpha) return SameImage(f->images[0], r.images[0], keeps);
                    const ReadImage& i = r.images[0];
                    std::string problem = NoHiddenColour(i);
                    if (!clearKept) {
                      // 24 bits: the clear pixels in the paper colour; the disc opaque.
                      if (i.Pil(0, 0) != 0xFF808080u) problem += "; clear corner is " + Hex(i.Pil(0, 0));
                      if (i.Pil(24, 24) != (0xFF000000u | kDiscBlue)) problem += "; middle is " + Hex(i.Pil(24, 24));
                      return problem;
                    }
                    const std::string disc = DiscKept(i, false, false);
                    return disc;
                  }});
    }
  }
  matrix.Check(dir);
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
}

// Two GIF animations whose frames are small blocks of 16 colours (each with a table of its own)
// drawn over a first frame of two: with disposal "none" every block stays, so the frames show
// 18, 33, 48 and 63 colours; with disposal "background" each block is cleared before the next,
// drawn over the same place, so every frame shows the first frame's two colours beside its
// block's 16. Pillow and ImageMagick compose both alike (a cleared block left uncovered is
// where they part: one fills the background colour, the other leaves it clear).
const char* const kComposedGifs = R"PY(import os, subprocess, sys
from PIL import Image
D = sys.argv[1]
base = Image.new("RGB", (40, 40), (240, 240, 240))
base.paste((20, 40, 160), (0, 0, 20, 40))
base.save(os.path.join(D, "base.png"))
for name, dispose in (("bgnd.gif", "Background"), ("none.gif", "None")):
    args = ["convert", "-delay", "10", "-dispose", "None", os.path.join(D, "base.png"), "-dispose", dispose]
    for k in range(4):
        b = Image.new("RGB", (12, 12))
        b.putdata([(200 - 10 * (x // 3 + 4 * (y // 3)), 30 + 50 * k, 10 * (x // 3 + 4 * (y // 3)) + k)
                   for y in range(12) for x in range(12)])
        b.save(os.path.join(D, "block%d.png" % k))
        at = (3 + 8 * k, 2 + 7 * k) if dispose == "None" else (14, 14)
        args += ["-page", "+%d+%d" % at, os.path.join(D, "block%d.png" % k)]
    subprocess.run(args + ["-loop", "0", os.path.join(D, name)], check=True, timeout=int(sys.argv[2]))
)PY";

// The pixel every "after a change" road paints in the first frame: a colour of the first
// frame's other half.
constexpr int kChangedX = 0, kChangedY = 0;
constexpr uint32_t kChangedTo = 0xF0F0F0;

class RoadMatrixComposedGif : public RoadMatrixSave {
 protected:
  // File > Save As in the "Enhanced Style" save selector, the name typed and Return pressed.
  void SaveAsInSaveSelector(const std::string& name) {
    SetFileChooserRunner([name](QDialog& d) {
      auto* save = dynamic_cast<TSaveSelectorDialog*>(&d);
      EXPECT_NE(save, nullptr);
      if (!save) return int(QDialog::Rejected);
      save->show();
      save->FName->setFocus();
      save->FName->selectAll();
      QTest::keyClicks(save->FName, QString::fromStdString(name));
      QTest::keyClick(save->FName, Qt::Key_Return);
      if (save->result() != QDialog::Accepted) save->reject();
      return save->result();
    });
    form->RunCommand("SaveAs1");
    QApplication::processEvents();
    SetFileChooserRunner(nullptr);
  }
  TChildForm* OpenFile(const std::string& file) {
    form->OpenImageFile(file, std::vector<int>(901, -1));
    QApplication::processEvents();
    auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
    return child && child->Caption().toStdString() == file ? child : nullptr;
  }
  // Paints the changed pixel in the first frame, as the pencil leaves it.
  static void Change(TChildForm& child) {
    child.doc.Canvas.SetPixel(kChangedX, kChangedY, 0xFF000000u | kChangedTo);
    child.doc.StoreCurrentImage();
    child.doc.Modified = true;
  }
  void MakeSources(Matrix& matrix, int crop);
  void SaveRoads(Matrix& matrix, const std::string& road, const std::string& name,
                 const std::function<TChildForm*()>& open);

  static constexpr const char* kSources[] = {"bgnd", "none"};
  // Pillow's frames of each source, filled in as the first cells are checked.
  std::shared_ptr<std::map<std::string, std::vector<Picture>>> frames_ =
      std::make_shared<std::map<std::string, std::vector<Picture>>>();
  int runs_ = 0;
};

// The composed frames as Pillow reads the source, each road's file against them: every frame
// in its own colours, none merged into another, in an icon's own bitmap as Pillow shows it,
// and a frame of more than 16 colours at 8 bits or more.
std::string SameFrames(const std::vector<Picture>& want, const ReadFile& r, bool changed) {
  if (want.empty()) return "the source was not read";
  if (r.images.size() != want.size())
    return std::to_string(r.images.size()) + " images, not " + std::to_string(want.size());
  std::string problems;
  for (size_t i = 0; i < want.size(); ++i) {
    Picture p = want[i];
    if (changed && i == 0) p.argb[size_t(kChangedY) * size_t(p.w) + kChangedX] = 0xFF000000u | kChangedTo;
    std::string problem = SameImage(p, r.images[i], Keeps{});
    const ReadImage& out = r.images[i];
    if (out.own && out.bpp < 8 && p.Colours() > (1 << out.bpp))
      problem = Both(problem, std::to_string(p.Colours()) + " colours written at " + std::to_string(out.bpp) + " bits");
    if (!problem.empty()) problems = Both(problems, "frame " + std::to_string(i + 1) + ": " + problem);
  }
  return problems;
}

// Makes the two GIFs and adds the cells of Pillow's reading of them, which keep the frames
// (cropped to `crop` pixels a side) for the cells after them.
void RoadMatrixComposedGif::MakeSources(Matrix& matrix, int crop) {
  WriteText(dir.File("gifs.py"), kComposedGifs);
  std::string out;
  ASSERT_EQ(RunCommand(PatienceTimeout() + "/usr/bin/python3 " + QuotedCommand(dir.File("gifs.py"), {}) + " '" +
                           dir.Path() + "' " + std::to_string(kTestPatienceMs / 1000) + " 2>&1",
                       &out),
            0)
      << out;
  for (const char* name : kSources)
    matrix.Add({std::string("Pillow's frames x ") + name, dir.File(std::string(name) + ".gif"), "frames",
                [frames = frames_, name = std::string(name), crop](const ReadFile& r) {
                  std::vector<Picture>& pictures = (*frames)[name];
                  int most = 0;
                  for (const ReadImage& i : r.images) {
                    Picture p;
                    p.w = std::min(i.w, crop), p.h = std::min(i.h, crop), p.bpp = 32;
                    for (int y = 0; y < p.h; ++y)
                      for (int x = 0; x < p.w; ++x) p.argb.push_back(i.Pil(x, y));
                    p.kind.assign(p.argb.size(), Px::Opaque);
                    most = std::max(most, p.Colours());
                    pictures.push_back(std::move(p));
                  }
                  // The roads are tried on the fixture only if it shows what they lost.
                  return r.images.size() == 5 && most > 16 ? std::string()
                                                           : "not five frames, one of more than 16 colours";
                }});
}

// Every save road of the animation `open` makes of `name`: Save As .ani, then Ctrl+S over it
// after a change; Save As .gif, then Ctrl+S over it after a change; Save As .ico, which an
// animation takes through the "Enhanced Style" selector, with each "Save Options" choice.
void RoadMatrixComposedGif::SaveRoads(Matrix& matrix, const std::string& road, const std::string& name,
                                      const std::function<TChildForm*()>& open) {
  const std::string stem = dir.File(name + "-" + std::to_string(++runs_));
  auto add = [&](const std::string& cell, const std::string& file, const std::string& kind, bool changed) {
    if (!fs::exists(file) || fs::file_size(file) == 0) return matrix.Failed(road + " x " + cell, "nothing written");
    matrix.Add({road + " x " + cell, file, kind, [frames = frames_, name, changed](const ReadFile& r) {
                  return SameFrames((*frames)[name], r, changed);
                }});
  };
  for (const char* ext : {".ani", ".gif"}) {
    TChildForm* child = open();
    if (!child) return matrix.Failed(road, "no animation was opened");
    child->doc.Modified = true;
    SaveAsInPictureSelector(*form, stem + ext);
    if (fs::exists(stem + ext)) {
      fs::copy_file(stem + ext, stem + ".as" + ext);
      const std::string kind = std::string(ext) == ".gif" ? "frames" : "ani";
      add(std::string("Save As ") + ext + " x " + name, stem + ".as" + ext, kind, false);
      Change(*child);
      SaveWithCtrlS(*child, stem + ext);
      add(std::string("Ctrl+S ") + ext + " after a change x " + name, stem + ext, kind, true);
    } else {
      matrix.Failed(road + " x Save As " + ext + " x " + name, "nothing written");
    }
    Close(child);
  }
  form->UseMFStyle = true;
  for (Choice c : {Choice::Optimize, Choice::IconPalette}) {
    choice = c;
    TChildForm* child = open();
    if (!child) return matrix.Failed(road, "no animation was opened");
    child->doc.Modified = true;
    const std::string file = stem + "-" + std::to_string(int(c)) + ".ico";
    SaveAsInSaveSelector(file);
    add(std::string("Save As .ico (Enhanced Style) x ") + ChoiceName(c) + " x " + name, file, "ico", false);
    Close(child);
  }
  form->UseMFStyle = false;
}

// The GIF read straight into an animation document, as a main window without the import
// window (and the test tools) read it.
TEST_F(RoadMatrixComposedGif, FramesKeepTheirComposedColoursOnEverySaveRoad) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("convert");
  Matrix matrix("Composed GIF");
  ASSERT_NO_FATAL_FAILURE(MakeSources(matrix, 1000));
  for (const char* name : kSources)
    SaveRoads(matrix, "read whole", name, [&] { return OpenFile(dir.File(std::string(name) + ".gif")); });
  matrix.Check(dir);
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
}

// File > Open of the GIF goes through the import window; its "Create an ANI icon" with 256
// colours makes the animation of every frame's 32 x 32 top left corner, which shows more than
// 16 colours in all but the first frame.
TEST_F(RoadMatrixComposedGif, TheImportWindowsAnimationKeepsTheComposedColours) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("convert");
  Matrix matrix("Composed GIF, import window");
  ASSERT_NO_FATAL_FAILURE(MakeSources(matrix, 32));
  InstallImportWindow(*form);
  for (const char* name : kSources)
    SaveRoads(matrix, "File > Open, ANI at 256 Colors", name, [&]() -> TChildForm* {
      const size_t before = form->DocumentWindows().size();
      TBitMapForm::SetRunner([](TBitMapForm& w) {
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText("32 x 32"));
        w.ComboBox1Change();
        w.ComboBox2->setCurrentIndex(2);  // 256 Colors
        w.SpeedButton1Click();
        return int(irCancel);
      });
      form->OpenImageFile(dir.File(std::string(name) + ".gif"), std::vector<int>(901, -1));
      QApplication::processEvents();
      TBitMapForm::SetRunner(nullptr);
      if (form->DocumentWindows().size() != before + 1) return nullptr;
      auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
      return child && child->doc.DocKind == dkAnimation && child->doc.ImageWidth() == 32 ? child : nullptr;
    });
  matrix.Check(dir);
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
}

}  // namespace
