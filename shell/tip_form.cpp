/*
 * Runs a modal window that pages through a fixed table of tips, each with its sketch. The
 * constructor copies the table into a hidden list box, places the controls and shows the first
 * tip; after that the two step buttons move TipIndex, and ShowTip brings text and picture into
 * line with it. TipIndex is both the row in the list and the number given to TipPicture, so the
 * order of the texts and that of the sketches must agree. ShowTipsWindow wraps one run of the
 * window and hands back the check box.
 */
#include "shell/tip_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/balloon.h"
#include "common/main_window_services.h"
#include "paint/colors.h"
#include "shell/tip_pictures.h"

// Adding, removing or moving a tip also means changing kTipCount and the sketch table in
// TipPicture, which goes by the same numbers. StepTip takes a text of nothing but blanks as no
// tip.
const char* const TTipform::kTips[kTipCount] = {
    "You can access more tools simply by clicking a second time on one of the tools in the Tool Bar. You can then "
    "select from variations of the main tool from the pop-up list.",
    "When opening or saving a file, you can control whether the files are displayed in folder-by-folder \"List\" "
    "mode, or in \"Tree\" mode by clicking the tree icon at the top of the file selector window.",
    "When opening or saving a file, click the \"Show Preview\" option to view the contents of the files on your "
    "system.",
    "You can give a raised, 3D effect to an icon by using the \"Bump\" filter found under the \"Effects\" menu.",
    "Click on the \"Style\" button if you want to draw using a pattern or gradient. To reset to solid paint, click "
    "the round button next to \"Style.\"",
    "If you need to reduce the size of an icon, try the \"Resize\" option for icons containing few colors. To "
    "preserve more detail, use the \"Resample\" option. Resampling may blur the icon a bit, and you may want to "
    "Sharpen from the Effects menu.",
    "Need more room to draw? You can cause the Tool Bar to be hidden when not in use. To do this, go to the "
    "\"Options\" menu and select \"Auto-Hide Tool Bar.\" The Tool Bar will pop up when the mouse approaches the "
    "window edge containing the tools.",
    "When working with icons having 16-colors or 256-colors palettes, you can import colors from another icon (or "
    "from a previously saved palette) by going to \"Icon Image\", then to \"Set Palette.\" Use the \"Load Palette\" "
    "button to select a file to import.",
    "Did you make a mistake? You can go back simply by clicking the \"Undo\" button (or by selecting \"Undo\" from "
    "the \"Edit\" menu). The \"Redo\" button cancels the \"Undo\" operation. You may set the number of Undo levels "
    "from \"Set Preferences\" in the \"Options\" menu.",
    "The filters found under \"Effects\" allow you to blur, sharpen or apply other distortions and enhancements to "
    "your icon.",
    "If you wish to create your own icon filters, choose \"Effects,\" then \"User-Defined\" from the list. If you "
    "like the result, you can even save your filter for future use.",
    "To replace a single color throughout your icon, click on the \"Fill\" tool, and choose the Color-to-Color "
    "fill. To use this tool, simply choose the desired color from the palette, then click on the unwanted color in "
    "the icon.",
    "To replace an unwanted color in just a portion of your icon, click on the \"Eraser\" tool, and choose the "
    "\"Color-to-Color\" Eraser. Then simply choose the desired color from the palette, then drag the eraser over "
    "the area containing the unwanted color.",
    "You can access TWAIN-compliant scanners and other devices from the \"File\" menu. ",
    "Need more info? For general information or to do a search, click the \"Help\" menu, then \"Help Topics.\" For "
    "step-by-step walkthroughs of common operations, choose \"How To\" in the menu. There are also \"Help\" and "
    "\"?\" icons at strategic points throughout.",
    " ",
};

namespace {

// Serves the first fill and each later wipe, so the border around a sketch matches the ground
// behind it.
QColor WorkspaceColor() { return ColorFromTColor(ColorToRGB(clAppWorkSpace)); }

}  // namespace

