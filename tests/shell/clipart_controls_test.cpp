// The clip-art panel, the picture choosers and the tablet pressure driven offscreen through a
// scripted document host: saving and removing clip-art files, the shared picture history, the
// drop-down's results, "Image Attributes" and the Intensity the pen sets.

#include "shell/clipart_controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDevice>
#include <QPointingDevice>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabletEvent>
#include <QToolButton>
#include <filesystem>

#include "common/merge_image_form.h"
#include "common/stampref_form.h"
#include "formats/clipart_file.h"
#include "paint/form_bitmap.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Halving drops the fraction, so 301 gives 150 and 9 gives 4, and nothing caps the result: 600
// gives 300. Tool 13 follows the pen just when stampUseTablet is set, and for tools 10 and 6 that
// flag changes nothing. No value means that the intensity is to be left alone, unlike a result of
// 0.
TEST(TabletPressure, HalfTheValueForTheToolsThatFollowThePen) {
  struct Case {
    int value, tool;
    bool stampUseTablet;
    std::optional<int> intensity;
  };
  for (const Case& c :
       {Case{511, 0, false, 255}, Case{0, 0, false, 0}, Case{301, 5, false, 150}, Case{100, 12, false, 50},
        Case{9, 14, false, 4}, Case{600, 17, false, 300}, Case{200, 13, true, 100}, Case{200, 13, false, std::nullopt},
        Case{200, 2, false, std::nullopt}, Case{200, 10, true, std::nullopt}, Case{200, 6, true, std::nullopt}})
    EXPECT_EQ(TabletIntensity(c.value, c.tool, c.stampUseTablet), c.intensity) << c.value << " tool " << c.tool;
  struct Pressure {
    double pressure;
    int value;
  };
  // Pressure from 0 to 1 is spread over 0 to 511 and rounded: 0.5 * 511 = 255.5 gives 256. Values
  // outside the range are clamped. NaN needs a rule of its own, because every ordering comparison
  // with it is false; it counts as 0.
  for (const Pressure& p : {Pressure{1.0, 511}, Pressure{0.0, 0}, Pressure{0.5, 256}, Pressure{-1, 0},
                            Pressure{2.0, 511}, Pressure{std::nan(""), 0}})
    EXPECT_EQ(TabletPressureValue(p.pressure), p.value) << p.pressure;
}

// Stands in for the document and for the dialogs. Questions to the user are answered from fields a
// test fills beforehand, where an empty optional means that the user cancelled, and requests are
// recorded for checking. The paint image settings are not overridden, so they go through the base
// class.
class FakeClipartHost : public ClipartHost {
 public:
  bool document = true;
  TBitmap32 stamp;
  std::vector<bool> inFocusSync;
  std::vector<std::pair<int, bool>> stamps;  // width and custom of each stamp handed over
  std::vector<std::string> paintImages;
  std::string caption;
  std::optional<std::string> chosen;
  std::vector<ImageRequest> imageRequests;
  std::optional<std::string> folder;
  std::vector<std::pair<std::string, bool>> folderRequests;
  std::function<int(QWidget&)> form;
  std::vector<bool> syncDuringQuestion;

  bool HasDocument() override { return document; }
  void SetInFocusSync(bool on) override { inFocusSync.push_back(on); }
  TBitmap32 DocumentStamp() override { return stamp; }
  // Keeps just the width, which is enough to tell the pictures apart because the tests give them
  // different sizes.
  void SetDocumentStamp(const TBitmap32& p, bool custom) override { stamps.emplace_back(p.Width(), custom); }
  void LoadPaintImage(const std::string& file) override { paintImages.push_back(file); }
  std::string DocumentCaption() override { return caption; }
  std::optional<std::string> ChooseImage(const ImageRequest& r) override {
    imageRequests.push_back(r);
    return chosen;
  }
  std::optional<std::string> ChooseFolder(const std::string& title, const std::string&, bool own) override {
    folderRequests.emplace_back(title, own);
    return folder;
  }
  // Runs the test's script on the dialog instead of showing it. Without a script the result is 0,
  // the same as QDialog::Rejected, so an unexpected dialog counts as cancelled.
  int RunForm(QWidget& w) override { return form ? form(w) : 0; }
};

class FakeDropDown : public ClipartDropDown {
 public:
  // 2 is Cancel, so a drop-down that a test has not set up changes nothing.
  int result = 2;
  int shown = 0;
  int Popup(QPoint) override {
    ++shown;
    return result;
  }
};

class ClipartControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry::SetUserFile(dir.File("registry.conf"));
    form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
    // Set as soon as the form exists, so that a test that ends early doesn't save settings either.
    form->DontSaveSettings = true;
    controls = form->ClipartControls;
    controls->SetHost(&host);
    form->ClipArtDir = dir.File("clip");
    host.stamp = TBitmap32(48, 48);
    // The alpha is 0x80, neither clear nor opaque, so a save that lost it could not give back an
    // equal picture.
    host.stamp.Clear(0x80102030);
  }
  void TearDown() override {
    // The controls belong to the form, and the pointer to them is of no use after the reset, so
    // the host has to be detached first.
    controls->SetHost(nullptr);
    form.reset();
    Registry::SetUserFile(dir.File("unused.conf"));
  }
  // A clip-art file of a w x h picture in colour c (alpha from c).
  std::string ClipFile(const std::string& name, int w, int h, TColor32 c) {
    TBitmap32 p(w, h);
    p.Clear(c);
    // The folder is not made in SetUp, so tests that need it missing can rely on that until they
    // call this helper.
    fs::create_directories(form->ClipArtDir);
    const std::string file = form->ClipArtDir + "/" + name;
    SaveClipartFile(file, p);
    return file;
  }
  std::vector<std::string> Items(QComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
  }
  TempDir dir;
  ScriptedMessages messages;
  FakeClipartHost host;
  std::unique_ptr<TMainForm> form;
  TClipartControls* controls = nullptr;
};

// The name alone decides: all three files are written as clip art, yet the one ending in .txt is
// left out, while .BMP counts as .bmp. Sorting is by character code, so "B.BMP" comes before
// "a.bmp".
TEST_F(ClipartControlsTest, TheListHoldsTheBitmapsOfTheClipartFolder) {
  const std::string a = ClipFile("a.bmp", 4, 4, 0xFF000000);
  const std::string b = ClipFile("B.BMP", 4, 4, 0xFF000000);
  ClipFile("c.png.txt", 4, 4, 0xFF000000);
  controls->loadclipart();
  EXPECT_EQ(Items(form->listbox1), (std::vector<std::string>{b, a}));
  EXPECT_EQ(form->listbox1->currentIndex(), 0);
  // A folder that does not exist empties the list instead of leaving the former names in it.
  form->ClipArtDir = dir.File("none");
  controls->loadclipart();
  EXPECT_EQ(form->listbox1->count(), 0);
}

TEST_F(ClipartControlsTest, SavingWritesTheStampIntoTheUsersFolderMadeWhenMissing) {
  form->ClipArtDir = dir.File("user/clip art");
  form->listbox1->clear();
  // The answer is put in place before the click, because the handler asks its question and goes on
  // within the same call.
  messages.Answer(mrYes);
  controls->MFSpeedButton1Click();
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].caption, "Add Brush");
  EXPECT_EQ(messages.questions[0].text, "Are you sure you want to add this brush to the brush list?");
  // The mark goes on once and off once, so it is not left standing after the save.
  EXPECT_EQ(host.inFocusSync, (std::vector<bool>{true, false}));
  ASSERT_EQ(form->listbox1->count(), 1);
  EXPECT_EQ(form->listbox1->currentIndex(), 0);
  const std::string file = form->listbox1->itemText(0).toStdString();
  EXPECT_EQ(fs::path(file).parent_path(), fs::path(form->ClipArtDir));
  TBitmap stored;
  stored.LoadFromFile(file);
  // The stamp is 48 wide and the file 96, with 24-bit pixels that have no room for alpha. Loading
  // the file must still give a picture equal to the stamp.
  EXPECT_EQ(stored.Width(), 96);
  EXPECT_EQ(stored.Height(), 48);
  EXPECT_EQ(stored.PixelFormat(), pf24bit);
  EXPECT_TRUE(LoadClipartFile(file).EqualsBitmap(&host.stamp));
  EXPECT_TRUE(messages.alerts.empty());
}

