#include "host/common/ipc_context.h"
#include "host/common/tests/relay_programs.h"
#include "host/common/tests/test_support.h"

#include "host/panecraft/shell/context.h"
#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "kit/engine/method_channel.h"
#include "kit/engine/platform_exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <fstream>
#include <random>
#include <thread>

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillane::host {
namespace {

using panecraft::EngineHandle;
using testing::ClientProgram;
using testing::EchoServerProgram;
using testing::Payload;
using testing::run_until;

// One process playing both sides: a helper's server engine and window engines, joined by the
// real socket in a private folder.
class IpcRelay : public ::testing::Test {
protected:
    void SetUp() override {
        auto options = panecraft::ContextOptions::default_options();
        options.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        options.engine_entrypoint = [this](kit::EngineInstance& engine) {
            auto make = std::move(pending_.front());
            pending_.pop_front();
            make(engine);
        };
        context_.emplace(panecraft::ContextImpl::new_(options).value());
        current_.emplace(context_->set_as_current());
        ipc_ = IpcContext::create("TOKEN", folder_.path()).value();
    }
    void TearDown() override {
        ipc_.reset();
        current_.reset();
        context_.reset();
    }

    EngineHandle launch(std::function<void(kit::EngineInstance&)> program) {
        pending_.push_back(std::move(program));
        auto engines = (*context_)->engine_manager.borrow_mut();
        const EngineHandle handle = engines->create_engine(std::nullopt).value();
        EXPECT_TRUE(engines->launch_engine(handle));
        return handle;
    }
    std::shared_ptr<EchoServerProgram> launch_server() {
        auto program = std::make_shared<std::shared_ptr<EchoServerProgram>>();
        const EngineHandle engine = launch([program](kit::EngineInstance& e) {
            *program = std::make_shared<EchoServerProgram>(e.uiMessenger());
            e.keepAlive(*program);
            EchoServerProgram::start(*program);
        });
        ipc_->set_server_engine(engine);
        server_engine_ = engine;
        run_until([&] { return bool(*program); });
        return *program;
    }
    std::shared_ptr<ClientProgram> launch_client(EngineHandle* handle = nullptr) {
        auto program = std::make_shared<std::shared_ptr<ClientProgram>>();
        const EngineHandle engine = launch([program](kit::EngineInstance& e) {
            *program = std::make_shared<ClientProgram>(e.uiMessenger());
            e.keepAlive(*program);
            ClientProgram::start(*program);
        });
        if (handle) *handle = engine;
        run_until([&] { return bool(*program); });
        return *program;
    }
    void start_both() {
        ASSERT_FALSE(ipc_->start_server(*context_, [this](const HostError& e) { listener_error_ = e.message(); }).value());
        ipc_->start_client(*context_, [this]() -> HostResult<std::string> {
            ++launches_;
            return std::unexpected(HostError("no helper in this test"));
        });
    }
    // A connection of our own to the helper's socket, as a window's host would open it, that
    // has sent its client id.
    std::shared_ptr<FramingConnection> raw_client(const std::string& id) {
        auto connected = testing::run_until_done(connect_unix_socket(ipc_->pipe_name(), folder_.path()));
        EXPECT_TRUE(connected.connection);
        if (!connected.connection) return nullptr;
        auto connection = std::make_shared<FramingConnection>(std::move(connected.connection));
        EXPECT_TRUE(testing::run_until_done(connection->write_frame(Payload(id.begin(), id.end()))).ok());
        return connection;
    }
    // The launched "helper" writes its pid and runs on without listening; the test then listens on
    // the socket in its place, as a helper does once it has loaded. The engine's first connect
    // waits for that helper's socket instead of being refused (the helper loads while it waits,
    // whatever the time: nothing is tried again meanwhile), then reaches it, and no second
    // helper is launched. `early`: the helper was started before the client, as the main process
    // starts it before its event loop runs. A socket file left by an earlier helper does not
    // count as this one's.
    void connects_to_the_helper_once_it_listens(bool early) {
        const std::string pid_file = folder_.path() + "/helper.pid";
        const std::string script = folder_.path() + "/helper.sh";
        {
            std::ofstream out(script);
            out << "#!/bin/sh\necho $$ > " << pid_file << ".new && mv " << pid_file << ".new " << pid_file << "\nexec sleep 60\n";
        }
        ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
        // What a helper that died left behind: a socket file nobody listens on.
        { auto stale = BoundSocket::bind(ipc_->pipe_name(), folder_.path()); ASSERT_TRUE(stale.has_value()); }
        const ToolLauncher::ToolPath path = [this, script]() -> HostResult<std::string> {
            ++launches_;
            return script;
        };
        const auto helper_pid = [&]() -> pid_t {
            std::ifstream in(pid_file);
            pid_t pid = 0;
            in >> pid;
            return pid;
        };
        if (early) {
            ipc_->launch_helper_early(path);
            EXPECT_EQ(launches_, 1);
            // Its own helper: a link this start was given is not handed to a running instance.
            EXPECT_TRUE(ipc_->launched_helper_early());
        }
        ipc_->start_client(*context_, path);
        auto client = launch_client();
        ASSERT_TRUE(run_until([&] { return helper_pid() > 0 && client->attempts == 1; }));
        // The stale file's refusal would have come at once; the connect waits instead.
        EXPECT_FALSE(run_until([&] { return !client->connect_errors.empty() || client->connected; }, 300));
        EXPECT_EQ(client->attempts, 1);
        EXPECT_EQ(launches_, 1);
        auto listener = ServerListener::create(ipc_->pipe_name(), folder_.path()).value();
        std::optional<ServerListener::Accepted> accepted;
        kit::startDetached([](ServerListener* l, std::optional<ServerListener::Accepted>* out) -> QCoro::Task<> {
            auto next = l->next_connection();
            *out = co_await std::move(next);
        }(listener.get(), &accepted));
        EXPECT_TRUE(run_until([&] { return client->connected && accepted.has_value(); }));
        EXPECT_EQ(client->attempts, 1);
        EXPECT_TRUE(client->connect_errors.empty());
        EXPECT_EQ(launches_, 1);
        ::kill(helper_pid(), SIGKILL);
    }
    void remove_engine(EngineHandle engine) { ASSERT_TRUE((*context_)->engine_manager.borrow_mut()->remove_engine(engine)); }

    testing::TempFolder folder_;
    std::optional<panecraft::ContextRef> context_;
    std::optional<panecraft::CurrentContextHandle> current_;
    std::unique_ptr<IpcContext> ipc_;
    std::deque<std::function<void(kit::EngineInstance&)>> pending_;
    std::optional<std::string> listener_error_;
    EngineHandle server_engine_ = 0;
    int launches_ = 0;
};

TEST_F(IpcRelay, FramesTravelBothWaysAndClientsComeAndGo) {
    start_both();
    auto server = launch_server();
    EngineHandle first_engine = 0;
    auto first = launch_client(&first_engine);
    auto second = launch_client();
    ASSERT_TRUE(run_until([&] { return first->connected && second->connected && server->connected.size() == 2; }));
    // The helper holds the lock in this process: connecting never launches another one.
    EXPECT_EQ(launches_, 0);
    EXPECT_NE(first->client_id, second->client_id);

    ClientProgram::send(first, Payload{1, 2, 3});
    ClientProgram::send(second, Payload{});
    ClientProgram::send(first, Payload(100000, 7));
    ASSERT_TRUE(run_until([&] { return first->received.size() == 2 && second->received.size() == 1; }));
    EXPECT_EQ(first->received[0], (Payload{1, 2, 3}));
    EXPECT_EQ(first->received[1], Payload(100000, 7));
    EXPECT_TRUE(second->received[0].empty());

    // An engine that goes away takes its connection with it; the server engine hears of it,
    // and the gone engine is never called.
    remove_engine(first_engine);
    ASSERT_TRUE(run_until([&] { return server->disconnected.size() == 1; }));
    EXPECT_EQ(server->disconnected[0], first->client_id);
    EXPECT_EQ((*ipc_->client())->borrow()->connection_count(), 1u);
    EXPECT_EQ((*ipc_->server())->borrow()->client_count(), 1u);
}

TEST_F(IpcRelay, OnlyTheServerEngineMayRegister) {
    start_both();
    auto server = launch_server();
    auto intruder = std::make_shared<std::optional<std::string>>();
    launch([intruder](kit::EngineInstance& e) {
        kit::startDetached([](kit::BinaryMessenger& m, std::shared_ptr<std::optional<std::string>> out) -> QCoro::Task<> {
            try {
                auto pending33 = kit::MethodChannel(m, kIpcServerChannel).invokeMethod("register");
                co_await std::move(pending33);
                *out = "accepted";
            } catch (const kit::PlatformException& error) {
                *out = error.code();
            }
        }(e.uiMessenger(), intruder));
    });
    ASSERT_TRUE(run_until([&] { return intruder->has_value(); }));
    EXPECT_EQ(**intruder, "not_server_engine");
    EXPECT_FALSE(server->register_error);
}

TEST_F(IpcRelay, ReconnectWithTheSameIdSupersedesTheEarlierConnectionQuietly) {
    start_both();
    auto server = launch_server();
    auto client = launch_client();
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 1; }));
    // The engine connects again under its id, as after a lost connection it did not notice.
    kit::startDetached([](std::shared_ptr<ClientProgram> c) -> QCoro::Task<> {
        auto pending34 = c->channel.invokeMethod("connect", panecraft::Value(c->client_id));
        co_await std::move(pending34);
    }(client));
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 2; }));
    ClientProgram::send(client, Payload{5});
    ASSERT_TRUE(run_until([&] { return client->received.size() == 1; }));
    // Neither side announced the end of the superseded connection, and the live one is kept.
    EXPECT_TRUE(server->disconnected.empty());
    EXPECT_TRUE(client->server_disconnected.empty());
    EXPECT_EQ((*ipc_->server())->borrow()->client_count(), 1u);
    EXPECT_EQ((*ipc_->client())->borrow()->connection_count(), 1u);
}

