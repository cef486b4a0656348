// The shape and line tools through tess-paint, each checked by a small Python program that
// works out the expected picture on its own: the Border Polygon's corners, the kept curve on
// its cubic Bezier, a line's shadow, the transparent star, the gradient outline, the soft
// border rectangle; and the tools drawing what the shape steps of the same box draw.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <fstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

// Starts the program directly, with no shell, and waits until it ends or kTestPatienceMs runs out.
// A null out or err leaves that stream unread.
int Run(const QString& program, const QStringList& args, std::string* out, std::string* err) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(kTestPatienceMs);
  if (out) *out = p.readAllStandardOutput().toStdString();
  if (err) *err = p.readAllStandardError().toStdString();
  // exitCode() has a meaning only after a normal exit, so a crash is reported as -1, which both
  // callers treat as a failure like any other non-zero code.
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Runs tess-paint on a new image and gives the output file.
std::string Paint(const TempDir& dir, const std::string& name, const std::string& in,
                  const std::vector<std::string>& steps) {
  const std::string out = dir.File(name);
  QStringList args{QString::fromStdString(in), QString::fromStdString(out)};
  for (const std::string& s : steps) args << QString::fromStdString(s);
  std::string err;
  // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void. The
  // path is therefore returned after a failed run too, and the test goes on with the program's
  // error text in its report.
  EXPECT_EQ(Run(TESS_PAINT, args, nullptr, &err), 0) << err;
  return out;
}

// Runs a Python check (PIL at hand as Image, the files as argv[1:]); it prints "ok" or what
// went wrong.
std::string Check(const TempDir& dir, const std::string& program, const std::vector<std::string>& files) {
  const std::string script = dir.File("check.py");
  // The stream is a temporary that dies at the end of this statement, so the script is flushed and
  // closed before Python opens it. px converts to RGBA, so getpixel gives four components whatever
  // mode the picture was saved in.
  std::ofstream(script) << "import sys, math\nfrom PIL import Image\n"
                        << "def px(f):\n    return Image.open(f).convert('RGBA')\n"
                        << program << "\n";
  QStringList args{QString::fromStdString(script)};
  for (const std::string& f : files) args << QString::fromStdString(f);
  std::string out, err;
  const int code = Run("/usr/bin/python3", args, &out, &err);
  // On a failure the traceback takes the place of the answer, so the caller's comparison with
  // "ok\n" prints it. The newline there is the one Python's print adds.
  return code == 0 ? out : "exit " + std::to_string(code) + ": " + err;
}

// gtest builds a new fixture object for every test, so the tests do not share a directory. Within
// one test a repeated file name overwrites the earlier picture.
class ShapeToolsTessPaint : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_PROGRAM("/usr/bin/python3"); }
  TempDir dir;
};