TEST_F(ClipartControlsTest, ASaveThatFailsIsShownAndAddsNothing) {
  // A plain file in the place of a parent folder makes creating "plain/clip" fail whatever rights
  // the test runs with.
  WriteText(dir.File("plain"), "a file where the folder would be");
  struct Case {
    const char* name;
    std::string folder;
    bool document;
    bool emptyStamp;
    int answer;
    bool alert;
  };
  // Failures the user has to know of, a folder that can't be made and an empty stamp, raise an
  // alert. Answering no or having no document ends quietly. In all four cases the list and the
  // folder stay empty.
  for (const Case& c : {Case{"folder cannot be made", dir.File("plain/clip"), true, false, mrYes, true},
                        Case{"nothing to save", dir.File("clip"), true, true, mrYes, true},
                        Case{"answered no", dir.File("clip"), true, false, mrNo, false},
                        Case{"no document", dir.File("clip"), false, false, mrYes, false}}) {
    SCOPED_TRACE(c.name);
    form->ClipArtDir = c.folder;
    form->listbox1->clear();
    host.document = c.document;
    host.stamp = c.emptyStamp ? TBitmap32() : TBitmap32(8, 8);
    // The messages object lives through the whole loop, so alerts from the case before would
    // otherwise count for this one.
    messages.alerts.clear();
    messages.Answer(c.answer);
    controls->MFSpeedButton1Click();
    EXPECT_EQ(form->listbox1->count(), 0);
    EXPECT_EQ(!messages.alerts.empty(), c.alert);
    EXPECT_TRUE(ClipartFilesIn(c.folder).empty());
  }
}

TEST_F(ClipartControlsTest, RemovingTheLastFileEmptiesTheListAndDisablesRemoveAtTheNextToolChange) {
  const std::string file = ClipFile("only.bmp", 6, 5, 0xFF00FF00);
  controls->loadclipart();
  // Makes the file the current clip art, which is where the question's picture width of 6 comes
  // from.
  controls->listbox1Click();
  controls->ApplyToolChange();
  EXPECT_TRUE(controls->MFSpeedButton2->isEnabled());
  messages.Answer(mrYes);
  controls->MFSpeedButton2Click();
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].caption, "Delete Brush");
  EXPECT_EQ(messages.questions[0].text, "Are you sure you want to delete this brush?");
  EXPECT_EQ(messages.questions[0].pictureWidth, 6);  // the current clip art beside the question
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(form->listbox1->count(), 0);
  // Deleting does not touch the button. Its state is worked out in ApplyToolChange, so it stays
  // enabled with an empty list until that runs.
  EXPECT_TRUE(controls->MFSpeedButton2->isEnabled());
  controls->ApplyToolChange();
  EXPECT_FALSE(controls->MFSpeedButton2->isEnabled());
}

TEST_F(ClipartControlsTest, RemovingAnsweredNoKeepsTheFile) {
  const std::string file = ClipFile("keep.bmp", 4, 4, 0xFF00FF00);
  controls->loadclipart();
  // Removing asks its question even with no document open; just the picture beside it is missing.
  host.document = false;
  messages.Answer(mrNo);
  controls->MFSpeedButton2Click();
  EXPECT_EQ(messages.questions.at(0).pictureWidth, 0);  // no document, no picture
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(form->listbox1->count(), 1);
}

TEST_F(ClipartControlsTest, ChoosingAClipartFileMakesItTheStamp) {
  ClipFile("a.bmp", 10, 7, 0x40FF0000);
  controls->loadclipart();
  // Two small pictures of the same size, with StampImageIndex on the second, so the widths show
  // afterwards which entry was replaced: 10 for the chosen one, 3 for the other.
  form->Bitmap32List2.clear();
  form->Bitmap32List2.push_back({TBitmap32(3, 3), 0});
  form->Bitmap32List2.push_back({TBitmap32(3, 3), 1});
  form->StampImageIndex = 1;
  controls->listbox1Click();
  EXPECT_EQ(controls->StampLayer.Width(), 10);
  EXPECT_EQ(controls->StampLayer.Pixel(0, 0), 0x40FF0000u);
  EXPECT_TRUE(controls->StampLayerShown);
  EXPECT_EQ(form->Bitmap32List2[1].Bitmap.Width(), 10);
  EXPECT_EQ(form->Bitmap32List2[0].Bitmap.Width(), 3);
  // One stamp reached the document, marked as custom. The failed load further down must leave
  // StampLayer at the same width of 10.
  EXPECT_EQ(host.stamps, (std::vector<std::pair<int, bool>>{{10, true}}));
  // A damaged file is reported and changes nothing.
  WriteText(form->ClipArtDir + "/broken.bmp", "BM but not really");
  form->listbox1->addItem(QString::fromStdString(form->ClipArtDir + "/broken.bmp"));
  form->listbox1->setCurrentIndex(1);
  controls->listbox1Click();
  // A single alert shows that moving the list's index by code loads nothing; the click handler
  // does.
  EXPECT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(controls->StampLayer.Width(), 10);
}

