// WordPerfect graphics (WPG 1 and 2) as pictures: the records are parsed by libwpg in the WPG
// module (wpg_module.h), whose drawing calls land on the metafile player's device: paths,
// polygons, rectangles, ellipses, strokes, fills and embedded bitmaps. The picture is the page at
// 96 dpi on white; a file that holds one bitmap and nothing else gives that bitmap's own pixels.
// Written by the image I/O layer as a WPG 1 bitmap.

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>

#include "formats/decoded_image.h"
#include "formats/file_format.h"
#include "formats/imageio_bridge.h"
#include "formats/metafile_device.h"
#include "formats/wpg_module.h"
#include "formats/wpg_picture.h"
#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"

namespace {

constexpr double kPixelsPerInch = 96;
// Drawing files are small; a file far larger than this is no picture.
constexpr int64_t kMaxWpgBytes = int64_t{64} * 1024 * 1024;

double Inches(const TWpgProperties& list, const char* name, double fallback = 0) {
  const TWpgProperty* p = list.Find(name);
  if (p == nullptr) return fallback;
  const double v = p->number;
  return std::isfinite(v) ? v : fallback;
}

// "#rrggbb" as a device colour (red in the low byte); fallback when absent or malformed.
TColor ColourOf(const TWpgProperties& list, const char* name, TColor fallback) {
  const TWpgProperty* p = list.Find(name);
  if (p == nullptr) return fallback;
  const std::string& text = p->text;
  unsigned r, g, b;
  if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3)
    return fallback;
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

std::string TextOf(const TWpgProperties& list, const char* name) {
  const TWpgProperty* p = list.Find(name);
  return p != nullptr ? p->text : std::string();
}

// What libwpg does not pass on about WPG 1 bitmaps: their depths in file order, and the first
// two entries of the colour map in force. libwpg draws 1-bit bitmaps black on white, but the
// map gives their two colours.
struct TWpg1Bitmaps {
  std::vector<int> depths;
  std::vector<std::array<TColor32, 2>> twoColours;  // per bitmap: indices 0 and 1
  bool cut = false;                                 // the file ends inside a record (libwpg draws what it got of it)
  bool ended = false;                               // the end record came: records after a cut are not missed
};

TWpg1Bitmaps ScanWpg1Bitmaps(const uint8_t* data, size_t size) {
  TWpg1Bitmaps out;
  std::array<TColor32, 2> map = {0xFF000000u, 0xFFFFFFFFu};
  size_t at = GetLE32(data + 4);
  // Each record costs at least two bytes, so the walk ends within the file's size.
  while (at < size) {
    out.cut = true;  // until the record is whole
    if (at + 2 > size) break;
    const int type = data[at];
    uint64_t length = data[at + 1];
    at += 2;
    if (length == 0xFF) {
      if (at + 2 > size) break;
      length = GetLE16(data + at);
      at += 2;
      if (length & 0x8000) {
        if (at + 2 > size) break;
        length = ((length & 0x7FFF) << 16) | GetLE16(data + at);
        at += 2;
      }
    }
    if (length > size - at) break;
    out.cut = false;
    const uint8_t* body = data + at;
    if (type == 0x0E && length >= 4) {
      const int first = GetLE16(body), count = GetLE16(body + 2);
      for (int i = 0; i < count && 4 + 3 * static_cast<uint64_t>(i) + 3 <= length; ++i) {
        const int index = first + i;
        const uint8_t* rgb = body + 4 + 3 * i;
        if (index < 2)
          map[static_cast<size_t>(index)] = 0xFF000000u | (TColor32(rgb[0]) << 16) | (TColor32(rgb[1]) << 8) | rgb[2];
      }
    } else if ((type == 0x0B && length >= 6) || (type == 0x14 && length >= 16)) {
      out.depths.push_back(GetLE16(body + (type == 0x0B ? 4 : 14)));
      out.twoColours.push_back(map);
    } else if (type == 0x10) {
      out.ended = true;
      break;
    }
    at += static_cast<size_t>(length);
  }
  return out;
}

// The drawing calls of libwpg onto the metafile device, in pixels at 96 dpi from the page's
// top left corner.
class TWpgPainter : public TWpgDrawing {
 public:
  TWpgPainter(const TMetafileLimits& limits, TWpg1Bitmaps wpg1) : limits_(limits), wpg1_(std::move(wpg1)) {}

