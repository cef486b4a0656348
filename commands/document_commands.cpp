#include "commands/document_commands.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "browse/pick_icon_form.h"
#include "commands/command_editor_services.h"
#include "commands/decoded_image_open.h"
#include "commands/dialog_start_folder.h"
#include "commands/file_choosers.h"
#include "commands/formats_bridge.h"
#include "commands/image_file_registration.h"
#include "commands/image_save.h"
#include "commands/library_part.h"
#include "common/app_palette.h"
#include "common/error_report.h"
#include "common/message_boxes.h"
#include "common/new_icon_form.h"
#include "common/read_only_question.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/undo_list_form.h"
#include "formats/module_icons.h"
#include "formats/open_document.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/random.h"
#include "shell/main_form.h"

namespace {

namespace fs = std::filesystem;

// The icon picker window as the open road's chooser.
class TPickerChooser : public TIconChooser {
 public:
  explicit TPickerChooser(std::function<std::vector<int>(const std::string&)> pick) : pick_(std::move(pick)) {}
  std::vector<int> ChooseIcons(const std::string& file) override { return pick_(file); }

 private:
  std::function<std::vector<int>(const std::string&)> pick_;
};

// The import window's road as the open road asks for it.
class TImportRoad : public TPictureImporter {
 public:
  using Hook = std::function<bool(const std::string&, const TFileFormat&, bool)>;
  explicit TImportRoad(const Hook& hook) : hook_(hook) {}
  bool ImportPicture(const std::string& file, const TFileFormat& format, bool disguisedBitmap) override {
    Asked = true;
    return hook_(file, format, disguisedBitmap);
  }
  bool Asked = false;

 private:
  const Hook& hook_;
};

// The recent-files list of a file: libraries and the modules that hold them apart from images.
bool GoesToLibraryMru(const std::string& file) {
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(file);
  return format != nullptr && format->Mru(file) == mruLibraries;
}

// The types the Save As dialog offers for a document of its own kind.
std::string SaveAsFilterOf(TDocKind kind) {
  switch (kind) {
    case dkAnimation:
      return "Animated Cursor|*.ANI";
    case dkLibrary:
      return "Icon Library|*.ICL";
    default:
      return "Icon File|*.ICO|Cursor File|*.CUR";
  }
}

LogPalette FromEntries(const PaletteEntries& entries) {
  LogPalette p;
  p.count = 256;
  p.entries = entries;
  return p;
}

LogPalette Palette16() { return FromEntries(Default16Palette()); }
LogPalette Palette256() { return FromEntries(Default256Palette()); }

// The New dialog: its size list, its colour list by caption (the list may be shortened), the
// custom size.
bool RunNewIconForm(QWidget* parent, const std::string& prompt, int& width, int& height, int& depthIndex) {
  TNewIconForm dialog(parent);
  if (!prompt.empty()) dialog.Label1->setText(QString::fromStdString(prompt));
  dialog.ComboBox1->setCurrentIndex(std::clamp(TNewIconForm::StoredNewSize(), 0, dialog.ComboBox1->count() - 1));
  if (AppPaletteSize() == 16) {
    dialog.ComboBox2->removeItem(2);
    dialog.ComboBox2->removeItem(3);
  }
  dialog.ComboBox2->setCurrentIndex(std::clamp(TNewIconForm::StoredNewRes(), 0, dialog.ComboBox2->count() - 1));
  if (dialog.exec() != mrOk) return false;
  static const int kSizes[] = {16, 24, 32, 48, 64, 72};
  int size = dialog.ComboBox1->currentIndex();
  if (size >= 0 && size < 6) {
    width = height = kSizes[size];
  } else {
    width = dialog.SpinEdit1->value();
    height = dialog.SpinEdit2->value();
  }
  static const char* kColours[] = {"2", "16", "256", "16.7 Million", "16.7M (32 bit XP)"};
  const QString chosen = dialog.ComboBox2->currentText();
  depthIndex = 1;
  for (int i = 0; i < 5; ++i)
    if (chosen == kColours[i]) depthIndex = i;
  return true;
}

}  // namespace

