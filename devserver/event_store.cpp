#include "devserver/event_store.h"

#include "kit/async/exception.h"
#include "kit/json/json.h"
#include "ui/zyn_proto/proto3_json.h"

#include <google/protobuf/reflection.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace devserver {
namespace {

constexpr char kUser[] = "user";
constexpr char kTeam[] = "team";

StoredEvent readEvent(const kit::SqlRow& row) {
    return StoredEvent{row.text("resource"), row.integer("sequence_id"), row.text("processed_at"),
                       row.text("payload").toStdString()};
}

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepared(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) throw kit::StateError(QString::fromUtf8(sqlite3_errmsg(db)));
    return Statement(statement, sqlite3_finalize);
}

// Events read straight from the rows of a statement whose columns are the resource, the sequence
// id, the processing time and the payload: the payloads stay UTF-8 as they are sent, and a
// resource's key and processing time are shared by its consecutive events instead of copied per
// row.
class EventRows {
public:
    explicit EventRows(sqlite3_stmt* statement) : statement_(statement) {}
    StoredEvent read() {
        return StoredEvent{resource_.of(text(0)), sqlite3_column_int64(statement_, 1), processedAt_.of(text(2)), std::string(text(3))};
    }

private:
    std::string_view text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));  // before its size
        return std::string_view(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(statement_, column)));
    }
    // The text of the previous row's column, as bytes and as the QString its events share.
    struct Shared {
        std::string bytes;
        QString value;
        const QString& of(std::string_view now) {
            if (now != bytes) {
                bytes.assign(now);
                value = QString::fromUtf8(now.data(), qsizetype(now.size()));
            }
            return value;
        }
    };
    sqlite3_stmt* statement_;
    Shared resource_, processedAt_;
};

// The payload member's message when the event carries that member.
const google::protobuf::Message* memberOf(const google::protobuf::Message& event, const char* name) {
    const auto* member = event.GetDescriptor()->FindFieldByName(name);
    if (!member || !event.GetReflection()->HasField(event, member)) return nullptr;
    return &event.GetReflection()->GetMessage(event, member);
}

bool ownedByTeam(const google::protobuf::Message& event) {
    const auto* member = event.GetDescriptor()->FindFieldByName("ownership_changed");
    if (!member || !event.GetReflection()->HasField(event, member)) return false;
    const auto& payload = event.GetReflection()->GetMessage(event, member);
    const auto* type = payload.GetDescriptor()->FindFieldByName("owner_type");
    return type && payload.GetReflection()->GetEnumValue(payload, type) == 1;
}

}  // namespace

QString EventStore::resourceKey(const Domain& domain, const QString& userId, const QString& id) {
    if (!domain.perUser) return id;
    return domain.idField.empty() ? userId : userId + u'/' + id;
}

QString EventStore::resourceId(const Domain& domain, const QString& key) {
    if (!domain.perUser || domain.idField.empty()) return key;
    return key.mid(key.indexOf(u'/') + 1);
}

bool EventStore::exists(const Domain& domain, const QString& key) {
    return !db_.select(QStringLiteral("SELECT 1 FROM resources WHERE domain = ?1 AND resource = ?2"),
                       {domain.kind, key})
                .empty();
}

QSet<QString> EventStore::teamsOf(const QString& userId) {
    QSet<QString> teams;
    for (const auto& row : db_.select(QStringLiteral(
             "SELECT resource FROM resources WHERE domain = 'teams' AND owner_kind = 'user' AND owner = ?1 "
             "UNION SELECT resource FROM grants WHERE domain = 'teams' AND subject_kind = 'user' AND subject = ?1"),
             {userId}))
        teams.insert(row.text("resource"));
    return teams;
}

QSet<QString> EventStore::usersWithAccess(const Domain& domain, const QString& key) {
    QSet<QString> users;
    QSet<QString> visited;
    collectUsers(domain.kind, key, users, visited);
    return users;
}

