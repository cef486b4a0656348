#pragma once
// Editor services for tests: each job a test cares about is a replaceable function; the rest
// answer as the plain services do. Installed for the life of the object.

#include <functional>

#include "editor/editor_services.h"

class FakeEditorServices : public TPlainEditorServices {
 public:
  FakeEditorServices() { SetEditorServices(this); }
  ~FakeEditorServices() override { SetEditorServices(nullptr); }
  FakeEditorServices(const FakeEditorServices&) = delete;
  FakeEditorServices& operator=(const FakeEditorServices&) = delete;

  std::function<void(TChildForm&)> Save;
  std::function<int(TdpiForm&)> RunDpi;
  std::function<bool(TColor32&)> PickColor;
  int saves = 0;

  void SaveByKind(TChildForm& form) override {
    ++saves;
    if (Save) Save(form);
  }
  int RunDpiForm(TdpiForm& form) override { return RunDpi ? RunDpi(form) : TPlainEditorServices::RunDpiForm(form); }
  bool PickBackgroundColor(TColor32& color) override {
    return PickColor ? PickColor(color) : TPlainEditorServices::PickBackgroundColor(color);
  }
};
