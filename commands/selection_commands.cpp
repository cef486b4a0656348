/*
 * Runs the main window's commands on the selection and floating picture of the active document.
 * InstallSelectionCommands binds each handler to a menu item name, a button or a spinner, and a
 * handler that finds no active child window changes no document. A selection is first lifted into
 * FloatLayer and from there placed into the image, copied to the clipboard or freed; the pastes
 * fill FloatLayer directly. Handlers then bring the tool, the command states and the view into
 * step with what is left. The command set lives exactly as long as the TDocumentCommands it was
 * installed for.
 */
#include "commands/selection_commands.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QSlider>
#include <QToolButton>

#include "commands/clipboard_access.h"
#include "commands/document_commands.h"
#include "commands/file_choosers.h"
#include "commands/import_build.h"
#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "common/four_way_spinner.h"
#include "common/jpg_form.h"
#include "common/message_boxes.h"
#include "editor/child_form.h"
#include "editor/image_strip.h"
#include "editor/img_view32.h"
#include "editor/tools/band_tool.h"
#include "editor/tools/selection_edit.h"
#include "formats/ani_chunks.h"
#include "formats/ani_format.h"
#include "formats/ico_format.h"
#include "paint/bitmap_layer.h"
#include "paint/picture_loader.h"
#include "paint/rubberband_layer.h"
#include "platform/binary_file.h"
#include "platform/imageio/image_file_types.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"

namespace {

// Read afresh at each call, so a command works with the paper colour of the moment it runs.
TColor32 Paper() { return Host().Tools().PaperColor; }

// A missing menu item counts as unchecked. The transparent pastes then take their key from
// elsewhere: the top left pixel in PasteFrom, PasteAsFloat's own choice for the clipboard.
bool UsePaperColor(const TMainForm& form) {
  QAction* item = form.MenuItem("Usepapercolor");
  return item && item->isChecked();
}

// For commands that can alter the image or its layers: the undo buttons are brought up to date
// together with the view. PaintBox3 may be null.
void Repaint(TChildForm& child) {
  child.RepaintView();
  if (child.PaintBox3) child.PaintBox3->update();
  child.UpdateUndoButtons();
}

// Icons and cursors are read by the program's own icon reader, as File > Open reads them: the
// picture readers do not take them. The file's first image comes with its transparency.
bool IsIconFileName(const std::string& file) {
  // The comparison needs the dot and capitals, so "arrow.cur" has to arrive as ".CUR". Only the
  // name is judged here; LoadIconPicture looks at the content.
  const std::string ext = UpperExtension(file);
  return ext == ".ICO" || ext == ".CUR" || ext == ".ANI";
}

// The first image of an icon or cursor, or the first step of an animated cursor (a RIFF file,
// whatever its name).
void LoadIconPicture(const std::string& file, TBitmap32& out) {
  // The readers fill a document, so a throwaway one takes the result and the active document stays
  // untouched.
  TImageDocument scratch;
  scratch.ReadImageIndex = -1;
  // Twelve bytes hold a whole RIFF header: tag, size and form type. A shorter file is judged by
  // the bytes really read, since got goes along with the buffer.
  uint8_t head[12] = {};
  const size_t got = BinaryFile(file, BinaryFile::Mode::Read).ReadSome(head, sizeof head);
  if (IsRiffData(head, got)) {
    // An error in the read result does not by itself stop the paste. It is reported only when no
    // usable first step came out, so a file that fails later on still gives its picture.
    const TIconReadResult read = LoadAniFile(scratch, file);
    const tMultiRec* step = scratch.Images.Head();
    if (step == nullptr || step->Image.Empty())
      throw Exception(read.Error.empty() ? file + ": the file holds no image" : read.Describe(file));
    // Copied now, because step points into scratch, which is gone when the function returns.
    out.Assign(step->Image);
    return;
  }
  tMultiRec first;
  const TIconReadResult read = LoadIconFile(scratch, file, nullptr, &first);
  if (first.Image.Empty())
    throw Exception(read.Error.empty() ? file + ": the file holds no image" : read.Describe(file));
  out.Assign(first.Image);
}

// Numbers the directions clockwise from Up. The even values are therefore the vertical ones, which
// the resize spinner's status test relies on, and -1 tells the caller to do nothing for Centre.
int DirectionIndex(SpinDirection d) {
  switch (d) {
    case SpinDirection::Up:
      return 0;
    case SpinDirection::Right:
      return 1;
    case SpinDirection::Down:
      return 2;
    case SpinDirection::Left:
      return 3;
    case SpinDirection::Centre:
      return -1;
  }
  // Reached only by a value outside the enumeration; it is treated like Centre.
  return -1;
}

// One pixel in image terms, with Y growing downwards, so Up is {0, -1}. Centre gives no movement.
TPoint StepOf(SpinDirection d) {
  switch (d) {
    case SpinDirection::Up:
      return {0, -1};
    case SpinDirection::Down:
      return {0, 1};
    case SpinDirection::Left:
      return {-1, 0};
    case SpinDirection::Right:
      return {1, 0};
    case SpinDirection::Centre:
      break;
  }
  return {0, 0};
}

// Captions and their patterns alternate, separated by bars. The last pair admits every file name,
// so PasteFrom cannot count on one of the listed extensions.
constexpr const char* kStandardFilter =
    "Image "
    "files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.AVI;*.GIF;*.ICO;*.DICOM;*.WMF;*.PCD;*.AVI;*.ICO;*.JPEG;*.DIB;*.RLE;"
    "*.PPM;*.PBM;*.PGM;*.PSD;*.CUT;*.FAX;*.CUR|Animation files (AVI,GIF)|*.AVI;*.GIF|All files (*.*)|*.*";
constexpr const char* kTransparentFilter =
    "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.AVI;*.GIF;*.ICO;*.DICOM|Animation files (AVI,GIF)|*.AVI;*.GIF|"
    "All files (*.*)|*.*";

}  // namespace

