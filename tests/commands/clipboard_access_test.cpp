#include "commands/clipboard_access.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QByteArray PngBytes() {
  QImage image(5, 4, QImage::Format_ARGB32);
  image.fill(QColor(10, 200, 30));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QMimeData* Offer(const QString& format, const QByteArray& bytes) {
  auto* data = new QMimeData;
  data->setData(format, bytes);
  return data;
}

}  // namespace

// Whether the desktop clipboard holds a picture follows every change of it, whatever put it
// there; a picture only in a format Qt does not list is found, a damaged one is not.
TEST(SystemClipboard, HasImageFollowsTheClipboardsChanges) {
  SetClipboardAccess(nullptr);
  TClipboardAccess& clipboard = ClipboardAccess();
  QClipboard* system = QGuiApplication::clipboard();
  QImage picture(6, 6, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  const struct {
    const char* what;
    std::function<void()> put;
    bool hasImage;
  } steps[] = {
      {"text", [&] { system->setText("words"); }, false},
      {"a picture", [&] { system->setImage(picture); }, true},
      {"cleared", [&] { system->clear(); }, false},
      {"PNG bytes only", [&] { system->setMimeData(Offer("image/png", PngBytes())); }, true},
      {"damaged PNG bytes", [&] { system->setMimeData(Offer("image/png", "\x89PNG broken")); }, false},
      {"our own text and picture", [&] { clipboard.SetTextAndImage("shape", picture); }, true},
      {"text again", [&] { system->setText("more words"); }, false},
  };
  for (const auto& step : steps) {
    step.put();
    EXPECT_EQ(clipboard.HasImage(), step.hasImage) << step.what;
    EXPECT_EQ(clipboard.HasImage(), step.hasImage) << step.what << " (asked again)";
    EXPECT_EQ(!clipboard.Image().isNull(), step.hasImage) << step.what;
  }
}

// The answer is kept between changes: the command states ask at every refresh, and a large
// picture must not be fetched and decoded each time.
TEST(SystemClipboard, HasImageIsKeptUntilTheClipboardSaysItChanged) {
  SetClipboardAccess(nullptr);
  TClipboardAccess& clipboard = ClipboardAccess();
  QClipboard* system = QGuiApplication::clipboard();
  system->setText("words");
  ASSERT_FALSE(clipboard.HasImage());
  QImage picture(6, 6, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  system->blockSignals(true);
  system->setImage(picture);
  system->blockSignals(false);
  EXPECT_FALSE(clipboard.HasImage()) << "asked the clipboard again without a change notice";
  emit system->dataChanged();
  EXPECT_TRUE(clipboard.HasImage());
  system->clear();
}
