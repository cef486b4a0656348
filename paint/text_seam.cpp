#include "paint/text_seam.h"

namespace {
std::shared_ptr<TTextRasterizer>& Installed() {
  static std::shared_ptr<TTextRasterizer> rasterizer;
  return rasterizer;
}
}  // namespace

TTextRasterizer* TextRasterizer() { return Installed().get(); }
void SetTextRasterizer(std::shared_ptr<TTextRasterizer> rasterizer) { Installed() = std::move(rasterizer); }
