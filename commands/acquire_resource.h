#pragma once
// File > Acquire > "Acquire icon from Resource": the resource window picks a bitmap, cursor or
// icon out of an executable, which opens as a new, modified, untitled document.

#include <functional>

class TDocumentCommands;
class TResForm;
class QWidget;

// show runs the window modally and returns its result (tests script it); null uses exec.
// A cancelled first choice of an executable, or any result but 1, opens nothing.
void AcquireIconFromResource(TDocumentCommands& commands, QWidget* owner,
                             const std::function<int(TResForm&)>& show = nullptr);
