#include "commands/clipboard_access.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace {

class TSystemClipboard : public TClipboardAccess {
 public:
  // Asked at every refresh of the command states (each tool or window change): the answer is
  // kept until the clipboard changes, so a large picture on it is fetched from its owner and
  // decoded once, not at every refresh.
  bool HasImage() const override {
    Watch();
    if (!known_) {
      hasImage_ = !Image().isNull();
      known_ = true;
    }
    return hasImage_;
  }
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
    known_ = false;
  }

 private:
  // Forgets the answer whenever the clipboard says it changed, and whenever the program comes
  // back to the front (a desktop without change notices still shows another program's copy).
  void Watch() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == watched_) return;
    watched_ = clipboard;
    known_ = false;
    if (!clipboard) return;
    QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [this] { known_ = false; });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, clipboard, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) known_ = false;
    });
  }

  mutable QPointer<QClipboard> watched_;
  mutable bool known_ = false;
  mutable bool hasImage_ = false;
};

TSystemClipboard systemClipboard;
TClipboardAccess* installed = &systemClipboard;

}  // namespace

TClipboardAccess& ClipboardAccess() { return *installed; }
void SetClipboardAccess(TClipboardAccess* clipboard) { installed = clipboard ? clipboard : &systemClipboard; }
