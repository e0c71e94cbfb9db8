#pragma once

// The catch-up's steps over the sync engines the server engine has: joining and leaving their
// channels, and the full sync, whose fetched events are handed back in one database transaction
// (a failure anywhere undoes every domain's hand-back and resets every engine's status). The
// engines are type-erased here so that this library does not compile each domain's engine; the
// composition root lists them with `catchUpEngineOf`.
#include "ui/quillane/business_logic/app_state/connection_use_cases.h"

#include <QString>

#include <memory>
#include <vector>

namespace quillane {

class ZynDatabase;

// One sync engine as the catch-up drives it.
struct CatchUpEngine {
    QString name;
    std::function<QCoro::Task<>()> join;
    std::function<QCoro::Task<>()> leave;
    // The sync's first half; its result hands the fetched events back (the second half).
    std::function<QCoro::Task<std::function<QCoro::Task<>()>>()> requestSyncEvents;
    std::function<void()> resetSyncingStatus;
};

// Any engine with the sync engine's operations; `name` is its event union's name
// ("TaskEvent", ...), which places it in each step's order.
template <class Engine>
CatchUpEngine catchUpEngineOf(QString name, std::shared_ptr<Engine> engine) {
    CatchUpEngine e;
    e.name = std::move(name);
    e.join = [engine]() -> QCoro::Task<> { co_await engine->join(); };
    e.leave = [engine]() -> QCoro::Task<> { co_await engine->leave(); };
    e.requestSyncEvents = [engine]() -> QCoro::Task<std::function<QCoro::Task<>()>> {
        auto fetched = co_await engine->requestSyncEvents();
        auto events = std::make_shared<decltype(fetched)>(std::move(fetched));
        co_return [engine, events]() -> QCoro::Task<> { co_await engine->handleSyncEvents(std::move(*events)); };
    };
    e.resetSyncingStatus = [engine] { engine->resetSyncingStatus(); };
    return e;
}

// Joins, leaves and syncs the engines in the connection's caller order: join, leave and the
// requests account, attachment, box, document, sidebar, task, team, update; the hand-back
// account, attachment, task, box, document, sidebar, team, update; the reset account,
// attachment, box, document, sidebar, task, team, update. An engine of another name comes last.
class SyncEnginesCatchUp {
public:
    SyncEnginesCatchUp(std::shared_ptr<ZynDatabase> database, std::vector<CatchUpEngine> engines);

    // The first failing join ends the call; later engines are not joined.
    QCoro::Task<> join();
    QCoro::Task<> leave();
    // Requests every engine's missing events, then hands them back in one transaction of the
    // database; any failure resets every engine's syncing status and is rethrown.
    QCoro::Task<> sync();

private:
    std::shared_ptr<ZynDatabase> database_;
    std::vector<CatchUpEngine> joinOrder_;
    std::vector<std::size_t> handBackOrder_;
};

// The catch-up the connection's use cases drive, made when first needed (its engines come from
// the container, which exists only after the configuration that holds these use cases).
using CatchUpProvider = std::function<std::shared_ptr<SyncEnginesCatchUp>()>;
CatchUpProvider onceMade(CatchUpProvider make);

// The connection's three use cases over one catch-up.
class CatchUpJoinChannels final : public JoinChannelsUseCase {
public:
    explicit CatchUpJoinChannels(CatchUpProvider c) : c_(std::move(c)) {}
    QCoro::Task<> call() override;

private:
    CatchUpProvider c_;
};
class CatchUpLeaveChannels final : public LeaveChannelsUseCase {
public:
    explicit CatchUpLeaveChannels(CatchUpProvider c) : c_(std::move(c)) {}
    QCoro::Task<> call() override;

private:
    CatchUpProvider c_;
};
class CatchUpSyncWithServer final : public SyncWithServerUseCase {
public:
    explicit CatchUpSyncWithServer(CatchUpProvider c) : c_(std::move(c)) {}
    QCoro::Task<> call() override;

private:
    CatchUpProvider c_;
};

}  // namespace quillane
