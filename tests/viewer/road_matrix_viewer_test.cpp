// The road matrix's viewer roads: a collection's export with "icons as cursors" writes each
// icon fixture as a cursor that keeps every pixel, with its hot spot at (0, 0), inside the image;
// "cursors as icons" writes each cursor as an icon that keeps every pixel, whose entries give
// planes 1 and the real bit count where the cursor kept its hot spot.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <filesystem>

#include "formats/collection_file.h"
#include "platform/binary_file.h"
#include "platform/messages.h"
#include "tests/publish/road_matrix.h"
#include "tests/support/test_support.h"
#include "viewer/export_dialogs.h"
#include "viewer/viewer_form.h"

using namespace road_matrix;

namespace {

const std::vector<const Fixture*>& ViewerFixtures() {
  static const std::vector<const Fixture*> fixtures = {&Mask16(), &Full16(), &Random200(), &TwoImages(), &Disc()};
  return fixtures;
}

// The fixture as a cursor: its icon file typed 2, with hot spot (6,9) in every entry (the
// words an icon gives to planes and bit count).
std::vector<uint8_t> CursorFile(const Fixture& f) {
  std::vector<uint8_t> bytes = IconFile(f);
  bytes[2] = 2;
  for (size_t i = 0; i < f.images.size(); ++i) {
    const size_t entry = 6 + 16 * i;
    bytes[entry + 4] = 6, bytes[entry + 5] = 0, bytes[entry + 6] = 9, bytes[entry + 7] = 0;
  }
  return bytes;
}

// Exports every entry of a collection with the given method into dir/out.
void ExportCollection(const TempDir& dir, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                      int method) {
  // A collection behind a stand-in program (the viewer reads any file it is given).
  const std::string path = dir.File("viewer");
  WriteText(path, "PROGRAM");
  {
    BinaryFile file(path, BinaryFile::Mode::ReadWrite);
    CollectionWriter writer(file);
    for (const auto& [name, bytes] : entries) writer.AddEntry(name, bytes);
    CollectionTrailer trailer;
    trailer.Flags = cfExport;
    writer.Finish(trailer);
  }
  ViewerSkin skin;
  QImage colour(40, 40, QImage::Format_RGB32);
  colour.fill(QColor(10, 20, 30));
  skin.Pictures[0] = colour;
  TForm1 form(path, skin);
  form.SelectDirectory = [&](const QString&, QString& folder) {
    folder = QString::fromStdString(dir.File("out"));
    return true;
  };
  form.RunDialog = [method](QDialog& d) {
    if (auto* options = dynamic_cast<TForm2*>(&d)) {
      options->SetMethod(method);
      options->CheckBox1->setChecked(true);
    }
    return int(QDialog::Accepted);
  };
  form.SpeedButton1Click();
}

TEST(RoadMatrixViewer, ExportIconsAsCursorsKeepsThePixelsAndPutsTheHotSpotAtTheOrigin) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  ScriptedMessages messages;
  TempDir dir;
  Matrix matrix("viewer export");
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  for (const Fixture* f : ViewerFixtures()) entries.emplace_back(f->name + ".ico", IconFile(*f));
  ExportCollection(dir, entries, 1);  // icons as cursors
  for (const Fixture* f : ViewerFixtures()) {
    const std::string cell = "icons as cursors x " + f->name;
    const std::string file = dir.File("out/" + f->name + ".CUR");
    if (!std::filesystem::exists(file)) {
      matrix.Failed(cell, "nothing written");
      continue;
    }
    matrix.Add({cell, file, "cur", [f](const ReadFile& r) {
                  Keeps keeps;
                  keeps.softAlpha = true;
                  std::string p = SameFile(*f, r, keeps);
                  p = Both(p, HotSpotsAtOrigin(r));
                  return p;
                }});
  }
  matrix.Check(dir);
}

TEST(RoadMatrixViewer, ExportCursorsAsIconsKeepsThePixelsAndGivesPlanesAndBitCount) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  ScriptedMessages messages;
  TempDir dir;
  Matrix matrix("viewer export");
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  for (const Fixture* f : ViewerFixtures()) entries.emplace_back(f->name + ".cur", CursorFile(*f));
  ExportCollection(dir, entries, 2);  // cursors as icons
  for (const Fixture* f : ViewerFixtures()) {
    const std::string cell = "cursors as icons x " + f->name;
    const std::string file = dir.File("out/" + f->name + ".ICO");
    if (!std::filesystem::exists(file)) {
      matrix.Failed(cell, "nothing written");
      continue;
    }
    // Read as an icon, as every other program reads it: a 32-bit image keeps its soft alpha
    // only when its entry says 32 bits.
    matrix.Add({cell, file, "ico", [f](const ReadFile& r) {
                  Keeps keeps;
                  keeps.softAlpha = true;
                  return Both(SameFile(*f, r, keeps), IconEntriesGivePlanesAndBits(r));
                }});
  }
  matrix.Check(dir);
}

}  // namespace
