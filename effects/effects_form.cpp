#include "effects/effects_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include "browse/dir_selector_dialog.h"
#include "browse/skin_open_dialog.h"
#include "common/app_palette.h"
#include "common/bitmap32_qt.h"
#include "common/dialog_look.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/shared_helpers.h"
#include "editor/img_view32.h"
#include "effects/add_filter_form.h"
#include "effects/mesh_viewer.h"
#include "effects/palette_colors.h"
#include "effects/plugin_host.h"
#include "platform/folders.h"
#include "shell/window_placement.h"

namespace {

constexpr int kMinWidth = 470;
constexpr int kMinHeight = 436;
constexpr int kFrameAllowance = 16;  // what a window manager's borders usually take

// A file list's entries: the value each stands for, shown by name (a texture with its
// thumbnail, a plug-in by the name before its "|").
void FillList(QListWidget* list, const std::string& key, const std::vector<std::string>& entries) {
  QStringList now, wanted;
  for (int i = 0; i < list->count(); ++i) now << list->item(i)->data(Qt::UserRole).toString();
  for (const std::string& e : entries) wanted << QString::fromStdString(e);
  if (now == wanted) return;
  list->clear();
  for (const std::string& e : entries) {
    auto* item = new QListWidgetItem(list);
    item->setData(Qt::UserRole, QString::fromStdString(e));
    if (key == "listbox3") {
      item->setText(QString::fromStdString(PluginDisplayName(e)));
    } else {
      item->setText(QString::fromStdString(std::filesystem::path(e).stem().string()));
      QImage thumb(QString::fromStdString(e));
      if (!thumb.isNull()) item->setIcon(QIcon(QPixmap::fromImage(thumb.scaled(32, 32))));
    }
  }
  list->setIconSize(QSize(32, 32));
}

// A texture entry whose file has gone since the list was filled is left blank until the list
// next follows its folder, so no stale thumbnail offers a picture Apply cannot read.
class TextureEntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    std::error_code ec;
    if (!std::filesystem::exists(index.data(Qt::UserRole).toString().toStdString(), ec)) return;
    QStyledItemDelegate::paint(painter, option, index);
  }
};

int IntBound(double v) { return int(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2))); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The swatch's face: its colour as the button's background.
void PaintSwatch(QToolButton* b, TColor32 c) {
  b->setStyleSheet(QString("background-color: #%1; border: 1px solid black;").arg(c & 0xFFFFFF, 6, 16, QChar('0')));
  b->setProperty("color", QVariant::fromValue<uint>(c));
}

bool IsSwatchSecond(const std::string& key) { return key.size() > 7 && key.ends_with("-color2"); }

constexpr const char* kFuzzyPolygon = "Fuzzy Polygon";

}  // namespace

