#pragma once

// The application last brought to the front, as the device services report it.
#include <QByteArray>
#include <QString>

#include <optional>

namespace quillane {

struct ForegroundApp {
    QString name;
    QString bundleId;
    std::optional<QByteArray> icon;

    // A copy with the name and icon replaced; the bundle id stays.
    ForegroundApp copyWith(std::optional<QString> newName, std::optional<std::optional<QByteArray>> newIcon = std::nullopt) const {
        return ForegroundApp{newName.value_or(name), bundleId, newIcon.value_or(icon)};
    }
    // "ForegroundApp(name: <name>, bundleId: <bundle id>)"
    QString toString() const { return QStringLiteral("ForegroundApp(name: %1, bundleId: %2)").arg(name, bundleId); }
    friend bool operator==(const ForegroundApp&, const ForegroundApp&) = default;
};

}  // namespace quillane
