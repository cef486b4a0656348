// The image filters of the effects dialog: "filter name=<filter>" and the filter's keys.

#include <sstream>
#include <string>
#include <vector>

#include "paint/color_separation.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

// Applies one named filter to the canvas and commits the result. Filter copies the canvas first,
// so routines that take a source read unchanged pixels while the canvas is overwritten. It then
// turns the name into its index in kImageFilters: the first eight filters are handled in its own
// switch, the next eight go to ConvolutionFilter and the rest to DistortFilter, which both pick
// again by name. KernelOf supplies the matrix for "convolve". All filters share one key table, so
// a key's range and fallback are set where a filter reads it.
ConvolutionKernel KernelOf(const StepArgs& a) {
  ConvolutionKernel k{};
  k[12] = 1;
  // With no kernel given, the single 1 at index 12 stands; a given list overwrites every entry,
  // that 1 included.
  if (a.Text("kernel").empty()) return k;
  std::stringstream list(a.Text("kernel"));
  std::string item;
  size_t n = 0;
  while (std::getline(list, item, ',')) {
    // Checked before the write, so a list that is too long stops here and does not run past the
    // array.
    if (n >= k.size()) a.Bad("kernel");
    // Each item is wrapped in a one-key StepArgs, so it gets the same integer parsing and range
    // check as an ordinary key and is reported under "kernel".
    k[n++] = StepArgs("filter", {{"kernel", item}}).Int("kernel", -65536, 65536);
  }
  if (n != k.size()) a.Bad("kernel");
  return k;
}

// src is taken by value, so a routine may change it without touching the copy held by Filter. The
// last branch is "separate", the only other name Filter sends here.
void ConvolutionFilter(TBitmap32& c, TBitmap32 src, const StepArgs& a) {
  const std::string& name = a.Text("name");
  if (name == "convolve") {
    c.Convolve(src, KernelOf(a), a.Int("divisor", -65536, 65536), a.Int("bias", -1024, 1024));
  } else if (name == "blur") {
    c.Blur(src, IntOr(a, "passes", 1, 1, 10), a.Int("region", 0, 4), a.Int("inset", 1, 100));
  } else if (name == "oil-paint") {
    c.OilPaint(src, a.Int("radius", 1, 10));
  } else if (name == "melt") {
    c.Melt(src, IntOr(a, "passes", 15, 1, 40));
  } else if (name == "motion") {
    TBitmap32 work(src);
    c.MotionBlur(src, work, IntOr(a, "amount", 2, 2, 50), IntOr(a, "angle", 45, 0, 360), IntOr(a, "kind", 0, 0, 2));
  } else if (name == "rotate") {
    c.RotateInto(src, c, IntOr(a, "angle", 0, -360, 360));
  } else if (name == "emboss-gray") {
    c.EmbossGray(src, a.Flag("copy-only"));
  } else {
    const int kind = IntOr(a, "kind", 1, 1, 25);
    // Leaves 1 to 6, 10 to 13 and 16 to 25: the first test drops 7, 8 and 9, the second 14 and 15.
    if ((kind > 6 && kind < 10) || (kind > 13 && kind < 16)) a.Bad("kind");
    // The separation reads a TBitmap, so the canvas is copied into one and the finished picture
    // assigned back over it.
    TBitmap picture;
    picture.Assign(c);
    c.Assign(*MakeColorSeparation(uint8_t(kind), a.Flag("in-color"), a.Flag("negative"), picture));
  }
}

// The distortions, mirror, tile maker, mosaic, curl and the lights. Centres default to the
// middle of the image and lights reach over the whole image.
void DistortFilter(TBitmap32& c, TBitmap32 src, const StepArgs& a) {
  const std::string& name = a.Text("name");
  const int w = c.Width(), h = c.Height();
  const int x = IntOr(a, "x", w / 2, -65535, 65535), y = IntOr(a, "y", h / 2, -65535, 65535);
  if (name == "whirlpool") {
    c.Whirlpool(src, IntOr(a, "amount", 10, 1, 30), a.Int("direction", 0, 1), x, y);
  } else if (name == "ripple") {
    // The area is given by its last pixel, not its size: a 100 x 50 image passes 0, 0, 99, 49.
    c.Ripple(src, IntOr(a, "amplitude", 6, 1, 100), IntOr(a, "wave-length", 6, 1, 200), float(a.Real("phase", 0, 360)),
             a.Flag("reflect"), {0, 0, w - 1, h - 1});
  } else if (name == "pinch") {
    // Degree and size are percentages turned into fractions: degree=25 gives 0.25 and the default
    // size gives 1.0. Dividing by 100.0 matters, as an integer division would make 25 into 0. Note
    // that x and y are not neighbours in the argument list.
    c.Pinch(src, x, a.Real("twist", -360, 360), a.Int("degree", -100, 100) / 100.0,
            IntOr(a, "size", 100, 1, 100) / 100.0, y);
  } else if (name == "fish-eye") {
    // The whole image is the dab under the lens.
    TBitmap32 work;
    // Amount is a real number here, so the empty key is tested by hand instead of through IntOr.
    c.FishEyeLens(c, work, a.Text("amount").empty() ? -100.0 : a.Real("amount", -1000, 1000));
  } else if (name == "mirror") {
    c.MirrorImage(a.Int("mode", 0, 7));
  } else if (name == "tile-maker") {
    c.MakeTile(src, IntOr(a, "amount", 125, 0, 255), a.Int("mode", 0, 3));
  } else if (name == "mosaic") {
    c.Mosaic(src, IntOr(a, "kind", 0, 0, 5), IntOr(a, "size", 10, 2, 20), IntOr(a, "amount", 255, 0, 255),
             a.Flag("random"), a.Flag("overlapping"), a.Color("color"));
  } else if (name == "curl-edges") {
    c.CurlEdges(src, a.Int("side", 0, 3), IntOr(a, "size", 100, 6, 250), IntOr(a, "amount", 255, 0, 255),
                a.Color("color"), a.Flag("keep-image"), a.Flag("shade"));
  } else if (name == "lighting") {
    TBitmap32 heights;
    c.ApplyLighting(heights, x, y, IntOr(a, "width", w, -65535, 65535), IntOr(a, "height", h, -65535, 65535),
                    IntOr(a, "amount", 0, 0, 100), 0, 0, w - 1, h - 1, a.Color("color"), a.Flag("flat"));
  } else {
    c.DrawGlare(src, a.Color("color"), x, y, IntOr(a, "size", w / 2, 0, 65535), IntOr(a, "rays", 64, 1, 4096),
                IntOr(a, "hue-spread", 32, 0, 360));
  }
}

