/*
 * Sending an event awaits the handler over the given repository, so a test can read the changed
 * box once the send completes. Joining, leaving and the sync-event calls finish without touching
 * the repository or the kept events.
 */
#pragma once

#include "ui/quillane/business_logic/boxes/box_event_handler.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"

#include <vector>

namespace quillane::testing {

// A box engine for use-case tests: every send is kept and applied at once through the real
// handler.
class ApplyingBoxEngine final : public SyncEngine<BoxEvent> {
public:
    explicit ApplyingBoxEngine(std::shared_ptr<BoxesRepository> boxes) : handler_(std::move(boxes)) {}
    std::vector<BoxEvent> sent;
    kit::Stream<SyncingStatus> syncingStatus() override { return kit::Stream<SyncingStatus>::never(); }
    QCoro::Task<> sendEvent(BoxEvent event, std::optional<QString>) override {
        // Kept as a copy before the handler runs, so an event whose handling throws is still
        // listed in sent.
        sent.push_back(event);
        co_await handler_.call(std::move(event));
    }
    QCoro::Task<> sendSynchronousEvent(BoxEvent event, std::optional<QString> id) override { co_await sendEvent(std::move(event), id); }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<BoxEvent>> requestSyncEvents() override { co_return std::vector<BoxEvent>{}; }
    QCoro::Task<> handleSyncEvents(std::vector<BoxEvent>) override { co_return; }
    void resetSyncingStatus() override {}

private:
    BoxEventHandler handler_;
};

}  // namespace quillane::testing
