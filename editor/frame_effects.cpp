/*
 * Applies a named effect to a document's frames, either by adding changed copies after the From
 * frame or by altering frames already there. RunFrameEffect bounds the settings, sets
 * doc.WorkFrame to the From frame and picks the branch. Most effects go through RunLoop, where
 * each new frame starts from the one before it; Merge and Scroll Text use ComposeLoop, where each
 * new frame starts from the same picture. Both loops use doc.WorkFrame as a cursor and leave their
 * last result in doc.Canvas. For Wipe there are only the starting values and a function that
 * stores one frame at a time.
 */
#include "editor/frame_effects.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "formats/ico_format.h"
#include "paint/colors.h"
#include "paint/effect_routines.h"
#include "paint/frame_ops.h"
#include "platform/random.h"

namespace {

// What happens to the alpha channel after a step. Left keeps whatever the effect wrote, Kept puts
// back the alpha from before it, and KeptPaper does that and then passes the canvas to
// PaperFillTransparent. Opaque writes 255 everywhere, and PaperAlpha writes the intensity of the
// paper colour as one alpha for the whole picture.
enum class Alpha { Left, Kept, KeptPaper, Opaque, PaperAlpha };

// Refers to the document, settings and environment without owning them, so it must not outlive the
// RunFrameEffect call that builds it. The number of rounds, n, already has its limits applied.
struct Loop {
  Document& doc;
  const TFrameEffectsSettings& s;
  const TFrameEffectEnvironment& env;
  int colorCode;
  int n;
  bool renumber = true;
};

// Keeps the colour and sets alpha to 0: 0xFF336699 becomes 0x00336699.
TColor32 TransparentPaper(TColor32 paper) { return paper & 0x00FFFFFFu; }

// A new frame after `after`, as NewMultiIcon makes it (the anchor's palette and delay), holding
// a copy of `image`.
tMultiRec* NewFrameAfter(Document& doc, tMultiRec* after, const TBitmap32& image, int colorCode) {
  // The picture passed in can be the anchor frame's own, so it is copied before the list is
  // touched.
  const TBitmap32 copy(image);
  tMultiRec* made = doc.NewMultiIcon(copy.Width(), copy.Height(), false, after, colorCode);
  made->Image.Assign(copy);
  made->Image.OnChange = nullptr;
  return made;
}

// The shared frame loop; op(k, canvas, source) works on the canvas, source being the work
// frame's image before the step.
void RunLoop(Loop& l, Alpha alpha, const std::function<void(int, TBitmap32&, const TBitmap32&)>& op) {
  Document& doc = l.doc;
  TBitmap32& canvas = doc.Canvas;
  for (int k = 1; k <= l.n; ++k) {
    tMultiRec* work = doc.WorkFrameRecord();
    if (!work) return;
    // A new frame copies the work frame and then becomes it, so the effect builds up: three Blur
    // frames are blurred once, twice and three times. With ExistingOnly each frame is changed from
    // its own picture.
    if (!l.s.ExistingOnly) {
      work = NewFrameAfter(doc, work, work->Image, l.colorCode);
      doc.WorkFrame = work;
    }
    canvas.Assign(work->Image);
    const TBitmap32 source(work->Image);
    TBitmap32 grey;
    if (alpha == Alpha::Kept || alpha == Alpha::KeptPaper) grey = AlphaToGrayscale(canvas);
    op(k, canvas, source);
    switch (alpha) {
      case Alpha::Kept:
      case Alpha::KeptPaper:
        IntensityToAlpha(canvas, grey);
        if (alpha == Alpha::KeptPaper) PaperFillTransparent(canvas, l.env.PaperColor);
        break;
      case Alpha::Opaque:
        SetAlphaEverywhere(canvas, 255);
        break;
      case Alpha::PaperAlpha:
        SetAlphaEverywhere(canvas, uint8_t(Intensity(l.env.PaperColor)));
        break;
      case Alpha::Left:
        break;
    }
    work->Image.Assign(canvas);
    work->Image.OnChange = nullptr;
    // At the last frame the cursor stays put; RunFrameEffect has already cut the number of rounds
    // so that none falls on it twice.
    if (l.s.ExistingOnly && work->Next) doc.WorkFrame = work->Next;
    if (l.renumber) doc.RenumberImages();
  }
}

// Mirrors a picture left to right or top to bottom, all four channels.
void Mirror(TBitmap32& b, bool horizontal) {
  const int w = b.Width(), h = b.Height();
  // Reading from the bitmap being written would pick up pixels already mirrored. In a row 4 wide,
  // column 3 must get the old column 0, which by then has been overwritten.
  const TBitmap32 src(b);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, horizontal ? src.Pixel(w - 1 - x, y) : src.Pixel(x, h - 1 - y));
}

