#pragma once
// A document window for tests: installs the host, picks a drawing tool variant, and owns a
// TChildForm whose images the test adds. The host type lets a test record what the window
// tells the main window.

#include "editor/child_form.h"
#include "editor/editor_host.h"

template <class Host = EditorHost>
struct DocumentWindowFixture {
  Host host;
  TChildForm* form = nullptr;

  explicit DocumentWindowFixture(int variant) {
    SetEditorHost(&host);
    host.Tools().Tool = DrawingTool;
    host.Tools().Variant = variant;
    host.Tools().LineWidth = 1;
    form = new TChildForm();
  }
  ~DocumentWindowFixture() {
    delete form;
    SetEditorHost(nullptr);
  }
  DocumentWindowFixture(const DocumentWindowFixture&) = delete;
  DocumentWindowFixture& operator=(const DocumentWindowFixture&) = delete;
};
