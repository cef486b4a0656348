/*
 * Wraps a function that makes an icon in an icon engine that calls it only when a picture is
 * needed. Requests for painting, pixmaps and sizes go through Real, which makes the icon on the
 * first call and hands out the stored result afterwards. Measuring can avoid that when a natural
 * size was given.
 */
#include "shell/deferred_icon.h"

#include <QIconEngine>
#include <memory>

namespace {

class TDeferredIconEngine : public QIconEngine {
 public:
  TDeferredIconEngine(std::function<QIcon()> make, QSize natural) : state_(std::make_shared<State>()) {
    state_->make = std::move(make);
    state_->natural = natural;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Real().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Real().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // As an icon of one picture answers: its size, shrunk in proportion to fit.
    if (state_->make && state_->natural.isValid()) {
      // A natural size of 32x32 asked to fit 16x24 gives 16x16; asked to fit 64x64 it stays 32x32,
      // as the icon is not enlarged.
      QSize fit = state_->natural;
      if (fit.width() > size.width() || fit.height() > size.height()) fit.scale(size, Qt::KeepAspectRatio);
      return fit;
    }
    return Real().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Real().availableSizes(mode, state);
  }
  // Copies share the made icon, so it is made once however often the icon is copied.
  QIconEngine* clone() const override { return new TDeferredIconEngine(state_); }
  QString key() const override { return QStringLiteral("TDeferredIcon"); }

 private:
  struct State {
    std::function<QIcon()> make;
    QSize natural;
    QIcon icon;
  };
  explicit TDeferredIconEngine(std::shared_ptr<State> state) : state_(std::move(state)) {}

  const QIcon& Real() {
    if (state_->make) {
      state_->icon = state_->make();
      // An empty make marks the icon as made, and clearing it also releases whatever the function
      // captured.
      state_->make = nullptr;
    }
    return state_->icon;
  }

  std::shared_ptr<State> state_;
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make, QSize natural) {
  // QIcon takes ownership of the engine and deletes it with the last copy.
  return QIcon(new TDeferredIconEngine(std::move(make), natural));
}