  std::optional<TMetafileDevice> device;
  int figures = 0;
  int bitmaps = 0;
  std::optional<RasterImage> firstBitmap;

  void StartPage(const TWpgProperties& list) override {
    if (device) return;  // one page is the picture
    const TSize size =
        MetafilePictureSize(Inches(list, "svg:width", 1), Inches(list, "svg:height", 1), 1, limits_.MaxSide);
    if (size.cx <= 0 || size.cy <= 0) throw EInvalidImage("Invalid WPG file: its page is empty");
    scale_ = size.cx / std::max(1e-9, Inches(list, "svg:width", 1));
    device.emplace(size.cx, size.cy, TMetaMappingSetup{}, limits_.WorkBudget);
    TMetaState& s = device->State();
    s.Pen = {kPenNull, 0, 0};
    s.Brush = {kBrushNull, 0, 0};
  }

  void SetStyle(const TWpgProperties& list) override {
    if (!device) return;
    TMetaState& s = device->State();
    const std::string stroke = TextOf(list, "draw:stroke");
    if (stroke == "none")
      s.Pen.Style = kPenNull;
    else if (!stroke.empty())
      s.Pen.Style = kPenSolid;
    s.Pen.Color = ColourOf(list, "svg:stroke-color", s.Pen.Color);
    if (list.Find("svg:stroke-width") != nullptr) s.Pen.Width = Inches(list, "svg:stroke-width") * scale_;
    const std::string fill = TextOf(list, "draw:fill");
    if (fill == "none")
      s.Brush.Style = kBrushNull;
    else if (!fill.empty())
      s.Brush.Style = kBrushSolid;
    // Gradients are filled with their first colour.
    s.Brush.Color = ColourOf(list, fill == "gradient" ? "draw:start-color" : "draw:fill-color", s.Brush.Color);
    if (list.Find("svg:fill-rule") != nullptr) s.Winding = TextOf(list, "svg:fill-rule") == "nonzero";
  }

  void DrawRectangle(const TWpgProperties& list) override {
    if (!device) return;
    ++figures;
    const TDPoint a = At(Inches(list, "svg:x"), Inches(list, "svg:y"));
    const TDPoint b =
        At(Inches(list, "svg:x") + Inches(list, "svg:width"), Inches(list, "svg:y") + Inches(list, "svg:height"));
    const double rx = Inches(list, "svg:rx") * scale_, ry = Inches(list, "svg:ry") * scale_;
    if (rx > 0 || ry > 0)
      device->RoundRect(a, b, {2 * rx, 2 * ry});
    else
      device->Rectangle(a, b);
  }

  void DrawEllipse(const TWpgProperties& list) override {
    if (!device) return;
    ++figures;
    const double cx = Inches(list, "svg:cx"), cy = Inches(list, "svg:cy");
    const double rx = Inches(list, "svg:rx"), ry = Inches(list, "svg:ry");
    const double turn = Inches(list, "librevenge:rotate") * M_PI / 180;
    if (std::fabs(std::sin(turn)) < 1e-9) {
      device->Ellipse(At(cx - rx, cy - ry), At(cx + rx, cy + ry));
      return;
    }
    // A turned ellipse as a polygon.
    std::vector<TDPoint> points;
    for (int i = 0; i < 90; ++i) {
      const double t = 2 * M_PI * i / 90;
      const double x = rx * std::cos(t), y = ry * std::sin(t);
      points.push_back(At(cx + x * std::cos(turn) + y * std::sin(turn), cy - x * std::sin(turn) + y * std::cos(turn)));
    }
    device->PolyPolygon({points});
  }

