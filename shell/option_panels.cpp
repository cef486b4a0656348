/*
 * Builds the option controls of the tool bar in two rows, decides how the second row is laid out,
 * and carries each control's changes to the active canvas and the host. BuildFixedRow and
 * BuildPanels create the widgets once; after that ApplyVisibility shows or hides them from a
 * computed set of flags and ends in LayoutRow, which places what is shown. Handlers for sliders,
 * lists and buttons fetch the canvas from the host at each call, because there may be none. Popups
 * are reached through two replaceable picker objects, and a button whose picker lacks the feature
 * is disabled.
 */
#include "shell/option_panels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "common/bitmap32_qt.h"
#include "common/mf_shape.h"
#include "common/shadw_form.h"
#include "common/sr_checkbox.h"
#include "paint/blend.h"
#include "paint/colors.h"
#include "shell/fzy_form.h"
#include "shell/option_panels_mask.h"
#include "shell/tool_box_glyphs.h"

// A name's position is the style number: Copy3DStyle stores the list index of ComboBox1 in the
// canvas's ButtonStyle. Reordering the names or inserting one therefore changes which style each
// entry selects.
const std::array<const char*, 29> k3DStyleNames = {"Single Border Only",
                                                   "Double Border Only",
                                                   "Frame Only",
                                                   "Bevel Only",
                                                   "Ellipse Button",
                                                   "Single Border Button",
                                                   "Double Border Button",
                                                   "Frame Button",
                                                   "Bevel Button",
                                                   "Plain Rectangle",
                                                   "Single Rectangle Bevel",
                                                   "Double Rectangle Bevel",
                                                   "Frame Rectangle Bevel",
                                                   "Chiseled Rectangle Bevel",
                                                   "Etched Rectangle Bevel",
                                                   "Raised Rectangle Bevel",
                                                   "Sunken Rectangle Bevel",
                                                   "Plain Ellipse",
                                                   "Ellipse Bevel",
                                                   "Sunken Ellipse Bevel",
                                                   "Plain Rounded",
                                                   "Rounded Bevel",
                                                   "Sunken Rounded Bevel",
                                                   "Plain Polygon",
                                                   "Polygon Bevel",
                                                   "Sunken Polygon Bevel",
                                                   "Plain Star",
                                                   "Star Bevel",
                                                   "Sunken Star Bevel"};
const std::array<const char*, 9> kShadowStyleNames = {"No Shadow",   "Left",       "Right",       "Top",       "Bottom",
                                                      "Lower Right", "Lower Left", "Upper Right", "Upper Left"};
// ComboBox3Change passes the list index straight to ChannelSource, so the order is part of the
// meaning: "Red-Eye" is 0 and "Value" is 10.
const std::array<const char*, 11> kChannelNames = {"Red-Eye", "Red",   "Green", "Blue",       "Cyan", "Magenta",
                                                   "Yellow",  "Black", "Hue",   "Saturation", "Value"};

// Closing the popup without OK and pressing OK with no item selected both give an empty result.
// Index 0 is a real choice, so callers must test whether there is a value, not whether it is
// nonzero.
std::optional<int> OptionPanelPickers::FadeStyle(QPoint at) {
  TfzyForm form;
  if (form.Popup(at.x(), at.y()) != mrOk || form.ItemIndex() < 0) return {};
  return form.ItemIndex();
}

// Works as FadeStyle does, with the shadow window: the form lives on the stack, so its index is
// read before it goes away, and a cancelled popup gives no value.
std::optional<int> OptionPanelPickers::ShadowStyle(QPoint at) {
  TShadwForm form;
  if (form.Popup(at.x(), at.y()) != mrOk || form.ItemIndex() < 0) return {};
  return form.ItemIndex();
}

namespace {

// The width "Fill Image:"'s picture list is built with.
constexpr int kFillImageEditWidth = 100;
// The height of one line of option panels.
constexpr int kRowLineHeight = 27;

// How much wider a control must be to show its whole caption in this font: labels, the
// painted check boxes, radio buttons and the closed lists of fixed choices (a list the user
// types into follows its panel instead).
int CaptionShortfall(QWidget* w) {
  // Stays 0 for kinds of control that are not measured, such as sliders, spin boxes and editable
  // lists. The result is then zero or negative and FitCaptions leaves them alone.
  int needed = 0;
  if (auto* check = qobject_cast<TSRCheckBox*>(w))
    needed = check->FittingSize().width();
  else if (qobject_cast<QLabel*>(w) || qobject_cast<QRadioButton*>(w))
    needed = w->sizeHint().width();
  else if (auto* list = qobject_cast<QComboBox*>(w); list && !list->isEditable())
    needed = list->sizeHint().width();
  // Positive means too narrow: a label 36 pixels wide whose text needs 44 gives 8. A control with
  // room to spare gives a negative number.
  return needed - w->width();
}

// Widens each control of a panel whose caption does not fit in this font, moving what lies to
// its right along and widening the panel by as much, so no caption is cut short or covered.
void FitCaptions(QWidget* panel) {
  // Direct children only, because the inner parts of a spin box or list have positions relative to
  // that control and must not be shifted with the panel's own controls.
  QList<QWidget*> controls = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Going from left to right lets each control be widened after those before it have pushed it to
  // its new place. Shifts move everything further right by the same amount, so the sorted order
  // stays valid during the loop.
  std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  for (QWidget* control : controls) {
    const int missing = CaptionShortfall(control);
    if (missing <= 0) continue;
    // Strictly greater, so controls stacked at the same left edge, like the two radio buttons, do
    // not push each other. For example, a label at 4 that lacks 8 pixels moves the slider at 58 to
    // 66, and a panel 175 wide becomes 183.
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w != control && w->x() > control->x()) w->move(w->x() + missing, w->y());
    control->resize(control->width() + missing, control->height());
    panel->resize(panel->width() + missing, panel->height());
  }
}

// The panel starts hidden and at the left edge; ApplyVisibility or ShowInRow shows it and
// LayPanels gives it its place. Its parent owns it, and the width is a starting value that
// FitCaptions may raise.
QWidget* MakePanel(QWidget* parent, const char* name, int width) {
  auto* p = new QWidget(parent);
  p->setObjectName(name);
  p->resize(width, 27);
  p->hide();
  return p;
}

