#include "ui/quillane/ui/focus/global_shortcuts.h"

#include "kit/widgets/focus.h"
#include "kit/widgets/key_handling.h"
#include "ui/quillane/ui/focus/zyn_shortcut.h"

#include <QApplication>
#include <QEvent>

#include <utility>

namespace quillane {

GlobalShortcuts::GlobalShortcuts(QWidget* root, Actions actions) : QObject(root), root_(root), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("GlobalShortcuts"));
    // Focusable by a click or a call only: focus traversal skips it.
    root->setFocusPolicy(Qt::ClickFocus);
    root->installEventFilter(this);
    kit::KeyHandlers& keys = kit::KeyHandlers::on(root);
    keys.addShortcut(shortcuts::createTask().activator(), [this] { newTask_.notify(); });
    if (actions_.openQuickCommand) {
        auto enabled = actions_.quickCommandEnabled ? actions_.quickCommandEnabled : std::function<bool()>([] { return true; });
        keys.addShortcut(shortcuts::openQuickCommand().activator(), actions_.openQuickCommand, enabled);
    }
    if (actions_.openTalk) keys.addShortcut(shortcuts::openTalk().activator(), actions_.openTalk);
    if (actions_.openSearch) keys.addShortcut(shortcuts::openSearch().activator(), actions_.openSearch);
    // An arrow no view nearer the focus took moves the keyboard to the nearest control that way;
    // a text field's arrows are its caret's, never the window's.
    const auto notInText = [] {
        const QWidget* focus = QApplication::focusWidget();
        return !focus || !focus->testAttribute(Qt::WA_InputMethodEnabled);
    };
    for (const auto& [key, direction] : {std::pair{Qt::Key_Up, kit::TraversalDirection::up}, std::pair{Qt::Key_Down, kit::TraversalDirection::down},
                                         std::pair{Qt::Key_Left, kit::TraversalDirection::left}, std::pair{Qt::Key_Right, kit::TraversalDirection::right}})
        keys.addShortcut({key}, [this, direction = direction] { if (root_) kit::moveFocus(root_, direction); }, notInText);
    // A focused view that goes away (a completed task's row, a closed page) leaves the window
    // with no focus widget, and then no key reaches these shortcuts: the root takes the
    // keyboard back.
    // Looked at again once the change is over: a page's card going with the keyboard inside
    // passes it on while its widgets go (to one of them that goes next, or to none).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now) return;
        takeKeyboardIfNoneHasIt();
        QMetaObject::invokeMethod(this, [this] { takeKeyboardIfNoneHasIt(); }, Qt::QueuedConnection);
    });
}

void GlobalShortcuts::takeKeyboardIfNoneHasIt() {
    if (!root_ || !root_->isVisible()) return;
    QWidget* window = root_->window();
    if (window->isActiveWindow() && !window->focusWidget()) root_->setFocus(Qt::OtherFocusReason);
}

GlobalShortcuts* GlobalShortcuts::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* found = w->findChild<GlobalShortcuts*>(QStringLiteral("GlobalShortcuts"), Qt::FindDirectChildrenOnly)) return found;
    return nullptr;
}

bool GlobalShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (watched == root_ && event->type() == QEvent::Show && root_ && !root_->window()->focusWidget()) root_->setFocus();
    return false;
}

void blockNewTaskShortcut(QWidget* widget) {
    kit::KeyHandlers::on(widget).addShortcut(shortcuts::createTask().activator(), [] {});
}

}  // namespace quillane
