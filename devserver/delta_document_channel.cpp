/*
 * Keeps rich-text bodies as numbered changes plus the content they lead to, and syncs them with
 * clients. push() picks the handler; an update passes the access check, then inside one
 * transaction the duplicate check, a rebase if it is based on an older version, applyChange() and
 * the two writes. document_updates holds a change under the version it was applied to,
 * delta_document_state the resulting content, one version higher. Broadcasts and sync streams are
 * put in afterReply for the caller to run once the reply is out, so the router has to be set
 * before updates arrive.
 */
#include "devserver/delta_document_channel.h"

#include "devserver/common.h"
#include "devserver/domain.h"
#include "devserver/event_channel.h"
#include "devserver/event_store.h"
#include "devserver/phoenix_session.h"
#include "kit/delta/delta.h"
#include "kit/json/json_parse.h"
#include "ui/zyn_proto/delta_proto_mapper.h"
#include "ui/zyn_proto/proto/delta_documents/rpc.pb.h"
#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/proto_parse_exception.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <google/protobuf/reflection.h>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;
namespace dd = quillane::delta_documents;
using zyn::Proto3Json;

constexpr char kUpdate[] = "Update";
constexpr char kRequestRangeHistory[] = "RequestRangeHistory";
constexpr char kStartSyncStream[] = "StartSyncStream";
constexpr char kSyncUpdateBatch[] = "SyncUpdateBatch";
constexpr char kSyncReadModelBatch[] = "SyncReadModelBatch";
constexpr char kReadModel[] = "ReadModel";
constexpr char kKind[] = "delta-documents";
constexpr char kAlreadyProcessed[] = "already_processed";
constexpr char kVersionConflict[] = "version_conflict";
constexpr char kInvalidChange[] = "invalid_change";
constexpr char kRefusedByScript[] = "refused_by_test_script";
constexpr char kForbidden[] = "forbidden";
// Caps the read models in a batch as well as the updates.
constexpr int kUpdatesPerBatch = 100;

// An error with a reason alone: unlike refusal() it carries no content or error id and adds
// nothing to refusals_. It serves the cases where the client has no content to adopt, or may not
// see it.
ChannelReply rejection(const char* reason) {
    dd::Error error;
    error.set_reason(reason);
    return ChannelReply::error(Proto3Json::write(error));
}

// Gives nothing when the payload cannot be read as a T, which the callers turn into an
// invalid_change rejection instead of letting the exception out.
template <class T>
std::optional<T> read(const json& payload) {
    T message;
    try {
        Proto3Json::merge(payload, message, zyn::JsonReadMode::Lenient);
    } catch (const zyn::ProtoParseException&) {
        return std::nullopt;
    }
    return message;
}

// The text kept in the type columns. Any number other than TASK counts as LIST, here as in
// currentState() and the domain lookups, so a body is stored and looked up under the same type.
QString typeName(int type) { return type == dd::TASK ? QStringLiteral("TASK") : QStringLiteral("LIST"); }

// Applies a retain's attributes to a run's: values replace, a set null flag removes the
// attribute (and wins over a value of the same attribute).
void applyAttributes(dd::Attributes& target, const dd::Attributes& change) {
    // A copy that loses its null flags in the loop below, so that the merge cannot carry them into
    // the stored content.
    dd::Attributes values = change;
    const auto* descriptor = dd::Attributes::descriptor();
    const auto* reflection = values.GetReflection();
    std::vector<std::string> removed;
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const auto* field = descriptor->field(i);
        // Flags are matched by name: null_x, when true, removes x. The rest of the name must be a
        // field of the same message, because the lookup result goes straight to ClearField. A flag
        // set to false removes nothing and is just dropped.
        if (field->name().rfind("null_", 0) != 0) continue;
        if (reflection->HasField(change, field) && reflection->GetBool(change, field)) removed.push_back(field->name().substr(5));
        reflection->ClearField(&values, field);
    }
    target.MergeFrom(values);
    // Has to follow the merge, or a value for the same attribute in the change would bring it
    // back.
    for (const auto& name : removed) reflection->ClearField(&target, descriptor->FindFieldByName(name));
}

