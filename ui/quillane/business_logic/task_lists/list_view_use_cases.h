#pragma once

// What the Today, Inbox and All tasks views show: the ordering each remembers (watched and
// stored through the settings repository, so every window follows a change made in one), and
// the live task lists of Today and All tasks.
#include "kit/async/stream.h"
#include "ui/quillane/business_logic/settings/local_settings.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class AccountRepository;
class SettingsRepository;
class TasksRepository;
class WatchTaskItemModelsByIdsUseCase;

// One view's stored ordering: which of the repository's reads, writes and watches it is.
struct OrderingOptionSlot {
    OrderingOption (SettingsRepository::*current)() const;
    QCoro::Task<> (SettingsRepository::*update)(OrderingOption);
    kit::Stream<OrderingOption> (SettingsRepository::*watch)();

    static const OrderingOptionSlot today;
    static const OrderingOptionSlot inbox;
    static const OrderingOptionSlot allTasks;
};

// The view's ordering, again only when it changes.
class WatchOrderingOptionUseCase {
public:
    WatchOrderingOptionUseCase(std::shared_ptr<SettingsRepository> settings, const OrderingOptionSlot& slot)
        : settings_(std::move(settings)), slot_(slot) {}
    kit::Stream<OrderingOption> call() const;
    // The ordering stored now.
    OrderingOption current() const;

private:
    std::shared_ptr<SettingsRepository> settings_;
    OrderingOptionSlot slot_;
};

// Stores the view's ordering; the one stored already is not written again.
class PersistOrderingOptionUseCase {
public:
    PersistOrderingOptionUseCase(std::shared_ptr<SettingsRepository> settings, const OrderingOptionSlot& slot)
        : settings_(std::move(settings)), slot_(slot) {}
    QCoro::Task<> call(OrderingOption option) const;

private:
    std::shared_ptr<SettingsRepository> settings_;
    OrderingOptionSlot slot_;
};

// The three views' pairs, each its own type for the container.
#define QUILLANE_ORDERING_OPTION_USE_CASES(View, slotName)                                                                                \
    class Watch##View##OrderingOptionUseCase final : public WatchOrderingOptionUseCase {                                                  \
    public:                                                                                                                                \
        explicit Watch##View##OrderingOptionUseCase(std::shared_ptr<SettingsRepository> settings)                                         \
            : WatchOrderingOptionUseCase(std::move(settings), OrderingOptionSlot::slotName) {}                                            \
    };                                                                                                                                     \
    class Persist##View##OrderingOptionUseCase final : public PersistOrderingOptionUseCase {                                              \
    public:                                                                                                                                \
        explicit Persist##View##OrderingOptionUseCase(std::shared_ptr<SettingsRepository> settings)                                       \
            : PersistOrderingOptionUseCase(std::move(settings), OrderingOptionSlot::slotName) {}                                          \
    };
QUILLANE_ORDERING_OPTION_USE_CASES(Today, today)
QUILLANE_ORDERING_OPTION_USE_CASES(Inbox, inbox)
QUILLANE_ORDERING_OPTION_USE_CASES(AllTasks, allTasks)
#undef QUILLANE_ORDERING_OPTION_USE_CASES

// The user's open tasks due today or earlier, by normalised due time (tasks without a due last),
// a new list only when it differs. The day is read at the start and again every 300 seconds, so
// the view moves to a new day at most that long after midnight. `firstRowsFirst`: a long list
// sends the models of its first tasks by due time before all of them (for a page shown in this
// order; see callFirstRowsFirst; `allLater` is its `startAllLater`). Each model is the one value
// the models watch keeps (shared, not copied): a page of thousands of tasks holds each once.
class WatchTasksInTodayUseCase {
public:
    static constexpr std::chrono::seconds kDayCheckPeriod{300};

    WatchTasksInTodayUseCase(std::shared_ptr<AccountRepository> account, std::shared_ptr<TasksRepository> tasks,
                             std::shared_ptr<WatchTaskItemModelsByIdsUseCase> models)
        : account_(std::move(account)), tasks_(std::move(tasks)), models_(std::move(models)) {}
    kit::Stream<SharedTaskItemModels> call(bool firstRowsFirst = false, std::function<void(std::function<void()>)> allLater = {}) const;

private:
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<WatchTaskItemModelsByIdsUseCase> models_;
};

// Every task neither deleted nor archived, in the repository's order (newest first), a new list
// only when it differs. `firstRowsFirst`: a long list sends the models of its first tasks before
// all of them (for a page shown in this order; see callFirstRowsFirst, whose `startAllLater` is
// `allLater`). The models are shared with the models watch, as Today's are.
class WatchAllTasksUseCase {
public:
    WatchAllTasksUseCase(std::shared_ptr<TasksRepository> tasks, std::shared_ptr<WatchTaskItemModelsByIdsUseCase> models)
        : tasks_(std::move(tasks)), models_(std::move(models)) {}
    kit::Stream<SharedTaskItemModels> call(bool firstRowsFirst = false, std::function<void(std::function<void()>)> allLater = {}) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<WatchTaskItemModelsByIdsUseCase> models_;
};

}  // namespace quillane