TEffectsForm::TEffectsForm(QWidget* owner, const EffectRegistry& registry, EffectServices services)
    : QDialog(owner), registry_(registry) {
  setObjectName("EffectsForm");
  setWindowTitle("Effects");
  // The gauge follows the longer Apply steps.
  EffectServices wired = std::move(services);
  auto outer = wired.Progress;
  wired.Progress = [this, outer](int position, int maximum) {
    if (ProgressGauge) {
      ProgressGauge->setMaximum(std::max(1, maximum));
      ProgressGauge->setValue(std::clamp(position, 0, std::max(1, maximum)));
    }
    if (outer) outer(position, maximum);
  };
  if (!wired.RunPlugin) {
    // The page tells why a plug-in left the picture as it was.
    wired.RunPlugin = [this](TBitmap32& picture, const EffectTexts& texts) {
      auto text = [&](const char* key) {
        auto it = texts.find(key);
        return it == texts.end() ? std::string() : it->second;
      };
      const PluginRunResult r = RunPluginOnPicture(picture, text("edit3"), text("listbox3"));
      if (PluginStatus) PluginStatus->setText(QString::fromStdString(r.message));
      pluginChanged_ = r.changed;
      return r.changed;
    };
  }
  // The mesh page loads and draws its mesh files through the hidden viewer.
  Mesh1 = new TMesh(this);
  Mesh1->setObjectName("Mesh1");
  Mesh1->hide();
  if (!wired.DrawMesh) {
    wired.DrawMesh = [this](const std::string& file, TBitmap32& cells) {
      if (Mesh1->LoadFromFile(file)) Mesh1->DrawCells(cells);
    };
  }
  session_ = std::make_unique<EffectSession>(registry_, nullptr, std::move(wired));

  auto* root = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  root->addLayout(body, 1);

  // Left: the effect list and the preview under it.
  auto* left = new QVBoxLayout;
  body->addLayout(left);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  std::vector<std::string> names;
  for (const Effect& e : registry_.Effects()) names.push_back(e.page);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::compare(Q(a), Q(b), Qt::CaseInsensitive) < 0;
  });
  for (const std::string& n : names) ListBox1->addItem(Q(n));
  ListBox1->setFixedWidth(140);
  left->addWidget(ListBox1, 1);
  connect(ListBox1, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ListBox1Click(item->text().toStdString()); });
  // Moving through the list with the keys chooses as a click does.
  connect(ListBox1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item && !syncing_ && item->text().toStdString() != ActivePageName()) ListBox1Click(item->text().toStdString());
  });
  Image321 = new QLabel(this);
  Image321->setObjectName("Image321");
  Image321->setFixedSize(EffectSession::kPreviewWidth, EffectSession::kPreviewHeight);
  Image321->installEventFilter(this);
  left->addWidget(Image321);

  // Middle: the caption and the notebook of pages.
  auto* middle = new QVBoxLayout;
  body->addLayout(middle, 3);
  NotebookCaptionLabel = new QLabel(this);
  NotebookCaptionLabel->setObjectName("NotebookCaption");
  QFont bold = NotebookCaptionLabel->font();
  bold.setBold(true);
  NotebookCaptionLabel->setFont(bold);
  middle->addWidget(NotebookCaptionLabel);
  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName("Notebook1");
  middle->addWidget(Notebook1, 1);
  for (const Effect& e : registry_.Effects()) {
    auto* scroll = new QScrollArea(Notebook1);
    scroll->setObjectName(Q(e.page));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(BuildPage(e));
    pageIndex_[e.page] = Notebook1->addWidget(scroll);
  }

  // Right: the full-size view with its zoom buttons.
  auto* right = new QVBoxLayout;
  body->addLayout(right, 2);
  auto* zoom = new QHBoxLayout;
  right->addLayout(zoom);
  auto makeTool = [this, zoom](const char* name, const char* text, const char* hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    zoom->addWidget(b);
    return b;
  };
  SpeedButton1 = makeTool("SpeedButton1", "+", "Zoom In");
  SpeedButton2 = makeTool("SpeedButton2", "-", "Zoom Out");
  SpeedButton29 = makeTool("SpeedButton29", "Fit", "Toggles Magnifaction between 1 and the last level used");
  zoom->addStretch(1);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton29, &QToolButton::clicked, this, [this] { SpeedButton29Click(); });
  ImageEn1 = new TImgView32(this);
  ImageEn1->setObjectName("ImageEn1");
  ImageEn1->ShowGrid = false;
  ImageEn1->setMinimumSize(160, 160);
  right->addWidget(ImageEn1, 1);
  ProgressGauge = new QProgressBar(this);
  ProgressGauge->setObjectName("ProgressGauge");
  ProgressGauge->setValue(0);
  ProgressGauge->setTextVisible(false);
  ProgressGauge->setMaximumHeight(8);
  right->addWidget(ProgressGauge);

  // The button strip.
  MFScrollBox1 = new QWidget(this);
  MFScrollBox1->setObjectName("MFScrollBox1");
  auto* strip = new QHBoxLayout(MFScrollBox1);
  strip->setContentsMargins(0, 0, 10, 0);
  strip->setSpacing(4);
  auto makeButton = [this, strip](const char* name, const char* text) {
    auto* b = new QPushButton(text, MFScrollBox1);
    b->setObjectName(name);
    b->setAutoDefault(false);
    strip->addWidget(b);
    return b;
  };
  UndoBtn = makeButton("UndoBtn", "Undo");
  BitBtn5 = makeButton("BitBtn5", "&Apply");
  strip->addStretch(1);
  BitBtn2 = makeButton("BitBtn2", "OK");
  BitBtn2->setDefault(true);  // Enter closes with OK once there is something to hand back
  BitBtn3 = makeButton("BitBtn3", "Cancel");
  BitBtn4 = makeButton("BitBtn4", "&Help");
  root->addWidget(MFScrollBox1);
  connect(UndoBtn, &QPushButton::clicked, this, [this] { UndoBtnClick(); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(1); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { done(2); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });

  ImageEn1->SetBitmap(&view_);
  if (auto it = pageIndex_.find("Plugins"); it != pageIndex_.end()) {
    auto* form =
        qobject_cast<QFormLayout*>(static_cast<QScrollArea*>(Notebook1->widget(it->second))->widget()->layout());
    auto* about = new QLabel(
        "Tessarine uses standard plug-ins written for Adobe Photoshop, JASC PaintShop Pro, Corel PhotoPaint, and "
        "many other graphics applications");
    about->setWordWrap(true);
    PluginStatus = new QLabel;
    PluginStatus->setObjectName("PluginStatus");
    PluginStatus->setWordWrap(true);
    if (form) {
      form->insertRow(0, about);
      form->addRow(PluginStatus);
    }
  }
  if (auto it = pageIndex_.find("User Defined"); it != pageIndex_.end())
    AddPresetControls(static_cast<QScrollArea*>(Notebook1->widget(it->second))->widget());
  // Every close keeps the presets as they were edited, whatever the result.
  connect(this, &TEffectsForm::Closing, this, [this] { SaveFilters(); });
  // The least size grows to what the list, the shown page and the view need together. No page
  // asks for a width yet, so the layout's own least width less the notebook's is what the rest
  // takes.
  besidePages_ = layout()->totalMinimumSize().width() - Notebook1->minimumSizeHint().width();
  KeepLeastSize(this, QSize(kMinWidth, kMinHeight));
  ShowActivePage();
  SyncControls();
}

namespace {
// The page's controls of a preset: the grid row by row, the bias, the divisor.
std::string GridKey(int i) { return "spinedit" + std::to_string(3 + i); }
constexpr const char* kUserPage = "User Defined";
}  // namespace

void TEffectsForm::AddPresetControls(QWidget* page) {
  auto* form = qobject_cast<QFormLayout*>(page->layout());
  if (!form) return;
  ComboBox3 = new QComboBox(page);
  ComboBox3->setObjectName("ComboBox3");
  // A saved filter's name shows as much of itself as the built-in choices do; the buttons go
  // on a row of their own so the field takes no more room than the page already has.
  ComboBox3->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBox3->setMinimumContentsLength(16);
  auto* buttons = new QWidget(page);
  auto* h = new QHBoxLayout(buttons);
  h->setContentsMargins(0, 0, 0, 0);
  SpeedButton3 = new QToolButton(buttons);
  SpeedButton3->setObjectName("SpeedButton3");
  SpeedButton3->setText("New");
  h->addWidget(SpeedButton3);
  SpeedButton4 = new QToolButton(buttons);
  SpeedButton4->setObjectName("SpeedButton4");
  SpeedButton4->setText("Delete");
  h->addWidget(SpeedButton4);
  h->addStretch(1);
  Edit1 = new QLineEdit(page);
  Edit1->setObjectName("Edit1");
  // A comma would end the name in the presets file.
  Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression("[^,\\r\\n]*"), Edit1));
  form->insertRow(0, "Filter:", ComboBox3);
  form->insertRow(1, "", buttons);
  form->insertRow(2, "Name:", Edit1);
  connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!syncing_ && i >= 0) ComboBox3Change(i);
  });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
}

