#include "platform/imageio/codec_libraries.h"

#include <string>

#include "platform/imageio/raster_image.h"
#include "platform/shared_library.h"

namespace {

// The names their packages install for the interfaces of the headers built against.
constexpr const char* kGifName = "libgif.so.7";
constexpr const char* kJpegName = "libjpeg.so.62";

constinit TLoadOnce<TGifLibrary> gifTable;
constinit TLoadOnce<TJpegLibrary> jpegTable;

// Opens the library by its name and has `find` fill the table from it; a failure is worded as
// the format's own reading error, `what` naming the format.
template <class Table, class Find>
Table OpenCodecLibrary(const char* what, const char* name, Find find) {
  try {
    TSharedLibraries library;
    library.Open({name});
    Table api;
    find(library, api);
    return api;
  } catch (const ESharedLibrary& e) {
    if (e.What == ESharedLibrary::CannotOpen)
      throw EInvalidImage(std::string(what) + ": the library " + e.Name + " cannot be opened" + e.ReasonInBrackets());
    throw EInvalidImage(std::string(what) + ": the library lacks " + e.Name);
  }
}

#define TESS_CODEC_FIND(name) library.Find(api.name, #name);

TGifLibrary OpenGif() {
  return OpenCodecLibrary<TGifLibrary>(
      "GIF", kGifName, [](const TSharedLibraries& library, TGifLibrary& api) { TESS_GIF_FUNCTIONS(TESS_CODEC_FIND) });
}

TJpegLibrary OpenJpeg() {
  return OpenCodecLibrary<TJpegLibrary>("JPEG", kJpegName, [](const TSharedLibraries& library, TJpegLibrary& api) {
    TESS_JPEG_FUNCTIONS(TESS_CODEC_FIND)
  });
}

#undef TESS_CODEC_FIND

}  // namespace

const TGifLibrary& GifLibrary() { return gifTable.Get(OpenGif); }

const TJpegLibrary& JpegLibrary() { return jpegTable.Get(OpenJpeg); }
