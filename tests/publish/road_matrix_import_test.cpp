// The road matrix's import window: a picture opened through File > Open into the import
// window, made into an icon with OK and with "+" (into an open document), taken whole with
// " Edit", and exported; with every colour count and with and without "Scale image to fit icon
// size". What each road made is saved through File > Save As (the picture file selector) and
// read back by Pillow and a parse of the icon's own bytes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "publish/bitmap_form.h"
#include "publish/publish_commands.h"
#include "tests/commands/save_road.h"
#include "tests/publish/main_with_documents.h"
#include "tests/publish/road_matrix.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace road_matrix;

namespace {

constexpr uint32_t kPaper = 0x808080;
const char* const kColourNames[] = {"2 Colors", "16 Colors", "256 Colors", "16.7 Million Colors", "16.7M (32 bit XP)"};

struct ImportRoads : ::testing::Test {
  TempDir dir;
  MainWithDocuments main{{}};
  TColor32 paper = 0;

  void SetUp() override {
    REQUIRE_PROGRAM("/usr/bin/python3");
    paper = Host().Tools().PaperColor;
    Host().Tools().PaperColor = 0xFF000000u | kPaper;
    main.SetUpPictureSaves(dir.Path(), 0xFF000000u | kPaper);
    main.form->TempDir = dir.File("temp");
    fs::create_directories(main.form->TempDir);
    ASSERT_NO_FATAL_FAILURE(WritePictures(dir, {{dir.File("disc.png"), &Disc().images[0]},
                                                {dir.File("flat.png"), &Flat().images[0]},
                                                {dir.File("r256.png"), &Random256().images[0]},
                                                {dir.File("r256.8bit.png"), &Random256().images[0]}}));
  }
  void TearDown() override {
    TBitMapForm::SetRunner(nullptr);
    Host().Tools().PaperColor = paper;
    for (DocumentWindow* d : main.form->DocumentWindows())
      if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
  }

  // Opens the picture with the script answering the import window: the active document after.
  TChildForm* Import(const std::string& file, std::function<int(TBitMapForm&)> script) {
    TChildForm* before = dynamic_cast<TChildForm*>(main.form->ActiveDocument());
    TBitMapForm::SetRunner(std::move(script));
    main.form->OpenImageFile(file, std::vector<int>(901, -1));
    QApplication::processEvents();
    TBitMapForm::SetRunner(nullptr);
    auto* now = dynamic_cast<TChildForm*>(main.form->ActiveDocument());
    return now == before ? nullptr : now;
  }
  void Activate(TChildForm& child) {
    for (QMdiSubWindow* sub : main.form->MDIArea()->subWindowList())
      if (sub->widget() == &child) main.form->MDIArea()->setActiveSubWindow(sub);
    QApplication::processEvents();
  }
  // Save As through the picture file selector; false when nothing was written.
  bool SaveAs(TChildForm& child, const std::string& file) {
    Activate(child);
    SaveAsInPictureSelector(*main.form, file);
    return fs::exists(file);
  }
  void Close(TChildForm* child) {
    child->doc.Modified = false;
    child->SetCloseAnswered(true);
    child->close();
    QApplication::processEvents();
  }
};

// The part of a fixture picture under a frame at (x, y).
Picture Crop(const Picture& p, int x0, int y0, int w, int h) {
  Picture out;
  out.w = w, out.h = h, out.bpp = p.bpp;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      out.argb.push_back(p.At(x0 + x, y0 + y));
      out.kind.push_back(p.KindAt(x0 + x, y0 + y));
    }
  return out;
}

// Every pixel one opaque colour (a flat picture reduced to fewer colours).
std::string Uniform(const ReadImage& i) {
  for (uint32_t c : i.pil)
    if (c != i.pil[0] || (c >> 24) != 255) return "not one opaque colour: " + Hex(i.pil[0]) + " and " + Hex(c);
  return "";
}

