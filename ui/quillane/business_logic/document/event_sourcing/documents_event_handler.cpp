/*
 * Applies list events to local storage, one coroutine per event case. An incoming event is
 * dispatched to its handler, which turns it into a partial row update, a link change or a meeting
 * write and awaits the repository. Row updates and link changes carry the event's sequence id when
 * it has one, while times come from the event and not from the clock. Some effects depend on
 * whether the event concerns the signed-in account. Permanent deletion is handed to a separate
 * deleter, and a small functor fills in a missing actor and time on events.
 */
#include "ui/quillane/business_logic/document/event_sourcing/documents_event_handler.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/zyn_utils/whole_milliseconds.h"

#include <QSet>

#include <exception>

namespace quillane {

namespace {

using E = DocumentEvent;

// Handlers that store a time call this while building the change, before the repository is asked
// to write, so an event without a timestamp fails with nothing stored. The case name is passed in
// because the template cannot print which event it got.
template <class C>
DateTime tsOf(const C& event, const char* caseName) {
    if (!event.timestamp) {
        throw kit::StateError(QStringLiteral("Document event %1 of list %2 has no timestamp").arg(QLatin1String(caseName), event.id));
    }
    return DateTime(*event.timestamp);
}

// The update that records the event's sequence id, when it has one.
template <class C>
DocumentRowUpdate withSeq(const C& event) {
    DocumentRowUpdate values;
    if (event.sequenceId) values.sequenceId = *event.sequenceId;
    return values;
}

// Common base for adding and removing links. It requires a timestamp even for a removal, since
// updatedAt is taken from it.
template <class C>
DocumentLinkChange linkOf(const C& event, const char* caseName, QString itemId) {
    DocumentLinkChange change;
    change.documentId = event.id;
    change.itemId = std::move(itemId);
    change.sequenceId = event.sequenceId;
    change.updatedAt = tsOf(event, caseName);
    return change;
}

// A link that also records who granted access and when. The inviter is an empty string when the
// event has no actor, and invitedAt equals updatedAt because both come from the same event.
template <class C>
DocumentLinkChange invitationOf(const C& event, const char* caseName, QString itemId) {
    auto change = linkOf(event, caseName, std::move(itemId));
    change.inviterId = event.actorId.value_or(QString());
    change.invitedAt = change.updatedAt;
    return change;
}

}  // namespace

// The steps run strictly one after another, and an exception in one skips those after it. The base
// class step comes last, once the star, the row, the body and the pending updates have been
// handled. The uuid is taken by value so that it stays alive across the suspensions.
QCoro::Task<> DocumentDeleter::deletePermanently(QString uuid) {
    co_await unstar_->call(uuid);
    co_await documents_->deleteDocument(uuid);
    co_await bodies_->deleteByIdentifier(DocumentIdentifier::document(uuid));
    co_await updates_->deletePermanentlyByDocumentId(uuid);
    co_await ResourceDeleter::deletePermanently(uuid);
}

// Only the account repository may be null, in which case no event counts as the user's own. The
// other pointers are used without a check and must be set.
DocumentsEventHandler::DocumentsEventHandler(std::shared_ptr<ResourceDeleter> deleter, std::shared_ptr<AccountRepository> account,
                                             std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<MeetingsRepository> meetings,
                                             std::shared_ptr<UpdateDeleter> updates)
    : deleter_(std::move(deleter)),
      account_(std::move(account)),
      documents_(std::move(documents)),
      meetings_(std::move(meetings)),
      updates_(std::move(updates)) {}

// The event is taken by value and lives in this coroutine's frame. The handlers hold references
// into it across their suspensions, so the mapped task has to be awaited here and not returned or
// detached.
QCoro::Task<> DocumentsEventHandler::call(DocumentEvent event) { co_await event.map<QCoro::Task<>>(*this); }

// An unknown id, no account repository and no signed-in account all answer false. Two missing ids
// therefore never count as a match.
bool DocumentsEventHandler::isMe(const std::optional<QString>& id) const {
    if (!id || !account_) return false;
    const std::optional<QString> me = account_->accountIdOrNull();
    return me && *me == *id;
}

QCoro::Task<> DocumentsEventHandler::link(DocumentLinkKind kind, bool adding, DocumentLinkChange change) const {
    if (adding) {
        co_await documents_->addLink(kind, std::move(change));
    } else {
        co_await documents_->removeLink(kind, std::move(change));
    }
}

// Recording the sequence id is the only effect of this event, so a note without one is an error
// here, while other cases simply leave the column alone.
QCoro::Task<> DocumentsEventHandler::sequenceIdChanged(const E::SequenceIdChanged& e) const {
    if (!e.sequenceId) throw kit::StateError(QStringLiteral("Sequence note of list %1 has no sequence id").arg(e.id));
    co_await documents_->update(e.id, withSeq(e));
}

// Writes a whole row by upsert, so applying the same event again targets the same list id. The
// timestamp is read first and serves as both the created and the updated time.
QCoro::Task<> DocumentsEventHandler::created(const E::Created& e) const {
    const DateTime ts = tsOf(e, "created");
    Document row;
    row.id = e.id;
    row.sequenceId = e.sequenceId;
    row.title = e.title;
    const QString actor = e.actorId.value_or(QString());
    // The owner is taken from documentOwner whether or not it is effective; without one, the actor
    // becomes an account owner. The author is the actor in both cases, so a team list still
    // records who made it.
    row.ownerId = e.documentOwner ? e.documentOwner->owner().id : actor;
    row.ownerType = e.documentOwner ? e.documentOwner->owner().type : OwnerType::account;
    row.authorId = actor;
    row.createdAt = ts;
    row.updatedAt = ts;
    row.emoji = e.emoji.value_or(defaultDocumentEmoji());
    // Lists the user created start as seen, while those from others start unseen. The optional
    // actor is passed, not the emptied string above, so that a missing actor stays unknown.
    row.isSeen = isMe(e.actorId);
    co_await documents_->upsertDocument(std::move(row));
}

QCoro::Task<> DocumentsEventHandler::ownershipChanged(const E::OwnershipChanged& e) const {
    auto values = withSeq(e);
    values.owner = e.owner;
    co_await documents_->update(e.id, std::move(values));
}

// The link is stored for whichever user was granted access. Only when that user is the signed-in
// account is the list then marked unseen, so it shows up as new. The second update carries no
// sequence id because the link change already has it.
QCoro::Task<> DocumentsEventHandler::accessGranted(const E::AccessGranted& e) const {
    co_await link(DocumentLinkKind::subscriber, true, invitationOf(e, "accessGranted", e.subscriberId));
    if (!isMe(e.subscriberId)) co_return;
    DocumentRowUpdate unseen;
    unseen.isSeen = false;
    co_await documents_->update(e.id, std::move(unseen));
}

QCoro::Task<> DocumentsEventHandler::accessRevoked(const E::AccessRevoked& e) const {
    co_await link(DocumentLinkKind::subscriber, false, linkOf(e, "accessRevoked", e.subscriberId));
}

QCoro::Task<> DocumentsEventHandler::shareLinkEnabled(const E::ShareLinkEnabled& e) const {
    auto values = withSeq(e);
    values.shareLinkToken = e.token;
    co_await documents_->update(e.id, std::move(values));
}

QCoro::Task<> DocumentsEventHandler::shareLinkDisabled(const E::ShareLinkDisabled& e) const {
    auto values = withSeq(e);
    // An explicit empty value clears the column. Leaving the field unset would mean no change, as
    // it does for the other columns in this update. The unarchived and undeleted handlers use the
    // same form.
    values.shareLinkToken = ColumnValue<QString>::empty();
    co_await documents_->update(e.id, std::move(values));
}

// A request sent out with a token changes nothing in local storage.
QCoro::Task<> DocumentsEventHandler::requestAccessWithToken(const E::RequestAccessWithToken&) const { co_return; }

QCoro::Task<> DocumentsEventHandler::teamAccessGranted(const E::TeamAccessGranted& e) const {
    co_await link(DocumentLinkKind::team, true, invitationOf(e, "teamAccessGranted", e.teamId));
}

QCoro::Task<> DocumentsEventHandler::teamAccessRevoked(const E::TeamAccessRevoked& e) const {
    co_await link(DocumentLinkKind::team, false, linkOf(e, "teamAccessRevoked", e.teamId));
}

QCoro::Task<> DocumentsEventHandler::archived(const E::Archived& e) const {
    auto values = withSeq(e);
    values.archivedAt = tsOf(e, "archived");
    co_await documents_->update(e.id, std::move(values));
}

QCoro::Task<> DocumentsEventHandler::unarchived(const E::Unarchived& e) const {
    auto values = withSeq(e);
    values.archivedAt = ColumnValue<DateTime>::empty();
    co_await documents_->update(e.id, std::move(values));
}

// A soft delete: the row stays and only gets a deletion time, after which the list's stored
// updates are removed. The row is marked first, so a failed update leaves those stored updates in
// place.
QCoro::Task<> DocumentsEventHandler::deleted(const E::Deleted& e) const {
    auto values = withSeq(e);
    values.deletedAt = tsOf(e, "deleted");
    co_await documents_->update(e.id, std::move(values));
    co_await updates_->deletePermanentlyByDocumentId(e.id);
}

// Goes through the injected deleter and touches no row here, so neither a sequence id nor a
// timestamp is needed.
QCoro::Task<> DocumentsEventHandler::permanentlyDeleted(const E::PermanentlyDeleted& e) const { co_await deleter_->deletePermanently(e.id); }

// Clears the deletion time only; the updates removed by the deleted handler are not brought back
// here.
QCoro::Task<> DocumentsEventHandler::undeleted(const E::Undeleted& e) const {
    auto values = withSeq(e);
    values.deletedAt = ColumnValue<DateTime>::empty();
    co_await documents_->update(e.id, std::move(values));
}

// Title, emoji and cover image changes move updatedAt and so need a timestamp. Archiving, sharing
// and ownership changes leave updatedAt as it was.
QCoro::Task<> DocumentsEventHandler::titleChanged(const E::TitleChanged& e) const {
    auto values = withSeq(e);
    values.title = e.title;
    values.updatedAt = tsOf(e, "titleChanged");
    co_await documents_->update(e.id, std::move(values));
}

QCoro::Task<> DocumentsEventHandler::emojiChanged(const E::EmojiChanged& e) const {
    auto values = withSeq(e);
    values.emoji = e.emoji;
    values.updatedAt = tsOf(e, "emojiChanged");
    co_await documents_->update(e.id, std::move(values));
}

QCoro::Task<> DocumentsEventHandler::coverImageChanged(const E::CoverImageChanged& e) const {
    auto values = withSeq(e);
    values.coverImageId = e.attachmentId;
    values.updatedAt = tsOf(e, "coverImageChanged");
    co_await documents_->update(e.id, std::move(values));
}

QCoro::Task<> DocumentsEventHandler::taskAdded(const E::TaskAdded& e) const {
    co_await link(DocumentLinkKind::task, true, linkOf(e, "taskAdded", e.taskId));
}

// The flag decides nothing here and is passed on to the repository; events read from the wire have
// it set to true.
QCoro::Task<> DocumentsEventHandler::taskRemoved(const E::TaskRemoved& e) const {
    auto change = linkOf(e, "taskRemoved", e.taskId);
    change.removeRelationLocally = e.removeRelationLocally;
    co_await link(DocumentLinkKind::task, false, std::move(change));
}

// Another user having seen the list must not mark it seen for this one, so in that case only the
// sequence id is stored. The completed-tasks setting below is treated as personal in the same way.
QCoro::Task<> DocumentsEventHandler::seen(const E::Seen& e) const {
    auto values = withSeq(e);
    if (isMe(e.actorId)) values.isSeen = true;
    co_await documents_->update(e.id, std::move(values));
}

QCoro::Task<> DocumentsEventHandler::showCompletedTasksChanged(const E::ShowCompletedTasksChanged& e) const {
    auto values = withSeq(e);
    if (isMe(e.actorId)) values.showCompletedTasks = e.showCompletedTasks;
    co_await documents_->update(e.id, std::move(values));
}

QCoro::Task<> DocumentsEventHandler::attachmentAdded(const E::AttachmentAdded& e) const {
    co_await link(DocumentLinkKind::attachment, true, linkOf(e, "attachmentAdded", e.attachmentId));
}

QCoro::Task<> DocumentsEventHandler::attachmentRemoved(const E::AttachmentRemoved& e) const {
    co_await link(DocumentLinkKind::attachment, false, linkOf(e, "attachmentRemoved", e.attachmentId));
}

QCoro::Task<> DocumentsEventHandler::sublistAdded(const E::SublistAdded& e) const {
    // Another user's device may add a list to one of its own sublists (A holds B, then B holds
    // A): the nesting would have no top, and every walk over it would go round. Such a link is
    // refused; the event's sequence id still counts.
    auto checking = closesCycle(e.id, e.sublistId);
    const bool cycle = co_await std::move(checking);
    if (cycle) {
        co_await documents_->update(e.id, withSeq(e));
        co_return;
    }
    co_await link(DocumentLinkKind::sublist, true, linkOf(e, "sublistAdded", e.sublistId));
}

// Asks whether the parent is inside the sublist, not the other way round: for A gaining B, a B
// that already holds A gives true. The await has to stay inside the try, since a failure surfaces
// only when the task is awaited.
QCoro::Task<bool> DocumentsEventHandler::closesCycle(QString parentId, QString sublistId) const {
    // A cycle when the parent is the new sublist or lies inside it at any depth, through every
    // list that holds it (lists held in several lists included). A repository that cannot answer
    // (the first sync's batch) ends the check: it never stops an event from being stored.
    try {
        auto asking = documents_->isDocumentInsideDocument(std::move(parentId), std::move(sublistId));
        co_return co_await std::move(asking);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> DocumentsEventHandler::sublistRemoved(const E::SublistRemoved& e) const {
    auto change = linkOf(e, "sublistRemoved", e.sublistId);
    change.removeRelationLocally = e.removeRelationLocally;
    co_await link(DocumentLinkKind::sublist, false, std::move(change));
}

// Meeting events write to the meetings repository and leave the list row untouched. The list id is
// stored with the meeting, and the event time is passed as its time.
QCoro::Task<> DocumentsEventHandler::meetingTranscriptCreated(const E::MeetingTranscriptCreated& e) const {
    co_await meetings_->insertMeeting(e.meetingId, e.id, tsOf(e, "meetingTranscriptCreated"));
}

// Start and end are plain numbers in the event and are taken as milliseconds, so 1500 means one
// and a half seconds. No event timestamp is needed.
QCoro::Task<> DocumentsEventHandler::meetingUtteranceAdded(const E::MeetingUtteranceAdded& e) const {
    co_await meetings_->insertMeetingUtterance(e.utteranceId, e.meetingId, e.speakerId, std::chrono::milliseconds(e.startTime),
                                               std::chrono::milliseconds(e.endTime), e.transcript);
}

QCoro::Task<> DocumentsEventHandler::meetingTranscriptEnded(const E::MeetingTranscriptEnded& e) const {
    co_await meetings_->updateFinishedAtOnMeeting(e.meetingId, tsOf(e, "meetingTranscriptEnded"));
}

// Fills gaps only: an actor or a time already on the event is kept, and the account id is asked
// for only when the actor is missing. A token request is handled before the clock is read and is
// given no time at all. Other events without a time get the current one in whole milliseconds.
DocumentEvent DocumentEventDefaultUpdater::operator()(const DocumentEvent& event) const {
    std::optional<QString> actor = event.actorId();
    if (!actor) actor = accountId_();
    if (event.as<E::RequestAccessWithToken>()) return event.copyWith(actor, std::optional<zyn::UtcDateTime>());
    std::optional<zyn::UtcDateTime> at = event.timestamp();
    if (!at) at = zyn::nowInWholeMilliseconds();
    return event.copyWith(actor, at);
}

}  // namespace quillane