// The half-axes are whole numbers: (53 - 4) / 2 gives 24 and (41 - 6) / 2 gives 17, so the centre
// is (28, 23). The first corner, at 90 degrees with y growing downwards, is (28, 40), one row
// above the release point's 41. The middle point 30,20 is a stop on the drag and must leave no
// trace.
TEST_F(ShapeToolsTessPaint, TheBorderPolygonJoinsItsCornersOnTheBoxsEllipse) {
  const std::string out =
      Paint(dir, "polygon.png", "new:60x50:#ffffffff",
            {"circle-tool variant=border-polygon hollow=1 polycount=7 points=4,6;30,20;53,41 color=#ff0000"});
  // The corners must be pure red. Elsewhere a painted pixel may lie up to 1.5 from the nearest
  // side, which leaves room for rounding, and a pixel exactly on a side must be painted. A fill,
  // ruled out by hollow=1, would show up as painted pixels far from the sides.
  EXPECT_EQ(Check(dir, R"(
im = px(sys.argv[1])
x1, y1, x2, y2 = 4, 6, 53, 41
rx, ry = int((x2 - x1) / 2), int((y2 - y1) / 2)
v = []
for i in range(7):
    a = math.radians(360 / 7 * i + 90)
    v.append((round(math.cos(a) * rx) + rx + x1, round(math.sin(a) * ry) + ry + y1))
def dist(p, a, b):
    (px_, py_), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    t = max(0, min(1, ((px_ - ax) * dx + (py_ - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(px_ - ax - t * dx, py_ - ay - t * dy)
bad = [c for c in v if im.getpixel(c)[:3] != (255, 0, 0)]
for x in range(im.width):
    for y in range(im.height):
        near = min(dist((x, y), v[i], v[(i + 1) % 7]) for i in range(7))
        red = im.getpixel((x, y))[:3] != (255, 255, 255)
        if red and near > 1.5 or not red and near < 0.01:
            bad.append((x, y))
print('ok' if not bad else bad[:8])
)",
                  {out}),
            "ok\n");
}

// The start and end of the drag are the curve's ends, and the two other corners of its box are the
// inner control points. Halfway, with weights 1/8, 3/8, 3/8 and 1/8, the curve is at (22.5, 17.5).
TEST_F(ShapeToolsTessPaint, AKeptCurveIsDrawnOnItsBezierWhenTheRunEnds) {
  const std::string out = Paint(dir, "curve.png", "new:50x40:#ffffffff",
                                {"line-tool variant=curved-line points=5,5;20,20;40,30 color=#0000ff"});
  // This checks both ways: no painted pixel strays from the curve, and the curve has no gaps. Gaps
  // are looked for at every 20th sample up to t = 0.95, since with n = 50 the last stamp is at
  // 0.98 and the end point itself need not be covered.
  EXPECT_EQ(Check(dir, R"(
im = px(sys.argv[1])
c = [(5, 5), (5, 30), (40, 5), (40, 30)]
def at(t):
    u = 1 - t
    w = (u ** 3, 3 * t * u * u, 3 * t * t * u, t ** 3)
    return (sum(w[i] * c[i][0] for i in range(4)), sum(w[i] * c[i][1] for i in range(4)))
curve = [at(k / 400) for k in range(401)]
painted = [(x, y) for x in range(im.width) for y in range(im.height) if im.getpixel((x, y))[:3] != (255, 255, 255)]
far = [p for p in painted if min(math.hypot(p[0] - q[0], p[1] - q[1]) for q in curve) > 1.5]
# The stamps follow the curve at every other of max(width, height) samples, the last at
# t = (n - 1) / n for an even n.
n = max(im.width, im.height)
gaps = [q for q in curve[:int(400 * (n - 1) / n) + 1:20] if min(math.hypot(p[0] - q[0], p[1] - q[1]) for p in painted) > 1.5]
print('ok' if painted and not far and not gaps else (len(painted), far[:5], gaps[:5]))
)",
                  {out}),
            "ok\n");
}

TEST_F(ShapeToolsTessPaint, ALowerRightShadowIsBlackAtAlphaFiftyUnderTheLine) {
  const std::string out = Paint(dir, "shadow.png", "new:50x30:#ffffffff",
                                {"line-tool points=5,10;40,10 shadow=5 shadow-offset=3 color=#ff0000"});
  // The shadow of (x, 10) is at (x + 3, 13). Black at alpha 50 over white gives 255 * (1 - 50 /
  // 255) = 205, with 2 allowed for rounding. Columns 8 to 37 keep clear of the line's ends at 5
  // and 40.
  EXPECT_EQ(Check(dir, R"(
im = px(sys.argv[1])
grey = round(255 * (1 - 50 / 255))
bad = []
for x in range(8, 38):
    if im.getpixel((x, 10)) != (255, 0, 0, 255): bad.append(('line', x, im.getpixel((x, 10))))
    r, g, b, a = im.getpixel((x + 3, 13))
    if max(abs(r - grey), abs(g - grey), abs(b - grey)) > 2 or a != 255: bad.append(('shadow', x, (r, g, b, a)))
    if im.getpixel((x, 16)) != (255, 255, 255, 255): bad.append(('below', x))
print('ok' if not bad else bad[:5])
)",
                  {out}),
            "ok\n");
}

TEST_F(ShapeToolsTessPaint, ATransparentStarCutsThePaperColourAtAlphaZero) {
  const std::string tool =
      Paint(dir, "cut.png", "new:40x40:#ffffffff",
            {"circle-tool variant=star transparent=left paper=#a0b0c0 sides=5 radius=40 points=3,3;36,36"});
  const std::string star = Paint(dir, "star.png", "new:40x40:#ffffffff",
                                 {"star x1=3 y1=3 x2=36 y2=36 sides=5 radius=40 color=#000000 color2=#000000"});
  // The black star is the mask: wherever it is not white, the cut must hold the paper's RGB, (160,
  // 176, 192), at alpha 0. All other pixels must be exactly opaque white. The n > 100 keeps a star
  // that drew nothing from passing.
  EXPECT_EQ(Check(dir, R"(
cut, star = px(sys.argv[1]), px(sys.argv[2])
bad, n = [], 0
for x in range(40):
    for y in range(40):
        inside = star.getpixel((x, y))[:3] != (255, 255, 255)
        n += inside
        want = (160, 176, 192, 0) if inside else (255, 255, 255, 255)
        if cut.getpixel((x, y)) != want: bad.append((x, y, cut.getpixel((x, y))))
print('ok' if n > 100 and not bad else (n, bad[:5]))
)",
                  {tool, star}),
            "ok\n");
}