// OK with each colour count, scaled to the frame and not: the icon made keeps the picture as
// far as its colours go. 32 bit XP keeps the soft alpha; fewer colours put what the user saw as
// transparent under the mask; a flat picture stays flat under the scaling.
TEST_F(ImportRoads, OkMakesTheIconWithEachColourCountScaledAndNot) {
  Matrix matrix("import OK");
  for (int colours = 0; colours < 5; ++colours)
    for (bool scale : {true, false})
      for (const char* source : {"disc", "flat"}) {
        const std::string cell =
            std::string(kColourNames[colours]) + (scale ? " x scaled" : " x framed") + " x " + source;
        TChildForm* made = Import(dir.File(std::string(source) + ".png"), [&](TBitMapForm& w) {
          w.ComboBox1->setCurrentIndex(2);  // 32 x 32
          w.ComboBox1Change();
          w.ComboBox2->setCurrentIndex(colours);
          w.ComboBox2Change();
          w.SRCheckBox2->SetChecked(scale);
          w.SRCheckBox2Click();
          w.SetFramePos(8, 8);
          return int(irOk);
        });
        if (!made) {
          matrix.Failed(cell, "no document made");
          continue;
        }
        if (!made->doc.Modified) matrix.Failed(cell, "the new document is not marked changed (Close would not ask)");
        const std::string file = dir.File("ok-" + std::to_string(colours) + (scale ? "s-" : "f-") + source + ".ico");
        if (!SaveAs(*made, file)) {
          matrix.Failed(cell, "Save As wrote nothing");
          Close(made);
          continue;
        }
        Close(made);
        const bool disc = std::string(source) == "disc";
        matrix.Add({cell, file, "ico", [=](const ReadFile& r) -> std::string {
                      if (r.images.size() != 1) return "not one image";
                      const ReadImage& i = r.images[0];
                      if (i.w != 32 || i.h != 32) return "not 32 x 32";
                      if (!disc) return colours >= 2 ? StaysFlat(i) : Uniform(i);
                      if (scale) {
                        if (colours >= 2) return DiscKept(i, colours == 4, colours != 4);
                        return NoHiddenColour(i);
                      }
                      Keeps keeps;
                      keeps.colours = colours >= 2;
                      keeps.softAlpha = colours == 4;
                      return SameImage(Crop(Disc().images[0], 8, 8, 32, 32), i, keeps);
                    }});
      }
  matrix.Check(dir);
}

// "+" adds the framed part to an open icon the user has drawn on: the document is marked
// changed (Save offered, Close asks), its own image kept, the new one as OK makes it.
TEST_F(ImportRoads, PlusAddsToAnOpenIconAndMarksItChanged) {
  Matrix matrix("import +");
  const std::string icon = dir.File("b.ico");
  WriteBytes(icon, IconFile(Mask16()));
  for (int colours : {2, 3, 4}) {
    const std::string cell = std::string(kColourNames[colours]) + " x scaled x disc into mask16";
    main.form->OpenImageFile(icon, std::vector<int>(901, -1));
    QApplication::processEvents();
    auto* target = dynamic_cast<TChildForm*>(main.form->ActiveDocument());
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->Caption().toStdString(), icon);
    target->doc.Modified = true;  // a stroke drawn
    const std::string caption = target->Caption().toStdString();
    Import(dir.File("disc.png"), [&](TBitMapForm& w) {
      w.ComboBox1->setCurrentIndex(2);  // 32 x 32
      w.ComboBox1Change();
      w.ComboBox2->setCurrentIndex(colours);
      w.ComboBox2Change();
      w.SRCheckBox2->SetChecked(true);
      w.SRCheckBox2Click();
      for (int i = 1; i < w.ComboBox3->count(); ++i)
        if (w.ComboBox3->itemText(i).startsWith("b.ico")) w.ComboBox3->setCurrentIndex(i);
      w.SpeedButton2Click();
      return int(irCancel);
    });
    if (target->doc.ImageCount() != 2) {
      matrix.Failed(cell, "the image was not added");
      Close(target);
      continue;
    }
    Activate(*target);
    main.form->RefreshCommandStates();
    if (!target->doc.Modified || !main.form->MenuItem("Save1")->isEnabled())
      matrix.Failed(cell, "the document is not marked changed after \"+\" (Save not offered, Close would not ask)");
    const std::string file = dir.File("plus-" + std::to_string(colours) + ".ico");
    if (!SaveAs(*target, file)) {
      matrix.Failed(cell, "Save As wrote nothing");
      Close(target);
      continue;
    }
    Close(target);
    matrix.Add({cell, file, "ico", [colours](const ReadFile& r) -> std::string {
                  if (r.images.size() != 2) return std::to_string(r.images.size()) + " images, not 2";
                  // The file lists its images by size.
                  const bool smallFirst = r.images[0].w == 16;
                  std::string problem = SameImage(Mask16().images[0], r.images[smallFirst ? 0 : 1], Keeps{});
                  if (!problem.empty()) return "the icon's own image: " + problem;
                  problem = DiscKept(r.images[smallFirst ? 1 : 0], colours == 4, colours != 4);
                  return problem.empty() ? "" : "the added image: " + problem;
                }});
  }
  matrix.Check(dir);
}

