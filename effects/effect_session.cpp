/*
 * Keeps the pictures and control values behind the effects dialog and runs the active page's steps
 * on them. Fill copies a picture in, Show sets the preview factors and ends initializing, and from
 * then on a changed control can rerun the preview. Preview starts from the small preview source,
 * while Apply hands the step the working and full pictures. Undo returns to undo_, which
 * PageChanged renews from current_, so one page's result is the next page's starting point. Values
 * are kept by operation, so a page finds its own again when it comes back.
 */
#include "effects/effect_session.h"

#include <cctype>
#include <cmath>
#include <tuple>

#include "paint/picture_ops.h"
#include "platform/numeric.h"

namespace {

// Shared by every session, as the dialog's module keeps them.
float gPreviewScaleX = 1;
// Both factors stay 1 until a session with a non-empty picture is shown, so ClickPreview can
// divide by them at any time.
float gPreviewScaleY = 1;

// The preview clicks: which pair of controls a press sets on which page, and the control that
// must be on for it.
struct ClickTarget {
  const char* page;
  const char* condition;  // empty: always
  const char* keyX;
  const char* keyY;
};
const ClickTarget kClickTargets[] = {
    {"Bump", "radiobutton2", "spinedit29", "spinedit30"}, {"Pinch", "", "spinedit42", "spinedit43"},
    {"WaterMark", "", "spinedit44", "spinedit45"},        {"Whirlpool", "", "spinedit40", "spinedit41"},
    {"Spotlight", "", "spinedit37", "spinedit38"},        {"Lens", "radiobutton4", "spinedit33", "spinedit34"},
};

}  // namespace

void CopyAs24(TBitmap32& dst, const TBitmap32& src) {
  // Assigning is skipped when a picture is converted in place, and only its alpha changes.
  if (&dst != &src) dst.Assign(src);
  TColor32* p = dst.Bits();
  // Widening before the multiplication keeps the pixel count of a very large picture from
  // overflowing int.
  const size_t n = static_cast<size_t>(dst.Width()) * dst.Height();
  for (size_t i = 0; i < n; ++i) p[i] |= 0xFF000000u;
}

float EffectSession::PreviewScaleX() { return gPreviewScaleX; }
float EffectSession::PreviewScaleY() { return gPreviewScaleY; }

// The registry is held by reference and page_ points into it, so it must outlive the session.
// Every effect gets its entry in both maps here, which is why Values and Texts can use at()
// without a check.
EffectSession::EffectSession(const EffectRegistry& registry, EffectEngine* engine, EffectServices services)
    : registry_(registry), engine_(engine ? engine : &plainEngine_), services_(std::move(services)) {
  for (const Effect& e : registry_.Effects()) {
    values_[e.operation] = EffectRegistry::ValuesOf(e, {});
    texts_[e.operation] = EffectRegistry::TextsOf(e, {});
  }
  if (!registry_.Effects().empty()) page_ = &registry_.Effects().front();
  previewSource_.SetSize(kPreviewWidth, kPreviewHeight);
}

// current_ has to be filled before SelectPage, because a page change copies it over the working
// and undo copies, which then have alpha 255 too. When the page stays the same, they keep the
// source's alpha and the preview source drawn here remains.
void EffectSession::Fill(const TBitmap32& source, const std::string& page) {
  CopyAs24(current_, source);
  working_.Assign(source);
  undo_.Assign(source);
  previewSource_.SetSize(kPreviewWidth, kPreviewHeight);
  previewSource_.DrawStretched({0, 0, kPreviewWidth, kPreviewHeight}, undo_.BoundsRect(), &undo_);
  SelectPage(page);
  listSelection_ = page_ ? page_->page : std::string();
}

