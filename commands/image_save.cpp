#include "commands/image_save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "commands/color_depth.h"
#include "commands/dialog_start_folder.h"
#include "commands/file_choosers.h"
#include "common/error_report.h"
#include "common/message_boxes.h"
#include "common/read_only_question.h"
#include "formats/format_registry.h"
#include "formats/gif_depth.h"
#include "formats/skin_format.h"
#include "platform/avi_writer.h"
#include "platform/binary_file.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "platform/quantize/full_precision_palette.h"
#include "platform/quantize/quantize.h"

namespace fs = std::filesystem;

namespace {

const char* kOnlyFormats =
    "You may only save images in *.ICO *.BMP *.PCX *.JPG *.PNG *.TIF *.TGA *.GIF\r*.EMF *.WMF *.EPS *.RLE *.DIB *.PBM "
    "*.FAX formats.";
const char* kModuleQuestion =
    "You are about to place an icon into an executable file, which\rmay damage that file. You may wish to cancel "
    "this operation\rand save a backup of the file before proceeding\r\rReplace existing: ";
const char* kGifQuestion =
    "Because you have chosen to save this icon as a GIF, you\rmay also save the transparent areas of your icon "
    "along with the file.\rNOTE: The transparent color may be changed under Set Preferences.\r\rDo you wish to save "
    "this file as a transparent GIF?";
const char* kPngQuestion =
    "Do you wish to save this file as a transparent PNG?\rNOTE: The Paper color will be used as the transparent "
    "color.";
const char* kAnimationFormats =
    "Animations can only be saved in *.GIF *.AVI *.ANI *.BMP *.PNG *.JPG *.TIF *.TGA *.PCX formats.";
const char* kImageFilter =
    "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.GIF;*.ICO;*.CUR;*.PBM;*.PGM;*.PPM;*.DIB;*.RLE;*.FAX;*.EMF;*.WMF;"
    "*.WPG;*.EPS|Icon File (ICO)|*.ICO|Cursor File (CUR)|*.CUR|Animated Cursor File (ANI)|*.ANI|Unix Files "
    "(XBM,XPM,WBMP)|*.XBM;*.XPM;*.WBMP|Bitmap File (BMP)|*.Bmp|BitMap File (PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap "
    "File (PNG)|*.Png|BitMap File (TIF)|*.Tif|BitMap File (GIF)|*.GIF|All files (*.*)|*.*";
// The save selector's own list: its first entry names an icon, so an icon is proposed as one
// (made from the list above, the first entry would propose a bitmap).
const char* kImageSelectorFilter =
    "Image files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF|.ICO;Icon File (ICO)|*.ICO|.ICO;Cursor File "
    "(CUR)|*.CUR|.CUR;Animated Cursor File (ANI)|*.ANI *.GIF *.AVI|.ANI;Unix Files (XBM,XPM,WBMP)|*.XBM *.XPM "
    "*.WBMP|.XPM;Bitmap File (BMP)|*.Bmp|.BMP;BitMap File (PCX)|*.Pcx|.PCX;BitMap File (JPG)|*.JPG|.JPG;BitMap File "
    "(PNG)|*.Png|.PNG;BitMap File (TIF)|*.Tif|.TIF;BitMap File (GIF)|*.GIF|.GIF;All files (*.*)|*.*;";
const char* kAnimationFilter =
    "Animation files|*.ANI;*.AVI;*.GIF;*.TIF;*.BMP|Video Files (AVI)|*.AVI|Animated GIF (GIF)|*.GIF|Bitmap "
    "(BMP)|*.BMP|All files (*.*)|*.*";
const char* kStripExtensions[] = {".BMP", ".PNG", ".JPG", ".TIF", ".TGA", ".PCX"};

bool IsOneOf(const std::string& ext, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* e) { return ext == e; });
}

// The number of distinct colours of a picture, counted up to `limit`.
int CountColours(const ImageFrame& frame, int limit) {
  std::unordered_set<TColor32> seen;
  for (TColor32 c : frame.pixels) {
    seen.insert(c & 0xFFFFFFu);
    if (static_cast<int>(seen.size()) >= limit) break;
  }
  return static_cast<int>(seen.size());
}

// Entry 0 of a transparent PNG's palette is the paper colour. Its old colour moves to the entry
// that held the paper colour, else to a free entry; only a full palette without the paper
// colour gives up the colour nearest to it, as no further entry fits.
void PutPaperFirst(LogPalette& palette, TColor32 paper) {
  const PaletteEntry paperEntry{RedOf(paper), GreenOf(paper), BlueOf(paper), 0};
  const int count = std::clamp(palette.count, 0, 256);
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i) {
    const PaletteEntry& e = palette.entries[static_cast<size_t>(i)];
    if (e.red == paperEntry.red && e.green == paperEntry.green && e.blue == paperEntry.blue) at = i;
  }
  palette.count = count;
  if (at < 0 && count < 256) at = palette.count++;
  if (at < 0) at = palette.NearestIndex(paper);
  palette.entries[static_cast<size_t>(at)] = palette.entries[0];
  palette.entries[0] = paperEntry;
}

