/*
 * Connects the main window with the document commands and the editor. A host object gives the
 * editor one tool state, refreshed from the window's buttons, panels and settings at each request,
 * and carries the editor's own changes back to the window's controls. The install function
 * registers that host, creates the command object and then ties menu items, hooks and tool panels
 * to it. The command object belongs to the main window, and its destruction also unregisters and
 * deletes the hosts. A few settings can change on either side and are reconciled by comparing them
 * with the value last agreed.
 */
#include "commands/main_form_commands.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "commands/acquire_resource.h"
#include "commands/canvas_size_commands.h"
#include "commands/clipart_commands.h"
#include "commands/crop_commands.h"
#include "commands/document_dialog_commands.h"
#include "commands/dialog_start_folder.h"
#include "commands/document_commands.h"
#include "commands/file_choosers.h"
#include "commands/image_commands.h"
#include "commands/image_file_registration.h"
#include "commands/image_transform_commands.h"
#include "commands/palm_icon_export.h"
#include "commands/selection_commands.h"
#include "commands/selection_menus.h"
#include "commands/tool_box_commands.h"
#include "commands/tool_panel_hosts.h"
#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "shell/brush_controls.h"
#include "shell/clipart_controls.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/mru_file_list.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"

namespace {

// The editor's view of the main window: the tool box as its buttons stand, the settings, and
// the buttons that follow the active document.
class TMainFormHost : public EditorHost {
 public:
  explicit TMainFormHost(TMainForm& form) : form_(form) {}

