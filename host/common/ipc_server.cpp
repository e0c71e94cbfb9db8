#include "host/common/ipc_server.h"

#include "host/common/channel_names.h"
#include "host/common/logging_future.h"
#include "host/panecraft/util/log.h"
#include "host/panecraft/util/ok_log.h"
#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"

#include <unistd.h>

namespace quillane::host {
namespace {

using panecraft::EngineHandle;
using panecraft::MethodCallOutcome;
using panecraft::Value;

constexpr std::string_view kIpcServerLogTarget = "quillane_common::ipc::server";
constexpr const char* kRegister = "register";
constexpr const char* kOnClientConnected = "onClientConnected";
constexpr const char* kOnMessageReceived = "onMessageReceived";
constexpr const char* kOnClientDisconnected = "onClientDisconnected";
constexpr const char* kClientNotFound = "client_not_found";
constexpr const char* kClientNotFoundMessage = "Client not found";
constexpr const char* kNotServerEngine = "not_server_engine";
constexpr const char* kNotServerEngineMessage = "Only the server engine may register";

// Counts itself in for as long as it lives.
struct Counted {
    explicit Counted(int& count) : count_(count) { ++count_; }
    ~Counted() { --count_; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    int& count_;
};

}  // namespace

// One accepted connection once it has named its client id.
struct ClientEntry {
    std::shared_ptr<FramingConnection> connection;
    std::shared_ptr<CancelGroup> group;
};

struct IpcServer::State : std::enable_shared_from_this<State> {
    std::optional<panecraft::AsyncMethodInvoker> invoker;
    std::optional<EngineHandle> server_engine;
    std::optional<EngineHandle> engine;
    bool registered_once = false;
    std::vector<kit::Completer<void>> registration_waiters;
    std::map<std::string, std::shared_ptr<ClientEntry>> clients;
    std::shared_ptr<CancelGroup> connections = std::make_shared<CancelGroup>();
    uid_t allowed_uid = ::geteuid();
    int served = 0;  // connections whose task is running

    // The entry under the id, when it is the given one (a later connection may have taken the id).
    bool is_current(const std::string& id, const std::shared_ptr<ClientEntry>& entry) const {
        auto found = clients.find(id);
        return found != clients.end() && found->second == entry;
    }

    QCoro::Task<Outcome> call_method(std::string method, Value argument) {
        auto self = shared_from_this();
        if (!engine || !invoker) co_return Outcome{};
        auto pending14 = invoker->call_method(*engine, std::move(method), std::move(argument));
        auto outcome = co_await std::move(pending14);
        if (!outcome.result) co_return Outcome{HostError(outcome.result.error().to_string())};
        co_return Outcome{};
    }

    QCoro::Task<> wait_for_registration() {
        if (registered_once) co_return;
        kit::Completer<void> registered;
        registration_waiters.push_back(registered);
        auto pending15 = registered.future();
        co_await std::move(pending15);
    }

    // Removes the client when this entry still holds its id, closes it, and tells the engine.
    QCoro::Task<> end_client(std::string id, std::shared_ptr<ClientEntry> entry) {
        auto self = shared_from_this();
        entry->connection->shut_down();
        if (!is_current(id, entry)) co_return;  // superseded: the later connection speaks for the id
        clients.erase(id);
        auto pending16 = call_method(kOnClientDisconnected, Value(id));
        auto outcome = co_await std::move(pending16);
        if (!outcome.ok()) panecraft::log_unexpected_error(outcome.error->message(), std::source_location::current());
    }

