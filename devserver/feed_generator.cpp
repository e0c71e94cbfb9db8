/*
 * Turns events on tasks, lists and teams into activity-feed entries, each stored as an event of
 * its own in the recipient's "updates" domain. entriesFor picks recipients and entry kind from the
 * member set in the event, while scripted builds entries from JSON the caller supplies. Both end
 * in add, which stores the entry through the EventStore and appends the stored payload to the
 * returned list.
 */
#include "devserver/feed_generator.h"

#include "devserver/event_store.h"
#include "kit/async/clock.h"
#include "kit/json/json_parse.h"
#include "ui/zyn_proto/proto3_json.h"

#include <QRandomGenerator>
#include <QUuid>

#include <stdexcept>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;

// 32 symbols, so five bits pick one. They ascend in ASCII, so encoded times sort as text in
// numeric order.
constexpr char kCrockford[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Shared by newMessage and newMention entries. A text or uuid that memberStrings does not find is
// left out of the payload rather than written as an empty string.
json messagePayload(const google::protobuf::Message& event, const QString& actorId, const QString& resourceId) {
    const auto text = memberStrings(event, "message_created", "text");
    const auto message = memberStrings(event, "message_created", "uuid");
    json payload{{"taskUuid", resourceId.toStdString()}};
    if (!text.empty()) payload["text"] = text.front().toStdString();
    payload["actorUuid"] = actorId.toStdString();
    if (!message.empty()) payload["messageUuid"] = message.front().toStdString();
    return payload;
}

}  // namespace

// Ten characters of millisecond time followed by sixteen random ones. Ids made in the same
// millisecond have no defined order among themselves.
QString newUlid() {
    quint64 time = static_cast<quint64>(kit::currentClock().nowMicros() / 1000);
    QString text(26, u'0');
    // Filled from the right, lowest five bits first: time 33 puts '1' at index 9, then 33 >> 5 = 1
    // puts '1' at index 8, giving "0000000011".
    for (int i = 9; i >= 0; --i) {
        text[i] = QLatin1Char(kCrockford[time & 31]);
        time >>= 5;
    }
    for (int i = 10; i < 26; ++i) text[i] = QLatin1Char(kCrockford[QRandomGenerator::system()->bounded(32)]);
    return text;
}

// `member` is the JSON name of the field in the updates event that holds the payload, so it
// decides the kind of entry.
void FeedGenerator::add(QList<FeedEntry>& entries, const QString& userId, const std::string& member, const json& payload,
                        const QString& processedAt) {
    const Domain& updates = *domainByKind(QStringLiteral("updates"));
    // A fresh id makes every entry a new resource, which therefore belongs to userId and starts
    // its own sequence.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto event = newMessage(updates.event);
    zyn::Proto3Json::merge(json{{"uuid", id.toStdString()}, {"ulid", newUlid().toStdString()}, {member, payload}}, *event,
                           zyn::JsonReadMode::Strict);
    const StoreOutcome outcome = store_.store(updates, userId, EventStore::resourceKey(updates, userId, id), *event, processedAt);
    // The stored payload is returned, not the event built above, because it carries the sequence
    // id and processedAt.
    entries.append({userId, kit::parseJson(outcome.event.payload)});
}

