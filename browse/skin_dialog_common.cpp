/*
 * Works out a skinned dialog's client size and loads its background picture. Loading uses up
 * temporary files: one lying directly in the user's temp folder under an eight-digit name is
 * deleted afterwards, while other files stay. Both sides of that folder comparison are normalised
 * alike.
 */
#include "browse/skin_dialog_common.h"

#include <QImage>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/epanel.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

// A keptWidth of 0 selects defaultSize, whatever keptHeight holds. Kept 300x200 with a skin
// minimum of 400x150 gives 400x200.
QSize SkinnedClientSize(int keptWidth, int keptHeight, const QSize& defaultSize, const TspSkinData* skin) {
  QSize size = keptWidth != 0 ? QSize(keptWidth, keptHeight) : defaultSize;
  if (skin && !skin->Empty()) {
    size.setWidth(std::max(size.width(), skin->MinFormSize().width()));
    size.setHeight(std::max(size.height(), skin->MinFormSize().height()));
  }
  return size;
}

namespace {

bool IsNumberedName(const std::string& name) {
  // Ten characters leave at least one after the dot: "00000012.b" passes, "00000012." does not.
  if (name.size() < 10 || name[8] != '.') return false;
  return std::all_of(name.begin(), name.begin() + 8,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Resolves what can be resolved, so "/tmp/a/../b" and a link to the folder compare equal.
fs::path Normalised(const fs::path& path) {
  std::error_code ec;
  fs::path result = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : result;
}

}  // namespace

bool IsProgramTempFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  fs::path path = Normalised(fs::path(fileName));
  if (!IsNumberedName(path.filename().string())) return false;
  return path.parent_path() == Normalised(fs::path(UserTempFolder()));
}

bool LoadBackgroundFile(const std::string& bkg, TEBackImage* image) {
  std::error_code ec;
  if (bkg.empty() || !fs::is_regular_file(bkg, ec)) return false;
  QImage picture;
  bool loaded = picture.load(QString::fromStdString(bkg)) && !picture.isNull();
  if (loaded && image) image->SetPicture(picture);
  // Reached after a failed load too, so an unreadable temporary picture is also removed.
  if (IsProgramTempFile(bkg)) fs::remove(bkg, ec);
  return loaded;
}
