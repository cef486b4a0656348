#include "shell/screen_cursors.h"

#include <QImage>
#include <QPixmap>
#include <map>
#include <optional>
#include <set>

#include "browse/program_artwork.h"
#include "common/bitmap32_qt.h"
#include "formats/ico_format.h"
#include "platform/binary_file.h"

namespace {

std::map<int, QCursor>& Cursors() {
  static std::map<int, QCursor> cursors;
  return cursors;
}

// Registered cursors whose drawn picture is made when the cursor is first asked for: drawing
// them took a noticeable part of the start, and a library found at start replaces most of them.
std::set<int>& PendingDrawn() {
  static std::set<int> pending;
  return pending;
}

void DrawIfPending(int id) {
  if (!PendingDrawn().erase(id)) return;
  if (std::optional<ArtworkPicture> drawn = InterfaceCursorPictureFor(id))
    Cursors()[id] = QCursor(QPixmap::fromImage(drawn->Image), drawn->HotX, drawn->HotY);
}

}  // namespace

void RegisterInterfaceCursors() {
  // The program's own pictures where it draws one (the same as in its cursor library, which
  // replaces them at start when it is found); the desktop's cursor set for the rest.
  static const std::pair<int, Qt::CursorShape> table[] = {
      {5461, Qt::OpenHandCursor}, {5462, Qt::CrossCursor},        {5464, Qt::CrossCursor},  {5465, Qt::CrossCursor},
      {5466, Qt::CrossCursor},    {5467, Qt::PointingHandCursor}, {5468, Qt::CrossCursor},  {5469, Qt::CrossCursor},
      {5470, Qt::IBeamCursor},    {5471, Qt::CrossCursor},        {5472, Qt::CrossCursor},  {5473, Qt::CrossCursor},
      {5475, Qt::CrossCursor},    {5476, Qt::CrossCursor},        {5477, Qt::SizeAllCursor}};
  for (const auto& [id, shape] : table) {
    Cursors()[id] = QCursor(shape);
    PendingDrawn().insert(id);
  }
}

void RegisterMoveCursor() {
  // Stand-in from the desktop's cursor set: the four-way move arrow.
  if (!HasScreenCursor(791)) Cursors()[791] = QCursor(Qt::SizeAllCursor);
}

bool HasScreenCursor(int id) { return Cursors().count(id) != 0; }

QCursor ScreenCursor(int id) {
  DrawIfPending(id);
  auto it = Cursors().find(id);
  return it == Cursors().end() ? QCursor(Qt::ArrowCursor) : it->second;
}

void SetScreenCursor(int id, const QCursor& cursor) {
  PendingDrawn().erase(id);
  Cursors()[id] = cursor;
}

bool LoadScreenCursorFile(int id, const std::string& fileName) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(fileName);
  } catch (...) {
    return false;
  }
  return LoadScreenCursorBytes(id, bytes);
}

bool LoadScreenCursorBytes(int id, const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 22) return false;
  // The program's own icon reader, not Qt's: asking Qt for a CUR image maps every image-format
  // plugin (and what they link) into the process, which took a noticeable part of the start.
  TIconImage decoded;
  try {
    const TIconDirectory directory = ReadIconDirectory(bytes.data(), bytes.size());
    if (directory.Entries.empty()) return false;
    DecodeIconEntry(bytes.data(), bytes.size(), directory.Entries.front(), 0, LogPalette{}, decoded);
  } catch (const std::exception&) {
    return false;
  }
  TBitmap32& bitmap = decoded.Bitmap();
  if (bitmap.Empty()) return false;
  QImage image = ConstImageOf(bitmap).copy();
  // A pixel that inverts the screen comes back marked by alpha 1; a screen cursor cannot invert
  // on every display, so it shows nothing there.
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(row[x]) <= 1) row[x] = 0;
  }
  // A cursor file keeps its hot spot where an icon keeps planes and bit count.
  int hotX = bytes[10] | (bytes[11] << 8);
  int hotY = bytes[12] | (bytes[13] << 8);
  if (hotX >= image.width()) hotX = image.width() / 2;
  if (hotY >= image.height()) hotY = image.height() / 2;
  SetScreenCursor(id, QCursor(QPixmap::fromImage(image), hotX, hotY));
  return true;
}

int InterfaceCursorId(int n) {
  static const int ids[10] = {5462, 5464, 5474, 5469, 5466, 5472, 5468, 5470, 5471, 5467};
  return n >= 0 && n < 10 ? ids[n] : 0;
}
