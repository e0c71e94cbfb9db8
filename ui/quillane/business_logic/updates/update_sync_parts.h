#pragma once

#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/updates/update_deleter.h"
#include "ui/quillane/business_logic/updates/update_event.h"
#include "ui/quillane/business_logic/updates/updates_repository.h"

#include <memory>

namespace quillane {

// Applies every feed event to table "updates": a new entry inserted whole (a repeated one is
// unread again), read and unread marks, the new sequence number, deletion for good.
class UpdateEventHandler {
public:
    UpdateEventHandler(std::shared_ptr<UpdatesRepository> updates, std::shared_ptr<UpdateDeleter> deleter)
        : updates_(std::move(updates)), deleter_(std::move(deleter)) {}
    // By value: the coroutine keeps its own event.
    QCoro::Task<> call(UpdateEvent event) const;

private:
    std::shared_ptr<UpdatesRepository> updates_;
    std::shared_ptr<UpdateDeleter> deleter_;
};

// The feed's own events that, while their send jobs wait, are applied again over what comes in
// of their entry: the marks and the deletion, which set what they carry. A history fetched from
// the server before it took a deletion would otherwise bring the deleted entry back.
bool updateEventReappliedWhileWaiting(const UpdateEvent& event);
// Of those, the one applied again also while it is on its way: the deletion, after which the server
// has nothing more of the entry. Without it a history that came in while the deletion travelled
// brought the entry back until the deletion's acknowledgement was applied.
bool updateEventReappliedWhileOnItsWay(const UpdateEvent& event);

// Stamps an outgoing feed event with now (UTC) where it has no time.
class UpdateEventDefaultUpdater {
public:
    UpdateEvent call(const UpdateEvent& event) const;
};

// The stored entries with their sequence ids.
class UpdateEventReferencesProvider final : public EventReferencesProvider {
public:
    explicit UpdateEventReferencesProvider(std::shared_ptr<UpdatesRepository> updates) : updates_(std::move(updates)) {}
    QCoro::Task<std::vector<EventReference>> getReferences() override { return updates_->getAllUpdatesReferences(); }

private:
    std::shared_ptr<UpdatesRepository> updates_;
};

}  // namespace quillane