FilterValues TEffectsForm::PageFilter() const {
  const EffectValues& v = session_->PageValues(kUserPage);
  FilterValues f;
  auto get = [&](const std::string& key, int fallback) {
    auto it = v.find(key);
    return it == v.end() ? fallback : int(it->second);
  };
  for (int i = 0; i < 25; ++i) f.weights[size_t(i)] = get(GridKey(i), 0);
  f.bias = get("spinedit28", 0);
  f.divisor = get("spinedit39", 1);
  return f;
}

void TEffectsForm::SetPageFilter(const FilterValues& f) {
  if (ActivePageName() != kUserPage) return;
  for (int i = 0; i < 25; ++i) session_->SetValue(GridKey(i), f.weights[size_t(i)]);
  session_->SetValue("spinedit28", f.bias);
  session_->SetValue("spinedit39", f.divisor);
  if (!session_->Initializing()) session_->Preview();
}

void TEffectsForm::RefillPresetList() {
  if (!ComboBox3) return;
  const bool was = syncing_;
  syncing_ = true;
  ComboBox3->clear();
  for (const std::string& e : Presets.Entries) ComboBox3->addItem(QString::fromStdString(PresetName(e)));
  ComboBox3->setCurrentIndex(Presets.Selected);
  syncing_ = was;
}

void TEffectsForm::ComboBox3Change(int index) {
  std::string name = Edit1 ? Edit1->text().toStdString() : std::string();
  FilterValues values = PageFilter();
  Presets.Load(index, name, values);
  if (Edit1) Edit1->setText(QString::fromStdString(name));
  SetPageFilter(values);
  RefillPresetList();
  SyncControls();
  SyncPictures();
}

