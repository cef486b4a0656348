#include "commands/library_part.h"

#include <filesystem>

#include "formats/library_write_back.h"
// Qt headers last: their "slots" keyword would clash with the library layout's field name.
#include <QObject>

#include "editor/child_form.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHolderName = "libraryPart";

// Holds the record as a child of the window, so it needs no field of the window's own.
class TLibraryPartHolder : public QObject {
 public:
  explicit TLibraryPartHolder(QObject* parent) : QObject(parent) { setObjectName(kHolderName); }
  TLibraryPart Part;
};

TLibraryPartHolder* HolderOf(const TChildForm& form) {
  return dynamic_cast<TLibraryPartHolder*>(form.findChild<QObject*>(kHolderName, Qt::FindDirectChildrenOnly));
}

}  // namespace

void RememberLibraryPart(TChildForm& form, const TLibraryPart& part) {
  TLibraryPartHolder* holder = HolderOf(form);
  if (holder == nullptr) holder = new TLibraryPartHolder(&form);
  holder->Part = part;
}

TLibraryPart* LibraryPartOf(const TChildForm& form) {
  TLibraryPartHolder* holder = HolderOf(form);
  return holder != nullptr ? &holder->Part : nullptr;
}

bool WriteLibraryPartBack(TChildForm& form, const std::string& file) {
  TLibraryPart* part = LibraryPartOf(form);
  if (part == nullptr || form.doc.DocKind != dkLibrary) return false;
  std::error_code ec;
  if (!fs::equivalent(part->File, file, ec)) return false;
  part->Places = WriteLibraryImagesBack(form.doc, file, part->Places);
  return true;
}
