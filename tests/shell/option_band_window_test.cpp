// The tool option band in a main window of ordinary sizes: for every tool, variant and state
// the visibility rules know, each control they show is shown and lies wholly inside its panel,
// its band and the window, and each caption shows its whole text, so nothing is cut off.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "common/sr_checkbox.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "tests/support/test_support.h"

namespace {

// The controls each answer of the rules stands for.
struct ShownControls {
  const char* what;
  bool PanelVisibility::*flag;
  std::function<std::vector<QWidget*>(TOptionPanels&)> controls;
};

std::vector<ShownControls> ControlTable() {
  using V = PanelVisibility;
  using P = TOptionPanels;
  auto one = [](QWidget* P::*w) { return [w](P& p) { return std::vector<QWidget*>{p.*w}; }; };
  return {
      {"TransPanel", &V::TransPanel, one(&P::TransPanel)},
      {"FillPanel", &V::FillPanel, one(&P::FillPanel)},
      {"Fill Style", &V::FillStyle,
       [](P& p) {
         return std::vector<QWidget*>{p.Label8, p.ComboBox4};
       }},
      {"Fill Image", &V::FillImage,
       [](P& p) {
         return std::vector<QWidget*>{p.Label13, p.edit3, p.SpeedButton27, p.SpeedButton28};
       }},
      {"PolygonPanel", &V::PolygonPanel, one(&P::PolygonPanel)},
      {"Radius %", &V::PolygonRadius,
       [](P& p) {
         return std::vector<QWidget*>{p.Label3, p.SpinEdit3};
       }},
      {"RRPanel", &V::RRPanel, one(&P::RRPanel)},
      {"RectPanel", &V::RectPanel, one(&P::RectPanel)},
      {"Panel3dstyle", &V::Panel3dstyle, one(&P::Panel3dstyle)},
      {"LinePanel", &V::LinePanel, one(&P::LinePanel)},
      {"Shadowpanel", &V::Shadowpanel, one(&P::Shadowpanel)},
      {"Fadepanel", &V::Fadepanel, one(&P::Fadepanel)},
      {"SpinEdit11", &V::SpinEdit11, [](P& p) { return std::vector<QWidget*>{p.SpinEdit11}; }},
      {"clonepanel", &V::clonepanel, one(&P::clonepanel)},
      {"Channelpanel", &V::Channelpanel, one(&P::Channelpanel)},
      {"ImagePanel", &V::ImagePanel,
       [](P& p) {
         return std::vector<QWidget*>{p.ImagePanel, p.edit2, p.ImageBrowseButton, p.ImageAdvBtn};
       }},
      {"BrushPanel", &V::BrushPanel, one(&P::BrushPanel)},
      {"RotatePanel", &V::RotatePanel, one(&P::RotatePanel)},
      {"CutPanel", &V::CutPanel, one(&P::CutPanel)},
      {"fontpanel", &V::fontpanel, one(&P::fontpanel)},
      {"Only Water", &V::srcheckbox2, [](P& p) { return std::vector<QWidget*>{p.srcheckbox2}; }},
      {"Use Home Position", &V::SRCheckBox3, [](P& p) { return std::vector<QWidget*>{p.SRCheckBox3}; }},
      {"Hollow / Solid", &V::RadioPair,
       [](P& p) {
         return std::vector<QWidget*>{p.radiobutton2, p.RadioButton1};
       }},
  };
}

// Every situation the rules tell apart: each tool code (and none) with each button variant,
// plain and in the states that bring panels of their own.
struct Situation {
  std::string name;
  PanelRuleInputs in;
};

std::vector<Situation> Situations() {
  struct State {
    const char* name;
    void (*set)(PanelRuleInputs&);
  };
  const State states[] = {
      {"plain", [](PanelRuleInputs&) {}},
      {"fill style Image", [](PanelRuleInputs& i) { i.FillStyleIndex = 3; }},
      {"typing", [](PanelRuleInputs& i) { i.Typing = true; }},
      {"floating", [](PanelRuleInputs& i) { i.Floating = i.Selection = true; }},
      {"selection outline", [](PanelRuleInputs& i) { i.Selection = true; }},
      {"gradient fill", [](PanelRuleInputs& i) { i.GradientFill = true; }},
      {"from centre", [](PanelRuleInputs& i) { i.DrawFromCenter = true; }},
  };
  std::vector<Situation> out;
  for (int tool = -1; tool <= 17; ++tool)
    for (int tag = 0; tag <= 8; ++tag)
      for (const State& s : states) {
        PanelRuleInputs in;
        in.Tool = tool;
        in.Tag = tag;
        s.set(in);
        std::ostringstream name;
        name << "tool " << tool << " variant " << tag << " " << s.name;
        out.push_back({name.str(), in});
      }
  return out;
}

// Where `w` is not wholly inside one of its ancestors up to the window; empty when it is.
std::string Clipping(QWidget* w, QWidget* window) {
  const QRect own(QPoint(0, 0), w->size());
  for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
    const QRect inUp(w->mapTo(up, QPoint(0, 0)), w->size());
    if (!up->rect().contains(inUp)) {
      std::ostringstream s;
      s << w->objectName().toStdString() << " at " << inUp.x() << "," << inUp.y() << " " << inUp.width() << "x"
        << inUp.height() << " leaves " << up->objectName().toStdString() << " (" << up->width() << "x" << up->height()
        << ")";
      return s.str();
    }
    if (up == window) break;
  }
  return {};
}

