/*
 * Opens shared libraries at run time and looks up functions in them, in two ways. TSharedLibraries
 * gathers handles through Open and searches them in Find, throwing ESharedLibrary on failure.
 * FindModuleFunction instead tries a list of files, such as ProgramModulePlaces builds, and
 * answers failure with null.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/folders.h"

namespace {

std::string DefaultMessage(ESharedLibrary::TWhat what, const std::string& name, const std::string& reason) {
  if (what == ESharedLibrary::LacksFunction) return "no library opened has the function " + name;
  return "the library " + name + " cannot be opened" + (reason.empty() ? "" : " (" + reason + ")");
}

}  // namespace

// The base is initialised before the members, so the message is built before name and reason are
// moved from.
ESharedLibrary::ESharedLibrary(TWhat what, std::string name, std::string reason)
    : Exception(DefaultMessage(what, name, reason)), What(what), Name(std::move(name)), Reason(std::move(reason)) {}

std::string ESharedLibrary::ReasonInBrackets() const { return Reason.empty() ? "" : " (" + Reason + ")"; }

// The names are alternatives: the first that opens is kept and the rest are not tried.
void TSharedLibraries::Open(std::initializer_list<std::string> names) {
  std::string tried, reasons;
  for (const std::string& name : names) {
    if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      handles_.push_back(handle);
      return;
    }
    // dlerror reports only the latest failure, so it is read after each attempt.
    const char* why = dlerror();
    tried += (tried.empty() ? "" : " or ") + name;
    if (why && *why) reasons += (reasons.empty() ? "" : "; ") + std::string(why);
  }
  throw ESharedLibrary(ESharedLibrary::CannotOpen, tried, reasons);
}

void* TSharedLibraries::Find(const char* name) const {
  for (void* handle : handles_)
    if (void* symbol = dlsym(handle, name)) return symbol;
  throw ESharedLibrary(ESharedLibrary::LacksFunction, name, "");
}

std::vector<std::string> ProgramModulePlaces(const std::string& fileName, const char* buildTreePath) {
  std::vector<std::string> places;
  // Not the working folder when the program's own is unknown: a module is code to run.
  if (const std::string program = ProgramFile(); !program.empty())
    places.push_back(program.substr(0, program.rfind('/') + 1) + fileName);
  if (buildTreePath) places.push_back(buildTreePath);
  return places;
}

void* FindModuleFunction(const std::vector<std::string>& places, const char* name) {
  for (const std::string& place : places)
    if (void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      // The module stays open on success, since closing it could unmap the function just returned.
      if (void* function = dlsym(module, name)) return function;
      dlclose(module);
    }
  return nullptr;
}
