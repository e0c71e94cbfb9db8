#include "ui/quillane/business_logic/task_lists/list_view_use_cases.h"

#include "kit/async/clock.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <memory>
#include <utility>

namespace quillane {

const OrderingOptionSlot OrderingOptionSlot::today{&SettingsRepository::todayOrderingOption, &SettingsRepository::updateTodayOrderingOption,
                                                   &SettingsRepository::watchTodayOrderingOption};
const OrderingOptionSlot OrderingOptionSlot::inbox{&SettingsRepository::inboxOrderingOption, &SettingsRepository::updateInboxOrderingOption,
                                                   &SettingsRepository::watchInboxOrderingOption};
const OrderingOptionSlot OrderingOptionSlot::allTasks{&SettingsRepository::allTasksOrderingOption,
                                                      &SettingsRepository::updateAllTasksOrderingOption,
                                                      &SettingsRepository::watchAllTasksOrderingOption};

kit::Stream<OrderingOption> WatchOrderingOptionUseCase::call() const { return kit::distinct(((*settings_).*slot_.watch)()); }

OrderingOption WatchOrderingOptionUseCase::current() const { return ((*settings_).*slot_.current)(); }

QCoro::Task<> PersistOrderingOptionUseCase::call(OrderingOption option) const {
    auto settings = settings_;
    if (((*settings).*slot_.current)() == option) co_return;
    co_await ((*settings).*slot_.update)(option);
}

namespace {

zyn::LocalDate today() { return zyn::UtcDateTime::now().toLocalDate(); }

// Today's local date now and again every `period`, each time it changed.
kit::Stream<zyn::LocalDate> localDates(std::chrono::microseconds period) {
    auto dates = kit::Stream<zyn::LocalDate>::create(false, [period](const kit::detail::SinkPtr<zyn::LocalDate>& sink) {
        kit::detail::WeakSink<zyn::LocalDate> weak = sink;
        sink->add(today());
        auto timer = kit::currentTimers().startPeriodic(period, [weak] {
            kit::detail::withSink(weak, [](kit::StreamSink<zyn::LocalDate>& s) { s.add(today()); });
        });
        sink->addResource(kit::Subscription([timer] { timer->cancel(); }));
    });
    return kit::distinct(std::move(dates));
}

}  // namespace

namespace {

// The models of the tasks `ids` names, watched again for each new list. Only the first list's
// models may come first rows first: a later list replaces rows already shown, and its first
// rows alone would drop the rest from the page for a moment. `allLater`: when the watch of all of
// them starts (see callFirstRowsFirst).
kit::Stream<SharedTaskItemModels> modelsOfIds(kit::Stream<QStringList> ids, std::shared_ptr<WatchTaskItemModelsByIdsUseCase> models,
                                              bool firstRowsFirst, std::function<void(std::function<void()>)> allLater) {
    auto first = std::make_shared<bool>(firstRowsFirst);
    return kit::switchMap(ids, [models, first, allLater = std::move(allLater)](const QStringList& taskIds) {
        return std::exchange(*first, false) ? models->callFirstRowsFirstShared(taskIds, allLater) : models->callShared(taskIds);
    });
}

// Whether two lists hold the same ids, in any order.
bool sameIds(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    QStringList left = a, right = b;
    left.sort();
    right.sort();
    return left == right;
}

}  // namespace

kit::Stream<SharedTaskItemModels> WatchTasksInTodayUseCase::call(bool firstRowsFirst, std::function<void(std::function<void()>)> allLater) const {
    auto account = account_;
    auto tasks = tasks_;
    // Read in due order, so that the first ids are the page's top rows. The models are sorted
    // here as well and follow each due change themselves: a list that only moved its ids is
    // not watched again.
    auto ids = kit::distinct(kit::switchMap(localDates(kDayCheckPeriod), [account, tasks](const zyn::LocalDate& date) {
                                 return tasks->watchIdsOfTasksDueTodayOrOverdueByDueTime(account->accountId(), date);
                             }),
                             sameIds);
    // The last list kept to compare with holds pointers, not a copy of each model.
    return kit::distinct(kit::map(modelsOfIds(std::move(ids), models_, firstRowsFirst, std::move(allLater)),
                                  [](const SharedTaskItemModels& list) { return TaskItemModelsSorter::sortedByNormalizedDueTime(list); }),
                         sameTaskItemModels);
}

kit::Stream<SharedTaskItemModels> WatchAllTasksUseCase::call(bool firstRowsFirst, std::function<void(std::function<void()>)> allLater) const {
    return kit::distinct(modelsOfIds(kit::distinct(tasks_->watchIdsOfAllTasks()), models_, firstRowsFirst, std::move(allLater)),
                         sameTaskItemModels);
}

}  // namespace quillane