  void DrawPolyline(const TWpgProperties& list) override { Poly(list, false); }
  void DrawPolygon(const TWpgProperties& list) override { Poly(list, true); }

  void DrawPath(const TWpgProperties& list) override {
    if (!device) return;
    const std::vector<TWpgProperties>* d = list.Child("svg:d");
    if (d == nullptr) return;
    ++figures;
    device->BeginPath();
    TDPoint at{0, 0};
    for (const TWpgProperties& step : *d) {
      const std::string action = TextOf(step, "librevenge:path-action");
      const TDPoint to = At(Inches(step, "svg:x"), Inches(step, "svg:y"));
      if (action == "M") {
        device->MoveTo(to);
      } else if (action == "L") {
        device->LineTo(to);
      } else if (action == "C") {
        device->PolyBezier({At(Inches(step, "svg:x1"), Inches(step, "svg:y1")),
                            At(Inches(step, "svg:x2"), Inches(step, "svg:y2")), to},
                           true);
      } else if (action == "Q") {
        // A quadratic curve as the cubic of the same shape.
        const TDPoint c = At(Inches(step, "svg:x1"), Inches(step, "svg:y1"));
        device->PolyBezier({{at.X + 2 * (c.X - at.X) / 3, at.Y + 2 * (c.Y - at.Y) / 3},
                            {to.X + 2 * (c.X - to.X) / 3, to.Y + 2 * (c.Y - to.Y) / 3},
                            to},
                           true);
      } else if (action == "Z") {
        device->CloseFigure();
        continue;
      } else {
        device->LineTo(to);  // arcs as their chord
      }
      at = to;
    }
    device->EndPath();
    const TMetaState& s = device->State();
    device->FillPath(s.Brush.Style != kBrushNull, s.Pen.Style != kPenNull);
  }

  void DrawGraphicObject(const TWpgProperties& list) override {
    if (!device) return;
    if (!list.binary) return;
    const size_t index = static_cast<size_t>(bitmaps++);
    const std::vector<uint8_t>& binary = *list.binary;
    if (binary.empty()) return;
    RasterImage image;
    try {
      image = DecodeImage(binary.data(), binary.size(),
                          TextOf(list, "librevenge:mime-type") == "image/png" ? ".PNG" : ".BMP");
    } catch (const EInvalidImage&) {
      return;  // a broken bitmap is left out, the rest drawn
    }
    if (!device->Charge(int64_t{image.Width()} * image.Height())) return;
    if (index < wpg1_.depths.size() && wpg1_.depths[index] == 1)
      for (TColor32& pixel : image.First().pixels)
        pixel = (pixel & 0xFFFFFF) == 0 ? wpg1_.twoColours[index][0] : wpg1_.twoColours[index][1];
    const double x = Inches(list, "svg:x"), y = Inches(list, "svg:y");
    TBitmap32 bitmap(image.Width(), image.Height());
    std::copy(image.First().pixels.begin(), image.First().pixels.end(), bitmap.Bits());
    device->DrawBitmap(bitmap, 0, 0, image.Width(), image.Height(), At(x, y),
                       {Inches(list, "svg:width") * scale_, Inches(list, "svg:height") * scale_}, 0x00CC0020);
    if (!firstBitmap) firstBitmap = std::move(image);
  }

 private:
  TDPoint At(double xInches, double yInches) const { return {xInches * scale_, yInches * scale_}; }

  void Poly(const TWpgProperties& list, bool closed) {
    if (!device) return;
    const std::vector<TWpgProperties>* points = list.Child("svg:points");
    if (points == nullptr || points->size() < 2) return;
    ++figures;
    std::vector<TDPoint> out;
    for (const TWpgProperties& point : *points) out.push_back(At(Inches(point, "svg:x"), Inches(point, "svg:y")));
    if (closed)
      device->PolyPolygon({out});
    else
      device->Polyline(out);
  }

