#include "devserver/event_channel.h"

#include "devserver/account_store.h"
#include "devserver/common.h"
#include "devserver/delta_document_channel.h"
#include "devserver/event_store.h"
#include "devserver/missing_events_stream.h"
#include "devserver/resource_snapshots.h"
#include "devserver/sidebar_snapshot.h"
#include "devserver/phoenix_session.h"
#include "kit/async/clock.h"
#include "kit/json/json_parse.h"
#include "ui/zyn_proto/proto/account/events.pb.h"
#include "ui/zyn_proto/proto/collaborators/actions.pb.h"
#include "ui/zyn_proto/proto/delta_documents/rpc.pb.h"
#include "ui/zyn_proto/proto/teams/events.pb.h"
#include "ui/zyn_proto/proto/results/results.pb.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/proto_parse_exception.h"
#include "ui/zyn_proto/push_payload.h"

#include <QSet>

#include <QDateTime>
#include <QTimeZone>
#include <QPointer>

#include <google/protobuf/reflection.h>

#include <optional>
#include <tuple>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;
namespace gp = google::protobuf;
using zyn::Proto3Json;

constexpr char kUseSnapshot[] = "useSnapshot";
constexpr char kRequestUpdates[] = "RequestUpdates";
constexpr char kCollaboratorsKind[] = "collaborators";
// The collaborators topic's message of a changed directory.
constexpr char kUpdates[] = "Updates";
constexpr char kDeltaDocumentsKind[] = "delta-documents";
constexpr char kListsKind[] = "lists";
constexpr char kTasksKind[] = "tasks";

ChannelReply invalid(const QString& detail) {
    return ChannelReply::error(errorResult(422, QStringLiteral("Unprocessable event"), detail));
}

// The references of a missing-events request: resource id and the newest sequence id held.
struct Reference {
    QString id;
    std::optional<qint64> sequenceId;
};

std::optional<qint64> optionalSequenceId(const gp::Message& message) {
    if (!hasField(message, "sequence_id")) return std::nullopt;
    const auto* f = message.GetDescriptor()->FindFieldByName("sequence_id");
    return message.GetReflection()->GetUInt32(message, f);
}

std::vector<Reference> referencesOf(const Domain& domain, const gp::Message& request) {
    std::vector<Reference> references;
    const auto* entries = request.GetDescriptor()->FindFieldByName(domain.requestEntries);
    const auto* reflection = request.GetReflection();
    for (int i = 0; entries && i < reflection->FieldSize(request, entries); ++i) {
        const gp::Message& entry = reflection->GetRepeatedMessage(request, entries, i);
        references.push_back({stringField(entry, domain.requestEntryId), optionalSequenceId(entry)});
    }
    return references;
}

bool flag(const gp::Message& message, const std::string& name) {
    const auto* f = message.GetDescriptor()->FindFieldByName(name);
    return f && f->cpp_type() == gp::FieldDescriptor::CPPTYPE_BOOL && message.GetReflection()->GetBool(message, f);
}

}  // namespace

json errorResult(int status, const QString& title, const QString& detail) {
    quillane::results::Result result;
    auto* error = result.mutable_error();
    error->set_status(status);
    error->set_title(title.toStdString());
    error->set_detail(detail.toStdString());
    return Proto3Json::write(result);
}

int EventChannel::sendFeedEntries(const QString& userId, const json& entries) {
    const QList<FeedEntry> feed = feed_.scripted(userId, entries, processingTime());
    const Domain& updates = *domainByKind(QStringLiteral("updates"));
    if (router_)
        for (const auto& entry : feed)
            router_->sendToUser(entry.userId, updates.kind + u':' + entry.userId, QString::fromStdString(updates.eventName()), entry.event);
    return int(feed.size());
}

QString processingTime() {
    const std::int64_t micros = kit::currentClock().nowMicros();
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(micros / 1000, QTimeZone::utc());
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1Z").arg(micros % 1000, 3, 10, QChar(u'0'));
}

bool EventChannel::maySee(const QString& kind, const QString& id, const QString& userId) {
    const Domain* domain = domainByKind(kind == QLatin1String("document") ? QStringLiteral("lists")
                                                                         : QStringLiteral("tasks"));
    return !store_.exists(*domain, id) || store_.hasAccess(*domain, id, userId);
}