// Without the panel or its slider the float is placed at 255, fully opaque.
int TSelectionCommandSet::Opacity() const {
  return form_.OptionPanels && form_.OptionPanels->trackbar5 ? form_.OptionPanels->trackbar5->value() : 255;
}

// The selector button keeps its present variant in its "Tag" property, so the tool is handed back
// in the form last noted there. Other tools, or a missing selector button, use the tool number
// itself as the variant.
void TSelectionCommandSet::PressTool(int tool) {
  int variant = tool;
  if (tool == SelectorTool && form_.ToolBox)
    if (QToolButton* b = form_.ToolBox->Button("SelectorTool")) variant = b->property("Tag").toInt();
  Host().HandBackTool(tool, variant);
}

void TSelectionCommandSet::ShowRegionBrushButton() {
  if (auto* b = form_.findChild<QToolButton*>("SpeedButton15")) b->show();
}

// The steps both Extract/Place and Replicate end with, also when nothing was selected.
void TSelectionCommandSet::Closing(TChildForm& child, bool replicate) {
  // Runs after the lift or place, so the brush is rebuilt from the state that step left behind.
  child.RebuildBrush();
  ShowRegionBrushButton();
  // Replicate reapplies the tool in every case; Extract/Place leaves that out while AutoCut is on.
  if (replicate || !Host().Tools().AutoCut) child.ApplyToolChange();
  child.doc.Modified = true;
  Host().SetSaveButton(true);
  // Image322 is refreshed only while something still floats; otherwise it keeps its earlier
  // content.
  if (child.FloatLayer) Host().Image322.Assign(*child.FloatLayer->Bitmap);
  // Shown in the row's flow, beside the panels already there, not over them.
  if (form_.OptionPanels) form_.OptionPanels->ShowInRow(form_.OptionPanels->RotatePanel);
  form_.ScheduleCommandStates();
  Repaint(child);
}

