#pragma once

#include <QMap>
#include <QString>

#include <cstddef>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillane {

// The machine's model identifier and the operating system's release.
// The machine. Only model and osVersion are filled on the desktop; the user-agent fields belong
// to browser builds. Equality and hash look at model and osVersion only.
struct DeviceInfo {
    QString model;
    QString osVersion;
    std::optional<QString> userAgent;
    std::optional<QString> userAgentPlatform;
    std::optional<QString> userAgentBrowserName;
    std::optional<QString> userAgentBrowserVersion;

    // {"device_model": model, "os_version": osVersion}: the realtime socket's connect parameters.
    QMap<QString, QString> toMap() const;
    // "DeviceInfo{model: <m>, osVersion: <v>, userAgent: <u>, userAgentPlatform: <p>,
    // userAgentBrowserName: <n>, userAgentBrowserVersion: <b>}" (none printed as null).
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const DeviceInfo& a, const DeviceInfo& b) { return a.model == b.model && a.osVersion == b.osVersion; }
};

class DeviceInfoService {
public:
    virtual ~DeviceInfoService() = default;
    virtual QCoro::Task<DeviceInfo> deviceInfo() = 0;
};

// Reads the model from the firmware's product name (/sys/class/dmi/id, vendor and product, or
// the board's device-tree model) and the release from the kernel, falling back to the CPU
// architecture as model when the machine tells nothing. `sysRoot` prefixes every path read
// (empty: the real root). On a platform other than the desktop's ("macos", see
// zyn::hostPlatform()) it fails with kit::StateError "No device info for <operating system>".
class DeviceInfoPlusService final : public DeviceInfoService {
public:
    explicit DeviceInfoPlusService(QString sysRoot = {}) : sysRoot_(std::move(sysRoot)) {}
    QCoro::Task<DeviceInfo> deviceInfo() override;

private:
    QString sysRoot_;
};

}  // namespace quillane