  TMetafileLimits limits_;
  TWpg1Bitmaps wpg1_;
  double scale_ = kPixelsPerInch;
};

bool HasWpgHeader(const uint8_t* data, size_t size) {
  return size >= 16 && data[0] == 0xFF && data[1] == 'W' && data[2] == 'P' && data[3] == 'C' && data[8] == 1 &&
         data[9] == 0x16;
}

}  // namespace

TBitmap32 PlayWpg(const uint8_t* data, size_t size, const TMetafileLimits& limits) {
  return PlayWpgWith(WpgParser(), data, size, limits);
}

TBitmap32 PlayWpgWith(TWpgParse parse, const uint8_t* data, size_t size, const TMetafileLimits& limits) {
  if (!HasWpgHeader(data, size)) throw EInvalidImage("Invalid WPG file: no WordPerfect graphics header");
  if (data[10] != 1 && data[10] != 2) throw EInvalidImage("Invalid WPG file: version " + std::to_string(data[10]));
  if (data[12] != 0 || data[13] != 0) throw EInvalidImage("Invalid WPG file: the file is encrypted");
  if (size > static_cast<size_t>(kMaxWpgBytes)) throw EInvalidImage("Invalid WPG file: the file is too large");
  if (parse == nullptr)
    throw EInvalidImage(std::string("WPG files cannot be read: the WordPerfect graphics module ") + kWpgModuleName +
                        " is missing or cannot be loaded");
  TWpg1Bitmaps wpg1 = data[10] == 1 ? ScanWpg1Bitmaps(data, size) : TWpg1Bitmaps{};
  // Half a bitmap would come out as a whole picture of the part that is left.
  if (wpg1.cut) throw EInvalidImage("Invalid WPG file: the file is cut short inside a record");
  // Cut between two records, the file reads as a drawing without the figures that followed.
  if (data[10] == 1 && !wpg1.ended)
    throw EInvalidImage("Invalid WPG file: the file is cut short before its end record");
  TWpgPainter painter(limits, std::move(wpg1));
  if (!ParseWpg(parse, data, size, painter) && !painter.device)
    throw EInvalidImage("Invalid WPG file: its records are damaged");
  if (!painter.device) throw EInvalidImage("Invalid WPG file: it has no page");
  if (painter.figures == 0 && painter.bitmaps == 1 && painter.firstBitmap) {
    ImageFrame& frame = painter.firstBitmap->First();
    TBitmap32 own;
    own.AdoptPixels(frame.width, frame.height, std::move(frame.pixels));
    return own;
  }
  TMetafilePicture picture = painter.device->Finish({}, 1, "WPG");
  return std::move(picture.Image);
}

namespace {

class TWpgFormat : public TFileFormat {
 public:
  explicit TWpgFormat(const ImageFileType& type) : type_(type) {}

  std::string Name() const override { return type_.name; }
  std::string Description() const override { return type_.description; }
  std::vector<std::string> Extensions() const override { return type_.extensions; }
  unsigned Capabilities() const override { return fcPicture | fcRead | fcWrite; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest&) const override {
    const std::vector<uint8_t> bytes = ReadBoundedFile(file, kMaxWpgBytes);
    TBitmap32 picture;
    try {
      picture = PlayWpg(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
      RefuseFile(file, e.what());
    }
    doc.DocKind = dkIcon;
    AppendDecodedImage(doc, std::move(picture), kColors24Bit, nullptr);
    return TFormatReadResult{1, false, {}, {}};
  }

  void Write(TImageDocument& doc, const std::string& file) const override { WriteRasterDocument(doc, file); }

 private:
  const ImageFileType& type_;
};

}  // namespace

std::unique_ptr<TFileFormat> MakeWpgFormat(const ImageFileType& type) { return std::make_unique<TWpgFormat>(type); }