// One command with two halves: the first press lifts the selection, the next places what floats.
// FloatLayer is tested first, so a float is placed even when a selection exists too.
void TSelectionCommandSet::SpeedButton5Click() {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  if (child->FloatLayer) {
    PlaceFloatLayer(*child, *child, child->doc, Opacity(), child->MergeSettings().ChannelTabs, false);
    // The panel's work ends with the placing, so it is hidden and the selector goes down, ready
    // for the next selection.
    if (form_.CutPanel) form_.CutPanel->hide();
    PressTool(SelectorTool);
  } else if (child->Selection) {
    LiftSelection(*child, *child, child->doc, Paper(), true);
  }
  Closing(*child, false);
}

// Makes the same two calls as Extract/Place with the last argument reversed in both. The panel
// stays open and no tool is pressed, so the command can be repeated at once.
void TSelectionCommandSet::SpeedButton38Click() {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  if (child->FloatLayer)
    PlaceFloatLayer(*child, *child, child->doc, Opacity(), child->MergeSettings().ChannelTabs, true);
  else if (child->Selection)
    LiftSelection(*child, *child, child->doc, Paper(), false);
  Closing(*child, true);
}

void TSelectionCommandSet::OvcFourWaySpinner1Click(SpinDirection d) {
  TChildForm* child = commands_.ActiveChild();
  if (!child || d == SpinDirection::Centre) return;
  const TPoint step = StepOf(d);
  // When there is nothing for MoveSelectionStep to move, the mouse pointer moves one screen pixel
  // instead: Left takes it from (400, 300) to (399, 300).
  if (!MoveSelectionStep(*child, step.X, step.Y)) QCursor::setPos(QCursor::pos() + QPoint(step.X, step.Y));
  const std::string status = MoveStatusText(*child, *child);
  // An empty text means there is no position to show, and the status line keeps what it had.
  if (!status.empty()) Host().SetStatus(1, status);
  child->RepaintView();
}

void TSelectionCommandSet::OvcFourWaySpinner2Click(SpinDirection d) {
  TChildForm* child = commands_.ActiveChild();
  const int direction = DirectionIndex(d);
  if (!child || direction < 0) return;
  // Only a region is scaled and turned. Its scale and angle are kept on the child window between
  // presses, and pressing a tool button sets the scale back to 1.0.
  if (child->Selection && child->Selection->Kind == bkRegion) {
    StepRegionTransform(*child, child->FloatScale, child->FloatAngle, direction);
  } else {
    ResizeSelectionStep(*child, direction);
    // Only Up (0) and Down (2) refresh the status text here.
    if (direction == 0 || direction == 2) {
      // The selection's values stay at display scale here.
      TFloatRect l{};
      bool any = false;
      if (child->Selection) {
        l = child->Selection->Location();
        any = true;
      } else {
        // With no selection the object layers being edited are searched. The loop does not stop at
        // a match, so the one with the highest index supplies the rectangle.
        TLayerCollection& layers = child->ObjectLayers();
        for (int i = 0; i < layers.Count(); ++i)
          if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i)); b && b->Editing) l = b->Location(), any = true;
      }
      // The text wants a place and a size, hence the differences: Left 10 and Right 42 give a
      // width of 32. With nothing selected or edited, any is false and the status stays.
      if (any) Host().SetStatus(1, PlaceStatusText(l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top));
    }
  }
  child->RepaintView();
}

// Centre is let through here, unlike in the other two handlers: the nudge spinner is built with a
// centre button, and its click reaches NudgeImage as a step of 0, 0.
void TSelectionCommandSet::OvcFourWaySpinner3Click(SpinDirection d) {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  const TPoint step = StepOf(d);
  NudgeImage(child->doc, Paper(), step.X, step.Y);
  Host().SetSaveButton(true);
  Repaint(*child);
  if (child->PaintBox2) child->PaintBox2->update();
}

void TSelectionCommandSet::ScaletoFit1Click() {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  // Repaints only when the call reports a change, as the two point commands below do.
  if (ScaleFloatToFit(*child, child->doc)) child->RepaintView();
}