TTipform::TTipform(QWidget* parent) : QDialog(parent) {
  setObjectName("Tipform");
  setWindowTitle("Tech Tips");
  // No layout manages the controls: they sit at fixed coordinates, which fit only this window
  // size.
  setFixedSize(518, 262);

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  for (const char* tip : kTips) ListBox1->addItem(QString::fromUtf8(tip));
  ListBox1->hide();

  Label1 = new QLabel("Did you know...", this);
  Label1->setObjectName("Label1");
  QFont big = Label1->font();
  big.setPointSize(14);
  big.setBold(true);
  Label1->setFont(big);
  Label1->setGeometry(16, 10, 300, 28);

  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->setGeometry(16, 48, 141, 105);
  // The same size as Image2 but larger than a sketch of 134 by 93, so strips 7 pixels wide at the
  // right and 12 high at the bottom get their colour here and are not painted again.
  picture_ = QImage(141, 105, QImage::Format_RGB32);
  picture_.fill(WorkspaceColor());

  spSkinMemo1 = new QPlainTextEdit(this);
  spSkinMemo1->setObjectName("spSkinMemo1");
  spSkinMemo1->setReadOnly(true);
  spSkinMemo1->setGeometry(168, 48, 334, 150);

  spSkinCheckRadioBox1 = new QCheckBox("Show Tips at Startup", this);
  spSkinCheckRadioBox1->setObjectName("spSkinCheckRadioBox1");
  spSkinCheckRadioBox1->setGeometry(16, 170, 150, 22);

  // Takes the pointer by reference, so that the new button lands in the member itself. The buttons
  // share one row and one size; only x places them.
  auto button = [this](QPushButton*& b, const char* name, const char* text, int x) {
    b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setGeometry(x, 216, 90, 28);
  };
  button(AssistantButton, "AssistantButton", " Assistant...", 16);
  button(LastTipButton, "LastTipButton", "Last Tip", 120);
  button(NextTipButton, "NextTipButton", "Next Tip", 216);
  button(HelpButton, "HelpButton", "&Help", 312);
  button(OKButton, "OKButton", "OK", 412);
  OKButton->setDefault(true);

  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(NextTipButton, &QPushButton::clicked, this, &TTipform::NextTipClick);
  connect(LastTipButton, &QPushButton::clicked, this, &TTipform::LastTipClick);
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
  // The assistant button has no job of its own in this window.

  TipIndex = 0;
  // Has to come after the controls are built, since it reads the list and writes to the memo,
  // picture_ and Image2.
  ShowTip();
}

// The list ends in a blank entry that is no tip: stepping past either end goes on to the
// first or last real tip instead of showing an empty one.
void TTipform::StepTip(int step) {
  const int count = ListBox1->count();
  // At most one full round, so the loop ends even if no entry has any text.
  for (int tries = 0; tries < count; ++tries) {
    // In C++ the remainder of a negative number is negative, hence the added count. With 16
    // entries, stepping back from 0 gives -1, then 15, which is blank, and the next try lands on
    // 14; stepping on from 14 gives 15, then 0.
    TipIndex = ((TipIndex + step) % count + count) % count;
    if (!ListBox1->item(TipIndex)->text().trimmed().isEmpty()) break;
  }
  ShowTip();
}

void TTipform::NextTipClick() { StepTip(1); }

void TTipform::LastTipClick() { StepTip(-1); }

// Needs TipIndex to be a valid row, because the list's item is used without a check for null.
void TTipform::ShowTip() {
  spSkinMemo1->setPlainText(ListBox1->item(TipIndex)->text());
  QPainter p(&picture_);
  // The pictures differ in shape, so the last one is wiped before the next is drawn.
  p.fillRect(QRect(0, 0, kTipPictureWidth, kTipPictureHeight), WorkspaceColor());
  // The sketch is transparent where nothing was drawn, so the workspace colour shows through
  // there.
  p.drawImage(0, 0, TipPicture(TipIndex));
  // Painting ends before the image is turned into a pixmap, so the label gets the finished
  // picture.
  p.end();
  Image2->setPixmap(QPixmap::fromImage(picture_));
}

// Blocks until the window is closed.
bool ShowTipsWindow(QWidget& owner, bool showTips) {
  TTipform tips(&owner);
  tips.spSkinCheckRadioBox1->setChecked(showTips);
  tips.exec();
  // The result of exec is not looked at: the box's state counts the same whether the window was
  // left with OK or with Escape.
  return tips.spSkinCheckRadioBox1->isChecked();
}
