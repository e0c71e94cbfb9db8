#pragma once

// The window-wide shortcuts on the main window's root: new task, quick command, talk and
// search. Keys reach them when no view nearer the focus took them.

#include "ui/zyn_utils/change_notifier.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quillane {

class GlobalShortcuts final : public QObject {
public:
    struct Actions {
        // Quick command (none, or not enabled: the key goes on unhandled).
        std::function<void()> openQuickCommand;
        std::function<bool()> quickCommandEnabled;
        std::function<void()> openTalk;
        std::function<void()> openSearch;
    };

    // Installs the shortcuts on `root` and gives it the keyboard focus as soon as it shows, so
    // that they work before anything else has focus.
    GlobalShortcuts(QWidget* root, Actions actions);

    // Each new-task key is one notification (the task list's new-task row listens).
    zyn::SimpleNotifier& newTaskShortcutNotifier() { return newTask_; }
    // The shortcuts of the window that holds `widget`, or none.
    static GlobalShortcuts* of(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeKeyboardIfNoneHasIt();

    QPointer<QWidget> root_;
    Actions actions_;
    zyn::SimpleNotifier newTask_;
};

// The new-task key typed inside `widget` (a page or field with its own text input) stops
// there and never reaches the window's shortcuts.
void blockNewTaskShortcut(QWidget* widget);

}  // namespace quillane
