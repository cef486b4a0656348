#pragma once
// The two scanner windows: the source list ("Select Source") and the source dialog over an
// open device (mode, resolution, source; Scan).

#include <string>
#include <vector>

#include "platform/scan.h"

class QWidget;

// The chosen row, -1 when cancelled or when there is no device.
int ChooseScanSource(const std::vector<TScanDeviceInfo>& devices, QWidget* owner);
// Sets the chosen mode, resolution and source on the device; false when cancelled.
bool RunScanSourceDialog(TScanDevice& device, QWidget* owner);