void EffectSession::Show() {
  const int w = current_.Width(), h = current_.Height();
  for (auto [page, kx, ky] :
       {std::tuple{"Pinch", "spinedit42", "spinedit43"}, std::tuple{"Whirlpool", "spinedit40", "spinedit41"}})
    if (const Effect* e = registry_.Find(page)) {
      // Written straight into the map, not through SetValue, because these pages need not be the
      // active one. A width of 641 gives 320.
      values_[e->operation][kx] = w / 2;
      values_[e->operation][ky] = h / 2;
    }
  // An empty picture would divide by zero, so it leaves the factors as they were. A picture of 488
  // x 890 gives 122 / 488 = 0.25 and 89 / 890 = 0.1.
  if (w > 0 && h > 0) {
    gPreviewScaleX = float(previewSource_.Width()) / float(w);
    gPreviewScaleY = float(previewSource_.Height()) / float(h);
  }
  // Called directly, since the setters hold their previews back while initializing_ is true.
  Preview();
  initializing_ = false;
}

// Needs an active page. The run only points at the session's members, so it must not outlive the
// session. In the preview C and current are null, which leaves a step no full-size picture to
// change.
EffectRun EffectSession::MakeRun(bool preview) {
  EffectRun run;
  run.preview = preview;
  run.P = &previewImage_;
  run.S = &work_;
  run.R = &previewSource_;
  run.C = preview ? nullptr : &working_;
  run.current = preview ? nullptr : &current_;
  run.undo = &undo_;
  run.values = &values_[page_->operation];
  run.texts = &texts_[page_->operation];
  run.scaleX = gPreviewScaleX;
  run.scaleY = gPreviewScaleY;
  run.engine = engine_;
  run.services = &services_;
  return run;
}

void EffectSession::Preview() {
  // Both bitmaps start over from the source each time, so the effect of one preview never adds to
  // the last.
  previewImage_.Assign(previewSource_);
  work_.Assign(previewSource_);
  if (!page_ || !page_->Preview) return;
  EffectRun run = MakeRun(true);
  page_->Preview(run);
}

// working_ is not reset first, so a second Apply starts from what the first left there.
void EffectSession::Apply() {
  if (!page_) return;
  undoEnabled_ = okEnabled_ = true;
  work_.Assign(working_);
  EffectRun run = MakeRun(false);
  // A destructor does the reset so that the gauge returns to zero even when the step throws.
  struct GaugeReset {
    const EffectServices& s;
    ~GaugeReset() {
      if (s.Progress) s.Progress(0, 0);
    }
  } reset{services_};
  page_->Apply(run);
  // Once off, the flag stays off for the rest of the session.
  if (page_->clearsTransparency && run.changed) keepTransparency_ = false;
}

// Takes back every Apply since the page became active, not just the last one, because undo_ is
// renewed on a page change and not by Apply.
void EffectSession::Undo() {
  CopyAs24(current_, undo_);
  working_.Assign(undo_);
  undoEnabled_ = false;
}

