/*
 * Flattens library records into one byte payload for Qt's drag data and rebuilds them on the
 * receiving side. A sender calls LibraryDragMimeData, which wraps EncodeLibraryDrag; a receiver
 * tests HasLibraryDrag, reads with LibraryDragRecords and hands the result to
 * AppendDroppedRecords. Encoder and decoder share no schema, only the same magic and field order,
 * so both must change together.
 */
#include "browse/library_dragdrop.h"

#include <QMimeData>
#include <algorithm>
#include <cstring>

#include "browse/library_grid.h"
#include "platform/byte_order.h"
#include "platform/errors.h"

namespace {

constexpr char kMagic[8] = {'T', 'S', 'L', 'I', 'B', 'D', 'R', '1'};
constexpr uint32_t kMaxRecords = 100000;
constexpr uint32_t kMaxName = 4096;
constexpr uint64_t kMaxIcon = uint64_t{64} << 20;
constexpr uint64_t kMaxTotal = uint64_t{512} << 20;

// Low byte first whatever the host's order, to match GetLE32 in Reader: 0x01020304 goes out as 04
// 03 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

// A cursor over borrowed bytes, which must outlive it. Each read passes Need first, so pos_ never
// exceeds size_.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t U32() {
    Need(4);
    const uint32_t v = GetLE32(data_ + pos_);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  const uint8_t* Bytes(size_t n) {
    Need(n);
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  bool AtEnd() const { return pos_ == size_; }

 private:
  void Need(size_t n) const {
    // Subtracting cannot wrap because pos_ <= size_ holds; pos_ + n could overflow for a huge n.
    if (n > size_ - pos_) throw Exception("The dropped icons are incomplete.");
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

// An empty list still gives 12 bytes, magic and count. Each record adds 36 bytes plus its name and
// icon.
std::vector<uint8_t> EncodeLibraryDrag(const std::vector<tLibRec>& items) {
  std::vector<uint8_t> out;
  PutBytes(out, kMagic, sizeof kMagic);
  Put32(out, uint32_t(items.size()));
  for (const tLibRec& r : items) {
    for (int32_t v : {r.GroupId, r.DataSize, r.Colors, r.Planes, r.BitCount, r.Width, r.Height})
      Put32(out, uint32_t(v));
    Put32(out, uint32_t(r.Name.size()));
    PutBytes(out, r.Name.data(), r.Name.size());
    Put32(out, uint32_t(r.Icon.size()));
    PutBytes(out, r.Icon.data(), r.Icon.size());
  }
  return out;
}

// All or nothing: one bad record raises and the records already read are dropped with the local
// vector.
std::vector<tLibRec> DecodeLibraryDrag(const uint8_t* data, size_t size) {
  Reader in(data, size);
  if (std::memcmp(in.Bytes(sizeof kMagic), kMagic, sizeof kMagic) != 0)
    throw Exception("The dropped data are not icons.");
  const uint32_t count = in.U32();
  if (count > kMaxRecords) throw Exception("Too many icons were dropped at once.");
  std::vector<tLibRec> records;
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    tLibRec r;
    r.GroupId = in.I32();
    r.DataSize = in.I32();
    r.Colors = in.I32();
    r.Planes = in.I32();
    r.BitCount = in.I32();
    r.Width = in.I32();
    r.Height = in.I32();
    const uint32_t nameLength = in.U32();
    if (nameLength > kMaxName) throw Exception("A dropped icon's name is too long.");
    const uint8_t* name = in.Bytes(nameLength);
    r.Name.assign(reinterpret_cast<const char*>(name), nameLength);
    const uint32_t iconLength = in.U32();
    // The sum is 64 bits wide, so adding 32-bit lengths cannot wrap before the limit check.
    total += iconLength;
    if (iconLength > kMaxIcon || total > kMaxTotal) throw Exception("The dropped icons are too large.");
    const uint8_t* icon = in.Bytes(iconLength);
    r.Icon.assign(icon, icon + iconLength);
    // The size test stands before the subtraction, which would wrap for an icon under 22 bytes. A
    // 766-byte icon may claim a DataSize of up to 744.
    if (r.Width < 0 || r.Width > 255 || r.Height < 0 || r.Height > 255 || r.DataSize < 0 || r.Icon.size() < 22 ||
        uint64_t(r.DataSize) > r.Icon.size() - 22)
      throw Exception("A dropped icon is damaged.");
    records.push_back(std::move(r));
  }
  if (!in.AtEnd()) throw Exception("The dropped data are longer than the icons they list.");
  return records;
}

QMimeData* LibraryDragMimeData(const std::vector<tLibRec>& items) {
  auto* mime = new QMimeData;
  const std::vector<uint8_t> bytes = EncodeLibraryDrag(items);
  // QByteArray copies the bytes, so the local vector may end here.
  mime->setData(kLibraryIconsMimeType,
                QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  return mime;
}

bool HasLibraryDrag(const QMimeData* mime) { return mime != nullptr && mime->hasFormat(kLibraryIconsMimeType); }

std::vector<tLibRec> LibraryDragRecords(const QMimeData* mime) {
  if (!HasLibraryDrag(mime)) return {};
  const QByteArray bytes = mime->data(kLibraryIconsMimeType);
  return DecodeLibraryDrag(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

void AppendDroppedRecords(LibraryList& list, std::vector<tLibRec> dropped) {
  for (tLibRec& r : dropped) {
    r.Selected = 0;
    r.DroppedSize = r.DataSize;
    // Width and Height may be 0 here, as the decoder admits 0 to 255, so the maxima are taken from
    // StoredSize.
    list.MaxWidth = std::max(list.MaxWidth, StoredSize(r.Width));
    list.MaxHeight = std::max(list.MaxHeight, StoredSize(r.Height));
    list.Items.push_back(std::move(r));
  }
  list.IconCount = int(list.Items.size());
}
