// The writers against outside readers: grey, paletted, RGBA, transparent and composed
// animation pictures, made by Pillow and ImageMagick, are written by tess-roundtrip to every
// type it writes and read back by Pillow, ImageMagick and icotool (icons, cursors and the icons
// of animated cursors), then compared with Pillow's reading of the picture written. What a type
// cannot hold is pinned in each cell's rule (and listed in the README); every other difference
// is a fault of ours. One Python run makes the pictures and reads all the files, so the whole
// matrix costs seconds.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

const char* const kPython = "/usr/bin/python3";

// Makes the pictures in DIR, writes each with TOOL and prints one line a cell:
// "cell EXT KIND READER BAD WORST NOTE" (BAD pixels that break the cell's rule, WORST the
// largest channel difference among them).
const char* const kMatrixScript = R"PY(import io, os, struct, subprocess, sys
from PIL import Image

TOOL, DIR = sys.argv[1], sys.argv[2]
LIMIT = int(sys.argv[3]) if len(sys.argv) > 3 else 300
W = H = 16


def run(args, **kw):
    # Every child gets a limit; subprocess kills it when the limit passes.
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=LIMIT, **kw)


def path(name):
    return os.path.join(DIR, name)


def rgba_of(im):
    return list(im.convert("RGBA").getdata())