// The width is the least the label gets: FitCaptions widens it when the text needs more in the
// current font, but does not narrow it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int width) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  l->setGeometry(x, 5, width, 18);
  return l;
}

// The range must be set before the value, since Qt clamps a value to the current range: with the
// default upper limit of 99, a start value of 255 would be cut to 99.
QSlider* MakeSlider(QWidget* parent, const char* name, int lo, int hi, int value, int x, int width) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setValue(value);
  s->setToolTip(QString::number(value));
  s->setGeometry(x, 4, width, 20);
  return s;
}

// Range first here as well: a spin box starts with the range 0 to 99, so the radius of 100 would
// otherwise become 99.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int lo, int hi, int value, int x, const QString& hint = {}) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setValue(value);
  s->setToolTip(hint);
  s->setGeometry(x, 3, 50, 22);
  return s;
}

// Buttons that sit beside an image edit are made at x 0, as their real place depends on the edit's
// width; LayPanels moves them there on each layout.
QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint, int x,
                        int width) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setGeometry(x, 2, width, 23);
  return b;
}

TSRCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption, bool checked, int x, int width) {
  auto* c = new TSRCheckBox(parent);
  c->setObjectName(name);
  c->SetCaption(caption);
  c->SetChecked(checked);
  c->setGeometry(x, 5, width, 18);
  return c;
}

// The items go in before the index is set, because selecting an entry in an empty list has no
// effect.
QComboBox* MakeList(QWidget* parent, const char* name, std::initializer_list<const char*> items, int index, int x,
                    int width, const QString& hint = {}) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  for (const char* item : items) c->addItem(item);
  c->setCurrentIndex(index);
  c->setToolTip(hint);
  c->setGeometry(x, 3, width, 22);
  return c;
}

}  // namespace

// The edit, the two picture lists and the cut panel may be null, in which case the builders make
// their own. Those passed in are moved to a new parent here, and that parent then deletes them.
TOptionPanels::TOptionPanels(QWidget* epanel4, QWidget* epanel9, QLineEdit* edit7, QComboBox* edit2In,
                             QComboBox* edit3In, QWidget* cutPanel, QObject* parent)
    : QObject(parent) {
  BuildFixedRow(epanel4, edit7);
  BuildPanels(epanel9, edit2In, edit3In, cutPanel);
}

// The widgets are deleted by their Qt parents, so there is nothing to release by hand.
TOptionPanels::~TOptionPanels() = default;

// Lays out the pen panel, then the font panel and EPanel6 at one shared left edge. They can share
// it because the font panel starts hidden; ApplyVisibility moves EPanel6 aside when it appears.
void TOptionPanels::BuildFixedRow(QWidget* row, QLineEdit* edit7) {
  PenPanel = new QWidget(row);
  PenPanel->setObjectName("PenPanel");
  PenPanel->setGeometry(0, 0, 321, 27);
  SpeedButton21 = MakeButton(PenPanel, "SpeedButton21", "M", "Save Transparent Mask", 2, 20);
  SpeedButton22 = MakeButton(PenPanel, "SpeedButton22", "R", "Restore Transparent Mask", 23, 20);
  // Nudging moves a selection; that command is installed with the selection commands.
  OvcFourWaySpinner3 = MakeButton(PenPanel, "OvcFourWaySpinner3", "+", "Nudge", 44, 22);
  OvcFourWaySpinner3->setEnabled(false);
  Label1 = MakeLabel(PenPanel, "Label1", "Brush:", 68, 36);
  Edit7 = edit7;
  if (!Edit7) Edit7 = new QLineEdit(PenPanel);
  // Qt hides a widget that is given a new parent, which is why show() is called explicitly after
  // the geometry is set.
  Edit7->setParent(PenPanel);
  Edit7->setObjectName("Edit7");
  Edit7->setMaxLength(3);
  Edit7->setGeometry(104, 3, 32, 22);
  Edit7->show();
  LineWidthButton = MakeButton(PenPanel, "LineWidthButton", "v", "Brush", 136, 14);
  // Stays off until SetStylePickers supplies a picker that offers line widths.
  LineWidthButton->setEnabled(false);
  Label11 = MakeLabel(PenPanel, "Label11", "Style:", 154, 32);
  Patterns = new TMFShape(PenPanel);
  Patterns->setObjectName("Patterns");
  Patterns->setGeometry(186, 2, 49, 24);
  // These colours keep blue in the high byte and red in the low one, unlike the TColor32 values
  // used for painting, so SwatchColor and SwatchColor2 convert them.
  Patterns->SetColor(0xFF0000);   // blue
  Patterns->SetColor2(0xFFFFFF);  // over white
  // The preview of the left colour as the fill draws it sits inside the swatch's frame.
  Image321 = new QLabel(PenPanel);
  Image321->setObjectName("Image321");
  // The swatch covers 49 by 24 pixels from (186, 2), so 41 by 16 from (190, 6) leaves a frame of 4
  // pixels on each side. Image321Bitmap must have this same size.
  Image321->setGeometry(190, 6, 41, 16);
  Image321Bitmap.SetSize(41, 16);
  Image321Bitmap.Clear(0xFF000000);
  RepaintImage321();
  FillPatternButton = MakeButton(PenPanel, "FillPatternButton", "v", "Style", 235, 14);
  // Enabled by SetStylePickers when the picker offers fill styles.
  FillPatternButton->setEnabled(false);
  SpeedButton3 = MakeButton(PenPanel, "SpeedButton3", "Reset", "Reset Style", 252, 66);

  fontpanel = new QWidget(row);
  fontpanel->setObjectName("fontpanel");
  fontpanel->setGeometry(321, 0, 140, 27);
  FontStylePanel = new QLabel("ABC", fontpanel);
  FontStylePanel->setObjectName("FontStylePanel");
  FontStylePanel->setGeometry(2, 3, 60, 22);
  FontStylePanel->setAlignment(Qt::AlignCenter);
  FontStyleButton = MakeButton(fontpanel, "FontStyleButton", "v", "Font", 62, 14);
  SpeedButton4 = MakeButton(fontpanel, "SpeedButton4", "Text", "Edit Text", 78, 60);
  fontpanel->hide();

  EPanel6 = new QWidget(row);
  EPanel6->setObjectName("EPanel6");
  EPanel6->setGeometry(321, 0, 332, 27);
  srcheckbox2 = MakeCheck(EPanel6, "srcheckbox2", "Only Water", false, 2, 86);
  srcheckbox2->hide();
  radiobutton2 = new QRadioButton("Object is Hollow", EPanel6);
  radiobutton2->setObjectName("radiobutton2");
  radiobutton2->setGeometry(92, 0, 118, 13);
  RadioButton1 = new QRadioButton("Object is Solid", EPanel6);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton1->setGeometry(92, 13, 118, 14);
  // Both radio buttons have the same parent, so Qt makes them exclusive: checking this one clears
  // the other.
  RadioButton1->setChecked(true);
  // Two radios share the row's height: a small face keeps their captions whole.
  for (QRadioButton* r : {radiobutton2, RadioButton1}) {
    // The small font must be in place before FitCaptions(EPanel6) below, which measures the
    // captions in whatever font each button has then.
    QFont small = r->font();
    small.setPixelSize(10);
    r->setFont(small);
  }
  SRCheckBox3 = MakeCheck(EPanel6, "SRCheckBox3", "Use Home Position", false, 212, 118);
  SRCheckBox3->hide();

  // The row's captions take the room their text needs in this font; the panels after the
  // pen panel follow it.
  FitCaptions(PenPanel);
  FitCaptions(EPanel6);
  // Uses the fitted width of the pen panel: if its captions widen it from 321 to 330, the font
  // panel and EPanel6 both start at 330 instead of covering its end.
  fontpanel->move(PenPanel->x() + PenPanel->width(), 0);
  EPanel6->move(fontpanel->x(), 0);

  // The signals are connected after the start states are set, so building the row does not run the
  // handlers.
  connect(SpeedButton21, &QToolButton::clicked, this, [this] { Maskclick(); });
  connect(SpeedButton22, &QToolButton::clicked, this, [this] { SpeedButton22Click(); });
  connect(LineWidthButton, &QToolButton::clicked, this, [this] { LineWidthButtonClick(); });
  connect(FillPatternButton, &QToolButton::clicked, this, [this] { FillPatternButtonClick(); });
  connect(srcheckbox2, &TSRCheckBox::OnChange, this, [this] { SRCheckBox2Click(); });
}

