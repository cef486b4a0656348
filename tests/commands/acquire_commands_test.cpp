// File > Acquire through a scripted scanner library, the screen capture with a scripted grab,
// and Paste as new Icon with a scripted clipboard.

#include "commands/acquire_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <functional>

#include "commands/import_handover.h"
#include "commands/main_form_commands.h"
#include "common/app_palette.h"
#include "editor/child_form.h"
#include "editor/ruler.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/commands/command_window.h"
#include "tests/platform/scan_fake.h"

namespace {

// One scripted device per open; the library records what the commands asked of it.
class TFakeScanner : public TScanner {
 public:
  bool installed = true;
  bool dialogAnswer = true;
  bool feeds = false;
  int pages = 1;
  int jamAtPage = -1;        // 0-based page whose transfer jams
  int jamStatus = ssJammed;  // what the broken transfer answers
  bool noDevices = false;
  std::vector<std::string> calls;
  std::function<void()> whileLooking;  // runs while the devices are looked for

  // Each call is recorded before it answers, so the tests can compare the exact order, including
  // calls that end in a refusal.
  bool Reload() override {
    calls.push_back("reload");
    return installed;
  }
  bool Available() override { return installed; }
  std::vector<TScanDeviceInfo> Devices() override {
    calls.push_back("devices");
    // Runs before the empty answer is given, so a test can look at the screen during a search that
    // finds nothing.
    if (whileLooking) whileLooking();
    if (noDevices) return {};
    // The order matters: index 1, the fixture's default choice, is the flatbed, and index 0, the
    // camera, is what a path falls back to when no choice was made.
    return {{"cam:0", "Acme", "Camera", "camera"}, {"flat:1", "Acme", "Flatbed", "flatbed scanner"}};
  }
  std::unique_ptr<TScanSource> Open(const std::string& name) override {
    calls.push_back("open " + name);
    auto device = std::make_unique<TFakeScanSource>();
    for (int i = 0; i < pages; ++i) {
      // Page i is 20 + i wide and 10 high with every sample 40 * i, so the widths 20, 21 and 22
      // tell which page became which document. From i = 7 the sample would wrap round in its byte.
      TFakeFrame f = GreyFrame(20 + i, 10, std::vector<uint8_t>(size_t(20 + i) * 10, uint8_t(40 * i)));
      if (i == jamAtPage) {
        // Set before push_back, which stores a copy of the frame; a later change to f would not
        // reach the device.
        f.FailStatus = jamStatus;
        f.FailAfter = 30;
      }
      device->Frames.push_back(f);
    }
    return device;
  }
  bool SourceDialog(TScanSource&, QWidget*) override {
    calls.push_back("dialog");
    return dialogAnswer;
  }
  bool Feeds(TScanSource&) override { return feeds; }
  int Dpi(TScanSource&) override { return 150; }
};

// A document window, the commands under test and the scripted scanner behind them. Members are
// destroyed in reverse order, so the commands go before the window they refer to. The callbacks
// hold this, so a fixture has to stay where it was built. The tests set the scanner's fields and
// the setting first, run one command, then read the recorded calls, messages and documents.
struct Acquire {
  CommandWindow w;
  // Not owned: it points into the scanner handed to the commands and is valid only while they keep
  // it.
  TFakeScanner* scanner;
  std::unique_ptr<TAcquireCommands> commands;
  std::vector<std::string> messages;
  std::vector<std::string> calls;  // the source list and the captures, in order
  // Index into the offered devices; -1 is a cancelled list.
  int chosenSource = 1;

  Acquire() {
    // The palette is shared by the whole program, so only the first fixture starts it.
    if (!AppPalette()) StartAppPalette();
    auto fake = std::make_unique<TFakeScanner>();
    // Taken before the move below, which leaves fake empty.
    scanner = fake.get();
    commands = std::make_unique<TAcquireCommands>(w.commands, &w.area, std::move(fake));
    // Answers in place of the source list. It notes how many devices were offered, so a test can
    // tell a list that was shown from one that was skipped.
    commands->ChooseSource = [this](const std::vector<TScanDeviceInfo>& devices) {
      calls.push_back("choose of " + std::to_string(devices.size()));
      return chosenSource;
    };
    commands->PlainMessage = [this](const std::string& text) { messages.push_back(text); };
  }
  std::vector<TChildForm*> Documents() { return w.commands.Children(); }
};

}  // namespace

