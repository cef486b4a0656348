#pragma once
// The save routines' host for tests: every window-side step is a knob a test may set; unset
// ones do what a host without windows does, except that no dialog opens (choosing a file
// cancels). Caption and recent-files changes are recorded.

#include <functional>
#include <string>
#include <vector>

#include "commands/image_save.h"

class TFakeSaveHost : public TSaveHost {
 public:
  std::function<TSaveChoice(const TSaveDialogRequest&)> OnChooseSaveFile;
  std::function<void(TSaveOptionsAnswer&)> OnShowSaveOptionsDialog;
  std::function<bool(int& frames, int& seconds)> OnAskAviSpeed;
  std::function<bool(Document&, const std::string& file)> OnWriteDocumentFile;
  std::function<void(const std::vector<int>&)> OnReplaceIconsInModule;

  std::string Caption;
  std::vector<std::string> Mru;

  TSaveChoice ChooseSaveFile(const TSaveDialogRequest& request) override {
    return OnChooseSaveFile ? OnChooseSaveFile(request) : TSaveChoice{};
  }
  void ShowSaveOptionsDialog(TSaveOptionsAnswer& answer) override {
    if (OnShowSaveOptionsDialog) OnShowSaveOptionsDialog(answer);
  }
  bool AskAviSpeed(int& frames, int& seconds) override { return !OnAskAviSpeed || OnAskAviSpeed(frames, seconds); }
  bool WriteDocumentFile(Document& doc, const std::string& file) override {
    return OnWriteDocumentFile && OnWriteDocumentFile(doc, file);
  }
  bool ReplaceIconsInModule(const std::vector<int>& indices) override {
    if (!OnReplaceIconsInModule) return false;
    OnReplaceIconsInModule(indices);
    return true;
  }
  void FlattenLayers() override {}
  void ApplyToolChange() override {}
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void AddToMru(const std::string& file) override { Mru.push_back(file); }
  LogPalette* AppPalette() override { return nullptr; }
};
