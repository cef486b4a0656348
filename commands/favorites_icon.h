#pragma once
// File > "Open favorites icon from url site" without its dialog: a site's "favicon.ico" and
// the icon its page names in a shortcut-icon link are fetched into the temporary folder and
// handed on to be opened, the favicon first.
//
// Names and links come from the site, so nothing is trusted: a file lands in the temporary
// folder under a clean name, never beside the program, and a link is resolved against the
// page's address before it is fetched (the fetch routine itself refuses every scheme but http
// and ftp).

#include <functional>
#include <string>
#include <vector>

#include "platform/net/internet_fetch.h"

class TNetServices;

inline constexpr const char* kFavoritesCaption = "Open favorites icon from url site";

// The name a file fetched from address is saved under: the address's last component (after
// the last "/" and then the last "\"), without control characters and without "..";
// "favicon.ico" when nothing is left.
std::string DownloadFileName(const std::string& address);

// A page's first line: the bytes up to its first line end, at most its first megabyte.
std::string FirstLine(const std::vector<uint8_t>& page);

// What the first line of a page says of its shortcut icon.
struct ShortcutIconLink {
  bool hasShortcut = false;  // "SHORTCUT ICON" in quotes, in any case
  bool hasLink = false;      // followed by HREF=" in any case
  std::string address;       // the link as written, up to the next quote
};
ShortcutIconLink FindShortcutIconLink(const std::string& line);

// link made absolute against the address of the page that holds it; a link with a scheme of
// its own keeps it.
std::string ResolveLink(const std::string& pageAddress, const std::string& link);

// Runs the routine for a site and a page name. Every file saved for opening goes to open, in
// order. Returns the text of the alert to show, empty for none: an alert comes only when no
// "favicon.ico" was found. The log-ins are anonymous with the given password. The up to three
// downloads share one deadline, totalMs from the start: one that has not ended by then
// fails, and none starts after it.
std::string FetchFavoritesIcons(TNetServices& net, const std::string& site, const std::string& page,
                                const std::string& tempDir, const std::string& password,
                                const std::function<void(const std::string& file)>& open,
                                int64_t totalMs = kMaxDownloadMs);