void TSelectionCommandSet::AddPoint1Click() {
  TChildForm* child = commands_.ActiveChild();
  if (child && AddSelectionPoint(*child)) child->RepaintView();
}

void TSelectionCommandSet::DeletePoint1Click() {
  TChildForm* child = commands_.ActiveChild();
  if (child && DeleteSelectionPoint(*child)) child->RepaintView();
}

void TSelectionCommandSet::Delete1Click() {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  // Noted before the steps below, which may change the layers and CurrentObject. It is only
  // compared with the layer to be deleted, not read through.
  TBitmapLayer* object = child->CurrentObject;
  FreeFloatLayer(*child, *child);
  child->FreeBand();
  child->doc.Modified = true;
  child->ApplyToolChange();
  // What ApplyToolChange left being edited: the lowest band or edited object goes.
  TLayerCollection& layers = child->ObjectLayers();
  TCustomLayer* last = nullptr;
  // Runs from the top down without stopping, so a later match replaces an earlier one: with
  // matches at 5 and 2, last ends as layer 2.
  for (int i = layers.Count() - 1; i >= 0; --i) {
    TCustomLayer* l = layers.Items(i);
    if (dynamic_cast<TRubberbandLayer*>(l)) last = l;
    // A bitmap layer counts only while it is being edited and its ViewTag equals its ObjectTag;
    // the clone mark is left out even then.
    if (auto* b = dynamic_cast<TBitmapLayer*>(l);
        b && b != child->CloneMarkLayer && b->Editing && b->ViewTag == b->ObjectTag)
      last = l;
  }
  if (last) {
    // Both pointers are cleared before the layer is deleted, or the child window would go on using
    // a freed layer.
    if (last == object) child->CurrentObject = nullptr;
    if (last == child->Selection) child->Selection = nullptr;
    layers.Delete(last);
  }
  Repaint(*child);
}

void TSelectionCommandSet::SelectAll1Click() {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  // The pointer tool is down before the selection is made, and ApplyToolChange follows once both
  // are in place.
  PressTool(PointerTool);
  form_.UpdateToolButtons();
  SelectWholeImage(*child, child->doc);
  ShowRegionBrushButton();
  child->ApplyToolChange();
  // Cut and Copy follow the pointer tool now down.
  form_.ScheduleCommandStates();
  child->RepaintView();
}

void TSelectionCommandSet::UsepapercolorClick() {
  // The item is checkable: its own trigger has toggled the mark already.
}

void TSelectionCommandSet::DeleteAllObjects1Click() {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  TLayerCollection& layers = child->ObjectLayers();
  // Clears CurrentObject before the layers go, since it could otherwise point at a deleted one.
  // The layer at index 0 is not compared.
  for (int i = layers.Count() - 1; i >= 1; --i)
    if (layers.Items(i) == child->CurrentObject) child->CurrentObject = nullptr;
  DeleteAllObjectLayers(*child, *child);
  child->RepaintView();
}

void TSelectionCommandSet::Copy1Click() {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  // A picture that floats already is copied as it is; only a plain selection has to be lifted
  // first.
  if (child->Selection && !child->FloatLayer) LiftForClipboard(*child, *child, child->doc, Paper(), false);
  // Covers both cases without a picture: nothing was selected, or the lift produced no layer. The
  // clipboard then keeps its content.
  if (!child->FloatLayer) return;
  // No transparency travels with the picture: the desktop's bitmap has none.
  const QImage picture = ConstImageOf(*child->FloatLayer->Bitmap).convertToFormat(QImage::Format_RGB32);
  // The outline travels as text beside the picture, in one call so that the two belong together;
  // Pasteasnewselection1Click hands that text back to PasteAsFloat. Copy leaves the layer
  // floating.
  ClipboardAccess().SetTextAndImage(QString::fromStdString(FloatShapeText(*child)), picture);
  form_.ScheduleCommandStates();
  child->RepaintView();
}

