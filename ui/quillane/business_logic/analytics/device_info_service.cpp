/*
 * Finds a readable model name and the system version for the device, and gives the result its map,
 * text and hash forms. The model is looked for in a chain of sources, where an empty string means
 * "try the next one".
 */
#include "ui/quillane/business_logic/analytics/device_info_service.h"

#include "kit/async/exception.h"
#include "ui/zyn_utils/host_platform.h"

#include <QFile>
#include <QHashFunctions>
#include <QSysInfo>

namespace quillane {

namespace {

// A file that can't be opened gives the same empty string as a blank one, so callers need no
// separate error path. At most 256 bytes are read.
QString firstLineOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Device-tree strings end in a NUL; firmware strings in a line break.
    return QString::fromUtf8(file.read(256)).section(QLatin1Char('\n'), 0, 0).remove(QChar(0)).trimmed();
}

}  // namespace

QMap<QString, QString> DeviceInfo::toMap() const {
    return {{QStringLiteral("device_model"), model}, {QStringLiteral("os_version"), osVersion}};
}

QString DeviceInfo::toString() const {
    const auto shown = [](const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); };
    return QStringLiteral("DeviceInfo{model: %1, osVersion: %2, userAgent: %3, userAgentPlatform: %4, userAgentBrowserName: %5, "
                          "userAgentBrowserVersion: %6}")
        .arg(model, osVersion, shown(userAgent), shown(userAgentPlatform), shown(userAgentBrowserName), shown(userAgentBrowserVersion));
}

// The user-agent fields stay out, so two values that differ just there hash alike.
std::size_t DeviceInfo::hash() const { return qHashMulti(0, model, osVersion); }

QCoro::Task<DeviceInfo> DeviceInfoPlusService::deviceInfo() {
    // The machine facts are those of the desktop build the backend knows; any other platform's
    // build has none to give.
    const QString system = zyn::hostPlatform().operatingSystem;
    if (system != QLatin1String("macos")) throw kit::StateError(QStringLiteral("No device info for %1").arg(system));
    QString model = firstLineOf(sysRoot_ + QStringLiteral("/sys/class/dmi/id/product_name"));
    const QString vendor = firstLineOf(sysRoot_ + QStringLiteral("/sys/class/dmi/id/sys_vendor"));
    // Vendor "Acme" and model "Book 5" give "Acme Book 5", while a model "Acme Book 5" stays as it
    // is. The comparison is case-sensitive, and a vendor without a model is not used.
    if (!model.isEmpty() && !vendor.isEmpty() && !model.startsWith(vendor)) model = vendor + QLatin1Char(' ') + model;
    if (model.isEmpty()) model = firstLineOf(sysRoot_ + QStringLiteral("/proc/device-tree/model"));
    // The last resort is the processor architecture, for example "x86_64", so that the model is
    // not left blank.
    if (model.isEmpty()) model = QSysInfo::currentCpuArchitecture();
    co_return DeviceInfo{model, QSysInfo::kernelVersion(), {}, {}, {}, {}};
}

}  // namespace quillane
