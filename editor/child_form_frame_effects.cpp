// The animation bar's effects button: the settings dialog, then the frame effects on the
// document (frame_effects.cpp); "Wipe" records the frames of the transition control.
#include <QScrollBar>
#include <exception>

#include "common/error_report.h"
#include "common/pic_show.h"
#include "editor/child_form.h"
#include "editor/editor_services.h"
#include "editor/frame_effects.h"
#include "editor/frame_effects_dialog.h"
#include "editor/image_strip.h"
#include "editor/img_view32.h"

void TChildForm::smEffectsBtnClick() {
  TFrameEffectsDialog* dialog = FrameEffectsDialog();
  if (!dialog || doc.ImageCount() == 0) return;
  // A transition still adding frames ends before another effect starts.
  StopFrameTransition();
  doc.StoreCurrentImage();
  TFrameEffectsRequest request;
  request.Parent = this;
  request.Images = doc.Images.Head();
  request.FrameCount = doc.ImageCount();
  request.CurrentFrame = doc.CurrentIndex() + 1;
  request.CanvasWidth = doc.Canvas.Width();
  request.CanvasHeight = doc.Canvas.Height();
  request.TextureDir = Host().TextureDir();
  request.PaperColor = Host().Tools().PaperColor;
  const std::optional<TFrameEffectsSettings> answer = dialog->Run(request);
  if (!answer) {
    PaintBox3->update();
    return;
  }
  TFrameEffectEnvironment env;
  env.PaperColor = Host().Tools().PaperColor;
  env.Scratch = &Host().Image322;
  env.LoadPicture = [](const std::string& file, TBitmap32& into) {
    return EditorServices().LoadPictureFile(file, into);
  };
  try {
    RunFrameEffect(doc, *answer, env);
  } catch (...) {
    ShowExceptionMessage(std::current_exception());
  }
  if (answer->Effect == "Wipe") {
    StartFrameTransition(*answer);
    PaintBox3->update();
    return;
  }
  // The canvas shows the frame at the current position again (the last one when frames went).
  const int shown = std::clamp(doc.CurrentIndex(), 0, doc.ImageCount() - 1);
  GaugeBar1->setRange(0, std::max(0, doc.ImageCount() - 1));
  doc.LoadImageIntoCanvas(shown);
  if (answer->Effect == "Frame Range" && answer->FrameRangeAction == 0) {
    if (const tMultiRec* rec = doc.Current()) {
      doc.Services().AppPalette() = rec->Palette;
      doc.Services().RealizeAppPalette();
    }
    Host().UpdateColorBar();
  }
  // Frames came and went under the undo chain's indices: the history starts again here.
  doc.ClearUndo();
  UpdateLabels();
  UpdateUndoButtons();
  RefreshView();
  Host().RepaintPreview();
}

void TChildForm::StartFrameTransition(const TFrameEffectsSettings& settings) {
  const TWipeSetup w = WipeSetupOf(doc, settings, Host().Tools().PaperColor);
  FrameTransitionControl();
  MyPicShow1->setGeometry(0, 0, doc.Canvas.Width(), doc.Canvas.Height());
  MyPicShow1->setVisible(true);
  MyPicShow1->SetStep(w.Step);
  MyPicShow1->Style = w.Style;
  MyPicShow1->Reverse = w.Reverse;
  MyPicShow1->Color = w.Color;
  MyPicShow1->SetPicture(w.Picture);
  MyPicShow1->SetBgPicture(w.Background);
  MyPicShow1->SetBgMode(w.Background.Empty() ? TBackgroundMode::bmNone : TBackgroundMode::bmStretched);
  MyPicShow1->OnAfterNewFrame = [this](TBitmap32&, TBitmap32& screen) { MyPicShow1AfterNewFrame(screen); };
  MyPicShow1->OnComplete = [this] { MyPicShow1Complete(); };
  MyPicShow1->Clear();
  // The run starts from what the control shows (its paint buffer): repainted now it is the
  // To frame or the paper, not whatever an earlier run or an unpainted buffer left there.
  MyPicShow1->RepaintNow();
  MyPicShow1->Execute();
}

void TChildForm::MyPicShow1AfterNewFrame(const TBitmap32& screen) {
  AddTransitionFrame(doc, screen, ColorCountOfDepthIndex(doc.DepthIndex));
  GaugeBar1->setRange(0, std::max(0, doc.ImageCount() - 1));
  PaintBox3->update();
}

void TChildForm::MyPicShow1Complete() {
  MyPicShow1->setVisible(false);
  // Frames were inserted under the current position: the canvas shows what is there now.
  doc.LoadImageIntoCanvas(std::clamp(doc.CurrentIndex(), 0, std::max(0, doc.ImageCount() - 1)));
  doc.ClearUndo();
  UpdateLabels();
  UpdateUndoButtons();
  RefreshView();
}

void TChildForm::StopFrameTransition() {
  if (!MyPicShow1 || !MyPicShow1->Busy) return;
  // Nothing of the stopped run reaches the window any more.
  MyPicShow1->OnAfterNewFrame = nullptr;
  MyPicShow1->OnComplete = nullptr;
  MyPicShow1->Stop();
  MyPicShow1->setVisible(false);
}
