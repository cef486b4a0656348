// The main window's software 3D renderer GMP1 and its BeforeFlip handler.

#include "paint/bitmap_layer.h"
#include "paint/soft3d_layer.h"
#include "shell/document_window.h"
#include "shell/main_form.h"

void TMainForm::SetUpGMP1() {
  SetUpMainRenderer(GMP1);
  GMP1.BeforeFlip = [this](TCanvas& back) { GMP1BeforeFlip(back); };
}

void TMainForm::GMP1BeforeFlip(TCanvas& back) {
  DocumentWindow* doc = ActiveDocument();
  TBitmapLayer* layer = doc ? doc->Object3DLayer() : nullptr;
  if (!layer) return;
  TakeRenderedPicture(back, *layer->Bitmap);
  doc->RepaintView();
}
