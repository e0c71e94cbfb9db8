#pragma once

#include "devserver/channel_router.h"
#include "devserver/control_script.h"
#include "devserver/domain.h"
#include "devserver/feed_generator.h"
#include "kit/json/json.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace devserver {

class AccountStore;
class DeltaDocumentChannel;
class EventStore;
class PhoenixSession;

// What the user topics do: event pushes into the store with their replies and broadcasts, the
// missing-events requests and their streams, the collaborators records and the monitor state.
class EventChannel {
public:
    EventChannel(EventStore& store, AccountStore& accounts, ControlScript& script)
        : store_(store), accounts_(accounts), script_(script), feed_(store) {}

    void setRouter(ChannelRouter* router) { router_ = router; }
    // Stores the scripted feed entries (FeedGenerator::scripted) in the user's feed and sends
    // each as "Event" on "updates:<user>"; the number sent.
    int sendFeedEntries(const QString& userId, const nlohmann::ordered_json& entries);
    // The handler of the "delta-documents" topics' pushes.
    void setDeltaDocuments(DeltaDocumentChannel* deltas) { deltas_ = deltas; }
    // Events per "Batch" message of a missing-events stream.
    void setBatchSize(int size) { batchSize_ = size; }
    // Whether missing-events answers of the domain ("account" or "teams") carry one folded
    // "StreamSnapshot" per resource instead of its events.
    void setSnapshots(const QString& kind, bool enabled);
    static bool foldsOnRequest(const QString& kind);

    // The current monitor update, unless the test script refuses the join of "monitor".
    ChannelReply monitorJoin() {
        if (script_.takeJoinRefusal(QStringLiteral("monitor"))) return ChannelReply::error(nlohmann::ordered_json{{"reason", "join refused by the test script"}});
        return ChannelReply::ok(script_.monitorUpdate());
    }
    // Whether the user may join "document:<id>" or "task:<id>": every user may while the server
    // knows nothing of the resource, else those it is shared with.
    bool maySee(const QString& kind, const QString& id, const QString& userId);
    ChannelReply join(PhoenixSession& session, const QString& kind, const nlohmann::ordered_json& payload);
    std::optional<ChannelReply> push(PhoenixSession& session, const QString& kind, const QString& event,
                                     const nlohmann::ordered_json& payload, std::function<void()>& afterReply);

private:
    ChannelReply pushEvent(PhoenixSession& session, const Domain& domain, nlohmann::ordered_json payload,
                           std::function<void()>& afterReply);
    ChannelReply requestEvents(PhoenixSession& session, const Domain& domain, const nlohmann::ordered_json& payload,
                               const std::optional<PushFault>& stall, std::function<void()>& afterReply);
    // What a missing-events request asks for, sent after its answer as its stream.
    void streamEvents(PhoenixSession& session, const Domain& domain, const google::protobuf::Message& request,
                      const std::string& refId, int stallAfter);
    nlohmann::ordered_json collaborators(const QString& userId);
    // Everyone else who can reach a task, list, team or attachment the user can reach, by id.
    QStringList relatedUsers(const QString& userId);

    EventStore& store_;
    AccountStore& accounts_;
    ControlScript& script_;
    FeedGenerator feed_;
    ChannelRouter* router_ = nullptr;
    DeltaDocumentChannel* deltas_ = nullptr;
    int batchSize_ = 100;
    QSet<QString> snapshotKinds_;
};

// The error reply payload of a push: the proto3 JSON of a Result carrying the error.
nlohmann::ordered_json errorResult(int status, const QString& title, const QString& detail);
// The server's processing time of now, ISO 8601 UTC with microseconds.
QString processingTime();

}  // namespace devserver