void Dissolve(Loop& l) {
  Document& doc = l.doc;
  // The target: the To frame when it differs from From, else transparent paper.
  TBitmap32 target;
  const tMultiRec* to = l.s.From != l.s.To ? doc.Images.At(l.s.To - 1) : nullptr;
  if (to) {
    target.Assign(to->Image);
  } else {
    target.SetSize(doc.Canvas.Width(), doc.Canvas.Height());
    target.Clear(TransparentPaper(l.env.PaperColor));
  }
  // The count starts at two steps and grows by one step a frame. With n = 3 the step is 89 and the
  // counts are 178, 267 and 356.
  const float step = 356.0f / float(l.n + 1);
  float sum = 2 * 356.0f / float(l.n + 1);
  RunLoop(l, Alpha::Left, [&](int, TBitmap32& canvas, const TBitmap32&) {
    const int count = int(sum);
    sum += step;
    DissolvePixels(canvas, target, count, ProgramRandom());
  });
}

std::string JoinFolder(const std::string& dir, const std::string& file) {
  if (file.empty() || dir.empty() || std::filesystem::path(file).is_absolute()) return file;
  return (std::filesystem::path(dir) / file).string();
}

// Picture of the text for "Scroll Text", in the text colour over the background (left
// transparent when asked), drawn blended.
TBitmap32 TextPicture(const TFrameEffectsSettings& s, TBitmap32& canvas) {
  TBitmap32 t;
  canvas.SetFont(s.ScrollFont);
  t.SetFont(s.ScrollFont);
  const TSize size = canvas.MeasureText(s.ScrollText);
  if (size.cx <= 0 || size.cy <= 0) return t;
  t.SetSize(size.cx, size.cy);
  // The transparent background keeps its colour under alpha 0, because the loop below finds it
  // again by colour alone. Text in that same colour becomes see-through with it.
  const TColor32 back = s.ScrollTransparent ? (s.ScrollBackColor & 0x00FFFFFFu) : (s.ScrollBackColor | 0xFF000000u);
  t.Clear(back);
  t.DrawStyledText(0, 0, s.ScrollText, s.ScrollTextColor | 0xFF000000u, back, false);
  if (s.ScrollTransparent) {
    // What the text left at the background colour stays see-through.
    TColor32* p = t.Bits();
    for (int64_t i = 0, n = int64_t(t.Width()) * t.Height(); i < n; ++i)
      if ((p[i] & 0x00FFFFFFu) == (back & 0x00FFFFFFu)) p[i] = back;
  }
  t.DrawMode = dmBlend;
  return t;
}

// The loop of "Merge" and "Scroll Text": each frame starts from the From frame as it was (or
// is the existing frame), is composed by `compose` and stored. No renumbering between frames.
void ComposeLoop(Loop& l, const std::function<void(int, TBitmap32& frame)>& compose) {
  Document& doc = l.doc;
  tMultiRec* first = doc.WorkFrameRecord();
  if (!first) return;
  // Copied once before the loop, so each new frame is composed on the unaltered picture and not on
  // the previous result. New frames are still chained behind one another through WorkFrame, which
  // keeps them in order.
  const TBitmap32 from(first->Image);
  for (int k = 1; k <= l.n; ++k) {
    tMultiRec* work = doc.WorkFrameRecord();
    if (!work) return;
    if (!l.s.ExistingOnly) {
      work = NewFrameAfter(doc, work, from, l.colorCode);
      doc.WorkFrame = work;
    }
    TBitmap32 frame(work->Image);
    compose(k, frame);
    work->Image.Assign(frame);
    work->Image.OnChange = nullptr;
    doc.Canvas.Assign(frame);
    if (l.s.ExistingOnly && work->Next) doc.WorkFrame = work->Next;
  }
}