// Creates the panels of the second row, all children of row, then registers them by name and
// connects their signals. The horizontal positions of the panels are left to LayPanels.
void TOptionPanels::BuildPanels(QWidget* row, QComboBox* edit2In, QComboBox* edit3In, QWidget* cutPanel) {
  row_ = row;
  // Lets eventFilter see the row's size changes, which is what makes the panels wrap again when
  // the window changes width.
  row->installEventFilter(this);
  TransPanel = MakePanel(row, "TransPanel", 175);
  MakeLabel(TransPanel, "Label5", "Intensity:", 4, 52);
  trackbar5 = MakeSlider(TransPanel, "trackbar5", 0, 255, 255, 58, 112);

  FillPanel = MakePanel(row, "FillPanel", 420);
  MakeLabel(FillPanel, "Label6", "Color Similarity:", 4, 84);
  TrackBar3 = MakeSlider(FillPanel, "TrackBar3", 0, 100, 0, 88, 80);
  Label8 = MakeLabel(FillPanel, "Label8", "Fill Style:", 172, 52);
  ComboBox4 = MakeList(FillPanel, "ComboBox4", {"RGB (normal)", "Hue ", "Saturation", "Image", "Darken", "Lighten"}, 0,
                       226, 96);
  Label13 = MakeLabel(FillPanel, "Label13", "Fill Image:", 326, 56);
  edit3 = edit3In ? edit3In : new QComboBox(FillPanel);
  edit3->setParent(FillPanel);
  edit3->setObjectName("edit3");
  // With the list at 384, its 100 pixels and 60 for the buttons, the panel needs 544, more than
  // the 420 it is built with. LayPanels asks for the larger width while the picture controls are
  // shown.
  edit3->setGeometry(384, 3, kFillImageEditWidth, 22);
  SpeedButton27 = MakeButton(FillPanel, "SpeedButton27", "...", "Select an image to paint with", 0, 24);
  SpeedButton28 = MakeButton(FillPanel, "SpeedButton28", "A", "Use to specify how to paint the image", 0, 24);

  PolygonPanel = MakePanel(row, "PolygonPanel", 210);
  MakeLabel(PolygonPanel, "Label2", "# of Sides:", 4, 58);
  SpinEdit2 = MakeSpin(PolygonPanel, "SpinEdit2", 3, 50, 10, 62);
  Label3 = MakeLabel(PolygonPanel, "Label3", "Radius %:", 114, 44);
  SpinEdit3 = MakeSpin(PolygonPanel, "SpinEdit3", 1, 100, 50, 158);

  RRPanel = MakePanel(row, "RRPanel", 150);
  MakeLabel(RRPanel, "Label4", "Curve", 4, 34);
  spSkinScrollBar1 = new QScrollBar(Qt::Horizontal, RRPanel);
  spSkinScrollBar1->setObjectName("spSkinScrollBar1");
  spSkinScrollBar1->setRange(0, 200);
  spSkinScrollBar1->setValue(50);
  spSkinScrollBar1->setGeometry(40, 5, 104, 17);

  RectPanel = MakePanel(row, "RectPanel", 90);
  SpeedButton26 = MakeButton(RectPanel, "SpeedButton26", "Fade Style", "Style of 3D Rectangle", 2, 84);
  // The "Tag" property holds the number of the chosen style; it stays 0 until the user picks one.
  SpeedButton26->setProperty("Tag", 0);

  Panel3dstyle = MakePanel(row, "Panel3dstyle", 90);
  SpeedButton23 = MakeButton(Panel3dstyle, "SpeedButton23", "3D Style", "Style of 3D Rectangle", 2, 84);
  SpeedButton23->setProperty("Tag", 0);
  ComboBox1 = new QComboBox(Panel3dstyle);
  ComboBox1->setObjectName("ComboBox1");
  for (const char* s : k3DStyleNames) ComboBox1->addItem(s);
  ComboBox1->setCurrentIndex(0);
  // The list is not displayed, but its current index remains the value Copy3DStyle reads.
  ComboBox1->hide();
  // Its button opens a window that is installed with the 3D styles; until then it waits.
  SpeedButton23->setEnabled(false);

  Shadowpanel = MakePanel(row, "Shadowpanel", 230);
  SpeedButton24 = MakeButton(Shadowpanel, "SpeedButton24", "Shadow", "Style of Shadow", 2, 56);
  SpeedButton24->setProperty("Tag", 0);
  MakeLabel(Shadowpanel, "Label7", "Depth:", 62, 36);
  GaugeBar1 = MakeSlider(Shadowpanel, "GaugeBar1", 1, 30, 3, 98, 100);
  spSkinSpeedButton = MakeButton(Shadowpanel, "spSkinSpeedButton", "C", "Shadow Color", 200, 26);
  // SetPickers enables it once there is a picker with a colour palette.
  spSkinSpeedButton->setEnabled(false);

  LinePanel = MakePanel(row, "LinePanel", 300);
  SpinEdit5 = MakeSpin(LinePanel, "SpinEdit5", 1, 100, 3, 2, "Arrowhead Thickness");
  ComboBox6 = MakeList(LinePanel, "ComboBox6", {"Left", "Right", "Both", "Auto"}, 3, 54, 60, "Arrowhead Direction");
  SpinEdit8 = MakeSpin(LinePanel, "SpinEdit8", 1, 100, 10, 116, "Arrowhead Length");
  SRCheckBox4 = MakeCheck(LinePanel, "SRCheckBox4", "Just Arrowhead", false, 170, 120);

  Fadepanel = MakePanel(row, "Fadepanel", 150);
  MakeLabel(Fadepanel, "Label9", "Fade:", 4, 30);
  GaugeBar2 = MakeSlider(Fadepanel, "GaugeBar2", 0, 100, 0, 36, 108);

  clonepanel = MakePanel(row, "clonepanel", 130);
  SRCheckBox1 = MakeCheck(clonepanel, "SRCheckBox1", "Fixed Point", true, 4, 92);
  SpeedButton44 = MakeButton(clonepanel, "SpeedButton44", "U", "Update drawing area after every operation", 100, 24);
  // Checkable, so the button stays down after a click and serves as an on/off switch.
  SpeedButton44->setCheckable(true);

  Channelpanel = MakePanel(row, "Channelpanel", 180);
  MakeLabel(Channelpanel, "Label10", "Channel:", 4, 46);
  ComboBox3 = new QComboBox(Channelpanel);
  ComboBox3->setObjectName("ComboBox3");
  for (const char* s : kChannelNames) ComboBox3->addItem(s);
  ComboBox3->setGeometry(52, 3, 110, 22);

  RotatePanel = MakePanel(row, "RotatePanel", 150);
  MakeLabel(RotatePanel, "Label12", "Rotate", 4, 36);
  Trackbar4 = MakeSlider(RotatePanel, "Trackbar4", 0, 359, 8, 42, 104);

  // A cut panel handed in keeps its own contents; the four buttons below are added to it, and its
  // size and object name are set as for a new one.
  CutPanel = cutPanel ? cutPanel : new QWidget(row);
  CutPanel->setParent(row);
  CutPanel->setObjectName("CutPanel");
  CutPanel->resize(175, 27);
  CutPanel->hide();
  // The selection commands behind these buttons are installed with them.
  for (auto [name, hint, x] : {std::tuple{"SpeedButton5", "Extract/Place selected area", 2},
                               std::tuple{"SpeedButton38", "Replicate selected area", 26},
                               std::tuple{"SpeedButton54", "Crop selected area", 50},
                               std::tuple{"SpeedButton15", "Use region as a Brush", 74}}) {
    // The name serves twice, as object name and as the key of the icon, so it must be one that
    // SelectionPanelGlyph is asked for. The buttons are 22 wide at steps of 24, leaving gaps of 2
    // pixels.
    auto* b = MakeButton(CutPanel, name, QString(), hint, x, 22);
    b->setIcon(SelectionPanelGlyph(name));
    b->setEnabled(false);
  }

  BrushPanel = MakePanel(row, "BrushPanel", 120);
  ImagePanel = MakePanel(row, "ImagePanel", 360);
  MakeLabel(ImagePanel, "Label14", "Image to Paint With:", 4, 110);
  edit2 = edit2In ? edit2In : new QComboBox(ImagePanel);
  edit2->setParent(ImagePanel);
  edit2->setObjectName("edit2");
  edit2->setGeometry(116, 3, 180, 22);
  edit2->show();
  ImageBrowseButton = MakeButton(ImagePanel, "ImageBrowseButton", "...", "Select an image to paint with", 0, 24);
  ImageAdvBtn = MakeButton(ImagePanel, "ImageAdvBtn", "A", "Use to specify how to paint the image", 0, 24);

  // The radius box is a child of the row itself, not of a panel. It is therefore absent from
  // panels_ and LayPanels gives it a slot of its own.
  SpinEdit11 = MakeSpin(row, "SpinEdit11", 5, 600, 100, 0, "Radius");
  SpinEdit11->hide();
  dirpanel = MakePanel(row, "dirpanel", 120);
  dirpanel->show();

  // Placement finds panels by these names. A new panel must be entered both here and in the list
  // in ShownPanels, or it gets no place in the row; panels of the fixed row do not belong here.
  panels_ = {{"TransPanel", TransPanel},     {"CutPanel", CutPanel},       {"FillPanel", FillPanel},
             {"PolygonPanel", PolygonPanel}, {"RRPanel", RRPanel},         {"RectPanel", RectPanel},
             {"Panel3dstyle", Panel3dstyle}, {"Shadowpanel", Shadowpanel}, {"LinePanel", LinePanel},
             {"Fadepanel", Fadepanel},       {"clonepanel", clonepanel},   {"Channelpanel", Channelpanel},
             {"ImagePanel", ImagePanel},     {"BrushPanel", BrushPanel},   {"RotatePanel", RotatePanel},
             {"dirpanel", dirpanel}};

  // Each panel's captions are fitted when it is first laid out in the row (BuiltWidth): most
  // stay hidden until their tool is chosen, and measuring their text at start delays the window.
  // The two panels with picture lists are fitted now, to their lists as built: filled, or
  // resized to their panel, a list would ask for other room.
  BuiltWidth("FillPanel");
  BuiltWidth("ImagePanel");

  // Connected after all start values are set, so that building the controls does not call handlers
  // that use the host.
  connect(trackbar5, &QSlider::valueChanged, this, [this] { TrackBar5Change(); });
  // Uses the release of the slider rather than each change of value, so dragging turns the image
  // once, at the final angle, instead of at each step on the way.
  connect(Trackbar4, &QSlider::sliderReleased, this, [this] { TrackBar4Change(); });
  connect(TrackBar3, &QSlider::valueChanged, this, [this] { TrackBar3Change(); });
  connect(GaugeBar1, &QSlider::valueChanged, this, [this] { GaugeBar1Change(); });
  connect(GaugeBar2, &QSlider::valueChanged, this, [this] { GaugeBar2Change(); });
  connect(spSkinScrollBar1, &QScrollBar::valueChanged, this, [this] { spSkinScrollBar1Change(); });
  connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this] { ComboBox4Change(); });
  connect(SpinEdit5, &QSpinBox::valueChanged, this, [this] { SpinEdit5Change(); });
  connect(SpinEdit8, &QSpinBox::valueChanged, this, [this] { SpinEdit8Change(); });
  connect(ComboBox6, &QComboBox::currentIndexChanged, this, [this] { ComboBox6Change(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] { ComboBox3Change(); });
  connect(SpeedButton26, &QToolButton::clicked, this, [this] { SpeedButton26Click(); });
  connect(SpeedButton23, &QToolButton::clicked, this, [this] { SpeedButton23Click(); });
  connect(SpeedButton24, &QToolButton::clicked, this, [this] { SpeedButton24Click(); });
  connect(spSkinSpeedButton, &QToolButton::clicked, this, [this] { spSkinSpeedButtonClick(); });
}

