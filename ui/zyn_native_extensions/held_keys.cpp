/*
 * Keeps the set of keys that are down by filtering the events of the whole application. Each press
 * or release becomes a HeldKey, a Qt key plus a side for modifiers, which is inserted into or
 * erased from the set. Losing the active state empties the set. onlyLeftControl then answers from
 * the set alone.
 */
#include "ui/zyn_native_extensions/held_keys.h"

#include "kit/engine/engine_instance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include <memory>

namespace zyn {

namespace {

// X11 reports both a key's keysym (the native virtual key) and its keycode (the native scan code,
// the evdev code plus 8); other platforms may give neither.
constexpr quint32 kKeysymShiftL = 0xffe1, kKeysymShiftR = 0xffe2, kKeysymControlL = 0xffe3, kKeysymControlR = 0xffe4;
constexpr quint32 kKeysymMetaL = 0xffe7, kKeysymMetaR = 0xffe8, kKeysymAltL = 0xffe9, kKeysymAltR = 0xffea;
constexpr quint32 kKeysymSuperL = 0xffeb, kKeysymSuperR = 0xffec;
constexpr quint32 kKeycodeControlL = 37, kKeycodeShiftL = 50, kKeycodeShiftR = 62, kKeycodeAltL = 64;
constexpr quint32 kKeycodeControlR = 105, kKeycodeAltR = 108, kKeycodeSuperL = 133, kKeycodeSuperR = 134;

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return true;
    default: return false;
    }
}

// The keysym decides first, and the keycode is asked when the keysym is none of those listed. For
// example, a native virtual key of 0 with scan code 105 gives right, while keysym 0xffe3 gives
// left whatever the scan code is.
HeldKey::Side sideOf(const QKeyEvent& event) {
    switch (event.nativeVirtualKey()) {
    case kKeysymShiftL:
    case kKeysymControlL:
    case kKeysymMetaL:
    case kKeysymAltL:
    case kKeysymSuperL: return HeldKey::Side::left;
    case kKeysymShiftR:
    case kKeysymControlR:
    case kKeysymMetaR:
    case kKeysymAltR:
    case kKeysymSuperR: return HeldKey::Side::right;
    default: break;
    }
    switch (event.nativeScanCode()) {
    case kKeycodeControlL:
    case kKeycodeShiftL:
    case kKeycodeAltL:
    case kKeycodeSuperL: return HeldKey::Side::left;
    case kKeycodeControlR:
    case kKeycodeShiftR:
    case kKeycodeAltR:
    case kKeycodeSuperR: return HeldKey::Side::right;
    default: return HeldKey::Side::unknown;
    }
}

}  // namespace

HeldKey HeldKey::of(const QKeyEvent& event) {
    const int key = event.key();
    // Other keys get Side::none, so their native codes play no part when held keys are compared.
    return HeldKey{key, isModifierKey(key) ? sideOf(event) : Side::none};
}

HeldKeys& HeldKeys::instance(kit::EngineInstance& engine) {
    return engine.object<HeldKeys>([] { return std::make_shared<HeldKeys>(); });
}

HeldKeys::HeldKeys() {
    // Without an application object there is nothing to filter, and the set stays empty.
    if (qApp) qApp->installEventFilter(this);
}

HeldKeys::~HeldKeys() {
    if (qApp) qApp->removeEventFilter(this);
}

bool HeldKeys::onlyLeftControl() const {
    // Left and right Control are separate entries, so holding both gives a size of 2 and the
    // answer false, as does Control with a letter.
    if (held_.size() != 1) return false;
    const HeldKey& key = *held_.begin();
    return key.key == Qt::Key_Control && (key.side == HeldKey::Side::left || key.side == HeldKey::Side::unknown);
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Each key event once, at the window it reached first (Qt then sends it on to a widget).
        if (!watched->isWindowType()) break;
        auto* key = static_cast<QKeyEvent*>(event);
        // Repeats say nothing new about what is down, and a repeat can arrive as a release and
        // press pair that would briefly drop a key still held.
        if (key->isAutoRepeat()) break;
        const HeldKey held = HeldKey::of(*key);
        // The set ignores a second press of an entry it already has, and erasing an absent one
        // does nothing, so a release whose press went elsewhere is harmless.
        if (event->type() == QEvent::KeyPress) held_.insert(held);
        else held_.erase(held);
        break;
    }
    case QEvent::ApplicationDeactivate: held_.clear(); break;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive) held_.clear();
        break;
    default: break;
    }
    // The base class returns false, so the event goes on to its receiver: this filter watches and
    // consumes nothing.
    return QObject::eventFilter(watched, event);
}

}  // namespace zyn
