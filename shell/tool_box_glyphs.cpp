/*
 * Draws the tool box pictures in code, on transparent pixmaps 18 pixels square. The three public
 * functions turn a menu picture index, a tool name or a button name into a Figure and a colour;
 * Paint then makes the pixmap and DrawFigure draws on it. A tool with a variant menu goes through
 * the tool table to a picture index first, so its button and its menu item show the same picture.
 * An index or name that matches nothing ends as fNone, a blank picture. QPixmap needs the GUI
 * application object to exist before the first call.
 */
#include "shell/tool_box_glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "shell/tool_box_table.h"

namespace {

// What a picture shows; the menu pictures and the plain tools each name one.
enum Figure {
  // The order of these values carries no meaning, because a picture index selects a row of kLooks
  // and not a value here: fGradientRect stands eighth but is picture 50.
  fBrush,
  fDropper,
  fRect,
  fShape3d,
  fRoundRect,
  fFuzzyRect,
  fBorderRect,
  fGradientRect,
  fCircle,
  fPolygon,
  fStar,
  fFuzzyCircle,
  fBorderPolygon,
  fLine,
  fArrow,
  fCurve,
  fGradientLine,
  fBucket,
  fBorderBucket,
  fSwapColor,
  fSelRect,
  fSelCircle,
  fSelRegion,
  fSelFill,
  fEraser,
  fColorEraser,
  fChannelEraser,
  fScatter,
  fSplatter,
  fSmudge,
  fSharpen,
  fDarken,
  fLighten,
  fRipple,
  fNoise,
  fOilDrop,
  fGray,
  fTint,
  fEmboss,
  fPutty,
  fFishEye,
  fDeform,
  fSwirl,
  fBulge,
  fClone,
  fMagnify,
  fCube,
  fText,
  fStamp,
  fPointer,
  fHotSpot,
  fTransDropper,
  fExtract,
  fReplicate,
  fCrop,
  fRegionBrush,
  fNone
};

// What the colour does depends on the figure: it may be the outline, the fill or a brush tip, and
// some figures, such as the droppers and the dashed selections, ignore it.
struct Look {
  Figure figure;
  QColor color;
};

// The menu pictures by index; a brush picture takes the variant's colour.
Look LookOfImage(int image) {
  // A row's position is its picture index, the number the variant table stores, so row 17 is the
  // star that the Star item asks for. A row inserted in the middle would shift the pictures of all
  // later items; new ones go at the end.
  static const Look kLooks[] = {
      {fDropper, QColor(30, 30, 30)},
      {fTransDropper, QColor(30, 30, 30)},
      {fHotSpot, QColor(200, 0, 0)},
      {fBrush, QColor(40, 40, 200)},
      {fBrush, QColor(230, 230, 230)},
      {fBrush, QColor(220, 120, 20)},
      {fBrush, QColor(90, 90, 90)},
      {fBrush, QColor(150, 80, 20)},
      {fBrush, QColor(60, 160, 230)},
      {fBrush, QColor(0, 150, 60)},
      {fRect, QColor(0, 0, 160)},
      {fShape3d, QColor(0, 120, 200)},
      {fRoundRect, QColor(0, 0, 160)},
      {fFuzzyRect, QColor(0, 0, 160)},
      {fBorderRect, QColor(0, 0, 160)},
      {fCircle, QColor(160, 0, 0)},
      {fPolygon, QColor(160, 0, 0)},
      {fStar, QColor(200, 140, 0)},
      {fFuzzyCircle, QColor(160, 0, 0)},
      {fBorderPolygon, QColor(160, 0, 0)},
      {fLine, QColor(0, 0, 0)},
      {fArrow, QColor(0, 0, 0)},
      {fCurve, QColor(0, 0, 0)},
      {fBucket, QColor(0, 100, 200)},
      {fBorderBucket, QColor(0, 100, 200)},
      {fSwapColor, QColor(200, 0, 120)},
      {fSelRect, QColor(0, 0, 0)},
      {fSelCircle, QColor(0, 0, 0)},
      {fSelRegion, QColor(0, 0, 0)},
      {fSelFill, QColor(0, 0, 0)},
      {fEraser, QColor(230, 120, 150)},
      {fColorEraser, QColor(230, 120, 150)},
      {fChannelEraser, QColor(230, 120, 150)},
      {fScatter, QColor(0, 120, 0)},
      {fSplatter, QColor(0, 120, 0)},
      {fSmudge, QColor(120, 90, 60)},
      {fSharpen, QColor(0, 0, 0)},
      {fDarken, QColor(40, 40, 40)},
      {fLighten, QColor(250, 220, 60)},
      {fRipple, QColor(0, 90, 200)},
      {fNoise, QColor(60, 60, 60)},
      {fOilDrop, QColor(150, 80, 20)},
      {fGray, QColor(128, 128, 128)},
      {fTint, QColor(200, 60, 160)},
      {fEmboss, QColor(110, 110, 110)},
      {fPutty, QColor(210, 150, 60)},
      {fFishEye, QColor(0, 120, 160)},
      {fDeform, QColor(160, 60, 0)},
      {fSwirl, QColor(90, 0, 160)},
      {fBulge, QColor(0, 140, 90)},
      {fGradientRect, QColor(0, 0, 160)},
      {fGradientLine, QColor(0, 0, 160)},
  };
  // The cast keeps the comparison signed. The valid range is 0 to 51, so -1 and 52 both give a
  // blank picture instead of a read outside the array.
  if (image < 0 || image >= int(std::size(kLooks))) return {fNone, Qt::black};
  return kLooks[image];
}

// An inner of 0 gives a plain polygon. A positive inner gives a star, with twice the points and
// every second one pulled in to r * inner: 5 corners, r 8 and inner 0.45 make 10 points at radii 8
// and 3.6 in turn, 36 degrees apart.
QPainterPath RegularPolygon(QPointF c, double r, int corners, double inner) {
  QPainterPath path;
  const int points = inner > 0 ? corners * 2 : corners;
  for (int i = 0; i < points; ++i) {
    // Y grows downwards, so starting at minus a quarter turn puts the first corner straight above
    // the centre: (9, 1) for centre (9, 9) and radius 8.
    const double a = -M_PI / 2 + 2 * M_PI * i / points;
    const double rr = (inner > 0 && i % 2) ? r * inner : r;
    const QPointF p(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    // A new path stands at (0, 0), so a lineTo for the first point would add a stray edge from the
    // picture's top left corner.
    i == 0 ? path.moveTo(p) : path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

// The handle goes first because it ends at (8, 10), inside the tip's ellipse, which then covers
// that end.
void DrawBrush(QPainter& p, const QColor& tip) {
  p.setPen(QPen(QColor(120, 70, 20), 2));
  p.drawLine(QPointF(15, 2), QPointF(8, 10));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(tip);
  p.drawEllipse(QRectF(3, 9, 7, 7));
}

void DrawDropper(QPainter& p, bool trans) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(QRectF(11, 2, 4, 5));
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(QPointF(12, 7), QPointF(4, 15));
  if (trans) {
    p.setPen(Qt::NoPen);
    // Three rows of three grey pixels, the middle row moved one to the right by (y / 2) % 2:
    // columns 11, 13, 15, then 12, 14, 16, then 11, 13, 15 again. That gives a chequered patch in
    // the free lower right corner.
    for (int y = 0; y < 6; y += 2)
      for (int x = 0; x < 6; x += 2) p.fillRect(QRectF(11 + x + (y / 2) % 2, 11 + y, 1, 1), Qt::gray);
  }
}

// Leaves the painter with a dashed pen and no brush, so a caller that goes on drawing has to set
// both again.
void DrawDashed(QPainter& p, const QPainterPath& path) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, 1, Qt::DashLine));
  p.drawPath(path);
}

