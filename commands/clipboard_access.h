#pragma once
// The desktop clipboard as the Edit commands use it: whether it holds a picture, the picture
// (any image format Qt reads), its text, and writing a shape text and a picture together in
// one go so that both stay together. The program uses the system clipboard; tests install a
// fake one.

#include <QImage>
#include <QString>

class TClipboardAccess {
 public:
  virtual ~TClipboardAccess() = default;
  virtual bool HasImage() const = 0;
  virtual QImage Image() const = 0;
  virtual bool HasText() const = 0;
  virtual QString Text() const = 0;
  // Replaces the clipboard's contents with the text and the picture as one offer (X11 peers
  // read the picture as image/png).
  virtual void SetTextAndImage(const QString& text, const QImage& image) = 0;
};

// The installed clipboard; the system one until a test installs its own.
TClipboardAccess& ClipboardAccess();
// Installs `clipboard` (null: back to the system one).
void SetClipboardAccess(TClipboardAccess* clipboard);

// A clipboard held in memory, for tests and programs without a desktop.
class TMemoryClipboard : public TClipboardAccess {
 public:
  bool HasImage() const override { return !image_.isNull(); }
  QImage Image() const override { return image_; }
  bool HasText() const override { return hasText_; }
  QString Text() const override { return text_; }
  void SetTextAndImage(const QString& text, const QImage& image) override {
    text_ = text;
    hasText_ = true;
    image_ = image;
    ++writes_;
  }
  void SetText(const QString& text) {
    text_ = text;
    hasText_ = true;
    image_ = {};
  }
  void SetImage(const QImage& image) {
    image_ = image;
    hasText_ = false;
    text_.clear();
  }
  int Writes() const { return writes_; }

 private:
  QImage image_;
  QString text_;
  bool hasText_ = false;
  int writes_ = 0;
};