    QCoro::Task<> serve(std::shared_ptr<FramingConnection> connection) {
        auto self = shared_from_this();
        const Counted counted(served);
        auto group = connections;
        group->add(connection);
        // A connection that never names its client would hold its descriptor for ever.
        const std::weak_ptr<FramingConnection> unnamed = connection;
        const auto deadline = kit::currentTimers().startTimer(kClientIdTimeout, [unnamed] {
            if (auto silent = unnamed.lock()) silent->shut_down();
        });
        auto pending17 = connection->read_frame();
        auto first = co_await std::move(pending17);
        deadline->cancel();
        if (group->cancelled || first.kind != FramingConnection::Frame::Kind::Payload ||
            !panecraft::is_valid_utf8(first.payload))
            co_return;
        const std::string id(first.payload.begin(), first.payload.end());
        panecraft::log(panecraft::LogLevel::Debug, kIpcServerLogTarget, "Have client connection (" + id + ")");
        auto entry = std::make_shared<ClientEntry>(ClientEntry{connection, group});
        if (auto earlier = clients.find(id); earlier != clients.end()) earlier->second->connection->shut_down();
        clients[id] = entry;

        auto pending18 = wait_for_registration();
        co_await std::move(pending18);
        if (group->cancelled) co_return;
        auto pending19 = call_method(kOnClientConnected, panecraft::to_value(ClientIdRecord{id}));
        auto announced = co_await std::move(pending19);
        if (group->cancelled) co_return;
        if (!announced.ok()) {
            auto pending20 = end_client(id, entry);
            co_await std::move(pending20);
            co_return;
        }
        for (;;) {
            auto pending21 = connection->read_frame();
            auto frame = co_await std::move(pending21);
            if (group->cancelled) co_return;
            if (frame.kind != FramingConnection::Frame::Kind::Payload) break;
            // Superseded connections are shut down; whatever they still deliver is not theirs to say.
            if (!is_current(id, entry)) break;
            auto pending22 = call_method(kOnMessageReceived, message_value(IpcMessage{id, std::move(frame.payload)}));
            auto delivered = co_await std::move(pending22);
            if (group->cancelled) co_return;
            if (!delivered.ok()) break;
        }
        auto pending23 = end_client(id, entry);
        co_await std::move(pending23);
    }
};

IpcServer::IpcServer(std::optional<EngineHandle> server_engine) : state_(std::make_shared<State>()) {
    state_->server_engine = server_engine;
}

void IpcServer::assign_invoker(panecraft::AsyncMethodInvoker invoker) {
    state_->invoker = invoker;
    AsyncMethodCallHandler::assign_invoker(std::move(invoker));
}

void IpcServer::set_server_engine(EngineHandle engine) const { state_->server_engine = engine; }
void IpcServer::set_allowed_uid(uid_t uid) const { state_->allowed_uid = uid; }
std::size_t IpcServer::client_count() const { return state_->clients.size(); }
std::size_t IpcServer::connection_count() const { return std::size_t(state_->served); }

void IpcServer::on_engine_destroyed(EngineHandle engine) const {
    if (state_->engine == engine) state_->engine.reset();
}

QCoro::Task<MethodCallOutcome> IpcServer::on_method_call(panecraft::MethodCall call, EngineHandle engine) const {
    auto state = state_;
    if (call.method == kRegister) {
        if (state->server_engine != engine) co_return error_answer(kNotServerEngine, kNotServerEngineMessage);
        if (state->engine == engine) {
            // The UI program restarted in the server engine: every client starts over.
            std::exchange(state->connections, std::make_shared<CancelGroup>())->cancel();
            state->clients.clear();
            co_return null_answer();
        }
        state->engine = engine;
        state->registered_once = true;
        for (auto& waiter : std::exchange(state->registration_waiters, {})) waiter.complete();
        co_return null_answer();
    }
    if (call.method == kSendMessage) {
        auto message = take_message(call.arguments);
        if (!message) co_return error_answer(kInvalidArguments, message.error().to_string());
        auto found = state->clients.find(message->clientId);
        if (found == state->clients.end()) co_return error_answer(kClientNotFound, kClientNotFoundMessage);
        auto entry = found->second;
        // Answered once the frame is queued, not once the client has read it: a client that
        // stops reading then costs the helper its queued frames alone, which the connection's
        // bound limits, rather than a waiting call per frame that nothing would ever free.
        const Outcome written = entry->connection->post_frame(std::move(message->payload));
        if (!written.ok()) {
            // The client is unreachable: end its connection (its task deregisters and announces
            // it) and answer as for a client that has gone.
            entry->connection->shut_down();
            co_return error_answer(kClientNotFound, kClientNotFoundMessage);
        }
        co_return null_answer();
    }
    co_return null_answer();
}

QCoro::Task<Outcome> IpcServer::start(std::string socket_name, std::string directory) const {
    return start_on(BoundSocket::bind(socket_name, directory));
}

QCoro::Task<Outcome> IpcServer::start_on(HostResult<BoundSocket> bound) const {
    auto state = state_;
    if (!bound) co_return Outcome{bound.error()};
    auto listener = ServerListener::listen_on(std::move(*bound));
    listener->set_allowed_uid(state->allowed_uid);
    for (;;) {
        auto pending25 = listener->next_connection();
        auto accepted = co_await std::move(pending25);
        if (!accepted.connection) co_return Outcome{accepted.error};
        auto connection = std::make_shared<FramingConnection>(std::move(accepted.connection));
        kit::startDetached(state->serve(std::move(connection)));
    }
}

}  // namespace quillane::host