# The pictures, written by Pillow; each kind's expected frames are Pillow's reading of them.
def make_inputs():
    kinds = {}
    # 16 greys, saved 4-bit by ImageMagick (Pillow writes no 4-bit grey).
    g = Image.new("L", (W, H))
    g.putdata([17 * ((x + y) % 16) for y in range(H) for x in range(W)])
    g.save(path("g16.png"))
    r = run(["convert", path("g16.png"), "-colorspace", "Gray", "-type", "Grayscale", "-depth", "4", "-define",
             "tiff:photometric=min-is-black", path("grey16.tif")])
    assert r.returncode == 0, r.stdout
    kinds["grey16"] = path("grey16.tif")
    g = Image.new("L", (W, H))
    g.putdata(list(range(256)))
    g.save(path("grey256.png"))
    kinds["grey256"] = path("grey256.png")
    p = Image.new("P", (W, H))
    pal = []
    for i in range(40):
        pal += [(i * 53) % 256, (i * 97 + 30) % 256, (i * 151 + 60) % 256]
    p.putpalette(pal)
    p.putdata([(x // 2 + 8 * (y // 4)) % 40 for y in range(H) for x in range(W)])
    p.save(path("palette.png"))
    kinds["palette"] = path("palette.png")
    a = Image.new("RGBA", (W, H))
    a.putdata([((x * 16) % 256, (y * 16) % 256, 128, (x * 17 + y) % 256) for y in range(H) for x in range(W)])
    a.save(path("rgba.png"))
    kinds["rgba"] = path("rgba.png")
    t = Image.new("RGBA", (W, H))
    t.putdata([(0, 0, 0, 0) if (x - 8) ** 2 + (y - 8) ** 2 > 40 else ((x * 16) % 256, 40, (y * 16) % 256, 255)
               for y in range(H) for x in range(W)])
    t.save(path("transparent.png"))
    kinds["transparent"] = path("transparent.png")
    # An animation of 16 colours whose second and third frames, 8 x 8 blocks of 8 colours each
    # drawn over the first (ImageMagick gives each block a table of its own), show 20.
    base = Image.new("RGB", (W, H))
    base.putdata([(16 * (x // 4 + 4 * (y // 4)), 200, 90) for y in range(H) for x in range(W)])
    base.save(path("base.png"))
    args = ["convert", "-dispose", "none", "-delay", "10", path("base.png")]
    for k in (1, 2):
        b = Image.new("RGB", (8, 8))
        b.putdata([(255, 40 * k + (x // 2) * 10, 60 * (y // 4)) for y in range(8) for x in range(8)])
        b.save(path("block%d.png" % k))
        args += ["-page", "+4+4", path("block%d.png" % k)]
    r = run(args + ["-loop", "0", path("anim.gif")])
    assert r.returncode == 0, r.stdout
    kinds["animation"] = path("anim.gif")
    return kinds


def expected_frames(file):
    im = Image.open(file)
    out = []
    for i in range(getattr(im, "n_frames", 1)):
        im.seek(i)
        out.append(rgba_of(im))
    return out


def ani_icons(data):
    # The icon chunks of a RIFF ACON file, in order.
    icons, pos = [], 12
    def walk(start, end):
        p = start
        while p + 8 <= end:
            tag, size = data[p:p + 4], struct.unpack("<I", data[p + 4:p + 8])[0]
            if tag == b"LIST":
                walk(p + 12, p + 8 + size)
            elif tag == b"icon":
                icons.append(data[p + 8:p + 8 + size])
            p += 8 + size + (size & 1)
    walk(12, len(data))
    return icons


def ico_frames(data):
    # The images in the file's order (Pillow's icon reader sorts them by size and depth), each
    # given to Pillow as an icon file of its own. Pillow takes a cursor's images too once the
    # type says icon: the directory's hot spot words are not what it reads the images by.
    out = []
    for i in range(struct.unpack("<H", data[4:6])[0]):
        entry = bytearray(data[6 + 16 * i:22 + 16 * i])
        size, offset = struct.unpack("<II", entry[8:16])
        entry[12:16] = struct.pack("<I", 22)
        one = b"\0\0\1\0\1\0" + bytes(entry) + data[offset:offset + size]
        out.append(rgba_of(Image.open(io.BytesIO(one))))
    return out


def read_pil(file, ext):
    if ext == "ani":
        out = []
        for icon in ani_icons(open(file, "rb").read()):
            out += ico_frames(icon)
        return out
    if ext in ("ico", "cur"):
        return ico_frames(open(file, "rb").read())
    return expected_frames(file)


def read_magick(file, ext):
    # ImageMagick leaves a bottom-up TGA's rows as stored and says so in its orientation.
    args = ["convert", file] + (["-coalesce"] if ext == "gif" else []) + ["-auto-orient", "-depth", "8", "rgba:-"]
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=LIMIT)
    if r.returncode != 0:
        raise RuntimeError(r.stderr.decode(errors="replace").strip())
    b = r.stdout
    n = W * H * 4
    return [[tuple(b[i + 4 * k:i + 4 * k + 4]) for k in range(W * H)] for i in range(0, len(b), n)]


def read_icotool(file, ext):
    blobs = ani_icons(open(file, "rb").read()) if ext == "ani" else [open(file, "rb").read()]
    out = []
    for n, blob in enumerate(blobs):
        one = path("icotool_%d.%s" % (n, "cur" if ext == "cur" else "ico"))
        open(one, "wb").write(blob)
        listing = run(["icotool", "-l", one]).stdout.decode().splitlines()
        for index in range(1, len(listing) + 1):
            png = path("icotool_%d_%d.png" % (n, index))
            r = run(["icotool", "-x", "--index=%d" % index, "-o", png, one])
            if r.returncode != 0:
                raise RuntimeError(r.stdout.decode(errors="replace").strip())
            out.append(rgba_of(Image.open(png)))
    return out


def nearer_of_black_and_white(c):
    r, g, b, a = c
    return (0, 0, 0, 255) if r * r + g * g + b * b <= (255 - r) ** 2 + (255 - g) ** 2 + (255 - b) ** 2 else (255, 255, 255, 255)


# What a type holds, and so how its reading is compared with the picture written:
#  exact   every pixel; transparent ones by alpha alone
#  opaque  no alpha: every pixel comes back opaque, the shown ones in their colours; what a
#          clear pixel hides is not compared
#  keyed   one transparent colour: clear pixels stay clear, opaque ones keep their colours, a
#          soft edge may go either way
#  mask    icons below 32 bits: as keyed
#  bw      two colours: each shown pixel black or white, whichever is nearer; clear ones white
#  two     two colours of the picture's own reduction, the darker black: every pixel opaque
#          black or white
#  grey    grey levels only
#  lossy   JPEG: no alpha, colours within a mean error
def compare(rule, want, got, tol=0):
    bad, worst = 0, 0
    for w, g in zip(want, got):
        d = max(abs(w[i] - g[i]) for i in range(3))
        if rule == "exact":
            ok = w[3] == g[3] and (w[3] == 0 or d <= tol)
        elif rule == "opaque":
            ok = g[3] == 255 and (w[3] == 0 or d <= tol)
        elif rule == "keyed":
            ok = (w[3] == 0 and g[3] == 0) or (w[3] == 255 and g[3] == 255 and d <= tol) or (0 < w[3] < 255)
        elif rule == "bw":
            # Alpha 1 marks a pixel that inverts the screen: it shows no colour of its own.
            e = nearer_of_black_and_white(w) if w[3] > 1 else (255, 255, 255, 255)
            ok = tuple(g) == e
            d = max(abs(e[i] - g[i]) for i in range(3))
        elif rule == "two":
            ok = tuple(g) in ((0, 0, 0, 255), (255, 255, 255, 255))
        elif rule == "grey":
            lum = (w[0] * 299 + w[1] * 587 + w[2] * 114) / 1000
            d = max(abs(lum - g[i]) for i in range(3))
            ok = g[3] == 255 and (w[3] == 0 or d <= tol + 0.5)
        if not ok:
            bad += 1
            worst = max(worst, d)
    return bad, worst


def lossy(want, got, tol):
    shown = [(w, g) for w, g in zip(want, got) if w[3] == 255]
    err = sum(abs(w[i] - g[i]) for w, g in shown for i in range(3)) / max(1, 3 * len(shown))
    return (0 if err <= tol else len(shown)), round(err)


# Each cell: writer extension, picture kind, reader, rule, tolerance, frames (all or first).
CELLS = [c.split(":") for c in sys.argv[4].split(",")]
kinds = make_inputs()
expected, written = {}, {}
for ext, kind, reader, rule, tol, frames in CELLS:
    src = kinds[kind]
    if kind not in expected:
        expected[kind] = expected_frames(src)
    out = path("written_%s.%s" % (kind, ext))
    if out not in written:
        r = run([TOOL, src, out])
        written[out] = r.stdout.decode(errors="replace").strip().replace(" ", "_") if r.returncode else ""
    name = "cell %s %s %s" % (ext, kind, reader)
    if written[out]:
        print(name, 1, 0, "write:" + written[out])
        continue
    want = expected[kind] if frames == "all" else expected[kind][:1]
    try:
        got = {"pil": read_pil, "magick": read_magick, "icotool": read_icotool}[reader](out, ext)
    except Exception as e:
        print(name, 1, 0, "read:" + str(e).replace(" ", "_")[:200])
        continue
    if len(got) != len(want):
        print(name, 1, 0, "%d_frames_not_%d" % (len(got), len(want)))
        continue
    bad, worst = 0, 0
    for w, g in zip(want, got):
        b, d = lossy(w, g, int(tol)) if rule == "lossy" else compare(rule, w, g, int(tol))
        bad, worst = bad + b, max(worst, d)
    print(name, bad, worst, "compared")
)PY";

struct TWriter {
  const char* ext;
  const char* rule;  // see the script's rules
  int tolerance;
  const char* frames;  // "all" when the type holds every image, else "first"
  std::vector<const char*> readers;
};

// What each type holds. Pinned limits, and where a reader cannot judge:
// - PCX, PPM, PGM, PBM, XBM, WBMP, JPEG hold no alpha; PGM only grey (within a level of
//   Pillow's own grey), PBM, XBM and WBMP only black and white; JPEG only roughly.
// - PBM takes the two colours of the picture's own reduction, the darker black; XBM and WBMP
//   the nearer of black and white.
// - GIF and XPM hold one transparent colour: a soft edge goes either way.
// - Only GIF and the icon types hold more than one image; the others write the first frame.
// - Pillow reads no XBM that begins with a comment (ours do) and no XPM of more than one
//   character a pixel, nor any WBMP: ImageMagick judges those.
const std::vector<TWriter> kWriters = {
    {"png", "exact", 0, "first", {"pil", "magick"}},  {"gif", "keyed", 0, "all", {"pil", "magick"}},
    {"tif", "exact", 0, "first", {"pil", "magick"}},  {"tga", "exact", 0, "first", {"pil", "magick"}},
    {"bmp", "exact", 0, "first", {"pil", "magick"}},  {"pcx", "opaque", 0, "first", {"pil", "magick"}},
    {"ppm", "opaque", 0, "first", {"pil", "magick"}}, {"pgm", "grey", 1, "first", {"pil", "magick"}},
    {"pbm", "two", 0, "first", {"pil", "magick"}},    {"xbm", "bw", 0, "first", {"magick"}},
    {"wbmp", "bw", 0, "first", {"magick"}},           {"xpm", "keyed", 0, "first", {"magick"}},
    {"jpg", "lossy", 24, "first", {"pil", "magick"}}, {"ico", "exact", 0, "all", {"pil", "icotool"}},
    {"cur", "exact", 0, "all", {"pil", "icotool"}},   {"ani", "exact", 0, "all", {"pil", "icotool"}},
};

const std::vector<std::string> kKinds = {"grey16", "grey256", "palette", "rgba", "transparent", "animation"};

// Pillow reads the fourth byte of a 32-bit BMP as padding: it judges only the colours there.
// Of a 32-bit bitmap in an icon (cursors write them) it reads the AND mask alone, so it judges
// clear and opaque pixels, not soft ones.
std::string RuleOf(const TWriter& w, const std::string& kind, const std::string& reader) {
  const std::string ext = w.ext;
  if (ext == "bmp" && reader == "pil" && (kind == "rgba" || kind == "transparent")) return "opaque";
  if ((ext == "cur" || ext == "ani") && reader == "pil" && kind == "rgba") return "keyed";
  return w.rule;
}

TEST(OutsideWriterMatrix, EveryWriterReadsBackAsOutsideReadersSeeIt) {
  REQUIRE_PROGRAM(kPython);
  REQUIRE_PROGRAM("convert");
  REQUIRE_PROGRAM("icotool");
  TempDir dir;
  WriteText(dir.File("matrix.py"), kMatrixScript);
  std::string cells;
  size_t expected = 0;
  for (const std::string& kind : kKinds)
    for (const TWriter& w : kWriters)
      for (const char* reader : w.readers) {
        cells += std::string(cells.empty() ? "" : ",") + w.ext + ":" + kind + ":" + reader + ":" +
                 RuleOf(w, kind, reader) + ":" + std::to_string(w.tolerance) + ":" + w.frames;
        ++expected;
      }
  std::string out;
  const int code = RunCommand(PatienceTimeout() + kPython + " " + QuotedCommand(dir.File("matrix.py"), {}) + " " +
                                  QuotedCommand(TESS_ROUNDTRIP, {}) + " '" + dir.Path() + "' " +
                                  std::to_string(kTestPatienceMs / 1000) + " '" + cells + "' 2>&1",
                              &out);
  ASSERT_EQ(code, 0) << out;
  std::istringstream lines(out);
  size_t seen = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string cell, ext, kind, reader, note;
    int bad = -1, worst = 0;
    words >> cell >> ext >> kind >> reader >> bad >> worst >> note;
    ASSERT_EQ(cell, "cell") << line;
    ++seen;
    EXPECT_EQ(bad, 0) << ext << " of the " << kind << " picture, read by " << reader << ": " << bad
                      << " pixels differ, by up to " << worst << " (" << note << ")";
  }
  EXPECT_EQ(seen, expected) << out;
}

}  // namespace