void Merge(Loop& l) {
  Document& doc = l.doc;
  std::error_code ec;
  if (l.s.MergeFile.empty() || !std::filesystem::is_regular_file(l.s.MergeFile, ec)) return;
  TImageDocument scratch(doc.Services());
  scratch.ReadImageIndex = -1;
  tMultiRec background;
  const TIconReadResult read = LoadIconFile(scratch, l.s.MergeFile, nullptr, &background);
  (void)read;
  const TBitmap32& b = background.Image;
  const tMultiRec* work = doc.WorkFrameRecord();
  // The background scrolls behind frames of its own size only.
  if (!work || b.Empty() || b.Width() != work->Image.Width() || b.Height() != work->Image.Height()) return;
  // The offset changes after drawing, so the first frame has the background at 0 and the run can
  // repeat without a jump. At width 32 and n = 5 the offsets are 0, 6, 12, 19 and 25: p keeps the
  // fractions of 6.4 and only the drawn position is cut.
  const double sx = double(b.Width()) / l.n, sy = double(b.Height()) / l.n;
  int ox = 0, oy = 0;
  double p = 0;
  ComposeLoop(l, [&](int, TBitmap32& frame) {
    TBitmap32 w(b.Width(), b.Height());
    TBitmap32 bg(b);
    bg.DrawMode = dmOpaque;
    bg.DrawToAt(w, ox, oy);
    switch (l.s.MergeDirection) {
      case 0:
        // A second copy fills the strip the first has left. With width 32 and ox 6 it goes to -26
        // and covers columns 0 to 5; the other directions do the same on their own side.
        bg.DrawToAt(w, ox - w.Width(), 0);
        p += sx;
        ox = int(std::trunc(p));
        break;
      case 1:
        bg.DrawToAt(w, w.Width() + ox, 0);
        p -= sx;
        ox = int(std::trunc(p));
        break;
      case 2:
        bg.DrawToAt(w, 0, oy - w.Height());
        p += sy;
        oy = int(std::trunc(p));
        break;
      case 3:
        bg.DrawToAt(w, 0, w.Height() + oy);
        p -= sy;
        oy = int(std::trunc(p));
        break;
      default:
        break;
    }
    TBitmap32 f(frame);
    f.DrawMode = dmBlend;
    f.DrawToAt(w, 0, 0);
    frame.Assign(w);
    frame.DrawMode = dmBlend;
  });
}

void ScrollText(Loop& l) {
  Document& doc = l.doc;
  const tMultiRec* work = doc.WorkFrameRecord();
  if (!work) return;
  const TBitmap32 t = TextPicture(l.s, doc.Canvas);
  if (t.Empty()) return;
  const std::vector<TPoint> at = ScrollTextPositions(l.s.ScrollDirection, l.n, t.Width(), t.Height(),
                                                     work->Image.Width(), work->Image.Height(), l.s.ScrollStart);
  ComposeLoop(l, [&](int k, TBitmap32& frame) { t.DrawToAt(frame, at[size_t(k - 1)].X, at[size_t(k - 1)].Y); });
}

void Reverse(Document& doc, int from, int to) {
  // From after To (or either outside the list) names no run: the list stays as it is.
  if (from < 1 || to > doc.ImageCount() || from >= to) return;
  // Each move takes the last frame of the run and puts it behind those already placed. For From 1
  // and To 4, A B C D becomes D A B C, then D C A B, then D C B A.
  for (int i = 0; i < to - from; ++i) doc.Images.Move(to - 1, from - 1 + i);
  doc.RenumberImages();
}

