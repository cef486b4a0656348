/*
 * Draws the program's small pictures with QPainter and packs them into the bytes of an icon or
 * cursor library. Cursor and Clip each set up a transparent picture and a painter, then run a
 * drawing callback on it; DrawCursors and DrawClipart gather the results into lists.
 * BuildArtworkLibrary takes such a list, turns its pictures into icon images through IconImageOf
 * and hands them to BuildDocumentLibrary. The order in DrawCursors is a contract:
 * InterfaceCursorPictureFor finds a default cursor by its position in that list. The dialog
 * picture is painted separately at its own size.
 */
#include "browse/program_artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <memory>

#include "browse/library_list.h"
#include "common/bitmap32_qt.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"

namespace {

// The drawing code below uses plain coordinates made for a 32-pixel square, so a different value
// here would crop the pictures or leave a margin instead of scaling them.
constexpr int kSide = 32;

QImage Blank() {
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  // A QImage created by size holds undefined pixels, so it must be filled before anything is
  // painted on it.
  image.fill(Qt::transparent);
  return image;
}

// ---- Cursors: white strokes with a black rim, readable on light and dark pictures ----

// Strokes a path twice: a wide black rim, then the white line inside it.
void Rimmed(QPainter& p, const QPainterPath& path, double width = 1.0, const QColor& fill = Qt::white) {
  // The rim is 2 wider than the line and is drawn first, so half of the surplus shows on either
  // side: width 1 gives a 3-pixel black stroke under a 1-pixel line. The fill colour goes to that
  // inner line; the area inside a closed path stays open because the brush is off.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, width + 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPath(path);
  p.setPen(QPen(fill, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPath(path);
}

// A filled shape with a black outline.
void Solid(QPainter& p, const QPainterPath& path, const QColor& fill = Qt::white) {
  // The pen and brush stay set on the painter afterwards, so a callback that goes on to paint by
  // itself has to set its own.
  p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(fill);
  p.drawPath(path);
}

// The cross-hair with an open centre, so the pixel under it stays visible.
void HoleCross(QPainter& p, double cx, double cy, double arm, double gap) {
  // Arm and gap are both measured from the centre: cx 15.5, arm 11 and gap 3 give a left stroke
  // from 4.5 to 12.5 and a right one from 18.5 to 26.5. All four strokes share one path, so the
  // black rims are finished before any white line is drawn. The square caps lengthen the rim by
  // 1.5 at each end, which narrows the opening in this example from 6 to 3 pixels.
  QPainterPath path;
  path.moveTo(cx - arm, cy);
  path.lineTo(cx - gap, cy);
  path.moveTo(cx + gap, cy);
  path.lineTo(cx + arm, cy);
  path.moveTo(cx, cy - arm);
  path.lineTo(cx, cy - gap);
  path.moveTo(cx, cy + gap);
  path.lineTo(cx, cy + arm);
  Rimmed(p, path);
}

// A small cross-hair in the top left corner for the shape tools, with their emblem beside it.
constexpr double kHot = 7.5;

// The hot spot counts whole pixels while the drawing aims at pixel centres, so hot spot 15 belongs
// to coordinate 15.5 and 7 to kHot. Move both together, or the tool will act beside the point the
// picture shows. Antialiasing starts off to keep straight lines crisp; callbacks turn it on for
// slanted and round shapes.
ArtworkPicture Cursor(const std::string& name, int hotX, int hotY, const std::function<void(QPainter&)>& draw) {
  ArtworkPicture a{name, Blank(), hotX, hotY};
  QPainter p(&a.Image);
  p.setRenderHint(QPainter::Antialiasing, false);
  draw(p);
  return a;
}

// With an arm of 6 the cross spans 1.5 to 13.5, which leaves the lower right part of the picture,
// from 14 on, for the emblem.
void ShapeCross(QPainter& p) { HoleCross(p, kHot, kHot, 6, 2); }

// New pictures belong after the first ten. One inserted earlier would shift the defaults behind it
// and give them the wrong screen cursor ids.
std::vector<ArtworkPicture> DrawCursors() {
  std::vector<ArtworkPicture> c;
  c.push_back(Cursor("Drawing", 15, 15, [](QPainter& p) { HoleCross(p, 15.5, 15.5, 11, 3); }));
  c.push_back(Cursor("Color Extractor", 2, 29, [](QPainter& p) {
    // A dropper lying from top right to bottom left; the tip is the hot spot.
    p.setRenderHint(QPainter::Antialiasing, true);
    // Moving the origin to the tip before turning keeps the tip fixed at (2.5, 29.5). The dropper
    // can then be drawn lying along the x axis, which the turn points to the upper right: its far
    // end, x = 30, lands near (23.7, 8.3).
    p.translate(2.5, 29.5);
    p.rotate(-45);
    QPainterPath glass;
    glass.moveTo(0, 0);
    glass.lineTo(4, -2);
    glass.lineTo(18, -2);
    glass.lineTo(18, 2);
    glass.lineTo(4, 2);
    glass.closeSubpath();
    Solid(p, glass);
    QPainterPath bulb;
    bulb.addRoundedRect(QRectF(18, -4, 12, 8), 3, 3);
    Solid(p, bulb, QColor(40, 40, 40));
  }));
  c.push_back(Cursor("Circle", 7, 7, [](QPainter& p) {
    ShapeCross(p);
    QPainterPath circle;
    circle.addEllipse(QRectF(14.5, 14.5, 14, 14));
    // Switched on after the cross-hair has been drawn, so the circle is smoothed and the cross
    // stays sharp.
    p.setRenderHint(QPainter::Antialiasing, true);
    Rimmed(p, circle);
  }));
  c.push_back(Cursor("Line", 7, 7, [](QPainter& p) {
    ShapeCross(p);
    QPainterPath line;
    line.moveTo(14.5, 28.5);
    line.lineTo(28.5, 14.5);
    Rimmed(p, line);
  }));
  c.push_back(Cursor("Rectangle", 7, 7, [](QPainter& p) {
    ShapeCross(p);
    QPainterPath rect;
    // Half coordinates put the edges on pixel centres, so the lines stay even without
    // antialiasing.
    rect.addRect(QRectF(14.5, 16.5, 14, 11));
    Rimmed(p, rect);
  }));
  c.push_back(Cursor("Scissors", 3, 3, [](QPainter& p) {
    // Open blades meeting at the top left, handles at the bottom right.
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath blades;
    blades.moveTo(3.5, 3.5);
    blades.lineTo(20.5, 17.5);
    // The second blade starts again at the tip, so both strokes meet on the hot spot, 3, 3.
    blades.moveTo(3.5, 3.5);
    blades.lineTo(17.5, 20.5);
    Rimmed(p, blades, 1.5);
    QPainterPath rings;
    rings.addEllipse(QRectF(19, 17, 9, 9));
    rings.addEllipse(QRectF(15, 22, 9, 9));
    Rimmed(p, rings, 1.5);
  }));
  c.push_back(Cursor("Retouching", 7, 7, [](QPainter& p) {
    ShapeCross(p);
    // A four-pointed sparkle: the special brushes.
    QPainterPath star;
    // The sparkle reaches 8 from its centre, from 14 to 30, and so stays clear of the cross-hair's
    // arms.
    const double cx = 22, cy = 22;
    star.moveTo(cx, cy - 8);
    star.lineTo(cx + 2, cy - 2);
    star.lineTo(cx + 8, cy);
    star.lineTo(cx + 2, cy + 2);
    star.lineTo(cx, cy + 8);
    star.lineTo(cx - 2, cy + 2);
    star.lineTo(cx - 8, cy);
    star.lineTo(cx - 2, cy - 2);
    star.closeSubpath();
    Solid(p, star, QColor(255, 230, 80));
  }));
  c.push_back(Cursor("Text", 15, 15, [](QPainter& p) {
    QPainterPath beam;
    beam.moveTo(11.5, 5.5);
    beam.lineTo(14.5, 5.5);
    beam.lineTo(15.5, 6.5);
    beam.lineTo(16.5, 5.5);
    beam.lineTo(19.5, 5.5);
    beam.moveTo(15.5, 6.5);
    beam.lineTo(15.5, 24.5);
    beam.moveTo(11.5, 25.5);
    beam.lineTo(14.5, 25.5);
    beam.lineTo(15.5, 24.5);
    beam.lineTo(16.5, 25.5);
    beam.lineTo(19.5, 25.5);
    // The short bar across the stem marks the row of the hot spot, 15.
    beam.moveTo(12.5, 15.5);
    beam.lineTo(18.5, 15.5);
    Rimmed(p, beam);
  }));
  c.push_back(Cursor("Eraser", 4, 27, [](QPainter& p) {
    // A block seen at an angle; it rubs with its lower left corner.
    QPainterPath top;
    top.moveTo(4.5, 27.5);
    top.lineTo(18.5, 13.5);
    top.lineTo(26.5, 13.5);
    top.lineTo(12.5, 27.5);
    top.closeSubpath();
    Solid(p, top, QColor(240, 160, 170));
    // This face shares the edge from (12.5, 27.5) to (26.5, 13.5) with the top one; change it in
    // both paths or a gap opens between them.
    QPainterPath side;
    side.moveTo(12.5, 27.5);
    side.lineTo(26.5, 13.5);
    side.lineTo(26.5, 18.5);
    side.lineTo(12.5, 31.5);
    side.closeSubpath();
    Solid(p, side, QColor(200, 110, 120));
  }));
  c.push_back(Cursor("Flood Fill", 27, 28, [](QPainter& p) {
    // A tipped bucket; the paint drips from its lip at the hot spot.
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath bucket;
    bucket.moveTo(6, 14);
    bucket.lineTo(16, 4);
    bucket.lineTo(26, 14);
    bucket.lineTo(16, 24);
    bucket.closeSubpath();
    Solid(p, bucket);
    QPainterPath paint;
    paint.moveTo(26, 14);
    // The curve ends at (27.5, 27.5), and the round cap of the 2.5-wide pen carries it 1.25
    // further, into the hot spot's row, 28.
    paint.cubicTo(29, 17, 28, 22, 27.5, 27.5);
    p.setPen(QPen(QColor(30, 90, 220), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Solid left a white brush set, which would fill the open curve.
    p.setBrush(Qt::NoBrush);
    p.drawPath(paint);
  }));
  // Alternatives.
  c.push_back(Cursor("Small Cross", 15, 15, [](QPainter& p) { HoleCross(p, 15.5, 15.5, 6, 2); }));
  c.push_back(Cursor("Full Cross", 15, 15, [](QPainter& p) {
    QPainterPath path;
    path.moveTo(0.5, 15.5);
    path.lineTo(31.5, 15.5);
    path.moveTo(15.5, 0.5);
    path.lineTo(15.5, 31.5);
    Rimmed(p, path);
  }));
  c.push_back(Cursor("Target", 15, 15, [](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath ring;
    ring.addEllipse(QRectF(8.5, 8.5, 14, 14));
    Rimmed(p, ring);
    // The ring needs smoothing, but the straight cross is sharper without it.
    p.setRenderHint(QPainter::Antialiasing, false);
    HoleCross(p, 15.5, 15.5, 4, 1);
  }));
  c.push_back(Cursor("Pencil", 2, 29, [](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(2.5, 29.5);
    p.rotate(-45);
    QPainterPath body;
    body.moveTo(0, 0);
    body.lineTo(7, -3.5);
    body.lineTo(30, -3.5);
    body.lineTo(30, 3.5);
    body.lineTo(7, 3.5);
    body.closeSubpath();
    Solid(p, body, QColor(250, 200, 60));
    QPainterPath tip;
    tip.moveTo(0, 0);
    // The body widens by half a pixel per step, so at x = 3 it is 1.5 to either side of the axis,
    // exactly the width of this lead.
    tip.lineTo(3, -1.5);
    tip.lineTo(3, 1.5);
    tip.closeSubpath();
    Solid(p, tip, QColor(40, 40, 40));
  }));
  c.push_back(Cursor("Fill Drop", 15, 28, [](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath drop;
    drop.moveTo(15.5, 28.5);
    // The two curves mirror each other about x = 15.5: control points 6 and 25 are both 9.5 away,
    // 8 and 23 both 7.5. Change them in pairs to keep the drop even.
    drop.cubicTo(6, 20, 8, 12, 15.5, 3);
    drop.cubicTo(23, 12, 25, 20, 15.5, 28.5);
    Solid(p, drop, QColor(30, 90, 220));
  }));
  return c;
}

// ---- Clip art: small coloured pictures with a dark outline ----

ArtworkPicture Clip(const std::string& name, const std::function<void(QPainter&)>& draw) {
  ArtworkPicture a{name, Blank(), 0, 0};
  QPainter p(&a.Image);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The callback inherits this outline and may replace it. No brush is set, so a drawing that
  // wants filled shapes must choose one first.
  p.setPen(QPen(QColor(40, 40, 50), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  draw(p);
  return a;
}

QPainterPath Star(double cx, double cy, double outer, double inner, int points) {
  QPainterPath path;
  for (int i = 0; i < 2 * points; ++i) {
    const double r = i % 2 ? inner : outer;
    // Corners alternate between the outer and inner radius. Angle 0 points right and y grows
    // downward, so the quarter turn taken off puts the first corner at the top. Five points make
    // ten corners 36 degrees apart; for centre (16, 17) and outer radius 14 the first is (16, 3).
    const double a = M_PI * i / points - M_PI / 2;
    const QPointF pt(cx + r * std::cos(a), cy + r * std::sin(a));
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  path.closeSubpath();
  return path;
}

std::vector<ArtworkPicture> DrawClipart() {
  std::vector<ArtworkPicture> c;
  c.push_back(Clip("Heart", [](QPainter& p) {
    QPainterPath heart;
    heart.moveTo(16, 28);
    heart.cubicTo(2, 18, 2, 6, 10, 6);
    // The right half repeats the left one mirrored about x = 16, so 13 pairs with 19 and 2 with
    // 30.
    heart.cubicTo(13, 6, 15, 8, 16, 11);
    heart.cubicTo(17, 8, 19, 6, 22, 6);
    heart.cubicTo(30, 6, 30, 18, 16, 28);
    p.setBrush(QColor(220, 40, 60));
    p.drawPath(heart);
  }));
  c.push_back(Clip("Star", [](QPainter& p) {
    p.setBrush(QColor(250, 210, 40));
    // A five-pointed star reaches less far down than up, so its centre sits at 17 rather than 16:
    // it spans from 3 to about 28.3.
    p.drawPath(Star(16, 17, 14, 6, 5));
  }));
  c.push_back(Clip("Sun", [](QPainter& p) {
    p.setBrush(QColor(255, 170, 30));
    p.drawPath(Star(16, 16, 15, 10, 12));
    p.setBrush(QColor(255, 220, 60));
    p.drawEllipse(QPointF(16, 16), 8, 8);
  }));
  c.push_back(Clip("Moon", [](QPainter& p) {
    QPainterPath moon;
    moon.addEllipse(QPointF(15, 16), 12, 12);
    QPainterPath bite;
    bite.addEllipse(QPointF(21, 12), 10, 10);
    p.setBrush(QColor(240, 230, 150));
    // Subtracting the second circle, rather than painting over it, leaves the bite transparent and
    // lets the outline follow the crescent's inner edge.
    p.drawPath(moon.subtracted(bite));
  }));
  c.push_back(Clip("Cloud", [](QPainter& p) {
    // The puffs are united so only the outer edge is drawn.
    QPainterPath cloud;
    const QRectF puffs[] = {{4, 13, 14, 12}, {10, 6, 16, 16}, {18, 15, 12, 10}, {11, 19, 13, 6}};
    for (const QRectF& r : puffs) {
      QPainterPath puff;
      puff.addEllipse(r);
      cloud = cloud.united(puff);
    }
    p.setBrush(QColor(235, 240, 250));
    p.drawPath(cloud);
  }));
  c.push_back(Clip("Lightning", [](QPainter& p) {
    p.setBrush(QColor(255, 220, 0));
    p.drawPolygon(QPolygonF({{18, 2}, {7, 18}, {15, 18}, {12, 30}, {25, 12}, {17, 12}, {21, 2}}));
  }));
  c.push_back(Clip("Smiley", [](QPainter& p) {
    p.setBrush(QColor(255, 215, 50));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setBrush(QColor(40, 40, 50));
    p.drawEllipse(QPointF(11.5, 12.5), 1.6, 2.2);
    p.drawEllipse(QPointF(20.5, 12.5), 1.6, 2.2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 40, 50), 1.8, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The negative
    // values run clockwise from 20 degrees below the right side, through the bottom, to 20 below
    // the left, which makes the smile.
    p.drawArc(QRectF(9, 10, 14, 12), -20 * 16, -140 * 16);
  }));
  c.push_back(Clip("House", [](QPainter& p) {
    p.setBrush(QColor(240, 225, 190));
    p.drawRect(QRectF(7, 15, 18, 14));
    p.setBrush(QColor(200, 60, 50));
    // Drawn after the walls, the roof's lower edge at 16 covers their top line at 15.
    p.drawPolygon(QPolygonF({{3, 16}, {16, 4}, {29, 16}}));
    p.setBrush(QColor(120, 80, 40));
    p.drawRect(QRectF(13, 20, 6, 9));
  }));
  c.push_back(Clip("Tree", [](QPainter& p) {
    p.setBrush(QColor(130, 85, 40));
    p.drawRect(QRectF(14, 21, 4, 9));
    p.setBrush(QColor(50, 160, 70));
    p.drawEllipse(QPointF(16, 13), 11, 10);
  }));
  c.push_back(Clip("Flower", [](QPainter& p) {
    p.setPen(QPen(QColor(40, 130, 50), 2));
    p.drawLine(QPointF(16, 18), QPointF(16, 31));
    p.setPen(QPen(QColor(40, 40, 50), 1.0));
    p.setBrush(QColor(240, 120, 190));
    for (int i = 0; i < 6; ++i) {
      // Six petals stand 60 degrees apart, 6 from the centre. They come after the stem so that the
      // two lower ones hide its upper end, and before the yellow middle that covers where they
      // meet.
      const double a = M_PI * i / 3;
      p.drawEllipse(QPointF(16 + 6 * std::cos(a), 12 + 6 * std::sin(a)), 4.5, 4.5);
    }
    p.setBrush(QColor(255, 210, 40));
    p.drawEllipse(QPointF(16, 12), 4, 4);
  }));
  c.push_back(Clip("Note", [](QPainter& p) {
    p.setBrush(QColor(40, 40, 50));
    p.drawEllipse(QPointF(10, 25), 5, 3.8);
    p.drawEllipse(QPointF(24, 22), 5, 3.8);
    // One outline goes up the left stem, along the beam and down the right stem, then back along
    // the inside, so no seams show where the parts join.
    p.drawPolygon(QPolygonF({{14, 25}, {14, 6}, {28, 3}, {28, 22}, {27, 22}, {27, 9}, {15, 11.5}, {15, 25}}));
  }));
  c.push_back(Clip("Drop", [](QPainter& p) {
    QPainterPath drop;
    drop.moveTo(16, 3);
    drop.cubicTo(24, 14, 27, 20, 16, 29);
    drop.cubicTo(5, 20, 8, 14, 16, 3);
    QLinearGradient shade(8, 8, 24, 28);
    shade.setColorAt(0, QColor(120, 190, 255));
    shade.setColorAt(1, QColor(20, 80, 200));
    p.setBrush(shade);
    p.drawPath(drop);
  }));
  c.push_back(Clip("Arrow", [](QPainter& p) {
    p.setBrush(QColor(60, 170, 90));
    p.drawPolygon(QPolygonF({{3, 12}, {17, 12}, {17, 5}, {29, 16}, {17, 27}, {17, 20}, {3, 20}}));
  }));
  return c;
}

// The icon image resource of one picture: a 32-bit image with its mask.
std::vector<uint8_t> IconImageOf(const ArtworkPicture& picture, bool cursor) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  std::unique_ptr<tMultiRec> record = doc.MakeRecord(picture.Image.width(), picture.Image.height(), 32);
  {
    // The block ends the painter before the loop below works on the record's pixels directly.
    QImage view = ImageOf(record->Image);
    QPainter p(&view);
    // Source mode copies colour and alpha as they are; the default mode would blend the picture
    // with whatever the new record holds.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, picture.Image);
  }
  // Alpha 1 marks a pixel that inverts the screen; a soft edge must not turn into one.
  for (int y = 0; y < record->Image.Height(); ++y)
    for (int x = 0; x < record->Image.Width(); ++x) {
      TColor32& c = *record->Image.PixelAddress(x, y);
      // Just the alpha byte is cleared and the colour stays: 0x01204060 becomes 0x00204060, an
      // ordinary transparent pixel.
      if ((c >> 24) == 1) c &= 0x00FFFFFFu;
    }
  record->HotSpotX = picture.HotX;
  record->HotSpotY = picture.HotY;
  std::vector<uint8_t> file = EncodeSingleIcon(doc, cursor ? "art.cur" : "art.ico", record.get());
  // A file with one image starts with a 6-byte header and one 16-byte directory entry, 22 bytes in
  // all. The library needs just the image data behind them, so a file that is no longer than this
  // holds nothing usable.
  if (file.size() <= 22) throw Exception("A picture of the program's artwork could not be encoded.");
  return std::vector<uint8_t>(file.begin() + 22, file.end());
}

}  // namespace

std::vector<ArtworkPicture> InterfaceCursorPictures() { return DrawCursors(); }

std::optional<ArtworkPicture> InterfaceCursorPictureFor(int screenCursorId) {
  // The screen cursors in the order of the library's first ten pictures.
  static const int ids[kDefaultInterfaceCursors] = {5462, 5464, 5474, 5469, 5466, 5472, 5468, 5470, 5471, 5467};
  // Drawn on the first call and kept for later ones. Positions in the two lists correspond: 5474
  // is at index 2 in ids, so it yields the third picture, "Circle".
  static const std::vector<ArtworkPicture> drawn = DrawCursors();
  for (int i = 0; i < kDefaultInterfaceCursors; ++i)
    if (ids[i] == screenCursorId) return drawn[size_t(i)];
  return std::nullopt;
}

std::vector<ArtworkPicture> StarterClipartPictures() { return DrawClipart(); }

QImage BuiltInDialogPicture() {
  QImage image(65, 82, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor ink(50, 45, 40);
  // The easel's legs and shelf.
  p.setPen(QPen(QColor(140, 95, 50), 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(32, 8), QPointF(14, 79));
  p.drawLine(QPointF(32, 8), QPointF(50, 79));
  p.drawLine(QPointF(32, 8), QPointF(32, 74));
  p.setPen(QPen(ink, 1.0));
  p.setBrush(QColor(170, 120, 70));
  p.drawRect(QRectF(8, 54, 48, 5));
  // The canvas with an icon on it: a grid and a red diamond.
  p.setBrush(QColor(252, 250, 244));
  p.drawRect(QRectF(10.5, 14.5, 43, 39));
  p.setPen(QPen(QColor(215, 215, 225), 1.0));
  for (int i = 1; i < 6; ++i) {
    p.drawLine(QPointF(10.5 + i * 43.0 / 6, 15), QPointF(10.5 + i * 43.0 / 6, 53));
    p.drawLine(QPointF(11, 14.5 + i * 39.0 / 6), QPointF(53, 14.5 + i * 39.0 / 6));
  }
  p.setPen(QPen(ink, 1.0));
  p.setBrush(QColor(220, 50, 60));
  p.drawPolygon(QPolygonF({{32, 20}, {45, 34}, {32, 48}, {19, 34}}));
  p.setBrush(QColor(255, 200, 60));
  p.drawEllipse(QPointF(32, 34), 4.5, 4.5);
  // A brush leaning on the shelf.
  p.setPen(QPen(QColor(60, 110, 190), 3.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(58, 78), QPointF(46, 58));
  p.setPen(QPen(ink, 1.0));
  p.setBrush(QColor(40, 40, 40));
  p.drawEllipse(QPointF(45, 56), 2.2, 3.2);
  return image;
}

std::vector<uint8_t> BuildArtworkLibrary(const std::vector<ArtworkPicture>& pictures, bool cursors) {
  std::vector<LibraryImage> images;
  int key = 0;
  for (const ArtworkPicture& picture : pictures) {
    LibraryImage li;
    li.data = IconImageOf(picture, cursors);
    li.width = picture.Image.width();
    li.height = picture.Image.height();
    li.colors = 32;
    const TIconEntryWords words = IconEntryWordsOf(32);
    // For the cursor "Flood Fill" these two fields hold 27 and 28, its hot spot; for an icon they
    // hold the words that belong to 32 bits.
    li.planes = cursors ? static_cast<uint16_t>(picture.HotX) : words.Word1;
    li.bitCount = cursors ? static_cast<uint16_t>(picture.HotY) : words.Word2;
    // Counting up keeps the keys distinct, so no two pictures end up in one group.
    li.groupKey = key++;
    li.name = picture.Name;
    images.push_back(std::move(li));
  }
  return BuildDocumentLibrary(images);
}