TEST_F(ClipartControlsTest, TheDropDownWaitsForItsWindowThenChangesFolderOrSettings) {
  EXPECT_FALSE(controls->SpeedButton40->isEnabled());
  FakeDropDown drop;
  controls->SetDropDown(&drop);
  EXPECT_TRUE(controls->SpeedButton40->isEnabled());

  // 3: a new folder, through the own selector or the skinned dialog as the style says.
  const std::string other = dir.File("other");
  fs::create_directories(other);
  TBitmap32 p(2, 2);
  SaveClipartFile(other + "/x.bmp", p);
  drop.result = 3;
  host.folder = other;
  // UseMFStyle is passed on as the flag for the own selector. Both passes return the same folder,
  // so the list ends up the same either way.
  for (bool mf : {true, false}) {
    form->UseMFStyle = mf;
    controls->SpeedButton40Click();
    EXPECT_EQ(host.folderRequests.back(), std::make_pair(std::string("Select a New ClipArt Directory"), mf));
  }
  EXPECT_EQ(form->ClipArtDir, other);
  EXPECT_EQ(Items(form->listbox1), (std::vector<std::string>{other + "/x.bmp"}));

  // 4: the stamp settings with the six values, read back on OK only.
  drop.result = 4;
  form->StampFlowRate = 7;
  form->StampSelectMode = 1;
  form->StampUseTablet = false;
  std::vector<MainWindowServices::StampSettings> shown;
  // The script changes the dialog before rejecting it, so the unchanged values afterwards prove
  // that the edits were dropped and not just absent.
  host.form = [&](QWidget& w) {
    auto& f = dynamic_cast<TStamprefForm&>(w);
    shown.push_back(f.Values());
    f.Trackbar1->setValue(20);
    f.CheckBox2->setChecked(true);
    return int(QDialog::Rejected);
  };
  controls->SpeedButton40Click();
  EXPECT_EQ(form->StampFlowRate, 7);
  EXPECT_FALSE(form->StampWhileIdle);
  host.form = [&](QWidget& w) {
    auto& f = dynamic_cast<TStamprefForm&>(w);
    f.Trackbar1->setValue(20);
    f.CheckBox2->setChecked(true);
    return int(QDialog::Accepted);
  };
  controls->SpeedButton40Click();
  // The second script records nothing, so this one entry holds what the dialog was first given.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].FlowRate, 7);
  EXPECT_EQ(shown[0].SelectMode, 1);
  EXPECT_EQ(form->StampFlowRate, 20);
  // Not touched in the dialog, so it has to come back as it went in.
  EXPECT_EQ(form->StampSelectMode, 1);
  EXPECT_TRUE(form->StampWhileIdle);

  // 1 (the library images were chosen) and Cancel ask nothing further.
  const size_t folders = host.folderRequests.size();
  for (int r : {1, 2}) {
    drop.result = r;
    controls->SpeedButton40Click();
  }
  EXPECT_EQ(host.folderRequests.size(), folders);
  // Two folder choices, two settings dialogs and the two results that do nothing: the drop-down
  // was shown for each click.
  EXPECT_EQ(drop.shown, 6);
}

TEST_F(ClipartControlsTest, ThePreviewAsksForANewFolderWithTheOwnSelector) {
  // An empty answer is a cancelled selector, after which the folder must stay as it was.
  host.folder.reset();
  const std::string before = form->ClipArtDir;
  controls->PaintBox1Click();
  EXPECT_EQ(host.folderRequests.at(0), std::make_pair(std::string("Select a New ClipArt Directory"), true));
  EXPECT_EQ(form->ClipArtDir, before);
}

