/*
 * Turns an HTTP request under the control prefix into one change to, or one reading of, the
 * running server. The request passes the prefix, key, method and body checks in that order, and
 * then a chain of name comparisons picks the branch that answers it. Each branch reads its
 * arguments leniently, checks them, and hands the work to the collaborator that owns the state:
 * the script, the router, the event channel, the accounts, the REST side or one of the optional
 * parts. Nothing is kept here between requests except the key and the references to those
 * collaborators. The optional parts are pointers that start null and must be set before their
 * commands can do their work.
 */
#include "devserver/control_api.h"

#include "devserver/account_store.h"
#include "devserver/channel_router.h"
#include "devserver/control_script.h"
#include "devserver/delta_document_channel.h"
#include "devserver/event_channel.h"
#include "devserver/json_limits.h"
#include "devserver/make_writer.h"
#include "devserver/meeting_stand_in.h"
#include "devserver/talk_stand_in.h"
#include "devserver/rest_api.h"
#include "devserver/upload_api.h"

#include <QCryptographicHash>

#include <algorithm>
#include <stdexcept>
#include <cstring>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;

// A missing key and a value of another type both come back as an empty text, so a caller's
// isEmpty() test covers both. With {"topic": 5}, the topic reads as empty and a command that
// requires one answers 400.
QString textOf(const json& body, const char* key) {
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Falls back for a missing key and also for anything that is not a JSON integer: with a fallback
// of 1, both "3" (a text) and 2.0 (a float) give 1. Callers choose a fallback outside the valid
// range when the argument is required.
int intOf(const json& body, const char* key, int fallback) {
    const auto found = body.find(key);
    return found != body.end() && found->is_number_integer() ? found->get<int>() : fallback;
}

// Names are matched exactly, case included, and an unknown one gives nothing, which the caller
// turns into a 400. "refuse-join" is absent because it becomes a count per topic in the script and
// not a PushFault.
std::optional<PushFault::Action> actionOf(const QString& name) {
    if (name == QLatin1String("error")) return PushFault::Action::errorStatus;
    if (name == QLatin1String("withhold")) return PushFault::Action::withhold;
    if (name == QLatin1String("stall")) return PushFault::Action::stall;
    if (name == QLatin1String("reject")) return PushFault::Action::reject;
    if (name == QLatin1String("apply-withhold")) return PushFault::Action::applyWithhold;
    return std::nullopt;
}

}  // namespace

// The order of the checks decides which refusal a request gets. A GET without the key is answered
// 403 and not 405, and the body is not parsed until both key and method have passed.
std::optional<HttpResponse> ControlApi::handle(const HttpRequest& request) {
    if (!request.path.startsWith(QLatin1String(kControlPathPrefix))) return std::nullopt;
    // Hashing both sides first makes the comparison independent of where they differ.
    const auto digest = [](const QByteArray& text) { return QCryptographicHash::hash(text, QCryptographicHash::Sha256); };
    // An empty key_ refuses every request under the prefix, whatever the header holds. Without
    // that test a request whose header is empty would match an empty key.
    if (key_.isEmpty() || digest(request.header(kControlKeyHeader)) != digest(key_))
        return HttpResponse::error(403, QStringLiteral("missing or wrong X-Control-Key"));
    if (request.method != "POST") return HttpResponse::error(405, QStringLiteral("control commands are POSTed"));
    // An empty body stands for an empty object, so commands without arguments, such as "reset",
    // can be posted bare.
    json body = request.body.isEmpty()
                    ? json::object()
                    : parseBoundedJson(request.body);
    // The parse result is tested for the discarded state, nlohmann's mark for text that did not
    // parse. Arrays and plain values are refused too, because the branches look keys up with
    // find() and value(), which need an object.
    if (body.is_discarded() || !body.is_object())
        return HttpResponse::error(400, QStringLiteral("the body must be a JSON object"));
    // What follows the prefix is the command name: "/_control/drop" gives "drop". Nothing is split
    // off, so a further slash stays part of the name and ends in the 404.
    return command(request.path.mid(static_cast<qsizetype>(std::strlen(kControlPathPrefix))), body);
}

