#pragma once
// The per-user settings store. Keys are addressed by registry-style paths
// ("Software\Marrowfine\Tessarine7\Browser"), compared without regard to case, and hold
// typed values: strings, integers and binary blobs. The whole tree lives in one text file
// under the XDG config folder and is rewritten atomically on Flush.
//
// Nothing but this layer touches the settings file.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct RegistryValue {
  enum class Type { String, Integer, Binary };
  Type type = Type::String;
  std::string text;           // String
  int64_t number = 0;         // Integer
  std::vector<uint8_t> data;  // Binary
};

class Registry {
 public:
  // The store of the current user: $XDG_CONFIG_HOME/Marrowfine/registry.conf
  // (~/.config when XDG_CONFIG_HOME is not set).
  static Registry& User();
  // Points the user store at another file (tests); the tree is loaded from it afresh.
  static void SetUserFile(const std::string& path);

  explicit Registry(std::string file);
  ~Registry();

  const std::string& File() const { return file_; }

  // How the file looked when it was read. A damaged file (mostly lines that are no settings,
  // or binary bytes) gives an empty tree and is moved aside before the first write replaces
  // it; an unreadable one (a folder in its place, no read permission) is never written over,
  // so the user's file survives whatever this run changes.
  enum class FileState { Fine, Damaged, Unreadable };
  FileState State() const { return state_; }
  // Why an unreadable file could not be read ("it is a folder", the system's reason).
  const std::string& UnreadableReason() const { return unreadable_reason_; }
  // Where a damaged file is kept: the name it was moved to, or the one it will get.
  const std::string& DamagedCopy() const { return damaged_copy_; }
  // Moves a damaged file aside now (a no-op otherwise or once done); raises EInOutError
  // when it cannot be moved, and the file is then left where it is.
  void KeepDamagedFileAside();

  bool KeyExists(const std::string& key) const;
  void CreateKey(const std::string& key);
  // Removes the key with all its subkeys and values; true when it existed.
  bool DeleteKey(const std::string& key);
  std::vector<std::string> GetKeyNames(const std::string& key) const;
  std::vector<std::string> GetValueNames(const std::string& key) const;

  bool ValueExists(const std::string& key, const std::string& name) const;
  std::optional<RegistryValue> ReadValue(const std::string& key, const std::string& name) const;
  void WriteValue(const std::string& key, const std::string& name, const RegistryValue& value);
  bool DeleteValue(const std::string& key, const std::string& name);

  std::optional<std::string> ReadString(const std::string& key, const std::string& name) const;
  std::optional<int64_t> ReadInteger(const std::string& key, const std::string& name) const;
  std::optional<std::vector<uint8_t>> ReadBinary(const std::string& key, const std::string& name) const;
  void WriteString(const std::string& key, const std::string& name, const std::string& value);
  void WriteInteger(const std::string& key, const std::string& name, int64_t value);
  void WriteBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& value);

  // Writes pending changes to the file (atomically); raises EInOutError on failure.
  void Flush();
  // Drops unsaved changes and reads the file again.
  void Reload();

 private:
  struct Node;
  Node* Find(const std::string& key) const;
  Node* FindOrCreate(const std::string& key);
  void Load();

  std::string file_;
  FileState state_ = FileState::Fine;
  std::string unreadable_reason_;
  std::string damaged_copy_;
  bool damaged_moved_ = false;
  std::unique_ptr<Node> root_;
  bool dirty_ = false;
  mutable std::recursive_mutex mutex_;
};

// INI-style access to one key, as the settings code uses it: sections are subkeys of the
// base key ("" for the base key itself), values are kept as text, and a missing value or a
// text that is not a number gives the default. Changes reach the file when the object is
// destroyed or Flush is called.
class RegIniFile {
 public:
  explicit RegIniFile(std::string baseKey, Registry& store = Registry::User());
  ~RegIniFile();
  RegIniFile(const RegIniFile&) = delete;
  RegIniFile& operator=(const RegIniFile&) = delete;

  std::string ReadString(const std::string& section, const std::string& name, const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& name, int def) const;
  bool ReadBool(const std::string& section, const std::string& name, bool def) const;
  void WriteString(const std::string& section, const std::string& name, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& name, int value);
  void WriteBool(const std::string& section, const std::string& name, bool value);
  bool ValueExists(const std::string& section, const std::string& name) const;
  void DeleteKey(const std::string& section, const std::string& name);
  void EraseSection(const std::string& section);
  std::vector<std::string> ReadSection(const std::string& section) const;  // value names
  std::vector<std::string> ReadSections() const;                          // subkey names
  void Flush();

  std::string KeyOf(const std::string& section) const;

 private:
  std::string base_;
  Registry& store_;
};

// The program's settings section and the parent key beside it.
inline constexpr const char* kCompanyKey = "Software\\Marrowfine";
inline constexpr const char* kSettingsKey = "Software\\Marrowfine\\Tessarine7";
