/*
 * Makes new document windows out of existing pictures: a copy of a window's images, a copy of the
 * active canvas alone, or an animation cut from a picture file in upright strips of equal width.
 * Each route keeps the same order: create the TChildForm, fill its Document, call ShowDocument,
 * mark it modified, and only then hand it to ShowNewWindow, which puts it in the work area and
 * takes the program palette from its first image. The function that asks for the frame count is
 * kept once for the whole program.
 */
#include "commands/derived_documents.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <filesystem>

#include "commands/dialog_start_folder.h"
#include "commands/document_commands.h"
#include "commands/file_choosers.h"
#include "common/app_palette.h"
#include "common/error_report.h"
#include "common/message_boxes.h"
#include "common/progress_report.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "shell/main_form.h"

namespace {

FrameCountAsker& Asker() {
  static FrameCountAsker ask;
  return ask;
}

const char* const kSelectorFilter =
    "Tessarine files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Icon File (ICO)|*.ICO;Bitmap File "
    "(BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;"
    "BitMap File (GIF)|*.GIF;All files (*.*)|*.*";

// The hourglass for the life of the scope, however it ends.
struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// A new untitled document window, not yet shown.
TChildForm* NewUntitled(TMainForm& form, TDocumentCommands& commands) {
  auto* child = new TChildForm();
  // The number is used first and raised after: a counter of 1 captions "Untitled 1" and leaves 2,
  // which the next line copies to the main window so that both counters agree.
  child->SetCaption(QString::fromStdString("Untitled " + std::to_string(commands.UntitledCounter++)));
  form.UntitledCounter = commands.UntitledCounter;
  return child;
}

// Puts a filled window into the work area, active, and brings the main window in step.
void ShowNewWindow(TMainForm& form, TDocumentCommands& commands, TChildForm& child) {
  commands.ChildForm = &child;
  if (QMdiArea* area = form.MDIArea()) {
    // The work area's sub-window becomes the parent of the form and owns it from here on; until
    // then nothing does.
    QMdiSubWindow* sub = area->addSubWindow(&child);
    child.show();
    child.FitToWorkspace();
    area->setActiveSubWindow(sub);
  }
  child.Activate();
  if (tMultiRec* first = child.doc.Images.Head()) {
    // A fresh copy, so later changes to the program palette do not reach the image's own. It is in
    // place before the colour bar is updated below.
    AppPalette() = std::make_shared<LogPalette>(first->Palette);
    RealizeAppPalette();
  }
  Host().UpdateColorBar();
  form.UpdateToolButtons();
}

std::string ChooseImageFile(TMainForm& form, TDocumentCommands& commands, bool dividing) {
  const std::string filter =
      !form.UseMFStyle
          ? (dividing ? "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.WMF;*.PCD;*.AVI;*.GIF;*.DIB;*.ICO|"
                        "Animation files (AVI,GIF)|*.AVI;*.GIF|All files (*.*)|*.*"
                      : "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.GIF|All files (*.*)|*.*")
          : std::string(kSelectorFilter);
  std::vector<std::string> files = ChooseFilesToOpen({.Parent = &form,
                                                      .Title = "Select an Icon",
                                                      .Filter = filter,
                                                      .InitialDir = DialogStartFolder({commands.ImageDir})});
  // An empty string means that nothing was chosen; of several files only the first counts.
  return files.empty() ? std::string() : files.front();
}

}  // namespace

// Replaces the target's images with all of the source's, or with just the current one. If only the
// current one is wanted and the source has none, the target ends up empty.
void CopyDocumentImages(const Document& source, const TBitmap32& canvas, Document& target, bool all) {
  target.Images.Clear();
  const int current = source.CurrentIndex();
  for (int i = 0; i < source.ImageCount(); ++i) {
    if (!all && i != current) continue;
    const tMultiRec& from = *source.Images.At(i);
    auto copy = std::make_unique<tMultiRec>();
    // A single copy takes its pixels from the canvas passed in, while a full copy takes each
    // record's stored image and ignores the canvas.
    copy->Image.Assign(all ? from.Image : canvas);
    copy->Palette = from.Palette;
    // The copy's palette is declared full whatever count the source palette had.
    copy->Palette.count = 256;
    copy->BytesInRes = from.BytesInRes;
    copy->Name = from.Name;
    copy->Selected = from.Selected;
    copy->Modified = from.Modified;
    copy->Marked = from.Marked;
    copy->Position = from.Position;
    copy->HotSpotX = from.HotSpotX;
    copy->HotSpotY = from.HotSpotY;
    copy->Delay = from.Delay;
    copy->SeqIndex = from.SeqIndex;
    copy->Colors = from.Colors;
    copy->Height = from.Height;
    copy->Width = from.Width;
    copy->UniqueId = from.UniqueId;
    copy->GroupEntryPos = from.GroupEntryPos;
    copy->ImagePos = from.ImagePos;
    copy->GroupIndex = 0;
    target.Images.Append(std::move(copy));
  }
  target.DocPalette = source.DocPalette;
  // One image taken out of an animation becomes an icon document; a full copy keeps the source's
  // kind even when it holds a single image.
  target.DocKind = target.ImageCount() == 1 && !all ? dkIcon : source.DocKind;
  target.AnimTitle = source.AnimTitle;
  target.AnimAuthor = source.AnimAuthor;
  target.MadeAsCursor = source.MadeAsCursor;
  if (const tMultiRec* first = target.Images.Head()) {
    target.HotSpotX = first->HotSpotX;
    target.HotSpotY = first->HotSpotY;
  }
}

