#pragma once

#include "devserver/channel_router.h"
#include "kit/json/json.h"
#include "kit/sql/sql_database.h"

#include <QString>

#include <functional>

namespace quillane::delta_documents {
class Update;
class ReadModel;
}

namespace devserver {

class EventStore;
class PhoenixSession;

// The "delta-documents:<user id>" topic: the rich-text content of lists and task descriptions as
// versioned changes. The server keeps every change and the content it leads to: a change pushed
// against the current version is applied and passed on to everyone else who may see the list or
// task; one against an older version is first rebased past the changes stored since (they win
// ties). A change for a version the server does not have yet, or one that does not fit the
// content, is rejected with the current content, which the client adopts.
class DeltaDocumentChannel {
public:
    DeltaDocumentChannel(kit::SqlDatabase& db, EventStore& events) : db_(db), events_(events) {}
    void setRouter(ChannelRouter* router) { router_ = router; }

    ChannelReply push(PhoenixSession& session, const QString& event, const nlohmann::ordered_json& payload,
                      std::function<void()>& afterReply);
    // A scripted refusal of the "Update" in `payload`: the error reply with the current content,
    // as for a change that does not fit; nothing is stored.
    ChannelReply refuse(PhoenixSession& session, const nlohmann::ordered_json& payload);
    // {"version", "contents": the content as delta operations} of a document (type 0 a list, 1 a
    // task); version 0 and no operations for one the server does not have.
    nlohmann::ordered_json state(const QString& uuid, int type);
    // Sends the document's current content as "ReadModel" to the user's sessions on their
    // delta-documents topic; how many it reached (none when the user may not see it).
    int sendReadModel(const QString& uuid, int type, const QString& userId);
    // Sends the body of the list or task (`type`: LIST or TASK) as "ReadModel" to each of the
    // users' delta-documents topics, if the server holds one: for users who have just been given
    // the list or task. The users' access is the caller's to check.
    void sendStoredBody(const QString& uuid, int type, const QSet<QString>& users);
    // The refusals sent so far, oldest first: {"errorId", "uuid", "type", "reason", "version"}.
    const nlohmann::ordered_json& refusals() const { return refusals_; }

private:
    ChannelReply update(PhoenixSession& session, const nlohmann::ordered_json& payload, std::function<void()>& afterReply);
    // Rebases `change` past the stored changes from its version on and sets it to
    // `currentVersion`; false when the change does not fit them.
    bool rebase(quillane::delta_documents::Update& change, const QString& uuid, const QString& type, std::int64_t currentVersion);
    quillane::delta_documents::ReadModel currentState(const QString& uuid, int type);
    ChannelReply refusal(const quillane::delta_documents::ReadModel& state, const char* reason);
    ChannelReply rangeHistory(PhoenixSession& session, const nlohmann::ordered_json& payload);
    ChannelReply startSyncStream(PhoenixSession& session, const nlohmann::ordered_json& payload,
                                 std::function<void()>& afterReply);
    // Whether the user may see the list or task the document belongs to (anyone may while the
    // server knows nothing of it).
    bool maySee(const QString& uuid, int type, const QString& userId);
    QSet<QString> readers(const QString& uuid, int type, const QString& userId);

    kit::SqlDatabase& db_;
    EventStore& events_;
    ChannelRouter* router_ = nullptr;
    nlohmann::ordered_json refusals_ = nlohmann::ordered_json::array();
};

// Microseconds since the epoch of an ISO 8601 UTC text ("2024-05-01T10:00:00.123456Z"); nothing
// for text that is not one.
std::optional<std::int64_t> isoMicros(const QString& text);

}  // namespace devserver