TEST_F(IpcRelay, InitEndsEveryConnectionOfTheEngine) {
    start_both();
    auto server = launch_server();
    auto client = launch_client();
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 1; }));
    // The same engine holds a second connection under another id.
    kit::startDetached([](std::shared_ptr<ClientProgram> c) -> QCoro::Task<> {
        auto pending = c->channel.invokeMethod("connect", panecraft::Value("second-id"));
        co_await std::move(pending);
    }(client));
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 2; }));
    EXPECT_EQ((*ipc_->client())->borrow()->connection_count(), 2u);
    kit::startDetached([](std::shared_ptr<ClientProgram> c) -> QCoro::Task<> {
        auto pending = c->channel.invokeMethod("init");
        co_await std::move(pending);
    }(client));
    ASSERT_TRUE(run_until([&] { return server->disconnected.size() == 2; }));
    EXPECT_EQ((*ipc_->client())->borrow()->connection_count(), 0u);
    // Cancelled connections end quietly: the engine asked for it.
    EXPECT_TRUE(client->server_disconnected.empty());
}

TEST_F(IpcRelay, AnEngineErrorOnAMessageEndsThatClientCleanly) {
    start_both();
    auto server = launch_server();
    auto client = launch_client();
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 1; }));
    server->fail_messages_with = "handler_failed";
    ClientProgram::send(client, Payload{1});
    // Deregistered, closed and announced on the server side; the client hears the end.
    ASSERT_TRUE(run_until([&] { return server->disconnected.size() == 1 && client->server_disconnected.size() == 1; }));
    EXPECT_EQ((*ipc_->server())->borrow()->client_count(), 0u);
    EXPECT_EQ(client->server_disconnected[0], client->client_id);
}

