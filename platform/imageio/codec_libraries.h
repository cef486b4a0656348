#pragma once
// giflib and libjpeg, each opened at the first GIF or JPEG read or written rather than when the
// program starts, so that a program converting icons or PNGs does not load and relocate them.
// The functions the codecs call are reached through these tables, with the libraries' own
// signatures (libjpeg's creation macros name jpeg_CreateDecompress and jpeg_CreateCompress).

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <gif_lib.h>
#include <jpeglib.h>
// clang-format on

#define TESS_GIF_FUNCTIONS(X)                                                                                  \
  X(DGifOpen)                                                                                                  \
  X(DGifCloseFile)                                                                                             \
  X(DGifGetRecordType) X(DGifGetExtension) X(DGifGetExtensionNext) X(DGifGetImageDesc) X(DGifGetLine)          \
      X(DGifExtensionToGCB) X(EGifOpen) X(EGifCloseFile) X(EGifSetGifVersion) X(EGifPutScreenDesc)             \
          X(EGifPutExtensionLeader) X(EGifPutExtensionBlock) X(EGifPutExtensionTrailer) X(EGifPutExtension)    \
              X(EGifGCBToExtension) X(EGifPutImageDesc) X(EGifPutLine) X(GifMakeMapObject) X(GifFreeMapObject) \
                  X(GifFreeSavedImages) X(GifErrorString)

#define TESS_JPEG_FUNCTIONS(X)                                                                                        \
  X(jpeg_std_error)                                                                                                   \
  X(jpeg_CreateDecompress)                                                                                            \
  X(jpeg_destroy_decompress) X(jpeg_mem_src) X(jpeg_read_header) X(jpeg_start_decompress) X(jpeg_read_scanlines)      \
      X(jpeg_finish_decompress) X(jpeg_calc_output_dimensions) X(jpeg_CreateCompress) X(jpeg_destroy_compress)        \
          X(jpeg_mem_dest) X(jpeg_set_defaults) X(jpeg_set_quality) X(jpeg_simple_progression) X(jpeg_start_compress) \
              X(jpeg_write_scanlines) X(jpeg_finish_compress) X(jpeg_read_coefficients)                       \
                  X(jpeg_write_coefficients) X(jpeg_copy_critical_parameters)

#define TESS_CODEC_MEMBER(name) decltype(&::name) name = nullptr;
struct TGifLibrary {
  TESS_GIF_FUNCTIONS(TESS_CODEC_MEMBER)
};
struct TJpegLibrary {
  TESS_JPEG_FUNCTIONS(TESS_CODEC_MEMBER)
};
#undef TESS_CODEC_MEMBER

// The library, opened on the first call; raises EInvalidImage naming it when it cannot be opened
// or lacks a function (and tries again at the next call). Safe from several threads.
const TGifLibrary& GifLibrary();
const TJpegLibrary& JpegLibrary();
