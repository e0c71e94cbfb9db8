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
                      std::int64_t labels) {
    const auto account = accounts.ensure(email, true);
    SeededTasks seeded{account.uuid, 0, 0};
    const QString insertResource = QStringLiteral("INSERT INTO resources VALUES (?1, ?2, 'user', ?3)");
    const QString insertEvent = QStringLiteral(
        "INSERT INTO events(domain, resource, sequence_id, ulid, processed_at, actor, payload) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    db.transaction([&] {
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
            add(1, "taskCreated", json{{"title", QStringLiteral("Task %1").arg(i + 1).toStdString()}, {"seen", "SEEN"}});
            if (labels > 0) add(2, "taskLabelAdded", json{{"label", QStringLiteral("Label %1").arg(i % labels + 1).toStdString()}});
            ++seeded.tasks;
        }
    });
    return seeded;
}

}  // namespace devserver
