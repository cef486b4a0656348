/*
 * Asks the user which scanner to use and then how to scan. The first dialog only returns an index
 * into the device list; the second builds its fields from what the device reports and writes the
 * choices back through SetOption once the user accepts. Both dialogs live on the stack, and so do
 * not outlast the call.
 */
#include "commands/scan_dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

int ChooseScanSource(const std::vector<TScanDeviceInfo>& devices, QWidget* owner) {
  QDialog dialog(owner);
  dialog.setWindowTitle("Select Source");
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  for (const TScanDeviceInfo& d : devices)
    list->addItem(QString::fromStdString(d.Vendor + " " + d.Model + " (" + d.Name + ")"));
  // Selects the first device so that Select works at once; with an empty list no row is current.
  if (!devices.empty()) list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText("Select");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return -1;
  // Rows were added in the order of devices, so the row is the index into it. An empty list gives
  // -1, the same as Cancel.
  return list->currentRow();
}

bool RunScanSourceDialog(TScanDevice& device, QWidget* owner) {
  QDialog dialog(owner);
  dialog.setWindowTitle("Scan");
  auto* form = new QFormLayout(&dialog);
  // Adds a drop-down for a named option and returns it, or adds nothing and returns null when the
  // device lacks the option or lists no values. The null pointers later tell which options to
  // leave alone.
  auto choice = [&](const char* name, const char* label) -> QComboBox* {
    const TScanChoice c = device.Option(name);
    if (!c.Present || c.Values.empty()) return nullptr;
    auto* box = new QComboBox(&dialog);
    for (const std::string& v : c.Values) box->addItem(QString::fromStdString(v));
    // Selects the entry equal to the device's present value; if none matches, the box stays on its
    // first entry.
    box->setCurrentText(QString::fromStdString(c.Value));
    form->addRow(label, box);
    return box;
  };
  QComboBox* mode = choice("mode", "Mode:");
  QComboBox* source = choice("source", "Source:");
  const TScanChoice res = device.Option("resolution");
  QSpinBox* dpi = nullptr;
  QComboBox* dpiList = nullptr;
  // A resolution without listed values is taken as a range and gets a spin box; one with values
  // gets a drop-down. So at most one of dpi and dpiList is set.
  if (res.Present && res.Values.empty()) {
    dpi = new QSpinBox(&dialog);
    // Both ends are raised to at least 1: a reported 0 to 600 becomes 1 to 600.
    dpi->setRange(std::max(1, res.Min), std::max(1, res.Max));
    // Text that is no number reads as 0, which the spin box lifts to its lower end.
    dpi->setValue(std::atoi(res.Value.c_str()));
    dpi->setSuffix(" dpi");
    form->addRow("Resolution:", dpi);
  } else if (res.Present) {
    dpiList = choice("resolution", "Resolution:");
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText("Scan");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // Cancel returns before the first SetOption, so this dialog changes nothing on the device.
  if (dialog.exec() != QDialog::Accepted) return false;
  // Mode first: it may change which resolutions and sources the device offers.
  if (mode) device.SetOption("mode", mode->currentText().toStdString());
  if (dpi) device.SetOption("resolution", std::to_string(dpi->value()));
  if (dpiList) device.SetOption("resolution", dpiList->currentText().toStdString());
  if (source) device.SetOption("source", source->currentText().toStdString());
  return true;
}
