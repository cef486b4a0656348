#pragma once
// Every file format the program knows, found by a file's extension (without regard to case).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/file_format.h"
// UpperExtension, the one extension helper, lives with the image I/O layer.
#include "platform/imageio/image_file_types.h"

class TFormatRegistry {
 public:
  // The registry of the built-in formats.
  static TFormatRegistry& Instance();

  // A later format takes over the extensions it shares with an earlier one.
  const TFileFormat* Add(std::unique_ptr<TFileFormat> format);
  // Takes a format out again (the earlier owners of its extensions come back).
  std::unique_ptr<TFileFormat> Remove(const TFileFormat* format);
  // nullptr when no format has the extension (".ico" or ".ICO") or the file's extension.
  const TFileFormat* ForExtension(const std::string& extension) const;
  const TFileFormat* ForFile(const std::string& file) const;
  // The format whose signature starts the bytes (a PNG, GIF, bitmap, icon...); nullptr when no
  // format the program knows is recognised.
  const TFileFormat* ForContent(const uint8_t* data, size_t size) const;
  // Reads the file with the format of its extension. Many files carry a name that does not
  // match their content (a favicon.ico that is a PNG), so the first bytes have a say: when
  // they carry another format's signature and not one of the extension's format, that format
  // reads first; when the extension's reader refuses the bytes, or reads them only in part,
  // and another format knows them, that one reads them. A refused reader leaves no images
  // behind. Raises the extension's reader's error when no reader takes the bytes. `reader`,
  // when given, receives the format that read the file.
  TFormatReadResult Read(const TFileFormat& byExtension, TImageDocument& doc, const std::string& file,
                         const TFormatReadRequest& request, const TFileFormat** reader = nullptr) const;
  // Whether some signature the content test knows belongs to the format.
  bool HasSignature(const TFileFormat& format) const;
  // In registration order.
  const std::vector<std::unique_ptr<TFileFormat>>& Formats() const { return formats_; }
  // "Description|*.A;*.B|..." of the formats that can all of `capabilities`.
  std::string Filter(unsigned capabilities) const;

 private:
  std::vector<std::unique_ptr<TFileFormat>> formats_;
};

// A format added for the life of the scope (a stand-in reader of a test, a plug-in).
class TFormatRegistration {
 public:
  explicit TFormatRegistration(std::unique_ptr<TFileFormat> format)
      : format_(TFormatRegistry::Instance().Add(std::move(format))) {}
  ~TFormatRegistration() { TFormatRegistry::Instance().Remove(format_); }
  TFormatRegistration(const TFormatRegistration&) = delete;
  TFormatRegistration& operator=(const TFormatRegistration&) = delete;

 private:
  const TFileFormat* format_;
};

// The extensions of executables whose icons are read and written in place, upper case.
const std::vector<std::string>& ModuleExtensions();
bool IsModuleFile(const std::string& file);
