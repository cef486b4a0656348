#include "paint/flood_fill.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "paint/picture_loader.h"
#include "paint/resample.h"
#include "paint/span_walk.h"
#include "platform/numeric.h"

namespace {

// The mixes are worked in extended precision: a value such as 25.5 + 9 computed from a
// strength of 0.1 then lies just above the half and rounds up, as users of the fill expect.
using Real = long double;
int RoundEven(Real v) { return static_cast<int>(std::nearbyint(v)); }
uint8_t Byte(Real v) { return static_cast<uint8_t>(std::clamp(RoundEven(v), 0, 255)); }

double HueToValue(double h, double m2, double m1) {
  if (h < 0) h += 360;
  if (h > 360) h -= 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

TBitmap32 PictureAsTexture(const TBitmap& image) {
  TBitmap32 t(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* row = image.ScanLine(y);
    for (int x = 0; x < image.Width(); ++x)
      t.SetPixel(x, y, MakeColor32(row[3 * x + 2], row[3 * x + 1], row[3 * x], 0));
  }
  return t;
}

// The mode-10 surface: the canvas's gradient or texture style over the bounds of the last
// mask fill.
TBitmap32 StyleTexture(const TFloodFillSettings& s) {
  const TFillBounds& b = s.FillBounds;
  TBitmap32 surface(std::max(0, b.Right - b.Left), std::max(0, b.Bottom - b.Top));
  if (surface.Width() > 2 && surface.Height() > 2 && s.StyleCanvas) {
    const TBitmap32& canvas = *s.StyleCanvas;
    surface.GradientStyle = canvas.GradientStyle;
    surface.GradientAngle = canvas.GradientAngle;
    const int cx = RoundEven(canvas.GradientCenterX / 100.0 * surface.Width());
    const int cy = RoundEven(canvas.GradientCenterY / 100.0 * surface.Height());
    if (canvas.TextureFill) {
      surface.SetTextureFile(canvas.TextureFile);
      surface.Clear(s.PrimaryColor);
      surface.FillRegionWithTexture(0, 0, 0, nullptr, s.SecondaryColor, surface.BoundsRect());
    } else {
      surface.FillGradient(surface, Color32ToWinColor(s.PrimaryColor), Color32ToWinColor(s.SecondaryColor), cx, cy);
    }
  }
  return surface;
}

void Layout(TBitmap32& texture, int w, int h, const TFloodFillSettings& s) {
  const int tw = texture.Width(), th = texture.Height();
  switch (s.ImageLayout) {
    case 0: {
      TBitmap32 tiled(w, h);
      // A texture with no area cannot be tiled: the result stays black.
      if (tw > 0 && th > 0)
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) tiled.SetPixel(x, y, texture.Pixel(x % tw, y % th));
      texture = std::move(tiled);
      break;
    }
    case 1: {
      TBitmap32 out(w + 1, h + 1);
      if (tw > 0 && th > 0) {
        const ResampleFilterInfo& f = ResampleFilters[5];
        ResampleBitmap32(out.View(), w + 1, h + 1, texture.View(), tw, th, f.filter, f.support);
      }
      texture = std::move(out);
      break;
    }
    case 2:
    case 3: {
      TBitmap32 out(w, h);
      out.Clear(0x00FFFFFF);
      const int ox = s.ImageLayout == 2 ? w / 2 - tw / 2 : s.ImageStartX;
      const int oy = s.ImageLayout == 2 ? h / 2 - th / 2 : s.ImageStartY;
      for (int y = 0; y < std::min(th, h); ++y)
        for (int x = 0; x < std::min(tw, w); ++x) out.SetPixelS(ox + x, oy + y, texture.Pixel(x, y));
      texture = std::move(out);
      break;
    }
    default:
      break;
  }
}

// The mix of a picture byte with a texture or fill byte at the fill's weight. The fill meets
// at most 65,536 different pairs, so each is worked out once, when first met, by the
// extended-precision formula, and looked up after that.
class BlendTable {
 public:
  explicit BlendTable(double weight) : weight_(weight), memo_(size_t{1} << 16, -1) {}
  uint8_t operator()(uint8_t p, uint8_t t) {
    int16_t& m = memo_[size_t(p) << 8 | t];
    if (m < 0) m = Byte(Real(weight_) * p + (1 - Real(weight_)) * t);
    return uint8_t(m);
  }