TEST_F(ClipartControlsTest, ASixthPictureDropsTheOldestOfBothLists) {
  // The limit counts pictures without the fixed first line, so a full list has six items.
  form->MaxMru = 5;
  QComboBox* edit2 = form->OptionPanels->edit2;
  QComboBox* edit3 = form->OptionPanels->edit3;
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) {
    files.push_back(dir.File("p" + std::to_string(i) + ".bmp"));
    // The choosers test whether the file exists, so the files must be there, but any content will
    // do because the fake host does not decode them.
    WriteText(files.back(), "x");
  }
  for (QComboBox* box : {edit2, edit3}) {
    box->clear();
    box->addItem("Use current image");
    // Added from 4 down to 0, so the newest comes first. Choosing picture 5 puts it right below
    // the fixed line and pushes picture 0 off the end.
    for (int i = 4; i >= 0; --i) box->addItem(QString::fromStdString(files[size_t(i)]));
  }
  host.chosen = files[5];
  controls->ImageBrowseButtonClick();
  const std::vector<std::string> expected{"Use current image", files[5], files[4], files[3], files[2], files[1]};
  EXPECT_EQ(Items(edit2), expected);
  EXPECT_EQ(Items(edit3), expected);
  EXPECT_EQ(edit2->currentIndex(), 1);
  // Both lists change, yet the picture must not be loaded a second time on account of the other
  // list.
  EXPECT_EQ(host.paintImages, (std::vector<std::string>{files[5]}));  // loaded once
  EXPECT_EQ(form->ImageDir, dir.Path());
  ASSERT_EQ(host.imageRequests.size(), 1u);
  EXPECT_EQ(host.imageRequests[0].Title, "Select an Icon");

  // The fill picture goes into both lists too but loads nothing.
  host.chosen = files[0];
  controls->SpeedButton27Click();
  EXPECT_EQ(Items(edit3)[1], files[0]);
  EXPECT_EQ(Items(edit2)[1], files[0]);
  EXPECT_EQ(edit3->currentIndex(), 1);
  EXPECT_EQ(host.paintImages.size(), 1u);
}

TEST_F(ClipartControlsTest, ChoosersTakeTheFiltersOfTheirStyle) {
  for (bool mf : {true, false}) {
    form->UseMFStyle = mf;
    // The user cancels, so just the request is of interest and the lists stay unchanged.
    host.chosen.reset();
    controls->ImageBrowseButtonClick();
    const ClipartHost::ImageRequest& r = host.imageRequests.back();
    EXPECT_EQ(r.OwnSelector, mf);
    EXPECT_EQ(r.InitialDir, form->ImageDir);
    // Both filters are filled in for either style, and OwnSelector tells the host which to use.
    // The own selector's patterns are parted by spaces, the other's by semicolons. Comparing rfind
    // at position 0 with 0 tests how the text starts.
    EXPECT_EQ(r.SelectorFilter.rfind("Tessarine files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;", 0), 0u);
    EXPECT_EQ(r.PictureFilter.rfind("Image files|*.BMP;*.PCX;*.PNG;", 0), 0u);
    EXPECT_NE(r.PictureFilter.find("|Animation files (AVI,GIF)|*.AVI;*.GIF|All files (*.*)|*.*"), std::string::npos);
  }
}

TEST_F(ClipartControlsTest, AMissingPictureIsReportedAndChangesNothing) {
  QComboBox* edit2 = form->OptionPanels->edit2;
  const std::vector<std::string> before = Items(edit2);
  // The chooser can return a name with no file behind it, so the handler has to check before it
  // touches the lists or the document.
  host.chosen = dir.File("gone.png");
  controls->ImageBrowseButtonClick();
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Error");
  EXPECT_EQ(messages.alerts[0].text, "Unable to open file " + dir.File("gone.png"));
  EXPECT_EQ(Items(edit2), before);
  EXPECT_TRUE(host.paintImages.empty());
}

TEST_F(ClipartControlsTest, ATypedNameThatIsNoFileFallsBackToTheDocumentsOwn) {
  const std::string own = dir.File("own.png");
  WriteText(own, "x");
  host.caption = own;
  QComboBox* edit2 = form->OptionPanels->edit2;
  // Setting the text is enough to start the handler through the box's signal. The handler then
  // puts the document's caption in the box, and as that names a real file, it is loaded.
  edit2->setEditText("no such picture");
  EXPECT_EQ(edit2->currentText().toStdString(), own);
  EXPECT_EQ(host.paintImages.back(), own);
  // With no document there is no name to fall back to, so the typed text stays and nothing is
  // loaded.
  host.document = false;
  host.paintImages.clear();
  edit2->setEditText("still nothing");
  EXPECT_EQ(edit2->currentText(), "still nothing");
  EXPECT_TRUE(host.paintImages.empty());
}

