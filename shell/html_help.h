#pragma once
// TUseHTMLHelp: where every help request of the program goes. The help is the folder "Help"
// beside the program: HTML pages and "contexts.txt", which maps each help context number to
// its page (see help_map.h). Requests are shown in one help window, made on first use.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <string>

#include "shell/help_map.h"

class THelpWindow;

class TUseHTMLHelp {
 public:
  // The request kinds a help request carries.
  static constexpr int HELP_CONTEXT = 1;
  static constexpr int HELP_QUIT = 2;
  static constexpr int HELP_CONTEXTPOPUP = 8;
  static constexpr int HELP_KEY = 257;

  static constexpr const char* kHelpFolder = "Help";
  static constexpr const char* kMapFile = "contexts.txt";

  // helpFolder empty: the folder "Help" beside the program.
  explicit TUseHTMLHelp(const std::string& helpFolder = {});
  ~TUseHTMLHelp();
  TUseHTMLHelp(const TUseHTMLHelp&) = delete;
  TUseHTMLHelp& operator=(const TUseHTMLHelp&) = delete;

  // Answers one request: a context number (int) for HELP_CONTEXT and HELP_CONTEXTPOPUP, a
  // keyword (string) for HELP_KEY, nothing for the others. callHelp is cleared: no other help
  // engine is asked. The result is always true.
  bool HelpHandler(int command, const QVariant& data, bool& callHelp);

  // The page a context number opens: its page in the map, else the index.
  std::string PageOfContext(int context);
  // The help window while it is open (null before the first request and after quit).
  THelpWindow* Window() const;
  const std::string& Folder() const { return folder_; }

 private:
  THelpWindow& ShownWindow();
  void LoadMap();

  std::string folder_;
  HelpMap map_;
  bool mapLoaded_ = false;
  QPointer<THelpWindow> window_;
};
