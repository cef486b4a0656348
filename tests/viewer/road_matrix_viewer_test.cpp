// The road matrix's viewer road: a collection's export with "icons as cursors" writes each
// icon fixture as a cursor that keeps every pixel, with its hot spot at (0, 0), inside the image.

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

TEST(RoadMatrixViewer, ExportIconsAsCursorsKeepsThePixelsAndPutsTheHotSpotAtTheOrigin) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  ScriptedMessages messages;
  TempDir dir;
  Matrix matrix("viewer export");
  const Fixture* fixtures[] = {&Mask16(), &Full16(), &Random200(), &TwoImages(), &Disc()};
  // A collection behind a stand-in program (the viewer reads any file it is given).
  const std::string path = dir.File("viewer");
  WriteText(path, "PROGRAM");
  {
    BinaryFile file(path, BinaryFile::Mode::ReadWrite);
    CollectionWriter writer(file);
    for (const Fixture* f : fixtures) writer.AddEntry(f->name + ".ico", IconFile(*f));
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
  form.RunDialog = [](QDialog& d) {
    if (auto* options = dynamic_cast<TForm2*>(&d)) {
      options->SetMethod(1);  // icons as cursors
      options->CheckBox1->setChecked(true);
    }
    return int(QDialog::Accepted);
  };
  form.SpeedButton1Click();
  for (const Fixture* f : fixtures) {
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

}  // namespace