void TSelectionCommandSet::Cut1Click() {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  // The same lift as in Copy except for the last argument, which is true for a cut.
  if (child->Selection && !child->FloatLayer) LiftForClipboard(*child, *child, child->doc, Paper(), true);
  if (!child->FloatLayer) return;
  // Picture and shape text are both read from FloatLayer, so they must reach the clipboard before
  // FreeFloatLayer below.
  const QImage picture = ConstImageOf(*child->FloatLayer->Bitmap).convertToFormat(QImage::Format_RGB32);
  ClipboardAccess().SetTextAndImage(QString::fromStdString(FloatShapeText(*child)), picture);
  ShowRegionBrushButton();
  // What floated goes without a merge: the cut pixels live on only in the clipboard.
  FreeFloatLayer(*child, *child);
  child->ApplyToolChange();
  form_.ScheduleCommandStates();
  Repaint(*child);
}

void TSelectionCommandSet::Pasteasnewselection1Click(bool transparent) {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  child->FreeBand();
  // A floating picture stays to be refilled; everything else pending goes into the image.
  if (!child->FloatLayer) child->FlattenLayers();
  TClipboardAccess& clipboard = ClipboardAccess();
  // Takes at most the first 39199 characters. The text serves only as the outline of a picture, so
  // a clipboard with text alone pastes nothing.
  const std::string text = clipboard.HasText() ? clipboard.Text().left(39199).toStdString() : std::string();
  if (clipboard.HasImage()) {
    TBitmap32 picture;
    AssignFromImage(picture, clipboard.Image());
    // Three cases come out of key and the last argument. A standard paste has no key and false; a
    // transparent one with the paper item checked has the paper colour and false; a transparent
    // one without it has no key and true, which leaves the choice to PasteAsFloat.
    std::optional<TColor32> key;
    if (transparent && UsePaperColor(form_)) key = Paper();
    PasteAsFloat(*child, *child, picture, text, key, transparent && !key);
    PressTool(PointerTool);
    ShowRegionBrushButton();
    child->ApplyToolChange();
    form_.ScheduleCommandStates();
  }
  Repaint(*child);
}

