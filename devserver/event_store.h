#pragma once

#include "devserver/domain.h"
#include "kit/sql/sql_database.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct StoredEvent {
    QString resource;      // the resource key (see EventStore::resourceKey)
    qint64 sequenceId = 0;
    QString processedAt;
    std::string payload;   // the event's proto3 JSON text, with sequenceId and processedAt
};

struct StoreOutcome {
    // conflict: the ULID is stored already for another resource or another user's event.
    // notFound: a share-link request for a list the store does not know; tokenRefused: one whose
    // token is not the list's current share-link token.
    enum class Kind { stored, duplicate, forbidden, conflict, notFound, tokenRefused };
    Kind kind = Kind::stored;
    StoredEvent event;
    // Users who may see the resource before or after the event (a revoked user still learns of
    // the revocation).
    QSet<QString> recipients;
    // Users who could see the resource before the event and cannot any more.
    QSet<QString> revoked;
    // Users who can see the resource after the event and could not before.
    QSet<QString> gained;
    // A resource contained in this one (a sublist or task, at any depth) and users whose access
    // to it the event changed: domain, resource key and those users.
    struct ChildAccess {
        QString kind;
        QString key;
        QSet<QString> users;
    };
    // Contained resources users lost through the event, such as a sublist taken out of a shared
    // list.
    std::vector<ChildAccess> lostChildren;
    // Contained resources users can see for the first time after the event: those of a list
    // shared with them, a sublist put into a list they see, or (for a team event) what the team
    // they joined holds.
    std::vector<ChildAccess> gainedChildren;
};

// The event store: every event of every resource with its per-resource sequence id (from 1), who
// owns each resource and whom it is shared with.
class EventStore {
public:
    explicit EventStore(kit::SqlDatabase& db) : db_(db) {}

    // Resources of per-user domains are keyed "<user>/<id>", so two users' boxes never meet.
    static QString resourceKey(const Domain& domain, const QString& userId, const QString& id);
    // The resource id as the client names it, from its key.
    static QString resourceId(const Domain& domain, const QString& key);

    // Stores an event pushed by userId for the resource `key`: the event gets the next sequence
    // id, `processedAt` and its actor; an event whose ULID is stored already is answered with the
    // stored one instead. A resource seen for the first time belongs to userId. An event pushed
    // for a resource userId may not see, or handing out access through one, is forbidden.
    StoreOutcome store(const Domain& domain, const QString& userId, const QString& key,
                       google::protobuf::Message& event, const QString& processedAt);

    // Makes the resource one the container holds, so that whoever may see the container may
    // see it (a list's or a team's cover image). Written before the resource's first event, that
    // event reaches them too.
    void holdIn(const Domain& domain, const QString& key, const Domain& container, const QString& containerKey);

    bool exists(const Domain& domain, const QString& key);
    bool hasAccess(const Domain& domain, const QString& key, const QString& userId);
    QSet<QString> usersWithAccess(const Domain& domain, const QString& key);
    // Keys of every resource of the domain that userId may see.
    std::vector<QString> accessibleResources(const Domain& domain, const QString& userId);
    // Everyone who may see something of `kinds` that the user may see (the user included when he
    // is one of them): the union of usersWithAccess over accessibleResources of each kind, in
    // one query rather than one access walk per resource.
    QSet<QString> usersSharingWith(const QStringList& kinds, const QString& userId);
    // Events of the resource after the sequence id (all without one), in sequence order.
    std::vector<StoredEvent> eventsAfter(const Domain& domain, const QString& key, std::optional<qint64> after);
    // Hands the events of each wanted resource after its sequence id to `each` as they are read,
    // resource by resource in the order given, each in sequence order, until it answers false.
    void forEachEventAfter(const Domain& domain, const std::vector<std::pair<QString, std::optional<qint64>>>& wanted,
                           const std::function<bool(StoredEvent&&)>& each);
    // Teams whose member userId is.
    QSet<QString> teamsOf(const QString& userId);

private:
    // Whether userId may see every resource through which the event would hand out access: a
    // child it adds (whose readers grow by the parent's), a team it shares with or hands
    // ownership to. Revocations and releases only narrow access and are not checked.
    bool mayGrantThrough(const Domain& domain, const QString& userId, const google::protobuf::Message& event);
    // Whether userId owns the resource: he is its owner, or a member of the team that owns it.
    // Only an owner may hand ownership on; a user it is shared with may not take it.
    bool owns(const QString& kind, const QString& key, const QString& userId);
    void applyAccess(const Domain& domain, const QString& key, const google::protobuf::Message& event);
    // The resources that this one contains, at any depth (a containment cycle stops).
    std::vector<std::pair<QString, QString>> containedResources(const QString& kind, const QString& key);
    // Whether the event is one that can change who sees the resource or what it contains.
    bool changesAccess(const Domain& domain, const google::protobuf::Message& event);
    // The resources whose readers the event may change, each with its readers now: what the
    // resource contains, a child the event adds with what that child contains, and what a team
    // owns or is shared with.
    std::vector<StoreOutcome::ChildAccess> childAccess(const Domain& domain, const QString& key, const google::protobuf::Message& event);
    // Removes the user's activity-feed entries that point at the list or task `id` of `kind`.
    void dropFeedEntries(const QString& userId, const QString& kind, const QString& id);
    // The users of usersWithAccess; `visited` keeps a containment cycle from looping.
    void collectUsers(const QString& kind, const QString& key, QSet<QString>& users, QSet<QString>& visited);

    kit::SqlDatabase& db_;
};

}  // namespace devserver