TEST_F(IpcRelay, AFailedOrUnansweredAnnouncementEndsThatClientCleanly) {
    start_both();
    auto server = launch_server();
    // The engine answers "onClientConnected" with an error, then not at all (an empty answer).
    for (auto answer : {EchoServerProgram::Answer::Error, EchoServerProgram::Answer::Nothing}) {
        server->connections_answer = answer;
        const std::size_t before = server->disconnected.size();
        auto client = launch_client();
        ASSERT_TRUE(run_until([&] { return client->server_disconnected.size() == 1; }));
        EXPECT_EQ(client->server_disconnected[0], client->client_id);
        ASSERT_TRUE(run_until([&] { return server->disconnected.size() == before + 1; }));
        EXPECT_EQ(server->disconnected.back(), client->client_id);
        EXPECT_EQ((*ipc_->server())->borrow()->client_count(), 0u);
        EXPECT_EQ(server->messages, 0);
    }
}

TEST_F(IpcRelay, AFailedWriteToAClientAnswersClientNotFoundAndEndsIt) {
    start_both();
    auto server = launch_server();
    auto raw = raw_client("raw-client");
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 1; }));
    // The client stops reading: the next write to it fails while its connection is still there.
    ASSERT_EQ(::shutdown(raw->connection().fd(), SHUT_RD), 0);
    EchoServerProgram::send(server, "raw-client", Payload(200, 1));
    ASSERT_TRUE(run_until([&] { return server->send_errors.size() == 1; }));
    EXPECT_EQ(server->send_errors[0], "client_not_found");
    ASSERT_TRUE(run_until([&] { return server->disconnected.size() == 1; }));
    EXPECT_EQ(server->disconnected[0], "raw-client");
    EXPECT_EQ((*ipc_->server())->borrow()->client_count(), 0u);
    // Writing to a client that is gone says the same.
    EchoServerProgram::send(server, "raw-client", Payload{1});
    ASSERT_TRUE(run_until([&] { return server->send_errors.size() == 2; }));
    EXPECT_EQ(server->send_errors[1], "client_not_found");
}

