#pragma once

// What the quick command's content, its hosts, the route observer and the window share: the
// controller every view opens the quick command through, its do-nothing form, and the two events
// that tell the content the quick command window shows or hides.

#include "kit/async/completer.h"
#include "ui/quillane/business_logic/app_services/foreground_app.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace quillane {

class QuickCommandController {
public:
    virtual ~QuickCommandController() = default;

    // Opens the quick command as a dialog in the window of `context`; ends when it has closed.
    virtual QCoro::Task<> showDialog(QWidget* context, bool openedUsingShortcut) = 0;
    // Opens the quick command window; ends when that opening has ended.
    virtual QCoro::Task<> showWindow(bool openedUsingShortcut) = 0;
    // Whether the in-app dialog may be opened: the shell offers its key and button only then.
    virtual bool dialogEnabled() const = 0;
    // Whether the quick command window may be opened.
    virtual bool windowEnabled() const = 0;
};

// The engines without a quick command (the server engine): nothing opens, both calls end at once.
class NoOpQuickCommandController final : public QuickCommandController {
public:
    QCoro::Task<> showDialog(QWidget*, bool) override { co_return; }
    QCoro::Task<> showWindow(bool) override { co_return; }
    bool dialogEnabled() const override { return false; }
    bool windowEnabled() const override { return false; }
};

// The quick command window is opening. The content completes `completer` when this opening ends
// and fails it when a newer opening replaces this one.
struct ShowQuickCommandEvent {
    std::optional<ForegroundApp> foregroundApp;
    bool openedUsingShortcut = false;
    kit::Completer<void> completer;
};

// The quick command window hides.
struct HideQuickCommandEvent {
    static const HideQuickCommandEvent& instance() {
        static const HideQuickCommandEvent event;
        return event;
    }
    friend bool operator==(const HideQuickCommandEvent&, const HideQuickCommandEvent&) = default;
};

}  // namespace quillane
