// Icons and cursors (ICO, CUR): several resolutions in one file.

#include <filesystem>

#include "formats/file_format.h"
#include "formats/ico_format.h"
#include "platform/binary_file.h"

namespace {

class TIconFormat : public TFileFormat {
 public:
  std::string Name() const override { return "ICO"; }
  std::string Description() const override { return "Icon File (ICO)"; }
  std::vector<std::string> Extensions() const override { return {".ICO", ".CUR"}; }
  unsigned Capabilities() const override { return fcRead | fcWrite | fcMultiImage; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest&) const override {
    const TFormatReadResult result = CheckedIconRead(LoadIconFile(doc, file), file);
    doc.DocKind = dkIcon;
    return result;
  }

  void Write(TImageDocument& doc, const std::string& file) const override {
    WriteFileAtomically(file, EncodeIconOrCursorFile(doc, file));
  }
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
