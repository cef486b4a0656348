#pragma once
// Writing the rendered page to a picture file, the format chosen by the file's extension.

#include <string>

#include "paint/bitmap32.h"
#include "platform/imageio/raster_image.h"
#include "platform/palette.h"

struct TPageExport {
  int DpiX = 96, DpiY = 96;  // stored in the file where the format keeps a resolution
  // The program's palette setting ("Optimize Palette when saving icons" unticked). It is about
  // icons and low-colour pictures, not a page: every format that can hold the page's own
  // colours keeps them. Only a GIF, which must have a palette of some kind, takes Palette
  // instead of building its own from the page.
  bool OptPal = false;
  LogPalette Palette;
  // PNG only: white (the paper) becomes transparent.
  bool TransparentPng = false;
  TColor32 Paper = 0xFFFFFFFF;
};

// A name without an extension is saved as ".BMP".
std::string PageExportName(const std::string& path);
// The extension the page is written as (upper case with its dot): ".DIB" as a bitmap and ".JIF"
// as a JPEG picture; empty for an extension no writer takes.
std::string PageWriterExtension(const std::string& path);
// Why a page cannot be saved under that name (its extension no writer takes); empty when it can.
std::string PageExportRefusal(const std::string& path);
// Every pixel replaced by the nearest colour of the palette (alpha kept).
void ReduceToPalette(ImageFrame& frame, const LogPalette& palette);
// The page as the writers take it: opaque 24-bit at the given resolution.
RasterImage PageRaster(const TBitmap32& page, const TPageExport& options);
// Writes the page; raises an error naming the extension when no writer takes it, and the
// writer's error when the file cannot be written (the old file then stays as it was).
void WritePageFile(const std::string& path, const TBitmap32& page, const TPageExport& options);