TColor32 TOptionPanels::SwatchColor() const { return WinColorToColor32(Patterns->Color()); }
TColor32 TOptionPanels::SwatchColor2() const { return WinColorToColor32(Patterns->Color2()); }

// Gives null for a name that is not registered. BuiltWidth and LayPanels use the result untested,
// so they must be given registered names.
QWidget* TOptionPanels::Panel(const std::string& name) const {
  auto it = panels_.find(name);
  return it == panels_.end() ? nullptr : it->second;
}

// Takes the caller's inputs by value and replaces just the fill style index, the one input that
// lives in a control here; index 3 is what makes the rules show the picture controls.
PanelRuleInputs TOptionPanels::RuleInputs(PanelRuleInputs in) const {
  in.FillStyleIndex = ComboBox4->currentIndex();
  return in;
}

// Applies one full answer of the rules: sets each widget's visibility, packs the switches in
// EPanel6, sizes the fixed row, and then lays out the panel row. The layout comes last because it
// works from the visibility set here.
void TOptionPanels::ApplyVisibility(const PanelVisibility& v, bool pointerWithFloating) {
  pointerWithFloating_ = pointerWithFloating;
  const std::pair<QWidget*, bool> shown[] = {
      {TransPanel, v.TransPanel},   {FillPanel, v.FillPanel},       {PolygonPanel, v.PolygonPanel},
      {RRPanel, v.RRPanel},         {RectPanel, v.RectPanel},       {Panel3dstyle, v.Panel3dstyle},
      {LinePanel, v.LinePanel},     {Shadowpanel, v.Shadowpanel},   {Fadepanel, v.Fadepanel},
      {clonepanel, v.clonepanel},   {Channelpanel, v.Channelpanel}, {ImagePanel, v.ImagePanel},
      {BrushPanel, v.BrushPanel},   {RotatePanel, v.RotatePanel},   {CutPanel, v.CutPanel},
      {dirpanel, v.dirpanel},       {fontpanel, v.fontpanel},       {srcheckbox2, v.srcheckbox2},
      {SRCheckBox3, v.SRCheckBox3}, {radiobutton2, v.RadioPair},    {RadioButton1, v.RadioPair},
      {Label8, v.FillStyle},        {ComboBox4, v.FillStyle},       {Label3, v.PolygonRadius},
      {SpinEdit3, v.PolygonRadius}, {SpinEdit11, v.SpinEdit11}};
  for (auto [w, on] : shown) w->setVisible(on);
  for (QWidget* w : {static_cast<QWidget*>(edit3), static_cast<QWidget*>(SpeedButton27),
                     static_cast<QWidget*>(SpeedButton28), static_cast<QWidget*>(Label13)})
    w->setVisible(v.FillImage);
  // No value means the pointer is the current tool, and the button then stays shown or hidden as
  // the previous tool left it.
  if (v.SpeedButton4) SpeedButton4->setVisible(*v.SpeedButton4);
  // EPanel6 sits right after the font panel while that shows, and otherwise takes its place at the
  // same left edge.
  EPanel6->move(v.fontpanel ? fontpanel->x() + fontpanel->width() : fontpanel->x(), 0);
  // The row's switches follow one another from the left, keeping no room for a hidden one,
  // so the row stays as short as what it shows.
  int x = 2;
  // With the widths as built and all switches shown, x runs 2, then 2 + 86 + 4 = 92 for the radio
  // buttons, 92 + 118 + 2 = 212 for the last check box, and 332 as the panel's width. Without
  // "Only Water" the radio buttons start at 2.
  if (v.srcheckbox2) x += srcheckbox2->width() + 4;
  radiobutton2->move(x, radiobutton2->y());
  RadioButton1->move(x, RadioButton1->y());
  // The radio buttons stand one above the other, so the wider of the two decides where the next
  // switch begins.
  if (v.RadioPair) x += std::max(radiobutton2->width(), RadioButton1->width()) + 2;
  SRCheckBox3->move(x, SRCheckBox3->y());
  if (v.SRCheckBox3) x += SRCheckBox3->width() + 2;
  EPanel6->resize(x, EPanel6->height());
  // The fixed row grows while the font panel shows, so nothing of it is cut off.
  if (QWidget* row = EPanel6->parentWidget()) {
    const int need = EPanel6->x() + EPanel6->width();
    // Set anew on each call, so the lower limit falls again when the font panel goes. The row
    // itself is widened here when too narrow, but not made narrower.
    row->setMinimumWidth(need);
    if (row->width() < need) row->resize(need, row->height());
  }
  LayoutRow();
}

