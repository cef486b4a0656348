#pragma once
// Background pictures as the skinned dialogs' callers hand them over.

#include <QImage>
#include <filesystem>
#include <string>

#include "common/shared_helpers.h"
#include "platform/folders.h"

// A fresh numbered copy in the program's temporary folder, as every caller makes one.
inline std::string OwnTempPicture(QRgb colour = 0xFF336699) {
  std::filesystem::create_directories(UserTempFolder());
  std::string name;
  if (!NumberedFileName(UserTempFolder(), "bmp", name)) return {};
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(colour);
  picture.save(QString::fromStdString(name), "BMP");
  return name;
}

// A picture the user keeps somewhere else under a name that looks numbered.
inline std::string KeptPicture(const std::string& folder, QRgb colour = 0xFF996633) {
  std::string name = folder + "/00000001.bmp";
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(colour);
  picture.save(QString::fromStdString(name), "BMP");
  return name;
}
