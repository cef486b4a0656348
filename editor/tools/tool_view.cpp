/*
 * Keeps one rubber band at a time in the view's layers: making a new one first deletes the old.
 */
#include "editor/tools/tool_view.h"

#include "paint/rubberband_layer.h"

TRubberbandLayer& TToolView::NewBand() {
  FreeBand();
  auto& band = ObjectLayers().Add<TRubberbandLayer>();
  band.MinWidth = band.MinHeight = 1;
  band.Zoom = band.PrevZoom = float(ViewMagnification());
  band_ = &band;
  return band;
}

void TToolView::FreeBand() {
  if (band_) ObjectLayers().Delete(band_);
  band_ = nullptr;
}