// The document's content after the change; nothing when the change does not fit the content
// (it retains or deletes past the end).
std::optional<std::vector<dd::InsertOp>> applyChange(const std::vector<dd::InsertOp>& content,
                                                     const google::protobuf::RepeatedPtrField<dd::Operation>& change) {
    std::vector<dd::InsertOp> result;
    std::size_t index = 0;
    qsizetype offset = 0;  // UTF-16 units of content[index] already taken
    // Moves the read position forward by `length` and hands the pieces to `sink`, splitting a run
    // when the length ends inside it; a piece keeps its run's attributes. On "Hello" and " world",
    // taking 3 gives "Hel", and taking 4 more gives "lo" and " w". False means the content ended
    // first, though pieces may already have reached the sink. Lengths are UTF-16 units, so an
    // emoji outside the basic plane counts as two.
    const auto take = [&](qsizetype length, const std::function<void(dd::InsertOp)>& sink) {
        while (length > 0) {
            if (index >= content.size()) return false;
            const QString text = QString::fromStdString(content[index].text());
            const qsizetype piece = std::min(length, text.size() - offset);
            dd::InsertOp part = content[index];
            part.set_text(text.mid(offset, piece).toStdString());
            sink(std::move(part));
            length -= piece;
            offset += piece;
            if (offset == text.size()) {
                ++index;
                offset = 0;
            }
        }
        return true;
    };
    for (const auto& op : change) {
        bool fits = true;
        if (op.has_insert()) {
            dd::InsertOp insert = op.insert();
            // Applied to an empty set, the attributes keep their values and lose their null flags,
            // which have nothing to remove in new text.
            if (insert.has_attributes()) {
                dd::Attributes clean;
                applyAttributes(clean, insert.attributes());
                *insert.mutable_attributes() = clean;
            }
            result.push_back(std::move(insert));
        } else if (op.has_retain()) {
            fits = take(op.retain().length(), [&](dd::InsertOp part) {
                if (op.retain().has_attributes()) applyAttributes(*part.mutable_attributes(), op.retain().attributes());
                // Removing the last attribute leaves an empty message behind. Without this the run
                // would count as having attributes and not merge with plain text beside it.
                if (part.has_attributes() && part.attributes().ByteSizeLong() == 0) part.clear_attributes();
                result.push_back(std::move(part));
            });
        } else if (op.has_delete_()) {
            // Deleted text is read past and not copied to the result.
            fits = take(op.delete_().length(), [](dd::InsertOp) {});
        }
        // The pieces collected so far are dropped with `result`, so a change is applied whole or
        // not at all.
        if (!fits) return std::nullopt;
    }
    // A change need not retain the tail: what it did not reach is kept. Retaining 2 of "abcd" and
    // inserting "X" gives "abXcd". The length is meant to exceed the content, so the false result
    // is expected and ignored.
    take(std::numeric_limits<qsizetype>::max() / 2, [&](dd::InsertOp part) { result.push_back(std::move(part)); });
    // Neighbouring runs with the same attributes become one.
    std::vector<dd::InsertOp> merged;
    for (auto& run : result) {
        // Dropped before the comparison, so that an empty run does not keep two equal neighbours
        // apart.
        if (run.text().empty()) continue;
        // Missing and empty attributes both serialize to no bytes, which is why their presence is
        // compared too.
        if (!merged.empty() && merged.back().attributes().SerializeAsString() == run.attributes().SerializeAsString() &&
            merged.back().has_attributes() == run.has_attributes()) {
            merged.back().mutable_text()->append(run.text());
        } else {
            merged.push_back(std::move(run));
        }
    }
    return merged;
}

}  // namespace

std::optional<std::int64_t> isoMicros(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)(?:\.(\d{1,9}))?Z$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    QDateTime seconds = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The pattern checks the shape alone; this turns away impossible values such as month 13.
    if (!seconds.isValid()) return std::nullopt;
    // Relabels the parsed clock time as UTC without shifting it; otherwise it would be taken as
    // local time.
    seconds.setTimeZone(QTimeZone::utc());
    // Pads or cuts the fraction to six digits: "5" becomes 500000, "123456789" becomes 123456, and
    // a missing fraction 000000.
    const QString fraction = (match.captured(2) + QStringLiteral("000000")).left(6);
    return seconds.toSecsSinceEpoch() * 1000000 + fraction.toLongLong();
}

