#pragma once
// Alerts and questions, shown through the installed message service.

#include <string>

#include "platform/messages.h"

// Shows text under caption and returns when the user closes the box. Never raises.
void AlertMessage(const std::string& caption, const std::string& text);
// Returns mrYes (6), mrNo (7) or mrCancel (2); Cancel is offered only with a cancel caption.
// Never raises: on failure the error is shown and the answer is No.
int AskUser(const std::string& caption, const std::string& text, const std::string& yesCaption,
            const std::string& noCaption, const std::string& cancelCaption, const PictureView& picture = {});
bool AskYesNo(const std::string& caption, const std::string& text);
bool AskVerticalOrHorizontal(const std::string& caption, const std::string& text);
// The same question with Cancel besides: mrYes (Vertical), mrNo (Horizontal) or mrCancel.
int AskVerticalHorizontalOrCancel(const std::string& caption, const std::string& text);
bool AskWithPicture(const std::string& caption, const std::string& text, const PictureView& picture);
int AskYesNoCancel(const std::string& caption, const std::string& text);