// Shows one panel without running the rules, and ignores null. The next ApplyVisibility sets the
// panel's state again from its flags, so the effect lasts until then.
void TOptionPanels::ShowInRow(QWidget* panel) {
  if (!panel) return;
  panel->show();
  LayoutRow();
}

// The order of this list is the order of the panels from left to right, and so also decides which
// filling panel can end a line.
std::vector<std::string> TOptionPanels::ShownPanels() const {
  std::vector<std::string> out;
  for (const char* name : {"TransPanel", "CutPanel", "FillPanel", "PolygonPanel", "RRPanel", "RectPanel",
                           "Panel3dstyle", "Shadowpanel", "LinePanel", "Fadepanel", "clonepanel", "Channelpanel",
                           "ImagePanel", "BrushPanel", "RotatePanel", "dirpanel"}) {
    QWidget* w = Panel(name);
    // Tests the panel's own hidden flag rather than isVisible, which is false as long as a parent
    // is not on screen. The row can thus be laid out before the window is shown.
    if (w && !w->isHidden()) out.push_back(name);
  }
  return out;
}

bool TOptionPanels::eventFilter(QObject* watched, QEvent* event) {
  // The band hands the row a new width when the window changes size: the panels follow.
  if (watched == row_ && event->type() == QEvent::Resize && !layingRow_) {
    auto* resize = static_cast<QResizeEvent*>(event);
    // A change of height alone does not affect how the panels wrap, so it causes no new layout.
    if (resize->size().width() != resize->oldSize().width()) LayoutRow();
  }
  // The event is only observed and still reaches the row.
  return QObject::eventFilter(watched, event);
}

