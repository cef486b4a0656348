// The pages of the Tile submenu: tile maker, marbleize, mirror, mosaic, perspective, texture
// and mesh.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "effects/effect_pages.h"
#include "paint/effect_routines.h"
#include "paint/mesh_file.h"
#include "platform/folders.h"
#include "platform/numeric.h"

namespace {

using namespace effect_pages;

// The callback reads its values back under the names given to Bar and Choice. MakeTile gets the
// list index as it is, so moving an entry of combobox8 changes what it does.
Effect TileMaker() {
  Effect e;
  e.name = "Make Tile";
  e.page = "Tile Maker";
  e.number = 15;
  e.helpTopic = 3169;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Tile;
  e.parameters = {
      Bar("gaugebar1", "Intensity:", 0, 255, 125),
      Choice("combobox8", "",
             {"left to right", "top to bottom", "both with dominant center", "both with no dominant center"}, 2)};
  e.Preview = e.Apply =
      OnTarget([](EffectRun& r, TBitmap32& t) { r.engine->MakeTile(t, *r.S, r.Int("gaugebar1"), r.Int("combobox8")); });
  return e;
}

// The list index, 0 to 7, goes straight to MirrorImage, so an entry may be reworded but not moved.
Effect Mirror() {
  Effect e;
  e.name = "Mirror";
  e.number = 34;
  e.helpTopic = 3171;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Tile;
  e.parameters = {Choice("combobox5", "",
                         {"left to right", "right to left", "top to bottom", "bottom to top", "All using top left",
                          "All using top right", "All using bottom left", "All using bottom right"},
                         0)};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) { r.engine->MirrorImage(t, r.Int("combobox5")); });
  return e;
}

Effect Mosaic() {
  Effect e;
  e.name = "Mosaic";
  e.number = 18;
  e.helpTopic = 3172;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Tile;
  e.parameters = {
      Choice("combobox2", "", {"Circles", "Multi Sided Polygons", "Diamonds", "Squares", "Stars", "Rectangles"}, 0),
      Bar("gaugebar5", "Size:", 2, 20, 10), Bar("gaugebar4", "Intensity:", 0, 255, 255),
      Check("checkbox6", "Random", false), Check("checkbox7", "Overlapping", false)};
  // Swatch yields a group of parameters, so they are appended one by one; the callback reads the
  // colour under the name with "-color" added.
  for (P p : Swatch("mfshape3", kSilver)) e.parameters.push_back(p);
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    r.engine->Mosaic(t, *r.S, r.Int("combobox2"), r.Int("gaugebar5"), r.Int("gaugebar4"), r.Flag("checkbox6"),
                     r.Flag("checkbox7"), r.Color("mfshape3-color"));
  });
  return e;
}

// The picture squeezed into a trapezoid: row by row from the far margin to the near one, each
// row a span narrowed toward the focal point, sampled by a running sum of the column step.
// Rows outside the band and pixels outside each span stay black.
void MapPerspective(EffectRun& r, TBitmap32& t, const TBitmap32& s) {
  t.ClearToBlack();
  const int wt = t.Width(), ht = t.Height();
  // A 200 by 101 picture with focal point 50 and both margins 20 gives g = 50, right = 150, n =
  // 10, bottom = 90 and top = 20. The slope is 0.5, so row 20 spans x 40 to 160 and row 90 spans 5
  // to 195, and these 71 rows cover source rows 0 to 100.
  const int64_t g = Round((wt / 2) * r.Int("gaugebar7") / 100.0);
  const int64_t right = wt - g;
  const int64_t n = Round(((ht - 1) / 2) * r.Int("gaugebar9") / 100.0);
  const int64_t bottom = ht - n - 1;
  const int64_t top = Round((ht - 1) * r.Int("gaugebar8") / 100.0);
  // Nothing is mapped unless the band has height; that also keeps a one-row picture, whose
  // slope would divide by zero, black.
  if (bottom <= top || ht < 2) return;
  const double slope = double(g) / (ht - 1);
  const double vstep = double(ht - 1) / double(bottom - top);
  for (int64_t y = top; y <= bottom; ++y) {
    const int64_t sy = Round((y - top) * vstep);
    const int64_t x0 = Round(g - y * slope), x1 = Round(y * slope + right);
    const int64_t m = x1 - x0;
    // With focal point 100 and an even width, row 0 has x0 equal to x1; skipping such a span keeps
    // hstep from dividing by zero.
    if (m <= 0) continue;
    const double hstep = double(wt - 1) / double(m);
    double sum = 0;
    for (int64_t x = x0; x < x1; ++x) {
      // The sum is advanced before it is used, so after m steps the last pixel of the span reads
      // source column wt - 1.
      sum += hstep;
      const int64_t sx = Round(sum);
      if (x >= 0 && x < wt && y >= 0 && y < ht && sx >= 0 && sx < s.Width() && sy >= 0 && sy < s.Height())
        t.SetPixel(int(x), int(y), s.Pixel(int(sx), int(sy)));
    }
  }
}

