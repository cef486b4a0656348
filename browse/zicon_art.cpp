/*
 * Turns a group number into a small vector picture. DrawZIconGlyph checks the number and guards
 * the painter's state, then Draw picks a case, which in many groups lays down a base shape such as
 * a sheet, folder or drive and paints an emblem over it. The helpers share state through the
 * painter alone: Outline, Plain and Fill set pen and brush, and later drawing uses them until
 * another call changes them. Later shapes cover earlier ones, so the order of calls within a case
 * is part of the picture.
 */
#include "browse/zicon_art.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

// Every glyph is drawn on a 16 x 16 grid: outlines in a dark pen of one unit, bodies in flat
// colours, with one small emblem that tells the kinds apart.
namespace {

const QColor kInk(60, 60, 70);
const QColor kPaper(255, 255, 255);
const QColor kFolder(240, 196, 64);
const QColor kFolderDark(200, 150, 30);
const QColor kBlue(40, 100, 200);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 50, 50);
const QColor kGrey(150, 150, 160);

// Edges at .5 suit this pen: it reaches half a unit to either side, so an edge at 0.5 covers 0 to
// 1, one whole pixel in a 16-pixel icon. The width scales with the painter and becomes two pixels
// at 32.
void Outline(QPainter& p, const QColor& fill, const QColor& ink = kInk) {
  p.setPen(QPen(ink, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(fill);
}

// Dropping the brush matters for closed shapes and paths: with one set, Qt would also fill the
// globe's inner ellipse in case 34 and the area under the curve in case 11.
void Plain(QPainter& p, const QColor& colour, double width = 1.0) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
}

// With no pen a shape covers just its own area, so a bar from 1.0 to 15.0 gains no half unit at
// its ends as it would under Outline.
void Fill(QPainter& p, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
}

// A sheet of paper with a folded corner; emblems go in (4..12, 4..14).
void Page(QPainter& p, const QColor& paper = kPaper) {
  Outline(p, paper);
  p.drawPolygon(QPolygonF({{2.5, 0.5}, {9.5, 0.5}, {13.5, 4.5}, {13.5, 15.5}, {2.5, 15.5}}));
  // The fold lies over the sheet and leaves the dark pen and this grey brush set, so a caller must
  // choose its own style before drawing an emblem.
  Outline(p, QColor(220, 220, 225));
  p.drawPolygon(QPolygonF({{9.5, 0.5}, {9.5, 4.5}, {13.5, 4.5}}));
}

void TextLines(QPainter& p, const QColor& colour, int count, double top = 6.5) {
  Plain(p, colour);
  // Lines lie two units apart and odd ones are shorter: four lines from 6.5 fall at 6.5, 8.5, 10.5
  // and 12.5, ending at x = 11.5, 9.5, 11.5 and 9.5. Nothing clips them, so count and top must
  // keep the last one on the sheet.
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(4.5, top + 2 * i), QPointF(i % 2 ? 9.5 : 11.5, top + 2 * i));
}

void Folder(QPainter& p, const QColor& body = kFolder) {
  Outline(p, body.darker(115));
  p.drawPolygon(QPolygonF({{0.5, 3.5}, {5.5, 3.5}, {7.0, 5.0}, {15.5, 5.0}, {15.5, 13.5}, {0.5, 13.5}}));
  // The front must come after the darker back: it covers everything from y = 6 down and leaves
  // just the tab and a thin strip showing.
  Outline(p, body);
  p.drawRect(QRectF(0.5, 6.0, 15.0, 7.5));
}

void OpenFolder(QPainter& p, const QColor& body = kFolder) {
  Outline(p, body.darker(115));
  // The back stops at 13.5 here, two units short of the closed folder, so that the slanted front
  // can lean out past it to 15.5.
  p.drawPolygon(QPolygonF({{0.5, 3.5}, {5.5, 3.5}, {7.0, 5.0}, {13.5, 5.0}, {13.5, 13.5}, {0.5, 13.5}}));
  Outline(p, body.lighter(110));
  p.drawPolygon(QPolygonF({{0.5, 13.5}, {3.0, 7.5}, {15.5, 7.5}, {13.5, 13.5}}));
}

// Hidden things are drawn faded with a dotted outline.
void Faded(QPainter& p, void (*draw)(QPainter&, const QColor&), const QColor& colour) {
  p.save();
  // Opacity applies to each drawing call on its own, so the folder's back shows faintly through
  // its front.
  p.setOpacity(0.45);
  // Default arguments are lost in a call through a function pointer, so the colour has to be
  // passed even when it is the usual one.
  draw(p, colour);
  p.restore();
}