TEST_F(ShapeToolsTessPaint, AGradientRectangleChangesOnlyItsOutline) {
  const std::string tool =
      Paint(dir, "gradient.png", "new:48x40:#ffffffff",
            {"rectangle-tool variant=gradient-rectangle width=3 gradient=1 color=#ff0000 color2=#0000ff "
             "points=6,5;40,33"});
  const std::string outline = Paint(dir, "outline.png", "new:48x40:#ffffffff",
                                    {"rect x1=6 y1=5 x2=40 y2=33 width=3 hollow=1 color=#ffffff color2=#000000"});
  // The black outline of the same box and width marks the pixels the gradient may touch. Asking
  // for more than two colours rules out a flat outline and a hard split into the two end colours.
  EXPECT_EQ(Check(dir, R"(
tool, ref = px(sys.argv[1]), px(sys.argv[2])
changed = [(x, y) for x in range(48) for y in range(40) if tool.getpixel((x, y)) != (255, 255, 255, 255)]
outside = [p for p in changed if ref.getpixel(p)[:3] == (255, 255, 255)]
colours = set(tool.getpixel(p) for p in changed)
print('ok' if len(changed) > 100 and not outside and len(colours) > 2 else (len(changed), outside[:5], len(colours)))
)",
                  {tool, outline}),
            "ok\n");
}

// With the settings of a fresh installation (no fill style chosen) the gradient outlines run
// from the left colour to the right one: every changed pixel is a mix of red and blue, and
// both ends of the ramp show.
TEST_F(ShapeToolsTessPaint, GradientOutlinesWithFreshSettingsRunFromTheLeftColourToTheRight) {
  for (const std::string step : {"rectangle-tool variant=gradient-rectangle points=5,5;30,30",
                                 "line-tool variant=gradient-line points=5,20;35,20"}) {
    SCOPED_TRACE(step);
    const std::string out =
        Paint(dir, "outline.png", "new:40x40:#ffffffff", {step + " width=3 color=#ff0000 color2=#0000ff"});
    // Red and blue must add up to about 255, so (128, 0, 127) passes, while an edge blended with
    // the white paper, such as (255, 128, 128), fails on its green. The default=0 lets an
    // unpainted picture give the diagnostic tuple and not an exception from max.
    EXPECT_EQ(Check(dir, R"(
im = px(sys.argv[1])
changed = [im.getpixel((x, y)) for x in range(40) for y in range(40) if im.getpixel((x, y)) != (255, 255, 255, 255)]
unmixed = [p for p in changed if p[1] != 0 or abs(p[0] + p[2] - 255) > 2 or p[3] != 255]
reddest = max((p[0] for p in changed), default=0)
bluest = max((p[2] for p in changed), default=0)
print('ok' if len(changed) > 60 and not unmixed and reddest > 200 and bluest > 200
      else (len(changed), unmixed[:5], reddest, bluest))
)",
                    {out}),
              "ok\n");
  }
}

TEST_F(ShapeToolsTessPaint, ASoftOnePixelBorderRectangleDrawsItsFourSidesNotADiagonal) {
  const std::string out =
      Paint(dir, "border.png", "new:40x30:#ffffffff",
            {"rectangle-tool variant=border-rectangle width=1 softness=100 hollow=1 points=5,5;30,22 color=#000000"});
  // The first eight points are the middles of the sides and the corners. The other three lie on
  // the line from (5, 5) to (30, 22), which at x = 12 is at y = 9.8, hence (12, 10). They must be
  // pure white, so even a faint trace of a diagonal fails.
  EXPECT_EQ(Check(dir, R"(
im = px(sys.argv[1])
dark = lambda p: im.getpixel(p)[0] < 128
sides = [(17, 5), (30, 13), (17, 22), (5, 13), (5, 5), (30, 22), (30, 5), (5, 22)]
missing = [p for p in sides if not dark(p)]
diagonal = [p for p in [(12, 10), (17, 13), (24, 18)] if im.getpixel(p) != (255, 255, 255, 255)]
print('ok' if not missing and not diagonal else (missing, diagonal))
)",
                  {out}),
            "ok\n");
}

