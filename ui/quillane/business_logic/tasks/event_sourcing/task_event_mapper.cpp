/*
 * Converts task events between the app's TaskEvent and the protobuf message, in both directions.
 * Outgoing, toProto dispatches through TaskEvent::map to a ToProto handler, which starts an
 * envelope and selects at most one payload in it. Incoming, fromWire reads a message whose payload
 * has no app case as a bare sequenceIdChanged; for the others it parses the ULID, gathers the
 * common fields and hands over to fromPayload. The only state that lasts between calls is the
 * WireTexts a caller may pass in, which lets repeated texts be shared.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event_mapper.h"

#include "ui/quillane/business_logic/event_sourcing/proto_texts.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/tasks/models/task_repetition.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/checked_int.h"
#include "ui/zyn_proto/proto/tasks/events.pb.h"
#include "ui/zyn_utils/date_converters.h"

namespace quillane {

namespace {

using wire::text;

// Appends and does not clear, so it expects the empty list of a payload just created. An empty
// input adds nothing, and a repeated field has no presence of its own, so on the wire an empty
// list looks the same as an absent one.
template <class Field>
void fillTexts(Field* field, const QStringList& items) {
    for (const auto& item : items) field->Add(text(item));
}

// Minutes of a reminder for the signed 32-bit wire field; an offset whose minutes do not fit
// (the multiplication included) is refused.
std::int32_t reminderMinutes(const ReminderOffset& offset) {
    // Factors to minutes, indexed by the numeric position of the offset's type. Reordering that
    // enum would silently change the minutes sent.
    static constexpr std::int64_t kPerUnit[] = {1, 60, 1440, 10080};
    const auto position = static_cast<std::size_t>(offset.type);
    // Position 3 and everything above it use the last factor, so the index cannot leave the table.
    const std::int64_t perUnit = kPerUnit[position < 3 ? position : 3];
    std::int64_t minutes = 0;
    // The product is checked in 64 bits first, because a wrapped product could look like a small
    // valid number to the 32-bit check below. For example, 2 at position 2 gives 2880 and passes
    // both checks, while 300000 at position 3 gives 3024000000, which passes here and is refused
    // by checkedInt32.
    if (__builtin_mul_overflow(offset.value, perUnit, &minutes)) {
        // The error reports the offset's own value, since the product is not usable after an
        // overflow.
        throw kit::ArgumentError(QString::number(offset.value), QStringLiteral("reminderOffset"),
                                 QString::fromLatin1(zyn::kOutOfRangeMessage));
    }
    return zyn::checkedInt32(minutes, "reminderOffsetInMinutes");
}

// ---- app → wire -------------------------------------------------------------------------

tasks::TaskSource fromExternalSourceToTaskSource(const ExternalSource& source) {
    tasks::TaskSource message;
    message.set_uuid(text(source.sourceAppId));
    // Absent optionals are left unset, so that has_title and has_url tell the reader that there
    // was no value.
    if (source.title) message.set_title(text(*source.title));
    if (source.url) message.set_url(text(*source.url));
    return message;
}

// A full due wins over the plain date. A plain date goes out inside a Due message too, not in the
// separate due_date field, so reading it back gives an event with due set; the reader leaves
// dueDate empty.
std::optional<tasks::Due> protoDue(const std::optional<TaskDue>& due, const std::optional<zyn::LocalDate>& dueDate) {
    if (due) return TaskDueProtoConverter::toProto(*due);
    if (dueDate) {
        tasks::Due message;
        message.set_date(text(dueDate->toString()));
        return message;
    }
    return std::nullopt;
}

// Fixes the message type, so that a handler passes only its event.
template <class C>
tasks::TaskEvent envelope(const C& event) {
    return wire::envelope<tasks::TaskEvent>(event);
}

// Turns one event into its message. The handlers rely on a protobuf rule: calling a mutable
// accessor of the payload selects that payload, even if no field is then set in it. That is why
// each handler takes its payload unconditionally and puts only the single fields behind a test.
class ToProto final : public TaskEventMap<tasks::TaskEvent> {
public:
    using E = TaskEvent;
    using M = tasks::TaskEvent;

    // Passes only the id and the sequence id and selects no payload, so fromWire finds
    // PAYLOAD_NOT_SET and reads the same case back. Origin, actor and time of such an event are
    // not sent.
    M sequenceIdChanged(const E::SequenceIdChanged& e) const override {
        return wire::envelope<M>(e.id, e.sequenceId, std::nullopt);
    }

    M created(const E::Created& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_task_created();
        p->set_title(text(e.title));
        if (e.assigneeId) p->set_assignee_uuid(text(*e.assigneeId));
        // Worked out once and before the repetition, which is sent only if there is a due in
        // either form.
        const auto due = protoDue(e.due, e.dueDate);
        if (due) *p->mutable_due() = *due;
        if (e.reminderOffset) p->set_reminder_offset_in_minutes(reminderMinutes(*e.reminderOffset));
        // A repetition without a due is left out here, matching repetitionFromProto, which would
        // ignore it on the other side.
        if (e.repetition && due) *p->mutable_repetition() = TaskRepetitionProtoConversion::toProto(*e.repetition);
        if (e.labels) fillTexts(p->mutable_labels(), *e.labels);
        if (e.boxId) p->set_box_id(text(*e.boxId));
        if (e.externalSource) *p->mutable_source() = fromExternalSourceToTaskSource(*e.externalSource);
        if (e.scope) p->set_scope(text(*e.scope));
        // Three states go into one enum: absent becomes UNSPECIFIED, true SEEN and false UNSEEN.
        // The reader maps UNSPECIFIED back to absent, so an unknown state does not turn into "not
        // seen".
        p->set_seen(!e.seen ? tasks::TaskCreated::UNSPECIFIED : *e.seen ? tasks::TaskCreated::SEEN : tasks::TaskCreated::UNSEEN);
        return m;
    }

    M ownershipChanged(const E::OwnershipChanged& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_ownership_changed();
        p->set_owner_uuid(text(e.owner.id));
        // Any owner type other than account goes out as TEAM, so a further type would need its own
        // branch here and in fromProtoOwnerType.
        p->set_owner_type(e.owner.type == OwnerType::account ? tasks::OwnershipChanged::ACCOUNT : tasks::OwnershipChanged::TEAM);
        return m;
    }
    M archived(const E::Archived& e) const override { return with(e, &M::mutable_task_archived); }
    M unarchived(const E::Unarchived& e) const override { return with(e, &M::mutable_task_unarchived); }
    M deleted(const E::Deleted& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_task_deleted();
        // mutable_cascade_options() marks the options as present before any uuid is added. A
        // cascade with an empty exclusion list therefore stays different from no cascade: the
        // first reads back as a set value with no uuids, the second as nullopt.
        if (e.cascade) fillTexts(p->mutable_cascade_options()->mutable_excluded_uuids(), e.cascade->excludedUuids);
        return m;
    }
    M permanentlyDeleted(const E::PermanentlyDeleted& e) const override { return with(e, &M::mutable_task_permanently_deleted); }
    M undeleted(const E::Undeleted& e) const override { return with(e, &M::mutable_task_undeleted); }
    M completed(const E::Completed& e) const override { return with(e, &M::mutable_task_completed); }
    M uncompleted(const E::Uncompleted& e) const override { return with(e, &M::mutable_task_uncompleted); }
    M titleChanged(const E::TitleChanged& e) const override {
        auto m = envelope(e);
        m.mutable_task_title_changed()->set_title(text(e.title));
        return m;
    }
    M assigneeChanged(const E::AssigneeChanged& e) const override {
        auto m = envelope(e);
        // The payload is selected even when there is no assignee. That is how a cleared assignee
        // travels: the message says the assignee changed and carries no uuid, which reads back as
        // nullopt.
        auto* p = m.mutable_task_assignee_changed();
        if (e.assigneeId) p->set_assignee_uuid(text(*e.assigneeId));
        return m;
    }
    M dueDateChanged(const E::DueDateChanged& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_task_due_date_changed();
        const auto due = protoDue(e.due, e.dueDate);
        // With neither due nor date the payload stays empty, which reads back as a due date that
        // was removed. Any repetition is dropped along with it.
        if (due) *p->mutable_due() = *due;
        if (e.repetition && due) *p->mutable_repetition() = TaskRepetitionProtoConversion::toProto(*e.repetition);
        return m;
    }
    M reminderChanged(const E::ReminderChanged& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_reminder_changed();
        // No offset means the reminder was cleared; the payload is still sent, without minutes.
        if (e.reminderOffset) p->set_offset_in_minutes(reminderMinutes(*e.reminderOffset));
        return m;
    }
    M labelAdded(const E::LabelAdded& e) const override {
        auto m = envelope(e);
        m.mutable_task_label_added()->set_label(text(e.label));
        return m;
    }
    M labelRemoved(const E::LabelRemoved& e) const override {
        auto m = envelope(e);
        m.mutable_task_label_removed()->set_label(text(e.label));
        return m;
    }
    M labelsCleared(const E::LabelsCleared& e) const override { return with(e, &M::mutable_task_labels_cleared); }
    M sourceChanged(const E::SourceChanged& e) const override {
        auto m = envelope(e);
        *m.mutable_task_source_changed()->mutable_source() = fromExternalSourceToTaskSource(e.source);
        return m;
    }
    M sourceCleared(const E::SourceCleared& e) const override { return with(e, &M::mutable_task_source_removed); }
    M subtaskAdded(const E::SubtaskAdded& e) const override {
        auto m = envelope(e);
        m.mutable_subtask_added()->set_subtask_uuid(text(e.subtaskId));
        return m;
    }
    M subtaskRemoved(const E::SubtaskRemoved& e) const override {
        auto m = envelope(e);
        // Only the subtask's id is sent. The removeRelationLocally flag is not part of the
        // message, and fromPayload sets it to true for each event it reads.
        m.mutable_subtask_removed()->set_subtask_uuid(text(e.subtaskId));
        return m;
    }
    M seen(const E::Seen& e) const override { return with(e, &M::mutable_task_seen); }
    M subscribed(const E::Subscribed& e) const override { return with(e, &M::mutable_task_subscribed); }
    M unsubscribed(const E::Unsubscribed& e) const override { return with(e, &M::mutable_task_unsubscribed); }
    M attachmentAdded(const E::AttachmentAdded& e) const override {
        auto m = envelope(e);
        m.mutable_attachment_added()->set_attachment_uuid(text(e.attachmentId));
        return m;
    }
    M attachmentRemoved(const E::AttachmentRemoved& e) const override {
        auto m = envelope(e);
        m.mutable_attachment_removed()->set_attachment_uuid(text(e.attachmentId));
        return m;
    }
    M messageCreated(const E::MessageCreated& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_message_created();
        p->set_uuid(text(e.messageId));
        if (e.text) p->set_text(text(*e.text));
        if (e.attachmentId) p->set_attachment_uuid(text(*e.attachmentId));
        if (e.mentionedIds) fillTexts(p->mutable_mentioned_uuids(), *e.mentionedIds);
        return m;
    }
    M messageRead(const E::MessageRead& e) const override {
        auto m = envelope(e);
        m.mutable_message_read()->set_uuid(text(e.messageId));
        return m;
    }
    M messageDeleted(const E::MessageDeleted& e) const override {
        auto m = envelope(e);
        m.mutable_message_deleted()->set_uuid(text(e.messageId));
        return m;
    }
    M interactiveDueDateMessageCreated(const E::InteractiveDueDateMessageCreated& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_interactive_message_created();
        p->set_uuid(text(e.messageId));
        p->set_recipient_user_uuid(text(e.recipientUserId));
        // The 64-bit seconds are checked before they go into the narrower unsigned field, where a
        // plain conversion would wrap: 4294967296 would become 0.
        p->mutable_due_date_changed_suggested()->set_due_date_offset(zyn::checkedUint32(e.dueDateInSeconds, "dueDateInSeconds"));
        return m;
    }
    M interactiveMessageDismissed(const E::InteractiveMessageDismissed& e) const override {
        auto m = envelope(e);
        auto* p = m.mutable_interactive_message_dismissed();
        p->set_uuid(text(e.messageId));
        p->set_choice(text(e.choice));
        return m;
    }
    M individualAccessGranted(const E::IndividualAccessGranted& e) const override {
        auto m = envelope(e);
        m.mutable_task_access_granted()->set_user_uuid(text(e.userUuid));
        return m;
    }
    M individualAccessRevoked(const E::IndividualAccessRevoked& e) const override {
        auto m = envelope(e);
        m.mutable_task_access_revoked()->set_user_uuid(text(e.userUuid));
        return m;
    }
    M teamAccessGranted(const E::TeamAccessGranted& e) const override {
        auto m = envelope(e);
        m.mutable_team_access_granted()->set_team_uuid(text(e.teamUuid));
        return m;
    }
    M teamAccessRevoked(const E::TeamAccessRevoked& e) const override {
        auto m = envelope(e);
        m.mutable_team_access_revoked()->set_team_uuid(text(e.teamUuid));
        return m;
    }

private:
    // An event whose payload message has no fields.
    template <class C, class Payload>
    static M with(const C& e, Payload* (M::*member)()) {
        // The member pointer chooses which payload to select, and the payload type is deduced from
        // it, so a new case without fields needs only one line above.
        return wire::withEmptyPayload(e, member);
    }
};

// ---- wire → app -------------------------------------------------------------------------

ExternalSource fromTaskSourceToExternalSource(const tasks::TaskSource& source) {
    ExternalSource value;
    value.sourceAppId = text(source.uuid());
    if (source.has_title()) value.title = text(source.title());
    if (source.has_url()) value.url = text(source.url());
    return value;
}

// Takes a plain int so that a number without a name in the enum can still be reported. Any value
// but ACCOUNT and TEAM throws, and the whole event then fails to read.
OwnerType fromProtoOwnerType(int type) {
    if (type == tasks::OwnershipChanged::ACCOUNT) return OwnerType::account;
    if (type == tasks::OwnershipChanged::TEAM) return OwnerType::team;
    throw kit::ArgumentError(QString::number(type), QStringLiteral("type"), QStringLiteral("Unknown owner type"));
}

// The wire due, else the legacy date text read leniently, else none.
template <class P>
std::optional<TaskDue> taskDueFromProto(const P& payload) {
    if (payload.has_due()) return TaskDueProtoConverter::fromProto(payload.due());
    if (payload.has_due_date()) return TaskDue::date(zyn::LocalDateSerializer::fromJson(text(payload.due_date())));
    return std::nullopt;
}

// A repetition travels only with a due.
template <class P>
std::optional<TaskRepetition> repetitionFromProto(const P& payload) {
    // Tests the same two fields as taskDueFromProto, so a repetition that arrives alone is dropped
    // without being parsed. Change both functions together if a due can come from another field.
    if (!payload.has_repetition() || !(payload.has_due() || payload.has_due_date())) return std::nullopt;
    return TaskRepetitionProtoConversion::fromProto(payload.repetition());
}

// A protobuf getter returns the default for an unset field, so the value alone cannot show
// absence; the caller passes the matching has_ result beside it.
std::optional<QString> optionalText(bool present, const std::string& value) {
    if (!present) return std::nullopt;
    return text(value);
}

// The common fields of an event with a payload.
using Common = wire::CommonFields<DateTime>;
using wire::withCommon;

// A label's text, shared with an equal one read before when there are texts to share.
QString labelText(const std::string& wire, WireTexts* texts) { return texts ? texts->label(wire) : text(wire); }

// Builds the case struct from the payload, and withCommon joins it with the common fields in k.
// The texts pointer may be null and is used here only for the label of labelAdded and
// labelRemoved; the labels of a created task are converted directly.
TaskEvent fromPayload(const tasks::TaskEvent& m, const Common& k, WireTexts* texts) {
    using E = TaskEvent;
    using P = tasks::TaskEvent;
    switch (m.payload_case()) {
        case P::kTaskCreated: {
            const auto& p = m.task_created();
            E::Created c;
            c.title = text(p.title());
            c.assigneeId = optionalText(p.has_assignee_uuid(), p.assignee_uuid());
            c.due = taskDueFromProto(p);
            // Only the minute count crosses the wire, not the unit: 2 at position 1 and 120 at
            // position 0 both arrive as 120, and fromMinutes has to choose an offset from that
            // number.
            if (p.has_reminder_offset_in_minutes()) c.reminderOffset = ReminderOffset::fromMinutes(p.reminder_offset_in_minutes());
            c.repetition = repetitionFromProto(p);
            c.labels = textList(p.labels());
            c.boxId = optionalText(p.has_box_id(), p.box_id());
            if (p.has_source()) c.externalSource = fromTaskSourceToExternalSource(p.source());
            c.scope = optionalText(p.has_scope(), p.scope());
            // An absent field, UNSPECIFIED or any other number passes both tests and leaves seen
            // as nullopt.
            if (p.has_seen() && p.seen() == tasks::TaskCreated::SEEN) c.seen = true;
            if (p.has_seen() && p.seen() == tasks::TaskCreated::UNSEEN) c.seen = false;
            return withCommon(k, std::move(c));
        }
        case P::kOwnershipChanged: {
            const auto& p = m.ownership_changed();
            return withCommon(k, E::OwnershipChanged{.owner = Owner{text(p.owner_uuid()), fromProtoOwnerType(p.owner_type())}});
        }
        case P::kTaskArchived:
            return withCommon(k, E::Archived{});
        case P::kTaskUnarchived:
            return withCommon(k, E::Unarchived{});
        case P::kTaskDeleted: {
            E::Deleted c;
            const auto& p = m.task_deleted();
            if (p.has_cascade_options()) c.cascade = CascadeOptions{textList(p.cascade_options().excluded_uuids())};
            return withCommon(k, std::move(c));
        }
        case P::kTaskPermanentlyDeleted:
            return withCommon(k, E::PermanentlyDeleted{});
        case P::kTaskUndeleted:
            return withCommon(k, E::Undeleted{});
        case P::kTaskCompleted:
            return withCommon(k, E::Completed{});
        case P::kTaskUncompleted:
            return withCommon(k, E::Uncompleted{});
        case P::kTaskTitleChanged:
            return withCommon(k, E::TitleChanged{.title = text(m.task_title_changed().title())});
        case P::kTaskAssigneeChanged: {
            const auto& p = m.task_assignee_changed();
            return withCommon(k, E::AssigneeChanged{.assigneeId = optionalText(p.has_assignee_uuid(), p.assignee_uuid())});
        }
        case P::kTaskDueDateChanged: {
            const auto& p = m.task_due_date_changed();
            E::DueDateChanged c;
            c.due = taskDueFromProto(p);
            c.repetition = repetitionFromProto(p);
            return withCommon(k, std::move(c));
        }
        case P::kReminderChanged: {
            E::ReminderChanged c;
            const auto& p = m.reminder_changed();
            if (p.has_offset_in_minutes()) c.reminderOffset = ReminderOffset::fromMinutes(p.offset_in_minutes());
            return withCommon(k, std::move(c));
        }
        case P::kTaskLabelAdded:
            return withCommon(k, E::LabelAdded{.label = labelText(m.task_label_added().label(), texts)});
        case P::kTaskLabelRemoved:
            return withCommon(k, E::LabelRemoved{.label = labelText(m.task_label_removed().label(), texts)});
        case P::kTaskLabelsCleared:
            return withCommon(k, E::LabelsCleared{});
        case P::kTaskSourceChanged: {
            const auto& p = m.task_source_changed();
            E::SourceChanged c;
            // The app's source field is required, so a message without one leaves a default
            // ExternalSource in place.
            if (p.has_source()) c.source = fromTaskSourceToExternalSource(p.source());
            return withCommon(k, std::move(c));
        }
        case P::kTaskSourceRemoved:
            return withCommon(k, E::SourceCleared{});
        case P::kSubtaskAdded:
            return withCommon(k, E::SubtaskAdded{.subtaskId = text(m.subtask_added().subtask_uuid())});
        case P::kSubtaskRemoved:
            return withCommon(k, E::SubtaskRemoved{.subtaskId = text(m.subtask_removed().subtask_uuid()),
                                                   .removeRelationLocally = true});
        case P::kTaskSeen:
            return withCommon(k, E::Seen{});
        case P::kTaskSubscribed:
            return withCommon(k, E::Subscribed{});
        case P::kTaskUnsubscribed:
            return withCommon(k, E::Unsubscribed{});
        case P::kAttachmentAdded:
            return withCommon(k, E::AttachmentAdded{.attachmentId = text(m.attachment_added().attachment_uuid())});
        case P::kAttachmentRemoved:
            return withCommon(k, E::AttachmentRemoved{.attachmentId = text(m.attachment_removed().attachment_uuid())});
        case P::kMessageCreated: {
            const auto& p = m.message_created();
            // Text and attachment id are read without a presence test, so both optionals are set
            // on every message read here, even when the sender left them out. Code that looks for
            // an attachment must not rely on nullopt for received events.
            return withCommon(k, E::MessageCreated{.messageId = text(p.uuid()),
                                                   .text = text(p.text()),
                                                   .attachmentId = text(p.attachment_uuid()),
                                                   .mentionedIds = textList(p.mentioned_uuids())});
        }
        case P::kMessageRead:
            return withCommon(k, E::MessageRead{.messageId = text(m.message_read().uuid())});
        case P::kMessageDeleted:
            return withCommon(k, E::MessageDeleted{.messageId = text(m.message_deleted().uuid())});
        case P::kInteractiveMessageCreated: {
            const auto& p = m.interactive_message_created();
            // Without a suggestion in the message, protobuf hands back a default one, so the
            // seconds then take the field's default. Widening from the unsigned field to 64 bits
            // loses nothing.
            return withCommon(k, E::InteractiveDueDateMessageCreated{
                                     .messageId = text(p.uuid()),
                                     .recipientUserId = text(p.recipient_user_uuid()),
                                     .dueDateInSeconds = std::int64_t(p.due_date_changed_suggested().due_date_offset())});
        }
        case P::kInteractiveMessageDismissed: {
            const auto& p = m.interactive_message_dismissed();
            return withCommon(k, E::InteractiveMessageDismissed{.messageId = text(p.uuid()), .choice = text(p.choice())});
        }
        case P::kTaskAccessGranted:
            return withCommon(k, E::IndividualAccessGranted{.userUuid = text(m.task_access_granted().user_uuid())});
        case P::kTaskAccessRevoked:
            return withCommon(k, E::IndividualAccessRevoked{.userUuid = text(m.task_access_revoked().user_uuid())});
        case P::kTeamAccessGranted:
            return withCommon(k, E::TeamAccessGranted{.teamUuid = text(m.team_access_granted().team_uuid())});
        case P::kTeamAccessRevoked:
            return withCommon(k, E::TeamAccessRevoked{.teamUuid = text(m.team_access_revoked().team_uuid())});
        default:
            break;
    }
    // Callers pass only events with one of the payloads above.
    return TaskEvent::sequenceIdChanged({.id = k.id, .sequenceId = k.sequenceId});
}

// Lists the payloads that fromPayload has no case for; anything else counts as handled. A new wire
// payload needs either a case there or an entry here. With neither, it would need a ULID that
// parses and then still end as a bare sequenceIdChanged.
bool hasAppPayload(const tasks::TaskEvent& m) {
    switch (m.payload_case()) {
        case tasks::TaskEvent::PAYLOAD_NOT_SET:
        case tasks::TaskEvent::kMessageTextChanged:
        case tasks::TaskEvent::kAudioMessageTranscribed:
        case tasks::TaskEvent::kAddedToBox:
        case tasks::TaskEvent::kRemovedFromBox:
            return false;
        default:
            return true;
    }
}

}  // namespace

// The handlers keep no state, so a temporary is enough. A reminder or due date number that does
// not fit its wire field makes this call throw.
tasks::TaskEvent TaskEventMapper::toProto(const TaskEvent& event) { return event.map(ToProto{}); }

// Looks a label up in a small ring of recent ones, by its wire bytes, so a hit needs no
// conversion. The returned reference points into a slot and lasts only until that slot is
// refilled; labelText copies it at once, and the QString copy shares the characters.
const QString& WireTexts::label(const std::string& wire) {
    for (auto& slot : labels_) {
        // The set flag is tested first, so an unused slot cannot match an empty label.
        if (slot.set && slot.wire == wire) return slot.text;
    }
    auto& slot = labels_[nextLabel_];
    // Slots are replaced in the order they were filled, and a hit does not move the position. With
    // four slots, say, the fifth distinct label would overwrite the first, even if that one was
    // just used.
    nextLabel_ = (nextLabel_ + 1) % labels_.size();
    return slot.of(wire);
}

namespace {

TaskEvent fromWire(const tasks::TaskEvent& event, WireTexts* texts) {
    const auto uuid = [&] { return texts ? texts->uuid(event.uuid()) : text(event.uuid()); };
    if (!hasAppPayload(event)) {
        // Keeps the sequence id although the app has no use for the payload, so the event still
        // reports its place in the sequence. The ULID and actor are not read on this path, so a
        // malformed ULID does not fail here.
        return TaskEvent::sequenceIdChanged({.id = uuid(), .sequenceId = std::int64_t(event.sequence_id())});
    }
    // The ULID first: an event whose ULID does not parse fails before any payload value is read.
    const auto at = UlidTimestampExtractor::toDateTime(text(event.ulid()));
    // The event's time comes from its ULID, not from a field of its own, which is why the
    // timestamp is set for every event with an app payload.
    const Common common{uuid(), std::int64_t(event.sequence_id()), texts ? texts->actor(event.actor_uuid()) : text(event.actor_uuid()),
                        DateTime(at)};
    return fromPayload(event, common, texts);
}

}  // namespace

// Converts each text anew, which suits single events.
TaskEvent TaskEventMapper::fromProto(const tasks::TaskEvent& event) { return fromWire(event, nullptr); }

// For reading many events with one WireTexts. A label that is not found changes the store, so two
// threads must not read through the same one at once.
TaskEvent TaskEventMapper::fromProto(const tasks::TaskEvent& event, WireTexts& texts) { return fromWire(event, &texts); }

}  // namespace quillane