// Fits the captions once and remembers the resulting width, since layout later stretches panels. A
// channel panel built 180 wide may be laid out at 400; measured again it would claim 400 and could
// not shrink with the row. The first call must therefore come before the panel's first placement.
int TOptionPanels::BuiltWidth(const std::string& name) {
  if (auto it = builtWidths_.find(name); it != builtWidths_.end()) return it->second;
  QWidget* panel = Panel(name);
  FitCaptions(panel);
  return builtWidths_[name] = panel->width();
}

// LayPanels changes the size of the row, which brings a resize event back through eventFilter. The
// flag stops that from starting a second layout inside the first.
void TOptionPanels::LayoutRow() {
  if (layingRow_) return;
  layingRow_ = true;
  LayPanels();
  layingRow_ = false;
}

// Collects a slot for each shown panel, adds the radius box, breaks the slots into lines, has
// PlacePanels position each line, and finally fits the row's height and the image edits.
void TOptionPanels::LayPanels() {
  // With "Fill Image:" showing, the fill panel needs room for the picture list at its built
  // width and its two buttons beside it.
  // Without the fill style (the scissor and the colour eraser borrow the panel for its
  // similarity slider) it is no wider than that slider, so what follows stays beside it.
  const int fillWidth = Label8->isHidden() ? TrackBar3->x() + TrackBar3->width() + 4
                                           : std::max(BuiltWidth("FillPanel"),
                                                      Label13->isHidden() ? 0 : edit3->x() + kFillImageEditWidth + 60);
  std::vector<PanelSlot> shown;
  int widest = 0;
  for (const std::string& name : ShownPanels()) {
    // These panels may grow into spare room, but PlacePanels lets them do so just at the end of a
    // line. In a row of 600, panels of 175 and 150 leave 275 for a channel panel built 180 wide.
    const bool fills = name == "FillPanel" || name == "ImagePanel" || name == "clonepanel" || name == "Channelpanel";
    shown.push_back({name, name == "FillPanel" ? fillWidth : BuiltWidth(name), fills});
    widest = std::max(widest, shown.back().Width);
  }
  // The radius box sits 6 pixels right of the fade panel that follows the Intensity panel (of
  // the Intensity panel without one): it takes its room in the row like a panel.
  constexpr const char* kRadiusSlot = "SpinEdit11";
  if (!SpinEdit11->isHidden()) {
    // Returns the end of the list for a panel that is not shown.
    auto at = [&shown](const char* name) {
      return std::find_if(shown.begin(), shown.end(), [name](const PanelSlot& s) { return s.Name == name; });
    };
    auto anchor =
        at("TransPanel") != shown.end() && at("Fadepanel") != shown.end() ? at("Fadepanel") : at("TransPanel");
    // Without an Intensity panel the box goes to the end of the row. Its slot includes the gap: 6
    // + 50 = 56 pixels, so after panels of 175 and 150 the slot starts at 325 and the box at 331.
    shown.insert(anchor == shown.end() ? anchor : anchor + 1, {kRadiusSlot, 6 + SpinEdit11->width(), false});
  }
  // The row takes the width its band gives it (the rest of the tool bar's line) and wraps the
  // panels that do not fit onto further lines, so no panel is cut off at its edge.
  row_->setMinimumWidth(widest);
  // Read after the minimum is set, because Qt enlarges a widget that is smaller than its new
  // minimum.
  const int rowWidth = row_->width();
  // Starts with one empty line, so the row keeps the height of one line even when no panel is
  // shown.
  std::vector<std::vector<PanelSlot>> lines(1);
  int used = 0;
  for (const PanelSlot& slot : shown) {
    // In a row of 600, panels of 175, 230 and 150 use 555, and another of 150 starts a new line.
    // The test for an empty line keeps a panel wider than the row from leaving a blank line above
    // it.
    if (!lines.back().empty() && used + slot.Width > rowWidth) {
      lines.emplace_back();
      used = 0;
    }
    lines.back().push_back(slot);
    used += slot.Width;
  }
  // Each line is placed separately, so the filling panels at its end share the room left on that
  // line alone.
  for (size_t line = 0; line < lines.size(); ++line) {
    const int top = static_cast<int>(line) * kRowLineHeight;
    for (const PanelPlace& p : PlacePanels(lines[line], rowWidth)) {
      if (p.Name == kRadiusSlot) {
        SpinEdit11->move(p.Left + 6, top + 2);
        // The box and the panels are siblings that can overlap, so it is brought to the front.
        SpinEdit11->raise();
      } else {
        Panel(p.Name)->setGeometry(p.Left, top, p.Width, kRowLineHeight);
      }
    }
  }
  const int height = static_cast<int>(lines.size()) * kRowLineHeight;
  row_->setMinimumHeight(height);
  // Back to fewer lines, the row gives the room back (the tool bar may still make it taller
  // to match a neighbour on its line).
  if (row_->height() < height || (lines.size() < rowLines_ && row_->height() > height))
    row_->resize(row_->width(), height);
  // Stored after the comparison above, which needs the line count of the previous layout to tell
  // whether the row has become shorter.
  rowLines_ = lines.size();
  // The image edits grow with their panel; their two buttons follow 2 pixels apart.
  for (auto [panel, edit, b1, b2] : {std::tuple{FillPanel, edit3, SpeedButton27, SpeedButton28},
                                     std::tuple{ImagePanel, edit2, ImageBrowseButton, ImageAdvBtn}}) {
    // A fill panel 600 wide with its edit at 384 gives 600 - 384 - 60 = 156; the buttons then go
    // to 542 and 568 and end at 592. In a narrow panel the result may be negative, hence the lower
    // limit of 40.
    edit->resize(std::max(40, ImageEditWidth(panel->width(), edit->x())), edit->height());
    b1->move(edit->x() + edit->width() + 2, b1->y());
    b2->move(b1->x() + b1->width() + 2, b2->y());
  }
}