const char* TDocumentCommands::kOpenFilter =
    "Tessarine files|*.BMP;*.PCX;*.JPG;*.PNG;*.ICO;*.CUR;*.TIF;*.TGA;*.WMF;*.EMF;*.PCD;*.EXE;*.DLL;*.SKL;*.ANI;*.X?M;"
    "*.AVI;*.ICL;*.NIL;*.CUL;*.GIF;*.CPL;*.DRV;*.OCX;*.DIB;*.VBX;*.WBMP;*.WPG;*.SGI;*.RGB;*.JPE;*.JFIF;*.DIB;*.RLE;"
    "*.PPM;*.PBM;*.PGM;*.PSD;*.CUT;*.FAX|Icon File (ICO)|*.ICO|OS/2 Icon File (ICO)|*.ICO|Cursor File (CUR)|*.CUR|"
    "Icon Library (ICL)|*.ICL;*.NIL;*.CUL|Animation Files (AVI,ANI)|*.AVI;*.ANI|Unix Files (XBM,XPM,WBMP)|*.XBM;*.XPM;"
    "*.WBMP|Bitmap File (BMP)|*.Bmp|BitMap File (PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File (PNG)|*.Png|BitMap "
    "File (TIF)|*.Tif|BitMap File (GIF)|*.GIF|System files|*.Exe;*.DLL;*.CPL;*.VBX;*.OCX;*.DRV|All files (*.*)|*.*";

QString TDocumentCommands::ToQtFilter(const std::string& filter) { return QtFilterOf(filter); }

namespace {

// Building a document window refreshes the main window's menus at every step; only the window
// as built is of interest, whichever road (a dialog, the recent list, a download) opened it.
std::unique_ptr<TMainForm::CommandStatesHold> HoldCommandStates(QWidget* mainWindow) {
  auto* form = dynamic_cast<TMainForm*>(mainWindow);
  return form ? std::make_unique<TMainForm::CommandStatesHold>(*form) : nullptr;
}

// A new window made active in the area has the main window brought in step by the area's
// activation; without an area, or where it did not, the window does it itself.
void ActivateUnlessDone(TChildForm& child, unsigned activationsBefore) {
  if (child.ActivationCount() == activationsBefore) child.Activate();
}

}  // namespace

TDocumentCommands::TDocumentCommands(QMdiArea* area, QWidget* mainWindow) : area_(area), mainWindow_(mainWindow) {
  InstallCommandEditorServices(*this);
}

TDocumentCommands::~TDocumentCommands() { RemoveCommandEditorServices(*this); }

TChildForm* TDocumentCommands::ActiveChild() const {
  QMdiSubWindow* sub = area_ ? area_->activeSubWindow() : nullptr;
  if (!sub && area_ && !area_->subWindowList().isEmpty()) sub = area_->currentSubWindow();
  return sub ? qobject_cast<TChildForm*>(sub->widget()) : nullptr;
}

std::vector<TChildForm*> TDocumentCommands::Children() const {
  std::vector<TChildForm*> out;
  if (!area_) return out;
  for (QMdiSubWindow* sub : area_->subWindowList())
    if (auto* child = qobject_cast<TChildForm*>(sub->widget())) out.push_back(child);
  return out;
}

TChildForm* TDocumentCommands::CreateChild(const std::string& caption) {
  auto* form = new TChildForm();
  form->SetCaption(QString::fromStdString(caption));
  return form;
}

std::string TDocumentCommands::GetNewName(const std::string& prefix) const {
  std::vector<TChildForm*> children = Children();
  for (int n = 1;; ++n) {
    QString name = QString::fromStdString(prefix + std::to_string(n));
    bool taken = std::any_of(children.begin(), children.end(), [&](TChildForm* c) { return c->Caption() == name; });
    if (!taken) return name.toStdString();
  }
}

