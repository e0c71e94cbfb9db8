#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace zyn {

// Operating-system facts the views and services ask for. The answers are those of the desktop
// build the backend and stored data know ("macos"); Linux-specific behaviour lives in the
// platform layer, not here.
struct HostPlatform {
    bool isWeb = false;
    bool isAndroid = false;
    bool isIOS = false;
    QString operatingSystem = QStringLiteral("macos");

    bool isMobile() const { return isAndroid || isIOS; }
    friend bool operator==(const HostPlatform&, const HostPlatform&) = default;
};

// The HostPlatform of the current context: the innermost HostPlatformScope on this thread, else
// the default instance.
const HostPlatform& hostPlatform();

// Replaces hostPlatform() for the lifetime of the scope (scopes nest); tests use it.
class HostPlatformScope {
public:
    explicit HostPlatformScope(HostPlatform platform);
    ~HostPlatformScope();
    HostPlatformScope(const HostPlatformScope&) = delete;
    HostPlatformScope& operator=(const HostPlatformScope&) = delete;

private:
    HostPlatform platform_;
    const HostPlatform* previous_;
};

// The value for the running platform: the iOS or Android value where given, else the mobile
// value on mobile platforms, and the desktop value on the desktop.
template <class V>
V platformAdaptiveValue(V desktop, V mobile, std::optional<std::type_identity_t<V>> iOS = std::nullopt,
                        std::optional<std::type_identity_t<V>> android = std::nullopt) {
    const HostPlatform& platform = hostPlatform();
    if (platform.isIOS && iOS) return std::move(*iOS);
    if (platform.isAndroid && android) return std::move(*android);
    return platform.isMobile() ? std::move(mobile) : std::move(desktop);
}

// One font variation axis setting.
struct FontVariation {
    QString axis;
    double value = 0;
    friend bool operator==(const FontVariation&, const FontVariation&) = default;
};

// The variations of bold text on the desktop: "wght" 620.
QList<FontVariation> boldFontVariation();

}  // namespace zyn