// A client that never reads its answers: each "sendMessage" is answered once its frame is
// queued, so no call waits on the client (each used to hold a few KB until the client read), and
// once the queued frames pass the connection's bound the client is dropped and its queue let go.
TEST_F(IpcRelay, AClientThatNeverReadsHoldsNoWaitingCallsAndIsDroppedOnceItsQueueIsFull) {
    start_both();
    auto server = launch_server();
    auto silent = raw_client("silent");
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 1; }));
    const Payload payload(1 << 20, 7);
    // Frames that fit behind the one being sent, the socket's own buffer aside.
    const int fit = int(Connection::kMaxQueuedBytes / (payload.size() + kFrameHeaderSize)) - 1;
    for (int i = 0; i < fit; ++i) EchoServerProgram::send(server, "silent", payload);
    ASSERT_TRUE(run_until([&] { return server->sends_answered == fit; })) << server->sends_answered;
    EXPECT_TRUE(server->send_errors.empty());
    EXPECT_TRUE(server->disconnected.empty());
    for (int i = 0; i < 4; ++i) EchoServerProgram::send(server, "silent", payload);
    ASSERT_TRUE(run_until([&] { return server->disconnected.size() == 1; }));
    EXPECT_EQ(server->disconnected[0], "silent");
    ASSERT_TRUE(run_until([&] { return server->sends_answered + int(server->send_errors.size()) == fit + 4; }));
    EXPECT_FALSE(server->send_errors.empty());
    EXPECT_EQ(server->send_errors.front(), "client_not_found");
    EXPECT_EQ((*ipc_->server())->borrow()->client_count(), 0u);
    // The client sees its connection end after the frames that reached it.
    std::size_t frames = 0;
    for (;;) {
        auto frame = testing::run_until_done(silent->read_frame());
        if (frame.kind != FramingConnection::Frame::Kind::Payload) break;
        ++frames;
    }
    EXPECT_LT(frames, std::size_t(fit + 4));
}

TEST_F(IpcRelay, AConnectionThatNeverNamesItsClientIsClosed) {
    start_both();
    auto server = launch_server();
    // The connections accepted from here on see virtual time.
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    auto silent = testing::run_until_done(connect_unix_socket(ipc_->pipe_name(), folder_.path()));
    ASSERT_TRUE(silent.connection);
    auto connection = std::make_shared<FramingConnection>(std::move(silent.connection));
    ASSERT_TRUE(run_until([&] { return (*ipc_->server())->borrow()->connection_count() == 1; }));
    // A named client in the meantime is not affected.
    auto named = raw_client("named");
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 1; }));

    clock.elapse(kClientIdTimeout - std::chrono::seconds(1));
    EXPECT_EQ((*ipc_->server())->borrow()->connection_count(), 2u);
    clock.elapse(std::chrono::seconds(1));
    EXPECT_EQ(testing::run_until_done(connection->read_frame()).kind, FramingConnection::Frame::Kind::End);
    ASSERT_TRUE(run_until([&] { return (*ipc_->server())->borrow()->connection_count() == 1; }));
    EXPECT_TRUE(server->disconnected.empty());
    EchoServerProgram::send(server, "named", Payload{7});
    EXPECT_EQ(testing::run_until_done(named->read_frame()).payload, (Payload{7}));
}

