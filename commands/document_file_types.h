#pragma once
// One table of the document file types the open and save commands know, looked up by the
// file's exact extension (".ICO", compared without regard to case). Each row says how to read
// a file into a new document and how to write a document back; the rows are filled from the
// codecs of the formats library.

#include <functional>
#include <string>
#include <vector>

#include "editor/document.h"

// The two recent-files lists.
enum TMruList : int { mruImages = 0, mruLibraries = 1 };

struct TDocumentFileType {
  std::string Name;                     // e.g. "Icon File (ICO)"
  std::vector<std::string> Extensions;  // upper case with the dot: ".ICO"
  TMruList Mru = mruImages;
  // Reads a file into a fresh document: kind, images, hot spot, animation texts. `indices`
  // are the icon groups chosen beforehand for libraries and modules (-1 first: all).
  std::function<void(const std::string& file, Document& doc, const std::vector<int>& indices)> Read;
  // Writes the document to the file, replacing it only when every byte was written.
  std::function<void(Document& doc, const std::string& file)> Write;
};

class TDocumentFileTypes {
 public:
  static TDocumentFileTypes& Instance();

  // A later row for an extension replaces an earlier one.
  void Register(TDocumentFileType type);
  // Exact match of the upper-cased extension; null when no row has it.
  const TDocumentFileType* ForExtension(const std::string& extension) const;
  const TDocumentFileType* ForFile(const std::string& file) const { return ForExtension(UpperExtension(file)); }

  // ".ico" of "/a/b.c/x.ico" as ".ICO"; empty when the name has no extension.
  static std::string UpperExtension(const std::string& file);

 private:
  std::vector<TDocumentFileType> types_;
};