 private:
  double weight_;
  std::vector<int16_t> memo_;
};

// A byte map of the modes whose new value depends on the old one alone, made once per fill.
struct ByteMap {
  uint8_t to[256];
  template <typename F>
  explicit ByteMap(F f) {
    for (int i = 0; i < 256; ++i) to[i] = f(uint8_t(i));
  }
};

struct Filler {
  TBitmap32& layer;
  TBitmap& image;
  const TBitmap32& texture;
  TFloodFillSettings& settings;
  int mode;
  double limit, strength, weight;
  uint8_t seed[3];  // blue, green, red
  uint8_t fill[3];
  double fillHue = 0;
  std::vector<uint8_t> visited{};
  BlendTable blend{weight};
  std::unique_ptr<ByteMap> byteMap{};  // the saturation, darken and lighten modes
  // The laid-out texture repeats a smaller picture (the tiled layout, made without a copy)
  // over tiledW x tiledH; zero when the texture is used as it stands.
  int tiledW = 0, tiledH = 0;

  int W() const { return image.Width(); }
  int H() const { return image.Height(); }
  uint8_t* At(int x, int y) { return image.ScanLine(y) + 3 * x; }

  bool Matches(int x, int y) {
    if (visited[size_t(y) * W() + x]) return false;
    const uint8_t* p = At(x, y);
    for (int i = 0; i < 3; ++i)
      if (std::abs(int(p[i]) - int(seed[i])) > limit) return false;
    return true;
  }

  int LaidWidth() const { return tiledW > 0 ? tiledW : texture.Width(); }
  int LaidHeight() const { return tiledW > 0 ? tiledH : texture.Height(); }

  // Colour of the texture at (tx, ty) as blue, green, red; black outside it.
  void TextureAt(int tx, int ty, uint8_t out[3]) const {
    TColor32 c;
    if (tiledW > 0)
      c = tx >= 0 && ty >= 0 && tx < tiledW && ty < tiledH ? texture.Pixel(tx % texture.Width(), ty % texture.Height())
                                                           : 0;
    else
      c = texture.PixelS(tx, ty);
    c &= 0x00FFFFFFu;
    out[0] = BlueOf(c);
    out[1] = GreenOf(c);
    out[2] = RedOf(c);
  }

  void Mix(uint8_t* p, const uint8_t t[3]) {
    for (int i = 0; i < 3; ++i) p[i] = blend(p[i], t[i]);
  }

  void WriteLayer(int x, int y, TColor32 c) { layer.SetPixelS(x, y, c); }

  void Accept(int x, int y) {
    visited[size_t(y) * W() + x] = 1;
    uint8_t* p = At(x, y);
    uint8_t t[3];
    switch (mode) {
      case fmNormal:
        if (settings.FillAlpha > 1) {
          Mix(p, fill);
        } else {
          const TColor paper = ColorToRGB(settings.PaperColor);
          p[0] = uint8_t(paper >> 16);
          p[1] = uint8_t(paper >> 8);
          p[2] = uint8_t(paper);
        }
        WriteLayer(x, y, GrayColor32(uint8_t(settings.FillAlpha & 0xFF)));
        break;
      case fmHue: {
        double h, l, s, r, g, b;
        RGBToHLS(p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, h, l, s);
        HLSToRGB(fillHue, l, s, r, g, b);
        p[0] = Byte(b * 255);
        p[1] = Byte(g * 255);
        p[2] = Byte(r * 255);
        break;
      }
      case fmSaturation:
      case fmDarken:
      case fmLighten:
        for (int i = 0; i < 3; ++i) p[i] = byteMap->to[p[i]];
        break;
      case fmImage:
        TextureAt(x, y, t);
        Mix(p, t);
        WriteLayer(x, y, 0xFFFFFFFF);
        break;
      case fmMask: {
        // The picture becomes the mask when the fill ends (the taken pixels white), so the
        // mix it would get here is never seen.
        TFillBounds& b = settings.FillBounds;
        b.Left = std::min(b.Left, x);
        b.Top = std::min(b.Top, y);
        b.Right = std::max(b.Right, x + 1);
        b.Bottom = std::max(b.Bottom, y + 1);
        break;
      }
      case fmStyle:
        if (LaidWidth() >= 2 && LaidHeight() >= 2)
          TextureAt(x - settings.FillBounds.Left, std::clamp(y - settings.FillBounds.Top, 0, LaidHeight() - 1), t);
        else
          std::copy(fill, fill + 3, t);
        Mix(p, t);
        WriteLayer(x, y, 0xFFFFFFFF);
        break;
      default:
        break;
    }
  }