void EventStore::collectUsers(const QString& kind, const QString& key, QSet<QString>& users, QSet<QString>& visited) {
    if (visited.contains(kind + u' ' + key)) return;
    visited.insert(kind + u' ' + key);
    QSet<QString> teams;
    for (const auto& row : db_.select(
             QStringLiteral("SELECT owner_kind AS kind, owner AS id FROM resources WHERE domain = ?1 AND resource = ?2 "
                            "UNION ALL SELECT subject_kind, subject FROM grants WHERE domain = ?1 AND resource = ?2"),
             {kind, key})) {
        const QString subjectKind = row.text("kind");
        if (subjectKind == QLatin1String(kUser)) users.insert(row.text("id"));
        else if (subjectKind == QLatin1String(kTeam)) teams.insert(row.text("id"));
        else collectUsers(subjectKind, row.text("id"), users, visited);  // the list or task containing it
    }
    for (const auto& team : teams) {
        for (const auto& row : db_.select(
                 QStringLiteral("SELECT owner AS id FROM resources WHERE domain = 'teams' AND resource = ?1 AND "
                                "owner_kind = 'user' UNION SELECT subject FROM grants WHERE domain = 'teams' AND "
                                "resource = ?1 AND subject_kind = 'user'"),
                 {team}))
            users.insert(row.text("id"));
    }
}

std::vector<std::pair<QString, QString>> EventStore::containedResources(const QString& kind, const QString& key) {
    std::vector<std::pair<QString, QString>> found;
    QSet<QString> visited{kind + u' ' + key};
    std::vector<std::pair<QString, QString>> pending{{kind, key}};
    while (!pending.empty()) {
        const auto [parentKind, parentKey] = pending.back();
        pending.pop_back();
        for (const auto& row : db_.select(QStringLiteral("SELECT domain, resource FROM grants WHERE subject_kind = ?1 AND subject = ?2"),
                                          {parentKind, parentKey})) {
            const QString childKind = row.text("domain");
            const QString childKey = row.text("resource");
            if (visited.contains(childKind + u' ' + childKey)) continue;
            visited.insert(childKind + u' ' + childKey);
            found.emplace_back(childKind, childKey);
            pending.emplace_back(childKind, childKey);
        }
    }
    return found;
}

bool EventStore::changesAccess(const Domain& domain, const google::protobuf::Message& event) {
    const std::string member = setMember(event);
    return member == "token_access_granted" ||
           std::any_of(domain.accessRules.begin(), domain.accessRules.end(), [&](const AccessRule& rule) { return rule.member == member; });
}

std::vector<StoreOutcome::ChildAccess> EventStore::childAccess(const Domain& domain, const QString& key,
                                                               const google::protobuf::Message& event) {
    std::vector<std::pair<QString, QString>> resources = containedResources(domain.kind, key);
    if (domain.kind == QLatin1String("teams")) {
        // A team's readers are those of what it owns or is shared with, and what those contain.
        for (const auto& row : db_.select(QStringLiteral("SELECT domain, resource FROM resources WHERE owner_kind = ?1 AND owner = ?2 "
                                                         "UNION SELECT domain, resource FROM grants WHERE subject_kind = ?1 AND subject = ?2"),
                                          {QString::fromLatin1(kTeam), key})) {
            resources.emplace_back(row.text("domain"), row.text("resource"));
            for (auto& inner : containedResources(row.text("domain"), row.text("resource"))) resources.push_back(std::move(inner));
        }
    }
    const std::string member = setMember(event);
    for (const auto& rule : domain.accessRules) {
        if (rule.member != member || rule.effect != AccessRule::Effect::adoptChild) continue;
        for (const auto& id : memberStrings(event, rule.member, rule.field)) {
            if (id.isEmpty()) continue;
            const QString childKind = QString::fromLatin1(rule.childKind);
            resources.emplace_back(childKind, id);
            for (auto& inner : containedResources(childKind, id)) resources.push_back(std::move(inner));
        }
    }
    std::vector<StoreOutcome::ChildAccess> found;
    QSet<QString> seen{domain.kind + u' ' + key};
    for (auto& [kind, child] : resources) {
        if (seen.contains(kind + u' ' + child)) continue;
        seen.insert(kind + u' ' + child);
        QSet<QString> users;
        QSet<QString> visited;
        collectUsers(kind, child, users, visited);
        found.push_back({std::move(kind), std::move(child), std::move(users)});
    }
    return found;
}

