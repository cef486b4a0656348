#pragma once
// What the skinned file, picture and font dialogs share: the skin they take their looks and
// minimum window size from, the background picture handed over as a file, and the client size
// rule.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <string>

class TEBackImage;

// A skin as these dialogs see it: whether one is loaded, the least client size its window
// frame allows, its style sheet and the names of the control elements it draws. A dialog
// holds it through a QPointer, so a skin destroyed meanwhile simply reads as no skin.
class TspSkinData : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool Empty() const { return !loaded_; }
  void SetLoaded(bool loaded) { loaded_ = loaded; }
  QSize MinFormSize() const { return minForm_; }
  void SetMinFormSize(const QSize& size) { minForm_ = size; }
  bool HasElement(const QString& name) const { return elements_.contains(name, Qt::CaseInsensitive); }
  void SetElements(const QStringList& names) { elements_ = names; }
  const QString& StyleSheet() const { return styleSheet_; }
  void SetStyleSheet(const QString& sheet) { styleSheet_ = sheet; }

 private:
  bool loaded_ = false;
  QSize minForm_;
  QStringList elements_;
  QString styleSheet_;
};

// The client size a dialog opens at: the kept size when its width is not 0, else the default,
// each side raised to the skin's minimum when a loaded skin is given.
QSize SkinnedClientSize(int keptWidth, int keptHeight, const QSize& defaultSize, const TspSkinData* skin);

// True for a numbered name ("00000042.bmp": eight digits, a dot, an extension) directly inside
// the program's temporary folder. Only such files are the callers' throw-away copies.
bool IsProgramTempFile(const std::string& fileName);

// Loads the picture file named by bkg into image when it exists. The file is deleted
// afterwards when it is one of the program's temporary copies; any other file (a picture the
// user keeps) is only read. A file that is not a readable picture leaves the image as it was.
// True when a picture was loaded.
bool LoadBackgroundFile(const std::string& bkg, TEBackImage* image);
