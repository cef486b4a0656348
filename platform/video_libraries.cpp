/*
 * Resolves FFmpeg's functions into one table at the first request. A loader failure leaves as
 * EInvalidImage, worded by whether a library or a single function was the trouble.
 */
#include "platform/video_libraries.h"

#include <string>

#include "platform/imageio/raster_image.h"
#include "platform/shared_library.h"

namespace {

constinit TLoadOnce<TVideoLibraries> videoTable;

TVideoLibraries Open() {
  try {
    // Each library by the name its package installs for the major version the headers describe,
    // the ones others depend on first.
    TSharedLibraries libraries;
    libraries.Open({"libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR)});
    libraries.Open({"libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR)});
    libraries.Open({"libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR)});
    libraries.Open({"libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR)});
    TVideoLibraries api;
// One Find for each name of the list that also declares the struct's members, so a function added
// there is both declared and looked up: X(sws_scale) becomes libraries.Find(api.sws_scale,
// "sws_scale").
#define TESS_VIDEO_FIND(name) libraries.Find(api.name, #name);
    TESS_VIDEO_FUNCTIONS(TESS_VIDEO_FIND)
#undef TESS_VIDEO_FIND
    return api;
  } catch (const ESharedLibrary& e) {
    if (e.What == ESharedLibrary::CannotOpen)
      throw EInvalidImage("AVI: the video library " + e.Name + " cannot be opened" + e.ReasonInBrackets());
    throw EInvalidImage("AVI: the video libraries lack " + e.Name);
  }
}

}  // namespace

const TVideoLibraries& VideoLibraries() { return videoTable.Get(Open); }

bool VideoLibrariesLoaded() { return videoTable.Loaded(); }
