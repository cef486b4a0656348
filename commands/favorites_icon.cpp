#include "commands/favorites_icon.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "commands/net_services.h"
#include "platform/binary_file.h"
#include "platform/folders.h"
#include "platform/net/internet_address.h"

namespace {

constexpr const char* kShortcutPattern = "\"SHORTCUT ICON\"";
constexpr const char* kLinkPattern = "HREF=\"";
// A page squeezed onto one line keeps its head near the front; what lies beyond this is
// never searched, so a huge page costs no more than this.
constexpr size_t kFirstLineLimit = size_t(1) << 20;

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Saves a fetched file into the temporary folder and gives its path. An existing file of
// that name is replaced.
std::string SaveFetched(const std::string& tempDir, const std::string& address, const std::vector<uint8_t>& data) {
  // Never a bare name: that would land in whatever folder the program runs in.
  const std::string folder = tempDir.empty() ? UserTempFolder() : tempDir;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string path = JoinFsPath(folder, DownloadFileName(address));
  WriteFileAtomically(path, data);
  return path;
}

}  // namespace

std::string DownloadFileName(const std::string& address) {
  std::string name = address;
  if (size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (size_t back = name.rfind('\\'); back != std::string::npos) name.erase(0, back + 1);
  std::string clean;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean += c;
  for (size_t dots; (dots = clean.find("..")) != std::string::npos;) clean.erase(dots, 1);
  if (clean.empty() || clean == ".") return "favicon.ico";
  return clean;
}

std::string FirstLine(const std::vector<uint8_t>& page) {
  const size_t limit = std::min(page.size(), kFirstLineLimit);
  size_t end = 0;
  while (end < limit && page[end] != '\r' && page[end] != '\n') ++end;
  return std::string(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(end));
}

ShortcutIconLink FindShortcutIconLink(const std::string& line) {
  ShortcutIconLink link;
  // Sought in upper case (ASCII only, so the positions hold in the line as written), taken
  // from the line as written: a link keeps its case.
  size_t at = Upper(line).find(kShortcutPattern);
  if (at == std::string::npos) return link;
  link.hasShortcut = true;
  // The pattern and the one character after it (the blank before the next attribute).
  size_t from = std::min(line.size(), at + std::char_traits<char>::length(kShortcutPattern) + 1);
  std::string rest = line.substr(from);
  size_t href = Upper(rest).find(kLinkPattern);
  if (href == std::string::npos) return link;
  link.hasLink = true;
  rest.erase(0, href + std::char_traits<char>::length(kLinkPattern));
  // Without a closing quote the attribute runs past the line: there is no address.
  size_t quote = rest.find('"');
  if (quote != std::string::npos) link.address = rest.substr(0, quote);
  return link;
}

std::string ResolveLink(const std::string& pageAddress, const std::string& link) {
  QUrl relative(QString::fromStdString(link), QUrl::TolerantMode);
  if (!relative.isValid()) return link;
  QUrl base(QString::fromStdString(pageAddress), QUrl::TolerantMode);
  if (!base.isValid() || base.isRelative()) return relative.toString(QUrl::FullyEncoded).toStdString();
  return base.resolved(relative).toString(QUrl::FullyEncoded).toStdString();
}

std::string FetchFavoritesIcons(TNetServices& net, const std::string& site, const std::string& page,
                                const std::string& tempDir, const std::string& password,
                                const std::function<void(const std::string& file)>& open, int64_t totalMs) {
  std::string base = site;
  if (base.empty() || base.back() != '/') base += '/';
  std::vector<uint8_t> data;
  std::string error;
  bool found = false;
  // Each download gets what is left of the command's time; past the deadline none starts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
  auto fetch = [&](const std::string& url) {
    const int64_t left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    return net.Fetch(url, kAnonymousUser, password, data, error, left);
  };

  const std::string favicon = base + "favicon.ico";
  if (fetch(favicon)) {
    open(SaveFetched(tempDir, favicon, data));
    found = true;
  }

  const std::string pageAddress = base + page;
  if (!fetch(pageAddress)) return found ? "" : "Could not open internet connection";
  SaveFetched(tempDir, pageAddress, data);
  const ShortcutIconLink link = FindShortcutIconLink(FirstLine(data));
  if (!link.hasShortcut) return found ? "" : "This Url site does not contain any icons";
  if (!link.hasLink) return "";

  const std::string icon = link.address.empty() ? "" : ResolveLink(pageAddress, link.address);
  if (!icon.empty() && fetch(icon)) {
    open(SaveFetched(tempDir, icon, data));
    return "";
  }
  return found ? "" : "Could not get internet file from " + WithoutCredentials(icon.empty() ? link.address : icon);
}
