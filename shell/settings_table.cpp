/*
 * Builds the list of rows that drives reading, writing and defaulting of the settings. A row holds
 * no value of its own: it carries an accessor, made by template from a pointer to member, and
 * whoever walks the list passes in the MainSettings object to work on. The accessor's return type
 * picks the variant alternative and thereby the row's kind, so no row states its kind separately.
 * The list is built on the first call and shared as a constant afterwards.
 */
#include "shell/settings_table.h"

#include "shell/settings.h"

namespace {

using S = MainSettings;

// Each use makes a separate plain function, so its address fits the function pointers of
// SettingField::Access. The deduced return type must be exactly a reference to std::string, bool,
// int or uint32_t; a member of another type matches no alternative and its row does not compile.
template <auto Member>
auto& Field(MainSettings& s) {
  // The reference points into the caller's object: assigning through it changes that object, and
  // it must not outlive it.
  return s.*Member;
}
// The same for one element of an array member, with the index fixed at compile time. Index must be
// below the member's element count: the Cursor rows use 0 to 9, so Cursor needs at least ten
// elements. Stored names count differently: Panel1Width is element 0 of PanelWidths, and
// Panel4Break is element 0 of Panel456Break.
template <auto Member, size_t Index>
auto& Item(MainSettings& s) {
  return (s.*Member)[Index];
}

// Stands in the writtenAs place of a row and makes written() false. It differs from an empty
// string, which means "write under name": the Magnify row passes "" merely to reach the limit that
// follows it.
constexpr const char* kReadOnly = nullptr;

}  // namespace