// The text a control shows as its caption, the width the text takes by font metrics and the
// width the control gives it; nothing for controls without a caption of their own.
struct Caption {
  QString text;
  int needed = 0, room = 0;
};

std::vector<Caption> CaptionsOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text().isEmpty()) return {};
    return {{label->text(), label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()}};
  }
  if (auto* check = qobject_cast<TSRCheckBox*>(w))
    return {{QString::fromStdString(check->Caption()), check->FittingSize().width(), check->width()}};
  if (auto* radio = qobject_cast<QRadioButton*>(w)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    const QRect text = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    return {{radio->text(), radio->fontMetrics().horizontalAdvance(radio->text()), text.width()}};
  }
  if (auto* list = qobject_cast<QComboBox*>(w); list && !list->isEditable()) {
    // Whichever item is chosen shows whole in the closed list.
    QStyleOptionComboBox option;
    option.initFrom(list);
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    std::vector<Caption> out;
    for (int i = 0; i < list->count(); ++i)
      out.push_back({list->itemText(i), list->fontMetrics().horizontalAdvance(list->itemText(i)), field.width()});
    return out;
  }
  return {};
}

// Why the control's caption is not wholly visible: its text is wider than the room the control
// gives it, or a shown sibling lies over it; empty when it shows whole.
std::string CaptionFault(QWidget* w) {
  for (const Caption& c : CaptionsOf(w)) {
    if (c.needed > c.room)
      return "\"" + c.text.toStdString() + "\" is cut short (" + std::to_string(c.needed) + " > " +
             std::to_string(c.room) + ")";
    for (QWidget* other : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (other != w && !other->isHidden() && other->geometry().intersects(w->geometry()))
        return other->objectName().toStdString() + " covers \"" + c.text.toStdString() + "\"";
  }
  return {};
}

// The width the window opens with and the width it has when the panels are checked.
struct Widths {
  int open, checked;
};

class OptionBandWindowTest : public ::testing::TestWithParam<Widths> {
 protected:
  void SetUp() override { Registry::SetUserFile(dir.File("registry.conf")); }
  TempDir dir;
  ScriptedMessages messages;
};

TEST_P(OptionBandWindowTest, EveryShownPanelLiesWhollyInsideTheBandAndTheWindow) {
  const int windowWidth = GetParam().checked;
  TMainForm form({"tessarine"});
  form.DontSaveSettings = true;
  form.resize(GetParam().open, 600);
  form.show();
  // An open document window brings the option bands up.
  auto* doc = new QWidget;
  form.MDIArea()->addSubWindow(doc)->show();
  QApplication::processEvents();
  if (windowWidth != GetParam().open) {
    // With the widest panels up, so that the narrower window must take room back.
    PanelRuleInputs in;
    in.Tool = 9;
    in.FillStyleIndex = 3;
    form.OptionPanels->ApplyVisibility(ComputePanelVisibility(in), false);
    form.resize(windowWidth, 600);
    QApplication::processEvents();
  }
  ASSERT_EQ(form.width(), windowWidth);
  ASSERT_TRUE(form.EPanel9->isVisible());

  TOptionPanels& panels = *form.OptionPanels;
  const std::vector<ShownControls> table = ControlTable();
  int failures = 0;
  for (const Situation& s : Situations()) {
    const PanelVisibility v = ComputePanelVisibility(s.in);
    panels.ApplyVisibility(v, s.in.Tool == 6 && s.in.Floating);
    QApplication::processEvents();
    for (const ShownControls& c : table) {
      if (!(v.*c.flag)) continue;
      for (QWidget* w : c.controls(panels)) {
        std::string fault;
        if (!w->isVisible())
          fault = "not visible";
        else
          fault = Clipping(w, &form);
        if (!fault.empty() && ++failures <= 20) ADD_FAILURE() << s.name << ": " << c.what << ": " << fault;
      }
    }
    // Whatever else a shown panel holds is inside it too, and every caption of the shown
    // panels and of the fixed row shows whole.
    std::vector<std::pair<std::string, QWidget*>> rows;
    for (const std::string& name : panels.ShownPanels()) rows.push_back({name, panels.Panel(name)});
    for (QWidget* fixed : {panels.PenPanel, panels.fontpanel, panels.EPanel6})
      if (!fixed->isHidden()) rows.push_back({fixed->objectName().toStdString(), fixed});
    for (const auto& [name, panel] : rows) {
      for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden()) continue;
        if (!panel->rect().contains(child->geometry()) && ++failures <= 20)
          ADD_FAILURE() << s.name << ": " << child->objectName().toStdString() << " leaves " << name;
        const std::string fault = CaptionFault(child);
        if (!fault.empty() && ++failures <= 20) ADD_FAILURE() << s.name << ": " << fault;
      }
    }
    // A panel that follows the colour eraser's similarity panel stays beside it.
    if (s.in.Tool == 10 && s.in.Tag == 1 && !s.in.Typing && !s.in.Selection &&
        panels.FillPanel->y() == panels.Fadepanel->y() &&
        panels.Fadepanel->x() != panels.FillPanel->x() + panels.FillPanel->width() && ++failures <= 20)
      ADD_FAILURE() << s.name << ": \"Fade:\" is pushed away to " << panels.Fadepanel->x();
    // Without the fill style controls the panel keeps no room for them: "Fade:" stands just
    // after the similarity slider.
    if (s.in.Tool == 10 && s.in.Tag == 1 && !s.in.Typing && !s.in.Selection &&
        panels.FillPanel->y() == panels.Fadepanel->y()) {
      const QLabel* fade = panels.Fadepanel->findChild<QLabel*>("Label9");
      const int sliderEnd = panels.TrackBar3->mapTo(&form, QPoint(panels.TrackBar3->width(), 0)).x();
      const int gap = fade->mapTo(&form, QPoint(0, 0)).x() - sliderEnd;
      if ((gap < 0 || gap > 16) && ++failures <= 20)
        ADD_FAILURE() << s.name << ": \"Fade:\" stands " << gap << " pixels after the similarity slider";
    }
  }
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(WindowWidths, OptionBandWindowTest,
                         ::testing::Values(Widths{800, 800}, Widths{1600, 1600}, Widths{1600, 800}),
                         [](const ::testing::TestParamInfo<Widths>& info) {
                           return "opened_" + std::to_string(info.param.open) + "_checked_" +
                                  std::to_string(info.param.checked);
                         });

}  // namespace

