/*
 * Adapts a sync engine, or the collaborators service, to the steps of a catch-up.
 * requestSyncEvents stores what was fetched in pending_, handSyncEventsBack passes it on and
 * empties it, and resetSyncingStatus throws it away, so one fetch is handed back at most once.
 */
#pragma once

// A sync engine and the collaborators service as the catch-up drives them: the events (or the
// collaborators update) a request brought are kept here until they are handed back.
#include "ui/quillane/business_logic/app_state/catch_up_use_cases.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"

#include <optional>

namespace quillane {

template <SyncEvent T>
class SyncEngineCatchUp final : public CatchUpDomain {
public:
    explicit SyncEngineCatchUp(std::shared_ptr<SyncEngine<T>> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> join() override { return engine_->join(); }
    QCoro::Task<> leave() override { return engine_->leave(); }
    QCoro::Task<> requestSyncEvents() override { pending_ = co_await engine_->requestSyncEvents(); }
    QCoro::Task<> handSyncEventsBack() override {
        // Moving out of an optional leaves it holding a moved-from value, so the reset is needed
        // to make it empty; it comes before the await. With nothing requested, the engine is
        // handed an empty list.
        auto events = std::move(pending_).value_or(std::vector<T>());
        pending_.reset();
        co_await engine_->handleSyncEvents(std::move(events));
    }
    void resetSyncingStatus() override {
        // The events of an abandoned sync are dropped, so a later hand-back cannot apply them.
        pending_.reset();
        engine_->resetSyncingStatus();
    }

private:
    std::shared_ptr<SyncEngine<T>> engine_;
    std::optional<std::vector<T>> pending_;
};

class CollaboratorsCatchUp final : public CatchUpDomain {
public:
    explicit CollaboratorsCatchUp(std::shared_ptr<CollaboratorsService> service) : service_(std::move(service)) {}
    QCoro::Task<> join() override { return service_->join(); }
    QCoro::Task<> leave() override { return service_->leave(); }
    QCoro::Task<> requestSyncEvents() override { pending_ = co_await service_->requestSyncEvents(); }
    QCoro::Task<> handSyncEventsBack() override {
        // With nothing pending, a default CollaboratorsUpdate is handed on, so the service's
        // handler runs either way.
        auto update = std::move(pending_).value_or(CollaboratorsUpdate());
        pending_.reset();
        co_await service_->handleSyncEvents(std::move(update));
    }
    void resetSyncingStatus() override {
        pending_.reset();
        service_->resetSyncingStatus();
    }

private:
    std::shared_ptr<CollaboratorsService> service_;
    std::optional<CollaboratorsUpdate> pending_;
};

// The adapter of an engine, or nothing without one.
template <SyncEvent T>
std::shared_ptr<CatchUpDomain> catchUpOf(std::shared_ptr<SyncEngine<T>> engine) {
    if (!engine) return nullptr;
    return std::make_shared<SyncEngineCatchUp<T>>(std::move(engine));
}

}  // namespace quillane
