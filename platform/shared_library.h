#pragma once
// Shared libraries opened while the program runs, at their first use, rather than linked: the
// large ones (video, TIFF, network, 3D) and what they pull in would otherwise be loaded before
// main by every program linking them, and most runs need none of them. A user lists the
// libraries it opens and the functions it takes from them; TLoadOnce makes the table of those
// functions once, whichever thread asks first.

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/errors.h"

// Why libraries could not be made ready, in parts, so that each user words the failure in its
// own error type: a library none of whose names opens, or a function no opened library has.
class ESharedLibrary : public Exception {
 public:
  enum TWhat { CannotOpen, LacksFunction };
  ESharedLibrary(TWhat what, std::string name, std::string reason);
  TWhat What;
  std::string Name;    // the library (its names tried, joined by " or ") or the missing function
  std::string Reason;  // the dynamic loader's own words, empty when it gave none
  // " (Reason)", or nothing when there is no reason to give.
  std::string ReasonInBrackets() const;
};

// Libraries opened one after another and searched in that order for functions. They stay open
// for the life of the process: the function tables taken from them are never dropped.
class TSharedLibraries {
 public:
  // Opens one more library by the first of its names that opens (a version-numbered name first,
  // say, then an older one). Binding is local, so that two libraries exporting the same names
  // (the desktop's GL and an off-screen one) never take over each other's. Raises
  // ESharedLibrary (CannotOpen) naming every name tried and the loader's reasons.
  void Open(std::initializer_list<std::string> names);
  // The function of that name from the first opened library that has it; raises ESharedLibrary
  // (LacksFunction) naming it.
  void* Find(const char* name) const;
  // The same, stored into a function pointer of the library's own signature.
  template <class Function>
  void Find(Function*& slot, const char* name) const {
    slot = reinterpret_cast<Function*>(Find(name));
  }

 private:
  std::vector<void*> handles_;
};

// The program's own modules: shared objects built with the program that hold what only a few
// files or features need (with the libraries those pull in), opened at their first use. A module
// is installed beside the programs; the build tree's programs outside its bin folder (tests,
// tools) find it at its place in the build tree, compiled into the module's user.

// Where the module file `fileName` is looked for, in order: beside the running program, then
// `buildTreePath` when it is not null.
std::vector<std::string> ProgramModulePlaces(const std::string& fileName, const char* buildTreePath);

// The function `name` from the first of these module files that opens and exports it; nullptr
// when none does. A module that opens but lacks the function is closed again; the one found stays
// open for the life of the process.
void* FindModuleFunction(const std::vector<std::string>& places, const char* name);

// A table of functions made on its first use and then kept. However many threads ask first, the
// table is made once, under a lock; later calls only read a flag. A failed making raises to its
// caller and leaves nothing behind, so the next call tries again rather than handing out a
// half-made table. Constant-initialised, so it can be a namespace-scope variable.
template <class Table>
class TLoadOnce {
 public:
  constexpr TLoadOnce() = default;
  TLoadOnce(const TLoadOnce&) = delete;
  TLoadOnce& operator=(const TLoadOnce&) = delete;

  // The table, made by `make()` (which returns a Table or raises) if no call has made it yet.
  template <class Make>
  const Table& Get(Make&& make) {
    if (loaded_.load(std::memory_order_acquire)) return table_;
    std::lock_guard<std::mutex> guard(lock_);
    if (!loaded_.load(std::memory_order_relaxed)) {
      table_ = make();
      loaded_.store(true, std::memory_order_release);
    }
    return table_;
  }
  // Whether a call made the table (asking makes nothing).
  bool Loaded() const { return loaded_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> loaded_{false};
  std::mutex lock_;
  Table table_{};
};