bool EventStore::hasAccess(const Domain& domain, const QString& key, const QString& userId) {
    return usersWithAccess(domain, key).contains(userId);
}

namespace {

// The common start of the access queries, for the user ?2: the teams he is a member of; every
// container (a list or task that holds others, named as a grant's subject) that he may see itself,
// with everything held in one of those at any depth (UNION stops a containment cycle); and
// "shared": what he may see without owning it himself. Sized by the store's shares and
// containers, not by the resources he owns: a user's own resources that are in no grant are read
// from the resources table alone, where only they can be found.
constexpr char kAccessWith[] =
    "WITH RECURSIVE member_of(team) AS ("
    "  SELECT resource FROM resources WHERE domain = 'teams' AND owner_kind = 'user' AND owner = ?2"
    "  UNION SELECT resource FROM grants WHERE domain = 'teams' AND subject_kind = 'user' AND subject = ?2),"
    " containers(kind, key) AS ("
    "  SELECT DISTINCT subject_kind, subject FROM grants WHERE subject_kind NOT IN ('user', 'team')),"
    " held(kind, key) AS ("
    "  SELECT kind, key FROM containers WHERE"
    "   EXISTS (SELECT 1 FROM resources WHERE resources.domain = containers.kind AND resources.resource = containers.key AND"
    "    ((owner_kind = 'user' AND owner = ?2) OR (owner_kind = 'team' AND owner IN member_of)))"
    "   OR EXISTS (SELECT 1 FROM grants WHERE grants.domain = containers.kind AND grants.resource = containers.key AND"
    "    ((subject_kind = 'user' AND subject = ?2) OR (subject_kind = 'team' AND subject IN member_of)))"
    "  UNION SELECT grants.domain, grants.resource FROM held"
    "   JOIN grants ON grants.subject_kind = held.kind AND grants.subject = held.key),"
    " shared(kind, key) AS ("
    "  SELECT domain, resource FROM resources WHERE owner_kind = 'team' AND owner IN member_of"
    "  UNION SELECT domain, resource FROM grants"
    "   WHERE (subject_kind = 'user' AND subject = ?2) OR (subject_kind = 'team' AND subject IN member_of)"
    "  UNION SELECT kind, key FROM held)";

}  // namespace

std::vector<QString> EventStore::accessibleResources(const Domain& domain, const QString& userId) {
    // One query for the whole domain rather than one access walk per resource: downwards from
    // what the user owns or was granted (directly or through a team he belongs to) to every
    // resource held in one of those, at any depth. Owners are always users or teams; containers
    // are named in grants only.
    std::vector<QString> keys;
    for (const auto& row : db_.select(QString::fromLatin1(kAccessWith) + QStringLiteral(
             " SELECT resource FROM resources WHERE domain = ?1 AND owner_kind = 'user' AND owner = ?2"
             " UNION SELECT resources.resource FROM shared"
             "  JOIN resources ON resources.domain = shared.kind AND resources.resource = shared.key WHERE shared.kind = ?1"
             " ORDER BY 1"),
             {domain.kind, userId}))
        keys.push_back(row.text("resource"));
    return keys;
}

