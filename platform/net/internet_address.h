#pragma once
// An internet address taken apart the way the downloads need it: scheme, host, port, the
// credentials written into it, and the path split into its folder and file name. Escapes
// ("%20") are decoded in every part.

#include <string>

struct InternetAddress {
  bool valid = false;
  std::string scheme;  // lower case: "http", "ftp", ...
  std::string host;
  int port = 0;  // 0: the scheme's default
  std::string user;
  std::string password;
  std::string path;       // "" when the address names no path at all
  std::string directory;  // the path without its last segment ("/pub/" for "/pub/a.ico")
  std::string fileName;   // the path's last segment
};

InternetAddress ParseInternetAddress(const std::string& url);

// The address without the user name and password written into it, for every text the user
// sees: progress and error messages never carry credentials.
std::string WithoutCredentials(const std::string& url);

// What the progress window names while fetching: the address after its credentials (the
// text after the first "@" of an address that has them), and the add-on installer by its
// file name.
std::string ShownDownloadTarget(const std::string& url);