// The lamp takes x = 12 to 14 on the front, so what a case adds to the front stays left of it; the
// slot of case 1 ends at 9.5.
void Drive(QPainter& p, const QColor& body) {
  Outline(p, body);
  p.drawRoundedRect(QRectF(0.5, 5.5, 15.0, 6.0), 1.5, 1.5);
  Fill(p, kGreen.lighter(130));
  p.drawRect(QRectF(12.0, 9.0, 2.0, 1.0));
}

void ProgramWindow(QPainter& p, const QColor& frame = kPaper) {
  Outline(p, frame);
  p.drawRect(QRectF(0.5, 2.5, 15.0, 11.0));
  Fill(p, kBlue);
  // The bar starts at the inner edge of the frame's pen, 0.5 + 0.5 = 1 across and 2.5 + 0.5 = 3
  // down, so the outline stays visible around it.
  p.drawRect(QRectF(1.0, 3.0, 14.0, 2.5));
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
  Plain(p, colour, 1.5);
  p.drawLine(from, to);
  // The line runs backwards, from the tip to the tail, because setLength and setAngle keep the
  // first point fixed. Both barbs therefore start at the tip and open 40 degrees to either side of
  // the shaft. For the upward arrow of case 7, with its tip at (8, 6.5), they end near (6.1, 8.8)
  // and (9.9, 8.8).
  QLineF line(to, from);
  QLineF side1 = line;
  side1.setLength(3.0);
  side1.setAngle(line.angle() + 40);
  QLineF side2 = line;
  side2.setLength(3.0);
  side2.setAngle(line.angle() - 40);
  p.drawLine(side1);
  p.drawLine(side2);
}

void Picture(QPainter& p, QRectF frame) {
  Outline(p, QColor(170, 215, 245));
  p.drawRect(frame);
  Fill(p, QColor(250, 200, 40));
  p.drawEllipse(QPointF(frame.right() - 2.0, frame.top() + 2.0), 1.2, 1.2);
  Fill(p, kGreen);
  // The hill's peak is placed by proportion, so it follows the frame: for the 9 by 7 frame at
  // (3.5, 6.5) in case 18 it lies at (7.1, 9.3). The sun keeps a fixed size and distance from the
  // corner instead.
  p.drawPolygon(QPolygonF({{frame.left() + 0.5, frame.bottom() - 0.5},
                           {frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.4},
                           {frame.right() - 0.5, frame.bottom() - 0.5}}));
}

void Gear(QPainter& p, QPointF c, double r, const QColor& colour) {
  Outline(p, colour);
  QPolygonF teeth;
  for (int i = 0; i < 16; ++i) {
    const double angle = i * 3.14159265 / 8;
    // Sixteen points, 22.5 degrees apart, alternate between two radii and make eight pointed
    // teeth. With r = 3 the tips lie at 4.5 and the notches at 3, so the gear reaches 1.5 units
    // beyond the radius given.
    const double radius = i % 2 ? r : r + 1.5;
    teeth << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
  }
  p.drawPolygon(teeth);
  Fill(p, kPaper);
  p.drawEllipse(c, r * 0.4, r * 0.4);
}

void Letter(QPainter& p, const QString& text, QRectF box, const QColor& colour, int pixelSize, bool bold = true) {
  QFont font("Sans");
  // The size is in painter units, since the painter's scale applies to text too: 12 here becomes
  // 24 pixels in a 32-pixel icon. Text takes its colour from the pen, not the brush.
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
}

void Cylinder(QPainter& p) {
  Outline(p, QColor(180, 200, 230));
  p.drawRect(QRectF(2.5, 3.5, 11.0, 9.0));
  // This ellipse hides the box's lower line. The penless fill below then hides the ellipse's upper
  // half, down to its middle at y = 12.5, so just the sides and the lower curve remain; the lid
  // covers the top edge last.
  p.drawEllipse(QRectF(2.5, 10.5, 11.0, 4.0));
  Fill(p, QColor(180, 200, 230));
  p.drawRect(QRectF(3.0, 4.0, 10.0, 8.5));
  Outline(p, QColor(210, 225, 245));
  p.drawEllipse(QRectF(2.5, 1.5, 11.0, 4.0));
  Plain(p, kInk);
  // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock, so a start of
  // 180 and a span of 180 give the lower half.
  p.drawArc(QRectF(2.5, 5.5, 11.0, 4.0), 180 * 16, 180 * 16);
}

