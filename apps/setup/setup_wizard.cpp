/*
 * Shows the installer as a QWizard whose pages are built once, in the constructor, from the
 * image's header options and texts. QWizard moves on to the next higher page id that was set, so a
 * page left out is passed over. Next goes through validateCurrentPage, and on the ready page that
 * call does the whole install in RunTheInstall, with WizardUi carrying status and progress back to
 * the page. The outcome stays in installed_, result_ and failure_, which done() reads on closing
 * to open the file to read or to note that the user stopped.
 */
#include "apps/setup/setup_wizard.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWizardPage>
#include <filesystem>
#include <fstream>

#include "apps/setup/readme_opener.h"

namespace fs = std::filesystem;

namespace {

// Text crosses between Qt and the install code as UTF-8. The size is passed along, so a zero byte
// inside does not cut the text short.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// stat() follows links, so a link to a folder counts as a folder; a path that cannot be examined
// counts as none.
bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A group name is one plain name: it becomes a folder of the menu.
bool BadGroupName(const std::string& name) {
  // Only the whole name is compared with the dots, so "Tools.." passes, while "Games/Tools" is
  // refused for its slash.
  return name == "." || name == ".." || name.find_first_of("/\\\n\r\t") != std::string::npos;
}

// A title and a wrapped label over an optional read-only text. The layout stays open: LicensePage
// and the wizard's constructor append their own widgets through layout().
class TextPage : public QWizardPage {
 public:
  TextPage(const QString& title, const QString& label, const QString& text) {
    setTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QLabel(label);
    top->setWordWrap(true);
    layout->addWidget(top);
    // Null, not empty, is the sign for no text box: callers pass QString() when the label is all
    // they need.
    if (!text.isNull()) {
      auto* view = new QPlainTextEdit(text);
      view->setReadOnly(true);
      layout->addWidget(view);
    }
  }
};

// The licence page: Next only once the user accepted.
class LicensePage : public TextPage {
 public:
  LicensePage(const QString& title, const QString& label, const QString& text, const QString& question,
              const QString& yes, const QString& no)
      : TextPage(title, label, text) {
    auto* ask = new QLabel(question);
    ask->setWordWrap(true);
    layout()->addWidget(ask);
    yes_ = new QRadioButton(yes);
    auto* noButton = new QRadioButton(no);
    // Starting on "no" keeps Next disabled until the user makes a choice.
    noButton->setChecked(true);
    layout()->addWidget(yes_);
    layout()->addWidget(noButton);
    // QWizard asks isComplete() again only when this signal comes. Watching one button is enough,
    // as radio buttons under one parent exclude each other.
    connect(yes_, &QRadioButton::toggled, this, &QWizardPage::completeChanged);
  }
  bool isComplete() const override { return yes_->isChecked(); }

 private:
  QRadioButton* yes_;
};

}  // namespace

