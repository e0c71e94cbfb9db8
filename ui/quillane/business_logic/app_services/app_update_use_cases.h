#pragma once

// The update notice of the signed-in application: whether an update waits (the host is probed
// when the next check time has come), installing it, putting the notice off for a day, and the
// one notice after an update was installed.
#include "kit/async/stream.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quillane {

class AppUpdateScheduleRepository;
class AppUpdateService;
class AppVersionRepository;

// The running version name, "<version>+<build number>".
using RunningVersionName = std::function<QString()>;

// Whether an update is pending, from the service's stream, renewed at every next check time; at
// each such time (at once when it is not in the future) the host is asked to probe for one.
class WatchPendingAppUpdateUseCase {
public:
    WatchPendingAppUpdateUseCase(std::shared_ptr<AppUpdateService> updates, std::shared_ptr<AppUpdateScheduleRepository> schedule)
        : updates_(std::move(updates)), schedule_(std::move(schedule)) {}
    kit::Stream<bool> call() const;

private:
    std::shared_ptr<AppUpdateService> updates_;
    std::shared_ptr<AppUpdateScheduleRepository> schedule_;
};

class UpdateAppUseCase {
public:
    explicit UpdateAppUseCase(std::shared_ptr<AppUpdateService> updates) : updates_(std::move(updates)) {}
    QCoro::Task<> call() const;

private:
    std::shared_ptr<AppUpdateService> updates_;
};

// Moves the next check a day ahead; the store is not waited for.
class SnoozePendingAppUpdateUseCase {
public:
    static constexpr std::chrono::seconds kSnooze{86400};
    explicit SnoozePendingAppUpdateUseCase(std::shared_ptr<AppUpdateScheduleRepository> schedule) : schedule_(std::move(schedule)) {}
    void call() const;

private:
    std::shared_ptr<AppUpdateScheduleRepository> schedule_;
};

// Whether the running version is newer than the last one seen. The first run stores the running
// one and answers false; after that only a dismissal stores it. A text that is no semantic
// version fails with kit::FormatException and stores nothing.
class AppUpdateInstalledUseCase {
public:
    AppUpdateInstalledUseCase(std::shared_ptr<AppVersionRepository> versions, RunningVersionName running)
        : versions_(std::move(versions)), running_(std::move(running)) {}
    QCoro::Task<bool> call() const;

private:
    std::shared_ptr<AppVersionRepository> versions_;
    RunningVersionName running_;
};

// Stores the running version as the last seen one.
class DismissAppUpdateInstalledUseCase {
public:
    DismissAppUpdateInstalledUseCase(std::shared_ptr<AppVersionRepository> versions, RunningVersionName running)
        : versions_(std::move(versions)), running_(std::move(running)) {}
    QCoro::Task<> call() const;

private:
    std::shared_ptr<AppVersionRepository> versions_;
    RunningVersionName running_;
};

}  // namespace quillane