void TEffectsForm::LoadFilters() {
  try {
    Presets.LoadFilters(PresetsReadFile);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  RefillPresetList();
  if (!Presets.Entries.empty()) ComboBox3Change(0);
}

void TEffectsForm::SaveFilters() {
  try {
    Presets.SaveFilters(PresetsWriteFile, Edit1 ? Edit1->text().toStdString() : std::string(), PageFilter());
  } catch (const std::exception& e) {
    // The edits are still in memory; the user learns they did not reach the file.
    ShowExceptionMessage(e);
  }
}

void TEffectsForm::SpeedButton3Click() {
  std::string asked;
  if (AskPresetName) {
    asked = AskPresetName();
  } else {
    TAddFilterForm dialog(this);
    dialog.BitBtn1->setText(BitBtn2->text());
    dialog.BitBtn2->setText(BitBtn3->text());
    if (dialog.exec() == 1) asked = dialog.Edit1->text().toStdString();
  }
  std::string name = Edit1->text().toStdString();
  FilterValues values = PageFilter();
  if (!Presets.Add(asked, name, values)) return;
  Edit1->setText(QString::fromStdString(name));
  SetPageFilter(values);
  RefillPresetList();
  SyncControls();
  SyncPictures();
}

void TEffectsForm::SpeedButton4Click() {
  std::string name = Edit1->text().toStdString();
  FilterValues values = PageFilter();
  Presets.Delete(name, values);
  Edit1->setText(QString::fromStdString(name));
  SetPageFilter(values);
  RefillPresetList();
  SyncControls();
  SyncPictures();
}

TEffectsForm::~TEffectsForm() { ImageEn1->SetBitmap(nullptr); }

QWidget* TEffectsForm::BuildPage(const Effect& effect) {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // The user's filter is a 5 x 5 grid of weights, laid out as one.
  QGridLayout* grid = nullptr;
  int gridCell = 0;
  for (const EffectParameter& p : effect.parameters) {
    if (IsSwatchSecond(p.key)) continue;  // one swatch shows both colours of its pair
    QWidget* control = BuildControl(effect, p, page);
    if (effect.page == "User Defined" && p.caption.empty() && gridCell < 25) {
      if (!grid) {
        auto* holder = new QWidget(page);
        grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        form->addRow(holder);
      }
      control->setParent(grid->parentWidget());
      grid->addWidget(control, gridCell / 5, gridCell % 5);
      ++gridCell;
      controls_[effect.page][p.key].control = control;
      continue;
    }
    Bound& bound = controls_[effect.page][p.key];
    bound.control = control;
    QWidget* field = control;
    if (p.key == "edit5") {
      auto* row = new QWidget(page);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      h->addWidget(control, 1);
      auto* browse = new QToolButton(row);
      browse->setObjectName("SpeedButton13");
      browse->setText("...");
      browse->setToolTip("Select an image to paint with");
      h->addWidget(browse);
      connect(browse, &QToolButton::clicked, this, [this] { SpeedButton13Click(); });
      field = row;
    }
    if (p.key == "edit4" || p.key == "edit3") {
      // The folder edits have their folder button beside them.
      auto* row = new QWidget(page);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      h->addWidget(control, 1);
      auto* browse = new QToolButton(row);
      browse->setObjectName(p.key == "edit4" ? "SpeedButton11" : "ImageBrowseButton");
      browse->setText("...");
      browse->setToolTip("Select an image to paint with");
      h->addWidget(browse);
      const std::string pageName = effect.page, key = p.key;
      connect(browse, &QToolButton::clicked, this, [this, pageName, key] { ChooseFolderFor(pageName, key); });
      field = row;
    }
    if (!p.display.empty()) {
      auto* row = new QWidget(page);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      h->addWidget(control, 1);
      bound.display = new QLineEdit(row);
      bound.display->setObjectName(Q(p.display));
      bound.display->setReadOnly(true);
      bound.display->setFixedWidth(48);
      h->addWidget(bound.display);
      field = row;
    }
    if (p.kind == EffectParameter::kColor) {
      // The swatch, its palette button and its colour picture.
      auto* row = new QWidget(page);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      h->addWidget(control);
      field = row;
      bound.field = field;
      form->addRow(Q(p.caption), field);
      AddSwatchPicture(p.key, row, form, page);
      continue;
    }
    bound.field = field;
    if (p.kind == EffectParameter::kFlag)
      form->addRow(field);
    else
      form->addRow(Q(p.caption), field);
  }
  if (effect.page == "Reduce Colors") {
    Label36 = new QLabel(page);
    Label36->setObjectName("Label36");
    form->insertRow(0, Label36);
  }
  if (effect.parameters.empty()) form->addRow(new QLabel("This effect has no settings.", page));
  return page;
}

QWidget* TEffectsForm::BuildControl(const Effect& effect, const EffectParameter& p, QWidget* page) {
  const std::string pageName = effect.page, key = p.key;
  QWidget* w = nullptr;
  switch (p.kind) {
    case EffectParameter::kInteger:
      if (!p.display.empty()) {
        auto* s = new QSlider(Qt::Horizontal, page);
        s->setRange(IntBound(p.least), IntBound(p.most));
        connect(s, &QSlider::valueChanged, this, [=, this](int v) { ControlChanged(pageName, key, v); });
        w = s;
      } else {
        auto* s = new QSpinBox(page);
        s->setRange(IntBound(p.least), IntBound(p.most));
        connect(s, &QSpinBox::valueChanged, this, [=, this](int v) { ControlChanged(pageName, key, v); });
        w = s;
      }
      break;
    case EffectParameter::kNumber: {
      auto* s = new QDoubleSpinBox(page);
      s->setDecimals(2);
      s->setRange(std::max(p.least, -1e9), std::min(p.most, 1e9));
      connect(s, &QDoubleSpinBox::valueChanged, this, [=, this](double v) { ControlChanged(pageName, key, v); });
      w = s;
      break;
    }
    case EffectParameter::kColor: {
      auto* b = new QToolButton(page);
      b->setFixedSize(40, 20);
      b->setToolTip("Select from entire color palette");
      // The spotlight's swatch only shows its colour; its palette button chooses.
      connect(b, &QToolButton::clicked, this, [=, this] {
        if (!ChooseColor || key == "mfshape6-color") return;
        const QPoint at = b->mapToGlobal(QPoint(0, b->height()));
        if (auto c = ChooseColor(at, TColor32(b->property("color").toUInt()))) SetSwatchColor(key, *c);
      });
      w = b;
      break;
    }
    case EffectParameter::kFlag: {
      auto* c = new QCheckBox(Q(p.caption), page);
      connect(c, &QCheckBox::toggled, this, [=, this](bool on) { ControlChanged(pageName, key, on ? 1 : 0); });
      w = c;
      break;
    }
    case EffectParameter::kChoice: {
      auto* c = new QComboBox(page);
      for (const std::string& item : p.items) c->addItem(Q(item));
      // Every choice shows whole in the field where the screen has the room: the field asks
      // for its longest item. On a screen too narrow for that (a long choice such as "Produce
      // a wave from left to right and top to bottom") the field gives way down to sixteen
      // characters rather than push the page past the screen's edge (see FitWidthToPage).
      c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      c->setMinimumContentsLength(16);
      const int least = c->minimumSizeHint().width();
      c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      c->setMinimumWidth(least);
      connect(c, &QComboBox::currentIndexChanged, this, [=, this](int i) {
        if (i >= 0) ControlChanged(pageName, key, i);
      });
      w = c;
      break;
    }
    case EffectParameter::kText: {
      if (key == "combobox10") {
        // The mesh kinds: the built-in pattern, then the mesh files beside the program.
        auto* c = new QComboBox(page);
        c->addItem(kFuzzyPolygon);
        for (const std::string& name : MeshTypeNames(ProgramFolder())) c->addItem(Q(name));
        connect(c, &QComboBox::currentTextChanged, this,
                [=, this](const QString& t) { TextChanged(pageName, key, t.toStdString()); });
        w = c;
      } else if (key == "clipart") {
        // The stamps come from the clip-art list the library leaves; the button opens it.
        auto* b = new QPushButton("Change Clipart", page);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this] { StampToolClick(); });
        w = b;
      } else if (key.starts_with("listbox")) {
        // A list of files (textures) or plug-ins: the entry chosen is the parameter's text.
        auto* l = new QListWidget(page);
        l->setMinimumHeight(120);
        if (key == "listbox4") l->setItemDelegate(new TextureEntryDelegate(l));
        connect(l, &QListWidget::currentItemChanged, this, [=, this](QListWidgetItem* item) {
          if (!syncing_) TextChanged(pageName, key, item ? item->data(Qt::UserRole).toString().toStdString() : "");
        });
        w = l;
      } else {
        auto* e = new QLineEdit(page);
        connect(e, &QLineEdit::textEdited, this,
                [=, this](const QString& t) { TextChanged(pageName, key, t.toStdString()); });
        w = e;
      }
      break;
    }
  }
  w->setObjectName(Q(key));
  return w;
}

