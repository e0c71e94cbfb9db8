#include "devserver/task_seeder.h"

#include "devserver/account_store.h"
#include "devserver/event_channel.h"
#include "devserver/feed_generator.h"
#include "kit/json/json.h"
#include "kit/sql/sql_database.h"

#include <QUuid>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;

const QString kTasks = QStringLiteral("tasks");
const QString kBoxesDomain = QStringLiteral("boxes");

// The stored form of a pushed task event: its proto3 JSON text, envelope fields in field order.
std::string storedEvent(const QString& id, const QString& ulid, std::int64_t sequenceId, const QString& processedAt,
                        const QString& actor, const char* member, json payload) {
    json event{{"uuid", id.toStdString()},
               {"ulid", ulid.toStdString()},
               {"sequenceId", sequenceId},
               {"processedAt", processedAt.toStdString()},
               {"actorUuid", actor.toStdString()}};
    event[member] = std::move(payload);
    return event.dump();
}

}  // namespace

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
            if (labels > 0) add(2, "taskLabelAdded", json{{"label", QStringLiteral("Label %1").arg(i % labels + 1).toStdString()}});
            ++seeded.tasks;
            if (inInbox) {
                const QString ulid = newUlid();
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