bool DeltaDocumentChannel::maySee(const QString& uuid, int type, const QString& userId) {
    const Domain& domain = *domainByKind(type == dd::TASK ? QStringLiteral("tasks") : QStringLiteral("lists"));
    // An unknown uuid is open to all users, so a body can be stored before its list or task exists
    // in the event store.
    return !events_.exists(domain, uuid) || events_.hasAccess(domain, uuid, userId);
}

// The users an accepted change is sent to. While the list or task is unknown there is no access
// list to ask, so it is the author alone.
QSet<QString> DeltaDocumentChannel::readers(const QString& uuid, int type, const QString& userId) {
    const Domain& domain = *domainByKind(type == dd::TASK ? QStringLiteral("tasks") : QStringLiteral("lists"));
    if (!events_.exists(domain, uuid)) return {userId};
    return events_.usersWithAccess(domain, uuid);
}

bool DeltaDocumentChannel::rebase(dd::Update& change, const QString& uuid, const QString& type, std::int64_t currentVersion) {
    // A change made on an older version goes after the stored changes since, which win ties at
    // one position (as the clients rebase theirs past remote changes).
    kit::Delta delta;
    try {
        delta = quillane::DeltaProtoMapper::protoToDelta(change.operations());
        // A stored change carries the version it was applied to, hence >=. For a change made on
        // version 3 with the content at version 5, the rows 3 and 4 are the ones it missed. They
        // must be walked in order, since each is transformed against the result of the one before.
        for (const auto& row : db_.select(QStringLiteral("SELECT payload FROM document_updates WHERE uuid = ?1 AND type = ?2 AND "
                                                         "version >= ?3 ORDER BY version"),
                                          {uuid, type, static_cast<std::int64_t>(change.version())})) {
            dd::Update stored;
            Proto3Json::mergeText(row.text("payload").toStdString(), stored, zyn::JsonReadMode::Lenient);
            // With priority on the stored side, a stored "A" and a new "B" both inserted at
            // position 0 end up as "AB".
            delta = quillane::DeltaProtoMapper::protoToDelta(stored.operations()).transform(delta, true);
        }
        // Written back after the loop, so a row that fails to convert leaves the incoming
        // operations as they were.
        change.clear_operations();
        for (auto& op : quillane::DeltaProtoMapper::deltaToProto(delta)) *change.add_operations() = std::move(op);
    } catch (const std::exception&) {
        return false;
    }
    // The change now counts as made on the current content; update() stores it under this number
    // and derives the next version from it.
    change.set_version(static_cast<std::uint32_t>(currentVersion));
    return true;
}

// Updates and sync streams fill afterReply when they succeed; a range request has its whole answer
// in the reply.
ChannelReply DeltaDocumentChannel::push(PhoenixSession& session, const QString& event, const json& payload,
                                        std::function<void()>& afterReply) {
    if (event == QLatin1String(kUpdate)) return update(session, payload, afterReply);
    if (event == QLatin1String(kRequestRangeHistory)) return rangeHistory(session, payload);
    if (event == QLatin1String(kStartSyncStream)) return startSyncStream(session, payload, afterReply);
    return ChannelReply::error(errorResult(400, QStringLiteral("Unknown event"),
                                           QStringLiteral("no event \"%1\" on delta-documents topics").arg(event)));
}