// Runs one scan for each setting and compares the scanner's whole call list. Setting 0 is the
// camera path, which reloads the library before looking for devices; the others go straight to the
// search. All of them open the chosen flatbed, show its dialog and end with one document.
TEST(AcquireCommands, EachSettingTakesItsPathToNewDocuments) {
  struct Case {
    int setting;
    std::vector<std::string> scannerCalls;
  };
  const Case cases[] = {
      {0, {"reload", "devices", "open flat:1", "dialog"}},
      {1, {"devices", "open flat:1", "dialog"}},
      {2, {"devices", "open flat:1", "dialog"}},
      {5, {"devices", "open flat:1", "dialog"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Acquire a;
    a.commands->UseAltTwain = c.setting;
    a.commands->Acquire1Click();
    EXPECT_EQ(a.scanner->calls, c.scannerCalls);
    EXPECT_EQ(a.calls, std::vector<std::string>{"choose of 2"});
    ASSERT_EQ(a.Documents().size(), 1u);
    TChildForm* doc = a.Documents().front();
    EXPECT_EQ(doc->doc.Canvas.Width(), 20);
    // A grey page: one 8-bit sample with a grey map, 256 colours as it is.
    EXPECT_EQ(doc->doc.Images.At(0)->Colors, 256);
    EXPECT_EQ(doc->ColorLabel->text(), "256 colors");
    // The resolution comes from the scanner's Dpi answer, 150, and has to travel through the
    // import to the ruler.
    EXPECT_EQ(doc->RsRuler1->Dpi(), 150);
    EXPECT_TRUE(a.messages.empty());
    // Only the camera path keeps its device open for the next command.
    EXPECT_EQ(a.commands->OpenDevice() != nullptr, c.setting == 0);
  }
}

TEST(AcquireCommands, WithoutTheLibraryOnlyTheCameraPathSpeaks) {
  for (int setting : {0, 1, 2, 5}) {
    SCOPED_TRACE(setting);
    Acquire a;
    a.scanner->installed = false;
    a.commands->UseAltTwain = setting;
    a.commands->Acquire1Click();
    // Setting 0 reports the missing library; the other settings end without a word. In both cases
    // no source list may appear and no document may be made.
    EXPECT_EQ(a.messages,
              setting == 0 ? std::vector<std::string>{"Twain is not installed."} : std::vector<std::string>{});
    EXPECT_TRUE(a.calls.empty());
    EXPECT_TRUE(a.Documents().empty());
  }
}

TEST(AcquireCommands, CancelsEndSilently) {
  {
    // The camera path ends at a cancelled source list.
    Acquire a;
    a.chosenSource = -1;
    a.commands->AcquirefromDigitalCamera1Click();
    // The list stops after the search: no open and no dialog follow the cancelled choice.
    EXPECT_EQ(a.scanner->calls, (std::vector<std::string>{"reload", "devices"}));
    EXPECT_TRUE(a.Documents().empty());
    EXPECT_TRUE(a.messages.empty());
  }
  for (int setting : {0, 1, 2, 5}) {
    // A cancelled source dialog brings no page.
    SCOPED_TRACE(setting);
    Acquire a;
    a.scanner->dialogAnswer = false;
    a.commands->UseAltTwain = setting;
    a.commands->Acquire1Click();
    EXPECT_TRUE(a.Documents().empty());
    EXPECT_TRUE(a.messages.empty());
  }
  {
    // The other paths do not examine the source list's outcome: the first device serves.
    Acquire a;
    a.chosenSource = -1;
    a.commands->UseAltTwain = 1;
    a.commands->Acquire1Click();
    // With -1 left as the choice, the devices are looked up a second time and the first one,
    // cam:0, is opened instead of flat:1.
    EXPECT_EQ(a.scanner->calls, (std::vector<std::string>{"devices", "devices", "open cam:0", "dialog"}));
    EXPECT_EQ(a.Documents().size(), 1u);
  }
}

TEST(AcquireCommands, AFeederRunMakesOneDocumentAPageAndAJamKeepsTheEarlierOnes) {
  Acquire a;
  a.scanner->feeds = true;
  a.scanner->pages = 3;
  // Fixes the first number, so the three captions can be compared literally.
  a.w.commands.UntitledCounter = 1;
  a.commands->AcquirefromDigitalCamera1Click();
  std::vector<TChildForm*> docs = a.Documents();
  ASSERT_EQ(docs.size(), 3u);
  std::vector<int> widths;
  std::vector<QString> captions;
  for (TChildForm* d : docs) {
    widths.push_back(d->doc.Canvas.Width());
    captions.push_back(d->Caption());
  }
  // The widths prove the order as well as the count: page 0 is 20 wide, page 1 is 21 and page 2 is
  // 22.
  EXPECT_EQ(widths, (std::vector<int>{20, 21, 22}));
  EXPECT_EQ(captions, (std::vector<QString>{"Untitled  1", "Untitled  2", "Untitled  3"}));

  Acquire jam;
  jam.scanner->feeds = true;
  jam.scanner->pages = 3;
  // Counted from 0: the first page arrives whole, the second breaks, and the third, though ready
  // in the device, makes no document. The camera path says nothing about it.
  jam.scanner->jamAtPage = 1;
  jam.commands->AcquirefromDigitalCamera1Click();
  EXPECT_EQ(jam.Documents().size(), 1u);
  EXPECT_TRUE(jam.messages.empty());
}

// The scanner paths' source dialog is gone by the time the page fails: the reason is told, in
// the device's own words, and no document is made. A cancelled transfer stays silent.
TEST(AcquireCommands, APageThatFailsWhileReadingIsTold) {
  struct Case {
    int setting;
    int status;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {1, ssIoError, {"The page could not be scanned: Error during device I/O."}},
      {2, ssIoError, {"The page could not be scanned: Error during device I/O."}},
      {5, ssIoError, {"The page could not be scanned: Error during device I/O."}},
      {1, ssJammed, {"The page could not be scanned: Document feeder jammed."}},
      {1, ssCancelled, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setting) + " " + ScanStatusText(c.status));
    Acquire a;
    // The very first page breaks, so there is no earlier page that could leave a document behind.
    a.scanner->jamAtPage = 0;
    a.scanner->jamStatus = c.status;
    a.commands->UseAltTwain = c.setting;
    a.commands->Acquire1Click();
    // A cancelled status gives an empty list here; the other statuses give one message ending in
    // the text for that status.
    EXPECT_EQ(a.messages, c.messages);
    EXPECT_TRUE(a.Documents().empty());
  }
}

TEST(AcquireCommands, TheNextCommandClosesTheCameraPathsDevice) {
  Acquire a;
  a.commands->AcquirefromDigitalCamera1Click();
  ASSERT_TRUE(a.commands->OpenDevice());
  // The cast holds because the scripted Open makes no other kind of source. The pointer must not
  // be used after the next command, which closes the device, so Starts is read first.
  auto* device = static_cast<TFakeScanSource*>(a.commands->OpenDevice());
  EXPECT_EQ(device->Starts, 1);
  a.commands->SelectScanner1Click();
  EXPECT_EQ(a.commands->OpenDevice(), nullptr);
  EXPECT_EQ(a.scanner->calls.back(), "devices");
  EXPECT_EQ(a.Documents().size(), 1u);  // choosing a source scans nothing
}

TEST(AcquireCommands, PagesNeverPassThroughTheClipboard) {
  // A marker: any picture put on the clipboard during a scan would replace this text.
  QApplication::clipboard()->setText("the user's text");
  for (int setting : {0, 1, 2, 5}) {
    Acquire a;
    a.commands->UseAltTwain = setting;
    a.commands->Acquire1Click();
    ASSERT_EQ(a.Documents().size(), 1u);
  }
  EXPECT_EQ(QApplication::clipboard()->text(), "the user's text");
}

TEST(AcquireCommands, ScreenCaptureAndPasteMakeDocumentsOfThePictureAtHand) {
  Acquire a;
  std::vector<TCaptureKind> asked;
  QImage screen(64, 48, QImage::Format_ARGB32);
  screen.fill(QColor(10, 20, 30));
  a.commands->Capture = [&](TCaptureKind kind) {
    asked.push_back(kind);
    // Checked inside the callback, because the cursor is set only while the command runs; after
    // the loop it must be gone again, even after the capture that was called off.
    EXPECT_TRUE(QApplication::overrideCursor());  // the hourglass while the capture runs
    // A null image is how a capture reports that the user called it off.
    return kind == TCaptureKind::Selection ? QImage() : screen;
  };
  for (TCaptureKind kind :
       {TCaptureKind::Desktop, TCaptureKind::ActiveWindow, TCaptureKind::WindowObject, TCaptureKind::Selection})
    a.commands->AcquirefromScreenCapture1Click(kind);
  EXPECT_EQ(asked.size(), 4u);
  EXPECT_FALSE(QApplication::overrideCursor());
  // A called-off capture (the selection) brings no document.
  ASSERT_EQ(a.Documents().size(), 3u);
  // The first document is the desktop capture. Its image has an alpha channel, but every pixel is
  // opaque, so it counts as a 24-bit picture and not as a 32-bit one.
  TChildForm* captured = a.Documents().front();
  EXPECT_EQ(captured->doc.Canvas.Width(), 64);
  EXPECT_EQ(captured->ColorLabel->text(), "16M Colors");

  // The clipboard's picture with alpha has four samples: a 32-bit icon.
  QImage clip(16, 16, QImage::Format_ARGB32);
  clip.fill(QColor(200, 0, 0, 100));
  // Holds clip by reference, so filling it again below changes what the next paste receives.
  a.commands->ClipboardImage = [&] { return clip; };
  a.commands->PasteasnewImage1Click();
  ASSERT_EQ(a.Documents().size(), 4u);
  TChildForm* pasted = a.Documents().back();
  EXPECT_EQ(pasted->doc.Images.At(0)->Colors, 32);
  EXPECT_EQ(pasted->ColorLabel->text(), "32 bit xp");
  // An opaque one after it is 24-bit again: nothing of the earlier picture lingers.
  clip.fill(QColor(0, 200, 0));
  a.commands->PasteasnewImage1Click();
  // 257 is the Colors value of a 24-bit picture, where 32 marked the one with alpha before it.
  EXPECT_EQ(a.Documents().back()->doc.Images.At(0)->Colors, 257);
  // An empty clipboard makes nothing.
  a.commands->ClipboardImage = [] { return QImage(); };
  a.commands->PasteasnewImage1Click();
  // Still three captures and two pastes; the null picture added nothing.
  EXPECT_EQ(a.Documents().size(), 5u);
  EXPECT_FALSE(QApplication::overrideCursor());
}

// Converts a scanned page and a plain image to the import's picture and checks that the facts
// beside the pixels survive. The two resolutions of the page differ, so swapping them would show.
TEST(AcquireCommands, ThePageKeepsItsOwnParameters) {
  TScannedPage page;
  page.Width = 2;
  page.Height = 1;
  page.Pixels = {0xFF000000u, 0xFFFFFFFFu};
  page.BitsPerSample = 1;
  page.SamplesPerPixel = 1;
  page.ColorMap = {0, 0xFFFFFF};
  page.DpiX = 300;
  page.DpiY = 600;
  const TImportPicture p = ImportPictureOf(page);
  EXPECT_EQ(p.Bitmap.Width(), 2);
  EXPECT_EQ(p.BitsPerSample, 1);
  EXPECT_EQ(p.SamplesPerPixel, 1);
  EXPECT_EQ(p.ColorMap, page.ColorMap);
  EXPECT_EQ(p.DpiX, 300);
  EXPECT_EQ(p.DpiY, 600);
  QImage image(3, 3, QImage::Format_RGB32);
  image.fill(Qt::white);
  // 3937 dots a metre times 0.0254 is 99.9998, so the result must be rounded; cutting it off would
  // give 99.
  image.setDotsPerMeterX(3937);  // 100 dpi
  const TImportPicture q = ImportPictureOf(image);
  // This format has no alpha, so three samples are expected, and a picture of that kind carries no
  // colour map.
  EXPECT_EQ(q.SamplesPerPixel, 3);
  EXPECT_EQ(q.DpiX, 100);
  EXPECT_TRUE(q.ColorMap.empty());
}

TEST(AcquireCommands, TheMainWindowsItemsReachTheCommands) {
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  // The document commands come first, because the acquire commands are installed on top of the
  // object returned here.
  TDocumentCommands& commands = InstallDocumentCommands(*form);
  InstallAcquireCommands(*form, commands);
  form->resize(900, 700);
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(form->MenuItem("Acquire1")->shortcut(), QKeySequence("Ctrl+Q"));
  EXPECT_TRUE(form->MenuItem("Acquire1")->isVisible());
  // These two items must exist, since they are looked up by name, but stay hidden; Acquire1 is the
  // visible entry.
  EXPECT_FALSE(form->MenuItem("SelectScanner1")->isVisible());
  EXPECT_FALSE(form->MenuItem("AcquirefromDigitalCamera1")->isVisible());
  for (const char* item : {"CaptureDesktop1", "CaptureActiveWindow1", "CaptureActiveObject1", "CaptureSelection1"}) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(form->MenuItem(item));
    EXPECT_TRUE(form->MenuItem(item)->isEnabled());
  }
  // Paste as new Icon takes the clipboard's picture.
  QImage picture(24, 20, QImage::Format_ARGB32);
  picture.fill(QColor(1, 2, 3));
  QApplication::clipboard()->setImage(picture);
  // Lets events raised by the clipboard change be handled before the menu item is triggered.
  QApplication::processEvents();
  form->MenuItem("PasteasnewImage1")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(form->MDIChildCount(), 1);
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_TRUE(child);
  EXPECT_EQ(child->doc.Canvas.Width(), 24);
  EXPECT_EQ(child->ColorLabel->text(), "16M Colors");
  child->doc.Modified = false;
  delete form;
}