ChannelReply EventChannel::join(PhoenixSession& session, const QString& kind, const json&) {
    if (auto fault = script_.takeJoinFault(kind, session.userId())) return ChannelReply::error(std::move(*fault));
    if (script_.takeJoinRefusal(kind + u':' + session.userId()))
        return ChannelReply::error(json{{"reason", "join refused by the test script"}});
    if (kind == QLatin1String(kCollaboratorsKind)) return ChannelReply::ok(collaborators(session.userId()));
    return ChannelReply::ok();
}

std::optional<ChannelReply> EventChannel::push(PhoenixSession& session, const QString& kind, const QString& event,
                                               const json& payload, std::function<void()>& afterReply) {
    script_.recordPush(kind + u':' + session.userId(), event, payload);
    const auto named = payload.is_object() ? payload.find("uuid") : payload.end();
    const QString resource = named != payload.end() && named->is_string() ? QString::fromStdString(named->get<std::string>()) : QString();
    const auto fault = script_.takeFault(kind, event, session.userId(), resource);
    if (fault && fault->action == PushFault::Action::errorStatus)
        return ChannelReply::error(errorResult(fault->status, fault->title, fault->detail));
    if (fault && fault->action == PushFault::Action::withhold) return std::nullopt;
    if (kind == QLatin1String(kDeltaDocumentsKind) && deltas_ && fault) {
        if (fault->action == PushFault::Action::reject) return deltas_->refuse(session, payload);
        // Done as usual, passed on to the others, and the reply lost.
        if (fault->action == PushFault::Action::applyWithhold) {
            deltas_->push(session, event, payload, afterReply);
            return std::nullopt;
        }
    }

    if (const Domain* domain = domainByKind(kind)) {
        if (event.toStdString() == domain->eventName()) {
            auto answer = pushEvent(session, *domain, payload, afterReply);
            // Stored and passed on like any event, and the reply lost: the pusher sends it again
            // under its ULID, which is answered as the event already stored.
            if (fault && fault->action == PushFault::Action::applyWithhold) return std::nullopt;
            return answer;
        }
        if (event.toStdString() == domain->requestName())
            return requestEvents(session, *domain, payload, fault, afterReply);
    }
    if (kind == QLatin1String(kDeltaDocumentsKind) && deltas_) return deltas_->push(session, event, payload, afterReply);
    if (kind == QLatin1String(kCollaboratorsKind) && event == QLatin1String(kRequestUpdates))
        return ChannelReply::ok(collaborators(session.userId()));
    return ChannelReply::error(errorResult(400, QStringLiteral("Unknown event"),
                                           QStringLiteral("no event \"%1\" on %2 topics").arg(event, kind)));
}