// An event that matches no branch yields an empty list. Apart from reminders, the actor gets no
// entry for his own action.
QList<FeedEntry> FeedGenerator::entriesFor(const Domain& domain, const google::protobuf::Message& event,
                                           const QString& actorId, const QSet<QString>& audience,
                                           const QString& processedAt) {
    QList<FeedEntry> entries;
    const QString resource = stringField(event, domain.idField.empty() ? "uuid" : domain.idField);
    const std::string member = setMember(event);
    const std::string actor = actorId.toStdString();
    QStringList others(audience.begin(), audience.end());
    others.removeAll(actorId);
    // QSet iteration order is unspecified; sorting gives the entries a repeatable order.
    others.sort();

    if (domain.kind == QLatin1String("tasks")) {
        if (member == "message_created") {
            const auto mentioned = memberStrings(event, "message_created", "mentioned_uuids");
            for (const auto& user : others) {
                // A mention replaces the plain message entry. With audience A, B, C, actor A and
                // mentions of C and D, B gets newMessage, C gets newMention and D, outside the
                // audience, gets nothing.
                const bool mention = std::find(mentioned.begin(), mentioned.end(), user) != mentioned.end();
                add(entries, user, mention ? "newMention" : "newMessage", messagePayload(event, actorId, resource), processedAt);
            }
        } else if (member == "task_assignee_changed") {
            for (const auto& assignee : memberStrings(event, member, "assignee_uuid"))
                if (assignee != actorId && audience.contains(assignee))
                    add(entries, assignee, "newAssignment", {{"taskUuid", resource.toStdString()}, {"actorUuid", actor}}, processedAt);
        } else if (member == "task_completed") {
            for (const auto& user : others)
                add(entries, user, "taskCompleted", {{"taskUuid", resource.toStdString()}, {"actorUuid", actor}}, processedAt);
        } else if (member == "reminder_changed") {
            // Every user of the task, the one who set it included, is reminded; a reminder taken
            // away makes no entry.
            const json written = zyn::Proto3Json::write(event);
            // The JSON text uses camelCase where setMember gives snake_case. Indexing a const json
            // needs the key to exist, which the member check above ensures.
            const json& changed = written["reminderChanged"];
            if (changed.contains("offsetInMinutes")) {
                QStringList users(audience.begin(), audience.end());
                users.sort();
                for (const auto& user : users)
                    add(entries, user, "taskReminderChanged",
                        {{"taskUuid", resource.toStdString()}, {"offsetInMinutes", changed["offsetInMinutes"]}}, processedAt);
            }
        }
    } else if (domain.kind == QLatin1String("lists") && member == "access_granted") {
        // Invited users are taken from the event itself and, unlike assignees, are not checked
        // against the audience.
        for (const auto& invited : memberStrings(event, member, "user_uuid"))
            if (invited != actorId)
                add(entries, invited, "newListInvite", {{"listUuid", resource.toStdString()}, {"actorUuid", actor}}, processedAt);
    } else if (domain.kind == QLatin1String("teams") && member == "member_invited") {
        for (const auto& invited : memberStrings(event, member, "account_uuid"))
            if (invited != actorId)
                add(entries, invited, "invitedToTeam", {{"teamUuid", resource.toStdString()}, {"actorUuid", actor}}, processedAt);
    }
    return entries;
}

QList<FeedEntry> FeedGenerator::scripted(const QString& userId, const json& entries, const QString& processedAt) {
    // `idKey` is read from the caller's entry and `wireKey` is written to the payload; `message`
    // marks kinds that also carry a text and a message id.
    struct Kind {
        const char* name;
        const char* idKey;
        const char* wireKey;
        bool message;
    };
    // Each name is also passed to add as the member, so it must be a field of the updates event.
    // Being static, the table outlives the pointers kept in `made`.
    static const Kind kinds[] = {{"newMessage", "taskId", "taskUuid", true},       {"newMention", "taskId", "taskUuid", true},
                                 {"newAssignment", "taskId", "taskUuid", false},   {"taskCompleted", "taskId", "taskUuid", false},
                                 {"newListInvite", "listId", "listUuid", false},   {"joinedList", "listId", "listUuid", false},
                                 {"invitedToTeam", "teamId", "teamUuid", false}};
    // Every entry is checked before any is stored, so a bad one stores nothing.
    std::vector<std::pair<const Kind*, json>> made;
    for (const json& entry : entries) {
        if (!entry.is_object()) throw std::invalid_argument("each entry must be an object");
        const std::string name = entry.value("kind", std::string());
        const Kind* kind = nullptr;
        for (const Kind& k : kinds)
            if (name == k.name) kind = &k;
        if (!kind) throw std::invalid_argument("unknown kind \"" + name + "\"");
        // A missing id falls back to the empty string and is refused below; a value that is not a
        // string makes the JSON library throw its own type error instead.
        const std::string id = entry.value(kind->idKey, std::string());
        if (id.empty()) throw std::invalid_argument(std::string("\"") + kind->idKey + "\" is required for " + name);
        // For example, kind "joinedList" with listId "L1" and actorId "A" becomes {"listUuid":
        // "L1", "actorUuid": "A"}. A missing actorId is accepted and written as an empty string.
        json payload{{kind->wireKey, id}, {"actorUuid", entry.value("actorId", std::string())}};
        if (kind->message) {
            payload["text"] = entry.value("text", std::string());
            payload["messageUuid"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        }
        made.emplace_back(kind, std::move(payload));
    }
    QList<FeedEntry> out;
    for (const auto& [kind, payload] : made) add(out, userId, kind->name, payload, processedAt);
    return out;
}

}  // namespace devserver
