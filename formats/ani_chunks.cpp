#include "formats/ani_chunks.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace {

bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::string TextOf(AniSpan s) {
  size_t n = 0;
  while (n < s.size && s.data[n] != 0) ++n;  // the text ends at its first zero byte
  return std::string(reinterpret_cast<const char*>(s.data), n);
}

// A chunk id as message text: printable characters as they are, any other byte (and the quote
// and backslash, which would make the text ambiguous) as \xHH, so a damaged id is readable and
// no control byte reaches the user's screen or a log.
std::string IdText(const uint8_t* id) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const uint8_t c = id[i];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return text;
}

// Walks the chunks of data[begin, end); calls visit(id, span) for each. Odd sizes are followed
// by a pad byte. A chunk running past the end is cut there and noted as damage.
template <typename Visit>
void WalkChunks(const uint8_t* data, size_t begin, size_t end, AniContents& out, Visit&& visit) {
  size_t pos = begin;
  while (pos < end && end - pos >= 8) {
    const uint8_t* id = data + pos;
    uint64_t size = GetLE32(data + pos + 4);
    const size_t start = pos + 8;
    if (size > end - start) {
      if (out.damage.empty()) out.damage = "chunk \"" + IdText(id) + "\" cut short";
      size = end - start;
    }
    visit(id, AniSpan{data + start, static_cast<size_t>(size)});
    pos = start + static_cast<size_t>(size);
    if ((size & 1) && pos < end) ++pos;
  }
}

std::vector<uint32_t> Dwords(AniSpan s) {
  std::vector<uint32_t> v(s.size / 4);
  for (size_t i = 0; i < v.size(); ++i) v[i] = GetLE32(s.data + 4 * i);
  return v;
}

}  // namespace

bool IsRiffData(const uint8_t* data, size_t size) { return size >= 12 && IdIs(data, "RIFF"); }

AniContents ReadAniContents(const uint8_t* data, size_t size) {
  AniContents c;
  if (size < 12) return c;
  const size_t riffEnd = std::min<uint64_t>(size, 8ull + GetLE32(data + 4));
  WalkChunks(data, 12, riffEnd, c, [&](const uint8_t* id, AniSpan s) {
    if (IdIs(id, "LIST") && s.size >= 4) {
      const size_t listBegin = static_cast<size_t>(s.data - data) + 4;
      const size_t listEnd = static_cast<size_t>(s.data - data) + s.size;
      if (IdIs(s.data, "INFO")) {
        c.hasInfo = true;
        WalkChunks(data, listBegin, listEnd, c, [&](const uint8_t* sid, AniSpan t) {
          if (IdIs(sid, "INAM"))
            c.title = TextOf(t);
          else if (IdIs(sid, "IART"))
            c.author = TextOf(t);
        });
      } else if (IdIs(s.data, "fram")) {
        WalkChunks(data, listBegin, listEnd, c, [&](const uint8_t* sid, AniSpan t) {
          if (IdIs(sid, "icon")) c.frames.push_back(t);
        });
      }
    } else if (IdIs(id, "anih")) {
      if (s.size < 36) {
        if (c.damage.empty()) c.damage = "animation header cut short";
        return;
      }
      c.hasHeader = true;
      c.steps = GetLE32(s.data + 8);
      c.displayRate = GetLE32(s.data + 28);
    } else if (IdIs(id, "rate")) {
      c.hasRate = true;
      c.rates = Dwords(s);
    } else if (IdIs(id, "seq ")) {
      c.hasSeq = true;
      c.seq = Dwords(s);
    }
  });
  return c;
}
