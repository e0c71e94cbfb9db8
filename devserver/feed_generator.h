#pragma once

#include "devserver/domain.h"
#include "kit/json/json.h"

#include <QList>
#include <QSet>
#include <QString>

namespace devserver {

class EventStore;

// One entry the server added to a user's activity feed.
struct FeedEntry {
    QString userId;
    nlohmann::ordered_json event;  // the stored "Event" of the updates domain
};

// Makes the activity-feed entries that other users' actions cause, as the backend does: chat
// messages and mentions on shared tasks, assignments, completions, list invitations and team
// invitations. Each entry is an updates resource of its own, stored with sequence id 1.
class FeedGenerator {
public:
    explicit FeedGenerator(EventStore& store) : store_(store) {}

    // The entries caused by an event that `actorId` stored; `audience` is who may see its
    // resource now.
    QList<FeedEntry> entriesFor(const Domain& domain, const google::protobuf::Message& event, const QString& actorId,
                                const QSet<QString>& audience, const QString& processedAt);

    // Entries a test asks for, stored and made as the backend's own would be: each
    // {"kind", "taskId" | "listId" | "teamId", "actorId", "text"} of the feed's kinds ("newMessage",
    // "newMention", "newAssignment", "taskCompleted", "newListInvite", "joinedList",
    // "invitedToTeam"). Fails with a message for an unknown kind or a missing id.
    QList<FeedEntry> scripted(const QString& userId, const nlohmann::ordered_json& entries, const QString& processedAt);

private:
    void add(QList<FeedEntry>& entries, const QString& userId, const std::string& member,
             const nlohmann::ordered_json& payload, const QString& processedAt);

    EventStore& store_;
};

// A new ULID: 48 bits of milliseconds since the epoch and 80 random bits, Crockford Base32.
QString newUlid();

}  // namespace devserver