  // Copies the window's current values over the stored state before returning it. A value written
  // into the state by the editor therefore lasts only until the next call, unless the field goes
  // through Sync or the writer also updates the window, as SetMagnify does.
  ToolBoxState& Tools() override {
    ToolBoxState& t = EditorHost::Tools();
    static const std::pair<const char*, int> kTools[] = {
        {"DrawingTool", DrawingTool}, {"NeedleTool", NeedleTool},     {"RectangleTool", RectangleTool},
        {"CircleTool", CircleTool},   {"LineTool", LineTool},         {"SpecialTool", SpecialTool},
        {"PointerTool", PointerTool}, {"SelectorTool", SelectorTool}, {"MagnifyTool", MagnifyTool},
        {"filltool", filltool},       {"EraseTool", EraseTool},       {"TextTool", TextTool},
        {"CloneTool", CloneTool},     {"StampTool", StampTool},       {"EffectTool", EffectTool},
        {"rect3dtool", rect3dtool},   {"puttytool", puttytool}};
    // The brush variant is read from its button even when another tool is pressed, so the last
    // chosen brush stays known.
    if (auto brush = form_.ToolBoxButtons.find("DrawingTool"); brush != form_.ToolBoxButtons.end())
      t.BrushVariant = brush->second->property("Tag").toInt();
    // The first checked button decides both tool and variant. If none is checked, the state keeps
    // its previous tool.
    for (auto [name, id] : kTools) {
      auto it = form_.ToolBoxButtons.find(name);
      if (it != form_.ToolBoxButtons.end() && it->second->isChecked()) {
        t.Tool = id;
        t.Variant = it->second->property("Tag").toInt();
        break;
      }
    }
    // The colour extractor picks the paper colour into the tool box state.
    Sync(t.PaperColor, form_.PaperColor, lastPaperColor_);
    t.Magnify = form_.Magnify;
    t.LineWidth = form_.LineWidth;
    // A size typed in the edit field wins over the window's LineWidth, but only when the text can
    // be read as a size. Otherwise the value copied just before stands.
    if (form_.Edit7)
      if (std::optional<int> typed = BrushSizeOfText(form_.Edit7->text().toStdString())) t.LineWidth = *typed;
    // Without option panels these fields keep what the state already held.
    if (TOptionPanels* panels = form_.OptionPanels) {
      t.Intensity = panels->trackbar5->value();
      t.Fade = panels->GaugeBar2->value();
      t.ColorSimilarity = panels->TrackBar3->value();
      t.RippleSize = panels->SpinEdit11->value();
      t.FixedPoint = panels->SRCheckBox1->Checked();
      t.UpdateAfterEveryOperation = panels->SpeedButton44->isChecked();
      t.Sides = panels->SpinEdit2->value();
      t.RadiusPercent = panels->SpinEdit3->value();
      t.RoundRect = panels->RoundRect;
      t.Style3D = panels->SpeedButton23->property("Tag").toInt();
      t.FadeStyle = panels->SpeedButton26->property("Tag").toInt();
      t.JustArrowhead = panels->SRCheckBox4->Checked();
      t.ArrowDirection = panels->ComboBox6->currentIndex();
      t.HomePosition = panels->SRCheckBox3->Checked();
      t.Hollow = panels->radiobutton2->isChecked();
      t.FillStyle = panels->ComboBox4->currentIndex();
      t.FillImage = panels->edit3->currentText().toStdString();
      // "Image to Paint With:": an activated document painting with the image loads it.
      t.PaintImageFile = panels->edit2->currentText().toStdString();
      // A shape or fill press writes the alpha it painted with; choosing a colour sets it back.
      Sync(t.FillAlpha, panels->FillAlpha, lastFillAlpha_);
    }
    t.ShadeValue = form_.Shadevalue;
    t.PolyCount = form_.Polycount;
    t.ShadowPercent = form_.ShadowPercent;
    t.StampFlowRate = form_.StampFlowRate;
    t.StampSelectMode = form_.StampSelectMode;
    t.StampReplaceRightColor = form_.StampReplaceRightColor;
    t.StampWhileIdle = form_.StampWhileIdle;
    t.StampContinuousFlow = form_.StampContinuousFlow;
    t.ClipartList = &form_.Bitmap32List2;
    t.StampImageIndex = form_.StampImageIndex;
    t.GridX = form_.GridX;
    t.GridY = form_.GridY;
    t.ShowGrid = form_.ShowGrid;
    // The window keeps colours with red in the lowest byte, while the tool state wants alpha, red,
    // green, blue from the top down. For example 0x000080FF becomes 0xFFFF8000: FF moves up to
    // red, 80 stays in the middle, 00 becomes blue, and alpha is set to opaque.
    t.GridColor = 0xFF000000u | ((uint32_t(form_.GridColor) & 0xFF) << 16) | (uint32_t(form_.GridColor) & 0xFF00) |
                  ((uint32_t(form_.GridColor) >> 16) & 0xFF);
    t.UndoLevels = form_.UndoLevels;
    t.UndoOn = form_.UndoOn;
    t.NoCursor = form_.NoCursor;
    t.StatusIsHex = form_.StatusIsHex;
    t.ShowShadow = form_.ShowShadow;
    t.BrushEdge = form_.brushedge;
    t.PenStyle = form_.PenStyle;
    t.LeftTransparent = form_.LeftTransparent;
    t.RightTransparent = form_.RightTransparent;
    t.LeftInverted = form_.LeftInverted;
    t.RightInverted = form_.RightInverted;
    // A missing menu item leaves the state's flag alone instead of clearing it.
    if (QAction* snap = form_.MenuItem("SnaptoGrid1")) t.SnapToGrid = snap->isChecked();
    if (QAction* autoCut = form_.MenuItem("AutoCrop1")) t.AutoCut = autoCut->isChecked();
    // Settings a document window's canvas menu changes itself: a change made there since the
    // last call goes to the main window (which saves it); otherwise the main window's value holds.
    Sync(t.AutoResize, form_.AutoResize, lastAutoResize_);
    Sync(t.MaxImage, form_.MaxImage, lastMaxImage_);
    TColor32 bk = 0xFF000000u | ((uint32_t(form_.bkColor) & 0xFF) << 16) | (uint32_t(form_.bkColor) & 0xFF00) |
                  ((uint32_t(form_.bkColor) >> 16) & 0xFF);
    // The background colour is synchronised in the tool state's byte order through a local copy,
    // because Sync needs both sides in the same form.
    Sync(t.BkColor, bk, lastBkColor_);
    // Turns the agreed colour back into the window's byte order, which makes a change from the
    // tool side reach the window. Only the three colour bytes survive, so the top byte of bkColor
    // is 0 afterwards.
    form_.bkColor = int32_t(((bk >> 16) & 0xFF) | (bk & 0xFF00) | ((bk & 0xFF) << 16));
    return t;
  }