  void Run(int sx, int sy) {
    std::vector<TPoint> seeds;
    if (Matches(sx, sy)) {
      seeds.push_back({sx, sy});
    } else {
      // A start that does not match still lets its matching neighbours spread.
      const TPoint around[4] = {{sx + 1, sy}, {sx - 1, sy}, {sx, sy + 1}, {sx, sy - 1}};
      for (TPoint p : around)
        if (p.X >= 0 && p.Y >= 0 && p.X < W() && p.Y < H()) seeds.push_back(p);
    }
    WalkSpans(
        W(), H(), std::move(seeds), [this](int x, int y) { return Matches(x, y); },
        [this](int y, int l, int r) {
          for (int x = l; x <= r; ++x) Accept(x, y);
        });
  }
};

}  // namespace

void RGBToHLS(double r, double g, double b, double& h, double& l, double& s) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  const double d = mx - mn;
  s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  if (r == mx)
    h = (g - b) / d;
  else if (g == mx)
    h = 2 + (b - r) / d;
  else
    h = 4 + (r - g) / d;
  h *= 60;
  if (h < 0) h += 360;
}

void HLSToRGB(double h, double l, double s, double& r, double& g, double& b) {
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s * (1 - l);
  const double m1 = 2 * l - m2;
  if (s == 0) {
    r = g = b = l;
    return;
  }
  r = HueToValue(h + 120, m2, m1);
  g = HueToValue(h, m2, m1);
  b = HueToValue(h - 120, m2, m1);
}

void TintTexture(TBitmap32& picture, uint8_t red, uint8_t green, uint8_t blue) {
  for (int y = 0; y < picture.Height(); ++y) {
    TColor32* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const int m = std::max({RedOf(row[x]), GreenOf(row[x]), BlueOf(row[x])});
      row[x] = MakeColor32(Byte(red * m / 255.0), Byte(green * m / 255.0), Byte(blue * m / 255.0), 0);
    }
  }
}

void EmbossTexture(TBitmap32& picture, TColor color, int percentage) {
  const TColor rgb = ColorToRGB(color);
  const uint32_t light = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  EmbossWithLight(picture, picture.Width() / 2, picture.Height() / 2, picture.Width(), picture.Height(), percentage,
                  light, 0, 0, picture.Width(), picture.Height());
}

void EmbossWithLight(TBitmap32& picture, int cx, int cy, int rx, int ry, int percentage, uint32_t lightColor, int left,
                     int top, int right, int bottom) {
  if (rx == 0 || ry == 0 || picture.Empty()) return;
  right = std::min(right, picture.Width() - 1);
  bottom = std::min(bottom, picture.Height() - 1);
  left = std::max(left, 0);
  top = std::max(top, 0);
  if (right < left || bottom < top) return;
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(256 * 256);
    for (int j = 0; j < 256; ++j)
      for (int i = 0; i < 256; ++i) {
        const double d = std::sqrt(std::pow((i - 128) / 128.0, 2) + std::pow((j - 128) / 128.0, 2));
        t[size_t(j) * 256 + i] = uint8_t(std::min(255, int(256 * std::max(0.0, 1 - d))));
      }
    return t;
  }();
  const int mw = right - left + 1, mh = bottom - top + 1;
  std::vector<uint8_t> height(size_t(mw) * mh);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const TColor32 c = picture.Pixel(x, y);
      height[size_t(y - top) * mw + (x - left)] = uint8_t((30 * RedOf(c) + 59 * GreenOf(c) + 11 * BlueOf(c)) / 100);
    }
  auto hAt = [&](int x, int y) { return int(height[size_t(y - top) * mw + (x - left)]); };
  const int lc[3] = {int((lightColor >> 16) & 0xFF), int((lightColor >> 8) & 0xFF), int(lightColor & 0xFF)};
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const int nx = hAt(std::min(x + 1, right), y) - hAt(std::max(x - 1, left), y);
      // The map covers the rectangle only, so the row above stops at its top.
      const int ny = hAt(x, std::min(y + 1, bottom)) - hAt(x, std::max(y - 1, top));
      const int lx = int(double(x - cx) / rx * 128), ly = int(double(y - cy) / ry * 128);
      const int i = ClampByte(nx - lx + 128), j = ClampByte(ny - ly + 128);
      const double light = table[size_t(j) * 256 + i] * (100 - percentage) / 100.0;
      const TColor32 c = picture.Pixel(x, y);
      const int ch[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
      uint8_t out[3];
      for (int k = 0; k < 3; ++k)
        out[k] = uint8_t(ClampByte(RoundEven(ch[k] * percentage / 100.0 + light * lc[k] / 255)));
      picture.SetPixel(x, y, MakeColor32(out[0], out[1], out[2], AlphaOf(c)));
    }
}

