/*
 * Connects the clip-art panel, the picture choosers and the tool box to whichever document window
 * is active. A host object looks that window up on each call, so it follows window switches and
 * does little or nothing when no document is open. Two commands then make a stamp, one from the
 * library window and one from the floating region, and both keep the main window's image list, its
 * current index, the panel and the document in step. The install function ties them to the form
 * and must run before the panel or the buttons can reach them.
 */
#include "commands/clipart_commands.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QToolButton>
#include <exception>
#include <filesystem>
#include <optional>

#include "browse/dir_selector_dialog.h"
#include "browse/selector_dialog.h"
#include "browse/skin_open_dialog.h"
#include "commands/document_commands.h"
#include "commands/skinned_choosers.h"
#include "commands/tool_box_commands.h"
#include "common/main_window_services.h"
#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "paint/bitmap_layer.h"
#include "shell/brush_controls.h"
#include "shell/clipart_controls.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"
#include "shell/tool_box_table.h"

namespace {

// The clip-art panel's and picture choosers' view of the active document window.
class TClipartHost : public ClipartHost {
 public:
  explicit TClipartHost(TDocumentCommands& commands) : commands_(commands) {}

  bool HasDocument() override { return commands_.ActiveChild() != nullptr; }
  void SetInFocusSync(bool on) override {
    if (TChildForm* d = commands_.ActiveChild()) d->InFocusSync = on;
  }
  TBitmap32 DocumentStamp() override {
    TChildForm* d = commands_.ActiveChild();
    return d ? d->Stamp() : TBitmap32();
  }
  void SetDocumentStamp(const TBitmap32& picture, bool custom) override {
    TChildForm* d = commands_.ActiveChild();
    if (!d) return;
    // Each handler is cleared after its picture is assigned, not before, so nothing that arrives
    // with the assignment stays attached.
    d->Stamp() = picture;
    d->Stamp().OnChange = nullptr;
    d->StampLayer = picture;
    d->StampLayer.OnChange = nullptr;
    d->StampLayerShown = true;
    d->CustomStamp = custom;
  }
  void LoadPaintImage(const std::string& file) override {
    if (TChildForm* d = commands_.ActiveChild()) d->LoadPaintImage(file);
  }
  std::string DocumentCaption() override {
    TChildForm* d = commands_.ActiveChild();
    return d ? d->Caption().toStdString() : std::string();
  }
  std::optional<std::string> ChooseImage(const ImageRequest& request) override {
    QWidget* parent = TMainForm::Instance();
    if (request.OwnSelector) {
      TOpenSelectorDialog dialog(parent);
      dialog.setWindowTitle(QString::fromStdString(request.Title));
      dialog.InitialDir = request.InitialDir;
      dialog.Filter = request.SelectorFilter;
      dialog.MultiSelect = false;
      if (dialog.exec() != QDialog::Accepted) return {};
      if (dialog.Files.empty()) return {};
      // MultiSelect is off, so the last file is also the sole choice.
      return dialog.Files.back();
    }
    FileChooserRequest r;
    r.Parent = parent;
    r.Title = request.Title;
    r.Filter = request.PictureFilter;
    r.InitialDir = request.InitialDir;
    const std::vector<std::string> chosen = ChooseFilesToOpenSkinned(r, {});
    if (chosen.empty()) return {};
    return chosen.front();
  }
  std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start,
                                          bool ownSelector) override {
    // The panel's own selector is left to the base class; only the skinned dialog is run here.
    if (ownSelector) return ClipartHost::ChooseFolder(title, start, true);
    TspSkinOpenDialog dialog;
    dialog.DirSelection = true;
    dialog.Title = QString::fromStdString(title);
    dialog.InitialDir = start;
    dialog.FileName.clear();
    MainWindowServices* services = MainWindow();
    int view = services ? services->WinFileView() : dialog.ViewStyle;
    const bool chosen = ExecuteWithMainWindowLook(dialog, view, TMainForm::Instance());
    // Stored before the outcome is tested, so the view setting is saved after a cancelled dialog
    // too.
    if (services) services->SetWinFileView(view);
    if (!chosen || dialog.FileName.empty()) return {};
    return dialog.FileName;
  }
  PaintImageSettings PaintImage() override {
    const ToolBoxState& t = Host().Tools();
    // The values are matched by position, so their order must stay that of the fields set in
    // SetPaintImage: mode, start X, start Y, emboss, tint, blend.
    return {t.ImageLayout, t.ImageStartX, t.ImageStartY, t.ImageEmboss, t.ImageTint, t.ImageColorIntensity};
  }
  void SetPaintImage(const PaintImageSettings& s) override {
    ToolBoxState& t = Host().Tools();
    t.ImageLayout = s.Mode;
    t.ImageStartX = s.StartX;
    t.ImageStartY = s.StartY;
    t.ImageEmboss = s.Emboss;
    t.ImageTint = s.Tint;
    t.ImageColorIntensity = s.Blend;
  }

