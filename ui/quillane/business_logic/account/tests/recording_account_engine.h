/*
 * Stands in for a real sync engine by keeping each call's input in public fields that a test reads
 * afterwards. What it answers is set through the same fields: pending is handed out on request,
 * status feeds the stream, and refuseSynchronous makes synchronous sends fail. Plain and
 * synchronous sends share one list, so their relative order is kept but not which route each took.
 */
#pragma once

#include "kit/async/behavior_subject.h"
#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"

namespace quillane::testing {

// An account sync engine that records what reaches it (behind the IPC, or under a use case).
class RecordingAccountEngine final : public SyncEngine<AccountEvent> {
public:
    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    QCoro::Task<> sendEvent(AccountEvent event, std::optional<QString> ulid) override {
        sent.emplace_back(std::move(event), std::move(ulid));
        co_return;
    }
    QCoro::Task<> sendSynchronousEvent(AccountEvent event, std::optional<QString> ulid) override {
        // Thrown before the event is recorded, so a refused event never shows up in sent.
        if (refuseSynchronous) throw ServerRejectedEventException(422);
        sent.emplace_back(std::move(event), std::move(ulid));
        co_return;
    }
    QCoro::Task<> join() override {
        ++joins;
        co_return;
    }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<AccountEvent>> requestSyncEvents() override {
        // A copy: QCoro moves from an lvalue it is given to return.
        std::vector<AccountEvent> copy = pending;
        co_return copy;
    }
    QCoro::Task<> handleSyncEvents(std::vector<AccountEvent> events) override {
        // Replaces the earlier batch, so only the latest one can be inspected.
        handled = std::move(events);
        co_return;
    }
    void resetSyncingStatus() override {}

    kit::BehaviorSubject<SyncingStatus> status{SyncingStatus::initial};
    std::vector<std::pair<AccountEvent, std::optional<QString>>> sent;
    std::vector<AccountEvent> pending;
    std::vector<AccountEvent> handled;
    int joins = 0;
    bool refuseSynchronous = false;
};

}  // namespace quillane::testing
