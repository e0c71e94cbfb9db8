/*
 * Applies feed events to the local store and answers which of them must be applied again during a
 * sync. A creation goes to the repository as a whole row, a deletion goes to the deleter, and the
 * remaining cases share one partial update. The two predicates are nested: what is reapplied on
 * its way is also reapplied while waiting.
 */
#include "ui/quillane/business_logic/updates/update_sync_parts.h"

namespace quillane {

QCoro::Task<> UpdateEventHandler::call(UpdateEvent event) const {
    // Every argument is made before its co_await (the compiler mishandles temporaries built
    // inside one).
    const QString id = event.id();
    const std::optional<std::int64_t> sequence = event.sequenceId();
    if (const auto* created = event.as<UpdateEvent::Created>()) {
        Update row{.id = id, .sequenceId = sequence, .type = created->type};
        if (event.timestamp()) row.timestamp = DateTime(*event.timestamp());
        co_await updates_->createUpdate(std::move(row));
        co_return;
    }
    if (event.as<UpdateEvent::DeletedPermanently>()) {
        co_await deleter_->deletePermanently(id);
        co_return;
    }
    // Stays empty for a change of sequence number, so the stored read flag is left as it is; false
    // would mark the entry unread.
    std::optional<bool> read;
    if (event.as<UpdateEvent::Read>()) read = true;
    if (event.as<UpdateEvent::Unread>()) read = false;
    co_await updates_->update(id, sequence, read);
}

bool updateEventReappliedWhileWaiting(const UpdateEvent& event) {
    return event.as<UpdateEvent::Read>() || event.as<UpdateEvent::Unread>() || event.as<UpdateEvent::DeletedPermanently>();
}

bool updateEventReappliedWhileOnItsWay(const UpdateEvent& event) { return event.as<UpdateEvent::DeletedPermanently>() != nullptr; }

UpdateEvent UpdateEventDefaultUpdater::call(const UpdateEvent& event) const {
    if (event.timestamp()) return event;
    const zyn::UtcDateTime now = zyn::UtcDateTime::now();
    return event.copyWith({.timestamp = now});
}

}  // namespace quillane