QSet<QString> EventStore::usersSharingWith(const QStringList& kinds, const QString& userId) {
    // Upwards as collectUsers from what the user may see: through the containers that hold it
    // (at any depth) to the users and teams that own or were granted one of those, and from each
    // team to its members. Of his own resources only those in a grant (shared, or held in a
    // container) can have anyone else; the rest have him alone.
    QJsonArray kindList;
    for (const auto& kind : kinds) kindList.append(kind);
    QSet<QString> users;
    for (const auto& row : db_.select(QString::fromLatin1(kAccessWith) + QStringLiteral(
             ", wanted(kind) AS (SELECT value FROM json_each(?1)),"
             " up(kind, key) AS ("
             "  SELECT resources.domain, resources.resource FROM shared JOIN resources ON resources.domain = shared.kind AND"
             "   resources.resource = shared.key WHERE shared.kind IN wanted"
             "  UNION SELECT grants.domain, grants.resource FROM grants JOIN resources ON resources.domain = grants.domain AND"
             "   resources.resource = grants.resource WHERE resources.owner_kind = 'user' AND resources.owner = ?2 AND"
             "   grants.domain IN wanted"
             "  UNION SELECT grants.subject_kind, grants.subject FROM up JOIN grants ON grants.domain = up.kind AND"
             "   grants.resource = up.key WHERE grants.subject_kind NOT IN ('user', 'team')),"
             " holders(kind, id) AS ("
             "  SELECT resources.owner_kind, resources.owner FROM up JOIN resources ON resources.domain = up.kind AND"
             "   resources.resource = up.key"
             "  UNION SELECT grants.subject_kind, grants.subject FROM up JOIN grants ON grants.domain = up.kind AND"
             "   grants.resource = up.key WHERE grants.subject_kind IN ('user', 'team'))"
             " SELECT id FROM holders WHERE kind = 'user'"
             " UNION SELECT owner FROM resources WHERE domain = 'teams' AND owner_kind = 'user' AND"
             "  resource IN (SELECT id FROM holders WHERE kind = 'team')"
             " UNION SELECT subject FROM grants WHERE domain = 'teams' AND subject_kind = 'user' AND"
             "  resource IN (SELECT id FROM holders WHERE kind = 'team')"
             " UNION SELECT ?2 WHERE EXISTS (SELECT 1 FROM resources WHERE owner_kind = 'user' AND owner = ?2 AND domain IN wanted)"),
             {QString::fromUtf8(QJsonDocument(kindList).toJson(QJsonDocument::Compact)), userId}))
        users.insert(row.text("id"));
    return users;
}

std::vector<StoredEvent> EventStore::eventsAfter(const Domain& domain, const QString& key, std::optional<qint64> after) {
    // A box asked for from the start reads each of its events (a hundred thousand for a large
    // Inbox), so they are read as the stream's are.
    const Statement statement = prepared(db_.handle(),
                                         "SELECT resource, sequence_id, processed_at, payload FROM events WHERE domain = ?1 AND "
                                         "resource = ?2 AND sequence_id > ?3 ORDER BY sequence_id");
    sqlite3_bind_text16(statement.get(), 1, domain.kind.utf16(), int(domain.kind.size() * 2), SQLITE_STATIC);
    sqlite3_bind_text16(statement.get(), 2, key.utf16(), int(key.size() * 2), SQLITE_STATIC);
    sqlite3_bind_int64(statement.get(), 3, after.value_or(0));
    std::vector<StoredEvent> events;
    EventRows rows(statement.get());
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) events.push_back(rows.read());
    if (rc != SQLITE_DONE) throw kit::StateError(QString::fromUtf8(sqlite3_errmsg(db_.handle())));
    return events;
}

void EventStore::forEachEventAfter(const Domain& domain, const std::vector<std::pair<QString, std::optional<qint64>>>& wanted,
                                   const std::function<bool(StoredEvent&&)>& each) {
    // The wanted resources travel as JSON arrays of [key, after] pairs, whose index keeps their
    // order. SQLite sorts a query's rows by that index before it yields the first, so the
    // resources are asked for a slice at a time: the first events go out at once, and an
    // account of many resources still costs few queries. Rows are read straight from the
    // statement (EventRows).
    constexpr std::size_t kResourcesPerQuery = 512;
    const QByteArray kind = domain.kind.toUtf8();
    const Statement prepare = prepared(db_.handle(),
                                       "SELECT events.resource, events.sequence_id, events.processed_at, events.payload "
                                       "FROM json_each(?2) AS wanted JOIN events ON events.domain = ?1 AND "
                                       "events.resource = json_extract(wanted.value, '$[0]') AND "
                                       "events.sequence_id > json_extract(wanted.value, '$[1]') "
                                       "ORDER BY wanted.key, events.sequence_id");
    sqlite3_stmt* const statement = prepare.get();
    EventRows rows(statement);
    sqlite3_bind_text(statement, 1, kind.constData(), int(kind.size()), SQLITE_STATIC);
    std::string wantedText;
    for (std::size_t first = 0; first < wanted.size(); first += kResourcesPerQuery) {
        const std::size_t last = std::min(wanted.size(), first + kResourcesPerQuery);
        // Written as text: a QJsonArray of the pairs took a twentieth of the stand-in's part of a
        // 100,000-task first sync.
        wantedText.assign(1, '[');
        for (std::size_t i = first; i < last; ++i) {
            if (i > first) wantedText += ',';
            wantedText += '[';
            wantedText += kit::Json(wanted[i].first.toStdString()).dump();
            wantedText += ',';
            wantedText += std::to_string(wanted[i].second.value_or(0));
            wantedText += ']';
        }
        wantedText += ']';
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 2, wantedText.data(), int(wantedText.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!each(rows.read())) return;
        }
        if (rc != SQLITE_DONE) throw kit::StateError(QString::fromUtf8(sqlite3_errmsg(db_.handle())));
    }
}