  // Reconciles a setting that both sides may change. If the tool value differs from the last
  // agreed one, the tool side wins, even when the main side changed as well; otherwise the main
  // value is taken over. With last 255, main 255 and tool 128, main becomes 128. If main is then
  // set to 255, tool still equals last, so tool follows to 255.
  template <typename T>
  static void Sync(T& tool, T& main, T& last) {
    if (tool != last)
      main = tool;
    else
      tool = main;
    last = tool;
  }

  // Keeps the tool bar buttons and the menu items in step. Each control is looked up by number or
  // name and skipped when the window has none.
  void SetUndoButtons(bool undo, bool redo) override {
    EditorHost::SetUndoButtons(undo, redo);
    if (QToolButton* b = form_.ToolButton(5)) b->setEnabled(undo);
    if (QToolButton* b = form_.ToolButton(6)) b->setEnabled(redo);
    if (QAction* a = form_.MenuItem("Undo2")) a->setEnabled(undo);
    if (QAction* a = form_.MenuItem("Redo1")) a->setEnabled(redo);
    // The menu items and their shortcuts follow the document as it is now.
    form_.RefreshCommandStates();
  }
  // The window's copy must change too, because Tools() reads the factor from there and would
  // otherwise bring the old one back.
  void SetMagnify(int factor) override {
    EditorHost::SetMagnify(factor);
    form_.Magnify = factor;
  }
  void SetSaveButton(bool enabled) override {
    EditorHost::SetSaveButton(enabled);
    if (QToolButton* b = form_.ToolButton(3)) b->setEnabled(enabled);
    form_.RefreshCommandStates();
  }
  // Animation playback borrows the main timer.
  void SetTimerInterval(int milliseconds) override {
    // The base class gets the interval even when the window has no timer.
    EditorHost::SetTimerInterval(milliseconds);
    if (form_.Timer1) form_.Timer1->setInterval(milliseconds);
  }
  // Starting a QTimer that already runs begins its interval anew, so a repeated enable postpones
  // the next tick.
  void SetTimerEnabled(bool enabled) override {
    EditorHost::SetTimerEnabled(enabled);
    if (!form_.Timer1) return;
    if (enabled)
      form_.Timer1->start();
    else
      form_.Timer1->stop();
  }
  // The option panels get the mask as well as the base class, through Assign on their own
  // SavedMask.
  void KeepTransparentMask(const TBitmap32& mask) override {
    EditorHost::KeepTransparentMask(mask);
    if (form_.OptionPanels) form_.OptionPanels->SavedMask.Assign(mask);
  }
  std::string TextureDir() override { return form_.TextureDir; }
  TGMP* ShapeRenderer() override { return &form_.GMP1; }
  void SetStatus(int panel, const std::string& text) override {
    QStatusBar* bar = form_.spSkinStatusBar1;
    if (!bar) return;
    // The panels share one bar: clearing the second panel leaves another panel's text alone.
    const QString shown = QString::fromStdString(text);
    // If panel 2 last wrote "10, 20" and another panel has since shown "Saved", a request to clear
    // panel 2 finds a different text on the bar and returns. A text that is not empty replaces
    // whatever is shown.
    if (panel == 2) {
      if (shown.isEmpty() && bar->currentMessage() != lastPanel2_) return;
      lastPanel2_ = shown;
    }
    bar->showMessage(shown);
  }
  void HandBackTool(int tool, int variant) override {
    EditorHost::HandBackTool(tool, variant);
    if (form_.ToolBox) form_.ToolBox->HandBack(tool, variant);
  }
  void SetCurrentColor(int mode, TColor32 color) override {
    if (form_.ColorBar) form_.ColorBar->SetCurrentColor(mode, color);
  }
  void UpdateColorBar() override {
    if (form_.ColorBar) form_.ColorBar->UpdateColorBar();
  }
  // False means there are no option panels, and then neither colour has been written.
  bool ColorBarColors(TColor32& left, TColor32& right) override {
    if (!form_.OptionPanels) return false;
    left = form_.OptionPanels->SwatchColor();
    right = form_.OptionPanels->SwatchColor2();
    return true;
  }
  // The caller's inputs are first completed by the panels, and the menu's tick for drawing from
  // the centre is put in last, so it overrides what they supplied. Tool and tag are stored in the
  // panels before the visibility is applied. The second argument of ApplyVisibility is true only
  // for the pointer tool with a floating selection.
  void ShowToolPanels(const PanelRuleInputs& inputs) override {
    TOptionPanels* panels = form_.OptionPanels;
    if (!panels) return;
    PanelRuleInputs in = panels->RuleInputs(inputs);
    if (QAction* center = form_.MenuItem("DrawfromCenter1")) in.DrawFromCenter = center->isChecked();
    panels->Tool = in.Tool;
    panels->Tag = in.Tag;
    panels->StampUseTablet = form_.StampUseTablet;
    panels->ApplyVisibility(ComputePanelVisibility(in), in.Tool == PointerTool && in.Floating);
    if (form_.ClipartControls) form_.ClipartControls->ApplyToolChange();
  }
  // Stamping uses the same Timer1 as animation playback, so whichever sets the interval last
  // decides it for both.
  void SetStampTimer(int interval, bool enabled) override {
    if (!form_.Timer1) return;
    // A flow rate of 0 gives -9 ms; the timer then ticks as fast as it can.
    form_.Timer1->setInterval(std::max(1, interval));
    if (enabled)
      form_.Timer1->start();
    else
      form_.Timer1->stop();
  }
  void SetStampPoint(int x, int y) override { form_.StampPoint = QPoint(x, y); }
  // Reads the request and clears it in one step, so a single request is answered with true once.
  bool TakeStampRequest() override { return std::exchange(form_.PlaceStampRequest, false); }
  // Tools() copies the index from the window, so it is stored there as well as in the base class.
  void SetStampImageIndex(int index) override {
    EditorHost::SetStampImageIndex(index);
    form_.StampImageIndex = index;
  }
  // The tool box's preview holds the picture as turned or inverted last.
  TBitmap32 ClipartStamp() override {
    // The base class supplies the stamp when there are no clipart controls or their layer is
    // empty.
    if (form_.ClipartControls && !form_.ClipartControls->StampLayer.Empty()) return form_.ClipartControls->StampLayer;
    return EditorHost::ClipartStamp();
  }
  void ShapeSettingsStepped() override {
    // The base version of Tools() is called on purpose. The override would first copy the window's
    // old counts and shade over the stepped values, and the step would be lost.
    const ToolBoxState& t = EditorHost::Tools();
    form_.Polycount = t.PolyCount;
    form_.ShadowPercent = t.ShadowPercent;
    form_.Shadevalue = t.ShadeValue;
    if (form_.OptionPanels) form_.OptionPanels->RoundRect = t.RoundRect;
  }
  void ToolNotAvailable(int) override {
    if (form_.spSkinStatusBar1)
      form_.spSkinStatusBar1->showMessage("This tool cannot draw on the canvas in this version.", 4000);
  }