 private:
  TDocumentCommands& commands_;
};

// Looked up by object name; null when the form has no such child, so callers test the result.
QAbstractSlider* IntensitySlider(TMainForm& form) { return form.findChild<QAbstractSlider*>("trackbar5"); }

}  // namespace

void StampToolMouseUp(TMainForm& form, TDocumentCommands& commands, bool fromArrow) {
  MainWindowServices* services = MainWindow();
  if (!services) return;
  // A guarded pointer, because the window may be destroyed while events are processed or the
  // library is open; that is why it is tested again before each later use.
  QPointer<TChildForm> active(commands.ActiveChild());
  if (fromArrow && active) {
    // A drawing object being edited takes the plain style before the stamp starts.
    if (active->CurrentObject && form.BrushControls) form.BrushControls->SpeedButton3Click();
    // The brush preview would stay under the pointer while the library window is up.
    if (active) active->HideBrushCursor();
    if (active) active->ApplyToolChange();
    // With a tablet in use, an intensity left at 0 would make the stamp invisible, so it is raised
    // to full.
    if (QAbstractSlider* intensity = IntensitySlider(form); form.UseTablet && intensity && intensity->value() == 0)
      intensity->setValue(255);
    QApplication::processEvents();
  }
  // The flag covers just the library call and is taken back before the result is examined, so a
  // cancelled window doesn't leave it set.
  if (active) active->SkipFocusSync = true;
  const int result = services->ShowClipartLibrary(&form);
  if (active) active->SkipFocusSync = false;
  if (result != 1 && result != 3) return;
  // Index 0 matches the front item shown below; the region command later replaces the item at this
  // index.
  form.StampImageIndex = 0;
  if (!form.Bitmap32List2.empty()) {
    const TBitmap32& first = form.Bitmap32List2.front().Bitmap;
    if (form.ClipartControls) form.ClipartControls->ShowStamp(first);
    if (active) {
      // Painting is held back until the layer's picture, handler and shown flag all agree.
      active->setUpdatesEnabled(false);
      active->StampLayer = first;
      active->StampLayer.OnChange = nullptr;
      active->StampLayerShown = true;
      active->setUpdatesEnabled(true);
    }
  }
  if (active) active->CustomStamp = false;
}

