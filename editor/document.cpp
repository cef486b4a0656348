#include "editor/document.h"

#include <algorithm>

Document::Document() { DocPalette.count = 256; }

int Document::DepthIndexOf(int colors) {
  switch (colors) {
    case 2: return 0;
    case 16: return 1;
    case 256: return 2;
    case 32: return 4;
    default: return 3;
  }
}

int Document::ColorsOfDepthIndex(int depthIndex) {
  switch (depthIndex) {
    case 0: return 2;
    case 1: return 16;
    case 2: return 256;
    case 4: return 32;
    default: return 257;
  }
}

std::string Document::DepthCaption(int colors) {
  switch (colors) {
    case 2: case 16: case 256: return std::to_string(colors) + " Colors";
    case 32: return "32 bit xp";
    default: return "16M Colors";
  }
}

DocImage& Document::AddImage(int width, int height, int colors, int index, TColor32 paper) {
  auto img = std::make_unique<DocImage>();
  img->Image.SetSize(width, height);
  img->Image.Clear(paper & 0x00FFFFFFu);
  img->Width = width;
  img->Height = height;
  img->Colors = colors;
  img->Palette = DocPalette;
  const int n = ImageCount();
  if (index < 0 || index > n) index = n;
  std::vector<int> remap(n);
  for (int i = 0; i < n; ++i) remap[i] = i < index ? i : i + 1;
  Undo.RemapImageIndices(remap);
  if (current_ >= index && n > 0) ++current_;
  DocImage& ref = *img;
  Images.insert(Images.begin() + index, std::move(img));
  RenumberImages();
  return ref;
}

void Document::RenumberImages() {
  for (int i = 0; i < ImageCount(); ++i) Images[i]->Position = i + 1;
}

void Document::StoreCurrentImage() {
  DocImage* img = Current();
  if (!img) return;
  img->Image.Assign(Canvas);
  img->Image.OnChange = nullptr;
  img->Width = Canvas.Width();
  img->Height = Canvas.Height();
}

void Document::LoadImageIntoCanvas(int index) {
  if (index < 0 || index >= ImageCount()) return;
  DocImage& img = *Images[index];
  Canvas.SetSize(img.Image.Width(), img.Image.Height());
  std::copy(img.Image.Bits(), img.Image.Bits() + int64_t(img.Image.Width()) * img.Image.Height(), Canvas.Bits());
  current_ = index;
  DepthIndex = DepthIndexOf(img.Colors);
  DocPalette = img.Palette;
  if (Undo.UndoSteps(index) == 0) PushUndo();
  Canvas.NotifyChange();
  if (OnCanvasReplaced) OnCanvasReplaced();
}

void Document::SelectImage(int index) {
  if (index < 0 || index >= ImageCount()) return;
  StoreCurrentImage();
  LoadImageIntoCanvas(index);
}

bool Document::MoveImage(int from, int to) {
  const int n = ImageCount();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
  StoreCurrentImage();
  Modified = true;
  auto moving = std::move(Images[from]);
  Images.erase(Images.begin() + from);
  Images.insert(Images.begin() + to, std::move(moving));
  std::vector<int> remap(n);
  for (int i = 0; i < n; ++i) {
    if (i == from) remap[i] = to;
    else if (from < to && i > from && i <= to) remap[i] = i - 1;
    else if (from > to && i >= to && i < from) remap[i] = i + 1;
    else remap[i] = i;
  }
  Undo.RemapImageIndices(remap);
  RenumberImages();
  current_ = to;
  LoadImageIntoCanvas(to);
  return true;
}

void Document::PushUndo() {
  if (DocImage* img = Current()) img->Modified = true;
  if (!UndoOn) return;
  UndoState state;
  state.canvas = &Canvas;
  state.imageIndex = current_;
  state.depthIndex = DepthIndex;
  state.palette = &DocPalette;
  Undo.Push(state, UndoLevels);
}

void Document::RestoreSnapshot(const tUndoRec& rec) {
  Canvas.SetSize(rec.Bitmap.Width(), rec.Bitmap.Height());
  std::copy(rec.Bitmap.Bits(), rec.Bitmap.Bits() + int64_t(rec.Width) * rec.Height, Canvas.Bits());
  DepthIndex = rec.DepthIndex;
  DocPalette = rec.Palette;
  if (DocImage* img = Current()) {
    img->Width = rec.Width;
    img->Height = rec.Height;
    img->Colors = ColorsOfDepthIndex(rec.DepthIndex);
    img->Palette = rec.Palette;
  }
  Modified = true;
  if (OnApplyToolChange) OnApplyToolChange();
  StoreCurrentImage();
  Canvas.NotifyChange();
  if (OnCanvasReplaced) OnCanvasReplaced();
}

bool Document::UndoStep() {
  const tUndoRec* rec = Undo.Undo(current_);
  if (!rec) return false;
  RestoreSnapshot(*rec);
  return true;
}

bool Document::RedoStep() {
  const tUndoRec* rec = Undo.Redo(current_);
  if (!rec) return false;
  RestoreSnapshot(*rec);
  return true;
}

void Document::ClearUndo() {
  Undo.Clear();
  PushUndo();
}

void Document::RecolorTransparentPixels(TColor32 paper) {
  const TColor32 rgb = paper & 0x00FFFFFFu;
  for (auto& img : Images) {
    TColor32* p = img->Image.Bits();
    for (int64_t i = 0, n = int64_t(img->Image.Width()) * img->Image.Height(); i < n; ++i)
      if (AlphaOf(p[i]) == 0) p[i] = rgb;
  }
}