void FloodFill(TBitmap32& layer32, TBitmap& image, int x, int y, TColor fillColor, TColor seedColor, double tolerance,
               int mode, double strength, double weight, const std::string& textureName, TFloodFillSettings& settings) {
  if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return;
  if (image.PixelFormat() != pf24bit) image.SetPixelFormat(pf24bit);
  const int w = image.Width(), h = image.Height();
  if (mode == fmMask) settings.FillBounds = {32000, 32000, 0, 0};

  // Only the image and style modes read a texture; the others neither load nor lay one out.
  TBitmap32 texture;
  const TColor fill = ColorToRGB(fillColor);
  int tiledW = 0, tiledH = 0;
  if (mode == fmImage || mode == fmStyle) {
    if (mode == fmStyle) {
      texture = StyleTexture(settings);
    } else {
      std::string name = textureName;
      if (!FileExists(name)) name = settings.DocumentCaption;
      if (FileExists(name)) LoadPicture(name, texture);
      // A picture that loaded with no area is treated as no texture.
      if (texture.Empty()) texture = PictureAsTexture(image);
    }
    // The tiled layout is read through the repeat instead of being copied out, unless the
    // emboss (which looks across the tiles' seams) needs the whole surface; the tint works
    // pixel by pixel, so it may as well tint the tile.
    if (settings.ImageLayout == 0 && !settings.ImageEmboss && !texture.Empty()) {
      tiledW = w;
      tiledH = h;
    } else {
      Layout(texture, w, h, settings);
    }
    if (settings.ImageTint) TintTexture(texture, uint8_t(fill), uint8_t(fill >> 8), uint8_t(fill >> 16));
    if (settings.ImageEmboss) EmbossTexture(texture, fill, settings.ImageColorIntensity);
  }

  const TColor seed = ColorToRGB(seedColor);
  Filler f{layer32,
           image,
           texture,
           settings,
           mode,
           150 * tolerance,
           strength,
           weight,
           {uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)},
           {uint8_t(fill >> 16), uint8_t(fill >> 8), uint8_t(fill)}};
  f.tiledW = tiledW;
  f.tiledH = tiledH;
  if (mode == fmSaturation)
    f.byteMap = std::make_unique<ByteMap>([&](uint8_t v) {
      const Real c = v / Real(255);
      return Byte(std::clamp(c - Real(strength) * (1 - c), Real(0), Real(1)) * 255);
    });
  else if (mode == fmDarken)
    f.byteMap = std::make_unique<ByteMap>(
        [&](uint8_t v) { return Byte(std::clamp((1 - Real(strength)) * (v / Real(255)), Real(0), Real(1)) * 255); });
  else if (mode == fmLighten)
    f.byteMap =
        std::make_unique<ByteMap>([&](uint8_t v) { return Byte(255 * Real(strength) + (1 - Real(strength)) * v); });
  double l, s;
  RGBToHLS((fill & 0xFF) / 255.0, ((fill >> 8) & 0xFF) / 255.0, ((fill >> 16) & 0xFF) / 255.0, f.fillHue, l, s);
  f.visited.assign(size_t(w) * h, 0);
  f.Run(x, y);

  // The mask: white where the fill went, black elsewhere.
  if (mode == fmMask)
    for (int yy = 0; yy < h; ++yy) {
      uint8_t* row = image.ScanLine(yy);
      const uint8_t* taken = f.visited.data() + size_t(yy) * w;
      for (int xx = 0; xx < w; ++xx) std::fill(row + 3 * xx, row + 3 * xx + 3, uint8_t(taken[xx] ? 0xFF : 0));
    }
  image.Changed();
  layer32.NotifyChange();
}