void FrameRange(Loop& l) {
  Document& doc = l.doc;
  const TFrameEffectsSettings& s = l.s;
  const TColor32 paper = TransparentPaper(l.env.PaperColor);
  for (int r = 1; r <= l.n; ++r) {
    switch (s.FrameRangeAction) {
      case 0: {
        // A round whose range is not wholly there, or that would leave no frame, does nothing.
        const int count = doc.ImageCount();
        if (s.From < 1 || s.To > count || s.From > s.To || s.To - s.From + 1 >= count) break;
        // The range is by position, so the next round removes the frames that moved up. Six frames
        // with From 2, To 3 and two rounds lose 2 and 3, then the former 4 and 5, leaving 1 and 6.
        doc.Images.RemoveUnless([&](const tMultiRec&, int i) { return i < s.From - 1 || i > s.To - 1; });
        doc.RenumberImages();
        break;
      }
      case 1:
      case 2: {
        tMultiRec* work = doc.WorkFrameRecord();
        if (!work) return;
        tMultiRec* made = NewFrameAfter(doc, work, work->Image, l.colorCode);
        if (s.FrameRangeAction == 1) made->Image.Clear(paper);
        doc.WorkFrame = made;
        doc.Canvas.Assign(made->Image);
        break;
      }
      case 3:
        // Both From and r count from 1, hence the 2: From 3 in round 1 is index 2.
        if (tMultiRec* f = doc.Images.At(s.From + r - 2)) f->Delay = s.FrameRangeDelay;
        break;
      case 4: {
        tMultiRec* work = doc.WorkFrameRecord();
        if (!work || work->Image.Empty()) return;
        ReplaceColor(work->Image, work->Image.Pixel(0, 0), paper);
        if (work->Next) doc.WorkFrame = work->Next;
        break;
      }
      default:
        return;
    }
  }
}

}  // namespace

// RunFrameEffect compares against these exact strings, so a name changed here must be changed
// there too.
const std::vector<std::string>& FrameEffectNames() {
  static const std::vector<std::string> names = {"Blur",        "Brightness", "Dissolve",    "Filters",   "Flash",
                                                 "Frame Range", "Merge",      "Motion",      "Pixelize",  "Reverse",
                                                 "Ripple",      "Rotate",     "Scroll Text", "Spotlight", "Spray",
                                                 "Texture",     "Tint",       "Wave",        "Whirlpool", "Wipe"};
  return names;
}

// Gives the top left corner of the text for each frame. The offset changes before it is used, so
// the first frame is already one step in. Sideways the steps add up to the text width, up and down
// to the canvas height. With tw 40, w 32 and n 4, direction 1 gives x = 22, 12, 2 and -8, where
// the text ends at the right edge; the default direction gives -30, -20, -10 and 0.
std::vector<TPoint> ScrollTextPositions(int direction, int n, int tw, int th, int w, int h, int start) {
  std::vector<TPoint> at;
  if (n < 1) return at;
  const double sx = double(tw) / n, sy = double(h) / n;
  double p = 0;
  for (int k = 1; k <= n; ++k) {
    switch (direction) {
      case 1:
        p -= sx;
        at.push_back({w + int(std::trunc(p)), start});
        break;
      case 2:
        p += sy;
        at.push_back({start, int(std::trunc(p)) - th});
        break;
      case 3:
        p -= sy;
        at.push_back({start, h + int(std::trunc(p))});
        break;
      default:
        p += sx;
        at.push_back({int(std::trunc(p)) - tw, start});
        break;
    }
  }
  return at;
}

// Reads a name, 25 kernel values, a divisor and a bias, separated by commas. The results are
// written only after all 27 numbers have passed, so on false the caller's values are untouched.
bool ParseFilterPreset(const std::string& line, ConvolutionKernel& kernel, int& divisor, int& bias) {
  std::stringstream in(line);
  std::string item;
  if (!std::getline(in, item, ',')) return false;  // the name
  std::vector<int> values;
  while (std::getline(in, item, ',')) {
    const size_t a = item.find_first_not_of(" \t\r\n"), b = item.find_last_not_of(" \t\r\n");
    if (a == std::string::npos) return false;
    const std::string t = item.substr(a, b - a + 1);
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    // Anything left at end means trailing text, as in 12a. On overflow strtol returns its extreme
    // value, which the bounds reject.
    if (*end != '\0' || v < -100000 || v > 100000) return false;
    values.push_back(int(v));
  }
  if (values.size() != 27) return false;
  std::copy(values.begin(), values.begin() + 25, kernel.begin());
  divisor = values[25];
  bias = values[26];
  return true;
}

