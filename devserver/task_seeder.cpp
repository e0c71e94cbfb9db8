/*
 * Fills the event store with tasks and lists by inserting rows directly, with no server running
 * the push path. Both entry points first obtain the account, then do their writes inside a single
 * db.transaction() call and return counts raised as rows go in. A resource row is written before
 * the events of that resource, and each event carries a sequence id that continues its own
 * resource's history. An event's envelope is held twice, in the table's columns and in the JSON
 * payload, so the two have to be filled from the same values.
 */
#include "devserver/task_seeder.h"

#include "devserver/account_store.h"
#include "devserver/delta_document_channel.h"
#include "devserver/event_channel.h"
#include "devserver/feed_generator.h"
#include "kit/json/json.h"
#include "kit/sql/sql_database.h"
#include "ui/zyn_proto/proto/delta_documents/rpc.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <QUuid>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;

const QString kTasks = QStringLiteral("tasks");
const QString kBoxesDomain = QStringLiteral("boxes");

// The stored form of a pushed task event: its proto3 JSON text, envelope fields in field order.
std::string storedEvent(const QString& id, const QString& ulid, std::int64_t sequenceId, const QString& processedAt,
                        const QString& actor, const char* member, json payload) {
    // ordered_json keeps keys in the order they were inserted, which is what puts the envelope
    // first and the member named by `member` last.
    json event{{"uuid", id.toStdString()},
               {"ulid", ulid.toStdString()},
               {"sequenceId", sequenceId},
               {"processedAt", processedAt.toStdString()},
               {"actorUuid", actor.toStdString()}};
    event[member] = std::move(payload);
    return event.dump();
}

// The bound values follow this column order: sequence_id, ulid, processed_at and actor repeat what
// the payload text says.
const QString kSeededEventInsert = QStringLiteral(
    "INSERT INTO events(domain, resource, sequence_id, ulid, processed_at, actor, payload) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");

QString seededId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The last sequence id of a resource's history, 0 when it has none.
std::int64_t lastSeededSequenceId(kit::SqlDatabase& db, const QString& domain, const QString& resource) {
    // An aggregate without GROUP BY gives one row even over no events, so front() is valid, and
    // COALESCE turns that row's NULL into 0. The caller adds 1, so a new history starts at 1 and
    // one ending at 7 goes on at 8.
    return db.select(QStringLiteral("SELECT COALESCE(MAX(sequence_id), 0) AS last FROM events WHERE domain = ?1 AND resource = ?2"),
                     {domain, resource})
        .front()
        .integer(QStringLiteral("last"));
}

}  // namespace

