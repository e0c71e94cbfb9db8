#pragma once

#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event_handler.h"

#include <vector>

namespace quillane::testing {

// A sidebar engine for use-case and view-model tests: every send is kept and applied at once
// through the given handler, as an accepted send would be.
class ApplyingSidebarEngine final : public SyncEngine<SidebarEvent> {
public:
    explicit ApplyingSidebarEngine(SidebarEventHandler* handler) : handler_(handler) {}
    std::vector<SidebarEvent> sent;
    kit::Stream<SyncingStatus> syncingStatus() override { return {}; }
    QCoro::Task<> sendEvent(SidebarEvent event, std::optional<QString>) override {
        sent.push_back(event);
        co_await handler_->call(std::move(event));
    }
    QCoro::Task<> sendSynchronousEvent(SidebarEvent event, std::optional<QString> ulid) override { co_await sendEvent(std::move(event), ulid); }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<SidebarEvent>> requestSyncEvents() override { co_return std::vector<SidebarEvent>{}; }
    QCoro::Task<> handleSyncEvents(std::vector<SidebarEvent>) override { co_return; }
    void resetSyncingStatus() override {}

private:
    SidebarEventHandler* handler_;
};

}  // namespace quillane::testing