QWidget* TEffectsForm::Control(const std::string& page, const std::string& key) const {
  const Effect* e = registry_.Find(page);
  if (!e) return nullptr;
  auto p = controls_.find(e->page);
  if (p == controls_.end()) return nullptr;
  std::string k = key;
  if (IsSwatchSecond(k)) k.pop_back();  // the pair's swatch
  auto c = p->second.find(k);
  return c == p->second.end() ? nullptr : c->second.control;
}

QLineEdit* TEffectsForm::Display(const std::string& page, const std::string& key) const {
  const Effect* e = registry_.Find(page);
  if (!e) return nullptr;
  auto p = controls_.find(e->page);
  if (p == controls_.end()) return nullptr;
  auto c = p->second.find(key);
  return c == p->second.end() ? nullptr : c->second.display;
}

std::string TEffectsForm::ActivePageName() const {
  return session_->ActivePage() ? session_->ActivePage()->page : std::string();
}

std::string TEffectsForm::NotebookCaption() const { return NotebookCaptionLabel->text().toStdString(); }

namespace {

// Controls shown (or enabled) only while another control of their page has a value: the
// light source's group of "Bump", the bubble lens's group of "Lens", and the fuzz style that
// a 3D button does not use.
struct ControlRule {
  const char* page;
  std::vector<const char*> keys;
  const char* condition;
  int when;                    // the condition's value that turns the controls on
  bool hides;                  // hides the rows; otherwise disables the controls
  bool negated;                // on while the condition is not `when`
  const char* text = nullptr;  // a text condition: on while the condition's text is this
};
const std::vector<ControlRule>& ControlRules() {
  static const std::vector<ControlRule> rules = {
      {"Bump",
       {"mfshape5-color", "spinedit1", "spinedit2", "spinedit29", "spinedit30", "trackbar15"},
       "radiobutton2",
       1,
       true,
       false},
      {"Lens", {"spinedit31", "spinedit32", "spinedit33", "spinedit34"}, "radiobutton4", 1, true, false},
      {"Fuzz Edge", {"combobox6"}, "radiogroup3", 2, false, true},
      // The clip-art mosaic's intensity and its library button.
      {"Pixelize", {"gaugebar11", "clipart"}, "radiogroup2", 3, true, false},
      // Only the built-in pattern has a size; mesh files bring their own cells.
      {"Mesh", {"gaugebar10"}, "combobox10", 0, true, false, kFuzzyPolygon},
  };
  return rules;
}

}  // namespace

void TEffectsForm::ApplyControlRules() {
  const Effect* e = session_->ActivePage();
  if (!e) return;
  for (const ControlRule& rule : ControlRules()) {
    if (e->page != rule.page || !EffectRegistry::ParameterOf(*e, rule.condition)) continue;
    const bool met =
        rule.text ? session_->Text(rule.condition) == rule.text : int(session_->Value(rule.condition)) == rule.when;
    const bool on = met != rule.negated;
    for (const char* key : rule.keys) {
      auto it = controls_[e->page].find(key);
      if (it == controls_[e->page].end()) continue;
      if (!rule.hides) {
        it->second.control->setEnabled(on);
        continue;
      }
      QWidget* field = it->second.field ? it->second.field : it->second.control;
      auto* form = qobject_cast<QFormLayout*>(field->parentWidget() ? field->parentWidget()->layout() : nullptr);
      if (form && form->indexOf(field) >= 0)
        form->setRowVisible(field, on);
      else
        field->setVisible(on);
    }
  }
  if (e->page == "Wave" && EffectRegistry::ParameterOf(*e, "radiogroup1")) {
    // Waves in both directions take a length for each: the bars are relabelled for them.
    const bool both = int(session_->Value("radiogroup1")) == 2;
    const std::pair<const char*, const char*> labels[] = {
        {"trackbar2", both ? "Horizontal Wave Length:" : "Wave Length:"},
        {"trackbar3", both ? "Vertical Wave Length:" : "Amplitude:"}};
    for (const auto& [key, text] : labels) {
      auto it = controls_[e->page].find(key);
      if (it == controls_[e->page].end()) continue;
      QWidget* field = it->second.field ? it->second.field : it->second.control;
      auto* form = qobject_cast<QFormLayout*>(field->parentWidget() ? field->parentWidget()->layout() : nullptr);
      if (auto* label = form ? qobject_cast<QLabel*>(form->labelForField(field)) : nullptr) label->setText(text);
    }
  }
}

void TEffectsForm::ControlChanged(const std::string& page, const std::string& key, double value) {
  if (syncing_ || ActivePageName() != page) return;
  session_->SetValue(key, value);
  SyncControls();
  SyncPictures();
}

void TEffectsForm::TextChanged(const std::string& page, const std::string& key, const std::string& text) {
  if (syncing_ || ActivePageName() != page) return;
  session_->SetText(key, text);
  SyncControls();
  SyncPictures();
}

void TEffectsForm::SetSwatchColor(const std::string& key, TColor32 color) {
  session_->SetValue(key, color);
  SyncControls();
  SyncPictures();
}

