#include "shell/settings.h"

#include <filesystem>
#include <system_error>

#include "common/shared_helpers.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

const std::string kSec = kSettingsSection;

void Str(const RegIniFile& ini, const char* name, std::string& v) { v = ini.ReadString(kSec, name, v); }
void Int(const RegIniFile& ini, const char* name, int& v) { v = ini.ReadInteger(kSec, name, v); }
void Bool(const RegIniFile& ini, const char* name, bool& v) { v = ini.ReadBool(kSec, name, v); }
void Color(const RegIniFile& ini, const char* name, int32_t& v) { v = ini.ReadInteger(kSec, name, v); }

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}
bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}
void MakeFolder(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  fs::create_directories(path, ec);  // a folder that cannot be made is left as named
}

}  // namespace

void MainSettings::SetDefaults(const SettingsDefaults& d) {
  const std::string& p = d.programFolder;
  ImageDir = SaveImageDir = SlideShowDir = PalDir = p;
  ClipArtDir = JoinPath(p, "clipart");
  TextureDir = JoinPath(p, "Patterns");
  PluginDir = JoinPath(p, "Plugins");
  TempDir = d.tempFolder;
  BrushDir = JoinPath(p, "Brushes");
  ObjectDir = p + "/";
  InterfaceCursors = JoinPath(p, "interface.cul");
  bkColor = d.memoColor;
  PanelWidths = d.bandWidths;
  PanelHeights = {d.bandHeights[0], 230, d.bandHeights[2]};
}

