/*
 * Runs a widget's key handlers and shortcuts from an event filter, ahead of the widget's own key
 * processing. Handlers are tried first, and the shortcuts only when all of them ignored the key.
 * The result decides whether the press is consumed, passed on, or passed on with a mark shared by
 * all KeyHandlers objects that makes those on ancestor widgets ignore it.
 */
#include "kit/widgets/key_handling.h"

#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QWidget>

namespace kit {

namespace {
// The event a handler left to the input method: ancestors the event still bubbles to skip it.
// Bubbling is synchronous, so the mark is cleared on the next turn of the event loop.
struct SkippedEvent {
    const QKeyEvent* event = nullptr;
    quint64 timestamp = 0;
    int key = 0;
    bool matches(const QKeyEvent* e) const {
        // The pointer alone is not enough, as a later event can be created at the same address;
        // the timestamp and key tell them apart.
        return e == event && e->timestamp() == timestamp && e->key() == key;
    }
};
SkippedEvent skipped;

constexpr Qt::KeyboardModifiers kModifierMask =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
}  // namespace

bool KeyActivator::accepts(const QKeyEvent& event) const {
    if (event.key() != key) return false;
    if (event.isAutoRepeat() && !includeRepeats) return false;
    // Modifiers must match exactly, so Ctrl+Shift+C does not trigger Ctrl+C. Bits outside the
    // mask, such as the keypad flag, are ignored on both sides.
    return (event.modifiers() & kModifierMask) == (modifiers & kModifierMask);
}

KeyHandlers& KeyHandlers::on(QWidget* widget) {
    // Reusing the existing child keeps one filter per widget, and with it the order of addition.
    if (auto* existing = widget->findChild<KeyHandlers*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new KeyHandlers(widget);
}

KeyHandlers::KeyHandlers(QWidget* widget) : QObject(widget), widget_(widget) {
    widget->installEventFilter(this);
}

void KeyHandlers::addHandler(Handler handler) { handlers_.push_back(std::move(handler)); }

void KeyHandlers::addShortcut(KeyActivator activator, std::function<void()> action) {
    shortcuts_.push_back({activator, std::move(action), {}});
}

void KeyHandlers::addShortcut(KeyActivator activator, std::function<void()> action,
                              std::function<bool()> enabled) {
    shortcuts_.push_back({activator, std::move(action), std::move(enabled)});
}

bool KeyHandlers::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (skipped.matches(key)) return false;
    WindowContext& context = WindowContext::of(widget_);
    KeyResult result = KeyResult::ignored;
    for (std::size_t i = 0; i < handlers_.size() && result == KeyResult::ignored; ++i) {
        // Copied, and the size is read again each round, because a handler may add others and make
        // the vector reallocate.
        Handler handler = handlers_[i];
        context.call([&] { result = handler(*key); });
    }
    if (result == KeyResult::ignored) {
        // Iterates over a copy for the same reason. The first match that is enabled wins; a
        // disabled one lets a later shortcut on the same key run.
        for (const Shortcut& shortcut : std::vector<Shortcut>(shortcuts_)) {
            if (!shortcut.activator.accepts(*key)) continue;
            bool enabled = true;
            if (shortcut.enabled) context.call([&] { enabled = shortcut.enabled(); });
            if (!enabled) continue;
            context.call(shortcut.action);
            result = KeyResult::handled;
            break;
        }
    }
    switch (result) {
    case KeyResult::handled:
        key->accept();
        return true;
    case KeyResult::skipRemainingHandlers:
        // Returning false lets this widget process the key itself, while the mark covers the
        // ancestors it may bubble to.
        skipped = {key, key->timestamp(), key->key()};
        QMetaObject::invokeMethod(qApp, [] { skipped = {}; }, Qt::QueuedConnection);
        return false;
    case KeyResult::ignored: break;
    }
    return false;
}

}  // namespace kit

#include "moc_key_handling.cpp"