// MapPerspective narrows toward the top row, so the other directions are made by turning the
// picture first. Index 3, "Bottom to Top", needs no turn; the clamp keeps other indexes inside the
// table.
int PerspectiveAngle(int direction) {
  static const int kAngles[4] = {90, 180, 270, 0};
  return kAngles[std::clamp(direction, 0, 3)];
}

// Turns a copy of R, maps it and turns the result back. P and S both take the turned picture,
// because MapPerspective clears P before it reads S. At angle 0, S is mapped as it stands.
void PerspectivePreview(EffectRun& r) {
  const int angle = PerspectiveAngle(r.Int("combobox7"));
  if (angle != 0) {
    TBitmap32 view;
    CopyAs24(view, *r.R);
    const TBitmap32 turned = r.engine->Rotate(view, angle);
    r.P->Assign(turned);
    r.S->Assign(turned);
  }
  MapPerspective(r, *r.P, *r.S);
  if (angle != 0) {
    TBitmap32 view;
    CopyAs24(view, *r.P);
    const TBitmap32 back = r.engine->Rotate(view, -angle);
    r.P->Assign(back);
    r.S->Assign(back);
  }
}

// Takes the steps of PerspectivePreview on the real picture. CurrentFromC has to come before the
// turn back, because that turn reads r.current. After a turn, C and S are refreshed so that all
// three hold the same picture.
void PerspectiveApply(EffectRun& r) {
  const int angle = PerspectiveAngle(r.Int("combobox7"));
  if (angle != 0) {
    const TBitmap32 turned = r.engine->Rotate(*r.current, angle);
    CopyAs24(*r.current, turned);
    r.C->Assign(*r.current);
    r.S->Assign(*r.current);
  }
  MapPerspective(r, *r.C, *r.S);
  CurrentFromC(r);
  if (angle != 0) {
    const TBitmap32 back = r.engine->Rotate(*r.current, -angle);
    CopyAs24(*r.current, back);
    r.C->Assign(*r.current);
    r.S->Assign(*r.current);
  }
}

Effect Perspective() {
  Effect e;
  e.name = "Perspective";
  e.number = 37;
  e.helpTopic = 3223;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Tile;
  e.parameters = {Choice("combobox7", "Perspective Direction:",
                         {"Left to Right", "Top to Bottom", "Right to Left", "Bottom to Top"}, 0),
                  Bar("gaugebar9", "Near Margin:", 1, 100, 1), Bar("gaugebar8", "Far Margin:", 1, 100, 1),
                  Bar("gaugebar7", "Focal Point:", 1, 100, 1)};
  e.Preview = PerspectivePreview;
  e.Apply = PerspectiveApply;
  return e;
}

// "Wood.bmp" passes; a name without an extension yields an empty string and fails. The cast is
// needed because toupper is undefined for negative char values.
bool IsBmpName(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".BMP";
}

// Without a chosen file the target stays as it is. Otherwise S is overwritten with the texture,
// stretched to the target's size through x or at the file's own size.
void TextureStep(EffectRun& r, TBitmap32& t) {
  const std::string& file = r.Text("listbox4");
  if (file.empty()) return;
  if (r.Flag("checkbox3")) {
    TBitmap32 x;
    x.LoadPictureFile(file);
    r.S->SetSize(t.Width(), t.Height());
    x.CopyRectTo(*r.S, r.S->BoundsRect(), true, x.BoundsRect());
  } else {
    r.S->LoadPictureFile(file);
  }
  r.engine->ApplyTexture(t, *r.S);
}

