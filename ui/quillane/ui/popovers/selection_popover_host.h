#pragma once

// The body of the app's list popovers (labels, people): a design-system selection popover that
// fills the widget, and the opening of such a popover anchored to a widget.

#include "ui/quillane/utils/next_turn.h"

#include <QRectF>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zyn {
class SelectionPopover;
struct SelectionPopoverConfig;
}  // namespace zyn

namespace quillane {

class SelectionPopoverHost : public QWidget {
public:
    explicit SelectionPopoverHost(QWidget* parent = nullptr);
    ~SelectionPopoverHost() override;

    zyn::SelectionPopover& selection() const { return *selection_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    // Builds the list's configuration again.
    virtual void rebuild() = 0;
    // The view model changed: the list is rebuilt once the current event has been handled, so
    // a choice never replaces the configuration whose callback is running.
    void requestRebuild();
    void setConfig(zyn::SelectionPopoverConfig config);
    // Closes the popover that shows this host, if it still exists (a choice's callback may
    // outlive it).
    std::function<void()> closer();
    // Deletes the list before a subclass lets go of what the list's callbacks reach.
    void deleteSelection();
    void resizeEvent(QResizeEvent* event) override;

private:
    zyn::SelectionPopover* selection_ = nullptr;
    OnNextTurn rebuild_{this, [this] {
        if (selection_) rebuild();
    }};
};

// Opens a popover `width` wide showing `build()`, anchored to `opener` (or `anchor`, in window
// coordinates), and waits until it has closed.
QCoro::Task<> openHostedPopover(QWidget* opener, double width, std::optional<QRectF> anchor, std::function<QWidget*()> build);

}  // namespace quillane
