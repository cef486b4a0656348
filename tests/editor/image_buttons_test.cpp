// The document window's image buttons: Add, Delete, Duplicate and Send, through the window's
// handlers with scripted dialogs and messages and stand-ins for the main window's commands.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

#include "common/dup_form.h"
#include "common/new_icon_form.h"
#include "editor/add_frame_form.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/editor_host.h"
#include "editor/image_command_links.h"
#include "editor/img_view32.h"
#include "formats/ico_format.h"
#include "platform/messages.h"
#include "tests/support/event_wait.h"
#include "tests/support/test_support.h"

namespace {

// The main window's side, recorded.
struct FakeLinks : TImageCommandLinks {
  std::vector<std::string> depthRuns;
  std::vector<std::string> files;
  int duplicates = 0;
  int dialogs = 0;
  bool dialogOk = true;
  bool DepthCommandAvailable(const std::string&) const override { return true; }
  void RunDepthCommand(TChildForm&, const std::string& item) override { depthRuns.push_back(item); }
  bool CanDuplicateIcon() const override { return true; }
  void DuplicateIcon(TChildForm&) override { ++duplicates; }
  bool CanRunBackgroundDialog() const override { return true; }
  bool RunBackgroundDialog(TChildForm&, TBackgroundLayout&) override {
    ++dialogs;
    return dialogOk;  // the layers left where they started
  }
  std::vector<std::string> ChooseIconFiles(TChildForm&, bool) override { return files; }
};

// Document windows in one work area, with the links, the host and scripted messages.
struct Windows {
  EditorHost host;
  FakeLinks links;
  ScriptedMessages messages;
  QMdiArea area;
  Windows() {
    SetEditorHost(&host);
    SetImageCommandLinks(&links);
    area.resize(900, 700);
    area.show();
  }
  ~Windows() {
    SetDocumentDialogRunner(nullptr);
    for (QMdiSubWindow* sub : area.subWindowList()) {
      if (auto* f = qobject_cast<TChildForm*>(sub->widget())) f->doc.Modified = false;
      sub->close();
    }
    QApplication::processEvents();
    SetImageCommandLinks(nullptr);
    SetEditorHost(nullptr);
  }
  // A window of `kind` named `name` with one image per size, each filled with `fill`.
  TChildForm* Open(const QString& name, TDocKind kind, std::vector<int> sizes, int colors = 16,
                   TColor32 fill = 0xFF808080u) {
    auto* form = new TChildForm();
    form->doc.DocKind = kind;
    for (int side : sizes) form->doc.AddImage(side, side, colors).Image.Clear(fill);
    form->SetCaption(name);
    area.addSubWindow(form)->show();
    form->ShowDocument(0);
    return form;
  }
};

}  // namespace

TEST(ImageButtons, DeleteAsksByKindAndRefusesTheLastImage) {
  Windows w;
  TChildForm* anim = w.Open("/tmp/spin.ani", dkAnimation, {32, 32, 32});
  anim->LoadImageIntoCanvas(2);
  w.messages.Answer(mrYes);
  anim->SpeedButton5Click();
  ASSERT_EQ(w.messages.questions.size(), 1u);
  EXPECT_EQ(w.messages.questions[0].caption, "Delete Frame");
  EXPECT_EQ(w.messages.questions[0].text, "Delete frame 3 from /tmp/spin.ani");
  EXPECT_EQ(anim->doc.ImageCount(), 2);
  EXPECT_EQ(anim->doc.CurrentIndex(), 1);
  EXPECT_TRUE(w.host.SaveEnabled());

  TChildForm* icon = w.Open("/tmp/one.ico", dkIcon, {16, 32});
  icon->SpeedButton5Click();  // answered No
  EXPECT_EQ(w.messages.questions.back().caption, "Delete Icon");
  EXPECT_EQ(w.messages.questions.back().text, "Delete Icon 1 from /tmp/one.ico");
  EXPECT_EQ(icon->doc.ImageCount(), 2);
  w.messages.Answer(mrYes);
  icon->SpeedButton5Click();
  icon->SpeedButton5Click();
  EXPECT_EQ(icon->doc.ImageCount(), 1);
  ASSERT_EQ(w.messages.alerts.size(), 1u);
  EXPECT_EQ(w.messages.alerts[0].caption, "Error");
  EXPECT_EQ(w.messages.alerts[0].text,
            "Tessarine is unable to delete the selected icon,\ras this is currently the only icon available.");
}