TEST(AcquireCommands, ADesktopCaptureIsOfferedWholeWithThePresetLists) {
  Acquire a;
  QImage desktop(1024, 768, QImage::Format_RGB32);
  desktop.fill(Qt::darkCyan);
  a.commands->Capture = [&](TCaptureKind) { return desktop; };
  // An import window that shows nothing: it copies the picture's size and the preselected list
  // entries into the caller's array, then answers cancel. The array is not owned and must outlive
  // the window.
  struct TSeenImport : TImportWindow {
    int* seen;
    explicit TSeenImport(int* s) : seen(s) {}
    int ShowModal(const TBitmap32& picture) override {
      seen[0] = picture.Width();
      seen[1] = picture.Height();
      seen[2] = SizeIndex;
      seen[3] = Choice.ColorIndex;
      return irCancel;
    }
  };
  int seen[4] = {};
  SetImportWindowFactory([&](QWidget*) { return std::make_unique<TSeenImport>(seen); });
  a.commands->AcquirefromScreenCapture1Click(TCaptureKind::Desktop);
  // The factory is set for the whole program and refers to this test's local array, so it has to
  // be removed before the test returns.
  SetImportWindowFactory(nullptr);
  // In order: width, height, size entry and colour entry. The full 1024 by 768 shows that the
  // desktop was offered uncropped and unscaled.
  EXPECT_EQ(std::vector<int>(seen, seen + 4), (std::vector<int>{1024, 768, 2, 2}));
  EXPECT_TRUE(a.Documents().empty());  // cancelled there
}

