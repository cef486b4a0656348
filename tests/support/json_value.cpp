/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent and answers lookups in that
 * tree. Parse builds a short-lived JsonParser whose single cursor, i_, moves forward through the
 * text while Value calls itself for array elements and object members. A syntax error throws and
 * drops the partial tree, so the caller gets a whole value or none. Lookups of an absent key or
 * index hand back one shared null, which lets chained lookups run on through missing parts.
 */
#include "tests/support/json_value.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {
const JsonValue& NullValue() {
  // Lives until the program ends, so the reference a failed lookup returns stays valid.
  static const JsonValue null;
  return null;
}
}  // namespace

// Stays outside the unnamed namespace because the header's friend declaration names a global
// JsonParser; inside it, this would be another class with no access to the private fields.
class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : s_(text) {}

  JsonValue Document() {
    JsonValue v = Value();
    Blanks();
    if (i_ != s_.size()) Fail("text after the value");
    return v;
  }

 private:
  const std::string& s_;
  size_t i_ = 0;

  [[noreturn]] void Fail(const char* why) const {
    throw std::runtime_error(std::string("bad JSON: ") + why + " at " + std::to_string(i_));
  }
  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  // Skips blanks even when it then returns false; Word and String skip none, so their callers do
  // it first.
  bool Take(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail("unexpected character");
  }
  bool Word(const char* word) {
    std::string w(word);
    if (s_.compare(i_, w.size(), w) != 0) return false;
    i_ += w.size();
    return true;
  }

  JsonValue Value() {
    Blanks();
    if (i_ >= s_.size()) Fail("missing value");
    JsonValue v;
    char c = s_[i_];
    if (c == '{') {
      ++i_;
      v.kind_ = JsonValue::Kind::Object;
      // An empty object returns here because the loop needs a key first; a comma right before '}'
      // therefore fails in String().
      if (Take('}')) return v;
      do {
        Blanks();
        std::string key = String();
        Expect(':');
        // A repeated key keeps its last value.
        v.members_[key] = Value();
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++i_;
      v.kind_ = JsonValue::Kind::Array;
      if (Take(']')) return v;
      do v.items_.push_back(Value());
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      v.kind_ = JsonValue::Kind::String;
      v.text_ = String();
    } else if (Word("true") || Word("false")) {
      v.kind_ = JsonValue::Kind::Bool;
      // Both words end in 'e', so the letter before it decides: 'u' in true, 's' in false.
      v.boolean_ = s_[i_ - 1] == 'e' && s_[i_ - 2] == 'u';
    } else if (Word("null")) {
    } else if (Word("NaN") || Word("Infinity") || Word("-Infinity")) {
      v.kind_ = JsonValue::Kind::Number;  // Python's json writes these; no check reads them
    } else {
      const char* start = s_.c_str() + i_;
      char* end = nullptr;
      v.number_ = std::strtod(start, &end);
      if (end == start) Fail("unknown value");
      v.kind_ = JsonValue::Kind::Number;
      i_ += static_cast<size_t>(end - start);
    }
    return v;
  }

  std::string String() {
    if (i_ >= s_.size() || s_[i_] != '"') Fail("string expected");
    ++i_;
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) Fail("cut escape");
      char e = s_[i_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          if (i_ + 4 > s_.size()) Fail("cut escape");
          unsigned code = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
          i_ += 4;
          // UTF-8 of the code unit; surrogate pairs are not joined (the checkers print ASCII).
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else if (code < 0x800) {
            // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          }
          break;
        }
        // An escaped quote, backslash or slash stands for itself.
        default:
          out += e;
      }
    }
    if (i_ >= s_.size()) Fail("unterminated string");
    ++i_;
    return out;
  }
};

JsonValue JsonValue::Parse(const std::string& text) { return JsonParser(text).Document(); }

bool JsonValue::isEmpty() const {
  return kind_ == Kind::Null || (kind_ == Kind::Object && members_.empty()) || (kind_ == Kind::Array && items_.empty());
}

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int JsonValue::toInt() const { return kind_ == Kind::Number ? static_cast<int>(std::lround(number_)) : 0; }

bool JsonValue::contains(const std::string& key) const { return members_.count(key) != 0; }

const JsonValue& JsonValue::operator[](const std::string& key) const {
  auto it = members_.find(key);
  return it == members_.end() ? NullValue() : it->second;
}

const JsonValue& JsonValue::operator[](size_t index) const {
  // A negative int index arrives here as a huge size_t and so gives null too.
  return index < items_.size() ? items_[index] : NullValue();
}

size_t JsonValue::size() const { return kind_ == Kind::Array ? items_.size() : members_.size(); }