// The helper's resident memory, in KiB.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// What a fuzzing peer writes on one connection: a first frame meant as the client id, then
// frames whose lengths, contents and ends are mutated, from a seeded generator.
Payload mutated_stream(std::mt19937& random, int number, int frames) {
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    const auto header = [](Payload& out, std::uint32_t length) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(length >> shift));
    };
    const auto noise = [&](Payload& out, int count) {
        for (int i = 0; i < count; ++i) out.push_back(std::uint8_t(random()));
    };
    Payload out;
    const std::string id = "fuzz-" + std::to_string(number);
    switch (pick(5)) {
    case 0: noise(out, pick(12)); return out;  // no frame structure at all
    case 1: header(out, 2); out.push_back(0xc3); out.push_back(0x28); break;  // invalid UTF-8
    case 2: header(out, 0); break;  // an empty id
    default: header(out, std::uint32_t(id.size())); out.insert(out.end(), id.begin(), id.end()); break;
    }
    for (int f = 0; f < frames; ++f) {
        switch (pick(8)) {
        case 0: header(out, 0); break;  // empty
        case 1: noise(out, 1 + pick(16)); break;  // garbage between frames: the framing shifts
        case 2: {  // a length a little off from the bytes that follow
            const int size = pick(100), off = pick(7) - 3;
            header(out, std::uint32_t(std::max(0, size + off)));
            noise(out, size);
            break;
        }
        default: {
            const int size = pick(200);
            header(out, std::uint32_t(size));
            noise(out, size);
        }
        }
    }
    // How the stream ends.
    switch (pick(4)) {
    case 0: header(out, 0xFFFFFFFFu); break;  // above the frame limit
    case 1: header(out, std::uint32_t(256 * 1024 + pick(1 << 20))); noise(out, pick(4096)); break;  // large, cut short
    case 2: header(out, std::uint32_t(pick(64) + 8)); noise(out, pick(8)); break;  // small, cut short
    default: break;
    }
    return out;
}

TEST_F(IpcRelay, MutatedFramesFromASeededGeneratorLeaveTheHelperServingWithBoundedMemory) {
    start_both();
    auto server = launch_server();
    auto steady = raw_client("steady");
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 1; }));
    std::mt19937 random(18);
    const long before = resident_kib();
    constexpr int kConnections = 150, kFramesEach = 20;  // 3,000 mutated frames
    for (int number = 0; number < kConnections; ++number) {
        SCOPED_TRACE(number);
        auto connected = testing::run_until_done(connect_unix_socket(ipc_->pipe_name(), folder_.path()));
        ASSERT_TRUE(connected.connection);
        auto fuzzing = std::make_shared<FramingConnection>(std::move(connected.connection));
        (void)testing::run_until_done(fuzzing->connection().write(mutated_stream(random, number, kFramesEach)));
        // Whatever it is sent, the helper still answers a well-behaved window.
        const Payload ping{std::uint8_t(number), 1, 2};
        ASSERT_TRUE(testing::run_until_done(steady->write_frame(ping)).ok());
        const auto echo = testing::run_until_done(steady->read_frame());
        ASSERT_EQ(echo.kind, FramingConnection::Frame::Kind::Payload);
        ASSERT_EQ(echo.payload, ping);
        fuzzing->shut_down();
    }
    // The mutations reached the engine too: fuzzing peers that named themselves were connected
    // and their well-formed frames delivered beside the steady window's pings.
    EXPECT_GT(server->connected.size(), std::size_t(kConnections / 4));
    EXPECT_GT(server->messages, kConnections);
    // Every fuzzing connection has ended; the steady one is the only client left.
    ASSERT_TRUE(run_until([&] { return (*ipc_->server())->borrow()->connection_count() == 1; }));
    EXPECT_EQ((*ipc_->server())->borrow()->client_count(), 1u);
    EXPECT_EQ(std::count(server->disconnected.begin(), server->disconnected.end(), "steady"), 0);
    EXPECT_LT(resident_kib() - before, 64 * 1024);
}

TEST_F(IpcRelay, TheEndOfASupersededConnectionLeavesTheLaterOneRegistered) {
    start_both();
    auto server = launch_server();
    auto earlier = raw_client("same-id");
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 1; }));
    auto later = raw_client("same-id");
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 2; }));
    // The earlier connection is closed, and its task has ended, without a word to the engine.
    EXPECT_EQ(testing::run_until_done(earlier->read_frame()).kind, FramingConnection::Frame::Kind::End);
    earlier.reset();
    ASSERT_TRUE(run_until([&] { return (*ipc_->server())->borrow()->connection_count() == 1; }));
    EXPECT_TRUE(server->disconnected.empty());
    EXPECT_EQ((*ipc_->server())->borrow()->client_count(), 1u);
    // The id still reaches the later connection.
    EchoServerProgram::send(server, "same-id", Payload{4, 2});
    auto frame = testing::run_until_done(later->read_frame());
    ASSERT_EQ(frame.kind, FramingConnection::Frame::Kind::Payload);
    EXPECT_EQ(frame.payload, (Payload{4, 2}));
    EXPECT_TRUE(server->send_errors.empty());
    // Its own end is announced, once.
    later.reset();
    ASSERT_TRUE(run_until([&] { return server->disconnected.size() == 1; }));
    EXPECT_EQ(server->disconnected[0], "same-id");
    EXPECT_EQ((*ipc_->server())->borrow()->client_count(), 0u);
}