// The image filters of the effects dialog.
const std::vector<std::string> kImageFilters = {
    "apply-texture", "brightness", "hue-saturation", "gamma",     "posterize", "solarize", "add-noise",
    "tint",          "convolve",   "blur",           "oil-paint", "melt",      "motion",   "rotate",
    "emboss-gray",   "separate",   "whirlpool",      "ripple",    "pinch",     "fish-eye", "mirror",
    "tile-maker",    "mosaic",     "curl-edges",     "lighting",  "glare"};

// An empty default marks a key whose fallback depends on the filter: amount becomes 10 for
// brightness, 30 for add-noise and 205 for posterize. A fixed default on a shared key has to fit
// the range of each filter reading it, as mode=0 does for both mirror (0 to 7) and tile-maker (0
// to 3).
std::vector<KeyDef> FilterKeys() {
  return {{"name", ""},
          {"texture", ""},
          {"amount", ""},
          {"red", "0"},
          {"green", "0"},
          {"blue", "0"},
          {"contrast", "0"},
          {"brightness", "0"},
          {"hue", "0"},
          {"saturation", "0"},
          {"lightness", "0"},
          {"channel", "-1"},
          {"gray-only", "0"},
          {"color", "#ff0000"},
          {"kernel", ""},
          {"divisor", "1"},
          {"bias", "0"},
          {"passes", ""},
          {"region", "0"},
          {"inset", "1"},
          {"radius", "1"},
          {"kind", ""},
          {"angle", ""},
          {"copy-only", "0"},
          {"in-color", "0"},
          {"negative", "0"},
          {"seed", "0"},
          // distortions and lights
          {"x", ""},
          {"y", ""},
          {"direction", "0"},
          {"amplitude", ""},
          {"wave-length", ""},
          {"phase", "2"},
          {"reflect", "0"},
          {"twist", "0"},
          {"degree", "0"},
          {"size", ""},
          {"mode", "0"},
          {"random", "0"},
          {"overlapping", "0"},
          {"side", "0"},
          {"keep-image", "0"},
          {"shade", "1"},
          {"width", ""},
          {"height", ""},
          {"flat", "0"},
          {"rays", ""},
          {"hue-spread", ""}};
}

void Filter(Sheet& s, const StepArgs& a) {
  TBitmap32& c = s.doc.Canvas;
  const TBitmap32 src(c);
  // The case numbers are positions in kImageFilters, so inserting or moving a name there means
  // renumbering the cases here.
  switch (a.Choice("name", kImageFilters)) {
    case 0:
      c.ApplyTexture(ReadPicture(a.Text("texture")));
      break;
    case 1: {
      // channel -1 is the dialog's "all channels"; 0, 1, 2 one of red, green, blue.
      const int ch = a.Int("channel", -1, 2);
      // The three flags select red, green and blue: -1 sets all three, 0 only the first, 1 only
      // the second and 2 only the third.
      c.AdjustBrightness(src, IntOr(a, "amount", 10, -255, 255), ch < 1, ch == -1 || ch == 1, ch == -1 || ch == 2);
      break;
    }
    case 2:
      c.AdjustHueSaturation(src, a.Int("hue", -180, 180), a.Int("saturation", -100, 100), a.Int("lightness", -100, 100),
                            a.Int("channel", -1, 2));
      break;
    case 3:
      c.GammaCorrect(src, a.Int("red", 0, 255), a.Int("green", 0, 255), a.Int("blue", 0, 255),
                     a.Int("contrast", -255, 255), a.Int("brightness", -255, 255));
      break;
    case 4:
      c.Posterize(uint8_t(IntOr(a, "amount", 205, 0, 255)));
      break;
    case 5:
      c.Solarize(IntOr(a, "amount", 125, 1, 255));
      break;
    case 6: {
      const TColor32 n = TColor32(IntOr(a, "amount", 30, 0, 255));
      // One strength is repeated in the three colour bytes: 30 is 0x1E and gives 0x1E1E1E. The
      // limit of 255 keeps it from spilling into the next byte.
      c.AddNoise((n << 16) | (n << 8) | n, a.Flag("gray-only"));
      break;
    }
    case 7:
      c.Tint(a.Color("color"));
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      ConvolutionFilter(c, src, a);
      break;
    default:
      // Takes indexes 16 to 25. A name added at the end of the list would also land here and,
      // without a branch of its own, be drawn as a glare.
      DistortFilter(c, src, a);
      break;
  }
  Commit(s);
}

const OpFamily kFilterOps({{"filter", FilterKeys(), Filter}});

}  // namespace
