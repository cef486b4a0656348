// The source list and the source dialog, driven as a user would, over SANE's test device.

#include "commands/scan_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "tests/support/test_support.h"

namespace {

// Works two modal dialogs that block their caller until they close. WhenShown queues a zero-delay
// timer, which fires inside the dialog's own event loop, so the callback acts on the active modal
// widget while the tested call is still waiting. It therefore has to come before the call it
// serves, answers one dialog, and must end by closing it, or the call does not return.
void WhenShown(const std::function<void(QDialog*)>& act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    act(dialog);
  });
}

}  // namespace

TEST(ScanDialogs, TheSourceListGivesTheChosenRowOrMinusOne) {
  const std::vector<TScanDeviceInfo> devices = {{"a:0", "Acme", "One", "scanner"}, {"b:1", "Acme", "Two", "camera"}};
  WhenShown([](QDialog* d) {
    auto* list = d->findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Acme Two (b:1)");
    list->setCurrentRow(1);
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(ChooseScanSource(devices, nullptr), 1);
  WhenShown([](QDialog* d) { d->reject(); });
  EXPECT_EQ(ChooseScanSource(devices, nullptr), -1);
}

TEST(ScanDialogs, TheSourceDialogSetsWhatWasChosenOnlyOnScan) {
  TempDir dir;
  WriteText(dir.File("dll.conf"), "test\n");
  WriteText(dir.File("test.conf"), "number_of_devices 1\nmode Gray\nresolution 50.0\n");
  setenv("SANE_CONFIG_DIR", dir.Path().c_str(), 1);
  // A library loaded earlier would keep its old configuration; unloading it after the variable is
  // set makes the new load read the directory written above.
  TScanLibrary::Instance().Unload();
  ASSERT_TRUE(TScanLibrary::Instance().Load());
  std::string error;
  auto device = TScanLibrary::Instance().Open("test:0", error);
  ASSERT_TRUE(device) << error;
  auto choose = [](QDialog* d, bool scan) {
    // The boxes are told apart by an entry they offer, not by name or position.
    for (QComboBox* box : d->findChildren<QComboBox*>()) {
      if (box->findText("Color") >= 0) box->setCurrentText("Color");
      if (box->findText("Automatic Document Feeder") >= 0) box->setCurrentText("Automatic Document Feeder");
    }
    auto* dpi = d->findChild<QSpinBox*>();
    ASSERT_TRUE(dpi);
    EXPECT_EQ(dpi->value(), 50);
    dpi->setValue(120);
    QDialogButtonBox* buttons = d->findChild<QDialogButtonBox*>();
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "Scan");
    if (scan)
      buttons->button(QDialogButtonBox::Ok)->click();
    else
      d->reject();
  };
  WhenShown([&](QDialog* d) { choose(d, false); });
  // The cancelled run makes the same choices as the accepted one, so Gray and 50 afterwards show
  // that nothing is set before Scan.
  EXPECT_FALSE(RunScanSourceDialog(*device, nullptr));
  EXPECT_EQ(device->Option("mode").Value, "Gray");
  EXPECT_EQ(device->Resolution(), 50);
  WhenShown([&](QDialog* d) { choose(d, true); });
  EXPECT_TRUE(RunScanSourceDialog(*device, nullptr));
  EXPECT_EQ(device->Option("mode").Value, "Color");
  EXPECT_EQ(device->Resolution(), 120);
  EXPECT_TRUE(device->FeedsPages());
  // The device has to go before the library that opened it.
  device.reset();
  TScanLibrary::Instance().Unload();
  unsetenv("SANE_CONFIG_DIR");
}
