/*
 * Reads the first entry of an icon file or module through the format registry and copies out one
 * image, giving an empty bitmap when no step yields one.
 */
#include "common/icon_extraction.h"

#include "formats/format_registry.h"
#include "formats/image_list.h"

TBitmap32 FirstIconOfFile(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  const bool iconFile = ext == ".ICO" || ext == ".CUR" || ext == ".ICL" || ext == ".NIL" || ext == ".CUL";
  if (!iconFile && !IsModuleFile(fileName)) return {};
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(fileName);
  if (!format) return {};
  try {
    TImageDocument doc;
    TFormatReadRequest request;
    request.Indices = {0};
    TFormatRegistry::Instance().Read(*format, doc, fileName, request);
    const tMultiRec* chosen = nullptr;
    for (const auto& rec : doc.Images) {
      // The first image is the fallback until a 32 x 32 one ends the search: sizes 16, 48, 32 give
      // the third.
      if (!chosen) chosen = rec.get();
      if (rec->Image.Width() == 32 && rec->Image.Height() == 32) {
        chosen = rec.get();
        break;
      }
    }
    TBitmap32 icon;
    // chosen points into doc, which ends with the try block, so the result needs its own bitmap.
    if (chosen) icon.Assign(chosen->Image);
    return icon;
  } catch (...) {
    // Damaged or unreadable: no icon, as for a file without icons.
    return {};
  }
}
