#pragma once
// TExeImage presents the resource section of a PE file (32- or 64-bit) as a tree of items:
// resource types, resources and, for icons and cursors, the images each group names. Items
// name themselves, write themselves out as ordinary files (ICO, CUR, BMP) or turn into text
// (string tables, menus). Every offset inside the tree is checked against the file; a damaged
// tree gives EExeError instead of reading outside it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_source.h"
#include "formats/pe_headers.h"
#include "platform/errors.h"

class EExeError : public Exception {
 public:
  using Exception::Exception;
};

enum TResourceType : uint32_t {
  rtUnknown0,
  rtCursorEntry,
  rtBitmap,
  rtIconEntry,
  rtMenu,
  rtDialog,
  rtString,
  rtFontDir,
  rtFont,
  rtAccelerators,
  rtRCData,
  rtMessageTable,
  rtCursor,
  rtUnknown13,
  rtIcon,
  rtUnknown15,
  rtVersion
};

class TExeImage;
class TResourceList;

class TResourceItem {
 public:
  TResourceItem(TExeImage& image, TResourceList& owner, uint64_t entryPosition, uint32_t nameOrId, uint32_t offset);
  virtual ~TResourceItem();
  TResourceItem(const TResourceItem&) = delete;
  TResourceItem& operator=(const TResourceItem&) = delete;

  virtual std::string GetItemName();
  // The sub-directory as a list; raises "ResourceItem is not a list" when it has none.
  virtual TResourceList& GetSubList();
  virtual bool HasSubList();
  // Appends the item's data, as a file where the kind has one, to the stream.
  virtual void WriteData(std::vector<uint8_t>& stream);

  bool IsNamed() const { return (nameOrId_ & 0x80000000u) != 0; }
  uint32_t Id() const { return nameOrId_; }
  // File position and size of the data (of the first language); size 0 for a list.
  uint64_t RawData();
  uint32_t RawSize();
  // The data's address; for a list, its directory offset.
  uint32_t DataAddress();
  uint32_t ListType() const;
  // RawSize bytes from RawData.
  std::vector<uint8_t> Bytes();

 protected:
  TExeImage& image_;
  TResourceList& owner_;
  uint64_t entryPosition_;
  uint32_t nameOrId_;
  uint32_t offset_;
  std::unique_ptr<TResourceList> subList_;

 private:
  // The 16-byte data entry that holds address and size, or nullopt.
  bool DataEntry(uint32_t& rva, uint32_t& size);
};

class TResourceList {
 public:
  TResourceList(TExeImage& image, uint64_t directory, uint32_t listType, int level);
  virtual ~TResourceList();
  TResourceList(const TResourceList&) = delete;
  TResourceList& operator=(const TResourceList&) = delete;

  int Count() { return static_cast<int>(Items().size()); }
  TResourceItem& Item(int index) { return *Items().at(static_cast<size_t>(index)); }
  uint32_t ListType() const { return ListType_; }
  int Level() const { return level_; }

 protected:
  virtual std::vector<TResourceItem*>& Items();
  TExeImage& image_;
  uint64_t directory_;
  uint32_t ListType_;
  int level_;
  bool built_ = false;
  std::vector<std::unique_ptr<TResourceItem>> owned_;
  std::vector<TResourceItem*> items_;
};

class TBitMapResource : public TResourceItem {
 public:
  using TResourceItem::TResourceItem;
  void WriteData(std::vector<uint8_t>& stream) override;
};

class TIconResEntry : public TResourceItem {
 public:
  using TResourceItem::TResourceItem;
  std::string GetItemName() override;
  void WriteData(std::vector<uint8_t>& stream) override;
  // The 14-byte group entry that names this image, once a group list has been built.
  std::optional<std::vector<uint8_t>> GroupEntry;
};

class TCursorResEntry : public TIconResEntry {
 public:
  using TIconResEntry::TIconResEntry;
  std::string GetItemName() override;
  void WriteData(std::vector<uint8_t>& stream) override;
};

class TMenuResource : public TResourceItem {
 public:
  using TResourceItem::TResourceItem;
  void AssignTo(std::vector<std::string>& lines);
};

class TStringResource : public TResourceItem {
 public:
  using TResourceItem::TResourceItem;
  void AssignTo(std::vector<std::string>& lines);
};

class TIconResource : public TResourceItem {
 public:
  using TResourceItem::TResourceItem;
  TResourceList& GetSubList() override;
  bool HasSubList() override { return true; }
};

class TCursorResource : public TIconResource {
 public:
  using TIconResource::TIconResource;
  TResourceList& GetSubList() override;
};

// The images a group names, pointing at items owned by the image lists of type 3 or 1.
class TIconResourceList : public TResourceList {
 public:
  TIconResourceList(TExeImage& image, TResourceItem& group, bool cursors);

 protected:
  std::vector<TResourceItem*>& Items() override;
  TResourceItem& group_;
  bool cursors_;
};

class TCursorResourceList : public TIconResourceList {
 public:
  TCursorResourceList(TExeImage& image, TResourceItem& group) : TIconResourceList(image, group, true) {}
};

class TExeImage {
 public:
  // Raises EExeError "Couldn't open: " + name, "unrecognized file format" or
  // "Not a PE (WIN32 Executable) file: " and what is missing or damaged.
  explicit TExeImage(const std::string& fileName);
  explicit TExeImage(std::unique_ptr<ByteSource> source);
  ~TExeImage();

  const std::string& FileName() const { return FileName_; }
  // The root list (resource types); raises "No resources in this file." without a
  // ".rsrc" section.
  TResourceList& Resources();
  const PeSection* FindSection(const std::string& name) const { return headers_.FindSection(name); }
  bool Is64() const { return headers_.is64; }

  // The top-level items of the icon and cursor images, kept out of the root list.
  TResourceItem* IconImages = nullptr;
  TResourceItem* CursorImages = nullptr;
  uint64_t ResourceBase = 0;  // file position of the resource directory
  uint32_t ResourceRva = 0;   // virtual address of the resource section
  const ByteSource& Source() const { return *source_; }
  const PeHeaders& Headers() const { return headers_; }
  // The section-relative file position of a data address, checked to hold size bytes.
  uint64_t DataPosition(uint32_t rva, uint32_t size) const;

 private:
  void Open();
  bool IsMzFileSignature() const;
  std::string FileName_;
  std::unique_ptr<ByteSource> source_;
  PeHeaders headers_;
  std::unique_ptr<TResourceList> root_;
};

// Converts little-endian UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf16ToUtf8(const uint8_t* data, size_t units);
