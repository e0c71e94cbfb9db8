#pragma once

// The keys the user holds down, as the engine's windows saw them pressed and released: what a
// click with a modifier needs to know beyond Qt's modifier flags, which do not tell the left
// Control key from the right one.

#include <QObject>

#include <compare>
#include <set>

class QKeyEvent;

namespace kit {
class EngineInstance;
}

namespace zyn {

// A held key: its Qt key, and for the modifier keys the side of the keyboard it is on.
struct HeldKey {
    enum class Side { none, left, right, unknown };
    int key = 0;
    Side side = Side::none;
    friend auto operator<=>(const HeldKey&, const HeldKey&) = default;

    static HeldKey of(const QKeyEvent& event);
};

// Watches every key press and release of the application (at the window, before the widgets)
// for one engine. Nothing is held while the application is inactive: a key released elsewhere
// is never seen.
class HeldKeys final : public QObject {
public:
    static HeldKeys& instance(kit::EngineInstance& engine);
    HeldKeys();
    ~HeldKeys() override;

    const std::set<HeldKey>& held() const { return held_; }
    // Exactly one key is held, and it is the left Control key (or a Control key whose side the
    // platform does not tell).
    bool onlyLeftControl() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::set<HeldKey> held_;
};

}  // namespace zyn
