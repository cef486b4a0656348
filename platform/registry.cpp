/*
 * Keeps a tree of keys and typed values in memory, backed by one text file. Load parses the file
 * when a store is built or reloaded; reads and writes then touch only the tree, and Flush writes
 * the whole tree back when the dirty flag is set. What Load concluded about the file decides
 * whether Flush may replace it, must first move it aside, or leaves it alone. RegIniFile is a thin
 * layer on top that turns section names into keys below a base key and flushes when destroyed.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/folders.h"

namespace {

// Makes the map keys, which is why lookups ignore case. The unsigned char parameter matters:
// tolower is undefined for negative values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<std::string> SplitKey(const std::string& key) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : key) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Keeps any text on a single line, because Load reads line by line. Byte 0x01 becomes \x01, while
// bytes from 0x80 up pass unchanged, so UTF-8 stays readable in the file.
std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static const char* hex = "0123456789abcdef";
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted, escaped text starting at line[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(const std::string& line, size_t& pos, std::string& out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < line.size()) {
    char c = line[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash at the very end is an incomplete escape, so the text is rejected.
    if (pos >= line.size()) return false;
    char e = line[pos++];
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
      case 'x': {
        // pos already stands behind the x, and both digits must still lie within the line. For
        // \x1f the digits are 1 and 15, giving byte 31.
        if (pos + 2 > line.size()) return false;
        int h = HexDigit(line[pos]), l = HexDigit(line[pos + 1]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h * 16 + l);
        pos += 2;
        break;
      }
      default:
        // Serves the escaped backslash and quote; an unknown escape yields the character itself.
        out += e;
    }
  }
  return false;
}

// Far deeper than any key the program uses.
constexpr size_t kMaxKeyDepth = 64;

std::string DefaultUserFile() { return JoinFsPath(ConfigFolder(), "Marrowfine/registry.conf"); }

// "registry.conf.damaged", or with a number when an earlier damaged file already holds it.
// The number is bounded so a file damaged at every start cannot fill the folder.
std::string FreeDamagedName(const std::string& file) {
  const std::string base = file + ".damaged";
  std::error_code ec;
  if (!std::filesystem::exists(base, ec)) return base;
  for (int i = 2; i < 10; ++i) {
    const std::string name = base + "." + std::to_string(i);
    if (!std::filesystem::exists(name, ec)) return name;
  }
  // All nine names are taken, so the last one is used again and the rename in KeepDamagedFileAside
  // replaces that copy.
  return base + ".9";
}

// One slot shared by User and SetUserFile, so a file set before the first use keeps the default
// file from being opened.
std::unique_ptr<Registry>& UserStore() {
  static std::unique_ptr<Registry> store;
  return store;
}

}  // namespace

// A node owns its children, so erasing one frees everything beneath it. The maps sort by
// lower-case name, which fixes the order of listings and of the written file.
struct Registry::Node {
  std::string name;
  std::map<std::string, std::unique_ptr<Node>> children;                // by lower-case name
  std::map<std::string, std::pair<std::string, RegistryValue>> values;  // lower-case -> (name, value)
};

Registry& Registry::User() {
  auto& store = UserStore();
  if (!store) store = std::make_unique<Registry>(DefaultUserFile());
  return *store;
}

// The new store is loaded before the old one is destroyed, and the old one flushes its pending
// changes as it goes. References obtained from User earlier are invalid afterwards.
void Registry::SetUserFile(const std::string& path) { UserStore() = std::make_unique<Registry>(path); }

Registry::Registry(std::string file) : file_(std::move(file)), root_(std::make_unique<Node>()) { Load(); }

Registry::~Registry() {
  if (dirty_) {
    try {
      Flush();
    } catch (...) {
      // Settings that cannot be written at exit are lost; nothing else can be done here.
    }
  }
}

// Takes no lock, so callers hold mutex_ while they use the node. Unlike FindOrCreate it leaves the
// tree as it is.
Registry::Node* Registry::Find(const std::string& key) const {
  Node* node = root_.get();
  for (const auto& part : SplitKey(key)) {
    auto it = node->children.find(Lower(part));
    if (it == node->children.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

// The first spelling of a key is kept: after Fonts was created, FONTS leads to the same node,
// still named Fonts. Only a newly made node marks the store dirty.
Registry::Node* Registry::FindOrCreate(const std::string& key) {
  Node* node = root_.get();
  for (const auto& part : SplitKey(key)) {
    auto& child = node->children[Lower(part)];
    if (!child) {
      child = std::make_unique<Node>();
      child->name = part;
      dirty_ = true;
    }
    node = child.get();
  }
  return node;
}

bool Registry::KeyExists(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return Find(key) != nullptr;
}

void Registry::CreateKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  FindOrCreate(key);
}

bool Registry::DeleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto parts = SplitKey(key);
  // The root has no parent to be erased from, so it cannot be deleted.
  if (parts.empty()) return false;
  std::string last = parts.back();
  parts.pop_back();
  Node* node = root_.get();
  for (const auto& part : parts) {
    auto it = node->children.find(Lower(part));
    if (it == node->children.end()) return false;
    node = it->second.get();
  }
  if (node->children.erase(Lower(last)) == 0) return false;
  dirty_ = true;
  return true;
}

// Names come back in their stored spelling but sorted by their lower-case form; an unknown key
// gives an empty list.
std::vector<std::string> Registry::GetKeyNames(const std::string& key) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  if (Node* node = Find(key))
    for (const auto& [lower, child] : node->children) names.push_back(child->name);
  return names;
}

std::vector<std::string> Registry::GetValueNames(const std::string& key) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  if (Node* node = Find(key))
    for (const auto& [lower, entry] : node->values) names.push_back(entry.first);
  return names;
}

bool Registry::ValueExists(const std::string& key, const std::string& name) const {
  return ReadValue(key, name).has_value();
}

// Returns a copy made under the lock, so the caller can go on using it while the tree changes.
std::optional<RegistryValue> Registry::ReadValue(const std::string& key, const std::string& name) const {
  std::lock_guard lock(mutex_);
  Node* node = Find(key);
  if (!node) return std::nullopt;
  auto it = node->values.find(Lower(name));
  if (it == node->values.end()) return std::nullopt;
  return it->second.second;
}

void Registry::WriteValue(const std::string& key, const std::string& name, const RegistryValue& value) {
  std::lock_guard lock(mutex_);
  Node* node = FindOrCreate(key);
  // The entry is replaced whole, so the latest spelling of the name and the latest type win,
  // whereas a key keeps its first spelling.
  node->values[Lower(name)] = {name, value};
  dirty_ = true;
}

bool Registry::DeleteValue(const std::string& key, const std::string& name) {
  std::lock_guard lock(mutex_);
  Node* node = Find(key);
  if (!node || node->values.erase(Lower(name)) == 0) return false;
  dirty_ = true;
  return true;
}

// Each type converts to text: integer 42 reads as "42", and binary data is taken byte for byte.
std::optional<std::string> Registry::ReadString(const std::string& key, const std::string& name) const {
  auto v = ReadValue(key, name);
  if (!v) return std::nullopt;
  switch (v->type) {
    case RegistryValue::Type::String:
      return v->text;
    case RegistryValue::Type::Integer:
      return std::to_string(v->number);
    case RegistryValue::Type::Binary:
      return std::string(v->data.begin(), v->data.end());
  }
  return std::nullopt;
}

// Text is accepted too when all of it is a decimal number, which RegIniFile relies on because it
// stores integers as strings. "42" gives 42; "42px" and an empty text give nothing.
std::optional<int64_t> Registry::ReadInteger(const std::string& key, const std::string& name) const {
  auto v = ReadValue(key, name);
  if (!v) return std::nullopt;
  if (v->type == RegistryValue::Type::Integer) return v->number;
  if (v->type == RegistryValue::Type::String) {
    const std::string& t = v->text;
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    long long n = std::strtoll(t.c_str(), &end, 10);
    if (end && *end == '\0') return n;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> Registry::ReadBinary(const std::string& key, const std::string& name) const {
  auto v = ReadValue(key, name);
  if (!v || v->type != RegistryValue::Type::Binary) return std::nullopt;
  return v->data;
}

void Registry::WriteString(const std::string& key, const std::string& name, const std::string& value) {
  RegistryValue v;
  v.type = RegistryValue::Type::String;
  v.text = value;
  WriteValue(key, name, v);
}

void Registry::WriteInteger(const std::string& key, const std::string& name, int64_t value) {
  RegistryValue v;
  v.type = RegistryValue::Type::Integer;
  v.number = value;
  WriteValue(key, name, v);
}

void Registry::WriteBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& value) {
  RegistryValue v;
  v.type = RegistryValue::Type::Binary;
  v.data = value;
  WriteValue(key, name, v);
}

// Starts from an empty tree and fresh state, so a repeated load drops unsaved changes and the
// earlier verdict on the file.
void Registry::Load() {
  root_ = std::make_unique<Node>();
  dirty_ = false;
  state_ = FileState::Fine;
  unreadable_reason_.clear();
  damaged_copy_.clear();
  damaged_moved_ = false;
  std::error_code ec;
  const auto status = std::filesystem::status(file_, ec);
  if (ec || !std::filesystem::exists(status)) return;  // a first start: nothing to read
  if (std::filesystem::is_directory(status)) {
    state_ = FileState::Unreadable;
    unreadable_reason_ = "it is a folder";
    return;
  }
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    state_ = FileState::Unreadable;
    const int err = errno;
    unreadable_reason_ = err ? std::strerror(err) : "it cannot be opened";
    return;
  }
  // Lines that are settings against lines that are not: a file with a stray bad line keeps
  // the rest, but one that is mostly noise is no settings file at all.
  size_t good = 0, bad = 0;
  bool binary = false;
  std::string line;
  Node* current = nullptr;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so the carriage return of a CRLF line end has to be
    // removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\0') != std::string::npos) binary = true;  // the writer escapes every control byte
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Searching from the end lets a key name contain a bracket: [A]B] gives A]B.
      size_t close = line.rfind(']');
      const std::string key = close == std::string::npos ? std::string() : line.substr(1, close - 1);
      // The tree is walked and freed recursively: a damaged file nesting keys thousands deep
      // would exhaust the stack, so such a section is skipped with its values.
      current = close == std::string::npos || SplitKey(key).size() > kMaxKeyDepth ? nullptr : FindOrCreate(key);
      ++(current ? good : bad);
      continue;
    }
    ++bad;  // taken back below once the line has read as a value
    // Values below a rejected section header have no node to go to and stay counted as bad.
    if (!current) continue;
    size_t pos = 0;
    std::string name;
    // After the name come an equals sign, a type letter and a colon. For "Size"=i:12 the name ends
    // with pos at 6, the type letter is at 7, the colon at 8, and the rest is 12.
    if (!ReadQuoted(line, pos, name) || pos + 3 > line.size() || line[pos] != '=' || line[pos + 2] != ':') continue;
    char type = line[pos + 1];
    std::string rest = line.substr(pos + 3);
    RegistryValue v;
    if (type == 's') {
      size_t p = 0;
      if (!ReadQuoted(rest, p, v.text)) continue;
      v.type = RegistryValue::Type::String;
    } else if (type == 'i') {
      char* end = nullptr;
      v.number = std::strtoll(rest.c_str(), &end, 10);
      if (!end || *end != '\0') continue;
      v.type = RegistryValue::Type::Integer;
    } else if (type == 'b') {
      // Two hex digits make one byte, so 0aff gives 10 and 255; an odd length cannot be complete.
      if (rest.size() % 2 != 0) continue;
      bool ok = true;
      for (size_t i = 0; i < rest.size(); i += 2) {
        int h = HexDigit(rest[i]), l = HexDigit(rest[i + 1]);
        if (h < 0 || l < 0) {
          ok = false;
          break;
        }
        v.data.push_back(static_cast<uint8_t>(h * 16 + l));
      }
      if (!ok) continue;
      v.type = RegistryValue::Type::Binary;
    } else {
      continue;
    }
    // When a name occurs twice in a section, the later line wins.
    current->values[Lower(name)] = {name, v};
    --bad;
    ++good;
  }
  if (in.bad()) {
    // A read that broke off leaves only part of the settings. Keeping that part would let Flush
    // replace the full file with it, so the tree is emptied and the state blocks writing.
    root_ = std::make_unique<Node>();
    state_ = FileState::Unreadable;
    unreadable_reason_ = "reading it failed";
  } else if (binary || (bad > 0 && bad > 3 * good)) {
    // A single zero byte is enough to get here; otherwise bad lines must exceed three times the
    // good ones. With 1 good line, 3 bad ones are tolerated and 4 are not.
    root_ = std::make_unique<Node>();
    state_ = FileState::Damaged;
    // Only the name is chosen now; the file stays in place until KeepDamagedFileAside moves it.
    damaged_copy_ = FreeDamagedName(file_);
  }
  // FindOrCreate set the flag while the tree was being built, though nothing has changed since the
  // file was read.
  dirty_ = false;
}

// Acts only on a file that Load judged damaged, and moves it at most once per load.
void Registry::KeepDamagedFileAside() {
  std::lock_guard lock(mutex_);
  if (state_ != FileState::Damaged || damaged_moved_) return;
  std::error_code ec;
  std::filesystem::rename(file_, damaged_copy_, ec);
  // A failed rename matters only while the file still exists. Throwing then stops Flush before it
  // writes over the only copy.
  if (ec && std::filesystem::exists(file_))
    throw EInOutError(5, "The damaged settings file could not be kept aside: " + ec.message(), file_);
  damaged_moved_ = true;
}

void Registry::Reload() {
  std::lock_guard lock(mutex_);
  Load();
}

void Registry::Flush() {
  std::lock_guard lock(mutex_);
  if (!dirty_) return;
  // The user was told at start that these settings are not kept; the file stays theirs.
  if (state_ == FileState::Unreadable) return;
  // Has to come before the write, which would otherwise replace the damaged original.
  KeepDamagedFileAside();
  std::ostringstream out;
  out << "# Per-user settings of Tessarine and its viewer.\n";
  // Walks depth first and gives every section its full path, so key A with child B is written as
  // [A] and then [A\B]. A key without values still gets its header, which lets it survive a
  // reload.
  struct Walker {
    std::ostringstream& out;
    void Walk(const Node& node, const std::string& path) {
      // Values of the root itself come under "[]", which reads back as the root.
      if (!path.empty() || !node.values.empty()) {
        out << "[" << path << "]\n";
        for (const auto& [lower, entry] : node.values) {
          const RegistryValue& v = entry.second;
          out << '"' << Escape(entry.first) << "\"=";
          switch (v.type) {
            case RegistryValue::Type::String:
              out << "s:\"" << Escape(v.text) << "\"\n";
              break;
            case RegistryValue::Type::Integer:
              out << "i:" << v.number << "\n";
              break;
            case RegistryValue::Type::Binary: {
              static const char* hex = "0123456789abcdef";
              out << "b:";
              for (uint8_t b : v.data) out << hex[b >> 4] << hex[b & 15];
              out << "\n";
              break;
            }
          }
        }
      }
      for (const auto& [lower, child] : node.children)
        Walk(*child, path.empty() ? child->name : path + "\\" + child->name);
    }
  } walker{out};
  walker.Walk(*root_, "");
  std::filesystem::path p(file_);
  // On a first start the settings folder may not exist yet.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::string text = out.str();
  WriteFileAtomically(file_, text.data(), text.size());
  // Cleared only once the write has succeeded; if an earlier step throws, the changes stay pending
  // for the next Flush.
  dirty_ = false;
}

RegIniFile::RegIniFile(std::string baseKey, Registry& store) : base_(std::move(baseKey)), store_(store) {}

// Saves changes when the object goes out of scope. A destructor must not throw, so errors are
// dropped here; a caller who needs to see them calls Flush first.
RegIniFile::~RegIniFile() {
  try {
    store_.Flush();
  } catch (...) {
  }
}

// Base Main and section Tools give Main\Tools; an empty section means the base key itself.
std::string RegIniFile::KeyOf(const std::string& section) const {
  return section.empty() ? base_ : base_ + "\\" + section;
}

std::string RegIniFile::ReadString(const std::string& section, const std::string& name, const std::string& def) const {
  auto v = store_.ReadString(KeyOf(section), name);
  return v ? *v : def;
}

int RegIniFile::ReadInteger(const std::string& section, const std::string& name, int def) const {
  auto v = store_.ReadInteger(KeyOf(section), name);
  // A stored number too large for 32 bits gives the default instead of a wrapped value: 3000000000
  // with def 5 returns 5.
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return def;
  return static_cast<int>(*v);
}

// Any non-zero number counts as true. Text that is not a number, such as "yes", gives the default.
bool RegIniFile::ReadBool(const std::string& section, const std::string& name, bool def) const {
  return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void RegIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
  store_.WriteString(KeyOf(section), name, value);
}

// Stored as text, not as an Integer value; reading works because Registry::ReadInteger parses
// strings.
void RegIniFile::WriteInteger(const std::string& section, const std::string& name, int value) {
  store_.WriteString(KeyOf(section), name, std::to_string(value));
}

void RegIniFile::WriteBool(const std::string& section, const std::string& name, bool value) {
  store_.WriteString(KeyOf(section), name, value ? "1" : "0");
}

bool RegIniFile::ValueExists(const std::string& section, const std::string& name) const {
  return store_.ValueExists(KeyOf(section), name);
}

// Removes a single value, while EraseSection removes a key with everything below it.
void RegIniFile::DeleteKey(const std::string& section, const std::string& name) {
  store_.DeleteValue(KeyOf(section), name);
}

// An empty section erases the base key itself, with all its sections.
void RegIniFile::EraseSection(const std::string& section) { store_.DeleteKey(KeyOf(section)); }

std::vector<std::string> RegIniFile::ReadSection(const std::string& section) const {
  return store_.GetValueNames(KeyOf(section));
}

// Lists only the keys directly below the base, not deeper ones.
std::vector<std::string> RegIniFile::ReadSections() const { return store_.GetKeyNames(base_); }

void RegIniFile::Flush() { store_.Flush(); }