void EventStore::applyAccess(const Domain& domain, const QString& key, const google::protobuf::Message& event) {
    const std::string member = setMember(event);
    for (const auto& rule : domain.accessRules) {
        if (rule.member != member) continue;
        for (const auto& id : memberStrings(event, rule.member, rule.field)) {
            if (id.isEmpty()) continue;
            switch (rule.effect) {
            case AccessRule::Effect::grantUser:
            case AccessRule::Effect::grantTeam:
                db_.execute(QStringLiteral("INSERT OR IGNORE INTO grants VALUES (?1, ?2, ?3, ?4)"),
                            {domain.kind, key,
                             QString::fromLatin1(rule.effect == AccessRule::Effect::grantUser ? kUser : kTeam), id});
                break;
            case AccessRule::Effect::revokeUser:
            case AccessRule::Effect::revokeTeam:
                db_.execute(QStringLiteral("DELETE FROM grants WHERE domain = ?1 AND resource = ?2 AND "
                                           "subject_kind = ?3 AND subject = ?4"),
                            {domain.kind, key,
                             QString::fromLatin1(rule.effect == AccessRule::Effect::revokeUser ? kUser : kTeam), id});
                break;
            case AccessRule::Effect::adoptChild:
                db_.execute(QStringLiteral("INSERT OR IGNORE INTO grants VALUES (?1, ?2, ?3, ?4)"),
                            {QString::fromLatin1(rule.childKind), id, domain.kind, key});
                break;
            case AccessRule::Effect::releaseChild:
                db_.execute(QStringLiteral("DELETE FROM grants WHERE domain = ?1 AND resource = ?2 AND "
                                           "subject_kind = ?3 AND subject = ?4"),
                            {QString::fromLatin1(rule.childKind), id, domain.kind, key});
                break;
            case AccessRule::Effect::ownership:
                db_.execute(QStringLiteral("UPDATE resources SET owner_kind = ?3, owner = ?4 WHERE domain = ?1 AND "
                                           "resource = ?2"),
                            {domain.kind, key, QString::fromLatin1(ownedByTeam(event) ? kTeam : kUser), id});
                break;
            }
        }
    }
}

bool EventStore::mayGrantThrough(const Domain& domain, const QString& userId, const google::protobuf::Message& event) {
    const std::string member = setMember(event);
    const Domain* teams = domainByKind(QLatin1String("teams"));
    for (const auto& rule : domain.accessRules) {
        if (rule.member != member) continue;
        const Domain* named = nullptr;
        switch (rule.effect) {
        case AccessRule::Effect::adoptChild: named = domainByKind(QLatin1String(rule.childKind)); break;
        case AccessRule::Effect::grantTeam: named = teams; break;
        case AccessRule::Effect::ownership: named = ownedByTeam(event) ? teams : nullptr; break;
        default: break;
        }
        if (!named) continue;
        for (const auto& id : memberStrings(event, rule.member, rule.field)) {
            if (id.isEmpty()) continue;
            const QString namedKey = resourceKey(*named, userId, id);
            // A resource nobody has pushed yet has no readers to protect: its ids are the
            // clients' own random UUIDs, and its first pusher becomes its owner.
            if (exists(*named, namedKey) && !hasAccess(*named, namedKey, userId)) return false;
        }
    }
    return true;
}