// Looking for devices shows a progress window and the hourglass for as long as it takes; with
// no device attached every path says so instead of showing an empty list, and the command ends
// there (the list is not asked for a second time).
TEST(AcquireCommands, NoDeviceIsToldAndTheSearchIsShown) {
  struct Case {
    int setting;
    // A member function pointer lets the same loop drive both scanning and choosing a scanner.
    void (TAcquireCommands::*command)();
    std::vector<std::string> scannerCalls;
  };
  const Case cases[] = {
      {0, &TAcquireCommands::Acquire1Click, {"reload", "devices"}}, {1, &TAcquireCommands::Acquire1Click, {"devices"}},
      {2, &TAcquireCommands::Acquire1Click, {"devices"}},           {5, &TAcquireCommands::Acquire1Click, {"devices"}},
      {1, &TAcquireCommands::SelectScanner1Click, {"devices"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Acquire a;
    ScriptedMessages shown;
    a.scanner->noDevices = true;
    bool busy = false;
    std::vector<std::string> progress;
    // Called from within Devices, while the command is still waiting. Afterwards the cursor is
    // restored, so its state has to be caught here. Only unfinished progress windows count, which
    // proves that the text was up during the search.
    a.scanner->whileLooking = [&] {
      // The pointer is tested first, as there is no override cursor when none has been set.
      busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      for (const auto& p : shown.progress)
        if (!p->finished) progress.insert(progress.end(), p->statuses.begin(), p->statuses.end());
    };
    a.commands->UseAltTwain = c.setting;
    (a.commands.get()->*c.command)();
    EXPECT_TRUE(busy) << "the hourglass while the devices are looked for";
    EXPECT_EQ(progress, std::vector<std::string>{TAcquireCommands::kLookingForDevices});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A single "devices" entry shows that the empty result is final: no second lookup and no open,
    // unlike the path where the user cancelled a filled list.
    EXPECT_EQ(a.scanner->calls, c.scannerCalls);
    EXPECT_TRUE(a.calls.empty()) << "an empty source list was shown";
    EXPECT_EQ(a.messages, std::vector<std::string>{TAcquireCommands::kNoDeviceFound});
    EXPECT_TRUE(a.Documents().empty());
  }
}
