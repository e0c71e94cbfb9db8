#include "ui/quillane/business_logic/task_lists/list_view_use_cases.h"

#include "kit/async/clock.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/zyn_utils/utc_date_time.h"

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

kit::Stream<std::vector<TaskItemModel>> WatchTasksInTodayUseCase::call() const {
    auto account = account_;
    auto tasks = tasks_;
    auto models = models_;
    auto ids = kit::switchMap(localDates(kDayCheckPeriod), [account, tasks](const zyn::LocalDate& date) {
        return tasks->watchIdsOfTasksDueTodayOrOverdue(account->accountId(), date);
    });
    auto listed = kit::switchMap(ids, [models](const QStringList& taskIds) { return models->call(taskIds); });
    return kit::distinct(kit::map(listed, [](const std::vector<TaskItemModel>& list) {
        return TaskItemModelsSorter::sortedByNormalizedDueTime(list);
    }));
}

kit::Stream<std::vector<TaskItemModel>> WatchAllTasksUseCase::call(bool firstRowsFirst) const {
    auto models = models_;
    auto ids = kit::distinct(tasks_->watchIdsOfAllTasks());
    return kit::distinct(kit::switchMap(ids, [models, firstRowsFirst](const QStringList& taskIds) {
        return firstRowsFirst ? models->callFirstRowsFirst(taskIds) : models->call(taskIds);
    }));
}

}  // namespace quillane
