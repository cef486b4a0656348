#include "commands/formats_bridge.h"

#include <filesystem>

#include "common/message_boxes.h"
#include "editor/editor_host.h"
#include "formats/format_services.h"
#include "formats/module_icons.h"
#include "platform/messages.h"
// Qt headers last: their "slots" keyword would clash with the library layout's field name.
#include "commands/image_file_registration.h"
#include "editor/child_form.h"

namespace {

// The codecs' services over the tool box's paper colour.
struct Services : TStandaloneFormatServices {
  Services() { Paper = Host().Tools().PaperColor; }
};

// Writers that ask before they write (the XPM notation) ask the user.
struct AskingServices : Services {
  bool AskYesNo(const std::string& caption, const std::string& text) override { return ::AskYesNo(caption, text); }
};

}  // namespace

TOpenResult ReadDocumentFile(const std::string& file, Document& doc, const std::vector<int>& indices,
                             TIconChooser* chooser, TPictureImporter* importer) {
  Services services;
  TServicesScope scope(doc, services);
  TOpenRequest request;
  request.Indices = indices;
  request.Chooser = chooser;
  request.Importer = importer;
  return OpenDocumentFile(doc, file, request);
}

const TFileFormat* DocumentWriterOf(const std::string& file) {
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(file);
  if (format == nullptr || !format->Can(fcWrite)) return nullptr;
  if (format->Can(fcPicture) && !format->Can(fcRead)) return nullptr;
  return format;
}

void WriteDocumentFile(Document& doc, const std::string& file) {
  const TFileFormat* format = DocumentWriterOf(file);
  if (format == nullptr)
    throw Exception("Unable to save " + std::filesystem::path(file).filename().string() +
                    ": documents cannot be saved in this file type.");
  if (format->Can(fcPicture)) {
    // Save and Save As go through the save routines, which ask their questions first; this
    // serves callers that hand over a file name directly (the settings decide).
    TImageSave save(doc, SaveSettings());
    save.WritePicture(file);
    return;
  }
  AskingServices services;
  TServicesScope scope(doc, services);
  format->Write(doc, file);
}

void WriteIconsIntoModule(TChildForm& form, const std::vector<int>& indices) {
  // Text still being typed goes into the module too, whatever tool is down.
  form.FlattenLayersForSave();
  form.doc.StoreCurrentImage();
  Services services;
  TServicesScope scope(form.doc, services);
  form.doc.FileName = form.Caption().toStdString();
  const MainSettings& main = SaveSettings();
  ModuleSaveSettings settings;
  settings.SavePrompt = main.SavePrompt;
  settings.SaveBackUp = main.SaveBackUp;
  settings.TempDir = main.TempDir;
  ModuleSaveSession session(settings, Messages());
  for (int i : indices) {
    // An image left as it was read needs no writing (and a compressed one could not be
    // written back at its stored size).
    if (i < 0 || i >= form.doc.ImageCount() || !form.doc.Images[static_cast<size_t>(i)]->Modified) continue;
    if (ReplaceIconInModule(form.doc, i, session)) form.doc.Images[static_cast<size_t>(i)]->Modified = false;
  }
  bool anyModified = false;
  for (const auto& img : form.doc.Images) anyModified = anyModified || img->Modified;
  form.doc.Modified = anyModified;
}