void TEffectsForm::AddSwatchPicture(const std::string& key, QWidget* row, QFormLayout* form, QWidget* page) {
  // Each page's swatch has a numbered picture and palette button of its own.
  static const std::map<std::string, std::pair<int, int>> kNumbers = {
      {"mfshape2-color", {1, 6}}, {"mfshape1-color", {2, 7}},  {"mfshape3-color", {3, 8}}, {"mfshape4-color", {4, 9}},
      {"mfshape5-color", {5, 5}}, {"mfshape6-color", {6, 10}}, {"mfshape7-color", {7, 12}}};
  const auto numbers = kNumbers.find(key);
  SwatchPicture& s = swatchPictures_[key];
  s.paletteButton = new QToolButton(row);
  s.paletteButton->setText("...");
  s.paletteButton->setToolTip("Select from entire color palette");
  row->layout()->addWidget(s.paletteButton);
  static_cast<QHBoxLayout*>(row->layout())->addStretch(1);
  // The drop-down opens under the button that was clicked.
  QToolButton* button = s.paletteButton;
  connect(button, &QToolButton::clicked, this, [this, key, button] {
    if (!ChooseColor) return;
    const QPoint at = button->mapToGlobal(QPoint(0, button->height()));
    if (auto c = ChooseColor(at, TColor32(session_->Value(key)))) SetSwatchColor(key, *c);
  });
  DrawTrueColorPicture(s.picture);
  s.label = new QLabel(page);
  s.label->setFixedSize(s.picture.Width(), s.picture.Height());
  s.label->setProperty("swatch", Q(key));
  s.label->installEventFilter(this);
  if (numbers != kNumbers.end()) {
    s.label->setObjectName(QString("NeoImage%1").arg(numbers->second.first));
    s.paletteButton->setObjectName(QString("SpeedButton%1").arg(numbers->second.second));
  }
  ShowSwatchPicture(s);
  form->addRow(QString(), s.label);
}

void TEffectsForm::ShowSwatchPicture(SwatchPicture& s) {
  s.label->setPixmap(QPixmap::fromImage(ConstImageOf(s.picture).copy()));
}

void TEffectsForm::NeoImageMouseUp(const std::string& key, Qt::MouseButton button, int x, int y) {
  auto it = swatchPictures_.find(key);
  const Effect* e = session_->ActivePage();
  if (it == swatchPictures_.end() || !e) return;
  SwatchPicture& s = it->second;
  if (x < 0 || y < 0 || x >= s.picture.Width() || y >= s.picture.Height()) return;
  const TColor32 picked = s.picture.Pixel(x, y) | 0xFF000000u;
  // The second colour is the effect's when it reads one, else the swatch keeps it.
  const std::string second = key + "2";
  const bool effectReadsSecond = std::any_of(e->parameters.begin(), e->parameters.end(),
                                             [&](const EffectParameter& p) { return p.key == second; });
  if (button == Qt::LeftButton) {
    session_->SetValue(key, picked);
  } else if (effectReadsSecond) {
    session_->SetValue(second, picked);
  } else {
    s.color2 = picked;
  }
  if (y < 140) {
    const TColor32 left = TColor32(session_->Value(key));
    const TColor32 right = effectReadsSecond ? TColor32(session_->Value(second)) : s.color2;
    const bool palettized = DisplayBitsPerPixel() > 0 && DisplayBitsPerPixel() <= 8 && AppPalette();
    DrawGradientStrip(s.picture, Color32ToWinColor(left), Color32ToWinColor(right),
                      palettized ? AppPalette().get() : nullptr);
    ShowSwatchPicture(s);
  }
  SyncControls();
  SyncPictures();
}

void TEffectsForm::SyncControls() {
  const Effect* e = session_->ActivePage();
  syncing_ = true;
  if (e) {
    for (const EffectParameter& p : e->parameters) {
      auto c = controls_[e->page].find(IsSwatchSecond(p.key) ? p.key.substr(0, p.key.size() - 1) : p.key);
      if (c == controls_[e->page].end() || IsSwatchSecond(p.key)) continue;
      QWidget* w = c->second.control;
      if (p.kind == EffectParameter::kText) {
        const std::string& text = session_->Text(p.key);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
          if (edit->text().toStdString() != text) edit->setText(Q(text));
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
          box->setCurrentIndex(box->findText(Q(text), Qt::MatchFixedString));
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
          // The texture list follows its folder; the plug-in list follows its folder while
          // that is there.
          std::optional<std::vector<std::string>> entries;
          if (p.key == "listbox4") entries = TextureFilesOf(session_->Text("edit4"));
          if (p.key == "listbox3") entries = ListPlugins(session_->Text("edit3"));
          if (entries) FillList(list, p.key, *entries);
          list->setCurrentItem(nullptr);
          for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString().toStdString() == text) list->setCurrentRow(i);
        }
        continue;
      }
      const double v = session_->Value(p.key);
      if (auto* s = qobject_cast<QSlider*>(w)) s->setValue(int(v));
      if (auto* s = qobject_cast<QSpinBox*>(w)) s->setValue(int(v));
      if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) s->setValue(v);
      if (auto* b = qobject_cast<QCheckBox*>(w)) b->setChecked(v != 0);
      if (auto* b = qobject_cast<QComboBox*>(w)) b->setCurrentIndex(int(v));
      if (auto* b = qobject_cast<QToolButton*>(w)) PaintSwatch(b, TColor32(v));
      if (c->second.display) c->second.display->setText(QString::number(int(v)));
    }
  }
  syncing_ = false;
  if (Label36) Label36->setText(Q(session_->ColorCountText()));
  ApplyControlRules();
  FitWidthToPage();
  // The palette buttons wait until the colour drop-down is installed.
  for (auto& [key, picture] : swatchPictures_) picture.paletteButton->setEnabled(bool(ChooseColor));
  UndoBtn->setEnabled(session_->UndoEnabled());
  BitBtn2->setEnabled(session_->OkEnabled());
  const bool help = e && e->helpTopic != 0;
  BitBtn4->setEnabled(help);
}