TChildForm* TDocumentCommands::NewFromDialog(int kind, const std::string& prompt) {
  int width = 32, height = 32, depth = 1;
  bool ok = AskNewImage ? AskNewImage(prompt, width, height, depth)
                        : RunNewIconForm(mainWindow_, prompt, width, height, depth);
  if (!ok) return nullptr;
  return NewFile(GetNewName("Untitled  "), width, height, depth, kind);
}

TChildForm* TDocumentCommands::NewFile(const std::string& /*name*/, int width, int height, int colorIndex, int kind) {
  ToolBoxState& tools = Host().Tools();
  int colors = ColorCountOfDepthIndex(colorIndex);
  if (colorIndex < 2) tools.BrushEdge = 255;
  const bool cursor = kind == nkSingleCursor;
  if (cursor) kind = nkSingleIcon;
  const auto hold = HoldCommandStates(mainWindow_);
  TChildForm* form = CreateChild("Untitled " + std::to_string(UntitledCounter++));
  Document& doc = form->doc;
  doc.MadeAsCursor = cursor;
  const TColor32 paper = tools.PaperColor;
  doc.DocPalette = (colorIndex == 1 && kind != nkSingleIcon) ? Palette16() : Palette256();
  auto add = [&](int w, int h, int c) -> tMultiRec& {
    tMultiRec& img = doc.AddImage(w, h, c, 0, paper);
    img.Name.clear();
    return img;
  };
  switch (kind) {
    case nkLibrary: {
      doc.DocKind = dkLibrary;
      tMultiRec& img = add(width, height, colors);
      img.Name = "Untitled";
      img.UniqueId = Random(934233) + 1;
      break;
    }
    case nkAnimation:
      doc.DocKind = dkAnimation;
      add(width, height, colors).Name = "Untitled";
      break;
    case nkFavicon2:
      add(width, height, colors).Position = 1;
      add(16, 16, 256);
      break;
    case nkFavicon4:
      add(width, height, colors);
      add(16, 16, 256);
      add(32, 32, 16);
      add(32, 32, 256);
      break;
    case nkWindowsCE:
      add(width, height, colors);
      add(32, 32, 16);
      break;
    default:
      add(width, height, colors);
      break;
  }
  doc.RenumberImages();
  // A favicon's 256-colour images take the full table New Icon gives at 256 colours: the
  // document's 16-colour table would leave them 240 black entries.
  for (auto& img : doc.Images) img->Palette = img->Colors == 256 ? Palette256() : doc.DocPalette;
  SetAppPaletteEntries(doc.DocPalette.entries, (colorIndex == 1 && kind != nkSingleIcon) ? 16 : 256);
  ChildForm = form;
  form->doc.Modified = false;  // a new document holds nothing to lose yet
  form->ShowDocument(0);
  const unsigned activations = form->ActivationCount();
  if (area_) {
    QMdiSubWindow* sub = area_->addSubWindow(form);
    form->show();
    form->FitToWorkspace();
    area_->setActiveSubWindow(sub);
  }
  ActivateUnlessDone(*form, activations);
  return form;
}

void TDocumentCommands::AddToMru(const std::string& file, bool library) {
  std::deque<std::string>& list = library ? MRUFileList2 : MRUFileList1;
  std::erase(list, file);
  list.push_front(file);
  while (int(list.size()) > MaxMru) list.pop_back();
  if (OnAddToMru) OnAddToMru(file, library);
}