bool EffectSession::SelectPage(const std::string& name) {
  // Only page names choose a page, without regard to case; menu captions do not.
  auto lower = [](std::string t) {
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  const Effect* e = nullptr;
  // Register lets no two effects share a page name in any case, so at most one candidate matches.
  for (const Effect& candidate : registry_.Effects())
    if (lower(candidate.page) == lower(name)) e = &candidate;
  if (!e) return false;
  // Choosing the active page again must not run PageChanged, which would replace undo_ and lose
  // the way back to the page's start.
  if (e != page_) {
    page_ = e;
    PageChanged();
  }
  return true;
}

void EffectSession::PageChanged() {
  if (page_->page == "Reduce Colors")
    colorCountText_ =
        "This image currently contains " + std::to_string(CountDistinctColors(current_)) + " unique colors.";
  undo_.Assign(current_);
  working_.Assign(current_);
  previewSource_.SetSize(kPreviewWidth, kPreviewHeight);
  previewSource_.DrawStretched({0, 0, kPreviewWidth, kPreviewHeight}, undo_.BoundsRect(), &undo_);
}

// An unknown name keeps the page and its list entry, but the preview still runs again.
void EffectSession::ChooseFromList(const std::string& name) {
  if (SelectPage(name)) listSelection_ = page_->page;
  Preview();
}

void EffectSession::ClickPreview(int x, int y) {
  if (!page_) return;
  for (const ClickTarget& t : kClickTargets) {
    if (page_->page != t.page) continue;
    const EffectValues& v = values_[page_->operation];
    // An empty condition string ends at its first character, so the test is skipped. Otherwise the
    // press is ignored while the named control is off.
    if (*t.condition && (!v.count(t.condition) || v.at(t.condition) == 0)) return;
    const bool rerun = page_->page != "WaterMark";  // its pair has no change handler
    // Turns preview pixels back into image pixels, the reverse of ScaledX: with a factor of 0.25 a
    // press at x = 61 sets 244.
    values_[page_->operation][t.keyX] = double(Trunc(x / double(gPreviewScaleX)));
    values_[page_->operation][t.keyY] = double(Trunc(y / double(gPreviewScaleY)));
    if (rerun && !initializing_) Preview();
    return;
  }
}

// Both checks come before the first write, so a refused key or value leaves the page's controls
// unchanged.
void EffectSession::SetValue(const std::string& key, double value) {
  if (!page_) throw EEffectError("No effect page");
  const EffectParameter* p = EffectRegistry::ParameterOf(*page_, key);
  if (!p || p->kind == EffectParameter::kText) throw EEffectError(page_->operation + ": unknown key \"" + key + "\"");
  if (!EffectRegistry::Takes(*p, value))
    throw EEffectError(page_->operation + ": " + key + "=" + std::to_string(value) + " is not a value of it");
  EffectValues& v = values_[page_->operation];
  v[key] = value;
  // Only turning a button on clears the others of its group. Setting one to 0 touches no other, so
  // a group can end up with none on.
  if (!p->group.empty() && value != 0)
    for (const EffectParameter& other : page_->parameters)
      if (other.group == p->group && other.key != key) v[other.key] = 0;
  // While "Glare" is chosen the spotlight's width and height move together.
  if (page_->page == "Spotlight" && v["radiobutton6"] != 0) {
    if (key == "spinedit35") v["spinedit36"] = value;
    if (key == "spinedit36") v["spinedit35"] = value;
  }
  // Runs after the group and the linked fields are settled, so one call gives at most one preview,
  // with all its changes in it.
  if (p->previews && !initializing_) Preview();
}

void EffectSession::SetText(const std::string& key, const std::string& text) {
  if (!page_) throw EEffectError("No effect page");
  const EffectParameter* p = EffectRegistry::ParameterOf(*page_, key);
  if (!p || p->kind != EffectParameter::kText) throw EEffectError(page_->operation + ": unknown key \"" + key + "\"");
  texts_[page_->operation][key] = text;
  // A new texture folder lists its pictures and selects the first.
  if (page_->page == "Texture" && key == "edit4") {
    const std::vector<std::string> files = TextureFilesOf(text);
    // The list is sorted, so front() is the first path in order; a folder without pictures clears
    // the selection.
    texts_[page_->operation]["listbox4"] = files.empty() ? std::string() : files.front();
  }
  if (p->previews && !initializing_) Preview();
}

// Without an active page Values is empty, so every key throws as unknown.
double EffectSession::Value(const std::string& key) const {
  const EffectValues& v = Values();
  auto it = v.find(key);
  if (it == v.end()) throw EEffectError("unknown key \"" + key + "\"");
  return it->second;
}

const std::string& EffectSession::Text(const std::string& key) const {
  const EffectTexts& t = Texts();
  auto it = t.find(key);
  if (it == t.end()) throw EEffectError("unknown key \"" + key + "\"");
  return it->second;
}

// The static empty map gives callers a valid reference even when there is no page.
const EffectValues& EffectSession::Values() const {
  static const EffectValues none;
  return page_ ? values_.at(page_->operation) : none;
}

// Find also accepts menu captions and operation names here, unlike SelectPage.
const EffectValues& EffectSession::PageValues(const std::string& page) const {
  static const EffectValues none;
  const Effect* e = registry_.Find(page);
  return e ? values_.at(e->operation) : none;
}

const EffectTexts& EffectSession::Texts() const {
  static const EffectTexts none;
  return page_ ? texts_.at(page_->operation) : none;
}