// The popups take screen coordinates, so the button's lower left corner is converted from its own
// coordinates.
QPoint TOptionPanels::BelowButton(QWidget* button) const { return button->mapToGlobal(QPoint(0, button->height())); }

// The label shows a picture made at this moment; after any change to Image321Bitmap this must be
// called again.
void TOptionPanels::RepaintImage321() { Image321->setPixmap(QPixmap::fromImage(ConstImageOf(Image321Bitmap).copy())); }

void TOptionPanels::TrackBar5Change() {
  // The setValue further down emits valueChanged and comes back here; the flag makes that inner
  // call return at once.
  if (settingIntensity_) return;
  int position = trackbar5->value();
  if (PaintIntensity > 0) PaintIntensity = position;
  // Painting with the clip art through the tablet or with an image has no transparent mode.
  if (((Tool == 13 && StampUseTablet) || (Tool == 0 && Tag == 4)) && position < 1) {
    // The slider itself is moved too, so that it agrees with the value passed on: dragging it to 0
    // in these two modes puts it back at 1.
    position = 1;
    settingIntensity_ = true;
    trackbar5->setValue(position);
    settingIntensity_ = false;
    if (PaintIntensity > 0) PaintIntensity = position;
  }
  trackbar5->setToolTip(QString::number(position));
  host_->SetStatus(1, SliderStatus("Intensity:", position));
  // Without a document the tooltip and status text are still updated, but there is nothing to
  // apply the intensity to.
  if (!host_->ActiveCanvas()) return;
  host_->ApplyIntensity(position);
  const int tab = host_->ChannelTab();
  if (tab != 0) {
    // On tab 1 the preview mixes white over black, on the other nonzero tabs the left colour over
    // the paper colour, with the slider position as the weight. On tab 0 the preview is left as it
    // is.
    const TColor32 front = tab == 1 ? 0xFFFFFFFFu : SwatchColor();
    const TColor32 back = tab == 1 ? 0xFF000000u : host_->PaperColor();
    Image321Bitmap.Clear(CombineReg(front, back, uint32_t(position)));
    RepaintImage321();
  }
}

void TOptionPanels::TrackBar4Change() {
  const std::string text = std::to_string(Trackbar4->value()) + " degrees";
  Trackbar4->setToolTip(QString::fromStdString(text));
  host_->SetStatus(1, text);
  host_->RotateImage(Trackbar4->value());
}

// Updates the display and nothing else; the slider itself holds the value.
void TOptionPanels::TrackBar3Change() {
  TrackBar3->setToolTip(QString::number(TrackBar3->value()));
  host_->SetStatus(1, SliderStatus("Color Similarity:", TrackBar3->value()));
}

void TOptionPanels::GaugeBar2Change() {
  GaugeBar2->setToolTip(QString::number(GaugeBar2->value()));
  host_->SetStatus(1, SliderStatus("Fade:", GaugeBar2->value()));
  // Kept in a field of this object, so it is stored whether or not a canvas is open.
  FadeAmount = GaugeBar2->value();
}

void TOptionPanels::GaugeBar1Change() {
  GaugeBar1->setToolTip(QString::number(GaugeBar1->value()));
  host_->SetStatus(1, SliderStatus("Depth:", GaugeBar1->value()));
  // The depth goes to the canvas that is active now. Moving the slider with no canvas changes just
  // the slider and its texts.
  if (TBitmap32* canvas = host_->ActiveCanvas()) canvas->ShadowOffset = GaugeBar1->value();
}

void TOptionPanels::spSkinScrollBar1Change() {
  const QString text = QString::number(spSkinScrollBar1->value());
  spSkinScrollBar1->setToolTip(text);
  host_->SetStatus(1, text.toStdString());
  // The curve is kept here rather than on the canvas, so it is not tied to one document.
  RoundRect = spSkinScrollBar1->value();
}

void TOptionPanels::ComboBox4Change() {
  // While the fill style list is hidden, as when another tool borrows the fill panel, the picture
  // controls stay hidden even if "Image" is still selected.
  const bool image = !ComboBox4->isHidden() && ComboBox4->currentIndex() == 3;
  for (QWidget* w : {static_cast<QWidget*>(edit3), static_cast<QWidget*>(SpeedButton27),
                     static_cast<QWidget*>(SpeedButton28), static_cast<QWidget*>(Label13)})
    w->setVisible(image);
  // The fill panel's width depends on whether the picture controls show, so the row is laid out
  // after they have been switched.
  LayoutRow();
}

// The 3D rectangle reads its style from the canvas's button style field.
void TOptionPanels::Copy3DStyle() {
  if (TBitmap32* canvas = host_->ActiveCanvas()) canvas->ButtonStyle = ComboBox1->currentIndex();
}