// An optimised palette of a picture's colours other than the paper colour: up to 255, so that
// the paper colour still has an entry of its own. Colours that fit are kept exactly, and a
// picture with a few more loses only its nearest colours, not whole runs of neighbours. What
// transparent pixels hide is never seen and takes no entry.
LogPalette ColoursBesidePaper(const ImageFrame& frame, TColor32 paper) {
  std::vector<TColor32> colours;
  colours.reserve(frame.pixels.size());
  for (TColor32 c : frame.pixels)
    if ((c & 0xFFFFFFu) != (paper & 0xFFFFFFu) && AlphaOf(c) != 0) colours.push_back(c);
  return BuildFullPrecisionPalette(colours.data(), colours.size(), 255);
}

// Whether the table holds every colour the frames show: an animation's frames each keep a
// table of their own (the import window's animation reduces each frame by itself), and the
// table the canvas shows is only the current frame's.
bool PaletteHoldsEveryFrame(const LogPalette& palette, const std::vector<ImageFrame>& frames) {
  std::unordered_set<uint32_t> held;
  for (int i = 0; i < palette.count; ++i) held.insert(palette.Color32(i) & 0x00FFFFFFu);
  for (const ImageFrame& f : frames)
    for (TColor32 c : f.pixels)
      if (AlphaOf(c) != 0 && !held.count(c & 0x00FFFFFFu)) return false;
  return true;
}

bool IsStripExtension(const std::string& ext) {
  return std::any_of(std::begin(kStripExtensions), std::end(kStripExtensions), [&](const char* e) { return ext == e; });
}

std::string FilePart(const std::string& name) { return fs::path(name).filename().string(); }

// Save writes the canvas alone unless the file's format keeps several images; the picture
// writers take one image even where the format could hold more (an animated GIF).
bool WritesOneImage(const std::string& file) {
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(file);
  return format == nullptr || !format->Can(fcMultiImage) || CanWriteImageFile(file);
}

}  // namespace

