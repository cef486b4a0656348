// tess-frame-effects-gallery: "Animation Effects" on its Wipe page, its preview caught half way
// through a transition between two frames of a sample animation, for review. With --grab FILE
// it writes the picture to a PNG and ends.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QThread>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/app_palette.h"
#include "effects/ani_effect_form.h"
#include "formats/image_list.h"

namespace {

// Two frames: a disc over a checked background, then the same in other colours.
std::vector<std::unique_ptr<tMultiRec>> SampleFrames() {
  std::vector<std::unique_ptr<tMultiRec>> frames;
  for (int k = 0; k < 2; ++k) {
    auto r = std::make_unique<tMultiRec>();
    r->Image.SetSize(32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool disc = std::hypot(x - 15.5, y - 15.5) < 11;
        const bool check = (x / 4 + y / 4) % 2;
        const uint8_t a = uint8_t(k ? 40 + x * 6 : 230), b = uint8_t(k ? 200 : 60 + y * 5);
        r->Image.SetPixel(x, y, MakeColor32(disc ? a : (check ? 200 : 160), disc ? b : 200, disc ? 90 : 220, 255));
      }
    if (!frames.empty()) {
      frames.back()->Next = r.get();
      r->Prev = frames.back().get();
    }
    frames.push_back(std::move(r));
  }
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* grab = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--grab") == 0) grab = argv[i + 1];
  StartAppPalette();

  const auto frames = SampleFrames();
  TAniEffectForm form;
  PrepareAniEffectForm(form, frames.front().get(), 2, 1, 32, 32, "");
  form.SelectEffect(19);  // Wipe
  form.SpinEdit1->setValue(32);
  form.SpinEdit3->setValue(2);
  form.resize(620, 440);
  form.show();
  QApplication::processEvents();
  // Stop half way: drive the preview by hand from there.
  form.MyPicShow1->Threaded = false;
  form.MyPicShow1->SetManual(true);
  form.ComboBox1->setCurrentIndex(85);  // style 86, row and column blinds
  form.MyPicShow1->SetProgress(50);
  QApplication::processEvents();
  if (grab) {
    form.grab().save(grab);
    return 0;
  }
  return app.exec();
}
