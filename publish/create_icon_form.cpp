/*
 * Asks which sizes and colour depths a new icon should have and which picture to make it from.
 * Choosing a platform presets a grid of 25 ticks, five sizes by five depths, which the user can
 * then change by hand. OK packs the grid into SizeMask; the picture's path stays in the edit
 * field. The order of the grid ties the constructor, the presets and the mask together, so a
 * change to one must be made in all three.
 */
#include "publish/create_icon_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <filesystem>

#include "browse/window_file_choice.h"
#include "common/balloon.h"
#include "common/main_window_services.h"
#include "platform/dialog_start_folder.h"

namespace {

constexpr const char* kBalloonText =
    "The Create Icon Assistant can create either a single icon or a multi-resolution icon. Choosing a Windows "
    "Platform from the list will automatically select the required resolutions for that platform.";
constexpr const char* kSelectorFilter =
    "Icon File (ICO)|*.ICO;Bitmap File (BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File "
    "(PNG)|*.Png;BitMap File (TIF)|*.Tif;BitMap File (GIF)|*.GIF;All files (*.*)|*.*;";
constexpr const char* kPictureDialogFilter =
    "Icon File (ICO)|*.ICO|Bitmap File (BMP)|*.Bmp|BitMap File (PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File "
    "(PNG)|*.Png|BitMap File (TIF)|*.Tif|BitMap File (GIF)|*.GIF|All files (*.*)|*.*";

// The list index selects the row of kPresets, so both tables must keep the same order.
constexpr const char* kPlatforms[TCreateIconForm::kPlatformCount] = {
    "All Windows Platforms (Multi-Resolution Icon)",   "Window Xp Platform (Multi-Resolution Icon)",
    "Window 2000/NT Platform (Multi-Resolution Icon)", "Window ME/98 Platform (Multi-Resolution Icon)",
    "Windows CE Platform (Multi-Resolution Icon)",     "All Windows Platforms (Single Resolution Icon)",
    "Window Xp Platform (Single Resolution Icon)",     "Window 2000/NT Platform (Single Resolution Icon)",
    "Window ME/98 Platform (Single Resolution Icon)"};
// The position is the depth index d used throughout: the tick's place within its size and the bit
// 1 << d in the presets.
constexpr const char* kDepthItems[5] = {"2 colors", "16 colors", "256 colors", "16M colors", "16M (32 bit XP)"};
// Listed by size index, not by number: the second group, 24 x 24, is the one named with a 5.
constexpr const char* kGroupNames[5] = {"spSkinCheckGroup1", "spSkinCheckGroup5", "spSkinCheckGroup2",
                                        "spSkinCheckGroup3", "spSkinCheckGroup4"};

// The depths each platform ticks in the 16, 32 and 48 groups (24 and 64 are never preset):
// bits 1 << depth index.
struct PlatformPreset {
  int small, medium, large;
};
// Bit 0, "2 colors", has no constant because no preset ticks it.
constexpr int D16 = 1 << 1, D256 = 1 << 2, D16M = 1 << 3, D32 = 1 << 4;
// Each row holds the depths for 16, 32 and 48. The first row has 2 + 4 + 16 = 22 for each size,
// which makes nine ticks. The last four rows tick a single depth at 32 only, and a 0 leaves a size
// without ticks.
constexpr PlatformPreset kPresets[TCreateIconForm::kPlatformCount] = {
    {D16 | D256 | D32, D16 | D256 | D32, D16 | D256 | D32},
    {D16 | D32, D16 | D32, D16 | D32},
    {D16 | D256, D16 | D256, D16 | D256},
    {D16 | D16M, D16 | D16M, D16 | D16M},
    {D16, D16, 0},
    {0, D256, 0},
    {0, D32, 0},
    {0, D256, 0},
    {0, D16M, 0}};

}  // namespace

TCreateIconFormHost DefaultCreateIconFormHost() {
  TCreateIconFormHost host;
  host.ChooseFiles = [](const std::string& title, const std::string& filter, const std::string& folder) {
    WindowFileQuestion q;
    q.Title = title;
    q.SelectorFilter = filter;
    q.DialogFilter = filter;
    q.InitialDir = folder;
    return AskWindowFiles(q);
  };
  return host;
}

// Shifts the mask left once per tick, so the first tick ends up highest: tick i lands in bit 24 -
// i. Tick 0 alone gives 16777216 and tick 24 alone gives 1. Size s and depth d are therefore bit
// 24 - (5s + d), and whoever reads the mask must count the same way. The 25 bits fit in 32.
uint32_t SizeMaskOfTicks(const std::array<bool, 25>& ticks) {
  uint32_t mask = 0;
  for (bool tick : ticks) mask = mask * 2 + (tick ? 1 : 0);
  return mask;
}