// Uses one timestamp for the whole list. With lines = 3 the list's history gets ids 1 (created)
// and 2 to 4 (one per task), each task gets its own event 1, and the sidebar gets one more: 3
// tasks and 8 events. With lines = 0 the list and its sidebar entry are still written, with an
// update that holds no operations.
SeededList seedList(kit::SqlDatabase& db, AccountStore& accounts, const QString& email, std::int64_t lines, const QString& title) {
    namespace dd = quillane::delta_documents;
    const auto account = accounts.ensure(email, true);
    // The list id is chosen before the transaction because the events, the document rows and the
    // result all refer to it.
    SeededList seeded{account.uuid, seededId(), 0, 0};
    const QString kLists = QStringLiteral("lists");
    const QString kSidebar = QStringLiteral("sidebar");
    const QString insertResource = QStringLiteral("INSERT INTO resources VALUES (?1, ?2, 'user', ?3)");
    // An event as a push stores it: its proto3 JSON text, envelope fields in field order.
    const auto stored = [&](const QString& domain, const QString& resource, const QString& id, std::int64_t sequenceId,
                            const QString& at, const char* member, json payload) {
        // `resource` is the key the row is stored under and `id` is the uuid inside the payload.
        // They are equal for lists and tasks but differ for the sidebar, whose key is a pair.
        const QString ulid = newUlid();
        json event{{"uuid", id.toStdString()},
                   {"ulid", ulid.toStdString()},
                   {"sequenceId", sequenceId},
                   {"processedAt", at.toStdString()},
                   {"actorUuid", account.uuid.toStdString()}};
        event[member] = std::move(payload);
        db.execute(kSeededEventInsert, {domain, resource, sequenceId, ulid, at, account.uuid, QString::fromStdString(event.dump())});
        ++seeded.events;
    };
    db.transaction([&] {
        const QString at = processingTime();
        db.execute(insertResource, {kLists, seeded.listId, account.uuid});
        stored(kLists, seeded.listId, seeded.listId, 1, at, "created", json{{"title", title.toStdString()}});
        // The body is stored in two forms built side by side: `body` is the read model at version
        // 1, and `first` is the update at version 0 that holds the same inserts. Each operation
        // has to go into both, or the stored state and its update history would disagree.
        dd::ReadModel body;
        body.set_uuid(seeded.listId.toStdString());
        body.set_type(dd::LIST);
        body.set_version(1);
        body.set_timestamp(at.toStdString());
        dd::Update first;
        first.set_uuid(seeded.listId.toStdString());
        first.set_type(dd::LIST);
        first.set_version(0);
        first.set_timestamp(at.toStdString());
        for (std::int64_t i = 0; i < lines; ++i) {
            const QString task = seededId();
            // The same text becomes the task's title and, with a newline added, the line in the
            // body, so the two match from the start.
            const std::string line = QStringLiteral("Task line %1").arg(i + 1).toStdString();
            db.execute(insertResource, {kTasks, task, account.uuid});
            stored(kTasks, task, task, 1, at, "taskCreated", json{{"title", line}, {"seen", "SEEN"}});
            ++seeded.tasks;
            // Id 1 is the list's creation, so the task at i = 0 takes id 2.
            stored(kLists, seeded.listId, seeded.listId, i + 2, at, "subtaskAdded", json{{"subtaskUuid", task.toStdString()}});
            // Whoever sees the list sees its tasks, as a pushed "subtaskAdded" records it.
            db.execute(QStringLiteral("INSERT OR IGNORE INTO grants VALUES (?1, ?2, ?3, ?4)"), {kTasks, task, kLists, seeded.listId});
            dd::InsertOp op;
            // The newline ends the line. The node id is fresh for each line, while the task id
            // ties the line to the task made above.
            op.set_text(line + '\n');
            op.mutable_attributes()->set_node_id(seededId().toStdString());
            op.mutable_attributes()->set_task_id(task.toStdString());
            *first.add_operations()->mutable_insert() = op;
            *body.add_operations() = std::move(op);
        }
        // timestamp and timestamp_micros express the same moment. The micros fall back to 0 if
        // isoMicros() yields no value for the text.
        db.execute(QStringLiteral("INSERT INTO document_updates(uuid, type, version, job_uuid, timestamp, timestamp_micros, payload) "
                                  "VALUES (?1, 'LIST', 0, NULL, ?2, ?3, ?4)"),
                   {seeded.listId, at, isoMicros(at).value_or(0), QString::fromStdString(zyn::Proto3Json::writeText(first))});
        db.execute(QStringLiteral("INSERT INTO delta_document_state(uuid, type, read_model) VALUES (?1, 'LIST', ?2)"),
                   {seeded.listId, QString::fromStdString(zyn::Proto3Json::writeText(body))});
        // The sidebar is the user's own resource, keyed "<user id>/<user id>".
        const QString sidebar = account.uuid + u'/' + account.uuid;
        // The sidebar may already exist, for instance from an earlier seeded list, hence OR IGNORE
        // here, whereas the list and task rows use fresh uuids and a plain INSERT.
        db.execute(QStringLiteral("INSERT OR IGNORE INTO resources VALUES (?1, ?2, 'user', ?3)"), {kSidebar, sidebar, account.uuid});
        stored(kSidebar, sidebar, account.uuid, lastSeededSequenceId(db, kSidebar, sidebar) + 1, at, "itemAdded",
               json{{"group", "top_items"}, {"item", json{{"type", "list"}, {"uuid", seeded.listId.toStdString()}}}});
    });
    return seeded;
}