bool SpeedButton15Click(TMainForm& form, TDocumentCommands& commands) {
  TChildForm* d = commands.ActiveChild();
  TBitmapLayer* floating = d ? d->FloatLayer : nullptr;
  // These checks come before any change, so a false result leaves document and form as they were.
  if (!floating || !floating->Bitmap || floating->Bitmap->Empty()) return false;
  const int intensity = IntensitySlider(form) ? IntensitySlider(form)->value() : 255;
  const TFloatRect at = floating->Location();
  const int left = int(at.Left), top = int(at.Top);
  // Position and size are truncated separately, and the size has a floor of 1. Edges at 10.5 and
  // 20.25 give left 10 and width 9; edges at 5.25 and 5.75 give width 1 instead of an empty
  // bitmap.
  const int width = std::max(1, int(at.Right - at.Left)), height = std::max(1, int(at.Bottom - at.Top));
  // (a) The region stays where it floats, as one step of the undo chain.
  TBitmap32 picture(width, height);
  floating->Bitmap->StretchDrawTo(picture, MakeRect(0, 0, width, height),
                                  MakeRect(0, 0, floating->Bitmap->Width(), floating->Bitmap->Height()));
  picture.SetDrawMode(dmBlend);
  // Intensity affects only the copy drawn into the canvas. The master alpha returns to 255
  // afterwards because the same picture becomes the stamp, which would otherwise be weakened too.
  picture.SetMasterAlpha(uint32_t(std::clamp(intensity, 0, 255)));
  picture.DrawToAt(d->doc.Canvas, left, top);
  picture.SetMasterAlpha(255);
  d->PushUndo();
  d->doc.Modified = true;
  d->doc.StoreCurrentImage();
  // The pixels are now in the canvas, so a layer still visible would show them twice until it is
  // deleted below.
  floating->SetLayerOptions(floating->LayerOptions() & ~LOB_VISIBLE);
  // (b) The document paints with the region from now on.
  if (form.CutPanel) form.CutPanel->hide();
  if (QToolButton* pointer = form.ToolBox ? form.ToolBox->Button("PointerTool") : nullptr) pointer->setChecked(false);
  d->CurrentTool = StampTool;
  d->ToolVariant = 0;
  if (QToolButton* stamp = form.ToolBox ? form.ToolBox->Button("StampTool") : nullptr) stamp->setChecked(true);
  // (c), (d) The picture is the stamp of the document and of the main window.
  TClipartList& images = form.Bitmap32List2;
  // A valid index has its item replaced; otherwise the picture is appended and the index moved to
  // it. With 3 items and index 5, the new item gets index 3.
  if (form.StampImageIndex >= 0 && size_t(form.StampImageIndex) < images.size())
    images[size_t(form.StampImageIndex)].Bitmap = picture;
  else {
    images.push_back(TClipartItem{picture, 0});
    form.StampImageIndex = int(images.size()) - 1;
  }
  if (form.ClipartControls) form.ClipartControls->ShowStamp(picture);
  d->StampLayer = picture;
  d->StampLayerShown = true;
  d->CustomStamp = true;
  if (form.listbox1) form.listbox1->setCurrentIndex(-1);
  // Both document pointers are dropped before the layer is deleted, so neither is left pointing at
  // it.
  if (d->CurrentObject == floating) d->CurrentObject = nullptr;
  d->FloatLayer = nullptr;
  d->ImgView321->ObjectLayers.Delete(floating);
  d->Stamp() = picture;
  d->Stamp().OnChange = nullptr;
  // (e) The tool box follows.
  form.UpdateToolButtons();
  if (form.ToolBox)
    if (const ToolBoxTool* tool = ToolNamed("StampTool")) form.ToolBox->DrawingToolClick(*tool);
  // The brushes paint with the current brush again, not with what the stamp left as the tip.
  std::error_code ec;
  TBitmap32 brush;
  // The error code overload reports a failed lookup as a missing file instead of throwing.
  if (!form.BrushTipFile.empty() && std::filesystem::exists(form.BrushTipFile, ec)) {
    try {
      SyncBrushExchangeFile(brush, form.BrushTipFile);
    } catch (const std::exception&) {
      // Drops whatever a failed read left behind, so the empty test below chooses RebuildBrush.
      brush = TBitmap32();
    }
  }
  if (brush.Empty())
    d->RebuildBrush();
  else
    d->SetBrushTip(brush);
  d->ImgView321->viewport()->update();
  return true;
}

void InstallClipartCommands(TMainForm& form, TDocumentCommands& commands) {
  auto* host = new TClipartHost(commands);
  QPointer<TClipartControls> controls(form.ClipartControls);
  // The panel lets go of the host before it is deleted, and the guarded pointer covers a panel
  // destroyed earlier.
  QObject::connect(&commands, &QObject::destroyed, [controls, host] {
    if (controls) controls->SetHost(nullptr);
    delete host;
  });
  if (controls) controls->SetHost(host);
  // The stored handler captures form and commands by reference, so both must outlive its last
  // call. The arrow flag is read when the library is asked for, not at installation.
  if (form.ToolBox)
    form.ToolBox->OpenClipartLibrary = [&form, &commands] {
      StampToolMouseUp(form, commands, form.ToolBox && form.ToolBox->ClipartFromArrow);
    };
  if (auto* region = form.findChild<QToolButton*>("SpeedButton15")) {
    region->setEnabled(true);
    // Using commands as the context object ends the connection when they are destroyed.
    QObject::connect(region, &QToolButton::clicked, &commands,
                     [&form, &commands] { SpeedButton15Click(form, commands); });
  }
}