Effect Texture() {
  Effect e;
  e.name = "Texture";
  e.number = 41;
  e.helpTopic = 3226;
  e.menu = EffectMenu::Tile;
  e.parameters = {TextOf("edit4", "Texture folder"), TextOf("listbox4", "Texture"),
                  Check("checkbox3", "Stretch Texture to fit Image", false)};
  e.Preview = e.Apply = OnTarget(TextureStep);
  return e;
}

Effect Marbleize() {
  Effect e;
  e.name = "Marblize";
  e.page = "Marbleize";
  e.number = 33;
  e.helpTopic = 3170;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Tile;
  e.parameters = {Bar("trackbar5", "Turbulence:", 2, 100, 4), Bar("trackbar6", "Diffusion:", 2, 100, 4),
                  Bar("trackbar7", "Symmetry:", 2, 100, 90)};
  e.Preview = e.Apply = [](EffectRun& r) {
    // Turbulence and symmetry are scaled first, so the defaults 4 and 90 arrive as 40 and 180;
    // diffusion goes last, unscaled. Marble leaves its result in S, from where it is copied on.
    Marble(r.Int("trackbar5") * 10, r.Int("trackbar7") * 2, *r.S, float(r.Int("trackbar6")));
    if (r.preview) {
      r.P->Assign(*r.S);
    } else {
      r.C->Assign(*r.S);
      CurrentFromC(r);
    }
  };
  return e;
}

// The mesh file a name of the mesh list stands for: a path as it is, else the "<name>.msh"
// of the program folder, matched without regard to case.
std::string MeshFileOf(const std::string& name) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(name, ec)) return name;
  auto lower = [](std::string t) {
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  const std::string wanted = lower(name + ".msh");
  for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder(), ec))
    if (lower(entry.path().filename().string()) == wanted) return entry.path().string();
  return (std::filesystem::path(ProgramFolder()) / (name + ".msh")).string();
}

// In a preview, target and picture are the same bitmap, so the cells are built in one of their own
// before ComposeMesh changes the target. When applying, C is read, r.current is written and C is
// then copied from it.
void MeshStep(EffectRun& r) {
  TBitmap32& target = r.preview ? *r.P : *r.current;
  const TBitmap32& picture = r.preview ? *r.P : *r.C;
  TBitmap32 cells;
  const std::string& kind = r.Text("combobox10");
  if (kind == "Fuzzy Polygon") {
    // The table is static, shared by all runs, and seeded again before each use. The size slider
    // counts only here; mesh files are drawn without it.
    static FeaturePoints features;
    SeedFeaturePoints(features);
    cells = BuildPictureStatic(features, picture.Width(), picture.Height(), r.Int("gaugebar10"));
  } else {
    // A mesh that fails to load draws no cells: the picture itself then weights the colour.
    cells.Assign(picture);
    if (r.services && r.services->DrawMesh) {
      r.services->DrawMesh(MeshFileOf(kind), cells);
    } else {
      MeshData mesh;
      LoadMeshFile(MeshFileOf(kind), mesh);
      DrawCells(mesh, cells);
    }
  }
  ComposeMesh(target, cells, r.Color("mfshape7-color"));
  if (!r.preview) CopyAs24(*r.C, *r.current);
}

Effect Mesh() {
  Effect e;
  e.name = "Mesh";
  e.number = 42;
  e.helpTopic = 3228;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Tile;
  P kind = TextOf("combobox10", "Type of Mesh to place over image:");
  // MeshStep compares against this exact text; every other text is taken as the name of a mesh
  // file.
  kind.defaultText = "Fuzzy Polygon";
  e.parameters = {kind, Bar("gaugebar10", "Size of Mesh:", 10, 50, 50)};
  for (const P& p : Swatch("mfshape7", kSilver)) e.parameters.push_back(p);
  e.Preview = e.Apply = MeshStep;
  return e;
}

}  // namespace

// An empty or missing folder gives an empty list. The full paths are sorted because directory
// order is unspecified; the comparison is by character code, so "Wood.bmp" comes before
// "brick.bmp".
std::vector<std::string> TextureFilesOf(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (IsBmpName(entry.path())) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

void RegisterTileEffects(EffectRegistry& registry) {
  // The Tile submenu's order.
  for (Effect (*make)() : {TileMaker, Marbleize, Mirror, Mosaic, Perspective, Texture, Mesh}) registry.Register(make());
}