// Builds the controls and fills ticks_ completely before FormCreate, which presets them through
// the platform handler.
TCreateIconForm::TCreateIconForm(TCreateIconFormHost host, QWidget* parent) : QDialog(parent), host_(std::move(host)) {
  setObjectName("CreateIconForm");
  setWindowTitle("Create Icon");
  setFixedSize(680, 430);
  Image1 = new QLabel(this);
  Image1->setGeometry(12, 12, 96, 96);
  Balloon2 = new TBalloon(this);
  Balloon2->setObjectName("Balloon2");
  Balloon2->setGeometry(116, 12, 552, 80);
  Balloon2->SetCaption(kBalloonText);
  auto* label = new QLabel("Windows Target Platform:", this);
  label->setGeometry(12, 116, 300, 18);
  spSkinComboBox1 = new QComboBox(this);
  spSkinComboBox1->setObjectName("spSkinComboBox1");
  spSkinComboBox1->setGeometry(12, 136, 656, 24);
  for (const char* item : kPlatforms) spSkinComboBox1->addItem(item);
  for (int s = 0; s < 5; ++s) {
    auto* group = new QGroupBox(QString("%1 x %1 Icon").arg(kSizes[s]), this);
    group->setObjectName(kGroupNames[s]);
    group->setGeometry(12 + s * 132, 170, 126, 140);
    CheckGroups[static_cast<size_t>(s)] = group;
    for (int d = 0; d < 5; ++d) {
      // The box is a child of its group, so its position is relative to the group's corner.
      auto* box = new QCheckBox(kDepthItems[d], group);
      box->setGeometry(6, 20 + d * 23, 118, 20);
      // Row by row: size 2 (32 x 32) with depth 1 (16 colours) is tick 11. SizeMaskOfTicks relies
      // on this order.
      ticks_[static_cast<size_t>(s * 5 + d)] = box;
    }
  }
  RadioButton1 = new QRadioButton("Create Single Resolution Icon", this);
  RadioButton2 = new QRadioButton("Create Multi Resolution Icon", this);
  RadioButton1->hide();
  RadioButton2->hide();
  auto* imageLabel = new QLabel("Image to use when creating Icon:", this);
  imageLabel->setGeometry(12, 318, 300, 18);
  spSkinEdit1 = new QLineEdit(this);
  spSkinEdit1->setObjectName("spSkinEdit1");
  spSkinEdit1->setGeometry(12, 338, 620, 24);
  SpeedButton3 = new QToolButton(this);
  SpeedButton3->setObjectName("SpeedButton3");
  SpeedButton3->setText("...");
  SpeedButton3->setGeometry(638, 338, 30, 24);
  spSkinCheckRadioBox1 = new QCheckBox("Show Create Icon Assistant at Startup", this);
  spSkinCheckRadioBox1->setObjectName("spSkinCheckRadioBox1");
  spSkinCheckRadioBox1->setGeometry(12, 394, 280, 22);
  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setDefault(true);
  BitBtn1->setGeometry(420, 392, 76, 26);
  BitBtn5 = new QPushButton("Cancel", this);
  BitBtn5->setGeometry(504, 392, 76, 26);
  BitBtn6 = new QPushButton("&Help", this);
  BitBtn6->setGeometry(588, 392, 76, 26);

  connect(spSkinComboBox1, &QComboBox::currentIndexChanged, this, [this] { spSkinComboBox1Change(); });
  // SizeMask is filled before the dialog ends, so it is ready when exec returns 1. Cancel ends
  // with 2 and leaves SizeMask as it was.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    BitBtn1Click();
    done(1);
  });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { done(2); });
  connect(BitBtn6, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  FormCreate();
}

void TCreateIconForm::FormCreate() {
  // Without a main window, or with an empty skin picture, the image label simply stays blank.
  if (MainWindowServices* main = MainWindow()) {
    const QImage picture = main->SkinPicture(main->DialogBackPictureIndex());
    if (!picture.isNull()) Image1->setPixmap(QPixmap::fromImage(picture));
  }
  // Setting the index of a fresh list runs no change, so the ticks are preset here.
  spSkinComboBox1->setCurrentIndex(0);
  spSkinComboBox1Change();
}

void TCreateIconForm::spSkinComboBox1Change() {
  // Clears the whole grid first, so ticks set by hand, including those for 24 and 64, are lost
  // when the platform changes.
  for (QCheckBox* box : ticks_) box->setChecked(false);
  const int index = spSkinComboBox1->currentIndex();
  // With no platform selected the grid stays empty.
  if (index < 0 || index >= kPlatformCount) return;
  // For index 5 only medium is set, to 4. That is depth bit 2, so size 2 with depth 2 is ticked:
  // tick 12, which becomes bit 12 of the mask, 4096.
  const PlatformPreset& p = kPresets[index];
  // Size indices 0, 2 and 3 are 16, 32 and 48.
  for (const auto& [size, depths] : {std::pair{0, p.small}, std::pair{2, p.medium}, std::pair{3, p.large}})
    for (int d = 0; d < 5; ++d)
      if (depths & (1 << d)) Tick(size, d)->setChecked(true);
}

// Takes the grid as it stands, so changes made by hand after the preset count. An empty grid gives
// a mask of 0, and the dialog closes all the same.
void TCreateIconForm::BitBtn1Click() {
  std::array<bool, 25> ticks{};
  for (size_t i = 0; i < ticks.size(); ++i) ticks[i] = ticks_[i]->isChecked();
  SizeMask = SizeMaskOfTicks(ticks);
}

void TCreateIconForm::SpeedButton3Click() {
  if (!host_.ChooseFiles) return;
  const std::vector<std::string> chosen = host_.ChooseFiles(
      "Select an Icon", host_.UseMFStyle ? kSelectorFilter : kPictureDialogFilter, DialogStartFolder({host_.ImageDir}));
  // A cancelled question keeps the earlier path and starting folder.
  if (chosen.empty()) return;
  // The selector may give several paths; the first is the picture.
  const std::string& path = chosen.front();
  // The picture dialog's folder becomes the start of the next question; with the selector,
  // ImageDir stays unchanged.
  if (!host_.UseMFStyle) host_.ImageDir = std::filesystem::path(path).parent_path().string();
  spSkinEdit1->setText(QString::fromStdString(path));
}