void Monitor(QPainter& p) {
  Outline(p, QColor(90, 150, 220));
  p.drawRect(QRectF(0.5, 1.5, 15.0, 10.0));
  Outline(p, kGrey);
  p.drawRect(QRectF(5.5, 12.0, 5.0, 1.5));
  p.drawRect(QRectF(3.5, 13.5, 9.0, 1.5));
  Fill(p, kFolder);
  p.drawRect(QRectF(2.0, 3.0, 3.0, 2.0));
  p.drawRect(QRectF(2.0, 7.0, 3.0, 2.0));
}

// Changes pen, brush, font and opacity freely and puts none of it back; DrawZIconGlyph does that
// around the call.
void Draw(QPainter& p, int group) {
  switch (group) {
    case 1:  // removable drive: a slot in the front
      Drive(p, QColor(210, 210, 215));
      Fill(p, kInk);
      p.drawRect(QRectF(2.5, 8.0, 7.0, 1.0));
      break;
    case 2:  // fixed drive
      Drive(p, kGrey);
      Plain(p, QColor(110, 110, 120));
      p.drawLine(QPointF(2.5, 8.5), QPointF(9.5, 8.5));
      break;
    case 3:  // network drive: on a cable
      Drive(p, kGrey);
      Plain(p, kInk);
      p.drawLine(QPointF(8.0, 11.5), QPointF(8.0, 14.5));
      p.drawLine(QPointF(2.5, 14.5), QPointF(13.5, 14.5));
      break;
    case 4:  // CD-ROM
      Outline(p, QColor(225, 225, 235));
      p.drawEllipse(QRectF(1.0, 1.0, 14.0, 14.0));
      Plain(p, QColor(170, 120, 220));
      // From 30 degrees, the gleam runs counterclockwise over the top to 120 degrees.
      p.drawArc(QRectF(3.0, 3.0, 10.0, 10.0), 30 * 16, 90 * 16);
      Outline(p, kPaper);
      p.drawEllipse(QPointF(8.0, 8.0), 2.0, 2.0);
      break;
    case 5:  // RAM disk: a memory chip
      Outline(p, QColor(40, 110, 60));
      p.drawRect(QRectF(0.5, 4.5, 15.0, 6.0));
      Fill(p, kInk);
      for (int i = 0; i < 4; ++i) p.drawRect(QRectF(2.0 + i * 3.5, 6.0, 2.5, 3.0));
      for (int i = 0; i < 7; ++i) p.drawRect(QRectF(1.5 + i * 2.0, 11.0, 1.0, 2.0));
      break;
    case 6:  // the root: a folder with an arrow to the top
      Folder(p);
      Arrow(p, QPointF(11.0, 11.0), QPointF(4.0, 8.0), kBlue);
      Plain(p, kBlue, 1.5);
      p.drawLine(QPointF(3.0, 7.0), QPointF(11.0, 7.0));
      break;
    case 7:  // the parent folder: a folder with an arrow up
      Folder(p);
      Arrow(p, QPointF(8.0, 12.5), QPointF(8.0, 6.5), kBlue);
      break;
    case 8:
      Folder(p);
      break;
    case 9:  // a new or unknown file: an empty sheet
      Page(p);
      break;
    case 10:  // executables: a program window
      ProgramWindow(p);
      Fill(p, kRed);
      p.drawRect(QRectF(12.5, 3.5, 1.5, 1.5));
      break;
    case 11:  // vector drawings: a curve with its nodes
      Page(p);
      Plain(p, kBlue);
      {
        QPainterPath curve(QPointF(4.0, 13.0));
        curve.cubicTo(QPointF(4.0, 5.0), QPointF(12.0, 13.0), QPointF(12.0, 6.0));
        p.drawPath(curve);
      }
      Fill(p, kRed);
      p.drawRect(QRectF(3.0, 12.0, 2.0, 2.0));
      p.drawRect(QRectF(11.0, 5.0, 2.0, 2.0));
      break;
    case 12:  // archives: a box with a zip
      Outline(p, QColor(200, 160, 110));
      p.drawRect(QRectF(1.5, 2.5, 13.0, 12.0));
      Fill(p, kInk);
      // The teeth alternate between x = 7 and x = 8 at y = 3, 5, 7, 9 and 11, and the last ends at
      // 12, where the slider's outline begins.
      for (int i = 0; i < 5; ++i) p.drawRect(QRectF(i % 2 ? 8.0 : 7.0, 3.0 + i * 2.0, 1.0, 1.0));
      Outline(p, kGrey);
      p.drawRect(QRectF(6.5, 12.5, 3.0, 2.0));
      break;
    case 13:  // charts: bars
      Page(p);
      Fill(p, kBlue);
      // Each bar's top and height add up to 14, which keeps the three on one base line; change
      // both together.
      p.drawRect(QRectF(4.0, 10.0, 2.0, 4.0));
      Fill(p, kRed);
      p.drawRect(QRectF(7.0, 6.0, 2.0, 8.0));
      Fill(p, kGreen);
      p.drawRect(QRectF(10.0, 8.0, 2.0, 6.0));
      break;
    case 14:  // spreadsheets: a grid
      Page(p);
      Plain(p, kGreen);
      // Steps of 2 and 4 from a half are exact in floating point, so the end values are reached:
      // five lines across and three down, a grid of two columns and four rows.
      for (double y = 6.5; y <= 14.5; y += 2.0) p.drawLine(QPointF(4.0, y), QPointF(12.0, y));
      for (double x = 4.5; x <= 12.5; x += 4.0) p.drawLine(QPointF(x, 6.5), QPointF(x, 14.5));
      break;
    case 15:  // publishing: a column of text beside a picture
      Page(p);
      Picture(p, QRectF(4.5, 5.5, 4.0, 4.0));
      Plain(p, kInk);
      for (double y = 11.5; y <= 13.5; y += 2.0) p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
      for (double y = 6.0; y <= 9.0; y += 1.5) p.drawLine(QPointF(10.0, y), QPointF(11.5, y));
      break;
    case 16:  // databases
      Cylinder(p);
      break;
    case 17:  // backup and temporary files: a sheet with a clock
      Page(p, QColor(240, 240, 240));
      Outline(p, kPaper, kBlue);
      // The face spans 4 to 12 across and 6 to 14 down, filling the room for emblems on the sheet.
      // The hands start at its centre and show about four o'clock.
      p.drawEllipse(QPointF(8.0, 10.0), 4.0, 4.0);
      Plain(p, kBlue);
      p.drawLine(QPointF(8.0, 10.0), QPointF(8.0, 7.5));
      p.drawLine(QPointF(8.0, 10.0), QPointF(10.0, 11.0));
      break;
    case 18:  // raster images
      Page(p);
      Picture(p, QRectF(3.5, 6.5, 9.0, 7.0));
      break;
    case 19:  // text documents
      Page(p);
      TextLines(p, kInk, 4);
      break;
    case 20:  // hidden file
      // This lasts to the end of the case and is undone by the restore in DrawZIconGlyph, so no
      // save is needed here.
      p.setOpacity(0.45);
      Page(p);
      TextLines(p, kGrey, 3);
      break;
    case 21:  // sound: a note
      Fill(p, kInk);
      p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.0);
      p.drawEllipse(QPointF(11.5, 10.5), 2.5, 2.0);
      // Each stem ends at the height of its note head's centre, 12.5 and 10.5, and overlaps the
      // head's right side so that no gap shows.
      p.drawRect(QRectF(6.0, 2.0, 1.2, 10.5));
      p.drawRect(QRectF(13.0, 1.0, 1.2, 9.5));
      p.drawPolygon(QPolygonF({{6.0, 2.0}, {14.2, 0.5}, {14.2, 3.0}, {6.0, 4.5}}));
      break;
    case 22:  // help: a question mark
      Outline(p, QColor(60, 130, 220), QColor(30, 70, 150));
      p.drawEllipse(QRectF(0.5, 0.5, 15.0, 15.0));
      Letter(p, "?", QRectF(0, 0, 16, 16), kPaper, 12);
      break;
    case 23:  // libraries and system files: a gear on a sheet
      Page(p);
      Gear(p, QPointF(8.0, 10.0), 3.0, kGrey);
      break;
    case 24:  // fonts
      Page(p);
      Letter(p, "A", QRectF(2.5, 4.0, 11.0, 11.5), kRed, 11, false);
      break;
    case 25:  // video: film
      Fill(p, kInk);
      p.drawRect(QRectF(2.0, 0.5, 12.0, 15.0));
      Fill(p, QColor(120, 180, 230));
      p.drawRect(QRectF(5.0, 2.0, 6.0, 5.5));
      p.drawRect(QRectF(5.0, 8.5, 6.0, 5.5));
      Fill(p, kPaper);
      // Five holes a side, from 1.5 to 13.5; the last ends at 15, inside the film's lower edge at
      // 15.5.
      for (double y = 1.5; y < 15.0; y += 3.0) {
        p.drawRect(QRectF(2.8, y, 1.2, 1.5));
        p.drawRect(QRectF(12.0, y, 1.2, 1.5));
      }
      break;
    case 26:  // program sources: brackets
      Page(p);
      Plain(p, kBlue, 1.2);
      p.drawPolyline(QPolygonF({{7.0, 6.5}, {4.5, 10.0}, {7.0, 13.5}}));
      p.drawPolyline(QPolygonF({{9.0, 6.5}, {11.5, 10.0}, {9.0, 13.5}}));
      break;
    case 27:  // hidden folder
      Faded(p, Folder, kFolder);
      break;
    case 28:  // hidden executable
      p.setOpacity(0.45);
      ProgramWindow(p);
      break;
    case 29:  // a folder on the way to the current one, opened
      OpenFolder(p);
      break;
    case 30:  // hidden folder, opened
      Faded(p, OpenFolder, kFolder);
      break;
    case 31:  // animated cursors: a pointer in motion
      Outline(p, kPaper, QColor(0, 0, 0));
      p.drawPolygon(
          QPolygonF({{7.5, 1.5}, {7.5, 13.0}, {10.0, 10.5}, {12.0, 15.0}, {13.5, 14.0}, {11.5, 10.0}, {14.5, 10.0}}));
      Plain(p, kBlue);
      p.drawLine(QPointF(1.0, 5.0), QPointF(5.0, 5.0));
      p.drawLine(QPointF(2.0, 8.0), QPointF(5.5, 8.0));
      p.drawLine(QPointF(1.0, 11.0), QPointF(5.0, 11.0));
      break;
    case 32:  // icon libraries: a stack of icons
      // Counting down draws the rear tile first: i = 2 at the upper right (6.5, 0.5), then each
      // next one three units left and down, so the tile at the lower left lies on top.
      for (int i = 2; i >= 0; --i) {
        Outline(p, QColor::fromHsv(40 + i * 100, 150, 240));
        p.drawRect(QRectF(0.5 + i * 3.0, 0.5 + (2 - i) * 3.0, 8.0, 8.0));
      }
      break;
    case 33:  // icons: a small tile of four colours
      Outline(p, kPaper);
      p.drawRect(QRectF(1.5, 1.5, 13.0, 13.0));
      Fill(p, kRed);
      p.drawRect(QRectF(3.0, 3.0, 5.0, 5.0));
      Fill(p, kGreen);
      p.drawRect(QRectF(8.0, 3.0, 5.0, 5.0));
      Fill(p, kBlue);
      p.drawRect(QRectF(3.0, 8.0, 5.0, 5.0));
      Fill(p, kFolder);
      p.drawRect(QRectF(8.0, 8.0, 5.0, 5.0));
      break;
    case 34:  // web pages: a globe
      Outline(p, QColor(110, 170, 230), QColor(30, 80, 160));
      p.drawEllipse(QRectF(0.5, 0.5, 15.0, 15.0));
      Plain(p, QColor(30, 80, 160));
      p.drawEllipse(QRectF(4.5, 0.5, 7.0, 15.0));
      p.drawLine(QPointF(0.5, 8.0), QPointF(15.5, 8.0));
      p.drawLine(QPointF(8.0, 0.5), QPointF(8.0, 15.5));
      break;
    case 35:  // batch files: a command window
      Outline(p, QColor(20, 20, 20));
      p.drawRect(QRectF(0.5, 2.5, 15.0, 11.0));
      Plain(p, QColor(200, 200, 200));
      p.drawPolyline(QPolygonF({{2.5, 5.5}, {5.0, 7.5}, {2.5, 9.5}}));
      p.drawLine(QPointF(6.5, 10.5), QPointF(10.5, 10.5));
      break;
    case 36:  // mail messages: an envelope
      Outline(p, QColor(250, 245, 225));
      p.drawRect(QRectF(0.5, 3.5, 15.0, 9.0));
      Plain(p, kInk);
      p.drawPolyline(QPolygonF({{0.5, 3.5}, {8.0, 9.0}, {15.5, 3.5}}));
      break;
    case 37:  // program information: a window with an "i"
      ProgramWindow(p, QColor(235, 240, 250));
      Letter(p, "i", QRectF(0.5, 5.0, 15.0, 9.0), kBlue, 9);
      break;
    case 38:  // registry files: three blocks
      Outline(p, QColor(90, 160, 230));
      p.drawRect(QRectF(1.5, 8.5, 6.0, 6.0));
      Outline(p, QColor(230, 110, 90));
      p.drawRect(QRectF(8.5, 8.5, 6.0, 6.0));
      Outline(p, QColor(120, 200, 120));
      p.drawRect(QRectF(5.0, 1.5, 6.0, 6.0));
      break;
    case 39:  // movies: a clapper board
      Outline(p, QColor(60, 60, 60));
      p.drawRect(QRectF(1.5, 6.5, 13.0, 8.0));
      p.drawPolygon(QPolygonF({{1.0, 5.5}, {14.0, 1.5}, {14.5, 3.5}, {1.5, 7.5}}));
      Plain(p, kPaper);
      for (double x = 4.0; x < 14.0; x += 3.0) p.drawLine(QPointF(x, 4.8), QPointF(x + 1.5, 3.0));
      break;
    case 40:  // animated pictures: two frames, one behind the other
      // The rear frame goes first, as the second covers its lower left part.
      Picture(p, QRectF(4.5, 0.5, 11.0, 9.0));
      Picture(p, QRectF(0.5, 5.5, 11.0, 9.0));
      break;
    case 41:  // program groups: a window of small windows
      Outline(p, kPaper);
      p.drawRect(QRectF(0.5, 1.5, 15.0, 13.0));
      Fill(p, kBlue);
      p.drawRect(QRectF(1.0, 2.0, 14.0, 2.0));
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
          // The hues are 0, 120 and 240 in the first row and 60, 180 and 300 in the second, so the
          // six windows differ and stay below Qt's limit of 360.
          Outline(p, QColor::fromHsv(col * 120 + row * 60, 140, 235));
          p.drawRect(QRectF(2.5 + col * 4.0, 5.5 + row * 4.5, 3.0, 3.0));
        }
      break;
    case 42:  // paintbrush pictures: a palette
      Outline(p, QColor(230, 200, 150));
      {
        QPainterPath palette;
        palette.addEllipse(QRectF(0.5, 2.5, 15.0, 11.0));
        QPainterPath thumb;
        thumb.addEllipse(QRectF(9.0, 8.5, 3.0, 3.0));
        // Subtracting the thumb cuts a real hole, through which the list's background shows; a
        // painted circle would need to know that colour.
        p.drawPath(palette.subtracted(thumb));
      }
      Fill(p, kRed);
      p.drawEllipse(QPointF(4.0, 6.0), 1.3, 1.3);
      Fill(p, kBlue);
      p.drawEllipse(QPointF(7.5, 5.0), 1.3, 1.3);
      Fill(p, kGreen);
      p.drawEllipse(QPointF(11.0, 5.5), 1.3, 1.3);
      Fill(p, kFolder);
      p.drawEllipse(QPointF(4.5, 10.0), 1.3, 1.3);
      break;
    case 43:  // settings files: sliders on a sheet
      Page(p);
      Plain(p, kInk);
      for (int i = 0; i < 3; ++i) p.drawLine(QPointF(4.5, 7.0 + i * 3.0), QPointF(11.5, 7.0 + i * 3.0));
      Fill(p, kBlue);
      // Each knob is two units high and starts one above its line, so it sits centred on y = 7, 10
      // or 13.
      p.drawRect(QRectF(5.0, 6.0, 2.0, 2.0));
      p.drawRect(QRectF(9.0, 9.0, 2.0, 2.0));
      p.drawRect(QRectF(6.5, 12.0, 2.0, 2.0));
      break;
    case 44:  // the plain icon for every folder and file
      Outline(p, QColor(235, 235, 235), kGrey);
      p.drawRect(QRectF(2.5, 1.5, 11.0, 13.0));
      break;
    case 45:  // the desktop
      Monitor(p);
      break;
    default:
      break;
  }
}

}  // namespace

bool DrawZIconGlyph(QPainter& painter, int group) {
  // The limits match kFirstZIcon and kLastZIcon, which ZIcon tests for itself. A new glyph needs
  // its case in Draw and both upper limits raised; otherwise it is refused here or there.
  if (group < 1 || group > 45) return false;
  // The caller's scale and opacity stay in force while the glyph is drawn, and its pen, brush,
  // font and opacity come back afterwards.
  painter.save();
  Draw(painter, group);
  painter.restore();
  return true;
}
