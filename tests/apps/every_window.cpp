/*
 * Sets up a main window with one open document, then a table that pairs window names with
 * functions that make those windows. The main window, its commands and the document come first,
 * because several makers reach them through this object when called. No window in the table exists
 * until a caller runs its maker, and that caller owns the result. The destructor closes the
 * document while the main window is still alive. A QApplication must exist for the whole life of
 * the object, since widgets cannot be made without one.
 */
#include "tests/apps/every_window.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>

#include "browse/dir_form.h"
#include "browse/dir_selector_dialog.h"
#include "browse/favorites_editor.h"
#include "browse/library_form.h"
#include "browse/pick_icon_form.h"
#include "browse/res_form.h"
#include "browse/search_form.h"
#include "browse/selector_dialog.h"
#include "browse/skin_font_dialog.h"
#include "browse/skin_open_dialog.h"
#include "browse/skin_picture_dialog.h"
#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "commands/save_dialogs.h"
#include "common/alert_dialog.h"
#include "common/ask_user_dialog.h"
#include "common/dpi_form.h"
#include "common/dup_form.h"
#include "common/info_form.h"
#include "common/jpg_form.h"
#include "common/merge_image_form.h"
#include "common/new_icon_form.h"
#include "common/progress_report.h"
#include "common/shadw_form.h"
#include "common/stampref_form.h"
#include "editor/add_frame_form.h"
#include "editor/author_form.h"
#include "editor/child_form.h"
#include "editor/enlarge_form.h"
#include "editor/hot_spot_form.h"
#include "editor/set_grid_form.h"
#include "editor/test_icon_form.h"
#include "editor/undo_list_form.h"
#include "effects/add_filter_form.h"
#include "effects/ani_effect_form.h"
#include "effects/background_form.h"
#include "effects/button_form.h"
#include "effects/char_form.h"
#include "effects/clipart_form.h"
#include "effects/color_form.h"
#include "effects/color_palette.h"
#include "effects/effects_form.h"
#include "effects/fill_palette.h"
#include "effects/grad_form.h"
#include "effects/gradient_form.h"
#include "effects/label_form.h"
#include "effects/line_width_palette.h"
#include "effects/object3d_form.h"
#include "effects/rotate_form.h"
#include "effects/shadow_form.h"
#include "effects/skew_form.h"
#include "effects/warp_form.h"
#include "publish/bitmap_form.h"
#include "publish/convert_form.h"
#include "publish/create_icon_form.h"
#include "publish/layout_form.h"
#include "publish/slide_form.h"
#include "shell/about_box.h"
#include "shell/address_form.h"
#include "shell/fzy_form.h"
#include "shell/help_window.h"
#include "shell/http_form.h"
#include "shell/int_wait_form.h"
#include "shell/main_form.h"
#include "shell/pref_form.h"
#include "shell/smtp_form.h"
#include "shell/tip_form.h"
#include "shell/wzd_popup_form.h"
#include "viewer/about_form.h"
#include "viewer/export_dialogs.h"
#include "viewer/viewer_form.h"
#include "viewer/viewer_skin.h"