ChannelReply DeltaDocumentChannel::update(PhoenixSession& session, const json& payload, std::function<void()>& afterReply) {
    auto change = read<dd::Update>(payload);
    if (!change || change->uuid().empty()) return rejection(kInvalidChange);
    const QString uuid = QString::fromStdString(change->uuid());
    const QString type = typeName(change->type());
    const QString userId = session.userId();
    if (!maySee(uuid, change->type(), userId)) return rejection(kForbidden);

    // The version read here must still be the current one when the change is stored under it, so
    // the checks and both writes share one transaction.
    return db_.transaction([&]() -> ChannelReply {
        // A job_uuid already stored for this document marks a repeated push, such as one sent
        // again after a lost reply. This has to come before the version check: the repeat carries
        // an old version, so it would be rebased and its text inserted a second time. A change
        // without a job_uuid is not checked.
        if (change->has_job_uuid() &&
            !db_.select(QStringLiteral("SELECT 1 FROM document_updates WHERE uuid = ?1 AND type = ?2 AND job_uuid = ?3"),
                        {uuid, type, QString::fromStdString(change->job_uuid())})
                 .empty())
            return rejection(kAlreadyProcessed);

        dd::ReadModel state = currentState(uuid, change->type());
        const std::vector<dd::InsertOp> content(state.operations().begin(), state.operations().end());
        // Sends the content as it stands in `state`, so it may be used only until `state` is
        // overwritten below.
        const auto conflict = [&](const char* reason) { return refusal(state, reason); };
        // A version ahead of the server's cannot be rebased, because the changes in between are
        // not stored here.
        if (change->version() > state.version()) return conflict(kVersionConflict);
        // After a successful rebase the change's version equals that of `state`, so the operations
        // fit the same content in both cases.
        if (change->version() < state.version() && !rebase(*change, uuid, type, state.version())) return conflict(kInvalidChange);
        const auto next = applyChange(content, change->operations());
        if (!next) return conflict(kInvalidChange);

        const QString timestamp = processingTime();
        change->set_timestamp(timestamp.toStdString());
        state.clear_operations();
        for (const auto& run : *next) *state.add_operations() = run;
        // A change applied to version 4 is stored as 4 and leads to version 5. The first change of
        // a new document is stored as 0.
        state.set_version(change->version() + 1);
        state.set_timestamp(change->timestamp());
        // Written after the rebase and the timestamp, so history, sync and broadcast carry the
        // operations as applied, not as the client sent them.
        const std::string stored = Proto3Json::writeText(*change);
        // The time is stored twice: as text, and as a number that startSyncStream() can compare.
        db_.execute(QStringLiteral("INSERT INTO document_updates(uuid, type, version, job_uuid, timestamp, timestamp_micros, "
                                   "payload) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                    {uuid, type, static_cast<std::int64_t>(change->version()),
                     change->has_job_uuid() ? kit::SqlValue(QString::fromStdString(change->job_uuid())) : kit::sqlNull(),
                     timestamp, isoMicros(timestamp).value_or(0), QString::fromStdString(stored)});
        db_.execute(QStringLiteral("INSERT OR REPLACE INTO delta_document_state(uuid, type, read_model) VALUES (?1, ?2, ?3)"),
                    {uuid, type, QString::fromStdString(Proto3Json::writeText(state))});

        // The session may be gone by the time afterReply runs; the pointer is then null instead of
        // dangling.
        QPointer<PhoenixSession> origin(&session);
        // The recipients are worked out now, when the change is accepted, and not when the
        // messages go out.
        afterReply = [this, users = readers(uuid, change->type(), userId), message = kit::parseJson(stored), origin] {
            for (const auto& user : users)
                router_->sendToUser(user, QString::fromLatin1(kKind) + u':' + user, QString::fromLatin1(kUpdate), message,
                                    origin.data());
        };
        return ChannelReply::ok();
    });
}

// Sets the identity and version 0 first and merges a stored read model over them. An unknown
// document therefore comes back as an empty one at version 0, which is what its first change is
// made on.
dd::ReadModel DeltaDocumentChannel::currentState(const QString& uuid, int type) {
    dd::ReadModel state;
    state.set_uuid(uuid.toStdString());
    state.set_type(type == dd::TASK ? dd::TASK : dd::LIST);
    state.set_version(0);
    const auto rows = db_.select(QStringLiteral("SELECT read_model FROM delta_document_state WHERE uuid = ?1 AND type = ?2"),
                                 {uuid, typeName(type)});
    if (!rows.empty()) Proto3Json::mergeText(rows.front().text("read_model").toStdString(), state, zyn::JsonReadMode::Lenient);
    return state;
}

