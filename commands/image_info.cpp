/*
 * Collects the facts of a picture as display strings and shows them in a dialog; a second command
 * shows the picture by itself. The Info1 handler copies the active child's caption, label texts,
 * depth index and canvas pointer into a source record. ImageInfoOf turns that record into strings
 * without touching a widget: from disk when the caption names a regular file, otherwise from the
 * depth index and a trial bitmap encoding. The handler then shortens the name and fills the
 * labels. Both handlers keep references to the form and the command object, which must outlive the
 * installed commands.
 */
#include "commands/image_info.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <filesystem>

#include "commands/document_commands.h"
#include "common/bitmap32_qt.h"
#include "common/info_form.h"
#include "common/jpg_form.h"
#include "common/shared_helpers.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "formats/format_registry.h"
#include "formats/imageio_bridge.h"
#include "platform/imageio/image_file_types.h"
#include "shell/main_form.h"

namespace fs = std::filesystem;

namespace {

std::string ShownTime(const QDateTime& t) { return QLocale().toString(t, QLocale::ShortFormat).toStdString(); }

// Bits per sample and samples per pixel of a stored depth.
std::pair<int, int> SamplesOf(int bitsPerPixel) {
  if (bitsPerPixel <= 8) return {bitsPerPixel, 1};
  // 48 bits give 16 bits in 3 samples, 64 bits give 16 in 4.
  if (bitsPerPixel == 48 || bitsPerPixel == 64) return {16, bitsPerPixel / 16};
  // Has to come before the general division, which would report 16 bits as 8 bits in 2 samples.
  if (bitsPerPixel == 15 || bitsPerPixel == 16) return {5, 3};
  return {8, bitsPerPixel / 8};
}

int64_t BitmapFileSize(const TBitmap32& canvas, const std::string& tempDir) {
  const RasterImage raster = BitmapToRasterImage(canvas, 24);
  // One side above 1200 is enough to take the route through a file.
  if (canvas.Width() <= 1200 && canvas.Height() <= 1200) return int64_t(EncodeImage(raster, ".bmp").size());
  std::string temp;
  if (!NumberedFileName(tempDir, "bmp", temp)) return int64_t(EncodeImage(raster, ".bmp").size());
  // Deletes the file on every way out, including an exception from the write or the size query.
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  struct Remove {
    std::string file;
    ~Remove() {
      std::error_code ec;
      fs::remove(file, ec);
    }
  } remove{temp};
  WriteImageFile(temp, raster);
  // The size is read before the guard's destructor removes the file.
  return int64_t(fs::file_size(temp));
}

}  // namespace

// Measures again after each dropped byte: at 10 pixels a character and a limit of 30, "abcde"
// becomes "cde". Empty text ends the loop even if the limit can't be met.
std::string CutFromLeft(std::string text, const std::function<int(const std::string&)>& width, int limit) {
  while (!text.empty() && width(text) > limit) text.erase(0, 1);
  return text;
}

TImageInfo ImageInfoOf(const TImageInfoSource& source) {
  TImageInfo info;
  info.FileName = source.Caption;
  info.Dimension = source.SizeText;
  info.Colors = source.ColorText;
  std::error_code ec;
  if (!source.Caption.empty() && fs::is_regular_file(source.Caption, ec)) {
    const fs::path file(source.Caption);
    info.Size = std::to_string(fs::file_size(file)) + " bytes";
    info.DateTime = ShownTime(QFileInfo(QString::fromStdString(source.Caption)).lastModified());
    const TFileFormat* format = TFormatRegistry::Instance().ForFile(source.Caption);
    info.Compression = format ? format->Description() : "Unknown";
    // The picture readers know the stored depth and compression; icon files and the other
    // document formats are described by the depth they were opened with.
    std::pair<int, int> samples{source.DepthIndex == 0   ? 1
                                : source.DepthIndex == 1 ? 4
                                                         : 8,
                                source.DepthIndex <= 2 ? 1 : 3};
    // A file the reader rejects keeps the samples derived from the depth index, and its
    // compression stays the bare format description.
    try {
      const RasterImage read = ReadImageFile(source.Caption);
      samples = SamplesOf(read.bitsPerPixel);
      if (!read.compression.empty()) info.Compression += ", " + read.compression;
    } catch (const std::exception&) {
    }
    info.BitsPerPixel = std::to_string(samples.first);
    info.Planes = std::to_string(samples.second);
    return info;
  }
  info.BitsPerPixel = source.DepthIndex == 0 ? "1" : source.DepthIndex == 1 ? "4" : "8";
  info.Planes = source.DepthIndex <= 2 ? "1" : "3";
  info.Compression = "Unknown";
  info.DateTime = source.Now;
  // Without a canvas the size stays empty.
  if (source.Canvas) info.Size = std::to_string(BitmapFileSize(*source.Canvas, source.TempDir)) + " bytes";
  return info;
}

void InstallImageInfoCommands(TMainForm& form, TDocumentCommands& commands) {
  form.SetCommand("Info1", [&form, &commands] {
    TChildForm* child = commands.ActiveChild();
    if (child == nullptr) return;
    TInfoForm dialog(&form);
    const QFontMetrics metrics(form.font());
    TImageInfoSource source;
    source.Caption = child->Caption().toStdString();
    source.SizeText = child->SizeLabel->text().toStdString();
    source.ColorText = child->ColorLabel->text().toStdString();
    source.DepthIndex = child->doc.DepthIndex;
    source.Canvas = &child->doc.Canvas;
    source.TempDir = form.TempDir;
    source.Now = ShownTime(QDateTime::currentDateTime());
    TImageInfo info;
    {
      // The override lasts only for this block, so the normal cursor is back before the dialog
      // opens, even if gathering the facts throws.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
      } restore;
      info = ImageInfoOf(source);
    }
    // Cutting from the left keeps the end of a long path, where the file name stands.
    info.FileName = CutFromLeft(
        info.FileName, [&](const std::string& s) { return metrics.horizontalAdvance(QString::fromStdString(s)); }, 280);
    // Each value goes beside its caption, wherever the window puts that caption.
    const std::pair<const char*, const std::string*> values[] = {
        {"File Name", &info.FileName}, {"Date/Time", &info.DateTime},          {"Dimension:", &info.Dimension},
        {"Colors", &info.Colors},      {"Bits per Pixel", &info.BitsPerPixel}, {"Planes", &info.Planes},
        {"Size", &info.Size},          {"Compression", &info.Compression}};
    // Labels 1 to 8 are searched for the exact caption text, and the value goes eight labels
    // further on: a caption found on label 3 fills label 11. A caption that matches no label
    // leaves its value unshown.
    for (const auto& [caption, value] : values)
      for (int n = 1; n <= 8; ++n)
        if (dialog.Label(n)->text() == caption) {
          dialog.Label(n + 8)->setText(QString::fromStdString(*value));
          if (std::string(caption) == "Compression") dialog.Label(n + 8)->setFixedWidth(102);
        }
    dialog.Image321->setPixmap(QPixmap::fromImage(ConstImageOf(child->doc.Canvas).copy()));
    RunDocumentDialog(dialog);
  });
  form.SetCommand("Preview1", [&form, &commands] {
    Tjpgform preview(&form);
    // With no active child the preview still opens, just without a picture being set, whereas Info
    // returns early.
    if (TChildForm* child = commands.ActiveChild()) preview.SetPicture(ConstImageOf(child->doc.Canvas).copy());
    RunDocumentDialog(preview);
  });
}
