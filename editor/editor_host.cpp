/*
 * Hands out the installed host, or a plain fallback one.
 */
#include "editor/editor_host.h"

namespace {
EditorHost* installed = nullptr;
}

EditorHost& Host() {
  static EditorHost plain;
  return installed ? *installed : plain;
}

void SetEditorHost(EditorHost* host) { installed = host; }