TImageSave::TImageSave(Document& doc, MainSettings& settings, TSaveHost* host)
    : doc_(doc), settings_(settings), host_(host) {
  // The plain host keeps no state: one serves every save routine without a window.
  static TPlainSaveHost plain;
  if (host_ == nullptr) host_ = &plain;
  Dithermethod = settings.Dithermethod;
  // Until the editor hands over its program-wide palette: the 16 standard colours, a colour
  // cube and a grey ramp.
  static const uint8_t c16[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                     {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                     {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  ownPalette_.count = 256;
  for (int i = 0; i < 16; ++i) ownPalette_.entries[i] = {c16[i][0], c16[i][1], c16[i][2], 0};
  int i = 16;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) ownPalette_.entries[i++] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0};
  for (int k = 0; i < 256; ++i, ++k)
    ownPalette_.entries[i] = {uint8_t(k * 255 / 39), uint8_t(k * 255 / 39), uint8_t(k * 255 / 39), 0};
}

LogPalette& TImageSave::AppPal() {
  LogPalette* palette = host_->AppPalette();
  return palette != nullptr ? *palette : ownPalette_;
}

LogPalette TImageSave::AppPaletteOf(int entries) {
  LogPalette p = AppPal();
  p.count = entries;
  return p;
}

DitherMethod TImageSave::Dither() const { return DitherOfSetting(Dithermethod); }

void TImageSave::SetName(const std::string& name) {
  doc_.FileName = name;
  host_->SetCaption(name);
}

std::string TImageSave::StartFolder() const {
  const std::string caption = FilePart(doc_.FileName);
  if (caption.rfind("New Brush", 0) == 0) return DialogStartFolder({settings_.BrushDir});
  if (caption.rfind("New Pattern", 0) == 0) return DialogStartFolder({settings_.TextureDir});
  return DialogStartFolder({settings_.SaveImageDir});
}

TSaveChoice TImageSave::Choose(const TSaveDialogRequest& request) { return host_->ChooseSaveFile(request); }

TSaveChoice TPlainSaveHost::ChooseSaveFile(const TSaveDialogRequest& request) {
  return ChooseFileToSave({.Title = request.Title,
                           .Filter = request.Filter,
                           .SelectorFilter = request.SelectorFilter,
                           .InitialDir = request.InitialDir,
                           .FileName = request.FileName});
}

void SaveBackup(const std::string& file, const MainSettings& settings) {
  std::error_code ec;
  if (!settings.SaveBackUp || settings.TempDir.empty() || !fs::is_regular_file(file, ec)) return;
  fs::copy_file(file, fs::path(settings.TempDir) / ("Backup of " + FilePart(file)),
                fs::copy_options::overwrite_existing, ec);
}

void TImageSave::Backup(const std::string& file) { SaveBackup(file, settings_); }

bool TImageSave::ResolveReadOnly(const std::string& file) { return ::ResolveReadOnly(file); }

bool TImageSave::PaletteChoice() {
  if (!settings_.PalPrompt || (doc_.DepthIndex != 1 && doc_.DepthIndex != 2)) return false;
  TSaveOptionsAnswer answer;
  answer.UseDefaultPalette = settings_.OptPal;
  answer.ShowDoNotPrompt = settings_.UseMFStyle;
  host_->ShowSaveOptionsDialog(answer);
  settings_.PalPrompt = !answer.DoNotPromptAgain;
  settings_.OptPal = answer.UseDefaultPalette;
  if (answer.UseWindows16) {
    static const uint8_t c16[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                       {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) AppPal().entries[i] = {c16[i][0], c16[i][1], c16[i][2], 0};
  }
  return true;
}

void TImageSave::OptimizePalettesBeforeWriting(const std::string& file, bool saveAs) {
  const std::string ext = UpperExtension(file);
  const bool iconFile = ext == ".ICO" || ext == ".CUR";
  if (!settings_.OptPal && (saveAs || iconFile)) OptimizePalettes(iconFile, !CanWriteImageFile(file));
}

void TImageSave::OptimizePalettes(bool showInCanvas, bool iconMask) {
  bool changed = false;
  for (auto& record : doc_.Images) changed = OptimizeImagePalette(*record, Dither(), iconMask) || changed;
  // The document's palette and the program-wide one stay those of the image the canvas shows;
  // the last image reduced may be another one.
  if (changed && doc_.Current()) {
    doc_.DocPalette = doc_.Current()->Palette;
    AppPal() = doc_.Current()->Palette;
  }
  // Icon files are written from the images, so the canvas shows what was written; other
  // formats write the canvas as it stands.
  if (changed && showInCanvas && doc_.Current()) doc_.LoadImageIntoCanvas(doc_.CurrentIndex());
}

TImageSave::WriteResult TImageSave::WriteStep(const WriteRequest& r) {
  const std::string& ext = r.ext;
  const bool useWord = r.saveAs && r.fromSelector && settings_.UseMFStyle;
  const int depth = doc_.DepthIndex;

  const bool skin = ext == ".SKN";
  if (!skin && !CanWriteImageFile(r.file)) {
    // Icons, cursors and the other document types of the formats library have writers of
    // their own.
    if ((ext == ".ICO" || ext == ".CUR") && !r.saveAs && !settings_.OptPal) OptimizePalettes(true, true);
    if (host_->WriteDocumentFile(doc_, r.file)) return WriteResult::Written;
    if (IsOneOf(ext, {".ICO", ".CUR", ".ANI", ".XPM", ".XBM", ".WBMP", ".PSD", ".PDD", ".PCD", ".CUT"}))
      throw Exception("Unable to save " + FilePart(r.file) + ": " + ext.substr(1) +
                      " files cannot be written in this version.");
    return WriteResult::NoWriter;
  }

  // Questions.
  bool pngTransparent = false, gifTransparent = false;
  const bool ask = !r.strip && !r.quiet;
  if (ask && ext == ".PNG") {
    pngTransparent = useWord ? ((r.word >> 6) & 1) != 0 : AskYesNo("PNG Format", kPngQuestion);
  } else if (ask && ext == ".GIF") {
    gifTransparent = useWord && r.showOptions ? (r.word & 1) != 0 : AskYesNo("GIF Format", kGifQuestion);
  }

  RasterImage image = BitmapToRasterImage(*r.source, 24);
  // A 32-bit image saved as TIFF keeps its alpha channel (as unassociated alpha), which the
  // format holds as it is; only the bilevel compressions cannot carry it.
  const TiffCompression tiffCompression =
      TiffCompressionOfIndex(useWord ? static_cast<int>(r.word & 0x0F) : settings_.TifCompression);
  const bool tiffAlpha = ext == ".TIF" && depth == 4 && !r.strip && tiffCompression != TiffCompression::CcittHuffman &&
                         tiffCompression != TiffCompression::Group3_1D &&
                         tiffCompression != TiffCompression::Group3_2D && tiffCompression != TiffCompression::Group4;
  // A TGA holds an alpha channel as a TIFF does: a 32-bit image keeps its own, and any other
  // with transparent or screen-inverting pixels gets one (32 bits) instead of the paper colour.
  const bool tgaAlpha = ext == ".TGA" && depth == 4 && !r.strip;
  // Written without transparency, a fully transparent pixel shows the paper colour, as the
  // window shows it, not whatever colour the pixel happens to hide (files from elsewhere often
  // hide black there). Other pixels are written as the canvas holds them.
  if (!pngTransparent && !gifTransparent && !tiffAlpha && !tgaAlpha) {
    const TColor32 paper = settings_.PaperColor & 0x00FFFFFFu;
    for (ImageFrame& frame : image.frames)
      for (TColor32& pixel : frame.pixels)
        if (AlphaOf(pixel) == 0) pixel = paper;
  }
  ImageOptions& o = image.options;
  // Depth: 2 colours 1 bit, 16 colours 4 bits, 256 colours (and every GIF) 8 bits, else 24.
  image.bitsPerPixel = depth == 0 ? 1 : depth == 1 ? 4 : (depth == 2 || ext == ".GIF") ? 8 : 24;
  if (r.strip) image.bitsPerPixel = std::array<int, 5>{1, 4, 8, 8, 24}[static_cast<size_t>(std::clamp(depth, 0, 4))];
  if (r.saveAs && ext == ".JPG") image.bitsPerPixel = 24;
  // A 32-bit image carries its own 8-bit transparency, which PNG holds as it is: the paper
  // colour rule would turn every soft edge into a hard one.
  const bool pngAlpha = ext == ".PNG" && pngTransparent && depth == 4;
  if (pngAlpha || tiffAlpha || tgaAlpha) image.bitsPerPixel = 32;
  // The frames of a paletted strip each have a palette of their own, which together may hold
  // more colours than the document's depth. Without the program-wide palette to reduce them
  // to, the strip takes the depth that keeps them all; so does a picture whose own colours fit
  // its depth and only the paper colour its transparent pixels show does not.
  const bool ownPalette = !(depth != 0 && (settings_.OptPal || pngTransparent));
  bool paperOverflows = false;
  if (!r.strip && ownPalette && depth <= 2 && image.bitsPerPixel < 8) {
    ImageFrame shown;
    for (TColor32 c : image.First().pixels)
      if (AlphaOf(c) != 0) shown.pixels.push_back(c);
    const int room = 1 << image.bitsPerPixel;
    paperOverflows = shown.pixels.size() < image.First().pixels.size() && CountColours(shown, room + 1) <= room &&
                     CountColours(image.First(), room + 1) > room;
  }
  if ((r.strip || paperOverflows) && ownPalette && depth <= 2) {
    const int colours = CountColours(image.First(), 257);
    while (image.bitsPerPixel < 24 && colours > (1 << image.bitsPerPixel))
      image.bitsPerPixel = image.bitsPerPixel == 1 ? 4 : image.bitsPerPixel == 4 ? 8 : 24;
  }
  const bool paletted = image.bitsPerPixel <= 8;
  // The program-wide palette is the colour table when the default palette is kept (and for
  // transparent PNGs); otherwise the writers build an optimised one.
  if (paletted && !ownPalette) image.palette = AppPaletteOf(image.bitsPerPixel == 4 ? 16 : 256);
  o.dither = DitherMethod::None;
  // Writers without colour tables still get the reduced colours when the palette is kept
  // (a 16-colour picture saved as JPEG by Save, or as a portable pixmap).
  if (image.palette.count > 0 && ((ext == ".JPG" && !r.saveAs) || ext == ".PPM" || ext == ".PGM")) {
    LogPalette palette = image.palette;
    palette.count = std::min(palette.count, 1 << image.bitsPerPixel);
    DrawIndexed(ReduceToPalette(image.First().View(), palette, DitherMethod::None), image.First().View());
  }

  if (ext == ".PNG" && pngTransparent && depth <= 2) {
    // The paper colour takes entry 0 of the palette; the program-wide and the document's
    // palette become that palette. With the default palette kept that is the program-wide one;
    // with optimised palettes it holds the picture's own colours, never those another image of
    // the document left in the program-wide palette.
    LogPalette palette = settings_.OptPal ? AppPal() : ColoursBesidePaper(image.First(), settings_.PaperColor);
    PutPaperFirst(palette, settings_.PaperColor);
    AppPal() = palette;
    doc_.DocPalette = palette;
    image.palette = palette;
    image.bitsPerPixel = 8;
  }
  image.dpiX = image.dpiY = 96;

  TPictureSaveSettings choice;
  choice.UseWord = useWord;
  choice.Word = r.word;
  choice.Transparent = pngTransparent;
  choice.Interlace = settings_.Interlace;
  choice.JpegQuality = settings_.JPegQuality;
  choice.JpegSmoothing = settings_.JPegSmoothing;
  choice.TifCompression = settings_.TifCompression;
  // A skin keeps its picture as a bitmap.
  SetPictureWriteOptions(skin ? ".BMP" : ext, choice, o);
  if (useWord && (r.word & 0xFF) <= 3 && depth == 0 && settings_.OptPal &&
      (skin || IsOneOf(ext, {".BMP", ".DIB", ".RLE"})))
    image.palette = {};

  if (skin) {
    WriteFileAtomically(r.file, EncodeSkin(image));
    return WriteResult::Written;
  }
  // Yes writes the transparent pixels transparent, and the opaque ones of the paper colour
  // with them; a 32-bit PNG keeps its own alpha alone, so an opaque paper-coloured pixel stays
  // opaque there. A TIFF asks nothing: an image of any depth with transparent pixels keeps
  // them in an alpha channel (the strip of an animation's frames is written as it is shown),
  // and so does a TGA.
  TPictureAnswers answers;
  answers.Transparent = pngTransparent || gifTransparent;
  answers.PaperTransparent = !pngAlpha;
  answers.Paper = settings_.PaperColor;
  answers.AlphaChannel = (ext == ".TIF" || ext == ".TGA") && !r.strip;
  WritePictureFile(r.file, image, answers);
  return WriteResult::Written;
}

void TImageSave::WritePicture(const std::string& file) {
  doc_.StoreCurrentImage();
  WriteRequest request;
  request.file = file;
  request.ext = UpperExtension(file);
  request.source = &doc_.Canvas;
  request.quiet = true;
  if (WriteStep(request) == WriteResult::NoWriter) throw Exception(kOnlyFormats);
}

bool TImageSave::IsUnsavedType(const std::string& file, bool saveAs) {
  const std::string ext = UpperExtension(file);
  if (ext.empty()) return false;
  return saveAs ? IsOneOf(ext, {".PSD", ".CUT", ".DXF", ".DICOM"})
                : std::string(".PSD.CUT.DXF.DICOM").find(ext) != std::string::npos;
}

bool TImageSave::RefuseUnsavedType(const std::string& file, bool saveAs) {
  if (!IsUnsavedType(file, saveAs)) return false;
  const std::string ext = UpperExtension(file);
  if (saveAs && (ext == ".DXF" || ext == ".DICOM"))
    AlertMessage("Save As", kOnlyFormats);
  else
    AlertMessage("Warning", "Sorry, at this time Tessarine is unable to save " + ext + " format files.");
  return true;
}

bool TImageSave::SaveImage() {
  host_->FlattenLayers();
  struct ToolChangeAtEnd {
    TImageSave* self;
    ~ToolChangeAtEnd() { self->host_->ApplyToolChange(); }
  } atEnd{this};
  const std::string name = doc_.FileName;
  const std::string ext = UpperExtension(name);
  if (RefuseUnsavedType(name, false)) return false;
  std::error_code ec;
  if (!fs::exists(name, ec)) return doc_.DocKind == dkIcon ? SaveImageAs(0) : SaveAnimationAs();
  // After a Save As to a picture the window still holds every image; the user decides
  // whether the others may be left out of the file.
  if (doc_.ImageCount() > 1 && WritesOneImage(name) &&
      !AskYesNo("Save", "The document holds " + std::to_string(doc_.ImageCount()) + " images, but " + FilePart(name) +
                            "\rcan hold only one: the other images will not be saved.\r\r" +
                            "Save the current image only?"))
    return false;
  if (settings_.SavePrompt && !AskYesNo("Save", "Replace existing: " + name + "?")) return false;
  PaletteChoice();
  Backup(name);
  if (!ResolveReadOnly(name)) return false;
  try {
    doc_.StoreCurrentImage();
    WriteRequest request;
    request.file = name;
    request.ext = ext;
    request.source = &doc_.Canvas;
    if (WriteStep(request) == WriteResult::NoWriter) {
      AlertMessage("Save As", kOnlyFormats);
      doc_.Modified = true;
      return false;
    }
  } catch (const std::exception& e) {
    // The user learns why; the document keeps its changes and stays modified.
    ShowSaveFailure(e);
    doc_.Modified = true;
    return false;
  }
  // Only a file that was written goes into the recent list.
  host_->AddToMru(name);
  doc_.Modified = false;
  for (auto& record : doc_.Images) record->Modified = false;
  return true;
}

bool TImageSave::SaveImageAs(int mode, const std::string& given) {
  TSaveChoice choice;
  if (mode == 3) {
    choice.FileName = given;
  } else {
    TSaveDialogRequest request;
    request.Title = "Save Icon";
    request.Filter = kImageFilter;
    request.SelectorFilter = kImageSelectorFilter;
    request.FileName = FilePart(doc_.FileName).empty() ? doc_.FileName : FilePart(doc_.FileName);
    request.InitialDir = StartFolder();
    choice = Choose(request);
  }
  std::string name = choice.FileName;
  if (!name.empty() && UpperExtension(name).empty()) {
    static const char* extensions[] = {nullptr, ".BMP", ".PCX", ".JPG", ".TIF", ".PNG", ".GIF"};
    if (settings_.Deffileext == 0)
      name += doc_.MadeAsCursor ? ".CUR" : ".ICO";
    else if (settings_.Deffileext >= 1 && settings_.Deffileext <= 6)
      name += extensions[settings_.Deffileext];
  }
  const std::string ext = UpperExtension(name);
  if ((ext == ".PSD" || ext == ".CUT") && RefuseUnsavedType(name, true)) return false;
  if (name.empty()) return false;
  PaletteChoice();

  if (IsModuleFile(name)) {
    SetName(name);
    if (!AskYesNo("Save Icon", kModuleQuestion + name + "?")) return false;
    // Merged before the changed images are listed, so that the image under the floating
    // work is among them.
    host_->FlattenLayers();
    try {
      std::vector<int> modified;
      for (int i = 0; i < doc_.ImageCount(); ++i)
        if (doc_.Images[static_cast<size_t>(i)]->Modified) modified.push_back(i);
      if (!host_->ReplaceIconsInModule(modified))
        throw Exception("Writing icons into executables is not available in this version.");
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
      return false;
    }
    return true;
  }
  std::error_code ec;
  if (fs::exists(name, ec) && !AskYesNo("Save As", "Replace existing: " + name + "?")) return false;
  if (!ResolveReadOnly(name)) return false;
  host_->FlattenLayers();
  doc_.StoreCurrentImage();
  // Only now, with the write confirmed, may the palette optimisation change the images.
  if (!settings_.OptPal) OptimizePalettes(ext == ".ICO" || ext == ".CUR", !CanWriteImageFile(name));

  const std::string oldCaption = doc_.FileName;
  if (doc_.DocKind == dkIcon) SetName(name);
  auto undo = [&] {
    SetName(oldCaption);
    doc_.Modified = true;
  };
  try {
    WriteRequest request;
    request.file = name;
    request.ext = ext;
    request.source = &doc_.Canvas;
    request.saveAs = true;
    request.word = choice.SaveOptions;
    request.fromSelector = choice.FromSelector;
    request.showOptions = choice.ShowSaveOptions;
    if (WriteStep(request) == WriteResult::NoWriter) {
      AlertMessage("Save As", kOnlyFormats);
      undo();
      return false;
    }
  } catch (const std::exception& e) {
    ShowSaveFailure(e);
    undo();
    return false;
  }
  // A save that wrote nothing leaves the recent list and the next dialog's folder alone.
  host_->AddToMru(name);
  settings_.SaveImageDir = fs::path(name).parent_path().string();
  doc_.Modified = false;
  for (auto& record : doc_.Images) record->Modified = false;
  return true;
}

bool TImageSave::SaveAnimation() {
  std::string name = doc_.FileName;
  std::error_code ec;
  if (!fs::exists(name, ec)) return SaveAnimationAs();
  if (settings_.SavePrompt && !AskYesNo("Save", "Replace existing: " + name + "?")) return false;
  // The strip's question comes before anything is changed, so that Cancel leaves all as it was.
  const int stripDirection = IsStripExtension(UpperExtension(name)) ? AskStripDirection() : 0;
  if (stripDirection == mrCancel) return false;
  Backup(name);
  if (UpperExtension(name).empty()) name += ".GIF";
  if (!ResolveReadOnly(name)) return false;
  // What still floats over the frame is written with it.
  host_->FlattenLayers();
  const std::string ext = UpperExtension(name);
  bool written = false;
  try {
    const bool gifTransparency = ext == ".GIF" && AskYesNo("GIF Format", kGifQuestion);
    if (!WriteAnimationFile(name, gifTransparency, written, stripDirection)) AlertMessage("Save", kAnimationFormats);
  } catch (const std::exception& e) {
    ShowSaveFailure(e);
    written = false;
  }
  if (written) {
    host_->AddToMru(name);
    doc_.Modified = false;
  }
  return written;
}

bool TImageSave::SaveAnimationAs() {
  std::error_code ec;
  std::string defaultName = doc_.FileName;
  if (!fs::exists(defaultName, ec)) defaultName += settings_.Aniasgif ? ".gif" : ".ani";
  TSaveDialogRequest request;
  request.Title = "Save animation as...";
  request.Filter = kAnimationFilter;
  request.FileName = FilePart(defaultName);
  request.InitialDir = DialogStartFolder({settings_.SaveImageDir});
  TSaveChoice choice = Choose(request);
  if (choice.FileName.empty()) return false;
  return SaveAnimationTo(choice.FileName);
}

bool TImageSave::SaveAnimationTo(const std::string& chosen) {
  std::error_code ec;
  std::string name = chosen;
  if (UpperExtension(name).empty()) name += settings_.UseMFStyle ? ".ANI" : ".GIF";
  if (fs::exists(name, ec) && !AskYesNo("Save Animation", "Replace existing: " + name + "?")) return false;
  const int stripDirection = IsStripExtension(UpperExtension(name)) ? AskStripDirection() : 0;
  if (stripDirection == mrCancel) return false;
  if (!ResolveReadOnly(name)) return false;
  // What still floats over the frame is written with it.
  host_->FlattenLayers();
  const std::string oldCaption = doc_.FileName;
  SetName(name);
  bool written = false;
  try {
    if (!WriteAnimationFile(name, false, written, stripDirection)) {
      if (settings_.UseMFStyle) {
        SetName(oldCaption);
        return SaveImageAs(3, name);
      }
      AlertMessage("Save", kAnimationFormats);
    }
  } catch (const std::exception& e) {
    ShowSaveFailure(e);
    written = false;
  }
  if (written) {
    host_->AddToMru(name);
    doc_.Modified = false;
  } else {
    SetName(oldCaption);
  }
  return written;
}

int TImageSave::AskStripDirection() {
  return AskVerticalHorizontalOrCancel(
      "Saving Animation as BMP",
      "Note: All individual frames will be assembled into one\rcontinuous BMP file. This resulting BMP file will "
      "no\rlonger be an animation so you may wish to resave\rit as an AVI or GIF file.\r\rDo you wish to assemble the "
      "frames vertically or\rhorizontally?");
}

bool TImageSave::WriteAnimationFile(const std::string& name, bool gifTransparency, bool& written, int stripDirection) {
  const std::string ext = UpperExtension(name);
  if (ext == ".GIF") {
    written = WriteAnimatedGif(name, 0, gifTransparency);
  } else if (ext == ".AVI") {
    written = WriteAviFile(name);
  } else if (IsStripExtension(ext)) {
    written = WriteFrameStrip(name, stripDirection);
  } else if (ext == ".ANI") {
    if (!host_->WriteDocumentFile(doc_, name))
      throw Exception("Unable to save " + FilePart(name) + ": ANI files cannot be written in this version.");
    written = true;
  } else {
    return false;
  }
  return true;
}

bool TImageSave::WriteAnimatedGif(const std::string& file, uint32_t flags, bool transparent) {
  if (doc_.ImageCount() == 0) return false;
  doc_.StoreCurrentImage();
  const int loop = settings_.Loop > 1 ? settings_.Loop - 1 : settings_.Loop;
  std::error_code ec;
  if (fs::exists(file, ec)) Backup(file);

  RasterImage animation;
  const int depth = doc_.DepthIndex;
  animation.bitsPerPixel = depth == 0 ? 1 : depth == 1 ? 4 : 8;
  if (depth != 0) animation.palette = AppPaletteOf(depth == 1 ? 16 : 256);
  animation.options.transparent = (flags & 1) != 0 || transparent;
  animation.options.transparentColor = settings_.PaperColor;
  animation.options.gifInterlace = (flags & 0x10) != 0 || settings_.Interlace;
  animation.options.gifLoop = true;
  animation.options.gifLoopCount = loop;
  animation.dpiX = animation.dpiY = 96;
  const int width = doc_.Canvas.Width(), height = doc_.Canvas.Height();

  auto progress = Messages().BeginProgress("Progress");
  progress->SetMaximum(doc_.ImageCount());
  progress->SetProgress(1);
  bool cancelled = false;
  for (int i = 0; i < doc_.ImageCount(); ++i) {
    const tMultiRec& record = *doc_.Images[static_cast<size_t>(i)];
    ImageFrame frame(width, height, 0xFF000000u | (settings_.PaperColor & 0xFFFFFF));
    for (int y = 0; y < std::min(height, record.Image.Height()); ++y)
      for (int x = 0; x < std::min(width, record.Image.Width()); ++x) frame.At(x, y) = record.Image.Pixel(x, y);
    // Frame delays are kept in 1/60 s; GIF counts 1/100 s.
    frame.delay = GifDelayOfTicks(record.Delay);
    animation.frames.push_back(std::move(frame));
    progress->SetStatus("Progress", "Saving frame " + std::to_string(progress->Progress()) + " of " +
                                        std::to_string(doc_.ImageCount()));
    progress->Step();
    progress->ProcessEvents();
    if (progress->Cancelled()) {
      cancelled = true;
      break;
    }
  }
  progress.reset();
  // A frame that shows more colours than 16 (drawn over the one before it) takes 8 bits and a
  // table of its own colours: the program's 16 would merge them. So does every frame when the
  // program's table lacks colours the frames show: each frame is written with a table of its
  // own colours instead of the nearest entries of the current frame's.
  if (GifDepthForShownColours(animation, file) || !PaletteHoldsEveryFrame(animation.palette, animation.frames))
    animation.palette = {};
  std::vector<uint8_t> bytes = EncodeImage(animation, ".GIF");
  if (settings_.Loop == 1) DisableGifLooping(bytes);
  WriteFileAtomically(file, bytes);
  return !cancelled;
}

bool TImageSave::WriteFrameStrip(const std::string& file, int direction) {
  if (direction == 0) direction = AskStripDirection();
  if (direction == mrCancel) return false;
  const bool vertical = direction == mrYes;
  doc_.StoreCurrentImage();
  const int n = doc_.ImageCount(), w = doc_.Canvas.Width(), h = doc_.Canvas.Height();
  if (!FrameStripFits(n, w, h, vertical)) {
    AlertMessage("Error in saving Animation",
                 "Not enough memory to compile animation frames into a single BMP file.Try reducing the size of "
                 "each frame before saving.");
    return false;
  }
  auto progress = Messages().BeginProgress("Progress");
  progress->SetMaximum(n);
  std::vector<const TBitmap32*> frames;
  for (int i = 0; i < n; ++i) {
    frames.push_back(&doc_.Images[static_cast<size_t>(i)]->Image);
    progress->Step();
    progress->SetStatus("Progress", "Saving frame " + std::to_string(i + 1) + " of " + std::to_string(n));
  }
  TBitmap32 strip;
  FrameToBitmap(BuildFrameStrip(frames, w, h, vertical), strip);
  WriteRequest request;
  request.file = file;
  request.ext = UpperExtension(file);
  request.source = &strip;
  request.strip = true;
  return WriteStep(request) == WriteResult::Written;
}

bool TImageSave::WriteAviFile(const std::string& file) {
  if (doc_.ImageCount() == 0) return false;
  int frames = 10, seconds = 1;
  if (!host_->AskAviSpeed(frames, seconds)) return false;
  doc_.StoreCurrentImage();
  const int depth = doc_.DepthIndex;
  AviVideoFormat format;
  format.width = doc_.Canvas.Width();
  format.height = doc_.Canvas.Height();
  format.rate = static_cast<uint32_t>(std::max(frames, 1));
  format.scale = static_cast<uint32_t>(std::max(seconds, 1));
  // 16 and 256 colours use the program-wide palette; 24-bit and 32-bit documents are written
  // as 24-bit video.
  format.bitsPerPixel = depth == 0 ? 1 : depth == 1 ? 4 : depth == 2 ? 8 : 24;
  if (depth == 1 || depth == 2) format.palette = AppPaletteOf(depth == 1 ? 16 : 256);
  if (depth == 0) {
    // Two-colour frames each have two colours of their own, and the clip has one palette for
    // all of them. Frames that use two colours between them keep exactly those (the first two
    // entries of the program-wide palette would turn white to maroon); more colours take the
    // program-wide palette at 8 bits, which keeps every frame's picture.
    std::vector<TColor32> all;
    auto take = [&all](TColor32 c) {
      c |= 0xFF000000u;
      if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
      return all.size() <= 2;
    };
    auto fits = [&] {
      for (const auto& record : doc_.Images) {
        const TBitmap32& image = record->Image;
        // A smaller frame is shown on black.
        if ((image.Width() < format.width || image.Height() < format.height) && !take(0)) return false;
        for (int y = 0; y < std::min(image.Height(), format.height); ++y)
          for (int x = 0; x < std::min(image.Width(), format.width); ++x)
            if (!take(image.Pixel(x, y))) return false;
      }
      return true;
    };
    if (fits()) {
      if (all.empty()) all.push_back(0xFF000000u);
      format.palette = BuildOptimizedPalette(all.data(), all.size(), 2);
      format.palette.count = 2;
    } else {
      format.bitsPerPixel = 8;
      format.palette = AppPaletteOf(256);
    }
  }

  auto progress = Messages().BeginProgress("Progress");
  const int n = doc_.ImageCount();
  progress->SetMaximum(n);
  int taken = 0;
  bool cancelled = false;
  for (int i = 0; i < n; ++i) {
    progress->ProcessEvents();
    if (progress->Cancelled()) {
      cancelled = true;
      break;
    }
    progress->Step();
    progress->SetStatus("Progress",
                        "Saving frame " + std::to_string(progress->Progress()) + " of " + std::to_string(n));
    ++taken;
  }
  progress.reset();
  format.motionJpeg = AskYesNo("Save Avi File", "Do you wish to compress this Avi File?");
  format.jpegQuality = settings_.JPegQuality;
  AviWriter writer(file, format);
  for (int i = 0; i < taken; ++i) writer.AddFrame(BitmapToFrame(doc_.Images[static_cast<size_t>(i)]->Image));
  writer.Finish();
  return !cancelled;
}