ChannelReply EventChannel::pushEvent(PhoenixSession& session, const Domain& domain, json payload,
                                     std::function<void()>& afterReply) {
    if (const auto context = payload.find(zyn::kPushContextKey); context != payload.end()) {
        const auto origin = context->is_object() ? context->find(zyn::kPushOriginKey) : context->end();
        if (!context->is_object() || (origin != context->end() && !origin->is_string()))
            return invalid(QStringLiteral("\"context\" must be an object with a text \"origin\""));
        payload.erase(context);
    }
    auto event = newMessage(domain.event);
    try {
        Proto3Json::merge(payload, *event, zyn::JsonReadMode::Lenient);
    } catch (const zyn::ProtoParseException& error) {
        return invalid(error.message());
    }
    const QString id = domain.idField.empty() ? QString() : stringField(*event, domain.idField);
    if (!domain.idField.empty() && id.isEmpty())
        return invalid(QStringLiteral("the event names no resource (%1)")
                           .arg(QString::fromStdString(domain.event->FindFieldByName(domain.idField)->json_name())));

    const QString userId = session.userId();
    const QString key = EventStore::resourceKey(domain, userId, id);
    const StoreOutcome outcome = store_.store(domain, userId, key, *event, processingTime());
    if (outcome.kind == StoreOutcome::Kind::forbidden)
        return ChannelReply::error(errorResult(403, QStringLiteral("Forbidden"),
                                               QStringLiteral("no access to %1").arg(id.isEmpty() ? key : id)));

    if (outcome.kind == StoreOutcome::Kind::notFound)
        return ChannelReply::error(errorResult(404, QStringLiteral("Not Found"), QStringLiteral("no list %1").arg(id)));
    if (outcome.kind == StoreOutcome::Kind::tokenRefused)
        return ChannelReply::error(errorResult(432, QStringLiteral("Invalid Token"),
                                               QStringLiteral("the share link of %1 has another token").arg(id)));
    if (outcome.kind == StoreOutcome::Kind::conflict)
        return ChannelReply::error(errorResult(409, QStringLiteral("Conflict"),
                                               QStringLiteral("the ULID belongs to another event")));

    quillane::results::Result result;
    result.mutable_success()->set_processed_at(outcome.event.processedAt.toStdString());
    result.mutable_success()->set_sequence_id(static_cast<quint32>(outcome.event.sequenceId));
    if (outcome.kind == StoreOutcome::Kind::stored) {
        const json stored = kit::parseJson(outcome.event.payload);
        const QString eventName = QString::fromStdString(domain.eventName());
        QPointer<PhoenixSession> origin(&session);
        json denied;
        if (domain.sendsAccessDenied && !outcome.revoked.isEmpty()) {
            // Users who lost access hear it outside any request (no refId), so they drop the resource.
            quillane::synchronizer::AccessDenied message;
            message.add_uuids(EventStore::resourceId(domain, key).toStdString());
            denied = Proto3Json::write(message);
        }
        // A contained list or task a user lost through this event (a sublist moved out of a
        // shared list, say) is denied to that user on its own domain's channel.
        std::vector<std::tuple<QString, QSet<QString>, json>> deniedChildren;
        for (const auto& child : outcome.lostChildren) {
            const Domain* childDomain = domainByKind(child.kind);
            if (!childDomain || !childDomain->sendsAccessDenied) continue;
            quillane::synchronizer::AccessDenied message;
            message.add_uuids(EventStore::resourceId(*childDomain, child.key).toStdString());
            deniedChildren.emplace_back(child.kind, child.users, Proto3Json::write(message));
        }
        // A list or task the event shows someone for the first time (shared with them or their
        // team, a sublist or task put into a list they see, a team's list when they join it) comes
        // with its rich-text body (a list's content, a task's notes), which they do not hold:
        // changes to it reach only those who could see it when they were made.
        std::vector<std::tuple<QString, int, QSet<QString>>> newBodies;
        const auto bodyType = [](const QString& kind) -> std::optional<int> {
            if (kind == QLatin1String(kListsKind)) return quillane::delta_documents::LIST;
            if (kind == QLatin1String(kTasksKind)) return quillane::delta_documents::TASK;
            return std::nullopt;
        };
        if (const auto type = bodyType(domain.kind); type && !outcome.gained.isEmpty())
            newBodies.emplace_back(EventStore::resourceId(domain, key), *type, outcome.gained);
        for (const auto& child : outcome.gainedChildren) {
            if (const auto type = bodyType(child.kind))
                newBodies.emplace_back(EventStore::resourceId(*domainByKind(child.kind), child.key), *type, child.users);
        }
        // Its tasks, sublists and files come with it too: each one's whole history, in order, on
        // its own domain's topic, as to a device that follows it from its first event. A later
        // event of theirs would otherwise be all such a user ever heard of them (a task added to
        // the list after the share), and what they held before the share would stay unknown
        // until the user's next full sync.
        std::vector<std::tuple<QString, std::string, QSet<QString>, std::vector<json>>> newHistories;
        for (const auto& child : outcome.gainedChildren) {
            const Domain* childDomain = domainByKind(child.kind);
            if (!childDomain || childDomain->perUser) continue;
            std::vector<json> history;
            for (const auto& stored : store_.eventsAfter(*childDomain, child.key, std::nullopt)) history.push_back(kit::parseJson(stored.payload));
            if (!history.empty()) newHistories.emplace_back(child.kind, childDomain->eventName(), child.users, std::move(history));
        }
        const QSet<QString> audience = outcome.recipients - outcome.revoked;
        const QList<FeedEntry> feed = feed_.entriesFor(domain, *event, userId, audience, outcome.event.processedAt);
        // Whoever can now see the resource for the first time, and everyone who could, may have
        // gained someone in their directory: each hears their directory again as "Updates".
        std::vector<std::pair<QString, json>> directories;
        if (!outcome.gained.isEmpty()) {
            for (const auto& user : audience) directories.emplace_back(user, collaborators(user));
        }
        // A new name or photo, or a deleted account, changes the directory of everyone the
        // account shares something with.
        if (domain.kind == QLatin1String("account")) {
            const auto* account = dynamic_cast<const quillane::account::Event*>(event.get());
            if (account && (account->has_profile_changed() || account->has_avatar_changed() || account->has_deleted())) {
                for (const auto& user : relatedUsers(userId)) directories.emplace_back(user, collaborators(user));
            }
        }
        // So does a renamed or deleted team, for its members.
        if (domain.kind == QLatin1String("teams")) {
            const auto* team = dynamic_cast<const quillane::teams::Event*>(event.get());
            if (team && (team->has_name_changed() || team->has_deleted() || team->has_permanently_deleted())) {
                for (const auto& user : store_.usersWithAccess(domain, key)) directories.emplace_back(user, collaborators(user));
            }
        }
        afterReply = [this, recipients = outcome.recipients, revoked = outcome.revoked, stored, denied, eventName, origin,
                      kind = domain.kind, feed, directories, deniedChildren, newBodies, newHistories] {
            for (const auto& [user, directory] : directories)
                router_->sendToUser(user, QLatin1String(kCollaboratorsKind) + u':' + user, QString::fromLatin1(kUpdates), directory);
            for (const auto& user : recipients)
                router_->sendToUser(user, kind + u':' + user, eventName, stored, origin.data());
            for (const auto& [childKind, childEventName, users, history] : newHistories) {
                for (const auto& user : users) {
                    for (const auto& childEvent : history)
                        router_->sendToUser(user, childKind + u':' + user, QString::fromStdString(childEventName), childEvent);
                }
            }
            const Domain& updates = *domainByKind(QStringLiteral("updates"));
            for (const auto& entry : feed)
                router_->sendToUser(entry.userId, updates.kind + u':' + entry.userId,
                                    QString::fromStdString(updates.eventName()), entry.event);
            if (deltas_) {
                for (const auto& [uuid, type, users] : newBodies) deltas_->sendStoredBody(uuid, type, users);
            }
            for (const auto& [childKind, users, message] : deniedChildren) {
                for (const auto& user : users)
                    router_->sendToUser(user, childKind + u':' + user, QString::fromLatin1(kAccessDenied), message);
            }
            if (denied.is_null()) return;
            for (const auto& user : revoked)
                router_->sendToUser(user, kind + u':' + user, QString::fromLatin1(kAccessDenied), denied);
        };
    }
    return ChannelReply::ok(Proto3Json::write(result));
}

