/*
 * Runs several sync engines as one: joins and leaves their channels, fetches their missing events
 * and hands them back together. The constructor fixes two orders, the second kept as indexes into
 * the first, so joinOrder_ must not change afterwards. The use cases at the end reach the object
 * through a provider, which onceMade lets build it a single time.
 */
#include "ui/quillane/business_logic/app_state/sync_engines_catch_up.h"

#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/utils/loggers.h"

#include <QStringList>

#include <algorithm>

namespace quillane {

namespace {

const QStringList& joinNames() {
    static const QStringList names{"AccountEvent", "AttachmentEvent", "BoxEvent",  "DocumentEvent",
                                   "SidebarEvent", "TaskEvent",       "TeamEvent", "UpdateEvent"};
    return names;
}
const QStringList& handBackNames() {
    static const QStringList names{"AccountEvent",  "AttachmentEvent", "TaskEvent", "BoxEvent",
                                   "DocumentEvent", "SidebarEvent",    "TeamEvent", "UpdateEvent"};
    return names;
}

// A name that is not listed ranks after the listed ones, at 8 for these lists, and the stable
// sorts keep such engines in the order given. "TaskEvent" ranks 5 for joining and 2 for handing
// back.
qsizetype rank(const QStringList& order, const QString& name) {
    const qsizetype at = order.indexOf(name);
    return at < 0 ? order.size() : at;
}

}  // namespace

SyncEnginesCatchUp::SyncEnginesCatchUp(std::shared_ptr<ZynDatabase> database, std::vector<CatchUpEngine> engines)
    : database_(std::move(database)), joinOrder_(std::move(engines)) {
    std::stable_sort(joinOrder_.begin(), joinOrder_.end(), [](const CatchUpEngine& a, const CatchUpEngine& b) {
        return rank(joinNames(), a.name) < rank(joinNames(), b.name);
    });
    // With all eight engines the sort below turns these indexes into 0, 1, 5, 2, 3, 4, 6, 7: tasks
    // move up before boxes.
    for (std::size_t i = 0; i < joinOrder_.size(); ++i) handBackOrder_.push_back(i);
    std::stable_sort(handBackOrder_.begin(), handBackOrder_.end(), [this](std::size_t a, std::size_t b) {
        return rank(handBackNames(), joinOrder_[a].name) < rank(handBackNames(), joinOrder_[b].name);
    });
}

QCoro::Task<> SyncEnginesCatchUp::join() {
    joinChannelsUseCaseLogger().info(QStringLiteral("Joining channels..."));
    for (const auto& engine : joinOrder_) co_await engine.join();
    joinChannelsUseCaseLogger().info(QStringLiteral("Join channels completed."));
}

QCoro::Task<> SyncEnginesCatchUp::leave() {
    for (const auto& engine : joinOrder_) co_await engine.leave();
}

QCoro::Task<> SyncEnginesCatchUp::sync() {
    std::exception_ptr failure;
    try {
        std::vector<std::function<QCoro::Task<>()>> handBacks;
        // handBacks[i] belongs to joinOrder_[i], so the indexes in handBackOrder_ fit both. A
        // failing request ends the sync before a transaction is opened.
        for (const auto& engine : joinOrder_) handBacks.push_back(co_await engine.requestSyncEvents());
        co_await database_->sql().awaitingTransaction([&]() -> QCoro::Task<> {
            for (const std::size_t i : handBackOrder_) co_await handBacks[i]();
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // The reset's order is the join order (the collaborators, not built here, sit after boxes).
    for (const auto& engine : joinOrder_) engine.resetSyncingStatus();
    std::rethrow_exception(failure);
}

CatchUpProvider onceMade(CatchUpProvider make) {
    // The made pointer is itself shared, so copies of the provider held by several use cases give
    // the same catch-up.
    auto made = std::make_shared<std::shared_ptr<SyncEnginesCatchUp>>();
    return [make = std::move(make), made] {
        if (!*made) *made = make();
        return *made;
    };
}

QCoro::Task<> CatchUpJoinChannels::call() {
    // The local pointer keeps the catch-up alive until the awaited step has finished.
    const auto catchUp = c_();
    co_await catchUp->join();
}
QCoro::Task<> CatchUpLeaveChannels::call() {
    const auto catchUp = c_();
    co_await catchUp->leave();
}
QCoro::Task<> CatchUpSyncWithServer::call() {
    const auto catchUp = c_();
    co_await catchUp->sync();
}

}  // namespace quillane
