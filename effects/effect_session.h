#pragma once
// The effects dialog without its widgets: the copies of the picture it holds, the active page
// and the values of every page's controls, and the steps its buttons run (preview, Apply,
// Undo, page changes, clicks on the preview). The dialog window views one session; the test
// tools drive one directly. Picture operations work on the session's copies; callers read the
// pictures, they never get one to change.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_engine.h"
#include "effects/effect_registry.h"
#include "paint/bitmap32.h"

class EffectSession {
 public:
  static constexpr int kPreviewWidth = 122;
  static constexpr int kPreviewHeight = 89;

  // The factors between image and preview pixels, fixed when a session is shown and shared by
  // every session (single precision, as the dialog keeps them).
  static float PreviewScaleX();
  static float PreviewScaleY();

  // A session on the first registered page; engine null takes the plain engine.
  explicit EffectSession(const EffectRegistry& registry = EffectRegistry::Instance(), EffectEngine* engine = nullptr,
                         EffectServices services = {});

  // The caller's steps: the source picture into the copies (the current image at 24 bits, the
  // working copy and the undo copy as given, the preview source stretched from the undo
  // copy), then the page of that name (without regard to case; an unknown name keeps the
  // page) and its list entry.
  void Fill(const TBitmap32& source, const std::string& page);
  // Showing: the centres of the pages that have one go to the middle of the picture, the scale
  // factors are fixed, the preview runs, and initializing ends.
  void Show();

  void Preview();
  void Apply();
  void Undo();
  // Makes the named page active (the page-change step runs when it differs); false for a name
  // no page has.
  bool SelectPage(const std::string& name);
  // A click on an entry of the effect list: the page, then the preview.
  void ChooseFromList(const std::string& name);
  // A press on the preview at (x, y) in preview pixels.
  void ClickPreview(int x, int y);

  // A control of the active page (or of the named page). Changing one whose parameter reruns
  // the preview does so once the session is shown. Throws EEffectError for an unknown key or
  // a value the control does not take.
  void SetValue(const std::string& key, double value);
  void SetText(const std::string& key, const std::string& text);
  double Value(const std::string& key) const;
  const std::string& Text(const std::string& key) const;
  const EffectValues& Values() const;
  // The values of any page's controls, active or not (by page name, any case); empty for an
  // unknown page.
  const EffectValues& PageValues(const std::string& page) const;
  const EffectTexts& Texts() const;

  const Effect* ActivePage() const { return page_; }
  const std::string& ListSelection() const { return listSelection_; }
  // The current image (24 bits: alpha 255), the picture OK hands back.
  const TBitmap32& Current() const { return current_; }
  const TBitmap32& Working() const { return working_; }
  const TBitmap32& UndoPicture() const { return undo_; }
  const TBitmap32& PreviewSource() const { return previewSource_; }
  const TBitmap32& PreviewImage() const { return previewImage_; }
  bool KeepTransparency() const { return keepTransparency_; }
  bool Initializing() const { return initializing_; }
  int EditedFilter() const { return editedFilter_; }
  void SetEditedFilter(int index) { editedFilter_ = index; }
  bool UndoEnabled() const { return undoEnabled_; }
  bool OkEnabled() const { return okEnabled_; }
  // The colour count line of the "Reduce Colors" page.
  const std::string& ColorCountText() const { return colorCountText_; }

 private:
  EffectRun MakeRun(bool preview);
  void PageChanged();

  const EffectRegistry& registry_;
  EffectEngine plainEngine_;
  EffectEngine* engine_;
  EffectServices services_;
  const Effect* page_ = nullptr;
  std::string listSelection_;
  std::map<std::string, EffectValues> values_;  // by page operation
  std::map<std::string, EffectTexts> texts_;
  TBitmap32 current_, working_, undo_, previewSource_, work_, previewImage_;
  bool keepTransparency_ = true;
  bool initializing_ = true;
  int editedFilter_ = -1;
  bool undoEnabled_ = false;
  bool okEnabled_ = false;
  std::string colorCountText_;
};

// The texture page's list for a folder: the full paths of its .bmp files, sorted; empty for a
// folder that is not there.
std::vector<std::string> TextureFilesOf(const std::string& folder);

// Copies src into dst as a 24-bit picture: colours kept, every alpha 255.
void CopyAs24(TBitmap32& dst, const TBitmap32& src);