ChannelReply EventChannel::requestEvents(PhoenixSession& session, const Domain& domain, const json& payload,
                                         const std::optional<PushFault>& stall, std::function<void()>& afterReply) {
    std::shared_ptr<gp::Message> request = newMessage(domain.request);
    try {
        Proto3Json::merge(payload, *request, zyn::JsonReadMode::Lenient);
    } catch (const zyn::ProtoParseException& error) {
        return invalid(error.message());
    }
    const std::string refId = newId().toStdString();
    quillane::synchronizer::RefReply reply;
    reply.set_ref_id(refId);
    // Answered at once: what the request asks for is read after the answer and sent batch by
    // batch as it is read, so that the answer to a first sync of many tasks does not wait for
    // every event. Nothing else runs in between, so the stream is what it was at the request.
    QPointer<PhoenixSession> target(&session);
    const int stallAfter = stall ? stall->batchesBeforeStall : -1;
    afterReply = [this, target, domain = &domain, request, refId, stallAfter] {
        if (target) streamEvents(*target, *domain, *request, refId, stallAfter);
    };
    return ChannelReply::ok(Proto3Json::write(reply));
}

void EventChannel::streamEvents(PhoenixSession& session, const Domain& domain, const gp::Message& request,
                                const std::string& refId, int stallAfter) {
    const QString userId = session.userId();
    std::vector<std::pair<QString, std::optional<qint64>>> wanted;  // resource key, after
    // The keys of `wanted`, so that an account of many resources is not searched once per key.
    QSet<QString> wantedKeys;
    QStringList denied;
    const auto isWanted = [&](const QString& key) { return wantedKeys.contains(key); };
    const auto want = [&](const QString& key, std::optional<qint64> after) {
        wanted.emplace_back(key, after);
        wantedKeys.insert(key);
    };
    // What the user may see, read once for the request rather than once per resource.
    const std::vector<QString> accessible = store_.accessibleResources(domain, userId);
    if (domain.requestEntries.empty()) {
        // One sequence id for the user's own aggregate (account, sidebar).
        for (const auto& key : accessible) want(key, optionalSequenceId(request));
    } else {
        const QSet<QString> mayRead(accessible.begin(), accessible.end());
        for (const auto& reference : referencesOf(domain, request)) {
            const QString key = EventStore::resourceKey(domain, userId, reference.id);
            if (reference.id.isEmpty() || isWanted(key)) continue;
            if (mayRead.contains(key)) want(key, reference.sequenceId);
            else if (store_.exists(domain, key)) denied.append(reference.id);
        }
        if (flag(request, "extend") || domain.perUser) {
            for (const auto& key : accessible)
                if (!isWanted(key)) want(key, std::nullopt);
        }
    }
    const QString topic = domain.kind + u':' + userId;
    // Boxes joined with "useSnapshot", and the account and teams while the control asks for it,
    // get each changed resource as one snapshot folded from its events instead of those events.
    const SnapshotReducer* reducer = snapshotReducer(domain.kind);
    const bool snapshots = reducer && (domain.kind == QLatin1String("boxes") ? session.joinPayload(topic).value(kUseSnapshot, false)
                                                                            : snapshotKinds_.contains(domain.kind));
    std::vector<StoredEvent> events;
    std::vector<std::string> boxSnapshots;
    std::string snapshotMember = reducer ? reducer->member : std::string("box_snapshot");
    // The sidebar asked for from the start gets one snapshot of the whole sidebar, a new
    // account's default when it has no events yet.
    const auto requestedAfter = optionalSequenceId(request);
    if (domain.kind == QLatin1String("sidebar") && (!requestedAfter || *requestedAfter == 0)) {
        wanted.clear();
        snapshotMember = "sidebar_snapshot";
        const QString key = EventStore::resourceKey(domain, userId, userId);
        boxSnapshots.push_back(Proto3Json::writeText(sidebarSnapshot(store_.eventsAfter(domain, key, std::nullopt))));
    }
    // The account asked for from the start gets one snapshot: the names given at sign-up as its
    // events since leave them, which is how a device first learns its own user (a new account
    // has no events yet). A deleted account keeps its events.
    if (domain.kind == QLatin1String("account") && (!requestedAfter || *requestedAfter == 0)) {
        const QString key = EventStore::resourceKey(domain, userId, QString());
        const auto account = accounts_.byId(userId);
        if (auto folded = accountSnapshot(account ? account->firstName : std::nullopt, account ? account->lastName : std::nullopt,
                                          store_.eventsAfter(domain, key, std::nullopt))) {
            wanted.clear();
            boxSnapshots.push_back(folded->dump());
        }
    }
    if (snapshots) {
        for (const auto& [key, after] : wanted) {
            auto more = store_.eventsAfter(domain, key, after);
            if (!more.empty()) {
                // A resource the reducer cannot tell as a snapshot (a deleted one) keeps its events.
                // Asked for from the start (a first sync), the events read are all it has.
                const bool whole = after.value_or(0) == 0;
                if (auto folded = reducer->fold(whole ? more : store_.eventsAfter(domain, key, std::nullopt))) {
                    boxSnapshots.push_back(std::move(*folded));
                    continue;
                }
            }
            events.insert(events.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
    }

    const MissingEventsStream stream{topic, refId, std::move(boxSnapshots), denied, batchSize_, stallAfter,
                                     domain.streamMember, domain.sendsAccessDenied, snapshotMember};
    if (snapshots) {
        stream.send(session, [&events](const MissingEventsStream::EventSink& each) {
            for (auto& event : events)
                if (!each(std::move(event))) return;
        });
    } else {
        // The events go out as they are read, not after the last of them.
        stream.send(session, [&](const MissingEventsStream::EventSink& each) { store_.forEachEventAfter(domain, wanted, each); });
    }
}

void EventChannel::setSnapshots(const QString& kind, bool enabled) {
    if (enabled) snapshotKinds_.insert(kind);
    else snapshotKinds_.remove(kind);
}

bool EventChannel::foldsOnRequest(const QString& kind) {
    return kind == QLatin1String("account") || kind == QLatin1String("teams");
}

QStringList EventChannel::relatedUsers(const QString& userId) {
    QSet<QString> related = store_.usersSharingWith(
        {QStringLiteral("tasks"), QStringLiteral("lists"), QStringLiteral("teams"), QStringLiteral("attachments")}, userId);
    related.remove(userId);
    QStringList sorted(related.begin(), related.end());
    sorted.sort();
    return sorted;
}

json EventChannel::collaborators(const QString& userId) {
    quillane::collaborators::Updates updates;
    const Domain& accountDomain = *domainByKind(QStringLiteral("account"));
    for (const auto& id : relatedUsers(userId)) {
        const auto account = accounts_.byId(id);
        auto* collaborator = updates.add_collaborators();
        collaborator->set_uuid(id.toStdString());
        if (!account) continue;
        collaborator->set_email(account->email.toStdString());
        if (account->firstName) collaborator->set_first_name(account->firstName->toStdString());
        if (account->lastName) collaborator->set_last_name(account->lastName->toStdString());
        collaborator->set_status(account->status == QLatin1String("pending") ? quillane::collaborators::PENDING
                                                                             : quillane::collaborators::ACTIVE);
        // The person's own account events since sign-up: new names, a new photo, a deletion.
        for (const auto& stored : store_.eventsAfter(accountDomain, EventStore::resourceKey(accountDomain, id, QString()), std::nullopt)) {
            quillane::account::Event event;
            Proto3Json::mergeText(stored.payload, event, zyn::JsonReadMode::Lenient);
            if (event.has_profile_changed()) {
                if (event.profile_changed().has_first_name()) collaborator->set_first_name(event.profile_changed().first_name());
                if (event.profile_changed().has_last_name()) collaborator->set_last_name(event.profile_changed().last_name());
            } else if (event.has_avatar_changed()) {
                if (event.avatar_changed().has_photo_url()) collaborator->set_photo_url(event.avatar_changed().photo_url());
                else collaborator->clear_photo_url();
            } else if (event.has_deleted()) {
                collaborator->set_status(quillane::collaborators::DELETED);
            }
        }
    }
    const QSet<QString> teamIds = store_.teamsOf(userId);
    QStringList teams(teamIds.begin(), teamIds.end());
    teams.sort();
    const Domain& teamsDomain = *domainByKind(QStringLiteral("teams"));
    for (const auto& id : teams) {
        auto* team = updates.add_teams();
        team->set_uuid(id.toStdString());
        team->set_status(quillane::collaborators::Updates_Team::ACTIVE);
        // The name and a deletion as the team's events left them.
        for (const auto& stored : store_.eventsAfter(teamsDomain, id, std::nullopt)) {
            quillane::teams::Event event;
            Proto3Json::mergeText(stored.payload, event, zyn::JsonReadMode::Lenient);
            if (event.has_created() && event.created().has_name()) {
                team->set_name(event.created().name());
            } else if (event.has_name_changed() && event.name_changed().has_name()) {
                team->set_name(event.name_changed().name());
            } else if (event.has_deleted() || event.has_permanently_deleted()) {
                team->set_status(quillane::collaborators::Updates_Team::DELETED);
            }
        }
    }
    return Proto3Json::write(updates);
}

}  // namespace devserver
