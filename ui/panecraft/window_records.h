#pragma once

#include "kit/codec/value.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace panecraft::client {

// A window of the shell; -1 addresses the window manager.
struct WindowHandle {
    std::int64_t value = 0;
    bool operator==(const WindowHandle&) const = default;
    auto operator<=>(const WindowHandle&) const = default;
    QString toString() const { return QStringLiteral("WindowHandle(%1)").arg(value); }
};
inline constexpr WindowHandle kWindowManagerHandle{-1};

struct Geometry {
    std::optional<QPointF> frameOrigin;
    std::optional<QSizeF> frameSize;
    std::optional<QPointF> contentOrigin;
    std::optional<QSizeF> contentSize;
    std::optional<QSizeF> minFrameSize, maxFrameSize, minContentSize, maxContentSize;
    bool operator==(const Geometry&) const = default;

    // All eight keys, an unset member as null.
    panecraft::Value toValue() const;
    // A missing key reads as null.
    static Geometry fromValue(const panecraft::Value& value);
};

struct GeometryFlags {
    bool frameOrigin = false, frameSize = false, contentOrigin = false, contentSize = false;
    bool minFrameSize = false, maxFrameSize = false, minContentSize = false, maxContentSize = false;
    bool operator==(const GeometryFlags&) const = default;
    // All eight keys must be present and Boolean.
    static GeometryFlags fromValue(const panecraft::Value& value);
};

// A window state flag as it moves between its two values.
enum class BoolTransition { no, noToYes, yes, yesToNo };
// Matched without regard to case; any other text is `no`.
BoolTransition boolTransitionFromText(const QString& text);

struct WindowStateFlags {
    BoolTransition maximized = BoolTransition::no;
    BoolTransition minimized = BoolTransition::no;
    BoolTransition fullScreen = BoolTransition::no;
    bool active = false;
    bool operator==(const WindowStateFlags&) const = default;
    static WindowStateFlags fromValue(const panecraft::Value& value);
};

// The shell's style of a window.
struct WindowStyle {
    QString frame = QStringLiteral("noTitle");
    bool canResize = true;
    bool canClose = true;
    bool canMinimize = true;
    bool canMaximize = true;
    bool canFullScreen = true;
    bool alwaysOnTop = false;
    std::optional<int> alwaysOnTopLevel;
    // The standard window buttons' offset; this system's windows keep them out of sight.
    std::optional<QPointF> trafficLightOffset = QPointF(-2000, -2000);
    bool operator==(const WindowStyle&) const = default;
    panecraft::Value toValue() const;
};

struct WindowCollectionBehavior {
    bool canJoinAllSpaces = false, moveToActiveSpace = false, managed = false, transient = false, stationary = false,
         participatesInCycle = false, ignoresCycle = false, fullScreenPrimary = false, fullScreenAuxiliary = false,
         fullScreenNone = false, allowsTiling = false, disallowsTiling = false;
    panecraft::Value toValue() const;
};

// Listeners called, in order, from a copy of the list taken when firing starts; one removed
// meanwhile is skipped.
template <class T>
class Event {
public:
    using Listener = std::function<void(const T&)>;
    std::uint64_t add(Listener listener) {
        listeners_.push_back({next_, std::make_shared<Listener>(std::move(listener))});
        return next_++;
    }
    void remove(std::uint64_t id) { std::erase_if(listeners_, [id](const auto& e) { return e.first == id; }); }
    void fire(const T& value) {
        const auto snapshot = listeners_;
        for (const auto& [id, listener] : snapshot)
            if (std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& e) { return e.first == id; })) (*listener)(value);
    }
    void dispose() { listeners_.clear(); }
    std::size_t size() const { return listeners_.size(); }

private:
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Listener>>> listeners_;
    std::uint64_t next_ = 1;
};

panecraft::Value offsetValue(const QPointF& p);
panecraft::Value sizeValue(const QSizeF& s);

}  // namespace panecraft::client