void TSelectionCommandSet::PasteFrom(bool transparent) {
  const std::vector<std::string> files =
      ChooseFilesToOpen({.Parent = &form_,
                         .Title = "Select an Icon",
                         .Filter = transparent ? kTransparentFilter : kStandardFilter,
                         .InitialDir = commands_.ImageDir});
  if (files.empty()) return;
  const std::string file = files.front();
  // Remembered before the file is checked, so the next chooser opens in this folder even if the
  // file turns out to be missing.
  commands_.ImageDir = form_.ImageDir = QFileInfo(QString::fromStdString(file)).absolutePath().toStdString();
  if (!QFileInfo::exists(QString::fromStdString(file))) {
    AlertMessage("Error", "Unable to open file " + file);
    return;
  }
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  try {
    if (!child->FloatLayer) child->FlattenLayers();
    TBitmap32 source;
    const tMultiRec* current = child->doc.Current();
    // True when the target can hold real alpha. Without a current image the document's own depth
    // decides, where index 4 is the 32-bit one.
    const bool trueAlpha = current ? current->Colors == kColors32Bit : child->doc.DepthIndex == 4;
    if (IsIconFileName(file)) {
      // Alpha 1 marks the inverting pixels. For a 32-bit target they take the paper colour with
      // its alpha removed: paper 0xFFFFFFFF gives 0x00FFFFFF. Other depths keep the mark.
      LoadIconPicture(file, source);
      // A 32-bit image holds no pixels that invert the screen: those of the icon come in clear.
      if (trueAlpha)
        for (int64_t i = 0, n = int64_t(source.Width()) * source.Height(); i < n; ++i)
          if (AlphaOf(source.Bits()[i]) == 1) source.Bits()[i] = Paper() & 0x00FFFFFFu;
    } else {
      // A picture's alpha goes as far as the image can hold it, as the import window takes it:
      // whole into a 32-bit image, else as a mask over the faint pixels.
      LoadPictureKeepingAlpha(file, source);
      // Asked once for the whole picture and before the loop, which overwrites the very pixels the
      // answer depends on.
      const bool hasAlpha = PictureHasAlpha(source);
      const int colors = trueAlpha ? kColors32Bit : kColors24Bit;
      // The count is formed in 64 bits: 50000 by 50000 is 2,500,000,000 pixels, more than an int
      // can hold.
      for (int64_t i = 0, n = int64_t(source.Width()) * source.Height(); i < n; ++i)
        source.Bits()[i] = ImportedPixel(source.Bits()[i], hasAlpha, colors, Paper());
    }
    // Only the standard paste gives way to a float. The transparent one goes on to the other
    // branch and hands its picture to PasteAsFloat even while something floats.
    if (!transparent && child->FloatLayer) {
      // Something floats already: it is placed, nothing is pasted.
      PlaceFloatLayer(*child, *child, child->doc, Opacity(), child->MergeSettings().ChannelTabs, false);
      if (form_.CutPanel) form_.CutPanel->hide();
      PressTool(SelectorTool);
    } else {
      std::optional<TColor32> key;
      // The paper colour when its item is checked, else the top left pixel, taken as the
      // background. An empty picture has no such pixel, so 0 stands in.
      if (transparent) key = UsePaperColor(form_) ? Paper() : (source.Empty() ? 0u : source.Pixel(0, 0));
      // The picture keeps its own alpha; only the key colour becomes clear.
      TBitmapLayer& layer = PasteAsFloat(*child, *child, source, "", std::nullopt, false);
      // Every pixel is written again from source, so the layer carries the alpha prepared above
      // whatever PasteAsFloat made of it.
      TBitmap32& out = *layer.Bitmap;
      for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) out.SetPixel(x, y, source.Pixel(x, y));
      // The whole 32-bit value must match, alpha included. With key 0xFFFF0000 a pixel 0xFFFF0000
      // becomes 0, while 0x80FF0000 stays.
      if (key)
        for (int y = 0; y < out.Height(); ++y)
          for (int x = 0; x < out.Width(); ++x)
            if (out.Pixel(x, y) == *key) out.SetPixel(x, y, 0);
      PressTool(PointerTool);
    }
    ShowRegionBrushButton();
    child->ApplyToolChange();
  } catch (...) {
    // A reader's exception ends here as a message. The repaint below still runs, because the
    // layers may have been flattened before the failure.
    ShowExceptionMessage(std::current_exception());
  }
  Repaint(*child);
}

void TSelectionCommandSet::NormalClick() { PasteFrom(false); }
void TSelectionCommandSet::Transparent1Click() { PasteFrom(true); }

void TSelectionCommandSet::ShowClipboard1Click() {
  // The form's own setting comes first, then the standard Windows viewer.
  std::string program = form_.Clipboard;
  if (program.empty()) program = "CLIPBRD.EXE";
  // StartProgram, when set, replaces the real start. Otherwise the whole string is the program's
  // path: spaces in it do no harm, but arguments would not be split off.
  const bool started =
      StartProgram ? StartProgram(program) : QProcess::startDetached(QString::fromStdString(program), QStringList());
  if (started) return;
  // No viewer started, so the program shows the picture itself. The error message is left for a
  // clipboard without an image.
  TClipboardAccess& clipboard = ClipboardAccess();
  if (clipboard.HasImage()) {
    const QImage picture = clipboard.Image().convertToFormat(QImage::Format_RGB888);
    if (ShowPreview) {
      ShowPreview(picture);
    } else {
      // Modal and on the stack: exec returns when the window is closed, and the form is destroyed
      // before its parent.
      Tjpgform preview(&form_);
      preview.SetPicture(picture);
      preview.exec();
    }
    return;
  }
  AlertMessage("Cannot Run Program",
               "Unable to activate the clipboard viewer!\rThe Windows file CLIPBRD.EXE may be missing\ror corrupted.");
}