ChannelReply DeltaDocumentChannel::refusal(const dd::ReadModel& state, const char* reason) {
    dd::Error error;
    error.set_reason(reason);
    // The same id goes into the reply and into refusals_, so a refusal a client reports can be
    // matched with its entry.
    error.set_error_id(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
    refusals_.push_back(json{{"errorId", error.error_id()}, {"uuid", state.uuid()}, {"type", static_cast<int>(state.type())},
                             {"reason", reason}, {"version", state.version()}});
    error.set_version(state.version());
    *error.mutable_contents() = state.operations();
    if (state.has_timestamp()) error.set_timestamp(state.timestamp());
    return ChannelReply::error(Proto3Json::write(error));
}

// Makes the same payload and access checks as update() before it refuses, so a malformed or
// forbidden push gets its usual answer. The refusal itself is listed in refusals_.
ChannelReply DeltaDocumentChannel::refuse(PhoenixSession& session, const json& payload) {
    const auto change = read<dd::Update>(payload);
    if (!change || change->uuid().empty()) return rejection(kInvalidChange);
    const QString uuid = QString::fromStdString(change->uuid());
    if (!maySee(uuid, change->type(), session.userId())) return rejection(kForbidden);
    return refusal(currentState(uuid, change->type()), kRefusedByScript);
}

json DeltaDocumentChannel::state(const QString& uuid, int type) {
    const dd::ReadModel current = currentState(uuid, type);
    // Starts as an array so that a document without content gives [] and not null.
    json contents = json::array();
    for (const auto& op : quillane::DeltaProtoMapper::protoInsertOpsToDelta(current.operations()).toJson()) contents.push_back(op);
    return json{{"version", current.version()}, {"contents", contents}};
}

// Unlike sendStoredBody() this checks access itself, and it sends an empty model at version 0 when
// no body is stored.
int DeltaDocumentChannel::sendReadModel(const QString& uuid, int type, const QString& userId) {
    if (!maySee(uuid, type, userId) || !router_) return 0;
    return router_->sendToUser(userId, QString::fromLatin1(kKind) + u':' + userId, QString::fromLatin1(kReadModel),
                               Proto3Json::write(currentState(uuid, type)));
}

void DeltaDocumentChannel::sendStoredBody(const QString& uuid, int type, const QSet<QString>& users) {
    if (!router_ || users.isEmpty()) return;
    const dd::ReadModel state = currentState(uuid, type);
    // Version 0 means there is no row, since update() stores 1 or higher.
    if (state.version() == 0) return;  // no body stored yet: its first change reaches them
    const json message = Proto3Json::write(state);
    for (const auto& user : users) router_->sendToUser(user, QString::fromLatin1(kKind) + u':' + user, QString::fromLatin1(kReadModel), message);
}

ChannelReply DeltaDocumentChannel::rangeHistory(PhoenixSession& session, const json& payload) {
    const auto request = read<dd::RequestRangeHistory>(payload);
    if (!request || request->uuid().empty()) return rejection(kInvalidChange);
    const QString uuid = QString::fromStdString(request->uuid());
    if (!maySee(uuid, request->type(), session.userId())) return rejection(kForbidden);
    dd::Updates updates;
    // Both ends are included and count the versions the changes were applied to: 2 to 4 returns
    // the three changes that lead from version 2 to version 5. A range without changes gives an
    // empty list, not an error.
    for (const auto& row : db_.select(QStringLiteral("SELECT payload FROM document_updates WHERE uuid = ?1 AND type = ?2 AND "
                                                     "version BETWEEN ?3 AND ?4 ORDER BY version"),
                                      {uuid, typeName(request->type()), static_cast<std::int64_t>(request->from()),
                                       static_cast<std::int64_t>(request->to())}))
        Proto3Json::mergeText(row.text("payload").toStdString(), *updates.add_updates(), zyn::JsonReadMode::Lenient);
    return ChannelReply::ok(Proto3Json::write(updates));
}

// Collects everything at once but replies with just a ref; the data follows from afterReply,
// marked with that ref. Documents the client names get their changes after its timestamp, the
// others come as whole bodies.
ChannelReply DeltaDocumentChannel::startSyncStream(PhoenixSession& session, const json& payload,
                                                   std::function<void()>& afterReply) {
    const auto request = read<dd::StartSyncStream>(payload);
    if (!request) return rejection(kInvalidChange);
    // A missing or unreadable timestamp counts as 0, which asks for the stored history of the
    // named documents from the start.
    const auto since = isoMicros(QString::fromStdString(request->timestamp())).value_or(0);
    const std::string ref = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::vector<dd::SyncUpdate> updates;
    QSet<QString> named;
    for (const auto& id : request->uuids()) {
        const QString uuid = QString::fromStdString(id);
        // Noted even when no change follows, so a document that is up to date is not sent again as
        // a whole body below.
        named.insert(uuid);
        // The request gives uuids without types, so rows of both types are read and access is
        // checked per row. The order keeps a document's changes in the sequence they have to be
        // applied in.
        for (const auto& row : db_.select(QStringLiteral("SELECT type, payload FROM document_updates WHERE uuid = ?1 AND "
                                                         "timestamp_micros > ?2 ORDER BY type, version"),
                                          {uuid, since})) {
            const int type = row.text("type") == QLatin1String("TASK") ? dd::TASK : dd::LIST;
            if (!maySee(uuid, type, session.userId())) continue;
            dd::SyncUpdate update;
            // A stored Update is read straight into a SyncUpdate, which relies on the two sharing
            // their field names.
            Proto3Json::mergeText(row.text("payload").toStdString(), update, zyn::JsonReadMode::Lenient);
            update.set_ref(ref);
            updates.push_back(std::move(update));
        }
    }
    // The client has never held the bodies it does not name: those of lists and tasks it may see
    // come whole. A body of a list or task the server knows nothing of belongs to no one it could
    // tell, so it goes to no one this way.
    std::vector<dd::SyncReadModel> readModels;
    for (const auto& row : db_.select(QStringLiteral("SELECT uuid, type, read_model FROM delta_document_state ORDER BY uuid, type"))) {
        const QString uuid = row.text("uuid");
        if (named.contains(uuid)) continue;
        const int type = row.text("type") == QLatin1String("TASK") ? dd::TASK : dd::LIST;
        const Domain& domain = *domainByKind(type == dd::TASK ? QStringLiteral("tasks") : QStringLiteral("lists"));
        // maySee() would not do here, as it lets documents of unknown lists and tasks through.
        if (!events_.exists(domain, uuid) || !events_.hasAccess(domain, uuid, session.userId())) continue;
        dd::SyncReadModel model;
        Proto3Json::mergeText(row.text("read_model").toStdString(), model, zyn::JsonReadMode::Lenient);
        model.set_ref(ref);
        readModels.push_back(std::move(model));
    }
    QPointer<PhoenixSession> target(&session);
    const QString topic = QString::fromLatin1(kKind) + u':' + session.userId();
    // Owns its data and holds the session by a guarded pointer, because it runs after this method
    // has returned and the session may have closed by then.
    afterReply = [target, topic, ref, updates = std::move(updates), readModels = std::move(readModels)] {
        if (!target) return;
        // Sends `items` in messages of type Batch and returns how many it took; `add` appends an
        // entry to the batch's own repeated field. Nothing is sent for an empty list, and the
        // count is 0.
        const auto sendInBatches = [&]<class Batch>(const auto& items, const char* event, auto add) {
            quint32 batches = 0;
            for (std::size_t start = 0; start < items.size(); start += kUpdatesPerBatch) {
                Batch batch;
                batch.set_ref_id(ref);
                for (auto i = start; i < std::min(items.size(), start + kUpdatesPerBatch); ++i) *add(batch) = items[i];
                target->push(topic, QString::fromLatin1(event), Proto3Json::write(batch));
                ++batches;
            }
            return batches;
        };
        const quint32 updateBatches =
            sendInBatches.template operator()<dd::SyncUpdateBatch>(updates, kSyncUpdateBatch, [](auto& b) { return b.add_sync_updates(); });
        const quint32 readModelBatches = sendInBatches.template operator()<dd::SyncReadModelBatch>(
            readModels, kSyncReadModelBatch, [](auto& b) { return b.add_read_models(); });
        // The end markers go out after both kinds of batches, and also for a count of 0, so the
        // client can tell an empty stream from an unfinished one.
        for (const auto& [type, count] :
             {std::pair{dd::EndOfStream::UPDATES, updateBatches}, std::pair{dd::EndOfStream::READ_MODELS, readModelBatches}}) {
            dd::EndOfStream end;
            end.set_ref(ref);
            // Counts batches, not entries: 250 updates are sent as 100, 100 and 50 and give 3.
            end.set_count(count);
            end.set_type(type);
            target->push(topic, QString::fromLatin1(kEndOfStream), Proto3Json::write(end));
        }
    };
    return ChannelReply::ok(json{{"ref", ref}});
}

}  // namespace devserver