void TDocumentCommands::OpenImageFile(const std::string& given, const std::vector<int>& indices) {
  const auto hold = HoldCommandStates(mainWindow_);
  ChildForm = nullptr;
  // Every road in (the dialogs, a later start's names, the recent list) gives the file by its
  // own path: "A/./a.ico" and "A/b/../a.ico" are the caption "A/a.ico", once in the recent list.
  const std::string file = TidyFilePath(given);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    // A file inside a folder without read permission cannot even be looked at: it is named,
    // where a name that is simply not there stays unanswered as before.
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
      ShowExceptionMessage(EInOutError(ioAccessDenied, file + ": cannot be read: " + ec.message(), file));
    return;
  }
  std::vector<int> picked;
  TPickerChooser chooser([this, &picked](const std::string& f) { return picked = PickIcons(f); });
  TImportRoad importer(ImportPicture);
  std::unique_ptr<TChildForm> form(CreateChild(file));
  const TOpenResult opened = ReadDocumentFile(file, form->doc, indices, &chooser, ImportPicture ? &importer : nullptr);
  // A picture shown in the import window is recorded whatever the user answered there; the
  // window's answer made the document (ChildForm) or nothing.
  if (importer.Asked) AddToMru(file, false);
  if (opened.Cancelled || opened.Imported) return;
  form->doc.Modified = false;  // just read: it matches its file
  // Some icons picked from a library (in the picker, or named beforehand): each image knows
  // the place it was read from, and Save puts it back there among the icons left in the file.
  const bool someIcons = (!picked.empty() && picked[0] >= 0) || (!indices.empty() && indices[0] >= 0);
  if (someIcons && form->doc.DocKind == dkLibrary && !IsModuleFile(file)) {
    TLibraryPart part{file, {}};
    for (const auto& img : form->doc.Images) part.Places.push_back(img->GroupIndex);
    RememberLibraryPart(*form, part);
  }
  form->ShowDocument(0);
  const TDecodedKind decoded = DecodedKindOf(opened.Format);
  if (decoded != TDecodedKind::None) OpenDecodedImage(*form, file);
  AddToMru(file, opened.Mru == mruLibraries);
  TChildForm* raw = form.release();
  ChildForm = raw;
  // The frame measures its title bar at every step of building and placing the window, and
  // fits the caption into it each time: the window takes its caption once it is placed.
  // Nothing of its size depends on the caption.
  const QString caption = raw->Caption();
  const unsigned activations = raw->ActivationCount();
  if (area_) raw->SetCaption(QString());
  if (area_ && decoded != TDecodedKind::None) {
    QMdiSubWindow* sub = area_->addSubWindow(raw);
    raw->show();
    raw->FitToWorkspace();
    PlaceDecodedWindow(*area_, *sub, *raw, decoded);
    raw->SetCaption(caption);
    area_->setActiveSubWindow(sub);
    if (Host().Tools().MaxImage) sub->showMaximized();
  } else if (area_) {
    QMdiSubWindow* sub = area_->addSubWindow(raw);
    raw->show();
    raw->FitToWorkspace();
    raw->SetCaption(caption);
    area_->setActiveSubWindow(sub);
    // "Open Icons into a full screen editing window" holds for every road a file comes in by.
    if (Host().Tools().MaxImage) sub->showMaximized();
  }
  ActivateUnlessDone(*raw, activations);
}

std::vector<int> TDocumentCommands::PickIcons(const std::string& file) {
  TPickIconForm picker(mainWindow_);
  picker.FileName = file;
  picker.Paper = Host().Tools().PaperColor;
  const int result = ShowPickIcon ? ShowPickIcon(picker) : picker.exec();
  if (result == 1) return picker.Chosen();
  // The picker decodes with palettes of its own; the active document's colours are put back
  // all the same, so nothing of a cancelled open lingers in the program-wide palette.
  if (TChildForm* active = ActiveChild()) {
    SetAppPaletteEntries(active->doc.DocPalette.entries, AppPaletteSize());
    RealizeAppPalette();
  }
  return {};
}