// The rows rest on y = 5, 9 and 13 and run in phase, so they stay 4 pixels apart and cannot cross
// even at amplitude 2.5, where the lowest reaches about 15.5. At 0.8 radians a pixel, one wave is
// nearly 8 pixels long.
void DrawWave(QPainter& p, const QColor& c, double amplitude) {
  p.setPen(QPen(c, 1.5));
  p.setBrush(Qt::NoBrush);
  for (int row = 0; row < 3; ++row) {
    QPainterPath path;
    for (int x = 2; x <= 16; ++x) {
      const QPointF pt(x, 5 + row * 4 + amplitude * std::sin(x * 0.8));
      x == 2 ? path.moveTo(pt) : path.lineTo(pt);
    }
    p.drawPath(path);
  }
}

// Starts with a one pixel pen in the figure's colour and no fill, so a plain outline needs no
// setup of its own. Cases change pen, brush and font without restoring them, which works because
// Paint uses a new painter for each picture.
void DrawFigure(QPainter& p, Figure f, const QColor& c) {
  // With antialiasing, a one pixel pen centred on a half coordinate fills whole pixels: the left
  // edge at 2.5 covers exactly 2 to 3. Whole numbers here would smear the outline over two pixels.
  const QRectF box(2.5, 3.5, 13, 11);
  const QPointF mid(9, 9);
  p.setPen(QPen(c, 1));
  p.setBrush(Qt::NoBrush);
  switch (f) {
    case fBrush:
      DrawBrush(p, c);
      break;
    case fDropper:
      DrawDropper(p, false);
      break;
    case fTransDropper:
      DrawDropper(p, true);
      break;
    case fHotSpot:
      p.setPen(QPen(Qt::black, 1));
      p.drawLine(QPointF(9, 1), QPointF(9, 17));
      p.drawLine(QPointF(1, 9), QPointF(17, 9));
      p.setBrush(c);
      p.drawEllipse(mid, 2.5, 2.5);
      break;
    case fRect:
      p.drawRect(box);
      break;
    // The braces give the gradient its own scope; without them the later case labels would jump
    // past its initialisation, which C++ rejects.
    case fShape3d: {
      QLinearGradient g(box.topLeft(), box.bottomRight());
      g.setColorAt(0, c.lighter(170));
      g.setColorAt(1, c.darker(160));
      p.setBrush(g);
      p.drawRect(box);
      break;
    }
    case fRoundRect:
      p.drawRoundedRect(box, 4, 4);
      break;
    case fFuzzyRect:
      for (int i = 0; i < 3; ++i) {
        QColor fade = c;
        // The alpha is 80, 140 and 200 for insets of 0, 1 and 2 pixels, so the outermost frame is
        // the faintest and the edge looks soft.
        fade.setAlpha(80 + 60 * i);
        p.setPen(QPen(fade, 1));
        p.drawRect(box.adjusted(i, i, -i, -i));
      }
      break;
    case fBorderRect:
      p.setPen(QPen(c, 2));
      p.setBrush(QColor(255, 230, 120));
      p.drawRect(box);
      break;
    case fGradientRect: {
      QLinearGradient g(box.topLeft(), box.topRight());
      g.setColorAt(0, c);
      g.setColorAt(1, Qt::white);
      p.setBrush(g);
      p.drawRect(box);
      break;
    }
    case fCircle:
      p.drawEllipse(mid, 7, 6);
      break;
    case fPolygon:
      p.drawPath(RegularPolygon(mid, 7, 6, 0));
      break;
    case fStar:
      p.setBrush(c);
      p.drawPath(RegularPolygon(mid, 8, 5, 0.45));
      break;
    case fFuzzyCircle: {
      QRadialGradient g(mid, 8);
      g.setColorAt(0, c);
      // The gradient's radius equals the ellipse's, so the colour has faded out just where the
      // shape ends. A pen would put a hard rim around it.
      g.setColorAt(1, Qt::transparent);
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawEllipse(mid, 8, 8);
      break;
    }
    case fBorderPolygon:
      p.setPen(QPen(c, 2));
      p.setBrush(QColor(255, 230, 120));
      p.drawPath(RegularPolygon(mid, 7, 6, 0));
      break;
    case fLine:
      p.drawLine(QPointF(3, 15), QPointF(15, 3));
      break;
    case fArrow:
      p.drawLine(QPointF(3, 15), QPointF(15, 3));
      p.setBrush(c);
      p.drawPolygon(QPolygonF({QPointF(15, 3), QPointF(9, 5), QPointF(13, 9)}));
      break;
    case fCurve: {
      QPainterPath path(QPointF(2, 14));
      path.cubicTo(QPointF(5, 0), QPointF(12, 18), QPointF(16, 4));
      p.drawPath(path);
      break;
    }
    case fGradientLine: {
      QLinearGradient g(QPointF(3, 15), QPointF(15, 3));
      g.setColorAt(0, c);
      g.setColorAt(1, QColor(230, 230, 255));
      // The gradient has the same end points as the line, so the whole range from c to the pale
      // blue shows along the stroke.
      p.setPen(QPen(QBrush(g), 3));
      p.drawLine(QPointF(3, 15), QPointF(15, 3));
      break;
    }
    case fBucket:
    case fBorderBucket:
    case fSwapColor:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(220, 220, 220));
      // The three fill pictures share this tilted bucket and the drop in the variant's colour; the
      // branches below add what tells them apart.
      p.drawPolygon(QPolygonF({QPointF(4, 8), QPointF(10, 2), QPointF(16, 8), QPointF(10, 14)}));
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawEllipse(QPointF(4, 13), 2.5, 3.5);
      if (f == fBorderBucket) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 17, 17));
      } else if (f == fSwapColor) {
        // There is still no pen from the drop above, so this second colour is a plain square
        // without an outline.
        p.setBrush(QColor(0, 160, 0));
        p.drawRect(QRectF(12, 12, 5, 5));
      }
      break;
    case fSelRect: {
      QPainterPath path;
      path.addRect(box);
      DrawDashed(p, path);
      break;
    }
    case fSelCircle: {
      QPainterPath path;
      path.addEllipse(mid, 7, 6);
      DrawDashed(p, path);
      break;
    }
    case fSelRegion: {
      QPainterPath path(QPointF(3, 5));
      path.lineTo(12, 2);
      path.lineTo(16, 10);
      path.lineTo(8, 16);
      path.lineTo(5, 11);
      path.closeSubpath();
      DrawDashed(p, path);
      break;
    }
    case fSelFill: {
      QPainterPath path;
      path.addRect(box);
      DrawDashed(p, path);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 100, 200));
      p.drawEllipse(mid, 3, 3);
      break;
    }
    case fEraser:
    case fColorEraser:
    case fChannelEraser: {
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(c);
      p.drawPolygon(QPolygonF({QPointF(2, 12), QPointF(10, 4), QPointF(16, 8), QPointF(8, 16)}));
      if (f == fColorEraser) p.fillRect(QRectF(12, 13, 5, 4), QColor(0, 0, 220));
      if (f == fChannelEraser) {
        // Three touching bars, 2 pixels wide, from x = 11 to 17, which stay inside the 18 pixel
        // picture.
        p.fillRect(QRectF(11, 13, 2, 4), Qt::red);
        p.fillRect(QRectF(13, 13, 2, 4), Qt::green);
        p.fillRect(QRectF(15, 13, 2, 4), Qt::blue);
      }
      break;
    }
    case fScatter:
    case fSplatter:
    case fNoise: {
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      static const int kDots[][2] = {{3, 4}, {8, 2}, {14, 5}, {5, 10}, {11, 9}, {15, 13}, {3, 15}, {9, 15}};
      // The dots sit in the same places for all three figures; a splatter has dots twice as wide,
      // while scatter and noise differ by their colour alone.
      const double r = f == fSplatter ? 1.8 : 0.9;
      for (const auto& d : kDots) p.drawEllipse(QPointF(d[0], d[1]), r, r);
      break;
    }
    case fSmudge:
      p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(3, 13), QPointF(15, 6));
      p.setPen(QPen(c.lighter(150), 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(5, 15), QPointF(16, 10));
      break;
    case fSharpen:
      p.setBrush(QColor(200, 200, 200));
      p.drawPolygon(QPolygonF({QPointF(9, 1), QPointF(15, 16), QPointF(3, 16)}));
      break;
    case fDarken:
    case fLighten:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(c);
      p.drawEllipse(mid, 6, 6);
      // Pie angles are in sixteenths of a degree and run counter-clockwise: it starts at 1440, the
      // top of the disc, and sweeps 2880, half a turn, over the left side.
      if (f == fDarken) p.drawPie(QRectF(3, 3, 12, 12), 90 * 16, 180 * 16);
      break;
    case fRipple:
      DrawWave(p, c, 1.5);
      break;
    case fOilDrop: {
      QPainterPath path(QPointF(9, 2));
      path.cubicTo(QPointF(16, 11), QPointF(14, 16), QPointF(9, 16));
      // Mirrors the first curve about x = 9, with control points 4 and 2 against 14 and 16, so a
      // change to one side needs the same change on the other.
      path.cubicTo(QPointF(4, 16), QPointF(2, 11), QPointF(9, 2));
      p.setBrush(c);
      p.drawPath(path);
      break;
    }
    case fGray:
      // Four touching bars from x = 2 to 16 with brightness 40, 100, 160 and 220. Zero saturation
      // makes them grey, and the figure's colour is not used.
      for (int i = 0; i < 4; ++i) p.fillRect(QRectF(2 + i * 3.5, 3, 3.5, 12), QColor::fromHsv(0, 0, 40 + i * 60));
      break;
    case fTint:
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawEllipse(QPointF(7, 9), 5, 5);
      // The alpha of 160 lets the first disc show through where the two overlap, between x = 6 and
      // 12.
      p.setBrush(QColor(60, 120, 220, 160));
      p.drawEllipse(QPointF(11, 9), 5, 5);
      break;
    case fEmboss:
      p.setPen(QPen(Qt::white, 1));
      p.drawText(QRectF(1, 1, 17, 17), Qt::AlignCenter, "E");
      p.setPen(QPen(c.darker(150), 1));
      // The dark letter lands one pixel right of and below the white one and must come second, so
      // that the white stays visible as a lit upper left edge.
      p.drawText(QRectF(2, 2, 17, 17), Qt::AlignCenter, "E");
      break;
    case fPutty: {
      QPainterPath path(QPointF(3, 14));
      path.cubicTo(QPointF(2, 2), QPointF(10, 10), QPointF(15, 3));
      path.lineTo(15, 15);
      path.closeSubpath();
      p.setBrush(c);
      p.drawPath(path);
      break;
    }
    case fFishEye:
      p.drawEllipse(mid, 7, 7);
      p.drawLine(QPointF(9, 2), QPointF(9, 16));
      p.drawLine(QPointF(2, 9), QPointF(16, 9));
      p.drawEllipse(mid, 3.5, 7);
      break;
    case fDeform:
      DrawWave(p, c, 2.5);
      break;
    case fSwirl: {
      QPainterPath path(mid);
      // The angle and the radius grow together from the centre. The last step, i = 39, is at 15.6
      // radians and radius 7.4, about two and a half turns, and still inside the picture.
      for (int i = 1; i < 40; ++i) {
        const double a = i * 0.4, r = i * 0.19;
        path.lineTo(9 + r * std::cos(a), 9 + r * std::sin(a));
      }
      p.drawPath(path);
      break;
    }
    case fBulge:
      p.drawRect(box);
      p.drawEllipse(mid, 4.5, 4);
      break;
    case fClone:
      p.setBrush(QColor(200, 220, 255));
      p.drawEllipse(QPointF(6, 7), 4, 4);
      p.setBrush(QColor(200, 220, 255));
      p.drawEllipse(QPointF(12, 12), 4, 4);
      break;
    case fMagnify:
      p.setPen(QPen(Qt::black, 1.5));
      p.drawEllipse(QPointF(7, 7), 5, 5);
      p.setPen(QPen(Qt::black, 2.5));
      p.drawLine(QPointF(11, 11), QPointF(16, 16));
      break;
    case fCube:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(c.lighter(140));
      // The three faces share their corners, such as (11, 6) and (16, 2), so moving one means
      // moving its neighbours. Light top, plain front and dark side give the depth.
      p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(8, 2), QPointF(16, 2), QPointF(11, 6)}));
      p.setBrush(c);
      p.drawRect(QRectF(3, 6, 8, 10));
      p.setBrush(c.darker(140));
      p.drawPolygon(QPolygonF({QPointF(11, 6), QPointF(16, 2), QPointF(16, 12), QPointF(11, 16)}));
      break;
    case fText: {
      QFont font = p.font();
      font.setBold(true);
      // A size in pixels keeps the letter within the fixed 18 pixel square whatever the screen's
      // resolution; a point size would change with it.
      font.setPixelSize(15);
      p.setFont(font);
      p.setPen(c);
      p.drawText(QRectF(0, 0, 18, 18), Qt::AlignCenter, "A");
      break;
    }
    case fStamp:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(c);
      p.drawRect(QRectF(6, 2, 6, 7));
      p.drawRect(QRectF(2, 9, 14, 4));
      p.fillRect(QRectF(3, 14, 12, 2), QColor(200, 0, 0));
      break;
    case fExtract: {
      // A dashed area with its picture lifted up and to the right.
      QPainterPath path;
      path.addRect(QRectF(1.5, 6.5, 9, 9));
      DrawDashed(p, path);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(c);
      // The same size as the dashed square but 5 to the right and 4 up, drawn last so that it
      // covers the dashes it overlaps.
      p.drawRect(QRectF(6.5, 2.5, 9, 9));
      break;
    }
    case fReplicate:
      // The same picture twice, the copy offset.
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(c.lighter(150));
      p.drawRect(QRectF(1.5, 1.5, 9, 9));
      p.setBrush(c);
      p.drawRect(QRectF(7.5, 7.5, 9, 9));
      break;
    case fCrop:
      // Two crop marks framing the kept area.
      p.setPen(QPen(Qt::black, 2));
      p.setBrush(Qt::NoBrush);
      // The two angles cross at (5, 5) and (13, 13), which leaves the 8 pixel square between them
      // as the kept area.
      p.drawPolyline(QPolygonF({QPointF(5, 1), QPointF(5, 13), QPointF(17, 13)}));
      p.drawPolyline(QPolygonF({QPointF(1, 5), QPointF(13, 5), QPointF(13, 17)}));
      break;
    case fRegionBrush: {
      // A dashed area beside the brush it becomes.
      QPainterPath path;
      path.addEllipse(QPointF(6, 11), 4.5, 4.5);
      DrawDashed(p, path);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(c);
      p.drawPolygon(QPolygonF({QPointF(10, 8), QPointF(16, 1), QPointF(17, 2), QPointF(11, 9)}));
      break;
    }
    case fPointer:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({QPointF(4, 1), QPointF(4, 15), QPointF(8, 11), QPointF(11, 17), QPointF(13, 16),
                               QPointF(10, 10), QPointF(15, 10)}));
      break;
    case fNone:
      break;
  }
}