// " Edit" takes the whole picture; Save As to the picture types with Yes and No. The disc keeps
// its soft alpha in a PNG; a GIF (no partial alpha) keeps its clear set on Yes; No shows the
// paper colour where the picture is clear, never the colour it hides. A 256-colour picture's
// transparent GIF writes 255 colours, one entry going to the transparent pixels: only the
// nearest two of the picture's colours merge.
TEST_F(ImportRoads, EditThenSaveAsKeepsWhatEachTypeHolds) {
  Matrix matrix("import Edit, Save As");
  struct Target {
    const char* ext;
    int answer;
  };
  const Target targets[] = {{"png", mrYes}, {"png", mrNo}, {"gif", mrYes}, {"gif", mrNo},
                            {"bmp", 0},     {"tif", 0},    {"tga", 0},     {"ico", 0}};
  for (const char* source : {"disc", "r256", "r256.8bit"}) {
    for (const Target& t : targets) {
      const std::string answer = t.answer == mrYes ? "Yes" : t.answer == mrNo ? "No" : "-";
      const std::string cell = std::string(".") + t.ext + " x " + answer + " x " + source;
      TChildForm* made = Import(dir.File(std::string(source) + ".png"), [](TBitMapForm&) { return int(irEdit); });
      if (!made) {
        matrix.Failed(cell, "no document made");
        continue;
      }
      main.messages.defaultAnswer = t.answer ? t.answer : mrYes;
      const std::string file = dir.File(std::string("edit-") + source + "-" + answer + "." + t.ext);
      const bool written = SaveAs(*made, file);
      main.messages.defaultAnswer = mrYes;
      Close(made);
      if (!written) {
        matrix.Failed(cell, "Save As wrote nothing");
        continue;
      }
      const std::string ext = t.ext;
      const bool disc = std::string(source) == "disc";
      const bool yes = t.answer == mrYes;
      matrix.Add({cell, file, ext == "ico" ? "ico" : "picture", [=](const ReadFile& r) -> std::string {
                    if (r.images.size() != 1) return "not one image";
                    const ReadImage& i = r.images[0];
                    const Picture& src = disc ? Disc().images[0] : Random256().images[0];
                    if (!disc) {
                      // A 256-colour document (the palette picture's) written transparent, as a
                      // GIF or a paletted PNG, has one entry for the transparent pixels.
                      const bool table = std::string(source) == "r256.8bit";
                      if (yes && (ext == "gif" || table)) {
                        // One entry goes to the transparent pixels: 255 colours are written, and
                        // only the nearest two of the picture's may merge into one of them.
                        int kept = 0;
                        std::set<uint32_t> written;
                        for (size_t k = 0; k < src.argb.size(); ++k) {
                          kept += i.pil[k] == src.argb[k];  // pixels
                          written.insert(i.pil[k]);
                        }
                        if (kept < 1024 - 8 || written.size() != 255)
                          return std::to_string(1024 - kept) + " pixels changed, " + std::to_string(written.size()) +
                                 " colours written; 255 fit";
                        return "";
                      }
                      return SameImage(src, i, Keeps{});
                    }
                    // The disc: soft alpha where the type holds it (PNG, TIFF, TGA, ICO).
                    const bool alpha = (ext == "png" && yes) || ext == "tif" || ext == "tga" || ext == "ico";
                    if (alpha) {
                      Keeps keeps;
                      keeps.softAlpha = true;
                      return SameImage(src, i, keeps);
                    }
                    if (ext == "gif" && yes) return DiscKept(i, false, false);
                    // No transparency: the paper colour where the disc is clear.
                    std::string problem = NoHiddenColour(i);
                    if (i.Pil(0, 0) != (0xFF000000u | kPaper)) problem += "; clear corner is " + Hex(i.Pil(0, 0));
                    if (i.Pil(24, 24) != (0xFF000000u | kDiscBlue)) problem += "; middle is " + Hex(i.Pil(24, 24));
                    return problem;
                  }});
    }
  }
  matrix.Check(dir);
}