void TDocumentCommands::OpenFiles(const QStringList& files, const std::vector<int>& imageIndices) {
  // The menus and buttons are brought up to date once, after the last file.
  const auto hold = HoldCommandStates(mainWindow_);
  const bool picked = files.size() == 1 && !imageIndices.empty() && imageIndices[0] >= 0;
  for (const QString& f : files) {
    const std::string file = TidyFilePath(f.toStdString());
    std::error_code ec;
    if (!fs::exists(file, ec)) {
      AlertMessage("Error", "Unable to open file " + file);
      continue;
    }
    ImageDir = fs::path(file).parent_path().string();
    try {
      if (picked)
        OpenImageFile(file, imageIndices);
      else
        OpenImageFile(file);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  }
}

void TDocumentCommands::ToolButton2Click() {
  QStringList files;
  std::vector<int> indices;
  if (ChooseFilesToOpen) {
    files = ChooseFilesToOpen();
  } else {
    for (const std::string& f : ::ChooseFilesToOpen({.Parent = mainWindow_,
                                .Title = "Select an Icon",
                                .Filter = kOpenFilter,
                                .InitialDir = DialogStartFolder({ImageDir}),
                                .MultiSelect = true,
                                .ImageIndices = &indices,
                                .Size = TChooserSize::BrowserWindow}))
      files << QString::fromStdString(f);
  }
  OpenFiles(files, indices);
}

void TDocumentCommands::MRUFileList1MRUItemClick(const std::string& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  try {
    OpenImageFile(file, std::vector<int>(101, -1));
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

bool TDocumentCommands::SaveDocumentAs(TChildForm& form, const std::string& file, bool saveAs) {
  // Animations and libraries saved under a picture type the program only reads get the
  // picture Save As's answer, as icon documents do.
  if (form.doc.DocKind != dkIcon && TImageSave::RefuseUnsavedType(file, saveAs)) return false;
  if (form.doc.DocKind == dkLibrary && fs::path(file).has_extension() && !IsLibrarySaveName(file) &&
      !IsModuleFile(file))
    return SaveLibraryAsIcon(form, file);
  if (UsesImageSave(form, file)) {
    TWindowSaveHost host(form, [this](const std::string& f) { AddToMru(f, false); });
    TImageSave save(form.doc, SaveSettings(), &host);
    ConnectImageSave(save, form);
    bool saved = form.doc.DocKind == dkIcon ? save.SaveImageAs(3, file) : save.SaveAnimationTo(file);
    form.UpdateUndoButtons();
    return saved;
  }
  try {
    if (!DocumentWriterOf(file))
      throw Exception("Unable to save " + fs::path(file).filename().string() +
                      ": documents cannot be saved in this file type.");
    // An icon document's 16- and 256-colour images ask which palette to write with, whatever
    // writer takes the file.
    std::optional<TWindowSaveHost> paletteHost;
    std::optional<TImageSave> palette;
    if (form.doc.DocKind == dkIcon) {
      paletteHost.emplace(form, [](const std::string&) {});
      palette.emplace(form.doc, SaveSettings(), &*paletteHost);
      ConnectImageSave(*palette, form);
      palette->PaletteChoice();
    }
    // Saving over the document's own file keeps the old one first; a library keeps the file
    // it replaces on Save As too.
    if (file == form.Caption().toStdString() || form.doc.DocKind == dkLibrary) SaveBackup(file, SaveSettings());
    if (!ResolveReadOnly(file)) return false;
    form.FlattenLayersForSave();
    form.ApplyToolChange();
    form.doc.StoreCurrentImage();
    if (palette) palette->OptimizePalettesBeforeWriting(file, saveAs);
    // A library opened with some of its icons goes back into its file around the others.
    if (!WriteLibraryPartBack(form, file)) WriteDocumentFile(form.doc, file);
    form.SetCaption(QString::fromStdString(file));
    form.doc.FileName = file;
    form.doc.Modified = false;
    for (auto& img : form.doc.Images) img->Modified = false;
    AddToMru(file, GoesToLibraryMru(file));
    form.UpdateUndoButtons();
    return true;
  } catch (const std::exception& e) {
    // The user learns why, and the document stays modified so nothing is lost on close.
    ShowSaveFailure(e);
    form.doc.Modified = true;
    form.UpdateUndoButtons();
    return false;
  }
}

bool TDocumentCommands::SaveLibraryAsIcon(TChildForm& form, const std::string& file) {
  // Saved as anything but a library or an executable, a library is saved as an icon document
  // is, with the same questions (the palette, a transparent PNG or GIF), and the window is an
  // icon document from then on. Until the file is written it stays a library.
  form.doc.DocKind = dkIcon;
  TWindowSaveHost host(form, [this](const std::string& f) { AddToMru(f, false); });
  TImageSave save(form.doc, SaveSettings(), &host);
  ConnectImageSave(save, form);
  const bool saved = save.SaveImageAs(3, file);
  if (!saved) {
    form.doc.DocKind = dkLibrary;
  } else {
    form.Label12->hide();
    form.UpdateStripButtons();
    form.UpdateLabels();
  }
  form.UpdateUndoButtons();
  return saved;
}

bool TDocumentCommands::SaveByKind(TChildForm& form) {
  const std::string caption = form.Caption().toStdString();
  std::error_code exists;
  // Save refuses the types it only reads before it looks for the file.
  const bool refused = form.doc.DocKind == dkIcon && TImageSave::IsUnsavedType(caption, false);
  if (refused || (UsesImageSave(form, caption) && fs::exists(caption, exists))) {
    TWindowSaveHost host(form, [this](const std::string& f) { AddToMru(f, false); });
    TImageSave save(form.doc, SaveSettings(), &host);
    ConnectImageSave(save, form);
    bool saved = form.doc.DocKind == dkIcon ? save.SaveImage() : save.SaveAnimation();
    form.UpdateUndoButtons();
    return saved;
  }
  if (!DocumentWriterOf(caption) || !fs::path(caption).has_parent_path()) {
    // An untitled document (or one from a kind that cannot be written) asks for a name.
    std::string file = ChooseSaveAsFile ? ChooseSaveAsFile(form) : std::string();
    if (file.empty() && !ChooseSaveAsFile) {
      file = ChooseFileToSave({.Parent = mainWindow_,
                               .Title = "Save As",
                               .Filter = SaveAsFilterOf(form.doc.DocKind),
                               .InitialDir = DialogStartFolder({ImageDir})})
                 .FileName;
    }
    if (file.empty()) return false;
    return SaveDocumentAs(form, file);
  }
  // Save over a file that is gone is a Save As.
  std::error_code gone;
  const bool there = fs::exists(caption, gone);
  // Replacing the file asks first, whatever the type: the same question the picture types ask.
  if (there && SaveSettings().SavePrompt && !AskYesNo("Save", "Replace existing: " + caption + "?")) return false;
  return SaveDocumentAs(form, caption, !there);
}

bool TDocumentCommands::Save1Click() {
  TChildForm* form = ActiveChild();
  if (!form) return false;
  // What still floats over the canvas is merged by each save routine once the write is
  // confirmed, so that a No here leaves the text or picture floating.
  if (IsModuleFile(form->Caption().toStdString())) {
    if (!AskYesNo("Save Icon",
                  "You are about to place an icon into an executable file, which\rmay damage that file. You may "
                  "wish to cancel this operation\rand save a backup of the file before proceeding\r\rReplace "
                  "existing: " +
                      form->Caption().toStdString() + "?"))
      return false;
    try {
      std::vector<int> all(static_cast<size_t>(form->doc.ImageCount()));
      for (int i = 0; i < form->doc.ImageCount(); ++i) all[static_cast<size_t>(i)] = i;
      EditorServices().ReplaceIconsInModule(*form, all);
      form->UpdateUndoButtons();
      // An image the module could not take keeps the document modified; the user was told.
      return !form->doc.Modified;
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
      return false;
    }
  }
  return SaveByKind(*form);
}

bool TDocumentCommands::ToolButton4Click() {
  TChildForm* form = ActiveChild();
  if (!form) return false;
  if (form->doc.DocKind != dkLibrary && !ChooseSaveAsFile) {
    // The image save routines offer every type, with their own questions and options.
    TWindowSaveHost host(*form, [this](const std::string& f) { AddToMru(f, false); });
    TImageSave save(form->doc, SaveSettings(), &host);
    ConnectImageSave(save, *form);
    bool saved = form->doc.DocKind == dkIcon ? save.SaveImageAs(0) : save.SaveAnimationAs();
    form->UpdateUndoButtons();
    return saved;
  }
  std::string file;
  if (ChooseSaveAsFile) {
    file = ChooseSaveAsFile(*form);
  } else {
    // A library read from a file starts beside it; an untitled one where the user was last.
    const std::string caption = form->Caption().toStdString();
    file = ChooseFileToSave({.Parent = mainWindow_,
                             .Title = "Save As",
                             .Filter = SaveAsFilterOf(form->doc.DocKind),
                             .InitialDir = DialogStartFolder({FolderOfPath(caption), ImageDir}),
                             .FileName = fs::path(caption).filename().string()})
               .FileName;
  }
  if (file.empty()) return false;
  return SaveDocumentAs(*form, file);
}

void TDocumentCommands::Close2Click() {
  if (!area_) return;
  if (QMdiSubWindow* sub = area_->activeSubWindow()) sub->close();
}

void TDocumentCommands::CloseAll1Click() {
  if (!area_) return;
  // As Exit does: every document is asked before any window closes, so that Cancel on one (or
  // a save that did not happen) stops the command there and leaves every document open.
  std::vector<QPointer<QMdiSubWindow>> asked;
  auto forgetAnswers = [&asked] {
    for (const QPointer<QMdiSubWindow>& sub : asked)
      if (sub)
        if (auto* child = qobject_cast<TChildForm*>(sub->widget())) child->SetCloseAnswered(false);
  };
  try {
    QList<QMdiSubWindow*> subs = area_->subWindowList();
    for (int i = subs.size() - 1; i >= 0; --i) {
      auto* child = qobject_cast<TChildForm*>(subs[i]->widget());
      if (!child) continue;
      if (!child->QueryClose()) {
        forgetAnswers();
        return;
      }
      child->SetCloseAnswered(true);
      asked.push_back(subs[i]);
    }
    for (const QPointer<QMdiSubWindow>& sub : asked)
      if (sub) sub->close();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  forgetAnswers();
}

TFileMenuState TDocumentCommands::File1Click() const {
  TFileMenuState s;
  const bool any = area_ && !area_->subWindowList().isEmpty();
  TChildForm* active = ActiveChild();
  s.Save = any && (!active || active->DocumentModified());
  s.SaveAs = s.Print = s.Close = s.CloseAll = s.SavePalm = any;
  return s;
}

void TDocumentCommands::Undo2Click() {
  TChildForm* form = ActiveChild();
  if (!form) return;
  try {
    form->Undo();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TDocumentCommands::ToolButton6Click() {
  TChildForm* form = ActiveChild();
  if (!form) return;
  try {
    form->Redo();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TDocumentCommands::UndoAll1Click() {
  TChildForm* form = ActiveChild();
  if (!form) return;
  try {
    while (form->doc.CanUndo()) form->Undo();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

bool TDocumentCommands::UndoOnChecked() const { return Host().Tools().UndoOn; }

void TDocumentCommands::UndoOn1Click() { SetUndoOn(!Host().Tools().UndoOn); }

void TDocumentCommands::SetUndoOn(bool on) {
  ToolBoxState& tools = Host().Tools();
  tools.UndoOn = on;
  if (TChildForm* form = ActiveChild()) {
    form->doc.UndoOn = tools.UndoOn;
    form->doc.ClearUndo();
  }
  for (TChildForm* child : Children()) child->doc.UndoOn = tools.UndoOn;
  Host().SetUndoButtons(false, false);
}

void TDocumentCommands::ShowHistory(bool redo, bool capWidth, QPoint at) {
  TChildForm* form = ActiveChild();
  if (!form) return;
  TUndoListForm popup(form->doc.Undo, mainWindow_);
  for (int position : form->doc.Undo.Positions(form->doc.CurrentIndex(), redo))
    popup.AddRow(position, capWidth ? 100 : 0);
  const int rows = popup.RowCount();
  int k = -1;
  if (ChooseHistoryRow)
    k = ChooseHistoryRow(rows);
  else if (popup.Popup(at) == mrOk)
    k = popup.ChosenRow();
  if (k < 0 || k >= rows) return;
  try {
    for (int i = HistorySteps(redo, rows, k); i > 0; --i) {
      if (redo)
        form->Redo();
      else
        form->Undo();
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  form->setFocus();
}