bool EventStore::owns(const QString& kind, const QString& key, const QString& userId) {
    const auto owner = db_.select(QStringLiteral("SELECT owner_kind, owner FROM resources WHERE domain = ?1 AND resource = ?2"), {kind, key});
    if (owner.empty()) return false;
    const QString ownerKind = owner.front().text("owner_kind");
    const QString ownerId = owner.front().text("owner");
    if (ownerKind == QLatin1String(kUser)) return ownerId == userId;
    if (ownerKind != QLatin1String(kTeam)) return false;
    return !db_.select(QStringLiteral("SELECT 1 FROM resources WHERE domain = 'teams' AND resource = ?1 AND owner_kind = 'user' AND owner = ?2 "
                                      "UNION SELECT 1 FROM grants WHERE domain = 'teams' AND resource = ?1 AND subject_kind = 'user' AND subject = ?2"),
                       {ownerId, userId})
                .empty();
}

void EventStore::dropFeedEntries(const QString& userId, const QString& kind, const QString& id) {
    // Feed entries name their list or task in one member, by its kind.
    const char* pointer = kind == QLatin1String("lists") ? "listUuid" : kind == QLatin1String("tasks") ? "taskUuid" : nullptr;
    if (!pointer) return;
    // The user's feed entries are the updates resources keyed "<user>/<entry id>".
    const auto entries = db_.select(QStringLiteral("SELECT DISTINCT resource FROM events WHERE domain = 'updates' AND "
                                                   "substr(resource, 1, length(?1) + 1) = ?1 || '/' AND EXISTS ("
                                                   "SELECT 1 FROM json_tree(events.payload) WHERE json_tree.key = ?2 AND json_tree.atom = ?3)"),
                                    {userId, QString::fromLatin1(pointer), id});
    for (const auto& entry : entries) {
        const QString resource = entry.text("resource");
        db_.execute(QStringLiteral("DELETE FROM events WHERE domain = 'updates' AND resource = ?1"), {resource});
        db_.execute(QStringLiteral("DELETE FROM resources WHERE domain = 'updates' AND resource = ?1"), {resource});
    }
}

void EventStore::holdIn(const Domain& domain, const QString& key, const Domain& container, const QString& containerKey) {
    // Teams are named as subjects; other containers by their domain, as for a sublist.
    const QString subjectKind = container.kind == QLatin1String("teams") ? QString::fromLatin1(kTeam) : container.kind;
    db_.execute(QStringLiteral("INSERT OR IGNORE INTO grants VALUES (?1, ?2, ?3, ?4)"), {domain.kind, key, subjectKind, containerKey});
}

