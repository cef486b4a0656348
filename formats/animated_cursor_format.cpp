// Animated cursors (ANI): frames with their display times.

#include "formats/ani_format.h"
#include "formats/file_format.h"

namespace {

// Puts the animated cursor reader and writer behind the common file format interface, adding only
// the conversion of the read result and the marking of the document as an animation.
class TAnimatedCursorFormat : public TFileFormat {
 public:
  std::string Name() const override { return "ANI"; }
  std::string Description() const override { return "Animated Cursor (ANI)"; }
  std::vector<std::string> Extensions() const override { return {".ANI"}; }
  unsigned Capabilities() const override { return fcRead | fcWrite | fcMultiImage | fcAnimation; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest&) const override {
    const TFormatReadResult result = CheckedIconRead(LoadAniFile(doc, file), file);
    // Reached only when neither the load nor the check throws, so a refused file does not get the
    // kind from here.
    doc.DocKind = dkAnimation;
    return result;
  }

  void Write(TImageDocument& doc, const std::string& file) const override {
    doc.DocKind = dkAnimation;
    WriteAniFile(doc, file);
  }
};

}  // namespace

std::unique_ptr<TFileFormat> MakeAnimatedCursorFormat() { return std::make_unique<TAnimatedCursorFormat>(); }