QPixmap Paint(Figure f, const QColor& c) {
  QPixmap pixmap(kToolPictureSide, kToolPictureSide);
  // A new pixmap's pixels are undefined, so this has to come before any drawing; it is also all
  // that a picture of fNone gets.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  DrawFigure(p, f, c);
  return pixmap;
}

}  // namespace

QPixmap VariantPicture(int image) {
  const Look look = LookOfImage(image);
  return Paint(look.figure, look.color);
}

QPixmap ToolGlyph(std::string_view tool) {
  // A tool with variants shows the picture of the variant it starts with.
  const ToolBoxTool* t = ToolNamed(tool);
  // The match is by Tag and not by position: DrawingTool starts with Tag 0, which is Normal with
  // picture 3. TextTool and StampTool have an arrow but no menu, so they go on to the list below.
  if (t && t->menu)
    for (const ToolVariantItem& v : ToolVariantItems())
      if (tool == v.tool && v.tag == t->initialTag) return VariantPicture(v.image);
  // Holds the six tools whose table row names no menu. A new tool without a menu needs a row here,
  // or its button stays blank.
  static const struct {
    const char* tool;
    Figure figure;
    QColor color;
  } kPlain[] = {
      {"CloneTool", fClone, Qt::black},
      {"MagnifyTool", fMagnify, Qt::black},
      {"rect3dtool", fCube, QColor(0, 120, 200)},
      {"TextTool", fText, QColor(0, 0, 120)},
      {"StampTool", fStamp, QColor(150, 100, 50)},
      {"PointerTool", fPointer, Qt::black},
  };
  for (const auto& p : kPlain)
    if (tool == p.tool) return Paint(p.figure, p.color);
  return Paint(fNone, Qt::black);
}

// These buttons are not in the tool table, so their names are matched here, exactly and with case;
// an unknown name gives a blank picture.
QPixmap SelectionPanelGlyph(std::string_view button) {
  static const struct {
    const char* button;
    Figure figure;
    QColor color;
  } kButtons[] = {
      {"SpeedButton5", fExtract, QColor(0, 120, 200)},
      {"SpeedButton38", fReplicate, QColor(0, 120, 200)},
      {"SpeedButton54", fCrop, Qt::black},
      {"SpeedButton15", fRegionBrush, QColor(150, 100, 50)},
  };
  for (const auto& b : kButtons)
    if (button == b.button) return Paint(b.figure, b.color);
  return Paint(fNone, Qt::black);
}
