#pragma once

#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

namespace quillane {

// The machine's model identifier and the operating system's release.
struct DeviceInfo {
    QString model;
    QString osVersion;

    // {"device_model": model, "os_version": osVersion}: the realtime socket's connect parameters.
    QMap<QString, QString> toMap() const;
    friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

class DeviceInfoService {
public:
    virtual ~DeviceInfoService() = default;
    virtual QCoro::Task<DeviceInfo> deviceInfo() = 0;
};

// Reads the model from the firmware's product name (/sys/class/dmi/id, vendor and product, or
// the board's device-tree model) and the release from the kernel, falling back to the CPU
// architecture as model when the machine tells nothing. `sysRoot` prefixes every path read
// (empty: the real root).
class PlatformDeviceInfoService final : public DeviceInfoService {
public:
    explicit PlatformDeviceInfoService(QString sysRoot = {}) : sysRoot_(std::move(sysRoot)) {}
    QCoro::Task<DeviceInfo> deviceInfo() override;

private:
    QString sysRoot_;
};

}  // namespace quillane