TEST_F(IpcRelay, AConnectWhileTheLaunchedHelperStartsWaitsForItsSocketAndReachesIt) {
    connects_to_the_helper_once_it_listens(false);
}

TEST_F(IpcRelay, AHelperLaunchedBeforeTheClientIsTheOneItsFirstConnectWaitsForAndReaches) {
    connects_to_the_helper_once_it_listens(true);
}

// A launched helper that hangs before it binds: the connect waits no longer than the limit, then
// is refused and answers connection_error, and nothing is launched again meanwhile.
TEST_F(IpcRelay, AConnectWhileTheLaunchedHelperHangsWithoutListeningIsRefusedAfterTheLimit) {
    const std::string script = folder_.path() + "/helper.sh";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\necho $$ > " << folder_.path() << "/helper.pid.new && mv " << folder_.path() << "/helper.pid.new " << folder_.path()
            << "/helper.pid\nexec sleep 60\n";
    }
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    const auto helper_pid = [&]() -> pid_t {
        std::ifstream in(folder_.path() + "/helper.pid");
        pid_t pid = 0;
        in >> pid;
        return pid;
    };
    ipc_->start_client(*context_, [this, script]() -> HostResult<std::string> {
        ++launches_;
        return script;
    });
    auto client = launch_client();
    ASSERT_TRUE(run_until([&] { return client->attempts == 1; }));
    EXPECT_FALSE(run_until([&] { return !client->connect_errors.empty(); }, ToolLauncher::kReadyWaitLimitMs / 2)) << "it waits for the helper first";
    ASSERT_TRUE(run_until([&] { return !client->connect_errors.empty(); }, ToolLauncher::kReadyWaitLimitMs * 3));
    EXPECT_EQ(client->connect_errors[0].rfind("connection_error: ", 0), 0u) << client->connect_errors[0];
    EXPECT_FALSE(client->connected);
    EXPECT_EQ(launches_, 1);
    ASSERT_TRUE(run_until([&] { return helper_pid() > 0; }));
    ::kill(helper_pid(), SIGKILL);
}

TEST_F(IpcRelay, AConnectWhileTheLaunchedHelperEndsWithoutListeningAnswersTheRefusal) {
    const std::string script = folder_.path() + "/helper.sh";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nexit 3\n";
    }
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    ipc_->start_client(*context_, [this, script]() -> HostResult<std::string> {
        ++launches_;
        return script;
    });
    auto client = launch_client();
    ASSERT_TRUE(run_until([&] { return !client->connect_errors.empty(); }));
    EXPECT_EQ(client->connect_errors[0].rfind("connection_error: ", 0), 0u) << client->connect_errors[0];
    EXPECT_FALSE(client->connected);
}

