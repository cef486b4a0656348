/*
 * Loads FreeType and Fontconfig at run time, with a table of functions for each. Each accessor
 * passes its opener to a load-once holder, and the opener supplies the library name and the
 * lookups to a shared template. That template turns a loader failure into an Exception with a
 * readable text.
 */
#include "paint/font_libraries.h"

#include <string>

#include "platform/shared_library.h"

namespace {

// The names their packages install for the interfaces of the headers built against.
constexpr const char* kFreeTypeName = "libfreetype.so.6";
constexpr const char* kFontconfigName = "libfontconfig.so.1";

// Constant initialisation makes both holders ready before any dynamic initialiser can ask for a
// table.
constinit TLoadOnce<TFreeTypeLibrary> freeTypeTable;
constinit TLoadOnce<TFontconfigLibrary> fontconfigTable;

template <class Table, class Find>
Table OpenFontLibrary(const char* name, Find find) {
  try {
    TSharedLibraries library;
    library.Open({name});
    Table api;
    find(library, api);
    return api;
  } catch (const ESharedLibrary& e) {
    // Every kind except CannotOpen is reported as a missing name.
    if (e.What == ESharedLibrary::CannotOpen)
      throw Exception("Text: the library " + e.Name + " cannot be opened" + e.ReasonInBrackets());
    throw Exception("Text: the library lacks " + e.Name);
  }
}

// One token gives both the table field and the symbol looked up; the expansion needs variables
// called library and api in scope.
#define TESS_FONT_FIND(name) library.Find(api.name, #name);

TFreeTypeLibrary OpenFreeType() {
  return OpenFontLibrary<TFreeTypeLibrary>(kFreeTypeName, [](const TSharedLibraries& library, TFreeTypeLibrary& api) {
    TESS_FREETYPE_FUNCTIONS(TESS_FONT_FIND)
  });
}

TFontconfigLibrary OpenFontconfig() {
  return OpenFontLibrary<TFontconfigLibrary>(kFontconfigName,
                                             [](const TSharedLibraries& library, TFontconfigLibrary& api) {
                                               TESS_FONTCONFIG_FUNCTIONS(TESS_FONT_FIND)
                                             });
}

#undef TESS_FONT_FIND

}  // namespace

const TFreeTypeLibrary& FreeTypeLibrary() { return freeTypeTable.Get(OpenFreeType); }

const TFontconfigLibrary& FontconfigLibrary() { return fontconfigTable.Get(OpenFontconfig); }
