#pragma once
// TSaveOptionStrip: the Save selector's strip of format tabs and option pages (bitmap
// version, TIFF compression, JPEG quality, smoothing and progressive mode, PNG and GIF
// interlacing and transparency, and a JPEG preview). The dialog places it at the foot of its
// preview pane, binds its file-name box and, on closing, asks it for the option word of the
// chosen name. The controls keep their values while the strip is hidden, so the word is
// packed from them (or from the presets) either way.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "formats/imageio_bridge.h"

class TBitmap32;
class Tjpgform;

// What the Save selector hands to Save As: the chosen name and the word packed for it.
struct TSaveStripChoice {
  std::string FileName;
  uint32_t SaveOptions = 0;
};

class TSaveOptionStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TSaveOptionStrip(QWidget* parent = nullptr);
  ~TSaveOptionStrip() override;

  // The name box whose extension follows the tabs; null leaves names alone.
  void BindNameBox(QLineEdit* nameBox) { nameBox_ = nameBox; }
  // The tabs' colours (the main window's memo colour).
  void SetTabColor(const QColor& color);

  // Shows the page of tab newTab and, when the name box holds a name, gives it the tab's
  // extension in capitals. Returns the name box's text afterwards. Selecting a tab runs it.
  std::string TabSet1Change(int newTab);
  // Selects the tab whose caption is the file's extension (a clicked file, a typed name, a
  // chosen file type); false when no tab has that extension.
  bool SelectTabForFile(const std::string& fileName);
  // The caption of the page shown ("BMP", "TIF", "JPG", "GIF", "PNG" or "None").
  std::string ActivePage() const;

  // The values of the option pages as the controls hold them.
  TSaveOptionPages Pages() const;
  // The option word for a file name: only the page of its extension is packed.
  uint32_t SaveOptions(const std::string& fileName) const;
  TSaveStripChoice Choice(const std::string& fileName) const;

  // The JPEG preview: the displayed picture of the active document window (null when there
  // is none), encoded with the JPG page's settings and shown with the encoded size. Unset,
  // the main window's active document gives the picture.
  std::function<const TBitmap32*()> ActiveImage;
  void BitBtn2Click();
  // The preview window filled as BitBtn2Click shows it; the caller shows and frees it.
  std::unique_ptr<Tjpgform> PrepareJpegPreview();

  static constexpr int kHeight = 84;

  QTabBar* TabSet1 = nullptr;
  QStackedWidget* spSkinNotebook1 = nullptr;
  // "BMP"
  QLabel* Label4 = nullptr;
  QComboBox* ComboBox3 = nullptr;
  // "TIF"
  QLabel* Label9 = nullptr;
  QComboBox* ComboBox4 = nullptr;
  // "JPG"
  QLabel* Label5 = nullptr;
  QSpinBox* SpinEdit2 = nullptr;  // quality
  QLabel* Label6 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;   // smoothness
  QCheckBox* CheckBox3 = nullptr;  // progressive
  QPushButton* BitBtn2 = nullptr;  // JPEG preview
  // "GIF"
  QCheckBox* CheckBox2 = nullptr;  // interlace
  QCheckBox* CheckBox5 = nullptr;  // transparent
  // "PNG"
  QCheckBox* CheckBox4 = nullptr;  // interlace
  QLabel* Label8 = nullptr;
  QComboBox* ComboBox5 = nullptr;             // compression
  QCheckBox* spSkinCheckRadioBox1 = nullptr;  // transparent
  // "None"
  QLabel* Label11 = nullptr;

 signals:
  // The name box was renamed by a tab change.
  void FileNameRenamed(const QString& fileName);

 public:
  // Wide enough for every format tab and every option page's controls.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* AddPage(const char* caption);
  int PageIndex(const std::string& caption) const;
  QPointer<QLineEdit> nameBox_;
};

// The name with its extension replaced by "." + extension (appended when it has none).
std::string ReplaceFileExtension(const std::string& name, const std::string& extension);
