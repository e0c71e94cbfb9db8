/*
 * Hashes a device record and renders it as text; a missing device id counts as 0 in the hash and
 * reads as null in the text.
 */
#include "ui/quillane/business_logic/account/account_device.h"

#include <QHash>

namespace quillane {

std::size_t AccountDevice::hash() const {
    const std::size_t id = deviceId ? qHash(*deviceId) : 0;
    return id ^ std::hash<std::int64_t>()(lastUsed.microsecondsSinceEpoch()) ^ qHash(platform);
}

QString AccountDevice::toString() const {
    return QStringLiteral("AccountDevice{deviceId: %1, lastUsed: %2, platform: %3}")
        .arg(deviceId.value_or(QStringLiteral("null")), lastUsed.toIso8601String(), platform);
}

}  // namespace quillane