QColor SetupColor(uint32_t color, QColor fallback) {
  // A set high byte marks a colour without RGB parts of its own. Otherwise red is the lowest byte:
  // 0x00FF8000 gives red 0, green 128, blue 255.
  if (color & 0xFF000000u) return fallback;
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QString TSetupWizard::Msg(int id, const std::string& argument) const {
  return Q(SetupText(image_.Message(id), argument));
}

// The image is kept by reference and must outlive the wizard; folders and switches are copied.
TSetupWizard::TSetupWizard(const TInstallerImage& image, const TSetupFolders& folders, const TSetupSwitches& switches,
                           QWidget* parent)
    : QWizard(parent), image_(image), folders_(folders), switches_(switches) {
  const TInstallHeader& h = image.Data.Header;
  const std::string& app = h.AppName;
  setWindowTitle(Msg(msgSetupWindowTitle, app));
  setWizardStyle(QWizard::ModernStyle);
  setOption(QWizard::NoBackButtonOnLastPage);
  setButtonText(QWizard::BackButton, Msg(msgButtonBack));
  setButtonText(QWizard::NextButton, Msg(msgButtonNext));
  setButtonText(QWizard::CancelButton, Msg(msgButtonCancel));
  setButtonText(QWizard::FinishButton, Msg(msgButtonFinish));
  QPixmap picture;
  if (!image.Data.WizardImage.empty() &&
      picture.loadFromData(image.Data.WizardImage.data(), static_cast<uint>(image.Data.WizardImage.size()))) {
    // The picture sits on the installer's picture colour, filling the side strip.
    QPixmap strip(std::max(picture.width(), 164), std::max(picture.height(), 314));
    strip.fill(SetupColor(h.WizardImageBackColor, palette().color(QPalette::Window)));
    QPainter painter(&strip);
    painter.drawPixmap((strip.width() - picture.width()) / 2, (strip.height() - picture.height()) / 2, picture);
    painter.end();
    setPixmap(QWizard::WatermarkPixmap, strip);
  }

  auto* welcome = new TextPage(Msg(msgWizardWelcome), Msg(msgWelcomeLabel, app), QString());
  setPage(pgWelcome, welcome);
  if (!image.Data.LicenseText.empty())
    setPage(pgLicense, new LicensePage(Msg(msgWizardLicense), Msg(msgLicenseLabel1), Q(image.Data.LicenseText),
                                       Msg(msgLicenseLabel2, app), Msg(msgYesRadio), Msg(msgNoRadio)));
  if (!image.Data.InfoBeforeText.empty())
    setPage(pgInfoBefore,
            new TextPage(Msg(msgWizardInfoBefore), Msg(msgInfoBeforeLabel), Q(image.Data.InfoBeforeText)));
  // Without this option PasswordEdit stays null; validateCurrentPage touches it only on the
  // password page, which then does not exist.
  if (h.Options & 0x10000) {
    auto* page = new TextPage(Msg(msgWizardPassword), Msg(msgPasswordLabel), QString());
    auto* label = new QLabel(Msg(msgPasswordEditLabel));
    PasswordEdit = new QLineEdit;
    label->setBuddy(PasswordEdit);
    page->layout()->addWidget(label);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    page->layout()->addWidget(PasswordEdit);
    setPage(pgPassword, page);
  }
  std::string defaultDir;
  try {
    // A folder given by switch wins over the installer's default. If working out the default
    // throws, the field starts empty and the reason is kept in failure_.
    defaultDir = switches.HasDir ? switches.Dir : DefaultAppDir(image, folders);
  } catch (const Exception& e) {
    failure_ = e.what();
  }
  // The fields exist even when their page is left out (the install reads them); the wizard
  // owns them until a page takes them, hidden.
  DirEdit = new QLineEdit(Q(defaultDir), this);
  DirEdit->hide();
  if (!(h.Options & 0x8)) {
    auto* page = new TextPage(Msg(msgWizardSelectDir), Msg(msgSelectDirectoryLabel, app), QString());
    auto* row = new QHBoxLayout;
    row->addWidget(DirEdit);
    // The earlier hide() sticks to the widget even when it moves to a page, so it has to be undone
    // here.
    DirEdit->show();
    auto* browse = new QPushButton(Msg(msgButtonBrowse));
    // A cancelled folder dialog returns an empty string, which must not wipe what the field holds.
    connect(browse, &QPushButton::clicked, this, [this] {
      QString chosen = QFileDialog::getExistingDirectory(this, Msg(msgSelectDirectory), DirEdit->text());
      if (!chosen.isEmpty()) DirEdit->setText(chosen);
    });
    row->addWidget(browse);
    // The cast holds because TextPage always creates a QVBoxLayout; a plain QLayout has no
    // addLayout().
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    setPage(pgDir, page);
  }
  // The unexpanded default is set first, so it is what remains when expanding its constants
  // throws.
  std::string group = switches.HasGroup ? switches.Group : h.DefaultGroupName;
  try {
    if (!switches.HasGroup) group = ExpandSetupConstants(h.DefaultGroupName, folders);
  } catch (const Exception&) {
  }
  GroupEdit = new QLineEdit(Q(group), this);
  NoIconsCheck = new QCheckBox(Msg(msgNoIconsCheck), this);
  GroupEdit->hide();
  NoIconsCheck->hide();
  NoIconsCheck->setChecked(switches.NoIcons);
  if (!(h.Options & 0x20)) {
    auto* page = new TextPage(Msg(msgWizardSelectProgramGroup), Msg(msgSelectFolderLabel), QString());
    page->layout()->addWidget(GroupEdit);
    GroupEdit->show();
    // Without this option the box stays hidden, and the switch alone decides what RunTheInstall
    // reads from it.
    if (h.Options & 0x40) {
      page->layout()->addWidget(NoIconsCheck);
      NoIconsCheck->show();
    }
    connect(NoIconsCheck, &QCheckBox::toggled, GroupEdit, &QLineEdit::setDisabled);
    setPage(pgGroup, page);
  }
  auto* ready = new TextPage(Msg(msgWizardReady), Msg(msgReadyLabel1, app) + "\n\n" + Msg(msgReadyLabel2a), QString());
  StatusLabel = new QLabel;
  ProgressBar = new QProgressBar;
  // The bar counts in thousandths, the scale WizardUi::Progress computes.
  ProgressBar->setRange(0, 1000);
  ProgressBar->setValue(0);
  ready->layout()->addWidget(StatusLabel);
  ready->layout()->addWidget(ProgressBar);
  ready->setButtonText(QWizard::NextButton, Msg(msgButtonInstall));
  // A commit page cannot be returned to with Back once it is left, which suits a step that has
  // already written files. QWizard shows the commit button here in place of Next, so that one
  // needs the install text too.
  ready->setCommitPage(true);
  ready->setButtonText(QWizard::CommitButton, Msg(msgButtonInstall));
  setPage(pgReady, ready);
  if (!image.Data.InfoAfterText.empty())
    setPage(pgInfoAfter, new TextPage(Msg(msgWizardInfoAfter), Msg(msgInfoAfterLabel), Q(image.Data.InfoAfterText)));
  auto* finished = new TextPage(Msg(msgWizardFinished), Msg(msgFinishedLabel, app), QString());
  ReadmeCheck = new QCheckBox(Msg(msgShowReadmeCheck));
  // Both readme widgets stay hidden until RunTheInstall knows whether there is a file to offer.
  ReadmeCheck->setVisible(false);
  finished->layout()->addWidget(ReadmeCheck);
  ReadmeNote = new QLabel;
  ReadmeNote->setWordWrap(true);
  ReadmeNote->setVisible(false);
  finished->layout()->addWidget(ReadmeNote);
  finished->setFinalPage(true);
  setPage(pgFinished, finished);
}

TSetupWizard::~TSetupWizard() = default;

// QWizard calls this before leaving a page forwards; returning false keeps the user on it. Input
// is trimmed here just as RunTheInstall trims it, so what was checked is what gets installed.
bool TSetupWizard::validateCurrentPage() {
  const TInstallHeader& h = image_.Data.Header;
  switch (currentId()) {
    case pgPassword:
      if (!PasswordMatches(image_, S(PasswordEdit->text()))) {
        QMessageBox::warning(this, windowTitle(), Msg(msgIncorrectPassword));
        return false;
      }
      break;
    case pgDir: {
      std::string dir = S(DirEdit->text().trimmed());
      std::string problem = CheckAppDir(image_, dir);
      if (!problem.empty()) {
        QMessageBox::warning(this, windowTitle(), Q(SetupText(problem)));
        return false;
      }
      // An existing folder needs a yes from the user unless the installer's options turn the
      // question off; any other answer stays on the page.
      if (IsFolder(dir) && !(h.Options & 0x10) &&
          QMessageBox::question(this, Msg(msgDirExistsTitle), Msg(msgDirExists, dir)) != QMessageBox::Yes)
        return false;
      break;
    }
    case pgGroup:
      if (!NoIconsCheck->isChecked()) {
        std::string group = S(GroupEdit->text().trimmed());
        if (group.empty()) {
          QMessageBox::warning(this, windowTitle(), Msg(msgMustEnterGroupName));
          return false;
        }
        if (BadGroupName(group)) {
          QMessageBox::warning(this, windowTitle(), Msg(msgBadGroupName, "/ \\"));
          return false;
        }
      }
      break;
    case pgReady:
      // The install is the page's validation, so the wizard goes on only after it has succeeded.
      return RunTheInstall();
    default:
      break;
  }
  // The base class still runs the page's own validatePage().
  return QWizard::validateCurrentPage();
}

namespace {

// Answers the install's callbacks from inside RunTheInstall. RunInstall holds up the event loop
// until it returns, so repainting depends on the processEvents calls made here.
class WizardUi : public TInstallUi {
 public:
  WizardUi(TSetupWizard& w, const TInstallerImage& image) : w_(w), image_(image) {}
  bool AskOverwrite(const std::string& path) override {
    QString text = Q(path) + "\n\n" + Q(SetupText(image_.Message(msgFileExists)));
    return QMessageBox::question(&w_, w_.windowTitle(), text) == QMessageBox::Yes;
  }
  void Status(const std::string& text) override {
    w_.StatusLabel->setText(Q(text));
    // Drawn, but no clicks yet: the install is not stopped half-way through the wizard.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void Progress(uint64_t done, uint64_t total) override {
    // With nothing to copy the bar is full at once; otherwise 50 of 400 bytes gives 50 * 1000 /
    // 400 = 125.
    int value = total == 0 ? 1000 : static_cast<int>(done * 1000 / total);
    // Calls that do not move the bar by a whole step are dropped, so many small blocks do not each
    // cost a redraw.
    if (value != w_.ProgressBar->value()) {
      w_.ProgressBar->setValue(value);
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }

 private:
  TSetupWizard& w_;
  const TInstallerImage& image_;
};

}  // namespace

bool TSetupWizard::RunTheInstall() {
  // Once installed, a further call must not install again.
  if (installed_) return true;
  TInstallOptions options;
  options.AppDir = S(DirEdit->text().trimmed());
  options.GroupName = S(GroupEdit->text().trimmed());
  options.NoIcons = NoIconsCheck->isChecked();
  // Checked again because the folder page, with its own check, may have been left out.
  std::string problem = CheckAppDir(image_, options.AppDir);
  if (!problem.empty()) {
    QMessageBox::warning(this, windowTitle(), Q(SetupText(problem)));
    return false;
  }
  WizardUi ui(*this, image_);
  button(QWizard::BackButton)->setEnabled(false);
  try {
    result_ = RunInstall(image_, folders_, options, ui);
  } catch (const std::exception& e) {
    // The reason has to be stored before reject(), which ends in done(): with failure_ still
    // empty, done() would record a stop by the user instead.
    failure_ = e.what();
    QMessageBox::critical(this, Msg(msgErrorTitle), Msg(msgSetupAborted) + "\n\n" + Q(failure_));
    exitCode_ = 1;
    reject();
    return false;
  }
  installed_ = true;
  exitCode_ = 0;
  ProgressBar->setValue(1000);
  // Only the first file to read is offered, and only when it can be shown.
  const bool marked = !result_.Readme.empty();
  const bool showable = marked && HowToShowReadme(result_.Readme) != ReadmeShow::None;
  // Three outcomes: no file marked leaves both widgets hidden, a showable one gets a ticked box,
  // and one that cannot be shown gets the note. The box is unticked in the last case, so done()
  // opens nothing.
  ReadmeCheck->setVisible(showable);
  ReadmeCheck->setChecked(showable);
  ReadmeNote->setText(marked && !showable ? "The file " + Q(result_.Readme) + " cannot be shown here." : QString());
  ReadmeNote->setVisible(marked && !showable);
  return true;
}

void TSetupWizard::done(int result) {
  // An opener that already exists blocks a second one, should the dialog be closed twice.
  if (installed_ && ReadmeCheck->isChecked() && !result_.Readme.empty() && !readmeOpener_) {
    const ReadmeShow how = HowToShowReadme(result_.Readme);
    try {
      // A program shows its own window, started in its folder (a failure to start it is known
      // at once); the desktop's opener gets everything else and is watched from here on, as
      // it fails only later (the viewer it names may be missing) or stays with the viewer.
      if (how == ReadmeShow::Run) {
        RunSetupProgram({result_.Readme}, fs::path(result_.Readme).parent_path().string(), false, false);
      } else if (how == ReadmeShow::View) {
        // The title is copied into the callback, and the box has no parent, because a viewer's
        // failure can be reported after the wizard has closed.
        const QString title = windowTitle();
        readmeOpener_ = std::make_unique<TReadmeOpener>(
            result_.Readme, [title](const QString& text) { QMessageBox::warning(nullptr, title, text); });
      }
    } catch (const Exception& e) {
      QMessageBox::warning(this, windowTitle(), "The file " + Q(result_.Readme) + " cannot be shown.\n\n" + e.what());
    }
  }
  // Only a close with no recorded reason counts as the user's stop; an install error keeps its own
  // text.
  if (!installed_ && result != QDialog::Accepted && failure_.empty()) failure_ = "Stopped by the user";
  QWizard::done(result);
}

ReadmeShow HowToShowReadme(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return ReadmeShow::None;
  char head[4] = {};
  in.read(head, sizeof head);
  // A file may be shorter than four bytes, so the count really read goes along with the buffer.
  const std::streamsize got = in.gcount();
  // This must come before the type check: a script is also a kind of text and would otherwise open
  // in a viewer instead of being run.
  if (LooksLikeProgram(reinterpret_cast<const uint8_t*>(head), static_cast<size_t>(got))) return ReadmeShow::Run;
  // What a desktop viewer shows: texts (pages included), pictures and documents. A Windows
  // program or plain data has no viewer; handing it over would only fail.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(Q(file));
  for (const char* shown : {"text/plain", "image/", "application/pdf", "application/rtf", "application/xhtml+xml",
                            "application/vnd.oasis.opendocument.", "application/msword",
                            "application/vnd.openxmlformats-officedocument."}) {
    const QString prefix = QString::fromLatin1(shown);
    // Entries match as prefixes, so "image/" covers image/png. Plain text also matches by
    // inheritance, which lets in types derived from it whatever their own name.
    if (type.name().startsWith(prefix) || (prefix == "text/plain" && type.inherits(prefix))) return ReadmeShow::View;
  }
  return ReadmeShow::None;
}

QWidget* MakeSetupBackground(const TInstallerImage& image) {
  const TInstallHeader& h = image.Data.Header;
  // Without WindowShowCaption the window has no frame and title.
  auto* back = new QWidget(nullptr, (h.Options & 0x800) ? Qt::WindowFlags() : Qt::FramelessWindowHint);
  back->setWindowTitle(Q(SetupText(image.Message(msgSetupAppTitle))));
  QPalette p = back->palette();
  QColor color = SetupColor(h.BackColor, QColor(0, 0, 128));
  if (h.Options & 0x100) {  // BackSolid
    p.setColor(QPalette::Window, color);
  } else {
    // The colour runs down into black, as the installer's background always did.
    QLinearGradient fade(0, 0, 0, 1);
    // In this mode 0 to 1 spans the painted widget, so the fade follows the window's size.
    fade.setCoordinateMode(QGradient::ObjectMode);
    fade.setColorAt(0, color);
    fade.setColorAt(1, Qt::black);
    p.setBrush(QPalette::Window, QBrush(fade));
  }
  // The title label below takes its white text from this palette.
  p.setColor(QPalette::WindowText, Qt::white);
  back->setPalette(p);
  back->setAutoFillBackground(true);
  auto* title = new QLabel(Q(h.AppName), back);
  QFont font = title->font();
  font.setPointSize(28);
  font.setBold(true);
  font.setItalic(true);
  title->setFont(font);
  title->move(24, 16);
  return back;
}