namespace {
// Does not own the set; it is reset when the commands of that set are destroyed.
TSelectionCommandSet* lastInstalled = nullptr;

// The tool box takes its buttons' mouse presses for itself, so no clicked signal follows a
// press by the user: this filter, installed after the tool box's, sees each press first and
// sets the outline's scale back before the tool box handles it.
class TToolPressWatcher : public QObject {
 public:
  // Being a child of commands, the watcher is deleted with it and needs no other owner.
  explicit TToolPressWatcher(TDocumentCommands& commands) : QObject(&commands), commands_(commands) {}
  // Acts on left presses only and passes the event on, so the tool box still receives it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      if (TChildForm* child = commands_.ActiveChild()) child->FloatScale = 1.0;
    return QObject::eventFilter(watched, event);
  }

 private:
  TDocumentCommands& commands_;
};
}  // namespace

TSelectionCommandSet* InstalledSelectionCommands() { return lastInstalled; }

TSelectionCommandSet& InstallSelectionCommands(TMainForm& form, TDocumentCommands& commands) {
  auto* set = new TSelectionCommandSet(form, commands);
  lastInstalled = set;
  // The set belongs to commands and is deleted here, so callers must not delete the returned
  // reference. The comparison keeps a set installed later from being forgotten when an older one
  // goes.
  QObject::connect(&commands, &QObject::destroyed, [set] {
    if (lastInstalled == set) lastInstalled = nullptr;
    delete set;
  });
  form.ClipboardHasBitmap = [] { return ClipboardAccess().HasImage(); };

  // Registered under the item's name, so menus, panel buttons and pop-up menus reach the same
  // handler through RunCommand.
  form.SetCommand("Extract1", [set] { set->SpeedButton5Click(); });
  form.SetCommand("ReplicateSelectedArea1", [set] { set->SpeedButton38Click(); });
  form.SetCommand("Delete1", [set] { set->Delete1Click(); });
  form.SetCommand("SelectAll1", [set] { set->SelectAll1Click(); });
  form.SetCommand("Usepapercolor", [set] { set->UsepapercolorClick(); });
  // The form keeps the item hidden (and unchecked); the transparent pastes read its mark.
  if (QAction* item = form.MenuItem("Usepapercolor")) item->setVisible(false);
  form.SetCommand("Copy1", [set] { set->Copy1Click(); });
  form.SetCommand("Cut1", [set] { set->Cut1Click(); });
  // "&Paste" (and its hidden twin) paste as the Standard selection paste does.
  form.SetCommand("Paste1", [set] { set->Pasteasnewselection1Click(false); });
  form.SetCommand("Pasteasnewselection1", [set] { set->Pasteasnewselection1Click(false); });
  form.SetCommand("Pastetrans", [set] { set->Pasteasnewselection1Click(true); });
  form.SetCommand("ShowClipboard1", [set] { set->ShowClipboard1Click(); });
  // Items of the two pop-up menus and of no main menu.
  form.SetCommand("ScaletoFit1", [set] { set->ScaletoFit1Click(); });
  form.SetCommand("AddPoint1", [set] { set->AddPoint1Click(); });
  form.SetCommand("DeletePoint1", [set] { set->DeletePoint1Click(); });
  form.SetCommand("DeleteAllObjects1", [set] { set->DeleteAllObjects1Click(); });

  // The shortcuts of the paste items: Ctrl+V pastes a selection, Ctrl+T a transparent one,
  // Ctrl+I a new icon; "&Paste" keeps Shift+Ins through its hidden twin.
  if (QAction* a = form.MenuItem("Paste1")) a->setShortcut({});
  if (QAction* a = form.MenuItem("Pasteasnewselection1")) a->setShortcut(QKeySequence("Ctrl+V"));
  if (QAction* a = form.MenuItem("Pastetrans")) a->setShortcut(QKeySequence("Ctrl+T"));
  if (QAction* a = form.MenuItem("PasteasnewImage1")) a->setShortcut(QKeySequence("Ctrl+I"));

  // "Paste From..." opens its two sources.
  if (QAction* from = form.MenuItem("PasteFrom1")) {
    // Parented to the form because QAction::setMenu does not take ownership.
    auto* sub = new QMenu(&form);
    sub->setObjectName("PasteFromMenu");
    QAction* normal = sub->addAction("Image - Standard");
    normal->setObjectName("Normal");
    QAction* transparent = sub->addAction("Image - Transparent");
    transparent->setObjectName("Transparent1");
    QObject::connect(normal, &QAction::triggered, &commands, [set] { set->NormalClick(); });
    QObject::connect(transparent, &QAction::triggered, &commands, [set] { set->Transparent1Click(); });
    from->setMenu(sub);
    // Deliberately empty: the work is done by the two items of the submenu.
    form.SetCommand("PasteFrom1", [] {});
  }

  // The selection panel: its two buttons and its move and resize spinners.
  if (form.CutPanel) {
    if (auto* b = form.CutPanel->findChild<QToolButton*>("SpeedButton5")) {
      b->setEnabled(true);
      QObject::connect(b, &QToolButton::clicked, &commands, [&form] { form.RunCommand("Extract1"); });
    }
    if (auto* b = form.CutPanel->findChild<QToolButton*>("SpeedButton38")) {
      b->setEnabled(true);
      QObject::connect(b, &QToolButton::clicked, &commands, [&form] { form.RunCommand("ReplicateSelectedArea1"); });
    }
    // Placed by hand: 25 pixels wide at 100 it ends at 125, which leaves 3 pixels before the
    // resize spinner at 128.
    auto* move = new TFourWaySpinner(form.CutPanel);
    move->setObjectName("OvcFourWaySpinner1");
    move->setToolTip("Move");
    move->setFixedSize(25, 25);
    move->move(100, 1);
    // Needed because a child widget added to a parent already on screen stays hidden until shown.
    move->show();
    QObject::connect(move, &TFourWaySpinner::Clicked, &commands,
                     [set](SpinDirection d) { set->OvcFourWaySpinner1Click(d); });
    auto* resize = new TFourWaySpinner(form.CutPanel);
    resize->setObjectName("OvcFourWaySpinner2");
    resize->setToolTip("Resize");
    resize->setFixedSize(25, 25);
    resize->move(128, 1);
    resize->show();
    QObject::connect(resize, &TFourWaySpinner::Clicked, &commands,
                     [set](SpinDirection d) { set->OvcFourWaySpinner2Click(d); });
  }
  // The pen panel's nudge takes the place of its stand-in button.
  if (form.OptionPanels && form.OptionPanels->OvcFourWaySpinner3) {
    QToolButton* standIn = form.OptionPanels->OvcFourWaySpinner3;
    auto* nudge = new TFourWaySpinner(standIn->parentWidget());
    nudge->setObjectName("NudgeSpinner");
    nudge->setToolTip("Nudge");
    nudge->SetCentre(true);
    nudge->setFixedSize(std::min(standIn->width(), standIn->height()) + 2,
                        std::min(standIn->width(), standIn->height()) + 2);
    nudge->move(standIn->pos());
    nudge->show();
    // Hidden, not deleted, so the panel's pointer to it stays valid.
    standIn->hide();
    QObject::connect(nudge, &TFourWaySpinner::Clicked, &commands,
                     [set](SpinDirection d) { set->OvcFourWaySpinner3Click(d); });
  }
  // Any tool button sets the outline's scale back, pressed by the user or clicked by a command.
  auto* watcher = new TToolPressWatcher(commands);
  // One watcher serves all the buttons, and null entries are skipped. Qt asks the filter installed
  // last first, so this function must run after the tool box has installed its own.
  for (const auto& [name, button] : form.ToolBoxButtons)
    if (button) {
      button->installEventFilter(watcher);
      QObject::connect(button, &QToolButton::clicked, &commands, [&commands] {
        if (TChildForm* child = commands.ActiveChild()) child->FloatScale = 1.0;
      });
    }
  return *set;
}