// A rounded rectangle of width 1, hollow or filled, leaves no pixel transparent and draws its
// one-pixel outline all round: the dark pixels close a ring (the middle, reached through the
// others, never meets the picture's edge) that crosses the middle row and column twice.
TEST_F(ShapeToolsTessPaint, AOnePixelRoundedRectangleIsOutlinedAllRoundWithoutHoles) {
  for (const char* hollow : {"1", "0"}) {
    SCOPED_TRACE(std::string("hollow=") + hollow);
    const std::string out = Paint(dir, std::string("round") + hollow + ".png", "new:40x30:#ffffffff",
                                  {std::string("rectangle-tool variant=rounded-rectangle width=1 corner-radius=12 "
                                               "points=5,5;30,22 color=#000000 color2=#ffff00 hollow=") +
                                   hollow});
    // The search steps in four directions, so it cannot slip between two dark pixels that touch at
    // a corner, and a ring with diagonal steps counts as closed. Darkness is read from red, where
    // the yellow fill of hollow=0 is 255 like the white paper, so one test serves both passes.
    EXPECT_EQ(Check(dir, R"(
im = px(sys.argv[1])
w, h = im.size
holes = [(x, y) for y in range(h) for x in range(w) if im.getpixel((x, y))[3] != 255]
dark = lambda p: im.getpixel(p)[0] < 128
seen, todo, leaks = {(17, 13)}, [(17, 13)], False
while todo:
    x, y = todo.pop()
    if x in (0, w - 1) or y in (0, h - 1):
        leaks = True
        break
    for q in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
        if q not in seen and not dark(q):
            seen.add(q)
            todo.append(q)
row = [x for x in range(w) if dark((x, 13))]
column = [y for y in range(h) if dark((17, y))]
outside = [(x, y) for y in range(h) for x in range(w) if not (5 <= x <= 30 and 5 <= y <= 22) and dark((x, y))]
square = [p for p in [(5, 5), (30, 5), (5, 22), (30, 22)] if dark(p)]
print('ok' if not holes and not leaks and row == [5, 30] and column == [5, 22] and not outside and not square
      else (holes[:4], leaks, row, column, outside[:4], square))
)",
                    {out}),
              "ok\n");
  }
}

// The tools pass the release's fore and back colours where the shape steps take a band or
// button colour and a fill or face: the same box and colours give the same picture.
TEST_F(ShapeToolsTessPaint, FuzzyRectangleAnd3DShapesEqualTheShapeStepsOfTheSameBox) {
  const struct {
    std::string tool, shape;
  } cases[] = {
      {"rectangle-tool variant=fuzzy-rectangle fade=double width=4 color=#ff0000 color2=#0000ff points=4,4;30,22",
       "fuzzy-rectangle fade=double width=4 color=#0000ff color2=#ff0000 x1=4 y1=4 x2=30 y2=22"},
      {"rectangle-tool variant=3d-shapes style=3 width=2 color=#ff0000 color2=#00ff00 points=4,4;30,22",
       "3d-shapes style=3 width=2 color=#00ff00 color2=#ff0000 x1=4 y1=4 x2=30 y2=22"},
      {"rectangle-tool variant=3d-shapes style=13 width=2 color=#ff0000 color2=#00ff00 points=4,4;30,22",
       "3d-shapes style=13 width=2 color=#00ff00 color2=#ff0000 x1=4 y1=4 x2=30 y2=22"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const std::string a = Paint(dir, "tool.png", "new:36x28:#c0c0c0ff", {c.tool});
    const std::string b = Paint(dir, "shape.png", "new:36x28:#c0c0c0ff", {c.shape});
    // Two steps that drew nothing would also be equal, so more than 50 pixels must differ from the
    // grey ground, c0c0c0 being 192 in each channel.
    EXPECT_EQ(Check(dir, R"(
a, b = px(sys.argv[1]), px(sys.argv[2])
diff = [(x, y, a.getpixel((x, y)), b.getpixel((x, y))) for x in range(a.width) for y in range(a.height)
        if a.getpixel((x, y)) != b.getpixel((x, y))]
changed = sum(1 for p in a.getdata() if p != (192, 192, 192, 255))
print('ok' if not diff and changed > 50 else (len(diff), diff[:4], changed))
)",
                    {a, b}),
              "ok\n");
  }
}

}  // namespace
