// The document the create-icon assistant builds: one image for every size and depth ticked,
// largest first, each drawn from the picture the user named and reduced to its own depth.

#include <QTabBar>
#include <filesystem>

#include "editor/child_form.h"
#include "formats/format_services.h"
#include "formats/open_document.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "platform/quantize/quantize.h"

namespace {

// The picture as the assistant draws from it: an icon keeps its transparency; any other
// picture is opaque, and counts as true colour.
bool LoadAssistantPicture(const std::string& file, TBitmap32& picture, TColor32 paper) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
  const std::string ext = UpperExtension(file);
  if (ext == ".ICO" || ext == ".CUR") {
    TStandaloneFormatServices services;
    services.Paper = paper;
    TImageDocument icon(services);
    ScriptedMessages quiet;
    TOpenRequest request;
    request.Indices = {-1};
    request.Messages = &quiet;
    OpenDocumentFile(icon, file, request);
    const tMultiRec* head = icon.Images.Head();
    if (head == nullptr || head->Image.Empty()) return false;
    picture = head->Image;
    return true;
  }
  RasterImage image = ReadImageFile(file);
  if (image.frames.empty()) return false;
  const ImageFrame& frame = image.frames.front();
  picture.SetSize(frame.width, frame.height);
  TColor32* out = picture.Bits();
  for (size_t i = 0; i < frame.pixels.size(); ++i) out[i] = frame.pixels[i] | 0xFF000000u;
  return true;
}

// Reduces an image to the colours its colour code holds: two colours are black and white as
// every two-colour icon is, 16 and 256 an optimised palette of that many. Deeper images keep
// their colours. The document model's own depth routines take this place once they are there.
void ReduceRecordToItsDepth(tMultiRec& record) {
  if (record.Colors != 2 && record.Colors != 16 && record.Colors != 256) return;
  PixelView view = record.Image.View();
  IndexedPixels reduced;
  if (record.Colors == 2) {
    LogPalette blackWhite;
    blackWhite.count = 2;
    blackWhite.entries[1] = {255, 255, 255, 0};
    reduced = ReduceToPalette(view, blackWhite, DitherMethod::None);
  } else {
    reduced = ReduceColors(view, record.Colors, DitherMethod::None);
  }
  DrawIndexed(reduced, view);
  for (int i = 0; i < reduced.palette.count; ++i)
    record.Palette.entries[static_cast<size_t>(i)] = reduced.palette.entries[static_cast<size_t>(i)];
}

}  // namespace

void TChildForm::NewImageOfDepth(int width, int height, int depthIndex) {
  doc.NewImageOfDepth(width, height, depthIndex);
}

void TChildForm::FinishAssistantDocument(int depthIndex, const std::string& sourceImage) {
  doc.DepthIndex = depthIndex;
  TBitmap32 picture;
  const bool drawn = LoadAssistantPicture(sourceImage, picture, Host().Tools().PaperColor);
  if (drawn) {
    for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next) {
      picture.CopyRectTo(r->Image, r->Image.BoundsRect(), true, picture.BoundsRect());
      ReduceRecordToItsDepth(*r);
    }
  }
  if (tMultiRec* head = doc.Images.Head()) {
    doc.DocPalette = head->Palette;
    Host().UpdateColorBar();
    TabSet1->setVisible(head->Colors == kColors32Bit);
  }
  doc.RenumberImages();
  ShowDocument(0);
  PushUndo();
  doc.Modified = true;
  UpdateUndoButtons();
}
