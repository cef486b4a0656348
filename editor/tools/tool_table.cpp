/*
 * Turns a tool code and variant into the object that carries out the tool's canvas actions. The
 * tools are function-local statics, built on the first call and shared from then on, so callers
 * borrow the pointer and must not delete it. The colour pick stays outside the table and has its
 * own call.
 */
#include "editor/tools/tool_table.h"

#include "editor/tools/brush_tool.h"
#include "editor/tools/circle_tool.h"
#include "editor/tools/clone_tool.h"
#include "editor/tools/color_eraser_tool.h"
#include "editor/tools/color_extractor_tool.h"
#include "editor/tools/color_pick_tool.h"
#include "editor/tools/distort_tool.h"
#include "editor/tools/effects_brush_tool.h"
#include "editor/tools/eraser_tool.h"
#include "editor/tools/line_tool.h"
#include "editor/tools/fill_tool.h"
#include "editor/tools/magnify_tool.h"
#include "editor/tools/object3d_tool.h"
#include "editor/tools/paint_image_tool.h"
#include "editor/tools/pencil_tool.h"
#include "editor/tools/pointer_tool.h"
#include "editor/tools/rectangle_tool.h"
#include "editor/tools/retouch_tool.h"
#include "editor/tools/stamp_tool.h"
#include "editor/tools/scissor_tool.h"
#include "editor/tools/text_tool.h"

// Equal arguments give the same object on every call, so whatever a tool keeps in its own members
// is shared by the windows that use it.
TTool* ToolFor(int tool, int variant) {
  static TPaintBrushTool brush;
  static TPencilTool pencil;
  static TPaintWithImageTool paintWithImage;
  static TEraserTool eraser;
  static TColorEraserTool colorEraser;
  static TRetouchTool retouch;
  static TEffectsBrushTool effects;
  static TDistortTool distort;
  static TCloneTool clone;
  static TRectangleTool rectangle;
  static TCircleTool circle;
  static TLineTool line;
  static TFillTool fill;
  static TColorExtractorTool extractor;
  static TMagnifyTool magnify;
  static TStampTool stamp;
  static TScissorTool scissor;
  static TTextTool text;
  static T3dObjectTool object3d;
  static TPointerTool pointer;
  static const struct {
    // Rows are tried from the top, so a tool's specific variants must stand above its -1 row: with
    // {DrawingTool, -1} first, chalk would get brush instead of pencil.
    int tool, variant;  // variant -1: every variant not listed before
    TTool* run;
  } kTable[] = {
      {DrawingTool, bvChalk, &pencil},
      {DrawingTool, bvPencil, &pencil},
      {DrawingTool, bvCrayon, &pencil},
      {DrawingTool, bvPaintWithImage, &paintWithImage},
      {DrawingTool, -1, &brush},
      {EraseTool, evColorToColor, &colorEraser},
      {EraseTool, evChannel, &colorEraser},
      {EraseTool, -1, &eraser},
      {SpecialTool, -1, &retouch},
      {EffectTool, -1, &effects},
      {puttytool, -1, &distort},
      {CloneTool, -1, &clone},
      {RectangleTool, -1, &rectangle},
      {CircleTool, -1, &circle},
      {LineTool, lvLine, &line},
      {LineTool, lvArrow, &line},
      {LineTool, lvCurvedLine, &line},
      {LineTool, lvGradientLine, &line},
      {filltool, -1, &fill},
      {NeedleTool, -1, &extractor},
      {MagnifyTool, -1, &magnify},
      {StampTool, -1, &stamp},
      {SelectorTool, -1, &scissor},
      {TextTool, -1, &text},
      {rect3dtool, -1, &object3d},
      {PointerTool, -1, &pointer},
  };
  // EraseTool with evChannel passes the evColorToColor row and stops at its own with colorEraser.
  for (const auto& row : kTable)
    if (row.tool == tool && (row.variant == variant || row.variant == -1)) return row.run;
  // LineTool has no -1 row, so a line variant other than the four listed ends here, as an unlisted
  // tool code does.
  return nullptr;
}

TTool& ColorPickTool() {
  static TColorPickTool pick;
  return pick;
}