void TEffectsForm::SyncPictures() {
  TBitmap32 preview(session_->PreviewImage());
  CopyAs24(preview, preview);
  Image321->setPixmap(QPixmap::fromImage(ConstImageOf(preview).copy()));
  view_.Assign(session_->Current());
  if (FitMode && view_.Width() > 0 && view_.Height() > 0) {
    const int fit = std::max(
        1, std::min(ImageEn1->viewport()->width() / view_.Width(), ImageEn1->viewport()->height() / view_.Height()));
    ImageEn1->SetScale(std::min(fit, 30));
  }
  ImageEn1->SetBitmap(&view_);
  ImageEn1->viewport()->update();
}

void TEffectsForm::ShowActivePage() {
  const std::string name = ActivePageName();
  auto it = pageIndex_.find(name);
  // The dialog's width follows once the page's controls hold their values (see SyncControls).
  if (it != pageIndex_.end()) Notebook1->setCurrentIndex(it->second);
  NotebookCaptionLabel->setText(Q(name));
  const auto found = ListBox1->findItems(Q(session_->ListSelection()), Qt::MatchExactly);
  const bool was = syncing_;
  syncing_ = true;
  if (!found.isEmpty()) ListBox1->setCurrentItem(found.front());
  syncing_ = was;
}

void TEffectsForm::FitWidthToPage() {
  // The page shown keeps the width its controls ask for, room for a scroll bar down its side
  // included, so its fields never lose their arrows to a sideways scroll; the pages behind
  // it ask for nothing, or the widest page of all would set the dialog's width. Only a page
  // that would push the dialog past the screen's edge is held to the room there is: its
  // choices give way first, and it scrolls sideways only where even their least widths do
  // not fit. The page is measured with its values in place: a caption such as the colour
  // count changes its width.
  const int widthBefore = width();  // the least width set below may itself widen the dialog
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const int room = screen ? screen->availableGeometry().width() - kFrameAllowance - besidePages_ : INT_MAX / 2;
  for (int i = 0; i < Notebook1->count(); ++i) {
    auto* scroll = static_cast<QScrollArea*>(Notebook1->widget(i));
    const int need = scroll->widget()->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width();
    scroll->setMinimumWidth(i == Notebook1->currentIndex() ? std::max(0, std::min(need, room)) : 0);
  }
  // The layout is brought up to date now rather than at its next turn, so that the width
  // the page needs is known here; the least width of a wider page shown before is let go, or
  // the dialog could never give its room back.
  Notebook1->updateGeometry();
  layout()->activate();
  const int need = std::max(kMinWidth, layout()->totalMinimumSize().width());
  setMinimumWidth(need);
  // Before its first showing the dialog takes its natural size then, the shown page's needs
  // included.
  if (!isVisible() && !testAttribute(Qt::WA_Resized)) return;
  const int want = std::max(restWidth_, need);
  if (width() != want) resize(want, height());
  // A dialog that grew past the screen's edge moves back onto it, frame and all; one the user
  // moved partly off the screen stays where it is while its width stays.
  if (isVisible() && width() != widthBefore) KeepOnScreen(*this);
}

void TEffectsForm::Fill(const TBitmap32& source, const std::string& page, const std::string& textureDir,
                        const std::string& pluginDir) {
  // The folders are the pages' own edits; setting them lists their files.
  if (const Effect* texture = registry_.Find("Texture")) {
    session_->SelectPage(texture->page);
    session_->SetText("edit4", textureDir);
  }
  if (const Effect* plugins = registry_.Find("Plugins")) {
    session_->SelectPage(plugins->page);
    session_->SetText("edit3", pluginDir);
  }
  // The presets load onto their page before the dialog is shown.
  if (session_->SelectPage(kUserPage)) LoadFilters();
  const std::string first = registry_.Effects().empty() ? std::string() : registry_.Effects().front().page;
  session_->SelectPage(first);
  session_->Fill(source, page);
  ShowActivePage();
  SyncControls();
  SyncPictures();
}

void TEffectsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // The width the dialog comes back to after a page that needed more: the one it opened with,
  // which the window system holds to two thirds of the screen unless the page shown asked for
  // more.
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  restWidth_ = std::max(kMinWidth, screen ? std::min(width(), screen->availableGeometry().width() * 2 / 3) : width());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    session_->Show();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  SyncControls();
  SyncPictures();
}

void TEffectsForm::done(int result) {
  emit Closing();
  // Escape and the window frame close as Cancel does.
  QDialog::done(result == QDialog::Rejected ? 2 : result);
}

bool TEffectsForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched->property("swatch").isValid()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    NeoImageMouseUp(watched->property("swatch").toString().toStdString(), mouse->button(), at.x(), at.y());
    return true;
  }
  if (watched == Image321 && event->type() == QEvent::MouseButtonPress) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    Image321MouseDown(at.x(), at.y());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TEffectsForm::ListBox1Click(const std::string& name) {
  session_->ChooseFromList(name);
  ShowActivePage();
  SyncControls();
  SyncPictures();
}

void TEffectsForm::Image321MouseDown(int x, int y) {
  session_->ClickPreview(x, y);
  SyncControls();
  SyncPictures();
}

void TEffectsForm::BitBtn5Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  pluginChanged_ = false;
  struct Restore {
    TEffectsForm& f;
    ~Restore() {
      QApplication::restoreOverrideCursor();
      f.ProgressGauge->setValue(0);
      f.SyncControls();
      f.SyncPictures();
    }
  };
  {
    Restore restore{*this};
    session_->Apply();
  }
  // A plug-in that changed the picture shows all of it in the preview.
  if (ActivePageName() == "Plugins" && pluginChanged_) {
    TBitmap32 full(session_->Current());
    Image321->setPixmap(QPixmap::fromImage(ConstImageOf(full).copy()).scaled(Image321->size()));
  }
}

