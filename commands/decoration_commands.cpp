#include "commands/decoration_commands.h"

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "paint/blend.h"
#include "paint/layer_geometry.h"
#include "shell/main_form.h"

namespace {

constexpr TColor32 kTransparentWhite = 0x00FFFFFF;

// Where a layer lands on the canvas: its offset from the image's corner (as a distance to
// subtract) and its drawn size. A zoomed layer is already in image pixels.
struct Placement {
  int dx = 0, dy = 0, width = 0, height = 0;
};

Placement PlaceLayer(const DecorationLayer& layer, float viewX, float viewY) {
  const TFloatRect& r = layer.location;
  Placement p;
  if (layer.zoom > 1) {
    p.dx = -TruncI(r.Left);
    p.dy = -TruncI(r.Top);
  } else {
    p.dx = TruncI(double(viewX) - r.Left);
    p.dy = TruncI(double(viewY) - r.Top);
  }
  p.width = TruncI(double(r.Right) - r.Left);
  p.height = TruncI(double(r.Bottom) - r.Top);
  return p;
}

// The image layer drawn over the canvas at its place, with its intensity as master alpha.
void DrawIconLayer(TBitmap32& canvas, const DecorationLayer& icon, int intensity, float viewX, float viewY,
                   int zoomOfOther) {
  if (icon.bitmap.Empty()) return;
  const int ox = zoomOfOther > 1 ? 0 : TruncI(viewX), oy = zoomOfOther > 1 ? 0 : TruncI(viewY);
  const int left = TruncI(icon.location.Left) - ox, top = TruncI(icon.location.Top) - oy;
  TBitmap32 drawn(icon.bitmap);
  drawn.SetDrawMode(dmBlend);
  drawn.SetMasterAlpha(uint32_t(std::clamp(intensity, 0, 255)));
  drawn.StretchWholeTo(canvas, {left, top, left + canvas.Width(), top + canvas.Height()});
}

// On a 32-bit image the icon goes onto clear paper, so each of its pixels is what it was, its
// alpha scaled by the intensity: the blend above would have made a partly transparent pixel
// opaque, mixed with the paper. Only an icon drawn at its own size maps pixel for pixel.
void KeepIconAlpha(TBitmap32& canvas, const DecorationLayer& icon, int intensity, float viewX, float viewY,
                   int zoomOfOther) {
  if (icon.bitmap.Empty() || icon.bitmap.Width() != canvas.Width() || icon.bitmap.Height() != canvas.Height()) return;
  const int ox = zoomOfOther > 1 ? 0 : TruncI(viewX), oy = zoomOfOther > 1 ? 0 : TruncI(viewY);
  const int left = TruncI(icon.location.Left) - ox, top = TruncI(icon.location.Top) - oy;
  const int m = std::clamp(intensity, 0, 255);
  for (int y = 0; y < canvas.Height(); ++y) {
    const int sy = y - top;
    if (sy < 0 || sy >= icon.bitmap.Height()) continue;
    for (int x = 0; x < canvas.Width(); ++x) {
      const int sx = x - left;
      if (sx < 0 || sx >= icon.bitmap.Width()) continue;
      const TColor32 p = icon.bitmap.Pixel(sx, sy);
      const uint32_t a = MulDiv255(AlphaOf(p), uint32_t(m));
      if (a != 0) canvas.SetPixel(x, y, (p & 0x00FFFFFFu) | (a << 24));
    }
  }
}

void CommitCanvas(TChildForm& child) {
  child.PushUndo();
  child.StoreCurrentImage();
  child.RepaintView();
  child.doc.Modified = true;
  child.ApplyToolChange();
  child.UpdateUndoButtons();
}

// The document window's activation handling stays quiet while a dialog is up, also when the
// dialog throws.
struct FocusSyncOff {
  TChildForm& c;
  explicit FocusSyncOff(TChildForm& child) : c(child) { c.SkipFocusSync = true; }
  ~FocusSyncOff() { c.SkipFocusSync = false; }
};

// The pixel as it shows on the paper, opaque.
TColor32 OverPaper(TColor32 c, TColor32 paper) {
  const int a = AlphaOf(c);
  auto mix = [a](int over, int under) { return uint8_t((over * a + under * (255 - a) + 127) / 255); };
  return MakeColor32(mix(RedOf(c), RedOf(paper)), mix(GreenOf(c), GreenOf(paper)), mix(BlueOf(c), BlueOf(paper)));
}

}  // namespace