 private:
  // The host only refers to the window and does not own it.
  TMainForm& form_;
  // The text panel 2 showed last, which SetStatus compares with the bar before clearing it.
  QString lastPanel2_;
  // These fields hold the values agreed at the last Sync. Their starting values count too: on the
  // first call a tool value that differs from them is taken as a change and overwrites the
  // window's setting.
  bool lastAutoResize_ = false;
  bool lastMaxImage_ = false;
  TColor32 lastBkColor_ = 0xFFFFFFFFu;
  int lastFillAlpha_ = 255;
  TColor32 lastPaperColor_ = 0xFFFFFFFFu;
};

// Labels and patterns alternate, separated by bars, and a semicolon joins the patterns of one
// entry. The first entry shows all four library types together; the others show one each.
const char* kLibraryFilter =
    "*.ICL *.NIL *.CUL *.DLL|*.ICL;*.NIL;*.CUL;*.DLL|*.ICL|*.ICL|*.CUL|*.CUL|*.DLL|*.DLL|*.NIL|*.NIL";

// The tool box's buttons and variant menus, and the option panels' and colour bar's view of
// the documents.
void InstallRoadToolBox(TMainForm& form, TDocumentCommands& commands) {
  // These installers receive the same window and command object, which must both exist before this
  // function is called.
  InstallToolBoxHandlers(form, commands);
  InstallClipartCommands(form, commands);
  InstallDocumentDialogCommands(form, commands);
  InstallImageCommands(form, commands);
  InstallCanvasSizeCommands(form, commands);
  InstallSelectionCommands(form, commands);
  InstallSelectionMenus(form, commands);
  InstallImageTransformCommands(form, commands);
  InstallCropCommands(form, commands);

  // The option panels and the colour bar work on the active document.
  auto* panelHost = new TToolPanelHost(form, commands);
  // The main window may already have freed the panels when the commands go.
  QPointer<TOptionPanels> panels(form.OptionPanels);
  // These pointers turn null by themselves when Qt destroys the widget, so the clean-up below can
  // tell which widgets are left.
  QPointer<TColorBar> bar(form.ColorBar);
  QPointer<TBrushControls> brush(form.BrushControls);
  // Widgets that still exist let go of the host before it is deleted; otherwise they would keep a
  // pointer to freed memory. The host has no parent, so this handler is what frees it.
  QObject::connect(&commands, &QObject::destroyed, [panels, bar, brush, panelHost] {
    if (panels) panels->SetHost(nullptr);
    if (bar) bar->SetHost(nullptr);
    if (brush) brush->SetHost(nullptr);
    delete panelHost;
  });
  // One host object serves all three controls.
  if (form.OptionPanels) form.OptionPanels->SetHost(panelHost);
  if (form.ColorBar) form.ColorBar->SetHost(panelHost);
  if (form.BrushControls) form.BrushControls->SetHost(panelHost);
  // The text tool's arrow chooses the text's font.
  if (QToolButton* arrow = form.ToolBox ? form.ToolBox->Arrow("SpeedButton12") : nullptr) {
    arrow->setEnabled(true);
    // The command object is the context of this connection, so Qt drops the connection when the
    // commands are destroyed. The brush controls are looked up at the click, not now.
    QObject::connect(arrow, &QToolButton::clicked, &commands, [&form] {
      if (form.BrushControls) form.BrushControls->FontStyleButtonClick();
    });
  }
}

}  // namespace

