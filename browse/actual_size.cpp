// The actual-size listing of the Open selector: every icon image of an executable or icon
// library at its own size, on tiles as large as the largest image.

#include <algorithm>

#include "browse/selector_preview.h"
#include "common/app_palette.h"
#include "common/error_report.h"
#include "formats/pick_icons.h"
#include "platform/messages.h"

void TSelectorPreview::ShowActualSizeIcons(const std::string& fileName) {
  LogPalette standard;
  standard.count = 16;
  standard.entries = Default16Palette();
  // The module path shows a progress window whose Stop keeps the images read so far; library
  // images are paired with their group entries only as far as both go.
  TPickIconList list = LoadPickIconList(fileName, PaperColor, standard, Messages());
  Caption = list.IsModule ? list.Caption : fileName;
  for (const TPickedIcon& icon : list.Icons) {
    ListTileWidth = std::max(ListTileWidth, icon.Width);
    ListTileHeight = std::max(ListTileHeight, icon.Height);
  }
  TTileGrid grid = TTileGrid::ForTiles(ListTileWidth, ListTileHeight);
  for (size_t i = 0; i < list.Icons.size(); ++i) {
    const TPickedIcon& icon = list.Icons[i];
    const uint32_t tag = TileTag(icon.Width, icon.Height, icon.Colors);
    AddTile(grid.X, grid.Y, ListTileWidth + 4, ListTileHeight + 4, OpaqueTilePicture(icon.Image), tag, true);
    if (i == 0) FirstTileTag = tag;
    grid.Advance(BoxWidth());
  }
  if (!list.Problem.empty() && !list.Cancelled) ShowAppMessage(fileName + ": " + list.Problem);
}