void ReadMainSettings(const RegIniFile& ini, MainSettings& s) {
  Str(ini, "Window", s.Window);
  Bool(ini, "AlwaysCenter", s.AlwaysCenter);
  Str(ini, "ImageDir", s.ImageDir);
  Str(ini, "SaveImageDir", s.SaveImageDir);
  Str(ini, "SlideShowDir", s.SlideShowDir);
  Str(ini, "PalDir", s.PalDir);
  Str(ini, "ClipArtDir", s.ClipArtDir);
  Str(ini, "TextureDir", s.TextureDir);
  Str(ini, "PluginDir", s.PluginDir);
  Str(ini, "TempDir", s.TempDir);
  Str(ini, "BrushDir", s.BrushDir);
  Str(ini, "ObjectDir", s.ObjectDir);

  Str(ini, "HtmlEditor", s.HtmlEditor);
  Str(ini, "ImageProgram", s.ImageProgram);
  Str(ini, "interfaceskin", s.interfaceskin);
  Str(ini, "InterfaceCursors", s.InterfaceCursors);
  Str(ini, "drawcursor", s.drawcursor);

  Bool(ini, "UseMFStyle", s.UseMFStyle);
  Bool(ini, "PalPrompt", s.PalPrompt);
  Bool(ini, "ShowGrid", s.ShowGrid);
  Bool(ini, "AutoCrop", s.AutoCrop);
  Bool(ini, "UndoOn", s.UndoOn);
  Bool(ini, "AutoResize", s.AutoResize);
  Int(ini, "UseAltTwain", s.UseAltTwain);
  Bool(ini, "UseTablet", s.UseTablet);
  Bool(ini, "ShowTips", s.ShowTips);
  Bool(ini, "ShowCreateIcon", s.ShowCreateIcon);
  Bool(ini, "AntiAlias", s.AntiAlias);
  Bool(ini, "SmoothEdges", s.SmoothEdges);
  Bool(ini, "HexisRGB", s.HexisRGB);
  Bool(ini, "Aniasgif", s.Aniasgif);
  Bool(ini, "StatusIsHex", s.StatusIsHex);
  Bool(ini, "Interlace", s.Interlace);
  Bool(ini, "SavePrompt", s.SavePrompt);
  Bool(ini, "OptPal", s.OptPal);
  Bool(ini, "NoCursor", s.NoCursor);
  Bool(ini, "ShowShadow", s.ShowShadow);
  Bool(ini, "ShowHints", s.ShowHints);
  Bool(ini, "MaxImage", s.MaxImage);
  Bool(ini, "MouseCam", s.MouseCam);
  Bool(ini, "Plain", s.Plain);
  Bool(ini, "ObjectSame", s.ObjectSame);
  Bool(ini, "SaveBackUp", s.SaveBackUp);
  Bool(ini, "DisplayToolList", s.DisplayToolList);
  Bool(ini, "DrawfromCenter", s.DrawfromCenter);
  Bool(ini, "AutoHide", s.AutoHide);
  Bool(ini, "AlignBarLeft", s.AlignBarLeft);
  Int(ini, "ButtonBar", s.ButtonBar);
  Int(ini, "Dithermethod", s.Dithermethod);
  Int(ini, "Deffileext", s.Deffileext);

  Int(ini, "winfileview", s.winfileview);
  Int(ini, "TifCompression", s.TifCompression);
  Int(ini, "JPegQuality", s.JPegQuality);
  Int(ini, "JPegSmoothing", s.JPegSmoothing);
  Int(ini, "Loop", s.Loop);
  Int(ini, "PenStyle", s.PenStyle);
  int32_t paper = static_cast<int32_t>(s.PaperColor);
  Color(ini, "PaperColor", paper);
  s.PaperColor = static_cast<uint32_t>(paper);
  Color(ini, "GridColor", s.GridColor);
  Color(ini, "bkColor", s.bkColor);
  Int(ini, "GridX", s.GridX);
  Int(ini, "GridY", s.GridY);
  Int(ini, "Magnify", s.Magnify);
  if (s.Magnify < 1) s.Magnify = 1;
  Int(ini, "UndoLevels", s.UndoLevels);
  if (s.UndoLevels < 2) s.UndoLevels = 2;
  Int(ini, "LineWidth", s.LineWidth);
  if (s.LineWidth > 300) s.LineWidth = 300;
  Str(ini, "FontName", s.FontName);
  Int(ini, "FontSize", s.FontSize);
  if (s.FontSize < 6) s.FontSize = 6;
  Int(ini, "ObjectDepth", s.ObjectDepth);
  Int(ini, "brushedge", s.brushedge);
  Int(ini, "Shadevalue", s.Shadevalue);
  Int(ini, "Polycount", s.Polycount);
  Int(ini, "RoundRect", s.RoundRect);
  Int(ini, "ShadowPercent", s.ShadowPercent);
  Int(ini, "Precision", s.Precision);
  Int(ini, "MaxMru", s.MaxMru);

  Int(ini, "Panel1Index", s.Panel1Index);
  Int(ini, "Panel1Width", s.PanelWidths[0]);
  Int(ini, "Panel2Width", s.PanelWidths[1]);
  Int(ini, "Panel3Width", s.PanelWidths[2]);
  Int(ini, "Panel1Left", s.PanelLefts[0]);
  Int(ini, "Panel2Left", s.PanelLefts[1]);
  Int(ini, "Panel3Left", s.PanelLefts[2]);
  Bool(ini, "Panel1Break", s.Panel123Break[0]);
  Bool(ini, "Panel2Break", s.Panel123Break[1]);
  Bool(ini, "Panel3Break", s.Panel123Break[2]);
  Int(ini, "Panel2Index", s.Panel2Index);
  Int(ini, "Panel1height", s.PanelHeights[0]);
  Int(ini, "Panel2height", s.PanelHeights[1]);
  Int(ini, "Panel3height", s.PanelHeights[2]);
  Int(ini, "Panel1top", s.PanelTops[0]);
  Int(ini, "Panel2top", s.PanelTops[1]);
  Int(ini, "Panel3top", s.PanelTops[2]);
  Bool(ini, "Panel4Break", s.Panel456Break[0]);
  Bool(ini, "Panel5Break", s.Panel456Break[1]);
  Bool(ini, "Panel6Break", s.Panel456Break[2]);

  int count = ini.ReadInteger(kSec, "MRUCount", 0);
  s.MRU.clear();
  // The count comes from the file: never trust it beyond the values that exist.
  for (int n = 1; n <= count && n <= 1000; ++n) {
    std::string name = "MRU" + std::to_string(n);
    if (!ini.ValueExists(kSec, name)) continue;
    s.MRU.push_back(ini.ReadString(kSec, name, ""));
  }

  for (int i = 0; i < 10; ++i) Int(ini, ("Cursor" + std::to_string(i)).c_str(), s.Cursor[i]);
}

