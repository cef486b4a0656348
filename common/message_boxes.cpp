/*
 * Passes alerts and questions to the message service and keeps its exceptions from the caller. The
 * question helpers go through AskUser with fixed button captions; those returning bool compare its
 * result with mrYes, so a No and a failure both come back as false.
 */
#include "common/message_boxes.h"

#include <cstdio>

#include "common/error_report.h"

void AlertMessage(const std::string& caption, const std::string& text) {
  try {
    Messages().Alert(caption, text);
  } catch (...) {
    // The message service itself failed, so the text goes to stderr instead of another box.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
}

int AskUser(const std::string& caption, const std::string& text, const std::string& yesCaption,
            const std::string& noCaption, const std::string& cancelCaption, const PictureView& picture) {
  try {
    return Messages().Ask(caption, text, yesCaption, noCaption, cancelCaption, picture);
  } catch (...) {
    ShowExceptionMessage(std::current_exception());
    return mrNo;
  }
}

bool AskYesNo(const std::string& caption, const std::string& text) {
  return AskUser(caption, text, "&Yes", "&No", "") == mrYes;
}

bool AskVerticalOrHorizontal(const std::string& caption, const std::string& text) {
  return AskUser(caption, text, "Vertical", "Horizontal", "") == mrYes;
}

int AskVerticalHorizontalOrCancel(const std::string& caption, const std::string& text) {
  return AskUser(caption, text, "Vertical", "Horizontal", "Cancel");
}

bool AskWithPicture(const std::string& caption, const std::string& text, const PictureView& picture) {
  return AskUser(caption, text, "&Yes", "&No", "", picture) == mrYes;
}

int AskYesNoCancel(const std::string& caption, const std::string& text) {
  // A failed question comes back as mrNo here, not as mrCancel.
  return AskUser(caption, text, "&Yes", "&No", "Cancel");
}