TBitmap32 DoubleSizeShadowPicture(const TBitmap32& image) {
  const int w = image.Width(), h = image.Height();
  TBitmap32 out(2 * w, 2 * h);
  out.Clear(kTransparentWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.SetPixel(x + w / 2, y + h / 2, image.Pixel(x, y));
  return out;
}

TBitmap32 TransparentPicture(int width, int height) {
  TBitmap32 out(std::max(0, width), std::max(0, height));
  out.Clear(kTransparentWhite);
  return out;
}

void ComposeShadow(TBitmap32& canvas, const ShadowAnswer& answer, bool depth32, TColor32 paper) {
  const TColor32 clearPaper = paper & 0x00FFFFFFu;
  canvas.Clear(clearPaper);
  const Placement at = PlaceLayer(answer.shadow, answer.viewX, answer.viewY);
  // The silhouette in the shadow colour at its drawn size: the layer's alpha, stretched.
  TBitmap32 shade;
  if (at.width > 0 && at.height > 0 && !answer.shadow.bitmap.Empty()) {
    const TBitmap32& src = answer.shadow.bitmap;
    shade.SetSize(src.Width(), src.Height());
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x)
        shade.SetPixel(x, y, (answer.color & 0x00FFFFFFu) | (src.Pixel(x, y) & 0xFF000000u));
  }
  const TRect shadowRect{-at.dx, -at.dy, -at.dx + at.width, -at.dy + at.height};
  TBitmap32 behind;  // 32-bit: the shadow kept apart, filled in under transparent pixels last
  if (depth32) {
    behind.SetSize(canvas.Width(), canvas.Height());
    behind.Clear(clearPaper);
    if (!shade.Empty()) shade.StretchWholeTo(behind, shadowRect);
  } else if (!shade.Empty()) {
    shade.StretchWholeTo(canvas, shadowRect);
  }
  DrawIconLayer(canvas, answer.icon, answer.iconIntensity, answer.viewX, answer.viewY, answer.shadow.zoom);
  if (depth32) KeepIconAlpha(canvas, answer.icon, answer.iconIntensity, answer.viewX, answer.viewY, answer.shadow.zoom);
  for (int y = 0; y < canvas.Height(); ++y) {
    TColor32* row = canvas.ScanLine(y);
    for (int x = 0; x < canvas.Width(); ++x) {
      if (depth32 && AlphaOf(row[x]) == 0) {
        const TColor32 a = behind.Pixel(x, y) & 0xFF000000u;
        if (a != 0) row[x] = (answer.color & 0x00FFFFFFu) | a;
      }
      if (!depth32) {
        // An image without alpha keeps only a mask, which would show every faint shadow pixel
        // as a solid one. Each pixel shows as the preview shows it, on the paper, where the
        // shadow is at least half there, and is transparent elsewhere.
        const uint8_t a = AlphaOf(row[x]);
        if (a != 0 && a != 255) row[x] = a >= 128 ? OverPaper(row[x], paper) : clearPaper;
        continue;
      }
      // Alpha 1 marks screen-inverting pixels in this program's icons; a shadow pixel is not one.
      if (AlphaOf(row[x]) == 1) row[x] = (row[x] & 0x00FFFFFFu) | 0x02000000u;
    }
  }
}

void ComposeBackground(TBitmap32& canvas, const BackgroundAnswer& answer, TColor32 paper) {
  canvas.Clear(paper & 0x00FFFFFFu);
  const Placement at = PlaceLayer(answer.background, answer.viewX, answer.viewY);
  if (at.width > 0 && at.height > 0 && !answer.background.bitmap.Empty()) {
    TBitmap32 drawn(answer.background.bitmap);
    drawn.SetDrawMode(dmBlend);
    drawn.SetMasterAlpha(255);
    drawn.StretchWholeTo(canvas, {-at.dx, -at.dy, -at.dx + at.width, -at.dy + at.height});
  }
  DrawIconLayer(canvas, answer.icon, answer.iconIntensity, answer.viewX, answer.viewY, answer.background.zoom);
}

bool DoShadow(TDocumentCommands& commands, const ShadowDialogOpener& open) {
  TChildForm* child = commands.ActiveChild();
  if (!child || !open) return false;
  const TBitmap32 before(child->doc.Canvas);
  const TColor32 paper = Host().Tools().PaperColor;
  std::optional<ShadowAnswer> answer;
  {
    FocusSyncOff quiet(*child);
    answer = open({&before, paper});
  }
  if (!answer || commands.ActiveChild() != child) return false;
  ComposeShadow(child->doc.Canvas, *answer, child->doc.DepthIndex == 4, paper);
  CommitCanvas(*child);
  return true;
}

bool DoBackground(TDocumentCommands& commands, const BackgroundDialogOpener& open) {
  TChildForm* child = commands.ActiveChild();
  if (!child || !open) return false;
  const TBitmap32 before(child->doc.Canvas);
  const TColor32 paper = Host().Tools().PaperColor;
  std::optional<BackgroundAnswer> answer;
  {
    FocusSyncOff quiet(*child);
    answer = open({&before, paper});
  }
  if (!answer || commands.ActiveChild() != child) return false;
  ComposeBackground(child->doc.Canvas, *answer, paper);
  CommitCanvas(*child);
  return true;
}

void InstallDecorationCommands(TMainForm& form, TDocumentCommands& commands, ShadowDialogOpener shadow,
                               BackgroundDialogOpener background) {
  if (shadow) form.SetCommand("Shadow1", [&commands, shadow] { DoShadow(commands, shadow); });
  if (background) form.SetCommand("Icon1", [&commands, background] { DoBackground(commands, background); });
}