// The inner max keeps the upper bound at 1 or more, as std::clamp needs bounds in order. Asking
// for 500 frames of a 32-pixel-wide picture gives 32, so no strip is narrower than one pixel.
int FrameCountFor(int requested, int pictureWidth) { return std::clamp(requested, 1, std::max(1, pictureWidth)); }

std::vector<TBitmap32> DivideIntoStrips(const TBitmap32& picture, int frames) {
  std::vector<TBitmap32> strips;
  if (picture.Empty()) return strips;
  frames = FrameCountFor(frames, picture.Width());
  // The division rounds down and the columns left over on the right are dropped: 100 pixels in 3
  // frames give strips 33 wide starting at 0, 33 and 66, and column 99 is lost.
  const int width = picture.Width() / frames;
  for (int i = 0; i < frames; ++i) {
    TBitmap32 strip(width, picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
      const TColor32* s = picture.ScanLine(y) + int64_t(i) * width;
      TColor32* d = strip.ScanLine(y);
      // Strips come out fully opaque, whatever alpha the picture had.
      for (int x = 0; x < width; ++x) d[x] = s[x] | 0xFF000000u;
    }
    strips.push_back(std::move(strip));
  }
  return strips;
}

TChildForm* duplicateicon(TMainForm& form, TDocumentCommands& commands, TChildForm& source) {
  // A source with a single image is copied whole without asking.
  bool all = true;
  if (source.doc.ImageCount() > 1)
    all = AskYesNo("Duplicate Icon",
                   "The icon window you are duplicating contains more than 1 icon.\rDo you wish to create a new icon "
                   "window using all available icons?");
  // Set only after the question, so the user answers it under the normal cursor.
  BusyCursor busy;
  TChildForm* child = NewUntitled(form, commands);
  CopyDocumentImages(source.doc, source.doc.Canvas, child->doc, all);
  child->Magnification = source.Magnification;
  const int index = all ? std::clamp(source.doc.CurrentIndex(), 0, std::max(0, child->doc.ImageCount() - 1)) : 0;
  child->ShowDocument(all ? 0 : index);
  child->doc.Modified = true;
  ShowNewWindow(form, commands, *child);
  // A copy opens at the size that shows a 32-pixel image at the source's zoom, within the
  // work area.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
    const QSize room = sub->mdiArea()->viewport()->size();
    // At magnification 4 the side is 128 and the window 272 by 228, cut down to the room right of
    // and below its corner but never under 1.
    const int side = int(32 * child->Magnification);
    sub->resize(std::max(1, std::min(side + 144, room.width() - sub->x())),
                std::max(1, std::min(side + 100, room.height() - sub->y())));
  }
  child->doc.Modified = true;
  Host().SetSaveButton(true);
  return child;
}

// Unlike duplicateicon, this copies what the canvas shows now as one image and asks nothing. The
// colour code comes from the source's depth index and the palette from its document. Returns null
// without an active document.
TChildForm* Duplicate1Click(TMainForm& form, TDocumentCommands& commands) {
  TChildForm* source = commands.ActiveChild();
  if (source == nullptr) return nullptr;
  const TBitmap32 picture(source->doc.Canvas);
  const int depth = source->doc.DepthIndex;
  const std::string caption = source->Caption().toStdString();
  BusyCursor busy;
  TChildForm* child = NewUntitled(form, commands);
  // The copy holds its picture as an image of its own, so it can be stored, undone and saved.
  Document& doc = child->doc;
  tMultiRec& record = doc.AddImage(picture.Width(), picture.Height(), ColorCountOfDepthIndex(depth));
  record.Image.Assign(picture);
  record.Palette = source->doc.DocPalette;
  child->ShowDocument(0);
  doc.Modified = true;
  ShowNewWindow(form, commands, *child);
  doc.Modified = true;
  child->ApplyToolChange();
  child->LoadPaintImage(caption);
  Host().SetSaveButton(true);
  return child;
}

