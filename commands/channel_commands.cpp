/*
 * Splits the active document's canvas into colour channels and opens each as a new document
 * window. RowsOf lists a split's channels in the order of their windows, SeparateChannels turns
 * them into opaque pictures, and SeparateIntoWindows gives each picture a window, an image record,
 * the source's depth and a palette of 256 entries. The source's caption, depth and palette are
 * read before the first window is made, and the last channel's window becomes the current
 * document.
 */
#include "commands/channel_commands.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "commands/document_commands.h"
#include "common/app_palette.h"
#include "common/error_report.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "paint/color_separation.h"
#include "shell/main_form.h"

namespace {

// suffix is added to the source's caption, as in "name (Red)"; kind is the channel code handed to
// MakeColorSeparation.
struct ChannelRow {
  const char* suffix;
  uint8_t kind;
};

std::vector<ChannelRow> RowsOf(ChannelSplit split) {
  switch (split) {
    case ChannelSplit::Cmyk:
      return {{"(Cyan)", 10}, {"(Magenta)", 11}, {"(Yellow)", 12}, {"(Black)", 13}};
    case ChannelSplit::Hsv:
      return {{"(Hue)", 4}, {"(Saturation)", 5}, {"(Value)", 6}};
    // The coloured and the grey RGB split share these rows; InColor tells them apart.
    default:
      return {{"(Red)", 1}, {"(Green)", 2}, {"(Blue)", 3}};
  }
}

// The grey CMYK plates and the coloured hue, saturation and value are how the windows have
// always shown them.
bool InColor(ChannelSplit split) { return split == ChannelSplit::RgbColor || split == ChannelSplit::Hsv; }

}  // namespace

std::vector<ChannelPicture> SeparateChannels(const TBitmap32& picture, ChannelSplit split) {
  std::vector<ChannelPicture> out;
  TBitmap source;
  picture.AssignTo(source);
  source.SetPixelFormat(pf24bit);
  for (const ChannelRow& row : RowsOf(split)) {
    std::unique_ptr<TBitmap> plate = MakeColorSeparation(row.kind, InColor(split), false, source);
    ChannelPicture channel{row.suffix, {}};
    channel.Picture.Assign(*plate);
    // The source's transparency is not carried over: whatever alpha the plate brings, each pixel
    // is made opaque.
    TColor32* p = channel.Picture.Bits();
    for (int64_t i = 0, n = int64_t(channel.Picture.Width()) * channel.Picture.Height(); i < n; ++i)
      p[i] |= 0xFF000000u;
    out.push_back(std::move(channel));
  }
  return out;
}

std::vector<TChildForm*> SeparateIntoWindows(TMainForm& form, TDocumentCommands& commands, ChannelSplit split) {
  std::vector<TChildForm*> made;
  TChildForm* source = commands.ActiveChild();
  if (source == nullptr) return made;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  const std::string caption = source->Caption().toStdString();
  const int depth = source->doc.DepthIndex;
  const LogPalette palette = AppPalette() ? *AppPalette() : source->doc.DocPalette;
  // Decided before any window is added, since opening new ones can change which is maximised.
  bool maximise = form.MaxImage;
  if (QMdiArea* area = form.MDIArea())
    for (QMdiSubWindow* sub : area->subWindowList()) maximise = maximise || sub->isMaximized();
  // The channels are all separated before the loop's first pass, so opening a window can't affect
  // the pictures still to come.
  for (ChannelPicture& channel : SeparateChannels(source->doc.Canvas, split)) {
    auto* child = new TChildForm();
    child->SetCaption(QString::fromStdString(caption + " " + channel.Suffix));
    // Each window holds its channel as an image of its own, so it can be stored, undone and
    // saved like any other document.
    Document& doc = child->doc;
    tMultiRec& record = doc.AddImage(channel.Picture.Width(), channel.Picture.Height(), ColorCountOfDepthIndex(depth));
    record.Image.Assign(channel.Picture);
    record.Palette = palette;
    record.Palette.count = 256;
    child->ShowDocument(0);
    doc.DocPalette = record.Palette;
    if (QMdiArea* area = form.MDIArea()) {
      // addSubWindow wraps the child in a frame that becomes its parent. The maximising step below
      // relies on this to find the last window's frame.
      QMdiSubWindow* sub = area->addSubWindow(child);
      child->show();
      child->FitToWorkspace();
      area->setActiveSubWindow(sub);
    }
    child->Activate();
    made.push_back(child);
  }
  commands.ChildForm = made.empty() ? nullptr : made.back();
  // The windows go back to normal first, then the last new one is maximised. An error while
  // restoring them is reported and doesn't stop that final step.
  if (maximise && !made.empty()) {
    try {
      if (QMdiArea* area = form.MDIArea())
        for (QMdiSubWindow* sub : area->subWindowList()) sub->showNormal();
    } catch (...) {
      ShowExceptionMessage(std::current_exception());
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(made.back()->parentWidget())) sub->showMaximized();
  }
  form.UpdateToolButtons();
  Host().UpdateColorBar();
  return made;
}

void InstallChannelCommands(TMainForm& form, TDocumentCommands& commands) {
  const std::pair<const char*, ChannelSplit> items[] = {{"RGB1", ChannelSplit::RgbColor},
                                                        {"RGBblackwhite1", ChannelSplit::RgbGray},
                                                        {"CMYK1", ChannelSplit::Cmyk},
                                                        {"CMYKblackwhite1", ChannelSplit::Hsv}};
  for (const auto& entry : items) {
    // Copied into the lambda because items is gone by the time the command runs. form and commands
    // are held by reference and have to outlive it.
    const ChannelSplit split = entry.second;
    form.SetCommand(entry.first, [&form, &commands, split] { SeparateIntoWindows(form, commands, split); });
  }
  // Putting channels back together was never built; the items stay quiet.
  for (const char* item : {"RGB2", "CMYK2", "HSV1"}) form.SetCommand(item, [] {});
}
