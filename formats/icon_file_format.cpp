// Icons and cursors (ICO, CUR): several resolutions in one file.

#include <filesystem>

#include "formats/file_format.h"
#include "formats/ico_format.h"
#include "platform/binary_file.h"

namespace {

// The images picked in an open dialog's tiles (indices from 0, ended by -1): only those stay, in
// file order. No list, or one starting with -1, keeps every image; a list naming no image read
// keeps them all too rather than opening an empty document.
void KeepChosenImages(TImageDocument& doc, const std::vector<int>& indices, TFormatReadResult& result) {
  if (indices.empty() || indices[0] < 0) return;
  std::vector<bool> keep(doc.ImageCount(), false);
  bool any = false;
  for (int index : indices) {
    if (index < 0) break;
    if (index < doc.ImageCount()) keep[index] = any = true;
  }
  if (!any) return;
  // One pass over the list: removing the images one by one would move the rest each time.
  doc.Images.RemoveUnless([&](const tMultiRec&, int index) { return keep[static_cast<size_t>(index)]; });
  doc.RenumberImages();
  doc.SetCurrentIndex(0);
  result.ImagesRead = doc.ImageCount();
}

class TIconFormat : public TFileFormat {
 public:
  std::string Name() const override { return "ICO"; }
  std::string Description() const override { return "Icon File (ICO)"; }
  std::vector<std::string> Extensions() const override { return {".ICO", ".CUR"}; }
  unsigned Capabilities() const override { return fcRead | fcWrite | fcMultiImage; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file,
                         const TFormatReadRequest& request) const override {
    TFormatReadResult result = CheckedIconRead(LoadIconFile(doc, file), file);
    doc.DocKind = dkIcon;
    KeepChosenImages(doc, request.Indices, result);
    return result;
  }

  void Write(TImageDocument& doc, const std::string& file) const override { WriteIconOrCursorFile(doc, file); }
};

}  // namespace

TFormatReadResult CheckedIconRead(const TIconReadResult& read, const std::string& file) {
  // A damaged file keeps what was read; the user learns about it. Nothing read is an error.
  const std::string shown = std::filesystem::path(file).filename().string();
  if (read.ImagesRead == 0)
    throw Exception(read.Damaged ? read.Describe(shown) : UnableToOpen(file, "no image found."));
  const std::string problem = read.Damaged ? read.Describe(shown) : std::string();
  std::string warning = problem;
  if (!read.Notice.empty()) warning += (warning.empty() ? "" : "\r") + read.Notice;
  return {read.ImagesRead, read.Damaged, warning, problem};
}

std::unique_ptr<TFileFormat> MakeIconFormat() { return std::make_unique<TIconFormat>(); }