void TOptionPanels::SpinEdit5Change() {
  Copy3DStyle();
  // The box counts in halves: its start value of 3 gives an arrow thickness of 1.5. The list of 3D
  // styles is copied first, as in the other arrow handlers.
  if (TBitmap32* canvas = host_->ActiveCanvas()) canvas->SetArrowThickness(float(SpinEdit5->value()) / 2.0f);
}

void TOptionPanels::SpinEdit8Change() {
  Copy3DStyle();
  // The box counts in tenths, so 10 gives a length of 1.0 and the range 1 to 100 covers 0.1 to 10.
  if (TBitmap32* canvas = host_->ActiveCanvas()) canvas->SetArrowLength(float(SpinEdit8->value()) / 10.0f);
}

void TOptionPanels::ComboBox6Change() { Copy3DStyle(); }

// Gives the focus back to the document, so that the keyboard does not stay with the list after a
// choice.
void TOptionPanels::ComboBox1Change() {
  Copy3DStyle();
  host_->FocusDocument();
}

void TOptionPanels::SpeedButton26Click() {
  // A cancelled popup leaves the earlier style in "Tag"; the focus returns to the document in both
  // cases.
  if (std::optional<int> picked = pickers_->FadeStyle(BelowButton(SpeedButton26)))
    SpeedButton26->setProperty("Tag", *picked);
  host_->FocusDocument();
}

void TOptionPanels::SpeedButton23Click() {
  if (!pickers_->HasButtonStyles()) return;
  if (std::optional<int> picked = pickers_->ButtonStyle(BelowButton(SpeedButton23))) {
    // The choice is stored on the button as well as the canvas, so it is remembered even when no
    // canvas is open.
    SpeedButton23->setProperty("Tag", *picked);
    if (TBitmap32* canvas = host_->ActiveCanvas()) canvas->ButtonStyle = *picked;
  }
  host_->FocusDocument();
}

// Cancelling leaves both the button's "Tag" and the canvas as they were. A choice made without a
// canvas is kept in "Tag" alone.
void TOptionPanels::SpeedButton24Click() {
  if (std::optional<int> picked = pickers_->ShadowStyle(BelowButton(SpeedButton24))) {
    SpeedButton24->setProperty("Tag", *picked);
    if (TBitmap32* canvas = host_->ActiveCanvas()) canvas->ShadowDirection = *picked;
  }
}

// Null brings back the built-in pickers, so the handlers can use pickers_ without testing it. Just
// the pointer is kept: the object must live until it is replaced or this one is gone.
void TOptionPanels::SetPickers(OptionPanelPickers* pickers) {
  pickers_ = pickers ? pickers : &plainPickers_;
  if (spSkinSpeedButton) spSkinSpeedButton->setEnabled(pickers_->HasColorPalette());
  if (SpeedButton23) SpeedButton23->setEnabled(pickers_->HasButtonStyles());
}

// Follows the rules of SetPickers for the line width and fill style popups, including the return
// to the built-in object on null.
void TOptionPanels::SetStylePickers(StylePickers* pickers) {
  stylePickers_ = pickers ? pickers : &plainStylePickers_;
  if (LineWidthButton) LineWidthButton->setEnabled(stylePickers_->HasLineWidth());
  if (FillPatternButton) FillPatternButton->setEnabled(stylePickers_->HasFillStyle());
}

void TOptionPanels::LineWidthButtonClick() {
  if (stylePickers_->HasLineWidth()) stylePickers_->LineWidth(BelowButton(LineWidthButton));
}

void TOptionPanels::FillPatternButtonClick() {
  if (stylePickers_->HasFillStyle()) stylePickers_->FillStyle();
}

// Asks for a shadow colour, starting from the canvas's present colour and opacity. Nothing changes
// if the popup is cancelled.
void TOptionPanels::spSkinSpeedButtonClick() {
  TBitmap32* canvas = host_->ActiveCanvas();
  if (!canvas || !pickers_->HasColorPalette()) return;
  const int depth = host_->DepthIndex();
  OptionPanelPickers::ColorRequest request;
  // The depth index selects the palette: 0 and 1 ask for 16 colours, higher values for 256. The
  // extra button is requested for 1 and 3, one case of each palette size.
  request.Colors = depth > 1 ? 256 : 16;
  request.ExtraButton = depth == 1 || depth == 3;
  request.Start = canvas->ShadowColor;
  request.Opacity = canvas->ShadowAlpha;
  std::optional<OptionPanelPickers::ColorChoice> choice =
      pickers_->ShadowColor(BelowButton(spSkinSpeedButton), request);
  if (!choice) return;
  // Result 5 is a request for the host's palette command instead of a colour choice, so the
  // returned colour and opacity are not used.
  if (choice->Result == 5) {
    host_->SetPalette();
    return;
  }
  canvas->ShadowColor = choice->Color;
  canvas->ShadowAlpha = choice->Opacity;
  // The opacity is also kept in this object, beside the copy on the canvas.
  ShadowPercent = choice->Opacity;
}

void TOptionPanels::ComboBox3Change() {
  // Only the channel eraser reads the source.
  if (!(Tool == 10 && Tag == 2)) return;
  TBitmap32* canvas = host_->ActiveCanvas();
  if (!canvas) return;
  // The source is made from the active canvas at the moment the channel is chosen; the index is
  // the position in kChannelNames.
  host_->SetEffectSource(ChannelSource(*canvas, ComboBox3->currentIndex()));
}

void TOptionPanels::Maskclick() {
  // Each click replaces the mask saved before. With no canvas open the earlier mask is kept.
  if (TBitmap32* canvas = host_->ActiveCanvas()) SavedMask = MakeTransparentMask(*canvas);
}

void TOptionPanels::SpeedButton22Click() {
  TBitmap32* canvas = host_->ActiveCanvas();
  if (!canvas) return;
  // The host is told just when the restore reports success; the paper colour is passed along for
  // the restoring.
  if (RestoreTransparentMask(*canvas, SavedMask, host_->PaperColor())) host_->CanvasRestored();
}

// Sets the flag on each canvas the host passes in, not just the active one. The state is read once
// before the loop, so they all get the same value.
void TOptionPanels::SRCheckBox2Click() {
  const bool on = srcheckbox2->Checked();
  host_->ForEachCanvas([on](TBitmap32& canvas) { canvas.OnlyWater = on; });
}