TEST_F(IpcRelay, AReadErrorTellsTheEngineThatTheServerIsGone) {
    // A stand-in helper socket that answers the client id with a frame length above the limit.
    auto listener = ServerListener::create(ipc_->pipe_name(), folder_.path()).value();
    ipc_->start_client(*context_, []() -> HostResult<std::string> { return std::unexpected(HostError("no helper")); });
    std::optional<ServerListener::Accepted> accepted;
    kit::startDetached([](ServerListener* l, std::optional<ServerListener::Accepted>* out) -> QCoro::Task<> {
        auto next = l->next_connection();
        *out = co_await std::move(next);
    }(listener.get(), &accepted));
    auto client = launch_client();
    ASSERT_TRUE(run_until([&] { return accepted.has_value(); }));
    ASSERT_TRUE(accepted->connection);
    auto helper_side = std::make_shared<FramingConnection>(std::move(accepted->connection));
    auto hello = testing::run_until_done(helper_side->read_frame());
    ASSERT_EQ(hello.kind, FramingConnection::Frame::Kind::Payload);
    const Payload hostile{0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(::send(helper_side->connection().fd(), hostile.data(), hostile.size(), MSG_NOSIGNAL), 4);
    ASSERT_TRUE(run_until([&] { return client->server_disconnected.size() == 1; }));
    EXPECT_EQ(client->server_disconnected[0], std::string(hello.payload.begin(), hello.payload.end()));
    EXPECT_TRUE(client->received.empty());
    ASSERT_TRUE(run_until([&] { return (*ipc_->client())->borrow()->connection_count() == 0; }));
}

// A window engine that connects again each time the helper is gone, recording in order what it
// learns: "answered" when "connect" has answered, "disconnected" for "onServerDisconnected".
struct ReconnectingClient : std::enable_shared_from_this<ReconnectingClient> {
    explicit ReconnectingClient(kit::BinaryMessenger& messenger, int rounds) : channel(messenger, "com.quillane/ipc/client"), left(rounds) {}

    void start() {
        std::weak_ptr<ReconnectingClient> weak = weak_from_this();
        channel.setMethodCallHandler([weak](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
            auto self = weak.lock();
            if (self && call.method == "onServerDisconnected") {
                self->events.push_back("disconnected");
                if (--self->left > 0) kit::startDetached(connect(self));
            }
            co_return panecraft::Value();
        });
        kit::startDetached([](std::shared_ptr<ReconnectingClient> self) -> QCoro::Task<> {
            auto init = self->channel.invokeMethod("init");
            const panecraft::Value answer = co_await std::move(init);
            self->id = *answer.as_map()->find_key("clientId")->as_string();
            co_await connect(self);
        }(shared_from_this()));
    }
    static QCoro::Task<> connect(std::shared_ptr<ReconnectingClient> self) {
        try {
            auto connecting = self->channel.invokeMethod("connect", panecraft::Value(self->id));
            co_await std::move(connecting);
            self->events.push_back("answered");
        } catch (const kit::PlatformException& e) {
            self->events.push_back("refused " + e.code());
        }
    }

    kit::MethodChannel channel;
    int left;
    std::string id;
    std::vector<std::string> events;
};

// A helper that ends every connection the moment it is made: its thread takes each one off the
// socket's queue and closes it at once, mostly before the window's host has written the client
// id. Each time, the engine learns first that "connect" answered and only then that the helper
// is gone: the host answers before its reader starts, a failed client id included.
TEST_F(IpcRelay, AHelperThatEndsEachStreamAtOnceIsReportedGoneOnlyAfterTheConnectAnswer) {
    const std::string path = folder_.path() + "/" + ipc_->pipe_name();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 64), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> ended{0};
    std::thread helper([&] {
        while (!stop.load()) {
            const int taken = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (taken >= 0) {
                ::close(taken);
                ++ended;
            } else {
                std::this_thread::yield();
            }
        }
    });
    ipc_->start_client(*context_, []() -> HostResult<std::string> { return std::unexpected(HostError("no helper")); });
    static constexpr int kRounds = 40;
    auto client = std::make_shared<std::shared_ptr<ReconnectingClient>>();
    launch([client](kit::EngineInstance& e) {
        *client = std::make_shared<ReconnectingClient>(e.uiMessenger(), kRounds);
        e.keepAlive(*client);
        (*client)->start();
    });
    const bool done = run_until([&] { return *client && (*client)->events.size() == 2 * kRounds; }, 30000);
    stop = true;
    helper.join();
    ::close(listener);
    ASSERT_TRUE(done) << ((*client) ? ::testing::PrintToString((*client)->events) : std::string("no client"));
    EXPECT_EQ(ended.load(), kRounds);
    std::vector<std::string> expected;
    for (int i = 0; i < kRounds; ++i) {
        expected.push_back("answered");
        expected.push_back("disconnected");
    }
    EXPECT_EQ((*client)->events, expected);
}

TEST_F(IpcRelay, ReRegistrationEndsEveryConnection) {
    start_both();
    auto server = launch_server();
    auto client = launch_client();
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 1; }));
    kit::startDetached([](std::shared_ptr<EchoServerProgram> s) -> QCoro::Task<> {
        auto pending35 = s->channel.invokeMethod("register");
        co_await std::move(pending35);
    }(server));
    ASSERT_TRUE(run_until([&] { return client->server_disconnected.size() == 1; }));
    EXPECT_EQ((*ipc_->server())->borrow()->client_count(), 0u);
}