bool RunFrameEffect(Document& doc, TFrameEffectsSettings s, const TFrameEffectEnvironment& env) {
  const int count = doc.ImageCount();
  if (count == 0) return false;
  s.From = std::clamp(s.From, 1, count);
  s.To = std::clamp(s.To, 1, count);
  s.Generate = std::max(1, s.Generate);
  // Only the frames from From to the end can be changed: with 5 frames and From 3, a Generate of
  // 10 becomes 3.
  if (s.ExistingOnly && s.Generate + s.From > count) s.Generate = count - s.From + 1;
  doc.Modified = true;
  doc.WorkFrame = doc.Images.At(s.From - 1);
  Loop l{doc, s, env, ColorCountOfDepthIndex(doc.DepthIndex), s.Generate};
  const std::string& e = s.Effect;
  if (e == "Blur") {
    RunLoop(l, Alpha::Left, [](int, TBitmap32& c, const TBitmap32&) {
      TBitmap32 src(c);
      c.Blur(src, 1, 0, 1);
    });
  } else if (e == "Brightness") {
    const int ch = s.BrightnessChannel;
    RunLoop(l, Alpha::KeptPaper, [&](int, TBitmap32& c, const TBitmap32& src) {
      c.AdjustBrightness(src, s.Brightness, ch == 0 || ch == 1, ch == 0 || ch == 2, ch == 0 || ch == 3);
    });
  } else if (e == "Dissolve") {
    Dissolve(l);
  } else if (e == "Filters") {
    ConvolutionKernel kernel{};
    int divisor = 1, bias = 0;
    // A line that cannot be parsed does not stop the loop; its frames are made or kept without a
    // change to the picture.
    const bool readable = ParseFilterPreset(s.FilterLine, kernel, divisor, bias);
    RunLoop(l, Alpha::Left, [&](int, TBitmap32& c, const TBitmap32& src) {
      if (readable) c.Convolve(src, kernel, divisor, bias);
    });
  } else if (e == "Flash") {
    RunLoop(l, Alpha::Kept, [](int, TBitmap32& c, const TBitmap32&) { InvertAll(c); });
  } else if (e == "Frame Range") {
    FrameRange(l);
  } else if (e == "Merge") {
    Merge(l);
  } else if (e == "Motion") {
    l.renumber = false;
    RunLoop(l, Alpha::Left, [&](int, TBitmap32& c, const TBitmap32& source) {
      TBitmap32 src(source), work;
      c.MotionBlur(src, work, s.MotionAmount, s.MotionAngle, s.MotionKind);
    });
  } else if (e == "Pixelize") {
    RunLoop(l, Alpha::Left, [&](int k, TBitmap32& c, const TBitmap32&) {
      if (s.PixelizeShape == 0)
        Pixelize(k + 1, c);
      else
        CircMosaic(k + 1, c, s.PixelizeShape == 1 ? MosaicKind::Circles : MosaicKind::Stars);
    });
  } else if (e == "Reverse") {
    Reverse(doc, s.From, s.To);
  } else if (e == "Ripple") {
    RunLoop(l, Alpha::PaperAlpha, [&](int, TBitmap32& c, const TBitmap32& src) {
      c.Ripple(src, s.RippleAmplitude, s.RippleWaveLength, float(s.RipplePhase), s.RippleReflect,
               TRect{0, 0, c.Width() - 1, c.Height() - 1});
    });
  } else if (e == "Rotate") {
    RunLoop(l, Alpha::Left, [&](int, TBitmap32& c, const TBitmap32& src) {
      // Modes 0 and 1 mirror, the others turn. New frames add up: three at 30 degrees stand at 30,
      // 60 and 90 from the original.
      if (s.RotateMode == 0 || s.RotateMode == 1) {
        c.Assign(src);
        Mirror(c, s.RotateMode == 0);
        return;
      }
      // The alpha turns with the picture: the mask is turned the same way and put back.
      TBitmap32 mask = AlphaToGrayscale(src), turnedMask(mask);
      turnedMask.RotateInto(mask, turnedMask, s.RotateDegrees);
      c.RotateInto(src, c, s.RotateDegrees);
      IntensityToAlpha(c, turnedMask);
    });
  } else if (e == "Scroll Text") {
    ScrollText(l);
  } else if (e == "Spotlight") {
    RunLoop(l, Alpha::Opaque, [&](int, TBitmap32& c, const TBitmap32& source) {
      if (s.Glare) {
        c.DrawGlare(source, s.LightColor, s.LightX, s.LightY, s.LightWidth, 64, 32);
      } else if (s.LightWidth > 0 && s.LightHeight > 0) {
        TBitmap32 src(source);
        c.ApplyLighting(src, s.LightX, s.LightY, s.LightWidth, s.LightHeight, 0, 0, 0, c.Width() - 1, c.Height() - 1,
                        s.LightColor, true);
      }
    });
  } else if (e == "Spray") {
    RunLoop(l, Alpha::Left, [&](int, TBitmap32& c, const TBitmap32&) { Spray(s.SprayAmount, c); });
  } else if (e == "Texture") {
    TBitmap32 local;
    TBitmap32& texture = env.Scratch ? *env.Scratch : local;
    const std::string file = JoinFolder(s.TextureDir, s.TextureFile);
    // Loaded once for all rounds. The result is remembered because the shared scratch bitmap may
    // still hold an earlier picture, which must not be used after a failed load.
    const bool loaded = !file.empty() && env.LoadPicture && env.LoadPicture(file, texture);
    RunLoop(l, Alpha::KeptPaper, [&](int, TBitmap32& c, const TBitmap32&) {
      if (loaded && !texture.Empty()) c.ApplyTexture(texture);
    });
  } else if (e == "Tint") {
    RunLoop(l, Alpha::KeptPaper, [&](int, TBitmap32& c, const TBitmap32&) { c.Tint(s.TintColor); });
  } else if (e == "Wave") {
    RunLoop(l, Alpha::Opaque, [&](int, TBitmap32& c, const TBitmap32&) {
      if (s.WaveDirection == 0) {
        SineLr(s.WaveAmplitude, c, float(s.WaveLength));
      } else if (s.WaveDirection == 1) {
        SineUD(s.WaveAmplitude, c, float(s.WaveLength));
      } else {
        const int a = std::min(s.WaveLength, c.Height()), b = std::min(s.WaveAmplitude, c.Width());
        SineBoth(a, b, c, s.WaveLength, s.WaveAmplitude);
      }
    });
    if (env.Scratch) env.Scratch->Assign(doc.Canvas);
  } else if (e == "Whirlpool") {
    RunLoop(l, Alpha::Left, [&](int, TBitmap32& c, const TBitmap32&) {
      TBitmap32 src(c);
      c.Whirlpool(src, s.WhirlStrength, s.WhirlCounterClockwise ? 1 : 0, s.WhirlX, s.WhirlY);
    });
  } else if (e == "Wipe") {
    // No frame is made here, though Modified and the work frame are set by now. WipeSetupOf
    // supplies the starting values and AddTransitionFrame stores each screen it is given.
    return true;
  } else {
    return false;
  }
  return true;
}