TEST_F(ClipartControlsTest, ImageAttributesShowAndReadBackTheSettings) {
  // In order: mode, start point x and y, emboss, tint and blend. The values differ from one
  // another, so a mix-up of two numbers would show.
  host.SetPaintImage({3, 12, 34, true, false, 70});
  PaintImageSettings shown;
  host.form = [&](QWidget& w) {
    auto& f = dynamic_cast<TmergeImageForm&>(w);
    // The mode is the radio button's number less one: RadioButton4 shows mode 3, and picking
    // RadioButton2 below gives mode 1.
    shown.Mode = f.RadioButton4->isChecked() ? 3 : -1;
    shown.StartX = f.SpinEdit1->value();
    shown.StartY = f.SpinEdit2->value();
    shown.Emboss = f.CheckBox1->isChecked();
    shown.Tint = f.CheckBox2->isChecked();
    shown.Blend = f.TrackBar1->value();
    f.SpinEdit1->setValue(5);  // (a new start point picks the start-point layout by itself)
    // Has to follow the change of the start point, which would otherwise switch the layout away
    // from this choice.
    f.RadioButton2->setChecked(true);
    f.CheckBox2->setChecked(true);
    return int(QDialog::Accepted);
  };
  form->OptionPanels->edit2->setEditText("");
  // Changing the text can load a picture by itself, so the record is emptied before the button is
  // tried.
  host.paintImages.clear();
  controls->SpeedButton28Click();  // the fill's button loads no picture
  EXPECT_EQ(shown.Mode, 3);
  EXPECT_EQ(shown.StartX, 12);
  EXPECT_EQ(shown.StartY, 34);
  EXPECT_TRUE(shown.Emboss);
  EXPECT_FALSE(shown.Tint);
  EXPECT_EQ(shown.Blend, 70);
  const PaintImageSettings now = host.PaintImage();
  EXPECT_EQ(now.Mode, 1);
  EXPECT_EQ(now.StartX, 5);
  EXPECT_TRUE(now.Tint);
  EXPECT_TRUE(host.paintImages.empty());
  // The same script accepts again, but this button also loads the picture, once, even though the
  // box's text was cleared.
  controls->ImageAdvBtnClick();
  EXPECT_EQ(host.paintImages.size(), 1u);
  // Cancel keeps the settings.
  host.form = [](QWidget& w) {
    dynamic_cast<TmergeImageForm&>(w).RadioButton3->setChecked(true);
    return int(QDialog::Rejected);
  };
  controls->ImageAdvBtnClick();
  // Still 1, where accepting RadioButton3 would have made it 2.
  EXPECT_EQ(host.PaintImage().Mode, 1);
}

TEST_F(ClipartControlsTest, ThePensPressureSetsTheIntensity) {
  QSlider* intensity = form->OptionPanels->trackbar5;
  const auto press = [&](double pressure) {
    QTabletEvent e(QEvent::TabletPress, QPointingDevice::primaryPointingDevice(), QPointF(5, 5), QPointF(5, 5),
                   pressure, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
    // sendEvent delivers the event before it returns, so the slider can be checked at once and the
    // event may live on the stack.
    QApplication::sendEvent(form.get(), &e);
  };
  form->OptionPanels->Tool = 0;
  press(1.0);
  EXPECT_EQ(intensity->value(), 255);
  press(0.25);
  // 0.25 * 511 = 127.75 rounds to 128, and half of that is 64.
  EXPECT_EQ(intensity->value(), 64);
  // The clip-art tool follows the pen only when told to, and never down to 0.
  form->OptionPanels->Tool = 13;
  form->StampUseTablet = false;
  press(0.5);
  // Pressure 0.5 would have given 128, so 64 means that the pen was ignored.
  EXPECT_EQ(intensity->value(), 64);
  form->StampUseTablet = true;
  // The form and the option panels each hold this flag, and the test sets both so that they agree.
  form->OptionPanels->StampUseTablet = true;
  press(0.0);
  // Halving gives 0 here, but for this tool the slider is held at 1. As it stood at 64 before, the
  // value also shows that the pen was followed.
  EXPECT_EQ(intensity->value(), 1);
}

}  // namespace