// The import window's own Export with each colour count and Yes and No: Yes keeps the clear
// set transparent; No and the types without transparency show the paper colour there, never
// the colour the clear pixels hide, which the window never showed. A TIFF keeps the clear set
// transparent in its alpha at every colour count, as Save As writes it, and an icon under its
// mask. Every type the window writes that Pillow reads is here; a JPEG near the colours.
TEST_F(ImportRoads, ExportShowsNoHiddenColour) {
  Matrix matrix("import Export");
  struct Pending {
    std::string cell, file, ext;
    int colours;
    bool yes;
  };
  std::vector<Pending> pending;
  Import(dir.File("disc.png"), [&](TBitMapForm& w) {
    for (int colours : {2, 3, 4})
      for (const char* ext : {"gif", "png", "bmp", "dib", "rle", "pcx", "jpg", "tga", "tif", "ico"})
        for (bool yes : {true, false}) {
          const bool asked = std::string(ext) == "gif" || std::string(ext) == "png";
          if (!asked && !yes) continue;
          const std::string file =
              dir.File("export-" + std::to_string(colours) + (yes ? "y." : "n.") + std::string(ext));
          w.ChooseExportFile = [file] { return file; };
          w.Ask = [yes](const std::string&, const std::string&) { return yes; };
          w.ComboBox2->setCurrentIndex(colours);
          w.ComboBox2Change();
          w.BitBtn5Click();
          pending.push_back({std::string(kColourNames[colours]) + " x ." + ext + " x " +
                                 (asked ? (yes ? "Yes" : "No") : "-") + " x disc",
                             file, ext, colours, yes && asked});
        }
    return int(irCancel);
  });
  for (const Pending& p : pending) {
    if (!fs::exists(p.file)) {
      matrix.Failed(p.cell, "nothing written");
      continue;
    }
    const bool icon = p.ext == "ico";
    matrix.Add({p.cell, p.file, icon ? "ico" : "picture", [p, icon](const ReadFile& r) -> std::string {
                  if (r.images.empty()) return "no image";
                  const ReadImage& i = r.images[0];
                  const uint32_t corner = i.Pil(0, 0);
                  if (p.ext == "jpg") {
                    // Lossy: the paper colour and the disc's blue, near enough.
                    const auto near = [](uint32_t got, uint32_t want) {
                      for (int shift : {0, 8, 16})
                        if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 12) return false;
                      return (got >> 24) == 255;
                    };
                    std::string problem;
                    if (!near(corner, kPaper)) problem += "clear corner is " + Hex(corner) + ", not the paper colour";
                    if (!near(i.Pil(24, 24), kDiscBlue)) problem += "; middle is " + Hex(i.Pil(24, 24));
                    return problem;
                  }
                  std::string problem = NoHiddenColour(i);
                  if (p.yes || p.ext == "tif" || icon) {
                    if ((corner >> 24) != 0) problem += "; clear corner not transparent: " + Hex(corner);
                  } else if (corner != (0xFF000000u | kPaper)) {
                    problem += "; clear corner is " + Hex(corner) + "/" + std::to_string(corner >> 24) +
                               ", not the paper colour";
                  }
                  if (p.colours >= 2 && i.Pil(24, 24) != (0xFF000000u | kDiscBlue))
                    problem += "; middle is " + Hex(i.Pil(24, 24));
                  return problem;
                }});
  }
  matrix.Check(dir);
}

}  // namespace
