#include "shell/brush_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

#include "browse/dir_selector_dialog.h"
#include "browse/skin_font_dialog.h"
#include "common/bitmap32_qt.h"
#include "common/dialog_background.h"
#include "common/mf_shape.h"
#include "platform/numeric.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"

std::optional<int> BrushSizeOfText(const std::string& text) {
  // Signs, blanks and decimal points are refused as well, so "-5" and "1.5" give nothing.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
  // Long runs of digits still mean "as large as it goes".
  int value = 0;
  // Capping at every digit keeps the product small, so no length of input can overflow: "9999"
  // runs through 9, 99, 300 and 300.
  for (char c : text) value = std::min(300, value * 10 + (c - '0'));
  return value;
}

// Dividing as double first keeps the fraction until the rounding: 55 and 50 at line width 20 give
// 10 and 10.
std::pair<int, int> GradientExtents(int horizontal, int vertical, int lineWidth) {
  return {int(Round(double(horizontal) / 110.0 * lineWidth)), int(Round(double(vertical) / 100.0 * lineWidth))};
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\r';
    out += lines[i];
  }
  return out;
}

// The inverse of JoinTextLines for any text. There is always at least one line: an empty text
// gives one empty line, and "a\r" gives "a" and an empty line. A line feed does not split.
std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

TFont FontOfQFont(const QFont& font) {
  TFont f;
  f.Name = font.family().toStdString();
  // Qt reports -1 as the point size of a font set in pixels; such a font gets size 8.
  f.Size = font.pointSize() > 0 ? font.pointSize() : 8;
  f.Style = uint8_t((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) |
                    (font.strikeOut() ? fsStrikeOut : 0));
  return f;
}

QFont QFontOfFont(const TFont& font) {
  QFont f(QString::fromStdString(font.Name));
  // Negative sizes are character heights; the text tool's panel shows their magnitude.
  f.setPointSize(std::max(1, std::abs(font.Size)));
  f.setBold(font.Style & fsBold);
  f.setItalic(font.Style & fsItalic);
  f.setUnderline(font.Style & fsUnderline);
  f.setStrikeOut(font.Style & fsStrikeOut);
  return f;
}

// The main window's font dialog: the size box, no height box.
std::optional<QFont> BrushControlsHost::ChooseFont(const QFont& current) {
  TspSkinFontDialog dialog;
  dialog.ShowSizeEdit = true;
  dialog.ShowHeightEdit = false;
  dialog.Font = FontOfQFont(current);
  dialog.SetBkg(BackgroundPictureCopy());
  if (!dialog.Execute()) return {};
  return QFontOfFont(dialog.Font);
}

// The chooser works on a copy, so a cancelled choice leaves the caller's folder alone.
std::optional<std::string> BrushControlsHost::ChooseBrushFolder(const std::string& current) {
  std::string folder = current;
  if (!SelectDirectory("Select a New Brush Directory", folder, false, false)) return {};
  return folder;
}

// The form is the QObject parent and deletes this object; the panels are held by reference and
// must stay alive as long as the controls can fire.
TBrushControls::TBrushControls(TMainForm& form, TOptionPanels& panels) : QObject(&form), form_(form), panels_(panels) {
  QLineEdit* edit = panels_.Edit7;
  // The frame's own handler of the box limited it to 1..300 when the box was left; the size
  // is now taken as it is typed.
  QObject::disconnect(edit, nullptr, &form_, nullptr);
  // textEdited comes only from the user's typing, so the setText below does not run Edit7Change.
  connect(edit, &QLineEdit::textEdited, this, [this] { Edit7Change(); });
  edit->setText(QString::number(form_.LineWidth));
  PopupMenu4 = new QMenu(edit);
  PopupMenu4->addAction("Change Brush Directory", this, [this] { changedir1Click(); });
  // This policy replaces the edit's standard menu with the signal that opens PopupMenu4.
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(edit, &QLineEdit::customContextMenuRequested, this,
          [this, edit](const QPoint& at) { PopupMenu4->popup(edit->mapToGlobal(at)); });
  connect(panels_.SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(panels_.FontStyleButton, &QToolButton::clicked, this, [this] { FontStyleButtonClick(); });
  connect(panels_.SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(panels_.RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  connect(panels_.radiobutton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
  SetHost(nullptr);
}

// The host is not owned and must outlive its use here; null returns to the plain one. The "Edit
// Text" button is updated only in this call, so set the host again if its HasTextWindow answer
// changes.
void TBrushControls::SetHost(BrushControlsHost* host) {
  host_ = host ? host : &plainHost_;
  panels_.SpeedButton4->setEnabled(host_->HasTextWindow());
}

void TBrushControls::Edit7Change() {
  const std::optional<int> width = BrushSizeOfText(panels_.Edit7->text().toStdString());
  // This tests whether a width was accepted, not its value, so a typed 0 goes through. A
  // half-typed or refused text leaves the last width in force.
  if (!width || !host_->HasDocument()) return;
  form_.LineWidth = *width;
  host_->ApplyLineWidth(*width);
}

void TBrushControls::changedir1Click() {
  if (std::optional<std::string> folder = host_->ChooseBrushFolder(form_.BrushDir)) form_.BrushDir = *folder;
}

void TBrushControls::SpeedButton3Click() {
  // setChecked does not emit clicked, so neither radio handler runs from here. The buttons change
  // even without a document.
  panels_.radiobutton2->setChecked(false);
  panels_.RadioButton1->setChecked(true);
  if (!host_->HasDocument()) return;
  host_->ResetStyle();
  panels_.Image321Bitmap.Clear(panels_.SwatchColor());
  panels_.RepaintImage321();
}

void TBrushControls::FontStyleButtonClick() {
  if (!host_->HasDocument()) return;
  std::optional<QFont> font = host_->ChooseFont(panels_.FontStylePanel->font());
  if (!font) return;
  // Only the panel's sample is held at 10 points, to fit its place; the host gets the font at the
  // chosen size.
  QFont sample = *font;
  sample.setPointSize(10);
  panels_.FontStylePanel->setFont(sample);
  host_->SetFont(*font);
}

void TBrushControls::SpeedButton4Click() {
  if (!host_->HasDocument() || !host_->HasTextWindow()) return;
  host_->SetTextEditing(true);
  // The destructor takes the editing mark off on every way out: OK, cancel or an exception from
  // the text window.
  struct EndEditing {
    BrushControlsHost* host;
    ~EndEditing() { host->SetTextEditing(false); }
  } end{host_};
  if (std::optional<TypedTextEdit> edited = host_->EditText({SplitTextLines(host_->TypedText()), host_->TextStyle()})) {
    // The text goes in before the style, because writing the style refits and redraws the text and
    // must find the new lines. On cancel neither is written.
    host_->SetTypedText(JoinTextLines(edited->Lines));
    host_->SetTextStyle(edited->Style);
  }
}

void TBrushControls::RadioButton1Click() {
  if (host_->HasDocument()) host_->SetHollow(false);
}

void TBrushControls::RadioButton2Click() {
  if (host_->HasDocument()) host_->SetHollow(true);
}
