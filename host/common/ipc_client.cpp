/*
 * Relays messages between the UI engines of this process and the helper, over one socket
 * connection per client id. An engine first asks for an id, then connects with it, then sends;
 * each successful connect also leaves a detached reader task that passes incoming frames to the
 * engine until the stream ends or the connection is cancelled. Handler calls and reader tasks
 * share one State, and the coroutines hold references to it because they can outlive the handler.
 * Nothing locks its connection map, so all of this has to run on one thread.
 */
#include "host/common/ipc_client.h"

#include "host/common/channel_names.h"
#include "host/common/unix_socket.h"
#include "host/panecraft/util/log.h"
#include "host/panecraft/util/ok_log.h"
#include "kit/async/detached.h"

#include <QTimer>
#include <QUuid>

#include <map>

namespace quillane::host {
namespace {

using panecraft::EngineHandle;
using panecraft::MethodCallOutcome;
using panecraft::Value;

constexpr std::string_view kIpcClientLogTarget = "quillane_common::ipc::client";
constexpr const char* kInit = "init";
constexpr const char* kConnect = "connect";
constexpr const char* kOnMessage = "onMessage";
constexpr const char* kOnServerDisconnected = "onServerDisconnected";
constexpr const char* kHelperLaunchError = "zynhelper_launch";
constexpr const char* kLaunchErrorPrefix = "Failed launching Quillane Helper: ";
constexpr const char* kConnectionError = "connection_error";
constexpr const char* kNotConnected = "not_connected";


void debug(const std::string& line) { panecraft::log(panecraft::LogLevel::Debug, kIpcClientLogTarget, line); }

}  // namespace

struct ConnectionState {
    std::string client_id;
    std::shared_ptr<FramingConnection> connection;
    std::shared_ptr<CancelGroup> cancel;
    // Tells this connection from a later one under the same client id; see the check at the end of
    // process.
    std::uint64_t number;
    EngineHandle engine;
};

struct IpcClient::State : std::enable_shared_from_this<State> {
    std::string socket_name;
    std::string directory;
    std::shared_ptr<ToolLauncher> launcher;
    // Empty until assign_invoker runs. call dereferences it unchecked, so it must be set before a
    // reader task starts.
    std::optional<panecraft::AsyncMethodInvoker> invoker;
    std::map<std::string, std::shared_ptr<ConnectionState>> connections;
    std::uint64_t next_number = 0;

    // Only cancels: the map entries are left for each connection's own process task to erase, so
    // connection_count may still include them for a while.
    void disconnect(EngineHandle engine) {
        for (const auto& [id, state] : connections) {
            if (state->engine != engine || state->cancel->cancelled) continue;
            debug("Forcing disconnect (client_id: " + id + ", " + engine_debug(engine) + ")");
            state->cancel->cancel();
        }
    }

    QCoro::Task<panecraft::AsyncCallOutcome> call(EngineHandle engine, const char* method, Value argument) {
        // The coroutine frame holds just a raw this; self keeps the State alive while the call is
        // suspended.
        auto self = shared_from_this();
        auto pending5 = invoker->call_method(engine, method, std::move(argument));
        co_return co_await std::move(pending5);
    }

    QCoro::Task<> process(std::shared_ptr<ConnectionState> state, bool hello_written) {
        auto self = shared_from_this();
        auto pending6 = process_inner(state, hello_written);
        co_await std::move(pending6);
        auto found = connections.find(state->client_id);
        // If connection 0 was superseded by connection 1 under the same id, the map already holds
        // 1 when the reader of 0 ends. Comparing numbers keeps that old reader from erasing its
        // successor.
        if (found != connections.end() && found->second->number == state->number) connections.erase(found);
    }

    QCoro::Task<> process_inner(std::shared_ptr<ConnectionState> state, bool hello_written) {
        // A reference is enough, since the state parameter lives in the coroutine frame for as
        // long as this runs.
        const auto& id = state->client_id;
        // The start is deferred through a timer, so a cancellation can come before the first read;
        // the engine is then told nothing.
        if (state->cancel->cancelled) co_return;
        if (hello_written) {
            for (;;) {
                auto pending8 = state->connection->read_frame();
                auto frame = co_await std::move(pending8);
                // Cancellation can happen during any wait, so it is checked again after each one;
                // a frame that arrived meanwhile is dropped.
                if (state->cancel->cancelled) co_return;
                if (frame.kind != FramingConnection::Frame::Kind::Payload) break;
                auto pending9 = call(state->engine, kOnMessage, message_value(IpcMessage{id, std::move(frame.payload)}));
                // The next frame is read only after the engine has answered this one, which keeps
                // messages in order and limits delivery to one at a time.
                auto delivered = co_await std::move(pending9);
                if (state->cancel->cancelled) co_return;
                // A failed delivery is logged and not repeated; the loop goes on with the next
                // frame.
                if (!delivered.result)
                    panecraft::log_unexpected_error(delivered.result.error().to_string(), std::source_location::current());
            }
        }
        // The end of the helper's stream, a read error and a failed first write alike: the
        // engine must learn that this connection is gone, so that it connects again.
        auto pending10 = call(state->engine, kOnServerDisconnected, panecraft::to_value(ClientIdRecord{id}));
        auto told = co_await std::move(pending10);
        if (!told.result && !state->cancel->cancelled)
            panecraft::log_unexpected_error(told.result.error().to_string(), std::source_location::current());
    }

