/*
 * Plays the host between a helper engine and its window engines: it answers their calls on the
 * host channels and passes each payload on by calling the other engine's channel. A window first
 * gets an id from "init", then needs a registered server for "connect", and may send only while
 * its id is in connected_. Forwarded calls are detached, so a sender's answer means that the
 * payload was passed on, not that it was handled. Tests change the shared state to play crashes,
 * refusals and races.
 */
#include "ui/quillane/ipc/tests/in_process_relay.h"

#include "kit/async/detached.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/ipc/ipc_endpoints.h"

#include <QUuid>

namespace quillane::testing {

using panecraft::Value;
using panecraft::ValueMap;

namespace {

// The handlers below are plain lambdas that change the relay's state at once and return such a
// task. The value is a parameter, so it lives in the coroutine.
QCoro::Task<Value> answer(Value value) { co_return value; }

QCoro::Task<Value> refuse(std::string code, std::string message) {
    throw kit::PlatformException(std::move(code), std::move(message));
    // Never reached, but it makes this function a coroutine. Without it the exception would be
    // thrown out of the handler instead of arriving through the task.
    co_return Value();
}

// A missing key or a value that is not text gives an empty string, not a failure.
std::string textOf(const Value* value) { return value && value->as_string() ? *value->as_string() : std::string(); }

// The host's word to a window's engine that its connection to the helper has ended.
void tellServerDisconnected(kit::EngineInstance& client, const QString& clientId) {
    kit::startDetached(kit::MethodChannel(client.binaryMessenger(), kIpcClientChannel)
                           .invokeMethod("onServerDisconnected", ValueMap{{"clientId", clientId.toStdString()}}));
}

}  // namespace

// Attaching alone is not enough: "connect" is refused until this engine calls "register".
void InProcessRelay::attachServer(kit::EngineInstance& engine) {
    server_ = &engine;
    registered_ = false;
    kit::MethodChannel(engine.binaryMessenger(), kIpcServerChannel)
        .setMethodCallHandler([this, engine = &engine](panecraft::MethodCall call) -> QCoro::Task<Value> {
            // The handler of an earlier engine stays installed on that engine. Comparing with
            // server_ keeps a killed or replaced helper from registering or sending again.
            if (engine != server_) return refuse("not_registered", "Gone");
            if (call.method == "register") {
                registered_ = true;
                // A newly registered server starts without clients. Their ids stay in clients_, so
                // the windows can connect again under the same ones.
                connected_.clear();
                return answer(Value());
            }
            if (call.method == "sendMessage") {
                const ValueMap* map = call.arguments.as_map();
                const QString clientId = QString::fromStdString(textOf(map ? map->find_key("clientId") : nullptr));
                if (!connected_.contains(clientId)) return refuse("client_not_found", "Client not found");
                // at() counts on the id having come from "init", which is what fills clients_.
                kit::EngineInstance* client = clients_.at(clientId);
                kit::startDetached(kit::MethodChannel(client->binaryMessenger(), kIpcClientChannel)
                                       .invokeMethod("onMessage", ValueMap{{"clientId", clientId.toStdString()},
                                                                           {"payload", *map->find_key("payload")}}));
                return answer(Value());
            }
            return answer(Value());
        });
}

void InProcessRelay::attachClient(kit::EngineInstance& engine) {
    kit::MethodChannel(engine.binaryMessenger(), kIpcClientChannel)
        .setMethodCallHandler([this, engine = &engine](panecraft::MethodCall call) -> QCoro::Task<Value> {
            if (call.method == "init") {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                clients_[id] = engine;
                return answer(ValueMap{{"clientId", id.toStdString()}});
            }
            if (call.method == "connect") {
                // Counted before any refusal, so tests can follow the retries while no helper is
                // there.
                ++connectAttempts_;
                const QString id = QString::fromStdString(textOf(&call.arguments));
                if (dyingConnects_ > 0) {
                    --dyingConnects_;
                    // Sent before the answer is returned, and the id is not added to connected_,
                    // so a later send under it is refused.
                    tellServerDisconnected(*engine, id);
                    return answer(Value());
                }
                if (!server_ || !registered_) return refuse("connection_error", "Connection refused");
                // The id is entered before the server hears of it, so a message the server sends
                // in reply to "onClientConnected" finds its client.
                connected_.insert(id);
                kit::startDetached(kit::MethodChannel(server_->binaryMessenger(), kIpcServerChannel)
                                       .invokeMethod("onClientConnected", ValueMap{{"clientId", id.toStdString()}}));
                return answer(Value());
            }
            if (call.method == "sendMessage") {
                const ValueMap* map = call.arguments.as_map();
                const QString id = QString::fromStdString(textOf(map ? map->find_key("clientId") : nullptr));
                if (refuseClientSends_ || !connected_.contains(id) || !server_) {
                    return refuse("not_connected", "Client for engine " + id.toStdString() + " not connected");
                }
                // Refused sends, connects and injected payloads are not counted.
                ++framesToServer_;
                kit::startDetached(kit::MethodChannel(server_->binaryMessenger(), kIpcServerChannel)
                                       .invokeMethod("onMessageReceived", ValueMap{{"clientId", id.toStdString()},
                                                                                   {"payload", *map->find_key("payload")}}));
                return answer(Value());
            }
            return answer(Value());
        });
}

void InProcessRelay::killServer() {
    server_ = nullptr;
    registered_ = false;
    // The set is emptied first and the loop walks its own copy, so the state already reads as
    // disconnected when the windows are told. clients_ is left alone for their reconnects.
    const auto connected = std::exchange(connected_, {});
    for (const QString& id : connected) tellServerDisconnected(*clients_.at(id), id);
}

void InProcessRelay::dropClient(const QString& clientId) {
    connected_.erase(clientId);
    clients_.erase(clientId);
    // Without a server there is nobody to tell. Otherwise the argument is the bare id, not a map
    // as in the other calls.
    if (!server_) return;
    kit::startDetached(kit::MethodChannel(server_->binaryMessenger(), kIpcServerChannel)
                           .invokeMethod("onClientDisconnected", Value(clientId.toStdString())));
}

// Goes past the connected_ check. A server must be attached, since server_ is dereferenced here.
void InProcessRelay::injectToServer(const QString& clientId, const std::vector<std::uint8_t>& payload) {
    kit::startDetached(kit::MethodChannel(server_->binaryMessenger(), kIpcServerChannel)
                           .invokeMethod("onMessageReceived", ValueMap{{"clientId", clientId.toStdString()}, {"payload", payload}}));
}

}  // namespace quillane::testing