namespace {

// The option band as a user sees it in an 800 pixel window, for the tools whose panels lay
// past its first 300 pixels, stacked into one picture with each tool's name above its band.
// tests/shell/screenshot_option_band.sh keeps it (TESS_SCREENSHOT_DIR).
TEST(OptionBandScreenshots, SixToolsInANarrowWindow) {
  TempDir dir;
  ScriptedMessages messages;
  Registry::SetUserFile(dir.File("registry.conf"));
  const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
  const QString out = wanted && *wanted ? QString(wanted) : QString::fromStdString(dir.File("shots"));
  QDir().mkpath(out);

  TMainForm form({"tessarine"});
  form.DontSaveSettings = true;
  form.resize(800, 600);
  form.show();
  form.MDIArea()->addSubWindow(new QWidget)->show();
  QApplication::processEvents();

  struct Shot {
    const char* name;
    int tool, tag, fillStyle;
  };
  const Shot shots[] = {{"Fill, style Image", 9, 0, 3}, {"Eraser: Channel Erase", 10, 2, 0}, {"Line: Arrow", 4, 1, 0},
                        {"Paint with Image", 0, 4, 0},  {"Circle: Star", 3, 2, 0},           {"Clip art", 13, 0, 0}};
  std::vector<QImage> bands;
  for (const Shot& s : shots) {
    PanelRuleInputs in;
    in.Tool = s.tool;
    in.Tag = s.tag;
    in.FillStyleIndex = s.fillStyle;
    form.OptionPanels->ComboBox4->setCurrentIndex(s.fillStyle);
    form.OptionPanels->ApplyVisibility(ComputePanelVisibility(form.OptionPanels->RuleInputs(in)), false);
    QApplication::processEvents();
    // What the window shows of the band: anything past the window's edge is left out.
    const QRect band = QRect(form.EPanel9->mapTo(&form, QPoint(0, 0)), form.EPanel9->size()) & form.rect();
    const QImage picture = form.grab(band).toImage();
    ASSERT_FALSE(picture.isNull()) << s.name;
    bands.push_back(picture);
  }
  const int caption = 16;
  int height = 0;
  for (const QImage& b : bands) height += caption + b.height() + 4;
  QImage sheet(form.width(), height, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  int y = 0;
  for (size_t i = 0; i < bands.size(); ++i) {
    painter.setPen(Qt::black);
    painter.drawText(QRect(4, y, sheet.width() - 8, caption), Qt::AlignVCenter, shots[i].name);
    y += caption;
    painter.drawImage(0, y, bands[i]);
    painter.setPen(Qt::red);
    painter.drawRect(0, y, bands[i].width() - 1, bands[i].height() - 1);
    y += bands[i].height() + 4;
  }
  painter.end();
  EXPECT_TRUE(sheet.save(out + "/option_band_800.png"));
}

}  // namespace
