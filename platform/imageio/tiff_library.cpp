#include "platform/imageio/tiff_library.h"

#include "platform/imageio/raster_image.h"
#include "platform/shared_library.h"

namespace {

// The name its package installs for the interface of the header built against (4.5 and on,
// whose open options the codec uses).
constexpr const char* kTiffName = "libtiff.so.6";

constinit TLoadOnce<TTiffLibrary> tiffTable;

TTiffLibrary Open() {
  try {
    TSharedLibraries library;
    library.Open({kTiffName});
    TTiffLibrary api;
#define TESS_TIFF_FIND(name) library.Find(api.name, #name);
    TESS_TIFF_FUNCTIONS(TESS_TIFF_FIND)
#undef TESS_TIFF_FIND
    return api;
  } catch (const ESharedLibrary& e) {
    if (e.What == ESharedLibrary::CannotOpen)
      throw EInvalidImage("TIFF: the library " + e.Name + " cannot be opened" + e.ReasonInBrackets());
    throw EInvalidImage("TIFF: the library lacks " + e.Name);
  }
}

}  // namespace

const TTiffLibrary& TiffLibrary() { return tiffTable.Get(Open); }

bool TiffLibraryLoaded() { return tiffTable.Loaded(); }
