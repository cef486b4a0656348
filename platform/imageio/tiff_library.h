#pragma once
// libtiff, opened at the first TIFF read or written rather than when the program starts: it and
// the codecs it pulls in (WebP, zstd, LZMA, JBIG, LERC) are a third of the shared objects a
// program linking the platform library would otherwise load before main. The functions the TIFF
// codec calls are reached through this table, with libtiff's own signatures.

#include <tiffio.h>

#define TESS_TIFF_FUNCTIONS(X)                                                                                         \
  X(TIFFClientOpenExt)                                                                                                 \
  X(TIFFClose)                                                                                                         \
  X(TIFFDefaultStripSize)                                                                                              \
  X(TIFFGetField)                                                                                                      \
  X(TIFFGetFieldDefaulted) X(TIFFIsTiled) X(TIFFOpenOptionsAlloc) X(TIFFOpenOptionsFree)                               \
      X(TIFFOpenOptionsSetErrorHandlerExtR) X(TIFFOpenOptionsSetMaxSingleMemAlloc)                                     \
          X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFRGBAImageOK) X(TIFFReadDirectory)                      \
              X(TIFFReadScanline) X(TIFFScanlineSize) X(TIFFScanlineSize64) X(TIFFSetField) X(TIFFWriteDirectory)      \
                  X(TIFFWriteScanline) X(TIFFComputeStrip) X(TIFFComputeTile) X(TIFFReadEncodedStrip)                  \
                      X(TIFFReadEncodedTile) X(TIFFStripSize64) X(TIFFTileSize64) X(TIFFCurrentDirOffset) \
                      X(TIFFNumberOfStrips) X(TIFFRGBAImageBegin) X(TIFFRGBAImageGet) X(TIFFRGBAImageEnd)

struct TTiffLibrary {
#define TESS_TIFF_MEMBER(name) decltype(&::name) name = nullptr;
  TESS_TIFF_FUNCTIONS(TESS_TIFF_MEMBER)
#undef TESS_TIFF_MEMBER
};

// The library, opened on the first call; raises EInvalidImage naming it when it cannot be
// opened or lacks a function (and tries again at the next call). Safe from several threads.
const TTiffLibrary& TiffLibrary();
// Whether an earlier call opened it (nothing is opened by asking).
bool TiffLibraryLoaded();
