#pragma once

#include "devserver/http_message.h"

#include <QByteArray>

#include <optional>

namespace devserver {

class AccountStore;
class ChannelRouter;
class ControlScript;
class DeltaDocumentChannel;
class EventChannel;
class MakeWriter;
class MeetingStandIn;
class TalkStandIn;
class RestApi;
class UploadApi;

inline constexpr char kControlPathPrefix[] = "/_control/";
inline constexpr char kControlKeyHeader[] = "x-control-key";
inline constexpr char kControlKeyFile[] = "control-key";

// The endpoint through which tests script the server: POST /_control/<command> with a JSON body
// and the header "X-Control-Key" holding the key in DIR/control-key. Requests without the right
// key are refused.
class ControlApi {
public:
    ControlApi(QByteArray key, ControlScript& script, ChannelRouter& router, EventChannel& channel,
               AccountStore& accounts, RestApi& rest)
        : key_(std::move(key)), script_(script), router_(router), channel_(channel), accounts_(accounts), rest_(rest) {}

    // Handles a request under the control prefix, or nothing for any other path.
    std::optional<HttpResponse> handle(const HttpRequest& request);
    // Where the "upload" command finds the kept upload bodies.
    void setUploads(const UploadApi* uploads) { uploads_ = uploads; }
    // Where "delta-state" reads a rich-text document.
    void setDeltaDocuments(DeltaDocumentChannel* deltas) { deltas_ = deltas; }
    // What "make-script" and "make-log" script and read.
    void setMakeWriter(MakeWriter* writer) { makeWriter_ = writer; }
    // What "talk-script" and "voice-log" script and read.
    void setTalk(TalkStandIn* talk) { talk_ = talk; }
    // What "meeting-script" and "meeting-log" script and read.
    void setMeetings(MeetingStandIn* meetings) { meetings_ = meetings; }

private:
    HttpResponse command(const QString& name, const nlohmann::ordered_json& body);

    QByteArray key_;
    ControlScript& script_;
    ChannelRouter& router_;
    EventChannel& channel_;
    AccountStore& accounts_;
    RestApi& rest_;
    const UploadApi* uploads_ = nullptr;
    DeltaDocumentChannel* deltas_ = nullptr;
    MakeWriter* makeWriter_ = nullptr;
    TalkStandIn* talk_ = nullptr;
    MeetingStandIn* meetings_ = nullptr;
};

}  // namespace devserver
