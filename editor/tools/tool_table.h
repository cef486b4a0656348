#pragma once
// Which tool class runs a tool code of the tool box and its variant.

#include "editor/tools/tool.h"

// The tool for a tool code (TToolId) and variant (TBrushVariant, TEraseVariant); null for the
// tools whose canvas actions are not built yet.
TTool* ToolFor(int tool, int variant);
// The colour pick an Alt press runs instead of the tool.
TTool& ColorPickTool();