// The arrows beside the size and depth labels pop up their menus, made at the first click;
// an item resizes the image or hands the depth to the main window's command.
TEST(ImageButtons, SizeAndDepthArrowsPopUpTheirMenus) {
  Windows w;
  TChildForm* icon = w.Open("/tmp/i.ico", dkIcon, {16}, 16);
  EXPECT_EQ(icon->PopupMenu3, nullptr);
  EXPECT_EQ(icon->PopupMenu4, nullptr);

  icon->SpeedButton11->click();
  ASSERT_NE(icon->PopupMenu4, nullptr);
  EXPECT_TRUE(WaitForEvents([&] { return icon->PopupMenu4->isVisible(); }));
  ASSERT_EQ(icon->PopupMenu4->actions().size(), 7);
  for (QAction* a : icon->PopupMenu4->actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  icon->PopupMenu4->findChild<QAction*>("N2colors1")->trigger();
  icon->PopupMenu4->hide();
  EXPECT_EQ(w.links.depthRuns, std::vector<std::string>{"N2Colors2"});

  icon->SpeedButton10->click();
  ASSERT_NE(icon->PopupMenu3, nullptr);
  EXPECT_TRUE(WaitForEvents([&] { return icon->PopupMenu3->isVisible(); }));
  QMenu* sizes = icon->PopupMenu3;
  icon->PopupMenu3->findChild<QAction*>("N32x321")->trigger();
  sizes->hide();
  EXPECT_EQ(icon->doc.Canvas.Width(), 32);
  EXPECT_EQ(icon->doc.Canvas.Height(), 32);
  icon->SpeedButton10->click();  // the same menu again
  EXPECT_EQ(icon->PopupMenu3, sizes);
  sizes->hide();
}

TEST(ImageButtons, HintsAndButtonsFollowTheKind) {
  Windows w;
  struct Case {
    TDocKind kind;
    const char* add;
    bool cursorButtons;
  } cases[] = {{dkAnimation, "Add an new frame to the animated icon", true},
               {dkLibrary, "Add a new Icon to the icon library", false},
               {dkIcon, "Add a new resolution to the icon", false}};
  for (const Case& c : cases) {
    TChildForm* f = w.Open("/tmp/x", c.kind, {32, 32});
    EXPECT_EQ(f->AddBtn->toolTip().toStdString(), c.add);
    EXPECT_EQ(!f->HotSpotBtn->isHidden(), c.cursorButtons);
    EXPECT_EQ(!f->authorbtn->isHidden(), c.cursorButtons);
    EXPECT_EQ(f->SpeedButton3->toolTip(), "Send a copy of this icon to another icon window");
  }
}

TEST(ImageButtons, AddMakesAFrameAnImageOrImportsFiles) {
  Windows w;
  // An animation gets a blank first frame of the canvas's size, without a dialog.
  TChildForm* anim = w.Open("/tmp/a.ani", dkAnimation, {24, 24});
  anim->AddBtnClick();
  EXPECT_EQ(anim->doc.ImageCount(), 3);
  EXPECT_EQ(anim->doc.CurrentIndex(), 0);
  EXPECT_EQ(AlphaOf(anim->doc.Canvas.Pixel(0, 0)), 0u);

  // An icon: 48 x 48 at 256 colours, copying the current image, which the reduction follows.
  TChildForm* icon = w.Open("/tmp/i.ico", dkIcon, {16}, 16, 0xFF0000FFu);
  SetDocumentDialogRunner([](QDialog& d) {
    auto& f = dynamic_cast<TNewIconForm&>(d);
    EXPECT_FALSE(f.BitBtn1->isHidden());
    EXPECT_EQ(f.CheckBox1->text(), "Copy the selected frame to the new icon?");
    EXPECT_FALSE(f.CheckBox1->isChecked());
    EXPECT_EQ(f.ComboBox1->currentIndex(), 2);
    EXPECT_EQ(f.ComboBox2->currentText(), "16");
    f.ComboBox1->setCurrentIndex(3);
    f.ComboBox2->setCurrentIndex(2);
    f.CheckBox1->setChecked(true);
    return int(mrOk);
  });
  icon->AddBtnClick();
  ASSERT_EQ(icon->doc.ImageCount(), 2);
  EXPECT_EQ(icon->doc.CurrentIndex(), 0);
  EXPECT_EQ(icon->doc.Current()->Width, 48);
  EXPECT_EQ(icon->doc.Current()->Colors, 256);
  EXPECT_EQ(icon->doc.Canvas.Pixel(40, 40), 0xFF0000FFu);
  EXPECT_EQ(w.links.depthRuns, std::vector<std::string>{"N256Colors2"});

  // A library imports an icon file and warns about another type.
  TempDir dir;
  TImageDocument file;
  for (int side : {16, 32}) file.Images.Append(file.MakeRecord(side, side, 32));
  file.RenumberImages();
  WriteIconFile(file, dir.File("two.ico"));
  w.links.files = {dir.File("two.ico"), dir.File("picture.png")};
  TChildForm* library = w.Open("/tmp/l.icl", dkLibrary, {24});
  SetDocumentDialogRunner([](QDialog& d) {
    EXPECT_TRUE(dynamic_cast<TNewIconForm&>(d).CheckBox1->isHidden());
    return 3;  // Import
  });
  library->AddBtnClick();
  EXPECT_EQ(library->doc.ImageCount(), 3);
  EXPECT_EQ(library->doc.Images.At(0)->UniqueId, library->doc.Images.At(1)->UniqueId);
  EXPECT_EQ(library->doc.LargestWidth, 32);
  ASSERT_EQ(w.messages.alerts.size(), 1u);
  EXPECT_EQ(w.messages.alerts[0].caption, "Warning");
  EXPECT_NE(w.messages.alerts[0].text.find("may only import .ICO and .CUR Files"), std::string::npos);
}

TEST(ImageButtons, AddDialogShowsCancelBesideImport) {
  Windows w;
  for (TDocKind kind : {dkIcon, dkLibrary}) {
    SCOPED_TRACE(int(kind));
    TChildForm* doc = w.Open("/tmp/x", kind, {32});
    int results = 0;
    // The dialog as the user sees it: each of its four buttons in sight, none over another.
    SetDocumentDialogRunner([&](QDialog& d) {
      auto& f = dynamic_cast<TNewIconForm&>(d);
      f.show();
      QApplication::processEvents();
      const std::vector<QPushButton*> buttons{f.NeoBitBtn1, f.NeoBitBtn3, f.BitBtn1, f.NeoBitBtn2};
      const char* captions[] = {"OK", "Cancel", "Import", "&Help"};
      for (size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* b = buttons[i];
        EXPECT_TRUE(b->isVisible()) << captions[i];
        EXPECT_EQ(b->text(), captions[i]);
        EXPECT_TRUE(f.EPanel1->rect().contains(b->geometry())) << captions[i];
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << captions[i];
        for (size_t j = i + 1; j < buttons.size(); ++j)
          EXPECT_FALSE(b->geometry().intersects(buttons[j]->geometry())) << captions[i] << " and " << captions[j];
      }
      // Cancel is the one the user reaches: clicking it at its middle closes with Cancel.
      QWidget* hit = f.EPanel1->childAt(f.NeoBitBtn3->geometry().center());
      EXPECT_EQ(hit, f.NeoBitBtn3);
      f.NeoBitBtn3->click();
      ++results;
      return f.result();
    });
    doc->AddBtnClick();
    EXPECT_EQ(results, 1);
    EXPECT_EQ(doc->doc.ImageCount(), 1) << "Cancel adds nothing";
  }
}

TEST(ImageButtons, DuplicateCopiesOntoCheckedResolutionsOrInsertsACopy) {
  Windows w;
  TChildForm* icon = w.Open("/tmp/i.ico", dkIcon, {16, 32, 48}, 16);
  icon->doc.Images.At(2)->Colors = 2;
  icon->doc.Canvas.Clear(0xFF00FF00u);
  SetDocumentDialogRunner([](QDialog& d) {
    auto& f = dynamic_cast<TDupform&>(d);
    EXPECT_EQ(f.CheckListBox1->count(), 2);
    EXPECT_EQ(f.CheckListBox1->item(1)->text(), "2");
    EXPECT_EQ(f.CheckListBox1->item(0)->checkState(), Qt::Checked);  // "Select all" is on
    f.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
    return int(mrOk);
  });
  icon->SpeedButton4Click();
  EXPECT_EQ(icon->doc.CurrentIndex(), 0);
  EXPECT_NE(icon->doc.Images.At(1)->Image.Pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(icon->doc.Images.At(2)->Image.Pixel(40, 40), 0xFF00FF00u);
  EXPECT_EQ(w.links.depthRuns, std::vector<std::string>{"N2Colors2"});

  TChildForm* anim = w.Open("/tmp/a.ani", dkAnimation, {16, 16});
  anim->SpeedButton4Click();
  EXPECT_EQ(anim->doc.ImageCount(), 3);
  EXPECT_EQ(anim->doc.CurrentIndex(), 1);
}

TEST(ImageButtons, SendListsTheOtherWindowsAndCopiesOrMerges) {
  Windows w;
  TChildForm* sender = w.Open("/tmp/send.ico", dkIcon, {48}, 32, 0xFFFF0000u);
  // Alone: only "New Icon Window", no merge; OK asks the main window for a new window.
  SetDocumentDialogRunner([](QDialog& d) {
    auto& f = dynamic_cast<TAddframeform&>(d);
    EXPECT_EQ(f.windowTitle(), "Add icon to...");
    EXPECT_EQ(f.ComboBox3->count(), 1);
    EXPECT_EQ(f.ComboBox3->itemText(0), "New Icon Window");
    EXPECT_FALSE(f.CheckBox1->isEnabled());
    return int(mrOk);
  });
  sender->SpeedButton3Click();
  EXPECT_EQ(w.links.duplicates, 1);

  TChildForm* icon = w.Open("/home/u/same.ico", dkIcon, {48}, 32);
  TChildForm* anim = w.Open("/home/u/spin.ani", dkAnimation, {16, 16});
  TChildForm* library = w.Open("/home/u/lib.icl", dkLibrary, {32});
  std::vector<QString> listed;
  int pick = 0;
  bool merge = false;
  SetDocumentDialogRunner([&](QDialog& d) {
    auto& f = dynamic_cast<TAddframeform&>(d);
    listed.clear();
    for (int i = 0; i < f.ComboBox3->count(); ++i) listed.push_back(f.ComboBox3->itemText(i));
    f.ComboBox3->setCurrentIndex(pick);
    EXPECT_EQ(f.CheckBox1->isEnabled(), pick > 0);
    f.CheckBox1->setChecked(merge);
    return int(mrOk);
  });
  // The same resolution in an icon is offered for overwriting there.
  pick = 3;
  w.messages.Answer(mrYes);
  sender->SpeedButton3Click();
  EXPECT_EQ(listed, (std::vector<QString>{"New Icon Window", "lib.icl (ICL)", "spin.ani (ANI)", "same.ico (ICO)"}));
  ASSERT_EQ(w.messages.questions.size(), 1u);
  EXPECT_NE(w.messages.questions[0].text.find("48x48x32 icon?"), std::string::npos);
  EXPECT_EQ(icon->doc.ImageCount(), 1);
  EXPECT_EQ(icon->doc.Canvas.Pixel(3, 3), 0xFFFF0000u);

  // An animation gets the copy in front of its first frame, as its current frame.
  pick = 2;
  sender->SpeedButton3Click();
  EXPECT_EQ(anim->doc.ImageCount(), 3);
  EXPECT_EQ(anim->doc.CurrentIndex(), 0);
  EXPECT_EQ(anim->doc.Images.At(0)->Width, 48);
  EXPECT_EQ(anim->doc.Canvas.Pixel(47, 47), 0xFFFF0000u);
  EXPECT_FALSE(sender->doc.Modified);

  // A merge with the layers left in place: the library's image, stretched, behind ours.
  sender->doc.Canvas.Clear(0x00FFFFFFu);
  sender->doc.Canvas.FillRectRaw(0, 0, 10, 10, 0xFFFF0000u);
  library->doc.Canvas.Clear(0xFF0000FFu);
  pick = 1;
  merge = true;
  sender->SpeedButton3Click();
  EXPECT_EQ(w.links.dialogs, 1);
  EXPECT_EQ(sender->doc.Canvas.Pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(sender->doc.Canvas.Pixel(30, 30), 0xFF0000FFu);
  EXPECT_EQ(sender->doc.Current()->Image.Pixel(30, 30), 0xFF0000FFu);
  EXPECT_TRUE(sender->doc.Modified);
  EXPECT_TRUE(sender->doc.CanUndo());
  EXPECT_EQ(library->doc.ImageCount(), 1);
}

// A stamp laid on the second image, then "+": the new image comes up blank on the canvas (the
// preview of the next stamp does not linger over it), and what is written is every image as
// the canvas and the strip showed it.
TEST(ImageButtons, AfterAStampTheNewImagesCanvasShowsOnlyWhatItHolds) {
  Windows w;
  TChildForm* icon = w.Open("/tmp/two.ico", dkIcon, {32, 16}, kColors32Bit, 0xFFFFFFFFu);
  icon->LoadImageIntoCanvas(1);
  TBitmap32 red(4, 4);
  red.Clear(0xFFFF0000u);
  TClipartList list{{red, 0}};
  w.host.Tools().ClipartList = &list;
  w.host.Tools().Tool = StampTool;
  w.host.Tools().Variant = 0;
  icon->ApplyToolChange();
  icon->StampLayer = red;
  icon->StampLayerShown = true;
  icon->SetMagnification(4);
  auto view = [](int image) { return image * 4 + 2; };
  icon->PaintBox1MouseDown(Qt::LeftButton, 0, view(8), view(8));
  icon->PaintBox1MouseUp(Qt::LeftButton, 0, view(8), view(8));
  icon->PaintBox1MouseMove(Qt::NoModifier, view(9), view(9));
  ASSERT_TRUE(icon->StampPreviewAt().has_value()) << "the next stamp hovers under the pointer";
  // The pointer leaves the canvas for the strip's buttons: the preview goes with it.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(icon->ImgView321->viewport(), &leave);
  EXPECT_FALSE(icon->StampPreviewAt().has_value());
  // Back over the canvas; "+" is pressed with a key, the pointer still there.
  icon->PaintBox1MouseMove(Qt::NoModifier, view(9), view(9));
  ASSERT_TRUE(icon->StampPreviewAt().has_value());

  SetDocumentDialogRunner([](QDialog& d) {
    auto& f = dynamic_cast<TNewIconForm&>(d);
    f.ComboBox1->setCurrentIndex(2);  // 32 x 32
    f.ComboBox2->setCurrentIndex(2);  // 256 colours
    return int(mrOk);
  });
  icon->AddBtnClick();
  ASSERT_EQ(icon->doc.ImageCount(), 3);
  const tMultiRec* made = icon->doc.Current();
  ASSERT_EQ(made->Width, 32);
  EXPECT_EQ(made->Colors, 256);
  EXPECT_FALSE(icon->StampPreviewAt().has_value());
  const QImage shown = icon->ImgView321->grab().toImage();
  const int at = 8 * icon->ImgView321->Scale() + 1 - icon->ImgView321->ScrollX();
  EXPECT_NE(shown.pixel(at, 8 * icon->ImgView321->Scale() + 1 - icon->ImgView321->ScrollY()) & 0xFFFFFF, 0xFF0000u);
  const TBitmap32& canvas = icon->doc.Canvas;
  ASSERT_EQ(canvas.Width(), made->Image.Width());
  EXPECT_TRUE(std::equal(canvas.Bits(), canvas.Bits() + 32 * 32, made->Image.Bits()));

  TempDir dir;
  WriteIconFile(icon->doc, dir.File("three.ico"));
  TImageDocument back;
  LoadIconFile(back, dir.File("three.ico"));
  ASSERT_EQ(back.ImageCount(), 3);
  struct Want {
    int side;
    TColor32 at88, at00;
  };
  const Want want[] = {{32, 0x00000000u, 0x00000000u}, {32, 0xFFFFFFFFu, 0xFFFFFFFFu}, {16, 0xFFFF0000u, 0xFFFFFFFFu}};
  for (int i = 0; i < 3; ++i) {
    const TBitmap32& b = back.Images.At(i)->Image;
    ASSERT_EQ(b.Width(), want[i].side) << i;
    EXPECT_EQ(b.Pixel(8, 8) & (want[i].at88 >> 24 ? 0xFFFFFFFFu : 0xFF000000u), want[i].at88) << i;
    EXPECT_EQ(b.Pixel(0, 0) & (want[i].at00 >> 24 ? 0xFFFFFFFFu : 0xFF000000u), want[i].at00) << i;
  }
}