// The members dir_ and messages_ are declared before main_, so both are ready before the main
// window is built here and outlive it at destruction.
EveryWindow::EveryWindow() {
  main_ = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
  // Set before the window is shown or any command runs, so that nothing done later in the test
  // happens with the flag still off.
  main_->DontSaveSettings = true;
  // InstallDocumentCommands returns a reference, and only its address is kept. This class never
  // deletes the commands object; the NewFile call below and the TBitMapForm maker use it through
  // this pointer.
  commands_ = &InstallDocumentCommands(*main_);
  main_->show();
  // child_ is a plain pointer that this class does not delete. It has to stay valid while makers
  // run, since the TUndoListForm maker reads child_->doc.Undo at the time of the call, not here.
  child_ = commands_->NewFile("", 32, 32, 2, nkMultiIcon);
  // Handles the events queued by showing the main window and opening the document, so tests do not
  // start with that work still pending.
  QApplication::processEvents();

  // Each lambda returns a pointer to its own window class, and std::function converts it to
  // unique_ptr<QWidget>, which needs the full class definition and so the long list of includes.
  // Makers that capture this read the members when called, so this object must outlive them; it
  // cannot be copied or moved, which keeps the captured address right. Windows given main_,
  // commands_ or the document's undo data should be destroyed before this object. A class with
  // several modes has one entry per mode: TColorForm appears as "TColorForm 16" and "TColorForm
  // 256", with the number passed to its constructor.
  windows_ = {
      {"TInfoForm", [] { return std::make_unique<TInfoForm>(); }},
      {"TAlertDialog", [] { return std::make_unique<TAlertDialog>(); }},
      {"TAskUserDialog", [] { return std::make_unique<TAskUserDialog>(); }},
      {"TdpiForm", [] { return std::make_unique<TdpiForm>(); }},
      {"TStamprefForm", [] { return std::make_unique<TStamprefForm>(); }},
      {"TDupform", [] { return std::make_unique<TDupform>(); }},
      {"TProgressReport", [] { return std::make_unique<TProgressReport>(); }},
      {"Tjpgform", [] { return std::make_unique<Tjpgform>(); }},
      {"TNewIconForm", [] { return std::make_unique<TNewIconForm>(); }},
      {"TmergeImageForm", [] { return std::make_unique<TmergeImageForm>(); }},
      {"TSearchform", [] { return std::make_unique<TSearchform>(); }},
      {"TOpenSelectorDialog", [] { return std::make_unique<TOpenSelectorDialog>(); }},
      {"TSaveSelectorDialog", [] { return std::make_unique<TSaveSelectorDialog>(); }},
      {"TAssociateEditDialog", [] { return std::make_unique<TAssociateEditDialog>(); }},
      {"TAssociateDialog", [] { return std::make_unique<TAssociateDialog>(); }},
      {"TResForm", [] { return std::make_unique<TResForm>(); }},
      {"TPickIconForm", [] { return std::make_unique<TPickIconForm>(); }},
      {"TDirSelectorDialog", [] { return std::make_unique<TDirSelectorDialog>(); }},
      {"TLibraryForm", [] { return std::make_unique<TLibraryForm>(); }},
      {"TDirForm", [] { return std::make_unique<TDirForm>(); }},
      {"TspOpenDlgForm open", [] { return std::make_unique<TspOpenDlgForm>(false); }},
      {"TspOpenDlgForm save", [] { return std::make_unique<TspOpenDlgForm>(true); }},
      {"TspOpenPictureDlgForm open", [] { return std::make_unique<TspOpenPictureDlgForm>(false, false); }},
      {"TspOpenPictureDlgForm save", [] { return std::make_unique<TspOpenPictureDlgForm>(true, false); }},
      {"TspFontDlgForm", [] { return std::make_unique<TspFontDlgForm>(); }},
      {"Thttpform", [] { return std::make_unique<Thttpform>(); }},
      {"TPrefForm", [this] { return std::make_unique<TPrefForm>(*main_); }},
      {"TAboutBox", [] { return std::make_unique<TAboutBox>(); }},
      {"TAddressForm", [] { return std::make_unique<TAddressForm>(); }},
      {"TTipform", [] { return std::make_unique<TTipform>(); }},
      {"TSmtpForm", [] { return std::make_unique<TSmtpForm>(); }},
      {"TIntWaitform", [] { return std::make_unique<TIntWaitform>(); }},
      {"TEnlargeForm", [] { return std::make_unique<TEnlargeForm>(); }},
      {"TTestIconForm", [] { return std::make_unique<TTestIconForm>(); }},
      {"TSetGridForm", [] { return std::make_unique<TSetGridForm>(); }},
      {"TAuthorform", [] { return std::make_unique<TAuthorform>(); }},
      {"TAddframeform", [] { return std::make_unique<TAddframeform>(); }},
      {"THotSpotForm", [] { return std::make_unique<THotSpotForm>(); }},
      {"TMediaform", [] { return std::make_unique<TMediaform>(); }},
      {"Tavispeedform", [] { return std::make_unique<Tavispeedform>(); }},
      {"TEffectsForm", [] { return std::make_unique<TEffectsForm>(); }},
      {"TObject3dForm", [] { return std::make_unique<TObject3dForm>(); }},
      {"TFillPalette", [this] { return std::make_unique<TFillPalette>(dir_.Path()); }},
      {"TAddFilterForm", [] { return std::make_unique<TAddFilterForm>(); }},
      {"TSkewForm", [] { return std::make_unique<TSkewForm>(); }},
      {"TShadowform", [] { return std::make_unique<TShadowform>(); }},
      {"TbkgIconform", [] { return std::make_unique<TbkgIconform>(); }},
      {"TAniEffectForm", [] { return std::make_unique<TAniEffectForm>(); }},
      {"TCharForm", [] { return std::make_unique<TCharForm>(QApplication::font()); }},
      {"TGradForm", [] { return std::make_unique<TGradForm>(); }},
      {"TLabelForm", [] { return std::make_unique<TLabelForm>(TFont{}, 0xFFFFFFFFu); }},
      {"TRotateForm", [] { return std::make_unique<TRotateForm>(false); }},
      {"TPerspectiveform", [] { return std::make_unique<TPerspectiveform>(); }},
      {"TColorForm 16", [] { return std::make_unique<TColorForm>(16); }},
      {"TColorForm 256", [] { return std::make_unique<TColorForm>(256); }},
      {"TConvertForm", [] { return std::make_unique<TConvertForm>(); }},
      {"TLayoutform", [this] { return std::make_unique<TLayoutform>(*main_); }},
      {"TCreateIconForm", [] { return std::make_unique<TCreateIconForm>(); }},
      {"TBitMapForm", [this] { return std::make_unique<TBitMapForm>(main_.get(), commands_); }},
      {"TSlideForm", [] { return std::make_unique<TSlideForm>(DefaultSlideFormHost()); }},
      {"TWzdPopupForm", [this] { return std::make_unique<TWzdPopupForm>(DefaultWzdPopupHost(*main_)); }},
      {"TUndoListForm", [this] { return std::make_unique<TUndoListForm>(child_->doc.Undo); }},
      {"TColorPalette", [] { return std::make_unique<TColorPalette>(); }},
      {"TButtonForm", [] { return std::make_unique<TButtonForm>(); }},
      {"TGradientform", [] { return std::make_unique<TGradientform>(); }},
      {"TLineWidthPalette", [this] { return std::make_unique<TLineWidthPalette>(dir_.Path()); }},
      {"TClipartform", [] { return std::make_unique<TClipartform>(QStringList{}); }},
      {"TShadwForm", [] { return std::make_unique<TShadwForm>(); }},
      {"TfzyForm", [] { return std::make_unique<TfzyForm>(); }},
      {"THelpWindow", [this] { return std::make_unique<THelpWindow>(QString::fromStdString(dir_.Path())); }},
      {"viewer TForm1", [this] { return std::make_unique<TForm1>(dir_.Path(), ViewerSkin{}); }},
      {"viewer TForm2", [] { return std::make_unique<TForm2>(); }},
      {"viewer Taboutform",
       [] {
         // This constructor takes its texts and picture as arguments, so the maker passes fixed
         // strings and a 32 by 32 image, which gives the window a picture with a real size.
         return std::make_unique<Taboutform>(nullptr, "About", "someone", "today",
                                             QImage(32, 32, QImage::Format_ARGB32));
       }},
  };
}

// The body runs before any member is destroyed, so the commands, messages_ and dir_ are still
// there while the document closes. Members then go in reverse order of declaration: the makers
// first, the main window next, messages_ and the temporary folder last.
EveryWindow::~EveryWindow() {
  // Has to come before the close below, so that the document has no unsaved changes to ask about.
  // The check covers a NewFile that returned null.
  if (child_) child_->doc.Modified = false;
  // Each subwindow gets a close event here, so child_ must not be used from this point on.
  main_->MDIArea()->closeAllSubWindows();
  // Runs what the closing has queued while the main window still exists to receive it.
  QApplication::processEvents();
}
