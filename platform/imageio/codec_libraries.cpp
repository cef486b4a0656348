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

// The failure worded as the format's own reading error.
[[noreturn]] void RaiseAsImageError(const char* what, const ESharedLibrary& e) {
  if (e.What == ESharedLibrary::CannotOpen)
    throw EInvalidImage(std::string(what) + ": the library " + e.Name + " cannot be opened" + e.ReasonInBrackets());
  throw EInvalidImage(std::string(what) + ": the library lacks " + e.Name);
}

#define TESS_CODEC_FIND(name) library.Find(api.name, #name);

TGifLibrary OpenGif() {
  try {
    TSharedLibraries library;
    library.Open({kGifName});
    TGifLibrary api;
    TESS_GIF_FUNCTIONS(TESS_CODEC_FIND)
    return api;
  } catch (const ESharedLibrary& e) {
    RaiseAsImageError("GIF", e);
  }
}

TJpegLibrary OpenJpeg() {
  try {
    TSharedLibraries library;
    library.Open({kJpegName});
    TJpegLibrary api;
    TESS_JPEG_FUNCTIONS(TESS_CODEC_FIND)
    return api;
  } catch (const ESharedLibrary& e) {
    RaiseAsImageError("JPEG", e);
  }
}

#undef TESS_CODEC_FIND

}  // namespace

const TGifLibrary& GifLibrary() { return gifTable.Get(OpenGif); }

const TJpegLibrary& JpegLibrary() { return jpegTable.Get(OpenJpeg); }