void WriteMainSettings(RegIniFile& ini, const MainSettings& s) {
  auto S = [&](const char* n, const std::string& v) { ini.WriteString(kSec, n, v); };
  auto I = [&](const char* n, int v) { ini.WriteInteger(kSec, n, v); };
  auto B = [&](const char* n, bool v) { ini.WriteBool(kSec, n, v); };
  S("Window", s.Window);
  S("ImageDir", s.ImageDir);
  S("SaveImageDir", s.SaveImageDir);
  S("SlideShowDir", s.SlideShowDir);
  S("PalDir", s.PalDir);
  S("ClipArtDir", s.ClipArtDir);
  S("TextureDir", s.TextureDir);
  S("PluginDir", s.PluginDir);
  S("TempDir", s.TempDir);
  S("BrushDir", s.BrushDir);
  S("ObjectDir", s.ObjectDir);
  S("HtmlEditor", s.HtmlEditor);
  S("interfaceskin", s.interfaceskin);
  S("InterfaceCursors", s.InterfaceCursors);
  S("DrawCursor", s.drawcursor);
  B("UseMFStyle", s.UseMFStyle);
  B("PalPrompt", s.PalPrompt);
  B("ShowGrid", s.ShowGrid);
  B("AutoCrop", s.AutoCrop);
  B("UndoOn", s.UndoOn);
  B("AutoResize", s.AutoResize);
  I("UseAltTwain", s.UseAltTwain);
  B("UseTablet", s.UseTablet);
  B("ShowTips", s.ShowTips);
  B("ShowCreateIcon", s.ShowCreateIcon);
  B("AntiAlias", s.AntiAlias);
  B("SmoothEdges", s.SmoothEdges);
  B("HexisRGB", s.HexisRGB);
  B("AniasGif", s.Aniasgif);
  B("StatusIsHex", s.StatusIsHex);
  B("InterLace", s.Interlace);
  B("SavePrompt", s.SavePrompt);
  B("OptPal", s.OptPal);
  B("NoCursor", s.NoCursor);
  B("ShowShadow", s.ShowShadow);
  B("ShowHints", s.ShowHints);
  B("MaxImage", s.MaxImage);
  B("MouseCam", s.MouseCam);
  B("Plain", s.Plain);
  B("ObjectSame", s.ObjectSame);
  B("SaveBackUp", s.SaveBackUp);
  B("DisplayToolList", s.DisplayToolList);
  B("Drawfromcenter", s.DrawfromCenter);
  B("AutoHide", s.AutoHide);
  B("AlignBarLeft", s.AlignBarLeft);
  I("ButtonBar", s.ButtonBar);
  I("Dithermethod", s.Dithermethod);
  I("Deffileext", s.Deffileext);
  I("WinFileView", s.winfileview);
  I("TifCompression", s.TifCompression);
  I("JPegQuality", s.JPegQuality);
  I("JPegSmoothing", s.JPegSmoothing);
  I("Loop", s.Loop);
  I("PenStyle", s.PenStyle);
  I("PaperColor", static_cast<int32_t>(s.PaperColor));
  I("Gridcolor", s.GridColor);
  I("bkcolor", s.bkColor);
  I("GridX", s.GridX);
  I("GridY", s.GridY);
  I("Magnify", s.Magnify);
  I("UndoLevels", s.UndoLevels);
  I("LineWidth", s.LineWidth);
  S("FontName", s.FontName);
  I("FontSize", s.FontSize);
  I("ObjectDepth", s.ObjectDepth);
  I("brushedge", s.brushedge);
  I("Precision", s.Precision);
  I("maxmru", s.MaxMru);
  I("Panel1Index", s.Panel1Index);
  I("Panel1Width", s.PanelWidths[0]);
  I("Panel2Width", s.PanelWidths[1]);
  I("Panel3Width", s.PanelWidths[2]);
  I("Panel1Left", s.PanelLefts[0]);
  I("Panel2Left", s.PanelLefts[1]);
  I("Panel3Left", s.PanelLefts[2]);
  B("Panel1Break", s.Panel123Break[0]);
  B("Panel2Break", s.Panel123Break[1]);
  B("Panel3Break", s.Panel123Break[2]);
  I("Panel2Index", s.Panel2Index);
  I("Panel1height", s.PanelHeights[0]);
  I("Panel2height", s.PanelHeights[1]);
  I("Panel3height", s.PanelHeights[2]);
  I("Panel1top", s.PanelTops[0]);
  I("Panel2top", s.PanelTops[1]);
  I("Panel3top", s.PanelTops[2]);
  B("Panel4Break", s.Panel456Break[0]);
  B("Panel5Break", s.Panel456Break[1]);
  B("Panel6Break", s.Panel456Break[2]);
  I("MRUCount", static_cast<int>(s.MRU.size()));
  for (size_t n = 0; n < s.MRU.size(); ++n) S(("MRU" + std::to_string(n + 1)).c_str(), s.MRU[n]);
  for (int i = 0; i < 10; ++i) I(("Cursor" + std::to_string(i)).c_str(), s.Cursor[i]);
}