TEST_F(IpcRelay, ClientWithoutHelperGetsConnectionErrorsAndUnknownIdsAreRefused) {
    ipc_->start_client(*context_, [this]() -> HostResult<std::string> {
        ++launches_;
        return std::unexpected(HostError("no helper in this test"));
    });
    auto client = std::make_shared<std::shared_ptr<ClientProgram>>();
    launch([client](kit::EngineInstance& e) {
        *client = std::make_shared<ClientProgram>(e.uiMessenger());
        e.keepAlive(*client);
        ClientProgram::start(*client, 1, 2);
    });
    ASSERT_TRUE(run_until([&] { return *client && (*client)->connect_errors.size() == 2; }));
    EXPECT_EQ((*client)->connect_errors[0], "connection_error: No such file or directory");
    // The lock was free: each connect tried to launch the helper.
    EXPECT_EQ(launches_, 2);
    ClientProgram::send(*client, Payload{1});
    ASSERT_TRUE(run_until([&] { return (*client)->send_errors.size() == 1; }));
    EXPECT_EQ((*client)->send_errors[0], "not_connected");
}

// A helper binds its socket first of all, before it sets up: a window's connect made meanwhile
// is accepted at once (no refusal, no retry), what it sends waits in the socket, and the server
// serves it once it runs. A second helper binding early finds the lock held and binds nothing.
TEST_F(IpcRelay, ConnectsMadeBeforeAnEarlyBoundHelperServesAreAcceptedAndServedOnceItRuns) {
    ipc_->listen_early();
    auto second = IpcContext::create("TOKEN", folder_.path()).value();
    second->listen_early();
    struct stat socket_file {};
    ASSERT_EQ(::stat((folder_.path() + "/" + ipc_->pipe_name()).c_str(), &socket_file), 0);
    EXPECT_TRUE(S_ISSOCK(socket_file.st_mode));
    EXPECT_EQ(socket_file.st_mode & 0777, 0600u);

    ipc_->start_client(*context_, [this]() -> HostResult<std::string> {
        ++launches_;
        return std::unexpected(HostError("no helper in this test"));
    });
    auto raw = raw_client("raw-early");
    ASSERT_TRUE(raw);
    ASSERT_TRUE(testing::run_until_done(raw->write_frame(Payload{9, 8})).ok());
    auto client = launch_client();
    ASSERT_TRUE(run_until([&] { return client->connected; }));
    EXPECT_EQ(client->attempts, 1);
    EXPECT_TRUE(client->connect_errors.empty());
    // The lock is this helper's: the window's connect launched nothing.
    EXPECT_EQ(launches_, 0);
    ClientProgram::send(client, Payload{1, 2, 3});

    // Nothing is served until the server runs; then it serves the socket bound early.
    EXPECT_TRUE(second->start_server(*context_, nullptr).value());
    EXPECT_EQ(second->server(), nullptr);
    ASSERT_FALSE(ipc_->start_server(*context_, [this](const HostError& e) { listener_error_ = e.message(); }).value());
    auto server = launch_server();
    ASSERT_TRUE(run_until([&] { return server->connected.size() == 2 && client->received.size() == 1; }));
    EXPECT_EQ(client->received[0], (Payload{1, 2, 3}));
    auto echoed = testing::run_until_done(raw->read_frame());
    ASSERT_EQ(echoed.kind, FramingConnection::Frame::Kind::Payload);
    EXPECT_EQ(echoed.payload, (Payload{9, 8}));
    EXPECT_FALSE(listener_error_);
}

TEST_F(IpcRelay, SecondServerFindsTheLockTakenAndAFailedListenerIsReported) {
    ASSERT_FALSE(ipc_->start_server(*context_, nullptr).value());
    auto second = IpcContext::create("TOKEN", folder_.path()).value();
    EXPECT_TRUE(second->start_server(*context_, nullptr).value());
    // A main process started while that helper runs launches none early: the helper that
    // answers it is a running instance's.
    auto window = IpcContext::create("TOKEN", folder_.path()).value();
    window->launch_helper_early([this]() -> HostResult<std::string> {
        ++launches_;
        return std::string("/nonexistent");
    });
    EXPECT_FALSE(window->launched_helper_early());
    EXPECT_EQ(launches_, 0);

    // A folder whose socket path does not fit a socket address: the listener fails.
    const std::string deep = folder_.path() + "/" + std::string(100, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    auto blocked = IpcContext::create("OTHER", deep).value();
    std::optional<std::string> failure;
    ASSERT_FALSE(blocked->start_server(*context_, [&](const HostError& e) { failure = e.message(); }).value());
    ASSERT_TRUE(run_until([&] { return failure.has_value(); }));
    EXPECT_EQ(*failure, "Failed to bind unix domain socket to " + deep + "/" + blocked->pipe_name());
    // Its channel is released with the accept loop.
    EXPECT_EQ(blocked->server(), nullptr);
}

}  // namespace
}  // namespace quillane::host
