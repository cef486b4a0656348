// Animations in the main window: playback on the main timer's ticks, and the "Avi speed"
// dialog whose values reach the video stream a file checker reads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "commands/document_commands.h"
#include "commands/formats_bridge.h"
#include "commands/image_file_registration.h"
#include "commands/image_save.h"
#include "commands/main_form_commands.h"
#include "commands/save_dialogs.h"
#include "common/balloon.h"
#include "editor/animation_timing.h"
#include "editor/child_form.h"
#include "editor/enlarge_form.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "shell/settings.h"
#include "tests/support/test_support.h"

namespace {

// Three 16 x 16 frames with delays 6, 10 and 0, written as an animated cursor.
std::string WriteAnimation(const TempDir& dir) {
  Document made;
  made.DocKind = dkAnimation;
  const int delays[] = {6, 10, 0};
  for (int i = 0; i < 3; ++i) {
    // Opaque frames whose low colour bytes are 0, 60 and 120, so no two frames look alike.
    tMultiRec& f = made.AddImage(16, 16, 32);
    f.Image.Clear(0xFF000000u | uint32_t(60 * i));
    f.Delay = delays[i];
  }
  // The file lies in the caller's directory, so that TempDir has to outlive every use of the
  // returned path.
  const std::string file = dir.File("walk.ani");
  WriteDocumentFile(made, file);
  return file;
}

}  // namespace

// Timer1Timer is called directly instead of waiting for real time, so each step can be checked
// exactly: the frame now on the canvas and the interval set for the following tick.
TEST(AnimationPlayback, MainTimerTicksStepThePlayingDocument) {
  TempDir dir;
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->resize(1000, 760);
  form->show();
  QApplication::processEvents();
  form->OpenImageFile(WriteAnimation(dir), std::vector<int>(901, -1));
  QApplication::processEvents();
  // The cast gives null when no document opened or the active one is of another kind; the
  // assertion then stops the test before the pointer is used.
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.ImageCount(), 3);
  EXPECT_FALSE(child->AniPanel->isHidden());

  child->VcrPlayClick();
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_EQ(form->Timer1->interval(), 100);
  // Each tick shows the next frame for its own delay; after the last comes the first.
  const int shown[] = {1, 2, 0, 1};
  // A delay counts sixtieths of a second and the timer counts milliseconds, rounded down: 10 gives
  // 10 * 1000 / 60 = 166 and 6 gives 100. A delay of 0 becomes 1, so the timer still runs. The
  // order follows the frames shown: 1, 2, 0, 1.
  const int interval[] = {166, 1, 100, 166};
  for (int i = 0; i < 4; ++i) {
    form->Timer1Timer();
    EXPECT_EQ(child->doc.CurrentIndex(), shown[i]);
    EXPECT_EQ(form->Timer1->interval(), interval[i]);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_FALSE(form->ToolButton(5)->isEnabled()) << "no undo across frames";
  }
  child->vcrstopClick();
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_FALSE(child->AnimationPlaying());
  // A stopped document is not stepped by a tick.
  form->Timer1Timer();
  // Still the frame that the fourth tick left on show.
  EXPECT_EQ(child->doc.CurrentIndex(), 1);

  child->doc.Modified = false;
  form->MDIArea()->closeAllSubWindows();
  QApplication::processEvents();
  delete form;
  QApplication::processEvents();
}

TEST(AviSpeed, DialogControls) {
  Tavispeedform f;
  EXPECT_EQ(f.windowTitle().toStdString(), "Avi speed");
  // Both boxes start at 1, which keeps a zero out of either half of the frames per second
  // fraction. The value 100 belongs to the bare form; asked through the save host, as in the next
  // test, the dialog opens with 10 and 1.
  for (QSpinBox* s : {f.SpinEdit1, f.SpinEdit2}) {
    EXPECT_EQ(s->minimum(), 1);
    EXPECT_EQ(s->maximum(), 999999);
    EXPECT_EQ(s->value(), 100);
  }
  EXPECT_EQ(f.Prompt->Caption().toStdString(),
            "Since Avi files only contain one delay rate for the entire animation, the \"Delay\" field of each "
            "individual frame is ignored.  Enter the \"frames per second\" for the Avi in the fields provided above.");
  // Comparing the whole list, not just looking for OK, also shows that the dialog has no Cancel
  // button.
  QStringList buttons;
  for (QPushButton* b : f.findChildren<QPushButton*>()) buttons << b->text();
  EXPECT_EQ(buttons, QStringList{"OK"});
}