int DitherItemOf(int dithermethod) { return dithermethod >= 0 && dithermethod <= 4 ? dithermethod : -1; }
int DithermethodToWrite(int checkedItem) { return checkedItem >= 1 && checkedItem <= 4 ? checkedItem : 0; }
int ButtonBarToWrite(bool largeChecked) { return largeChecked ? 1 : 0; }

bool PanelOrderOf(int index, std::array<int, 3>& order) {
  static const int table[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}, {2, 0, 1}};
  if (index < 1 || index > 6) return false;
  for (int i = 0; i < 3; ++i) order[i] = table[index - 1][i];
  return true;
}

int PanelIndexOf(const std::array<int, 3>& order) {
  if (order[0] == 0) return order[1] == 1 ? 1 : 2;
  if (order[0] == 1) return order[1] == 0 ? 3 : 4;
  return order[1] == 1 ? 5 : 6;
}

void ResolveSettingsFolders(MainSettings& s, const SettingsDefaults& d, std::string& viewersDir) {
  const std::string data = JoinPath(d.dataFolder, "Marrowfine/Tessarine");
  if (!IsFolder(s.TextureDir)) s.TextureDir = JoinPath(data, "Patterns");
  MakeFolder(s.TextureDir);
  if (s.TempDir.empty())
    s.TempDir = JoinPath(d.programFolder, "Temp");
  else
    MakeFolder(s.TempDir);
  viewersDir = JoinPath(data, "Viewers");
  MakeFolder(viewersDir);
  if (!IsFolder(s.BrushDir)) s.BrushDir = JoinPath(data, "Brushes");
  MakeFolder(s.BrushDir);
}

std::string ResolveImageProgram(const RegIniFile& ini, const std::string& imageProgram,
                                const std::string& programFolder) {
  std::string path = imageProgram;
  if (path.empty()) {
    path = ini.ReadString("Quorrel", "Regdir", "");
    if (IsFolder(path)) path = JoinPath(path, "Pictorvale/Pictorvale.exe");
  }
  if (!IsFile(path)) path = programFolder + "/Pictvale.Exe";
  return path;
}

std::string ResolveCursorLibrary(const std::string& interfaceCursors, const std::string& programFolder) {
  if (IsFile(interfaceCursors)) return interfaceCursors;
  std::string relative = JoinPath(programFolder, interfaceCursors);
  if (!interfaceCursors.empty() && IsFile(relative)) return relative;
  return JoinPath(programFolder, "interface.cul");
}