void TEffectsForm::ChooseFolderFor(const std::string& page, const std::string& key) {
  if (ActivePageName() != page) return;
  FolderQuestion question;
  question.Parent = this;
  question.OwnSelector = MainWindow() && MainWindow()->UseMFStyle();
  // The folder chooser starts beside the program; the skinned dialog in the folder the edit
  // names (the main window's setting the caller put there).
  question.Start = question.OwnSelector ? ProgramFolder() : session_->Text(key);
  const std::optional<std::string> folder = ChooseFolder ? ChooseFolder(question) : ChooseEffectsFolder(question);
  if (!folder || folder->empty()) return;
  if (auto* edit = qobject_cast<QLineEdit*>(Control(page, key))) edit->setText(Q(*folder));
  TextChanged(page, key, *folder);
}

std::optional<std::string> ChooseEffectsFolder(const FolderQuestion& question) {
  if (question.OwnSelector) {
    std::string chosen = question.Start;
    if (!SelectDirectory(question.Title, chosen, false, true)) return std::nullopt;
    return chosen;
  }
  TspSkinOpenDialog dialog;
  dialog.DirSelection = true;
  dialog.Title = Q(question.Title);
  dialog.InitialDir = question.Start;
  dialog.FileName.clear();
  MainWindowServices* main = MainWindow();
  int view = main ? main->WinFileView() : dialog.ViewStyle;
  if (!ExecuteWithMainWindowLook(dialog, view, question.Parent) || dialog.FileName.empty()) return std::nullopt;
  if (main) main->SetWinFileView(view);
  return dialog.FileName;
}

void TEffectsForm::SpeedButton13Click() {
  if (ActivePageName() != "WaterMark" || !ChooseFiles) return;
  // The program's own selector offers every picture kind; the plain dialog bitmaps first.
  const bool selectors = MainWindow() && MainWindow()->UseMFStyle();
  FileChooserRequest request;
  request.Parent = this;
  request.Title = "Select an Image";
  request.InitialDir = ImageDir;
  request.MultiSelect = false;
  request.Filter = selectors ? "Tessarine files|*.BMP;*.PCX;*.JPG;*.PNG;*.ICO;*.CUR;*.TIF;*.TGA;*.GIF|"
                               "Icon File (ICO)|*.ICO|Bitmap File (BMP)|*.Bmp|BitMap File (PCX)|*.Pcx|"
                               "BitMap File (JPG)|*.JPG|BitMap File (PNG)|*.Png|BitMap File (TIF)|*.Tif|"
                               "BitMap File (GIF)|*.GIF|All files (*.*)|*.*"
                             : "Image File (BMP)|*.BMP|All files (*.*)|*.*";
  const std::vector<std::string> chosen = ChooseFiles(request);
  if (chosen.empty()) return;
  // The watermark is blended from a Windows bitmap only; other names are not taken.
  std::string ext = std::filesystem::path(chosen.front()).extension().string();
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (ext != ".BMP") return;
  if (auto* edit = qobject_cast<QLineEdit*>(Control("WaterMark", "edit5"))) edit->setText(Q(chosen.front()));
  TextChanged("WaterMark", "edit5", chosen.front());
}

void TEffectsForm::StampToolClick() {
  // The library fills the main window's clip-art list, which the mosaic reads at Apply; its
  // answer is not needed here.
  if (MainWindow()) MainWindow()->ShowClipartLibrary(this);
}

void TEffectsForm::UndoBtnClick() {
  session_->Undo();
  SyncControls();
  SyncPictures();
}

void TEffectsForm::BitBtn4Click() {
  const Effect* e = session_->ActivePage();
  if (e && e->helpTopic != 0 && OnHelp) OnHelp(e->helpTopic);
}

void TEffectsForm::SpeedButton1Click() {
  if (FitMode) return;
  ImageEn1->SetScale(std::min(30, ImageEn1->Scale() + 1));
}

void TEffectsForm::SpeedButton2Click() {
  if (FitMode) return;
  ImageEn1->SetScale(std::max(1, ImageEn1->Scale() - 1));
}

void TEffectsForm::SpeedButton29Click() {
  FitMode = !FitMode;
  if (!FitMode) ImageEn1->SetScale(1);
  SyncPictures();
}

std::vector<std::string> MeshTypeNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return names;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    std::string ext = path.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".msh" && it->is_regular_file(ec)) names.push_back(path.stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<EffectsDialogAnswer> RunEffectsDialog(QWidget* owner, const EffectsDialogRequest& request,
                                                    const std::function<void(TEffectsForm&)>& prepare) {
  if (!request.source) return std::nullopt;
  TEffectsForm form(owner);
  form.ImageDir = request.imageDir;
  if (prepare) prepare(form);
  form.Fill(*request.source, request.page, request.textureDir, request.pluginDir);
  if (form.exec() != 1) return std::nullopt;
  EffectsDialogAnswer answer;
  CopyAs24(answer.result, form.Session().Current());
  answer.keepTransparency = form.Session().KeepTransparency();
  EffectSession& s = form.Session();
  const std::string back = form.ActivePageName();
  if (s.SelectPage("Texture")) answer.textureDir = s.Text("edit4");
  if (s.SelectPage("Plugins")) answer.pluginDir = s.Text("edit3");
  s.SelectPage(back);
  return answer;
}