TEST(AviSpeed, TheAnsweredRateReachesTheWrittenStream) {
  TempDir dir;
  ScriptedMessages messages;
  messages.defaultAnswer = mrNo;  // uncompressed frames
  EditorHost host;
  // The host is a local that is registered by address, so it is unregistered at the end of the
  // test, after the form is gone.
  SetEditorHost(&host);
  auto* form = new TChildForm();
  form->doc.DocKind = dkAnimation;
  for (int i = 0; i < 4; ++i) form->doc.AddImage(16, 16, 257).Image.Clear(0xFF000000u | uint32_t(i * 50));
  form->ShowDocument(0);
  int startFrames = 0, startSeconds = 0;
  // The runner takes the place of the user. It notes the offered values before overwriting them,
  // and it holds references to this test's locals, so it is taken out again once the file is
  // written.
  SetAviSpeedFormRunner([&](Tavispeedform& f) {
    startFrames = f.SpinEdit1->value();
    startSeconds = f.SpinEdit2->value();
    f.SpinEdit1->setValue(7);
    f.SpinEdit2->setValue(3);
    f.reject();  // however the dialog closes, the values are taken
  });
  TWindowSaveHost saveHost(*form, [](const std::string&) {});
  MainSettings settings;
  TImageSave saver(form->doc, settings, &saveHost);
  const std::string file = dir.File("clip.avi");
  ASSERT_TRUE(saver.WriteAviFile(file));
  SetAviSpeedFormRunner(nullptr);
  EXPECT_EQ(startFrames, 10);
  EXPECT_EQ(startSeconds, 1);
  // The video stream header as an independent walker reads it: rate 7 per scale 3.
  std::string out;
  // The walker starts at 12, past the RIFF tag, the size and the form type. A LIST is entered
  // after its own 12 bytes, other chunks have 8 bytes of header, and an odd size is followed by a
  // pad byte. In the stream header the scale lies at offset 20 and the rate at 24. A failed Python
  // assertion gives a non-zero exit code.
  ASSERT_EQ(RunCommand("/usr/bin/python3 - '" + file +
                           "' <<'PY'\n"
                           "import struct, sys\n"
                           "data = open(sys.argv[1], 'rb').read()\n"
                           "assert data[:4] == b'RIFF' and data[8:12] == b'AVI '\n"
                           "def walk(start, end):\n"
                           "    at = start\n"
                           "    while at + 8 <= end:\n"
                           "        cid, size = struct.unpack('<4sI', data[at:at + 8])\n"
                           "        if cid == b'LIST':\n"
                           "            yield from walk(at + 12, at + 8 + size)\n"
                           "        else:\n"
                           "            yield cid, data[at + 8:at + 8 + size]\n"
                           "        at += 8 + size + (size & 1)\n"
                           "for cid, body in walk(12, len(data)):\n"
                           "    if cid == b'strh' and body[:4] == b'vids':\n"
                           "        scale, rate = struct.unpack('<II', body[20:28])\n"
                           "        print(rate, scale)\n"
                           "PY",
                       &out),
            0);
  // One line is printed per video stream, so the match also shows that there is exactly one. 7 / 3
  // is about 2.33 frames per second.
  EXPECT_EQ(out, "7 3\n");
  form->doc.Modified = false;
  delete form;
  SetEditorHost(nullptr);
}

// Pictures for a look by eye (tests/editor/screenshot_frames.sh): an animation's window with its
// bar, the "Change Delay" and "Avi speed" dialogs, and the canvas size dialog as it comes.
TEST(AnimationScreenshots, BarChangeDelayAviSpeedAndCanvasSize) {
  TempDir temp;
  // An unset and an empty variable are treated alike: the pictures then go to the test's own
  // temporary directory.
  const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
  const QString dir = wanted && *wanted ? QString(wanted) : QString::fromStdString(temp.File("shots"));
  QDir().mkpath(dir);
  ScriptedMessages messages;
  EditorHost host;
  SetEditorHost(&host);
  auto* form = new TChildForm();
  form->doc.DocKind = dkAnimation;
  const TColor32 colours[] = {0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFF00u};
  for (TColor32 c : colours) form->doc.AddImage(32, 32, 32).Image.Clear(c);
  form->ShowDocument(1);
  form->resize(560, 420);
  form->show();
  QApplication::processEvents();
  EXPECT_TRUE(form->grab().save(dir + "/animation_bar.png"));

  // The picture is taken while the runner holds the dialog, and the Rejected answer ends the click
  // as a cancel.
  SetEnlargeFormRunner([&](TEnlargeForm& f) {
    EXPECT_TRUE(f.grab().save(dir + "/change_delay.png"));
    return int(QDialog::Rejected);
  });
  form->Label19Click();
  SetEnlargeFormRunner(nullptr);
  // Unlike the runner above, this one returns nothing, since the speed dialog's values count
  // however it closes.
  SetAviSpeedFormRunner([&](Tavispeedform& f) {
    f.SpinEdit1->setValue(10);
    EXPECT_TRUE(f.grab().save(dir + "/avi_speed.png"));
  });
  TWindowSaveHost saveHost(*form, [](const std::string&) {});
  int frames = 0, seconds = 0;
  // Asked directly, with no file being written; the two results are not looked at.
  saveHost.AskAviSpeed(frames, seconds);
  SetAviSpeedFormRunner(nullptr);
  // Built without any command to set it up, so the picture shows the form as its constructor
  // leaves it.
  TEnlargeForm canvas;
  EXPECT_TRUE(canvas.grab().save(dir + "/enlarge_canvas.png"));
  form->doc.Modified = false;
  delete form;
  SetEditorHost(nullptr);
}
