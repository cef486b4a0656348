/*
 * Lets the user pick an HTML assistant and walks through its anchors. The first show event queues
 * FormShow, which asks the host for a file, loads it and adapts the text sizes; from then on the
 * two buttons drive the walk. Both share StepNo and ask the document itself, through HasStep,
 * whether a neighbouring step exists, so no list of steps is kept.
 */
#include "shell/wzd_popup_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "browse/skin_open_dialog.h"
#include "common/epanel.h"
#include "common/main_window_services.h"
#include "common/shared_helpers.h"
#include "platform/folders.h"
#include "shell/main_form.h"

namespace {

QString StepAnchor(int number) { return QString("Step%1").arg(number); }

// The skinned open dialog with the tool panels' picture behind it; the view style it was left
// in goes back into the main window's setting.
std::string ChooseSkinned(TMainForm& form, const std::string& title, const std::string& filter,
                          const std::string& folder) {
  TspSkinOpenDialog dialog;
  dialog.Title = QString::fromStdString(title);
  dialog.Filter = QString::fromStdString(filter);
  dialog.InitialDir = folder;
  const bool chosen = ExecuteWithMainWindowLook(dialog, form.winfileview, &form);
  return chosen ? dialog.FileName : std::string();
}

}  // namespace

// ChooseFile holds the form by reference, so the host must not be used once the form is gone.
TWzdPopupHost DefaultWzdPopupHost(TMainForm& form) {
  TWzdPopupHost host;
  host.UseMFStyle = form.UseMFStyle;
  // pointSize() is -1 for a font set in pixels, and the label may be absent; in both cases the
  // struct's default of 8 stays.
  if (const auto* label = form.findChild<QLabel*>("Label6"); label && label->font().pointSize() > 0)
    host.InterfaceFontSize = label->font().pointSize();
  host.AssistantsDir = JoinFsPath(form.ProgramDir, "Assistants");
  host.ChooseFile = [&form](bool useMFStyle, const std::string& title, const std::string& filter,
                            const std::string& folder) -> std::string {
    if (useMFStyle) {
      MainWindowServices* main = MainWindow();
      if (!main) return {};
      return main->ChooseOpenFile(title, filter, folder).value_or(std::string());
    }
    return ChooseSkinned(form, title, filter, folder);
  };
  return host;
}

TWzdPopupForm::TWzdPopupForm(TWzdPopupHost host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), host_(std::move(host)) {
  setObjectName("WzdPopupForm");
  setWindowTitle("Assistant...");
  resize(440, 380);

  RichViewEdit1 = new QTextBrowser(this);
  RichViewEdit1->setObjectName("RichViewEdit1");
  RichViewEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  RichViewEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // An assistant only explains; its links do not navigate away from the steps.
  RichViewEdit1->setOpenLinks(false);
  Memo1 = new QLabel(this);
  Memo1->setObjectName("Memo1");
  Memo1->setWordWrap(true);
  spSkinButton1 = new QPushButton("Prev Step", this);
  spSkinButton1->setObjectName("spSkinButton1");
  spSkinButton1->setEnabled(false);
  NeoBitBtn1 = new QPushButton("Next Step", this);
  NeoBitBtn1->setObjectName("NeoBitBtn1");
  NeoBitBtn1->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Memo1, 1);
  buttons->addWidget(spSkinButton1);
  buttons->addWidget(NeoBitBtn1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RichViewEdit1, 1);
  layout->addLayout(buttons);

  connect(NeoBitBtn1, &QPushButton::clicked, this, &TWzdPopupForm::NextStepClick);
  connect(spSkinButton1, &QPushButton::clicked, this, &TWzdPopupForm::PrevStepClick);
}

// A show event comes each time the window is shown again; shown_ lets only the first one centre
// the window and start the choice, so a later show keeps the loaded assistant and its step.
void TWzdPopupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  // The chooser is a window of its own: it opens once this one is on screen.
  QTimer::singleShot(0, this, &TWzdPopupForm::FormShow);
}

