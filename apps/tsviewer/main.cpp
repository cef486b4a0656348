// The collection viewer: shows the collection appended to its own program file.
#include <QApplication>
#include <cstdlib>

#include "common/dialog_message_service.h"
#include "paint/freetype_text.h"
#include "platform/folders.h"
#include "viewer/viewer_form.h"
#include "viewer/viewer_skin.h"
#include "viewer/viewer_test_hook.h"

#ifndef TSVIEWER_SECOND_SKIN
#define TSVIEWER_SECOND_SKIN 0
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallFreeTypeText();
  const ViewerSkinVariant variant = TSVIEWER_SECOND_SKIN ? SecondSkinVariant() : DefaultSkinVariant();
  ViewerSkin skin = LoadViewerSkin(":/skin", variant);
  ApplyViewerSkin(skin);

  // The collection lies behind the program itself; the kernel tells us where that is.
  const std::string self = ProgramFile();

  // Test hook: with TSVIEWER_TEST_DUMP set to a folder, the viewer records its messages,
  // shows every entry once, writes what it showed into that folder and ends.
  const char* dump = std::getenv("TSVIEWER_TEST_DUMP");
  if (dump && *dump) {
    RecordingMessages recorder(std::string(dump) + "/alerts.txt");
    TForm1 form(self, skin);
    form.show();
    app.processEvents();
    return DumpViewerForTests(form, QString::fromUtf8(dump));
  }

  DialogMessageService messages;
  messages.CreateAlertDialog();
  SetMessageService(&messages);
  TForm1 form(self, skin);
  form.show();
  const int result = app.exec();
  SetMessageService(nullptr);
  return result;
}