    QCoro::Task<MethodCallOutcome> connect(std::string id, EngineHandle engine) {
        auto self = shared_from_this();
        if (auto launched = launcher->launch_if_needed(); !launched)
            co_return error_answer(kHelperLaunchError, kLaunchErrorPrefix + launched.error().message());
        // A helper this process has just started is connected to once its socket is in place (or
        // it has ended), instead of being refused while it loads. The one connect then made
        // answers its failure as ever.
        auto ready = launcher->until_ready();
        co_await std::move(ready);
        debug("Client " + engine_debug(engine) + " connecting...");
        auto pending11 = connect_unix_socket(socket_name, directory);
        auto connected = co_await std::move(pending11);
        // Nothing has been entered in the map yet, so a failed connect leaves an earlier
        // connection with the same id untouched.
        if (!connected.connection) co_return error_answer(kConnectionError, connected.error->message());
        debug("Client " + engine_debug(engine) + " connected.");
        auto state = std::make_shared<ConnectionState>(ConnectionState{
            id, std::make_shared<FramingConnection>(std::move(connected.connection)), std::make_shared<CancelGroup>(),
            next_number++, engine});
        state->cancel->add(state->connection);
        // A reconnect with the same id supersedes the earlier connection: it ends quietly.
        if (auto earlier = connections.find(id); earlier != connections.end()) earlier->second->cancel->cancel();
        // Entered before the first write is awaited, so that a disconnect during that write finds
        // the connection and cancels it.
        connections[id] = state;
        // The client id goes out first, before the engine can send anything on this connection.
        auto pending7 = state->connection->write_frame(panecraft::Bytes(id.begin(), id.end()));
        // A failed write does not fail "connect": the answer is still null, and process then skips
        // reading and reports the loss as "onServerDisconnected".
        const bool hello_written = (co_await std::move(pending7)).ok();
        // The reader starts only once "connect" has been answered: a helper that ends the stream
        // at once would otherwise tell the engine "onServerDisconnected" before it learns that it
        // is connected.
        QTimer::singleShot(0, [self, state, hello_written] { kit::startDetached(self->process(state, hello_written)); });
        co_return null_answer();
    }
};

IpcClient::IpcClient(std::string socket_name, std::string directory, std::shared_ptr<ToolLauncher> launcher)
    : state_(std::make_shared<State>()) {
    state_->socket_name = std::move(socket_name);
    state_->directory = std::move(directory);
    state_->launcher = std::move(launcher);
}

void IpcClient::assign_invoker(panecraft::AsyncMethodInvoker invoker) {
    // Copied here before the move below, because the State and the base class each need an
    // invoker.
    state_->invoker = invoker;
    AsyncMethodCallHandler::assign_invoker(std::move(invoker));
}

void IpcClient::disconnect(EngineHandle engine) const { state_->disconnect(engine); }
std::size_t IpcClient::connection_count() const { return state_->connections.size(); }

void IpcClient::on_engine_destroyed(EngineHandle engine) const {
    debug("Engine " + engine_debug(engine) + " destroyed, will disconnect");
    state_->disconnect(engine);
}

QCoro::Task<MethodCallOutcome> IpcClient::on_method_call(panecraft::MethodCall call, EngineHandle engine) const {
    // The local copy lets the awaits below finish even if this handler is destroyed meanwhile.
    auto state = state_;
    if (call.method == kInit) {
        // A new "init" drops whatever the engine had open before. The fresh id is not recorded
        // here; it enters the map only with "connect".
        state->disconnect(engine);
        const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        debug("Initialized client " + id + " for engine " + engine_debug(engine));
        co_return MethodCallOutcome{panecraft::to_value(ClientIdRecord{id})};
    }
    if (call.method == kConnect) {
        auto id = panecraft::from_value<std::string>(call.arguments);
        if (!id) co_return error_answer(kInvalidArguments, id.error().to_string());
        auto pending12 = state->connect(std::move(*id), engine);
        co_return co_await std::move(pending12);
    }
    if (call.method == kSendMessage) {
        auto message = take_message(call.arguments);
        if (!message) co_return error_answer(kInvalidArguments, message.error().to_string());
        auto found = state->connections.find(message->clientId);
        if (found == state->connections.end())
            co_return error_answer(kNotConnected, "Client for engine " + engine_debug(engine) + " not connected");
        // Holding the connection itself keeps it valid if its reader erases the map entry while
        // the write is suspended.
        auto connection = found->second->connection;
        // The result of the write is discarded, so the null answer does not tell the engine that
        // the frame arrived.
        auto pending13 = connection->write_frame(std::move(message->payload));
        (void)co_await std::move(pending13);
        co_return null_answer();
    }
    // An unknown method gets the same null answer, not an error.
    co_return null_answer();
}

}  // namespace quillane::host