StoreOutcome EventStore::store(const Domain& domain, const QString& userId, const QString& key,
                               google::protobuf::Message& event, const QString& processedAt) {
    return db_.transaction([&] {
        StoreOutcome outcome;
        const QString ulid = stringField(event, "ulid");
        if (!ulid.isEmpty()) {
            const auto rows = db_.select(QStringLiteral("SELECT resource, sequence_id, processed_at, payload FROM events "
                                                        "WHERE domain = ?1 AND ulid = ?2"),
                                         {domain.kind, ulid});
            if (!rows.empty()) {
                outcome.event = readEvent(rows.front());
                // Only its sender learns of a resend: a ULID of another resource is no resend.
                const bool sameResource = outcome.event.resource == key && hasAccess(domain, key, userId);
                outcome.kind = sameResource ? StoreOutcome::Kind::duplicate : StoreOutcome::Kind::conflict;
                if (!sameResource) outcome.event = StoredEvent{};
                return outcome;
            }
        }
        const bool known = exists(domain, key);
        // Whoever joins through the share link gains access by this event, although the grant
        // is written before the recipients are taken.
        bool joinedByLink = false;
        // Who sees each contained resource the event may hand out or take away, taken before the
        // share link's grant below.
        std::vector<StoreOutcome::ChildAccess> children;
        if (changesAccess(domain, event)) children = childAccess(domain, key, event);
        // A list's share link: whoever holds its current token may join the list by asking.
        if (const auto* request = memberOf(event, "token_access_granted"); request && !hasAccess(domain, key, userId)) {
            if (!known) {
                outcome.kind = StoreOutcome::Kind::notFound;
                return outcome;
            }
            const auto link = db_.select(QStringLiteral("SELECT token FROM share_links WHERE domain = ?1 AND resource = ?2"),
                                         {domain.kind, key});
            if (link.empty()) {
                outcome.kind = StoreOutcome::Kind::forbidden;
                return outcome;
            }
            if (link.front().text("token") != stringField(*request, "token")) {
                outcome.kind = StoreOutcome::Kind::tokenRefused;
                return outcome;
            }
            db_.execute(QStringLiteral("INSERT OR IGNORE INTO grants VALUES (?1, ?2, ?3, ?4)"), {domain.kind, key, QString::fromLatin1(kUser), userId});
            joinedByLink = true;
        }
        const bool handsOwnershipOn = memberOf(event, "ownership_changed") != nullptr;
        if ((known && !hasAccess(domain, key, userId)) || !mayGrantThrough(domain, userId, event) ||
            (known && handsOwnershipOn && !owns(domain.kind, key, userId))) {
            outcome.kind = StoreOutcome::Kind::forbidden;
            return outcome;
        }
        if (!known) {
            db_.execute(QStringLiteral("INSERT INTO resources VALUES (?1, ?2, 'user', ?3)"), {domain.kind, key, userId});
        }
        outcome.recipients = usersWithAccess(domain, key);

        const auto next = db_.select(QStringLiteral("SELECT COALESCE(MAX(sequence_id), 0) + 1 AS next FROM events "
                                                    "WHERE domain = ?1 AND resource = ?2"),
                                     {domain.kind, key});
        const qint64 sequenceId = next.front().integer("next");
        setUint32Field(event, "sequence_id", static_cast<quint32>(sequenceId));
        setStringField(event, "processed_at", processedAt);
        setStringField(event, "actor_uuid", userId);
        const std::string payload = zyn::Proto3Json::writeText(event);
        db_.execute(QStringLiteral("INSERT INTO events(domain, resource, sequence_id, ulid, processed_at, actor, payload) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                    {domain.kind, key, sequenceId, ulid.isEmpty() ? kit::sqlNull() : kit::SqlValue(ulid), processedAt,
                     userId, QString::fromStdString(payload)});
        applyAccess(domain, key, event);
        // An event that changes access can also hand out or take away the contained lists and
        // tasks; only those are checked, so other events cost nothing more.
        for (auto& child : children) {
            QSet<QString> users;
            QSet<QString> visited;
            collectUsers(child.kind, child.key, users, visited);
            StoreOutcome::ChildAccess gained{child.kind, child.key, users - child.users};
            child.users.subtract(users);
            // Only what a list or task contains is denied to those who lost it; what a team holds
            // stays on its former members' devices.
            if (!child.users.isEmpty() && domain.kind != QLatin1String("teams")) outcome.lostChildren.push_back(std::move(child));
            if (!gained.users.isEmpty()) outcome.gainedChildren.push_back(std::move(gained));
        }
        if (const auto* enabled = memberOf(event, "share_link_enabled")) {
            db_.execute(QStringLiteral("REPLACE INTO share_links VALUES (?1, ?2, ?3)"), {domain.kind, key, stringField(*enabled, "token")});
        } else if (memberOf(event, "share_link_disabled")) {
            db_.execute(QStringLiteral("DELETE FROM share_links WHERE domain = ?1 AND resource = ?2"), {domain.kind, key});
        }
        const QSet<QString> after = usersWithAccess(domain, key);
        outcome.revoked = outcome.recipients - after;
        outcome.gained = after - outcome.recipients;
        // A list or task a user can no longer see leaves his activity feed, as it leaves his
        // devices: a later full sync of his feed does not bring its entries back.
        for (const auto& user : outcome.revoked) dropFeedEntries(user, domain.kind, resourceId(domain, key));
        for (const auto& child : outcome.lostChildren) {
            for (const auto& user : child.users) dropFeedEntries(user, child.kind, child.key);
        }
        if (joinedByLink && after.contains(userId)) outcome.gained.insert(userId);
        outcome.recipients.unite(after);
        outcome.event = StoredEvent{key, sequenceId, processedAt, payload};
        return outcome;
    });
}

}  // namespace devserver
