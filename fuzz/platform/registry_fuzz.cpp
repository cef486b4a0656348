// The settings file is text anyone with the user's rights may have edited or damaged. It is
// read whole at start-up: every key and value must load or be skipped, and what loaded must
// be written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/input_file.h"
#include "platform/registry.h"

namespace {

// Every key below key with every value, in a fixed order, as one text.
void Dump(const Registry& store, const std::string& key, std::string& out, int depth) {
  if (depth > 64) return;
  for (const std::string& name : store.GetValueNames(key)) {
    const std::optional<RegistryValue> v = store.ReadValue(key, name);
    if (!v) __builtin_trap();  // a listed value must be readable
    out += key + "|" + name + "|" + std::to_string(static_cast<int>(v->type)) + "|" + v->text + "|" +
           std::to_string(v->number) + "|" + std::string(v->data.begin(), v->data.end()) + "\n";
  }
  for (const std::string& sub : store.GetKeyNames(key)) {
    out += key + "\\" + sub + "\n";
    Dump(store, key.empty() ? sub : key + "\\" + sub, out, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteInputFile("registry.conf", data, size);

  // A key of its own makes the store rewrite the whole file; it is taken away before the
  // comparison, so what remains must be exactly what was read.
  const std::string marker = "\x01";
  std::string before;
  {
    Registry store(file);
    Dump(store, "", before, 0);
    if (store.KeyExists(marker)) return 0;
    store.WriteString(marker, marker, "x");
    store.Flush();
  }
  Registry again(file);
  if (again.ReadString(marker, marker) != "x") __builtin_trap();
  again.DeleteKey(marker);
  std::string after;
  Dump(again, "", after, 0);
  if (after != before) __builtin_trap();
  return 0;
}
