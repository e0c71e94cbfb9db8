/*
 * Mirrors a router's page stack as child widgets. Each router notice runs sync(), which pairs the
 * pages with the entries it already holds, asks the factory for the missing views and passes the
 * new list, with the leftover views, to the presenter. A resize or a new presenter arranges the
 * same entries again with nothing removed.
 */
#include "kit/router/widget/page_stack_view.h"

#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"

#include <QResizeEvent>

#include <algorithm>
#include <utility>

namespace kit::router {

PageStackView::PageStackView(Router& router, std::size_t firstIndex, Factory factory, QWidget* parent)
    : QWidget(parent), router_(router), firstIndex_(firstIndex), factory_(std::move(factory)) {
    // Set before the first sync(), which calls the presenter without checking for an empty one.
    presenter_ = [this](const std::vector<Entry>& entries, std::vector<QWidget*> removed) { presentTop(entries, std::move(removed)); };
    listener_ = router_.addListener([this] { sync(); });
    sync();
}

PageStackView::~PageStackView() { stopFollowing(); }

void PageStackView::stopFollowing() {
    // The exchange lets the listener be removed once only, though the destructor calls this again
    // after an earlier stop.
    if (!std::exchange(following_, false)) return;
    router_.removeListener(listener_);
}

void PageStackView::setPresenter(Presenter presenter) {
    presenter_ = std::move(presenter);
    presenter_(entries_, {});
}

void PageStackView::sync() {
    const std::vector<Page>& pages = router_.pages();
    std::vector<Entry> next;
    std::vector<Entry> old = std::move(entries_);
    // With firstIndex_ 1, old entries a, b and pages root, a, c: a keeps its view, c gets a new
    // one, b ends in `removed`. A stack no longer than firstIndex_ removes every view.
    for (std::size_t i = firstIndex_; i < pages.size(); ++i) {
        const Page& page = pages[i];
        auto kept = std::find_if(old.begin(), old.end(), [&](const Entry& entry) {
            return entry.widget && entry.page.name == page.name && entry.page.kind == page.kind;
        });
        if (kept != old.end()) {
            next.push_back(Entry{page, kept->widget});
            // Marks the view as claimed: a second page of equal name and kind cannot take it too,
            // and it stays out of `removed`.
            kept->widget = nullptr;
        } else {
            QWidget* made = factory_(page, this);
            // What opens over the page (its popovers) goes with it.
            markNavigationPage(made);
            next.push_back(Entry{page, made});
        }
    }
    std::vector<QWidget*> removed;
    for (Entry& entry : old)
        if (entry.widget) removed.push_back(entry.widget);
    entries_ = std::move(next);
    presenter_(entries_, std::move(removed));
    // A page that another page now covers keeps nothing open over it: its popovers close.
    for (std::size_t i = 0; i + 1 < entries_.size(); ++i)
        if (QWidget* covered = entries_[i].widget)
            if (WindowContext* context = WindowContext::find(covered)) context->overlay().closeRoutesOf(covered);
}

void PageStackView::presentTop(const std::vector<Entry>& entries, std::vector<QWidget*> removed) {
    // Deletion waits for the event loop, so a view whose own handler led to this call outlives
    // that handler.
    for (QWidget* widget : removed) widget->deleteLater();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QWidget* widget = entries[i].widget;
        if (!widget) continue;
        if (widget->parentWidget() != this) widget->setParent(this);
        widget->setGeometry(rect());
        widget->setVisible(i + 1 == entries.size());
    }
}

void PageStackView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    presenter_(entries_, {});
}

}  // namespace kit::router
