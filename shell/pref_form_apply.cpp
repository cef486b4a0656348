// OK of the preferences: the values go back into the main window in a fixed order, then the
// open documents, the interface cursors and the tool bars are brought in step.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "common/error_report.h"
#include "shell/document_window.h"
#include "shell/main_form.h"
#include "shell/mru_file_list.h"
#include "shell/pref_form.h"

namespace {

bool Flag(const std::vector<PrefFlagBinding>& flags, QCheckBox* box) {
  for (const PrefFlagBinding& f : flags)
    if (f.box == box) return box->isChecked() != f.inverse;
  return box->isChecked();
}

}  // namespace

void TPrefForm::Apply() {
  MainSettings& s = main_;
  auto flag = [this](QCheckBox* box) { return Flag(flags_, box); };
  s.GridColor = grid_;
  s.MaxMru = trackbar2->value();
  if (main_.MRUFileList1) main_.MRUFileList1->SetMaximum(s.MaxMru);
  if (main_.MRUFileList2) main_.MRUFileList2->SetMaximum(s.MaxMru);
  s.HexisRGB = !RadioButton5->isChecked();
  s.StatusIsHex = flag(CheckBox13);
  s.UndoLevels = TrackBar1->value();
  s.JPegQuality = TrackBar4->value();
  s.JPegSmoothing = TrackBar5->value();
  s.interfaceskin = Edit5->text().toStdString();
  s.TifCompression = ComboBox1->currentIndex();
  s.MaxImage = flag(CheckBox9);
  s.Aniasgif = flag(spSkinCheckRadioBox1);
  if (s.MaxImage && main_.MDIArea()) {
    for (QMdiSubWindow* sub : main_.MDIArea()->subWindowList()) {
      try {
        sub->showNormal();
      } catch (...) {
        ShowExceptionMessage(std::current_exception());
      }
    }
    if (QMdiSubWindow* active = main_.MDIArea()->currentSubWindow()) active->showMaximized();
    main_.update();
  }
  s.MouseCam = flag(CheckBox1);
  s.OptPal = flag(CheckBox4);
  s.NoCursor = flag(CheckBox7);
  s.ShowHints = flag(CheckBox3);
  s.ShowShadow = flag(CheckBox5);
  s.Loop = SpinEdit2->value();
  s.Interlace = flag(CheckBox8);
  s.SavePrompt = flag(CheckBox15);
  s.SaveBackUp = flag(CheckBox6);
  s.UseAltTwain = CheckBox10->isChecked() ? 1 : 0;
  // The tablet follows the box through the tablet events the windows get; nothing to switch.
  s.UseTablet = flag(CheckBox11);
  s.Deffileext = ComboBox2->currentIndex();
  s.HtmlEditor = Edit4->text().toStdString();
  s.TempDir = Command->text().toStdString();
  if (CheckBox2->isEnabled()) s.Plain = flag(CheckBox2);
  const TColor32 oldPaper = s.PaperColor;
  s.PaperColor = paper_;
  ApplyDocuments(oldPaper);
  ApplyCursors();
  ApplyToolBarBackgrounds();
}

void TPrefForm::ApplyDocuments(TColor32 oldPaper) {
  const std::vector<DocumentWindow*> docs = main_.DocumentWindows();
  // Only the paper's colour counts: the alpha of the stored value is not shown anywhere.
  if ((oldPaper & 0xFFFFFF) != (main_.PaperColor & 0xFFFFFF))
    for (DocumentWindow* d : docs) d->RecolorTransparentPixels();
  for (DocumentWindow* d : docs) d->PreferencesApplied(main_.ShowHints, main_.ShowShadow);
}

void TPrefForm::ApplyToolBarBackgrounds() { main_.ApplyToolBarBackgrounds(); }
