#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace kit {

// What a key handler answers: handled (the key goes no further), not handled (it bubbles on),
// or left to the input method (no further handler sees it, and the widget's own processing,
// where the input method acts, goes ahead).
enum class KeyResult { handled, ignored, skipRemainingHandlers };

// One key with exactly these modifiers. On Linux the command modifier is Ctrl
// (Qt::ControlModifier) and control is Super (Qt::MetaModifier).
struct KeyActivator {
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool includeRepeats = true;

    bool accepts(const QKeyEvent& event) const;
    friend bool operator==(const KeyActivator&, const KeyActivator&) = default;
};

// Key handling on one widget along the bubbling path: Qt delivers a key press to the focus
// widget and, while it stays unaccepted, to each parent in turn, so a widget that accepts a
// key (a line edit typing "c") hides it from its ancestors. Handlers run in order of addition,
// before the widget's own key processing; shortcuts bind activators to actions.
class KeyHandlers final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<KeyResult(QKeyEvent&)>;

    // The handlers of `widget`, created on first use.
    static KeyHandlers& on(QWidget* widget);

    void addHandler(Handler handler);
    void addShortcut(KeyActivator activator, std::function<void()> action);
    // An action that is enabled only while `enabled` answers yes: a disabled action leaves the
    // key to bubble on.
    void addShortcut(KeyActivator activator, std::function<void()> action, std::function<bool()> enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyHandlers(QWidget* widget);
    struct Shortcut {
        KeyActivator activator;
        std::function<void()> action;
        std::function<bool()> enabled;
    };
    QPointer<QWidget> widget_;
    std::vector<Handler> handlers_;
    std::vector<Shortcut> shortcuts_;
};

}  // namespace kit