// A default must have the same kind as its field, since its literal alone picks the alternative of
// Value: false gives a flag, 0 a number, and a quoted text a string under the current variant
// rules, which refuse to turn a pointer into a bool. Names must differ by more than case. Limits
// are least, then most: FontSize 3 becomes 6, and LineWidth 500 becomes 300 while its low end
// stays open.
const std::vector<SettingField>& MainSettingFields() {
  // Folder defaults are empty here: they depend on where the program lies (SetDefaults).
  static const std::vector<SettingField> fields = {
      // Window and folders.
      {"Window", Field<&S::Window>, "0,0,800,600"},
      {"AlwaysCenter", Field<&S::AlwaysCenter>, false, kReadOnly},
      {"ImageDir", Field<&S::ImageDir>, ""},
      {"SaveImageDir", Field<&S::SaveImageDir>, ""},
      {"SlideShowDir", Field<&S::SlideShowDir>, ""},
      {"PalDir", Field<&S::PalDir>, ""},
      {"ClipArtDir", Field<&S::ClipArtDir>, ""},
      {"TextureDir", Field<&S::TextureDir>, ""},
      {"PluginDir", Field<&S::PluginDir>, ""},
      {"TempDir", Field<&S::TempDir>, ""},
      {"BrushDir", Field<&S::BrushDir>, ""},
      {"ObjectDir", Field<&S::ObjectDir>, ""},
      // Programs and files.
      {"HtmlEditor", Field<&S::HtmlEditor>, "NotePad.Exe"},
      {"Clipboard", Field<&S::Clipboard>, ""},
      {"ImageProgram", Field<&S::ImageProgram>, "", kReadOnly},
      {"interfaceskin", Field<&S::interfaceskin>, ""},
      {"InterfaceCursors", Field<&S::InterfaceCursors>, ""},
      {"drawcursor", Field<&S::drawcursor>, "", "DrawCursor"},
      // Options.
      {"UseMFStyle", Field<&S::UseMFStyle>, false},
      {"PalPrompt", Field<&S::PalPrompt>, true},
      {"ShowGrid", Field<&S::ShowGrid>, true},
      {"AutoCrop", Field<&S::AutoCrop>, false},
      {"UndoOn", Field<&S::UndoOn>, true},
      {"AutoResize", Field<&S::AutoResize>, false},
      {"UseAltTwain", Field<&S::UseAltTwain>, 0},
      {"UseTablet", Field<&S::UseTablet>, false},
      {"ShowTips", Field<&S::ShowTips>, true},
      {"ShowCreateIcon", Field<&S::ShowCreateIcon>, true},
      {"AntiAlias", Field<&S::AntiAlias>, false},
      {"SmoothEdges", Field<&S::SmoothEdges>, true},
      {"HexisRGB", Field<&S::HexisRGB>, true},
      {"Aniasgif", Field<&S::Aniasgif>, false, "AniasGif"},
      {"StatusIsHex", Field<&S::StatusIsHex>, false},
      {"Interlace", Field<&S::Interlace>, false, "InterLace"},
      {"SavePrompt", Field<&S::SavePrompt>, true},
      {"OptPal", Field<&S::OptPal>, false},
      {"NoCursor", Field<&S::NoCursor>, false},
      {"ShowShadow", Field<&S::ShowShadow>, false},
      {"ShowHints", Field<&S::ShowHints>, true},
      {"MaxImage", Field<&S::MaxImage>, false},
      {"MouseCam", Field<&S::MouseCam>, false},
      {"Plain", Field<&S::Plain>, false},
      {"ObjectSame", Field<&S::ObjectSame>, true},
      {"SaveBackUp", Field<&S::SaveBackUp>, true},
      {"DisplayToolList", Field<&S::DisplayToolList>, true},
      {"DrawfromCenter", Field<&S::DrawfromCenter>, false, "Drawfromcenter"},
      {"AutoHide", Field<&S::AutoHide>, false},
      {"AlignBarLeft", Field<&S::AlignBarLeft>, false},
      {"ButtonBar", Field<&S::ButtonBar>, 1},
      {"Dithermethod", Field<&S::Dithermethod>, 1},
      {"Deffileext", Field<&S::Deffileext>, 0},
      // Numbers, colours and tool defaults.
      {"winfileview", Field<&S::winfileview>, 2, "WinFileView"},
      {"TifCompression", Field<&S::TifCompression>, 5},
      {"JPegQuality", Field<&S::JPegQuality>, 100},
      {"JPegSmoothing", Field<&S::JPegSmoothing>, 0},
      {"Loop", Field<&S::Loop>, 0},
      {"PenStyle", Field<&S::PenStyle>, 1},
      {"PaperColor", Field<&S::PaperColor>, 0xFF808080u},
      {"GridColor", Field<&S::GridColor>, 0, "Gridcolor"},
      {"bkColor", Field<&S::bkColor>, 0xFFFFFF, "bkcolor"},
      {"GridX", Field<&S::GridX>, 4},
      {"GridY", Field<&S::GridY>, 4},
      {"Magnify", Field<&S::Magnify>, 9, "", 1},
      {"UndoLevels", Field<&S::UndoLevels>, 8, "", 2},
      {"LineWidth", Field<&S::LineWidth>, 1, "", INT_MIN, 300},
      {"FontName", Field<&S::FontName>, "Arial"},
      {"FontSize", Field<&S::FontSize>, 8, "", 6},
      {"ObjectDepth", Field<&S::ObjectDepth>, 50},
      {"brushedge", Field<&S::brushedge>, 255},
      {"Shadevalue", Field<&S::Shadevalue>, 80, kReadOnly},
      {"Polycount", Field<&S::Polycount>, 6, kReadOnly},
      {"RoundRect", Field<&S::RoundRect>, 50, kReadOnly},
      {"ShadowPercent", Field<&S::ShadowPercent>, 96, kReadOnly},
      {"Precision", Field<&S::Precision>, 2},
      {"MaxMru", Field<&S::MaxMru>, 5, "maxmru"},
      // The upper bar's bands.
      {"Panel1Index", Field<&S::Panel1Index>, 1},
      {"Panel1Width", Item<&S::PanelWidths, 0>, 200},
      {"Panel2Width", Item<&S::PanelWidths, 1>, 200},
      {"Panel3Width", Item<&S::PanelWidths, 2>, 200},
      {"Panel1Left", Item<&S::PanelLefts, 0>, 0},
      {"Panel2Left", Item<&S::PanelLefts, 1>, 0},
      {"Panel3Left", Item<&S::PanelLefts, 2>, 0},
      {"Panel1Break", Item<&S::Panel123Break, 0>, true},
      {"Panel2Break", Item<&S::Panel123Break, 1>, true},
      {"Panel3Break", Item<&S::Panel123Break, 2>, true},
      // The tool box's bands.
      {"Panel2Index", Field<&S::Panel2Index>, 1},
      {"Panel1height", Item<&S::PanelHeights, 0>, 230},
      {"Panel2height", Item<&S::PanelHeights, 1>, 230},
      {"Panel3height", Item<&S::PanelHeights, 2>, 230},
      {"Panel1top", Item<&S::PanelTops, 0>, 0},
      {"Panel2top", Item<&S::PanelTops, 1>, 0},
      {"Panel3top", Item<&S::PanelTops, 2>, 0},
      {"Panel4Break", Item<&S::Panel456Break, 0>, true},
      {"Panel5Break", Item<&S::Panel456Break, 1>, true},
      {"Panel6Break", Item<&S::Panel456Break, 2>, false},
      // The screen cursors of the ten drawing states.
      {"Cursor0", Item<&S::Cursor, 0>, 0},
      {"Cursor1", Item<&S::Cursor, 1>, 1},
      {"Cursor2", Item<&S::Cursor, 2>, 2},
      {"Cursor3", Item<&S::Cursor, 3>, 3},
      {"Cursor4", Item<&S::Cursor, 4>, 4},
      {"Cursor5", Item<&S::Cursor, 5>, 5},
      {"Cursor6", Item<&S::Cursor, 6>, 6},
      {"Cursor7", Item<&S::Cursor, 7>, 7},
      {"Cursor8", Item<&S::Cursor, 8>, 8},
      {"Cursor9", Item<&S::Cursor, 9>, 9},
  };
  // The static list lives until the program ends, so callers may keep the reference.
  return fields;
}
