#include "commands/clipboard_access.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class TSystemClipboard : public TClipboardAccess {
 public:
  bool HasImage() const override { return !Image().isNull(); }
  QImage Image() const override {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    if (data->hasImage()) {
      const QImage image = qvariant_cast<QImage>(data->imageData());
      if (!image.isNull()) return image;
    }
    // A peer may offer only a format Qt's image conversion does not list.
    for (const QString& format : data->formats())
      if (format.startsWith("image/")) {
        const QImage image = QImage::fromData(data->data(format));
        if (!image.isNull()) return image;
      }
    return {};
  }
  bool HasText() const override {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
  }
  QString Text() const override { return QGuiApplication::clipboard()->text(); }
  void SetTextAndImage(const QString& text, const QImage& image) override {
    auto* data = new QMimeData;
    data->setText(text);
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
  }
};

TSystemClipboard systemClipboard;
TClipboardAccess* installed = &systemClipboard;

}  // namespace

TClipboardAccess& ClipboardAccess() { return *installed; }
void SetClipboardAccess(TClipboardAccess* clipboard) { installed = clipboard ? clipboard : &systemClipboard; }