// Runs one command. Every branch returns, so the first match answers, and a name that matches none
// reaches the 404 at the end. The "make-", "talk-", "meeting-" and "voice-" conditions also test
// their pointer, so those commands are unknown while the part is not set. The upload and delta
// commands are recognised regardless and answer with their own error.
HttpResponse ControlApi::command(const QString& name, const json& body) {
    // Must stand before the general "fault" branch: actionOf does not know "refuse-join", so that
    // branch would answer 400. Counts add up in the script, so asking for 1 and then 2 refusals of
    // a topic leaves 3.
    if (name == QLatin1String("fault") && textOf(body, "action") == QLatin1String("refuse-join")) {
        const QString topic = textOf(body, "topic");
        const int count = intOf(body, "count", 1);
        if (topic.isEmpty() || count < 1) return HttpResponse::error(400, QStringLiteral("\"topic\" is required and \"count\" at least 1"));
        script_.refuseJoins(topic, count);
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("pushes"))
        return HttpResponse::json(200, json{{"pushes", script_.pushes(textOf(body, "topic"), body.value("clear", false))}});
    if (name == QLatin1String("fault")) {
        const auto action = actionOf(textOf(body, "action"));
        if (!action) return HttpResponse::error(400, QStringLiteral("\"action\" must be error, withhold, stall or refuse-join"));
        // Matching fields left out of the body stay empty, and takeFault reads empty as "matches
        // everything". A body with just {"action": "withhold"} therefore applies to the next push
        // of any user, topic and event.
        PushFault fault;
        fault.action = *action;
        fault.topicKind = textOf(body, "kind");
        fault.event = textOf(body, "event");
        fault.userId = textOf(body, "userId");
        fault.resource = textOf(body, "uuid");
        fault.status = intOf(body, "status", 500);
        fault.title = textOf(body, "title");
        fault.detail = textOf(body, "detail");
        fault.remaining = intOf(body, "count", 1);
        fault.batchesBeforeStall = intOf(body, "batchesBeforeStall", 0);
        // A count below 1 has to be refused here because takeFault lowers the count after it has
        // matched: a fault stored with 0 would still be applied once.
        if (fault.status < 100 || fault.status > 599 || fault.remaining < 1)
            return HttpResponse::error(400, QStringLiteral("\"status\" must be 100 to 599 and \"count\" at least 1"));
        script_.addFault(fault);
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("join-fault")) {
        const QString kind = textOf(body, "kind");
        const auto payload = body.find("payload");
        // The end() test comes before payload is dereferenced, and the same order is kept wherever
        // an iterator from find() is used. The kind is required because takeJoinFault compares it
        // exactly and has no wildcard for it, while an empty user id matches everyone.
        if (kind.isEmpty() || payload == body.end() || !payload->is_object())
            return HttpResponse::error(400, QStringLiteral("\"kind\" and an object \"payload\" are required"));
        script_.addJoinFault(kind, textOf(body, "userId"), *payload);
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("refuse-connects")) {
        // Sets the number of refusals and does not add to it, so a later command replaces an
        // earlier one. A count of 0 or less cancels what was left, since takeRefusal treats it as
        // none.
        script_.refuseConnects(intOf(body, "count", 1));
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("drop")) return HttpResponse::json(200, json{{"dropped", router_.dropSessions(textOf(body, "userId"))}});
    if (name == QLatin1String("channel-error")) {
        const QString topic = textOf(body, "topic");
        if (topic.isEmpty()) return HttpResponse::error(400, QStringLiteral("\"topic\" is required"));
        return HttpResponse::json(200, json{{"failed", router_.failChannels(topic, textOf(body, "userId"))}});
    }
    if (name == QLatin1String("broadcast")) {
        const QString topic = textOf(body, "topic");
        const QString event = textOf(body, "event");
        const auto payload = body.find("payload");
        if (topic.isEmpty() || event.isEmpty() || payload == body.end() || !payload->is_object())
            return HttpResponse::error(400, QStringLiteral("\"topic\", \"event\" and an object \"payload\" are required"));
        return HttpResponse::json(200, json{{"reached", router_.broadcast(topic, event, *payload)}});
    }
    if (name == QLatin1String("feed-entries")) {
        const QString userId = textOf(body, "userId");
        const auto entries = body.find("entries");
        if (userId.isEmpty() || entries == body.end() || !entries->is_array())
            return HttpResponse::error(400, QStringLiteral("\"userId\" and an array \"entries\" are required"));
        try {
            // Bad entries are reported by an std::invalid_argument, whose text becomes the 400
            // reply. Other exception types are not caught here.
            return HttpResponse::json(200, json{{"sent", channel_.sendFeedEntries(userId, *entries)}});
        } catch (const std::invalid_argument& refused) {
            return HttpResponse::error(400, QString::fromUtf8(refused.what()));
        }
    }
    if (name == QLatin1String("monitor")) {
        // Only the fields given: a client reads a missing one as its default.
        json update = json::object();
        if (const auto version = body.find("app_required_version"); version != body.end() && version->is_string())
            update["app_required_version"] = *version;
        if (const auto maintenance = body.find("maintenance_mode"); maintenance != body.end() && maintenance->is_boolean())
            update["maintenance_mode"] = *maintenance;
        // Stored before it is broadcast, so monitorUpdate() already returns the new state while
        // the message goes out. The object replaces the old one whole: a field left out of the
        // body is also gone from the stored update, including the defaults it starts with. An
        // empty body thus stores and sends {}.
        script_.setMonitorUpdate(update);
        return HttpResponse::json(200, json{{"reached", router_.broadcast(QStringLiteral("monitor"), QStringLiteral("update"), update)}});
    }
    if (name == QLatin1String("favicon")) {
        // Lowercased before it is stored, so "Example.COM" and "example.com" set the same domain's
        // entry. The URL is kept as given.
        const QString domain = textOf(body, "domain").toLower();
        const QString url = textOf(body, "url");
        if (domain.isEmpty() || url.isEmpty()) return HttpResponse::error(400, QStringLiteral("\"domain\" and \"url\" are required"));
        accounts_.setFavicon(domain, url);
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("snapshots")) {
        const QString kind = textOf(body, "kind");
        const auto enabled = body.find("enabled");
        // "enabled" has no default: leaving it out is an error, so a misspelt key cannot silently
        // switch snapshots on or off.
        if (!EventChannel::foldsOnRequest(kind) || enabled == body.end() || !enabled->is_boolean())
            return HttpResponse::error(400, QStringLiteral("\"kind\" must be account or teams and \"enabled\" a boolean"));
        channel_.setSnapshots(kind, enabled->get<bool>());
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("batch-size")) {
        // The fallback of 0 fails the next check, which makes a missing or non-integer size an
        // error instead of a default.
        const int size = intOf(body, "size", 0);
        if (size < 1) return HttpResponse::error(400, QStringLiteral("\"size\" must be at least 1"));
        channel_.setBatchSize(size);
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("rest-fault")) {
        RestApi::Fault fault;
        fault.method = textOf(body, "method").toLatin1();
        fault.path = textOf(body, "path");
        fault.status = intOf(body, "status", 500);
        fault.message = textOf(body, "message");
        fault.remaining = intOf(body, "count", 1);
        // Without a text "body" the field keeps the default that Fault gives it. The content is
        // taken as raw bytes and need not be JSON, so a test can script a malformed reply.
        if (const auto text = body.find("body"); text != body.end() && text->is_string())
            fault.body = QByteArray::fromStdString(text->get<std::string>());
        fault.action = textOf(body, "action");
        fault.bytes = intOf(body, "bytes", 0);
        fault.bytesPerSecond = intOf(body, "bytesPerSecond", 0);
        // The two actions with a number need it positive, and a missing number reads as 0. So
        // {"action": "drop-after"} alone is refused, while adding "bytes": 100 is accepted. An
        // empty action is valid and leaves the status and message to describe the fault.
        const bool knownAction = fault.action.isEmpty() || fault.action == QLatin1String("stall") ||
                                 (fault.action == QLatin1String("drop-after") && fault.bytes > 0) ||
                                 (fault.action == QLatin1String("slow-read") && fault.bytesPerSecond > 0);
        if (!knownAction)
            return HttpResponse::error(400, QStringLiteral("\"action\" must be \"drop-after\" with \"bytes\", \"stall\" or \"slow-read\" with \"bytesPerSecond\""));
        if (!fault.path.startsWith(u'/') || fault.status < 100 || fault.status > 599 || fault.remaining < 1)
            return HttpResponse::error(400, QStringLiteral("\"path\" must start with \"/\", \"status\" be 100 to 599 and \"count\" at least 1"));
        // Filled in after the status has passed its range check, so a fault with 503 and no
        // message says "scripted status 503".
        if (fault.message.isEmpty()) fault.message = QStringLiteral("scripted status %1").arg(fault.status);
        rest_.addFault(std::move(fault));
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("remote-config")) {
        // Values are the texts "true" and "false", as the remote configuration serves them.
        const auto entries = body.find("entries");
        if (entries == body.end() || !entries->is_object())
            return HttpResponse::error(400, QStringLiteral("an object \"entries\" is required"));
        // Built apart from the live configuration and handed over once every entry has passed. A
        // bad value in the last entry therefore leaves the earlier configuration in place.
        json served = json::object();
        for (const auto& [key, value] : entries->items()) {
            // Both JSON booleans and the two texts are accepted and end up as the same text: true
            // and "true" are each served as "true". Any other value, such as 1 or "yes", refuses
            // the whole command.
            if (value.is_boolean()) {
                served[key] = value.get<bool>() ? "true" : "false";
            } else if (value == "true" || value == "false") {
                served[key] = value;
            } else {
                return HttpResponse::error(400, QStringLiteral("\"entries\" values must be true or false"));
            }
        }
        rest_.setRemoteConfig(std::move(served));
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("upload")) {
        // With no upload store set, the lookup counts as finding nothing, so the answer is the
        // same 404 as for an unknown id.
        const auto record = uploads_ ? uploads_->lastUpload(textOf(body, "id")) : std::nullopt;
        if (!record) return HttpResponse::error(404, QStringLiteral("no upload to \"%1\"").arg(textOf(body, "id")));
        return HttpResponse::json(200, *record);
    }
    if (name == QLatin1String("allow-list")) {
        const auto emails = body.find("emails");
        // A missing or null list removes the allow list altogether. That differs from an empty
        // array, which goes on to install a list with no addresses in it.
        if (emails == body.end() || emails->is_null()) {
            rest_.setSignInAllowList(std::nullopt);
            return HttpResponse::json(200, json::object());
        }
        if (!emails->is_array()) return HttpResponse::error(400, QStringLiteral("\"emails\" must be a list of addresses or null"));
        QSet<QString> allowed;
        for (const auto& email : *emails) {
            if (!email.is_string()) return HttpResponse::error(400, QStringLiteral("\"emails\" must be a list of addresses or null"));
            // Addresses go through the same normalizedEmail as "disable-user", so both commands
            // use one spelling. Two entries that normalize alike become one in the set.
            allowed.insert(normalizedEmail(QString::fromStdString(email.get<std::string>())));
        }
        rest_.setSignInAllowList(std::move(allowed));
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("disable-user")) {
        const QString email = normalizedEmail(textOf(body, "email"));
        if (email.isEmpty()) return HttpResponse::error(400, QStringLiteral("\"email\" is required"));
        rest_.disableUser(email);
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("account-redirect")) {
        const auto path = body.find("path");
        if (path != body.end() && !path->is_null() && !path->is_string())
            return HttpResponse::error(400, QStringLiteral("\"path\" must be a text or null"));
        // Missing and null both clear the redirect. An empty text is not the same: it is passed on
        // as a value.
        rest_.setAccountRedirect(path == body.end() || path->is_null() ? std::nullopt
                                                                       : std::optional<QString>(QString::fromStdString(path->get<std::string>())));
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("delta-state")) {
        const QString uuid = textOf(body, "uuid");
        // The missing document channel shares the 400 of a missing uuid, and the pointer is tested
        // before the call that needs it.
        if (uuid.isEmpty() || !deltas_) return HttpResponse::error(400, QStringLiteral("\"uuid\" is required"));
        return HttpResponse::json(200, deltas_->state(uuid, intOf(body, "type", 0)));
    }
    if (name == QLatin1String("delta-read-model")) {
        const QString uuid = textOf(body, "uuid");
        const QString userId = textOf(body, "userId");
        if (uuid.isEmpty() || userId.isEmpty() || !deltas_) return HttpResponse::error(400, QStringLiteral("\"uuid\" and \"userId\" are required"));
        return HttpResponse::json(200, json{{"reached", deltas_->sendReadModel(uuid, intOf(body, "type", 0), userId)}});
    }
    if (name == QLatin1String("delta-refusals")) {
        if (!deltas_) return HttpResponse::error(400, QStringLiteral("no rich-text documents here"));
        return HttpResponse::json(200, json{{"refusals", deltas_->refusals()}});
    }
    if (name == QLatin1String("drop-broadcasts")) {
        const QString kind = textOf(body, "kind");
        const int count = intOf(body, "count", 1);
        // The kind must be one of the user topic kinds because takeBroadcastDrop compares it
        // exactly, so an empty or unknown one would match no user message. An empty user id is
        // allowed and matches every user.
        if (!userTopicKinds().contains(kind) || count < 1)
            return HttpResponse::error(400, QStringLiteral("\"kind\" must be a user topic kind and \"count\" at least 1"));
        script_.dropBroadcasts(kind, textOf(body, "userId"), count);
        return HttpResponse::json(200, json::object());
    }
    if (name == QLatin1String("make-script") && makeWriter_) {
        MakeWriter::Script script;
        const auto frames = body.find("frames");
        if (frames == body.end() || !frames->is_array()) return HttpResponse::error(422, QStringLiteral("\"frames\" must be an array"));
        // The frames are copied into a local script, so a bad frame or a bad "end" returns before
        // setNextScript and leaves any script set earlier alone.
        for (const json& item : *frames) {
            if (!item.is_object()) return HttpResponse::error(422, QStringLiteral("every frame must be an object"));
            script.frames.push_back(item);
        }
        // Out-of-range intervals are pulled to the nearest bound and not refused: -5 becomes 0,
        // 90000 becomes 60000, and a missing value is 20.
        script.intervalMs = std::clamp(intOf(body, "intervalMs", 20), 0, 60'000);
        const QString end = textOf(body, "end");
        if (end == QLatin1String("close")) script.end = MakeWriter::End::close;
        else if (end == QLatin1String("stall")) script.end = MakeWriter::End::stall;
        else if (end.isEmpty() || end == QLatin1String("done")) script.end = MakeWriter::End::done;
        else return HttpResponse::error(422, QStringLiteral("\"end\" must be \"done\", \"close\" or \"stall\""));
        makeWriter_->setNextScript(std::move(script));
        return HttpResponse::json(200, json{{"scripted", true}});
    }
    if (name == QLatin1String("talk-script") && talk_) {
        try {
            // parseScript runs before setNextScript is entered, so a script it refuses with
            // std::invalid_argument changes nothing and its text becomes the 422 reply.
            talk_->setNextScript(TalkStandIn::parseScript(body));
        } catch (const std::invalid_argument& e) {
            return HttpResponse::error(422, QString::fromUtf8(e.what()));
        }
        return HttpResponse::json(200, json{{"scripted", true}});
    }
    if (name == QLatin1String("meeting-script") && meetings_) {
        try {
            meetings_->setNextScript(MeetingStandIn::parseScript(body));
        } catch (const std::invalid_argument& e) {
            return HttpResponse::error(422, QString::fromUtf8(e.what()));
        }
        return HttpResponse::json(200, json{{"scripted", true}});
    }
    if (name == QLatin1String("meeting-log") && meetings_)
        return HttpResponse::json(200, json{{"connections", meetings_->log(body.value("clear", false))}});
    if (name == QLatin1String("voice-log") && talk_)
        return HttpResponse::json(200, json{{"connections", talk_->log(body.value("clear", false))}});
    if (name == QLatin1String("make-log") && makeWriter_)
        return HttpResponse::json(200, json{{"frames", makeWriter_->log(body.value("clear", false))}});
    if (name == QLatin1String("socket-log")) return HttpResponse::json(200, json{{"entries", router_.socketLog(body.value("clear", false))}});
    if (name == QLatin1String("requests")) return HttpResponse::json(200, json{{"requests", rest_.receivedRequests(body.value("clear", false))}});
    if (name == QLatin1String("reset")) {
        // The script's reset also puts the monitor update back to its defaults and keeps the
        // recorded pushes. Nothing is called on the event channel here, so a batch size or
        // snapshot setting made by an earlier command has to be set back by its own command.
        script_.reset();
        rest_.clearFaults();
        return HttpResponse::json(200, json::object());
    }
    return HttpResponse::error(404, QStringLiteral("no control command \"%1\"").arg(name));
}

}  // namespace devserver