void TWzdPopupForm::FormShow() {
  std::string name;
  if (host_.ChooseFile)
    name = host_.ChooseFile(host_.UseMFStyle, kTitle, host_.UseMFStyle ? kSelectorFilter : kDialogFilter,
                            host_.AssistantsDir);
  // A name typed into the selector may still carry the separator of its file list.
  if (!name.empty() && name.back() == '|') name.pop_back();
  // Nothing was loaded, so StepNo is still 1 and HasStep(2) is false: the next click makes
  // NextStepClick close the window, as the new label says.
  if (name.empty()) {
    Memo1->setText("No Assistant Selected");
    NeoBitBtn1->setText("Close");
    if (!host_.UseMFStyle) RichViewEdit1->hide();
    return;
  }
  // A bare name such as "Intro.ast" is taken from the assistants folder; otherwise it would be
  // looked up in the process's working directory.
  if (QFileInfo(QString::fromStdString(name)).isRelative() && !host_.AssistantsDir.empty())
    name = JoinFsPath(host_.AssistantsDir, name);
  AssistantFile = name;
  if (!LoadAssistant(name)) return;
  if (host_.InterfaceFontSize != 8) ApplyInterfaceFontSize();
}

bool TWzdPopupForm::LoadAssistant(const std::string& fileName) {
  const QString path = QString::fromStdString(fileName);
  QFile file(path);
  QString problem;
  QByteArray bytes;
  if (!file.open(QIODevice::ReadOnly))
    problem = file.errorString();
  else if (file.size() > kMaxAssistantBytes)
    problem = QString("it is larger than %1 MB").arg(kMaxAssistantBytes / (1024 * 1024));
  else
    bytes = file.read(kMaxAssistantBytes + 1);
  // read() gives an empty array when it fails, so only the file's error state tells a failure from
  // an empty file.
  if (problem.isEmpty() && file.error() != QFileDevice::NoError) problem = file.errorString();
  if (!problem.isEmpty()) {
    RichViewEdit1->clear();
    Memo1->setText("Cannot read the assistant " + path + ": " + problem);
    return false;
  }
  // Pictures named in the assistant are looked up beside it.
  RichViewEdit1->setSearchPaths({QFileInfo(path).absolutePath()});
  // The closing slash marks the path as a folder: against "/a/b/" the picture "p.png" resolves to
  // "/a/b/p.png", against "/a/b" it would be "/a/p.png".
  RichViewEdit1->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + "/"));
  RichViewEdit1->setHtml(QString::fromUtf8(bytes));
  Memo1->clear();
  return true;
}

// Shifts each text fragment by the same number of points instead of setting one size, so headings
// stay larger than body text. At an interface size of 12 delta is 3: text of 9 becomes 12 and a
// heading of 16 becomes 19.
void TWzdPopupForm::ApplyInterfaceFontSize() {
  const qreal delta = host_.InterfaceFontSize - 9;
  QTextDocument* doc = RichViewEdit1->document();
  const qreal base = doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 9;
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const qreal size = fragment.charFormat().fontPointSize() > 0 ? fragment.charFormat().fontPointSize() : base;
      QTextCharFormat format;
      format.setFontPointSize(std::max<qreal>(1, size + delta));
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      // Merging changes only the size; replacing the whole format would drop the anchor names that
      // HasStep looks for.
      cursor.mergeCharFormat(format);
    }
  cursor.endEditBlock();
}

bool TWzdPopupForm::HasStep(int number) const {
  const QString anchor = StepAnchor(number);
  const QTextDocument* doc = RichViewEdit1->document();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().anchorNames().contains(anchor)) return true;
  return false;
}

void TWzdPopupForm::ScrollToStep(int number) { RichViewEdit1->scrollToAnchor(StepAnchor(number)); }

// With steps 1 to 3, the first click goes to 2, the second goes to 3 and, as there is no step 4,
// sets "Finished ", and the third finds nothing and closes the window.
void TWzdPopupForm::NextStepClick() {
  StepNo = StepNo + 1;
  if (!HasStep(StepNo)) {
    close();
    return;
  }
  ScrollToStep(StepNo);
  spSkinButton1->setEnabled(true);
  NeoBitBtn1->setText(HasStep(StepNo + 1) ? "Next Step " : "Finished ");
}

// Going back from 2 gives 1, and without a "Step0" the button is then disabled. If the earlier
// step is missing, StepNo returns to 1 without scrolling.
void TWzdPopupForm::PrevStepClick() {
  StepNo = StepNo - 1;
  NeoBitBtn1->setText("Next Step ");
  if (HasStep(StepNo))
    ScrollToStep(StepNo);
  else
    StepNo = 1;
  spSkinButton1->setEnabled(HasStep(StepNo - 1));
}
