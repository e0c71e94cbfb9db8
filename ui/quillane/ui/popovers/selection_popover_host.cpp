/*
 * Keeps one selection popover stretched over the host and answers size questions from it, until
 * deleteSelection() empties the host.
 */
#include "ui/quillane/ui/popovers/selection_popover_host.h"

#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QPointer>
#include <QResizeEvent>

namespace quillane {

SelectionPopoverHost::SelectionPopoverHost(QWidget* parent) : QWidget(parent) {
    selection_ = new zyn::SelectionPopover(zyn::SelectionPopoverConfig{}, this);
}

SelectionPopoverHost::~SelectionPopoverHost() { deleteSelection(); }

// The null afterwards is what setConfig(), the size methods and a pending rebuild test, and it
// makes the destructor's second call harmless.
void SelectionPopoverHost::deleteSelection() {
    delete selection_;
    selection_ = nullptr;
}

void SelectionPopoverHost::requestRebuild() { rebuild_.request(); }

void SelectionPopoverHost::setConfig(zyn::SelectionPopoverConfig config) {
    if (!selection_) return;
    selection_->setConfig(std::move(config));
    // Another configuration can change the size hint, so the enclosing layout has to ask again.
    updateGeometry();
}

std::function<void()> SelectionPopoverHost::closer() {
    QPointer<SelectionPopoverHost> self(this);
    // The guarded pointer is captured by value, so a call after the host has gone does nothing.
    return [self] {
        if (self) zyn::closePopover(self);
    };
}

QSize SelectionPopoverHost::sizeHint() const { return selection_ ? selection_->sizeHint() : QSize(); }

int SelectionPopoverHost::heightForWidth(int width) const { return selection_ ? selection_->heightForWidth(width) : 0; }

void SelectionPopoverHost::resizeEvent(QResizeEvent* event) {
    // The child's geometry is relative to the host, hence the origin (0, 0).
    if (selection_) selection_->setGeometry(QRect(QPoint(0, 0), event->size()));
}

QCoro::Task<> openHostedPopover(QWidget* opener, double width, std::optional<QRectF> anchor, std::function<QWidget*()> build) {
    zyn::PopoverOptions options;
    options.width = width;
    options.anchorRect = anchor;
    options.builder = std::move(build);
    co_await zyn::openPopoverAny(opener, std::move(options));
}

}  // namespace quillane
