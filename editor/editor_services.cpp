#include "editor/editor_services.h"

#include <QColorDialog>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "common/bitmap32_qt.h"
#include "common/dpi_form.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/os2_icon_format.h"
#include "platform/errors.h"
#include "platform/imageio/image_file_types.h"

namespace {

TEditorServices* installed = nullptr;

}  // namespace

TEditorServices& EditorServices() {
  static TPlainEditorServices plain;
  return installed ? *installed : plain;
}

void SetEditorServices(TEditorServices* services) { installed = services; }

void TPlainEditorServices::SaveByKind(TChildForm&) {}

void TPlainEditorServices::ReplaceIconsInModule(TChildForm&, const std::vector<int>&) {
  throw Exception("Writing icons into executables is not available.");
}

bool TPlainEditorServices::LoadPictureFile(const std::string& file, TBitmap32& into) {
  const std::string ext = UpperExtension(file);
  const bool ownReader = ext == ".XBM" || ext == ".XPM" || ext == ".WBMP" || ext == ".TXT" || ext == ".DIE";
  if (!ownReader && IsOs2BitmapArrayFile(file)) {
    // An OS/2 icon file, whatever its name, as Open reads it: its first icon. Neither the
    // icon reader nor the image I/O knows bitmap arrays, and a window opened from one takes
    // its own file as the picture it paints with.
    TStandaloneFormatServices services;
    services.Paper = Host().Tools().PaperColor;
    TImageDocument scratch(services);
    TFormatRegistry::Instance().ForExtension(".OS2")->Read(scratch, file, {});
    into.Assign(scratch.Images.Head()->Image);
    return true;
  }
  if (ext == ".ICO" || ext == ".CUR") {
    // An icon or cursor gives its first image, read into a bitmap of the canvas's size.
    TStandaloneFormatServices services;
    services.Paper = Host().Tools().PaperColor;
    TImageDocument scratch(services);
    if (LoadFirstIconImage(into, file, scratch) == 0) throw std::runtime_error("Unable to read the icon " + file);
    return true;
  }
  if (ownReader) {
    // The program's own readers: the image I/O knows neither wireless bitmaps nor Palm icons,
    // and ours read X files the way Open does.
    TStandaloneFormatServices services;
    services.Paper = Host().Tools().PaperColor;
    TImageDocument scratch(services);
    TFormatRegistry::Instance().ForFile(file)->Read(scratch, file, {});
    into.Assign(scratch.Images.Head()->Image);
    return true;
  }
  QImage img(QString::fromStdString(file));
  if (img.isNull()) throw std::runtime_error("Unable to read the picture " + file);
  AssignFromImage(into, img);
  return true;
}

int TPlainEditorServices::RunDpiForm(TdpiForm& form) { return form.exec(); }

bool TPlainEditorServices::PickBackgroundColor(TColor32& color) {
  QColor c = QColorDialog::getColor(QColor::fromRgb(color | 0xFF000000u), nullptr, "Set Background Color");
  if (!c.isValid()) return false;
  color = c.rgb() | 0xFF000000u;
  return true;
}

void TPlainEditorServices::ExpandIconView(TChildForm& form) { form.Image1Click(); }

bool TPlainEditorServices::IconViewExpanded(const TChildForm& form) {
  return form.doc.DocKind != dkLibrary && form.StripPanel->isVisible() && form.StripPanel->width() > 12;
}