TWipeSetup WipeSetupOf(const Document& doc, const TFrameEffectsSettings& s, TColor32 paper) {
  TWipeSetup w;
  const int cw = doc.Canvas.Width();
  const int n = std::max(1, s.Generate);
  // Whole-number arithmetic throughout: a width of 32 and n = 4 give 8 * 90 / 32 = 22. More frames
  // than pixels would give 0, so 1 is the least.
  w.Step = cw > 0 ? std::max(1, (cw / n) * 90 / cw) : 1;
  w.Style = s.WipeStyle;
  w.Reverse = s.WipeReverse;
  w.Color = paper;
  w.Picture.Assign(doc.Canvas);
  SetAlphaEverywhere(w.Picture, 255);
  if (s.From != s.To)
    if (const tMultiRec* to = doc.Images.At(s.To - 1)) w.Background.Assign(to->Image);
  return w;
}

void AddTransitionFrame(Document& doc, const TBitmap32& screen, int colorCode) {
  tMultiRec* work = doc.WorkFrameRecord();
  if (!work) work = doc.Images.Tail();
  if (!work) return;
  // The transition shows its frames itself, over the canvas, and keeps running after the
  // effects button returns: the canvas goes on holding the current frame, so a frame step
  // taken meanwhile stores that frame back and not one of the transition's.
  const TBitmap32 canvas(doc.Canvas);
  tMultiRec* made = NewFrameAfter(doc, work, screen, colorCode);
  // The new frame becomes the anchor for the next call, so successive screens are stored in the
  // order they arrive.
  doc.WorkFrame = made;
  doc.Canvas.Assign(canvas);
}