// Builds the link in a fixed order: the host is registered first, then the commands are created,
// then the handlers that use both. The returned object belongs to the main window, so the caller
// must not delete it.
TDocumentCommands& InstallDocumentCommands(TMainForm& form) {
  auto* host = new TMainFormHost(form);
  SetEditorHost(host);
  auto* commands = new TDocumentCommands(form.MDIArea(), &form);
  // As a child of the window the command object is deleted with it, which in turn sets off the
  // clean-up connected next.
  commands->setParent(&form);
  QObject::connect(commands, &QObject::destroyed, [host] {
    // The global host is unregistered before it is deleted, so the editor is never left with a
    // dangling one.
    SetEditorHost(nullptr);
    delete host;
  });
  // These settings are copied once, here. A later change to the window's own fields does not reach
  // the commands through this code.
  commands->UntitledCounter = form.UntitledCounter;
  commands->MaxMru = form.MaxMru;
  commands->ImageDir = form.ImageDir;
  // Libraries go to the second recent-files list and everything else to the first. If the chosen
  // list does not exist, the file is not recorded.
  commands->OnAddToMru = [&form](const std::string& file, bool library) {
    if (TMRUFileList* list = library ? form.MRUFileList2 : form.MRUFileList1) list->AddItem(file);
  };

  // The hooks let the window open and create documents without knowing the command object; the
  // window argument they receive is not needed.
  form.SetOpenImageFileHook([commands](TMainForm&, const std::string& file, const std::vector<int>& indices) {
    commands->OpenImageFile(file, indices);
  });
  form.SetNewFileHook([commands](TMainForm&, const std::string& name, int w, int h, int depth, int kind) -> QWidget* {
    return commands->NewFile(name, w, h, depth, kind);
  });
  QObject::connect(form.MDIArea(), &QMdiArea::subWindowActivated, commands, [](QMdiSubWindow* sub) {
    // Qt sends a null subwindow when no window is active any more, and a subwindow may hold
    // something other than a document. Both cases end here.
    auto* child = sub ? qobject_cast<TChildForm*>(sub->widget()) : nullptr;
    if (!child) return;
    // A new document starts black on white and tells the colour bar so before its first
    // activation, which a true-colour document then takes back from the bar.
    if (!child->property("ColorsAnnounced").toBool()) {
      // The mark is kept as a property on the window itself, so the colours are announced once for
      // each document and not at every activation.
      child->setProperty("ColorsAnnounced", true);
      // Mode 2 carries the primary colour and mode 3 the secondary one.
      Host().SetCurrentColor(2, child->PrimaryColor);
      Host().SetCurrentColor(3, child->SecondaryColor);
    }
    child->Activate();
  });

  // Makes a handler that creates a document of fixed kind, size and depth without asking. The
  // inner function holds copies of these values because it runs long after this call has returned.
  auto newDoc = [&form, commands](int kind, int w, int h, int depth) {
    return [&form, commands, kind, w, h, depth] {
      commands->NewFile(commands->GetNewName("Favicon "), w, h, depth, kind);
      // The counter lives in both objects, so the window's copy is brought up to date after each
      // new document.
      form.UntitledCounter = commands->UntitledCounter;
    };
  };
  // Like newDoc, but size and colours come from a dialog. Only the pointer to the prompt is kept,
  // so it must be a string literal or other text that lives as long as the handler.
  auto newDialog = [&form, commands](int kind, const char* prompt) {
    return [&form, commands, kind, prompt] {
      commands->NewFromDialog(kind, prompt);
      form.UntitledCounter = commands->UntitledCounter;
    };
  };
  for (const char* item : {"NewIcon1", "NewIcon2"}) form.SetCommand(item, newDialog(nkSingleIcon, ""));
  for (const char* item : {"NewCursor1", "NewCursor2"})
    form.SetCommand(item, newDialog(nkSingleCursor, "Please choose the size and number of colors for this cursor:"));
  for (const char* item : {"NewMultiResolutionIcon1", "NewMultiResolutionIcon2"})
    form.SetCommand(item, newDialog(nkMultiIcon, ""));
  for (const char* item : {"NewAnimatedIcon1", "NewAnimatedIcon2"})
    form.SetCommand(item,
                    newDialog(nkAnimation, "Please choose the size and number of colors for this animated icon:"));
  for (const char* item : {"NewAnimatedCursor1", "NewAnimatedCursor2"})
    form.SetCommand(item,
                    newDialog(nkAnimation, "Please choose the size and number of colors for this animated cursor:"));
  for (const char* item : {"NewIconLibraryICL1", "NewIconLibrary2"})
    form.SetCommand(
        item, newDialog(nkLibrary, "Please choose the size and number of colors of the first icon in the library:"));
  // The favicon items skip the dialog and start from 16 by 16 images with depth 1.
  for (const char* item : {"New1ImageFavicon1", "NewFavicon1"}) form.SetCommand(item, newDoc(nkMultiIcon, 16, 16, 1));
  // The two- and four-image favicons and the Windows CE icon report a failure like every
  // other command instead of dropping it.
  for (const char* item : {"New2ImageFavicon1", "New2ImageFavicon2"})
    form.SetCommand(item, newDoc(nkFavicon2, 16, 16, 1));
  for (const char* item : {"New4ImageFavicon1", "New4ImageFavicon2"})
    form.SetCommand(item, newDoc(nkFavicon4, 16, 16, 1));
  form.SetCommand("NewWindowsCEIcon1", newDoc(nkWindowsCE, 16, 16, 1));

  form.SetCommand("Open1", [commands] { commands->ToolButton2Click(); });
  form.SetCommand("OpenIconLibrary1", [&form, commands] {
    std::vector<std::string> files = ChooseFilesToOpen({.Parent = &form,
                                                        .Title = "Select an Icon Library",
                                                        .Filter = kLibraryFilter,
                                                        .InitialDir = DialogStartFolder({commands->ImageDir}),
                                                        .Size = TChooserSize::BrowserWindowReadOnly});
    // The chooser returns a list, of which just the first file is opened; an empty list opens
    // nothing.
    if (!files.empty()) commands->OpenFiles({QString::fromStdString(files.front())});
  });
  form.SetCommand("AcquireiconfromResource1", [&form, commands] { AcquireIconFromResource(*commands, &form); });
  form.SetCommand("Save1", [commands] { commands->Save1Click(); });
  form.SetCommand("SaveAs1", [commands] { commands->ToolButton4Click(); });
  form.SetCommand("SaveAsPalmPilotDateBookicon1", [&form, commands] {
    // The export works out the filter and calls back for a file name, so the chooser opens only if
    // the export asks for one.
    SaveAsPalmPilotDateBookicon(commands->ActiveChild(), SaveSettings().UseMFStyle, [&](const std::string& filter) {
      return ChooseFileToSave({.Parent = &form,
                               .Title = "Save As...",
                               .Filter = filter,
                               .InitialDir = DialogStartFolder({commands->ImageDir})})
          .FileName;
    });
  });
  form.SetCommand("Close2", [commands] { commands->Close2Click(); });
  form.SetCommand("CloseAll1", [commands] { commands->CloseAll1Click(); });
  form.SetCommand("Undo2", [commands] { commands->Undo2Click(); });
  form.SetCommand("Redo1", [commands] { commands->ToolButton6Click(); });
  form.SetCommand("UndoAll1", [commands] { commands->UndoAll1Click(); });
  // The history list opens at the lower left corner of the undo button, or at the mouse pointer
  // when the window has no such button. The redo history does the same with button 6.
  form.SetCommand("ViewUndoHistory1", [&form, commands] {
    QToolButton* b = form.ToolButton(5);
    commands->ShowHistory(false, false, b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos());
  });
  form.SetCommand("ViewRedoHistory1", [&form, commands] {
    QToolButton* b = form.ToolButton(6);
    commands->ShowHistory(true, false, b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos());
  });
  form.SetCommand("UndoOn1", [&form, commands] {
    // The menu tick is the source of this setting. It is stored in the window, from which Tools()
    // passes it to the editor, and given to the commands directly.
    form.UndoOn = form.MenuItem("UndoOn1")->isChecked();
    commands->SetUndoOn(form.UndoOn);
  });
  // The tool box and panels come last, as their host is built from the finished command object.
  InstallRoadToolBox(form, *commands);
  // Undo and Redo follow the active document, not merely whether a command exists.
  host->SetUndoButtons(false, false);
  return *commands;
}