// Each task yields one event, plus one with labels and one with the Inbox: count = 2, labels = 1
// and inInbox give 2 tasks and 6 events. A count of 0 or less writes no task.
SeededTasks seedTasks(kit::SqlDatabase& db, AccountStore& accounts, const QString& email, std::int64_t count,
                      std::int64_t labels, bool inInbox, const QString& due) {
    const auto account = accounts.ensure(email, true);
    SeededTasks seeded{account.uuid, 0, 0};
    const QString insertResource = QStringLiteral("INSERT INTO resources VALUES (?1, ?2, 'user', ?3)");
    const QString insertEvent = QStringLiteral(
        "INSERT INTO events(domain, resource, sequence_id, ulid, processed_at, actor, payload) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // The Inbox's key as the store keeps a box of one user: "<user id>/inbox"; its history may
    // already hold events, which the seeded ones follow.
    const QString inbox = account.uuid + QStringLiteral("/inbox");
    db.transaction([&] {
        std::int64_t boxSequence = 0;
        if (inInbox) {
            db.execute(QStringLiteral("INSERT OR IGNORE INTO resources VALUES (?1, ?2, 'user', ?3)"), {kBoxesDomain, inbox, account.uuid});
            // Read once before the loop; from here the sequence is counted in memory, which saves
            // a query per task.
            boxSequence = db.select(QStringLiteral("SELECT COALESCE(MAX(sequence_id), 0) AS last FROM events WHERE domain = ?1 AND resource = ?2"),
                                    {kBoxesDomain, inbox})
                              .front()
                              .integer(QStringLiteral("last"));
        }
        for (std::int64_t i = 0; i < count; ++i) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString at = processingTime();
            db.execute(insertResource, {kTasks, id, account.uuid});
            const auto add = [&](std::int64_t sequenceId, const char* member, json payload) {
                const QString ulid = newUlid();
                db.execute(insertEvent, {kTasks, id, sequenceId, ulid, at, account.uuid,
                                         QString::fromStdString(storedEvent(id, ulid, sequenceId, at, account.uuid, member,
                                                                            std::move(payload)))});
                ++seeded.events;
            };
            json created{{"title", QStringLiteral("Task %1").arg(i + 1).toStdString()}, {"seen", "SEEN"}};
            if (!due.isEmpty()) created["due"] = json{{"date", due.toStdString()}};
            add(1, "taskCreated", std::move(created));
            // The check on `labels` also keeps the modulo from dividing by zero. With labels = 3,
            // the tasks at i = 0 to 4 get labels 1, 2, 3, 1, 2.
            if (labels > 0) add(2, "taskLabelAdded", json{{"label", QStringLiteral("Label %1").arg(i % labels + 1).toStdString()}});
            ++seeded.tasks;
            if (inInbox) {
                const QString ulid = newUlid();
                // boxSequence is raised while this object is built, so the insert below must come
                // after it to store the same id in the column as in the payload.
                json event{{"boxId", "inbox"},
                           {"ulid", ulid.toStdString()},
                           {"sequenceId", ++boxSequence},
                           {"processedAt", at.toStdString()},
                           {"actorUuid", account.uuid.toStdString()},
                           {"taskAdded", json{{"taskUuid", id.toStdString()}, {"reasonInBox", "explicit_user_action"}, {"position", 0}}}};
                db.execute(insertEvent, {kBoxesDomain, inbox, boxSequence, ulid, at, account.uuid, QString::fromStdString(event.dump())});
                ++seeded.events;
            }
        }
    });
    return seeded;
}

}  // namespace devserver
