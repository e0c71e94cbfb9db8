/*
 * Gathers refresh requests behind quiet times and sends the task order of the lists that widgets
 * show. onLifecycleChanged() waits for refreshTaskListWidgetDocuments(), which goes on to
 * updateTaskOrder() only for a changed, non-empty set of lists, and then requests the refresh of
 * all widgets. The view model may be destroyed while a coroutine is suspended, so each one takes a
 * weak pointer to `alive_` before its first co_await.
 */
#include "ui/quillane/ui/home_widgets/home_widget_view_model.h"

#include "kit/async/detached.h"

namespace quillane {

HomeWidgetViewModel::~HomeWidgetViewModel() = default;

void HomeWidgetViewModel::requestUpdateAllWidgets() {
    if (!updateAllDebouncer_) updateAllDebouncer_ = std::make_unique<kit::Debouncer>(kUpdateQuietTime, s_.timers);
    // The callback holds a copy of the function and not `this`, so it needs nothing of the view
    // model when it runs.
    updateAllDebouncer_->call([update = s_.updateAllWidgets] {
        if (update) kit::startDetached(update());
    });
}

void HomeWidgetViewModel::requestUpdateWidgets(HomeWidgetKind kind) {
    // A kind's first request inserts an empty pointer, filled on the next line, so dispose() finds
    // no null in the map.
    std::unique_ptr<kit::Debouncer>& debouncer = updateDebouncers_[kind];
    if (!debouncer) debouncer = std::make_unique<kit::Debouncer>(kUpdateQuietTime, s_.timers);
    debouncer->call([update = s_.updateWidgetsOfKind, kind] {
        if (update) kit::startDetached(update(kind));
    });
}

QCoro::Task<> HomeWidgetViewModel::onLifecycleChanged() {
    const std::weak_ptr<bool> alive = alive_;
    co_await refreshTaskListWidgetDocuments();
    // `alive` is tested first: once it has expired, isDisposed() would read a destroyed object.
    if (alive.expired() || isDisposed()) co_return;
    requestUpdateAllWidgets();
}

QCoro::Task<> HomeWidgetViewModel::refreshTaskListWidgetDocuments() {
    if (!s_.installedWidgets) co_return;
    const std::weak_ptr<bool> alive = alive_;
    auto asking = s_.installedWidgets();
    const std::vector<HomeWidgetConfigurationInfo> widgets = co_await std::move(asking);
    if (alive.expired() || isDisposed()) co_return;
    // The set drops duplicates and ignores the widgets' order, so l2, l1, l2 equals l1, l2 and
    // counts as no change.
    std::set<QString> lists;
    for (const HomeWidgetConfigurationInfo& widget : widgets)
        if (widget.kind == HomeWidgetKind::taskList && widget.listId) lists.insert(*widget.listId);
    const bool changed = lists != taskListWidgetDocuments_;
    taskListWidgetDocuments_ = std::move(lists);
    if (!taskListWidgetDocuments_.empty() && changed) co_await updateTaskOrder();
}

QCoro::Task<> HomeWidgetViewModel::updateTaskOrder() {
    const std::weak_ptr<bool> alive = alive_;
    std::map<QString, QStringList> order;
    // A copy, because another refresh may replace the member while this loop is suspended.
    const QStringList lists(taskListWidgetDocuments_.begin(), taskListWidgetDocuments_.end());
    for (qsizetype i = 0; s_.listTaskIds && i < lists.size(); ++i) {
        const QString listId = lists[i];
        auto reading = s_.listTaskIds(listId);
        const std::optional<QStringList> taskIds = co_await std::move(reading);
        if (alive.expired()) co_return;
        // A list without a stored body is left out.
        if (taskIds) order[listId] = *taskIds;
    }
    if (s_.saveTaskOrder) {
        auto saving = s_.saveTaskOrder(std::move(order));
        co_await std::move(saving);
    }
    if (alive.expired() || isDisposed()) co_return;
    // Requested only after the save has finished, so the widgets refresh with the new order
    // stored.
    requestUpdateWidgets(HomeWidgetKind::taskList);
}

void HomeWidgetViewModel::dispose() {
    if (updateAllDebouncer_) updateAllDebouncer_->dispose();
    for (auto& [kind, debouncer] : updateDebouncers_) debouncer->dispose();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