TChildForm* DivideImageIntoWindow(TMainForm& form, TDocumentCommands& commands, const std::string& file,
                                  const FrameCountAsker& ask) {
  std::error_code ec;
  // With the error code argument a path that cannot be examined counts as no file instead of
  // throwing.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return nullptr;
  TBitmap32 picture;
  picture.LoadPictureFile(file);
  if (picture.Empty()) return nullptr;
  std::optional<int> asked = ask ? ask({picture.Width(), picture.Height()}) : std::nullopt;
  // Without an asker, or when it returns nothing, the picture is divided in 2; the count is then
  // held to the picture's width.
  const int frames = FrameCountFor(asked.value_or(2), picture.Width());

  // Whatever ends the division, the main window takes input again and the progress goes.
  struct Guard {
    TMainForm& form;
    ~Guard() { form.setEnabled(true); }
  } guard{form};
  TProgressReport progress(&form);
  progress.ProgressBar->setMaximum(frames);
  progress.ProgressBar->setValue(1);
  form.setEnabled(false);
  std::vector<TBitmap32> strips;
  // All strips are cut before the loop starts; the loop only copies them over one at a time so
  // that progress shows and the user can stop.
  const std::vector<TBitmap32> all = DivideIntoStrips(picture, frames);
  for (int i = 0; i < frames && i < int(all.size()); ++i) {
    progress.ProgressBar->setValue(i + 1);
    progress.SetStatus("Progress", QString("Loading frame %1 of %2").arg(i + 1).arg(frames));
    progress.ProcessEvents();
    // Stopping keeps the frames taken so far: a stop noticed at frame 3 leaves an animation of 2.
    if (progress.Cancelled) break;
    strips.push_back(all[size_t(i)]);
  }
  // Closing would ask whether to stop; the window just goes.
  progress.hide();
  // Done here and not left to the guard, because the new window is shown and activated before the
  // guard runs.
  form.setEnabled(true);
  // Stopped at the first frame, so no window is made.
  if (strips.empty()) return nullptr;

  auto* child = new TChildForm();
  child->SetCaption(QString::fromStdString(file));
  Document& doc = child->doc;
  doc.DocKind = dkAnimation;
  doc.FileName = file;
  // Every frame gets its own copy of the program palette, or a default one when there is none.
  const LogPalette palette = AppPalette() ? *AppPalette() : LogPalette{};
  for (const TBitmap32& strip : strips) {
    tMultiRec& r = doc.AddImage(strip.Width(), strip.Height(), kColors24Bit);
    r.Image.Assign(strip);
    r.Palette = palette;
    r.Name = "Untitled";
  }
  doc.RenumberImages();
  child->ShowDocument(0);
  doc.Modified = true;
  if (commands.OnAddToMru) commands.OnAddToMru(file, false);
  ShowNewWindow(form, commands, *child);
  child->LoadPaintImage(file);
  return child;
}

void InstallDerivedDocumentCommands(TMainForm& form, TDocumentCommands& commands) {
  form.SetCommand("Duplicate1", [&form, &commands] { Duplicate1Click(form, commands); });
  form.SetCommand("Newanimationfromimage1", [&form, &commands] {
    const std::string file = ChooseImageFile(form, commands, false);
    if (!file.empty()) commands.ImageDir = std::filesystem::path(file).parent_path().string();
  });
}

void InstallFrameCountAsker(TMainForm& form, TDocumentCommands& commands, FrameCountAsker ask) {
  // The asker is stored even when empty, but then no command is installed for it.
  Asker() = std::move(ask);
  if (!Asker()) return;
  // The static asker would outlive the commands object, so it is let go with it, along with
  // anything it captured.
  QObject::connect(&commands, &QObject::destroyed, [] { Asker() = nullptr; });
  form.SetCommand("OpenImageasAnimation1", [&form, &commands] {
    const std::string file = ChooseImageFile(form, commands, true);
    try {
      // The asker is looked up at each run, so one installed later is used without setting the
      // command again.
      DivideImageIntoWindow(form, commands, file, Asker());
    } catch (...) {
      form.setEnabled(true);
      ShowExceptionMessage(std::current_exception());
    }
  });
}
