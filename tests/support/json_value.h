#pragma once
// A small reader of the JSON the outside checkers print, so tests of the plain libraries can
// read it without a GUI toolkit. Looking up a missing key or index gives a null value, and
// the conversions of a value of another kind give 0 or "", as the checkers' callers expect.

#include <map>
#include <memory>
#include <string>
#include <vector>

class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  // Raises std::runtime_error on text that is not one JSON value.
  static JsonValue Parse(const std::string& text);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  // True for null and for an empty object or array.
  bool isEmpty() const;
  int toInt() const;
  double toDouble() const { return kind_ == Kind::Number ? number_ : 0.0; }
  bool toBool() const { return kind_ == Kind::Bool && boolean_; }
  std::string toString() const { return kind_ == Kind::String ? text_ : std::string(); }

  bool contains(const std::string& key) const;
  const JsonValue& operator[](const std::string& key) const;
  const JsonValue& operator[](const char* key) const { return (*this)[std::string(key)]; }
  const JsonValue& operator[](size_t index) const;
  const JsonValue& operator[](int index) const { return (*this)[static_cast<size_t>(index)]; }
  // Elements of an array or members of an object.
  size_t size() const;

 private:
  friend class JsonParser;
  Kind kind_ = Kind::Null;
  bool boolean_ = false;
  double number_ = 0.0;
  std::string text_;
  std::vector<JsonValue> items_;
  std::map<std::string, JsonValue> members_;
};
