/*
 * Applies attachment events to the stored rows and fills in what an outgoing event lacks. The
 * handler branches on the event's case: the two creations upsert a whole row, a permanent deletion
 * goes through the deleter, and the remaining cases gather their columns in one AttachmentUpdate
 * that is written at the end. An ordinary deletion just sets a time on the row, which an
 * undeletion clears again.
 */
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_sync_parts.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/zyn_utils/whole_milliseconds.h"

namespace quillane {

namespace {

// A new row as the events that create one write it.
Attachment createdRow(const AttachmentEvent& event, const QString& fileName, const QString& mimeType, std::int64_t size,
                      const kit::Json& metadata, std::optional<QString> url, AttachmentUploadState state) {
    // The actor becomes both owner and author of the new row. A later OwnershipChanged replaces
    // the owner and leaves the author.
    if (!event.actorId()) throw kit::StateError(QStringLiteral("A created attachment event needs its actor"));
    Attachment row;
    row.id = event.id();
    row.sequenceId = event.sequenceId();
    row.ownerId = *event.actorId();
    row.ownerType = OwnerType::account;
    row.authorId = *event.actorId();
    row.fileName = fileName;
    row.mimeType = mimeType;
    row.size = size;
    row.metadata = metadata;
    row.url = std::move(url);
    row.uploadState = std::move(state);
    return row;
}

}  // namespace

// The id is needed twice, so it is copied into the first call and moved only into the last. If
// deleting the row throws, the base class's step does not run.
QCoro::Task<> AttachmentDeleter::deletePermanently(QString id) {
    co_await attachments_->deleteById(id);
    co_await ResourceDeleter::deletePermanently(std::move(id));
}

QCoro::Task<> AttachmentsEventHandler::call(AttachmentEvent event) const {
    // Every argument is made before its co_await (the compiler mishandles temporaries built
    // inside one).
    using E = AttachmentEvent;
    const QString id = event.id();
    // Updates start with the event's sequence id; an absent one leaves the stored one in place.
    AttachmentUpdate changes{.sequenceId = event.sequenceId()};
    if (const auto* c = event.as<E::Created>()) {
        Attachment row = createdRow(event, c->fileName, c->mimeType, c->size, c->metadata, c->localUrl, AttachmentUploadState::uploading(0.0));
        co_await attachments_->upsert(std::move(row));
        co_return;
    }
    if (const auto* c = event.as<E::CreatedByServer>()) {
        Attachment row = createdRow(event, c->fileName, c->mimeType, c->size, c->metadata, c->url, AttachmentUploadState::success());
        co_await attachments_->upsert(std::move(row));
        co_return;
    }
    if (event.as<E::PermanentlyDeleted>()) {
        co_await deleter_->deletePermanently(id);
        co_return;
    }
    if (const auto* c = event.as<E::OwnershipChanged>()) {
        changes.owner = c->owner;
    } else if (const auto* c = event.as<E::UploadProgressUpdate>()) {
        // Replaces the whole update, dropping the sequence id: progress is local and touches the
        // upload state alone.
        changes = AttachmentUpdate{.uploadState = AttachmentUploadState::uploading(c->progress)};
    } else if (const auto* c = event.as<E::UploadSucceeded>()) {
        // In a nested optional the outer level says "write this column" and the inner one holds
        // the value.
        changes.url = std::optional<QString>(c->url);
        changes.size = c->size;
        changes.fileName = c->fileName;
        changes.mimeType = c->mimeType;
        changes.metadata = std::optional<kit::Json>(c->metadata);
        changes.uploadState = AttachmentUploadState::success();
    } else if (event.as<E::UploadFailed>()) {
        changes.uploadState = AttachmentUploadState::failure();
    } else if (event.as<E::Deleted>()) {
        // The time comes from the default updater or the wire mapping; one without is now, to the
        // millisecond the wire carries.
        changes.deletedAt = std::optional<DateTime>(DateTime(event.timestamp().value_or(zyn::nowInWholeMilliseconds())));
    } else if (event.as<E::Undeleted>()) {
        // The outer optional is present and the inner one empty, which writes NULL. Assigning
        // std::nullopt would empty the outer one, and the attachment would stay deleted.
        changes.deletedAt = std::optional<DateTime>();
    } else if (event.as<E::SequenceIdChanged>()) {
        // The sequence id is all this case has to write; without it update() would find no columns
        // and return silently.
        if (!event.sequenceId()) throw kit::StateError(QStringLiteral("A sequence-id event needs its sequence id"));
    }
    co_await attachments_->update(id, std::move(changes));
}

AttachmentEvent AttachmentEventDefaultUpdater::call(const AttachmentEvent& event) const {
    // value_or() takes its fallback ready-made, so accountId() is called even when the event
    // already has an actor.
    const QString actor = event.actorId().value_or(accountRepository_->accountId());
    // Whole milliseconds, as the wire carries them: a deletion instant stored here is the one
    // every other device stores.
    const zyn::UtcDateTime time = event.timestamp().value_or(zyn::nowInWholeMilliseconds());
    return event.copyWith({.actorId = actor, .timestamp = time});
}

}  // namespace quillane
