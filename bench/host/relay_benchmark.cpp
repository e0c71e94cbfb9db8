// Round trip of a 200-byte frame between two processes over the relay (client channel, socket,
// the helper's server channel and server engine, and back), beside bare Unix-socket ping-pongs
// of the same frames: one where both processes run Qt's event loop and wait on socket notifiers
// as the relay's two ends do, and one of plain blocking reads and writes. The relay's counters
// show the three times and the relay's ratio to each bare one.
#include "bench/support/blocking_io.h"
#include "bench/support/event_loop_pump.h"
#include "host/common/ipc_context.h"
#include "host/common/tests/relay_programs.h"

#include "host/panecraft/shell/context.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using bench::read_exactly;
using bench::write_all;
using quillane::host::testing::ClientProgram;
using quillane::host::testing::Payload;

constexpr std::size_t kPayload = 200;
constexpr std::size_t kFrame = 4 + kPayload;
constexpr int kBareIterations = 5000;
// Set in the environment of the event-loop echo process: the number of its socket descriptor.
constexpr const char* kEchoFdVariable = "QUILLANE_RELAY_BENCH_ECHO_FD";

// Reads what the non-blocking socket holds into `buffer`; false at end of stream or on an error.
bool read_available(int fd, std::vector<std::uint8_t>& buffer) {
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer.insert(buffer.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// The echo process of the event-loop ping-pong: this program started again with kEchoFdVariable
// set. It runs before the benchmarks' main, on a Qt event loop, and never returns.
int run_event_loop_echo_if_asked() {
    const char* variable = std::getenv(kEchoFdVariable);
    if (!variable) return 0;
    const int fd = std::atoi(variable);
    static int argc = 1;
    static char name[] = "relay_benchmark_echo";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::vector<std::uint8_t> buffer;
    QSocketNotifier notifier(qintptr(fd), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        const bool open = read_available(fd, buffer);
        std::size_t taken = 0;
        for (; buffer.size() - taken >= kFrame; taken += kFrame)
            if (!write_all(fd, buffer.data() + taken, kFrame)) QCoreApplication::exit(1);
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(taken));
        if (!open) QCoreApplication::exit(0);
    });
    std::_Exit(app.exec());
}
const int kEventLoopEchoStatus = run_event_loop_echo_if_asked();

void ensure_application() {
    static int argc = 1;
    static char name[] = "relay_benchmark";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// A child process that sends every frame straight back with blocking reads and writes.
struct BlockingEcho {
    int fd = -1;
    pid_t child = -1;
    BlockingEcho() {
        int fds[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            std::uint8_t frame[kFrame];
            while (read_exactly(fds[1], frame, kFrame))
                if (::write(fds[1], frame, kFrame) != ssize_t(kFrame)) break;
            std::_Exit(0);
        }
        ::close(fds[1]);
        fd = fds[0];
    }
    ~BlockingEcho() {
        ::close(fd);
        ::waitpid(child, nullptr, 0);
    }
    bool round_trip() {
        std::uint8_t frame[kFrame] = {std::uint8_t(kPayload), 0, 0, 0};
        return ::write(fd, frame, kFrame) == ssize_t(kFrame) && read_exactly(fd, frame, kFrame);
    }
};

// The event-loop echo process, and this side's notifier on the same event loop the relay's
// client end uses.
struct EventLoopEcho {
    int fd = -1;
    pid_t child = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<std::uint8_t> received;
    bool open = true;

    EventLoopEcho() {
        ensure_application();
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
        const int child_fd = ::fcntl(fds[1], F_DUPFD, 3);  // without close-on-exec
        ::close(fds[1]);
        const std::string variable = std::string(kEchoFdVariable) + "=" + std::to_string(child_fd);
        std::vector<char*> env;
        for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
        env.push_back(const_cast<char*>(variable.c_str()));
        env.push_back(nullptr);
        char program[] = "/proc/self/exe";
        char* argv[] = {program, nullptr};
        if (::posix_spawn(&child, program, nullptr, nullptr, argv, env.data()) != 0) child = -1;
        ::close(child_fd);
        fd = fds[0];
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        notifier = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this] { open = read_available(fd, received) && open; });
    }
    ~EventLoopEcho() {
        notifier.reset();
        if (fd >= 0) ::close(fd);
        if (child > 0) ::waitpid(child, nullptr, 0);
    }
    bool round_trip() {
        std::uint8_t frame[kFrame] = {std::uint8_t(kPayload), 0, 0, 0};
        if (child <= 0 || !write_all(fd, frame, kFrame)) return false;
        const bool back = bench::pumpUntil([this] { return received.size() >= kFrame || !open; }, 5000);
        const bool whole = back && received.size() >= kFrame;
        if (whole) received.erase(received.begin(), received.begin() + kFrame);
        return whole;
    }
};

template <class Echo>
double bare_round_trip_seconds(int iterations) {
    Echo echo;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i)
        if (!echo.round_trip()) return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / iterations;
}

template <class Echo>
void run_bare(benchmark::State& state) {
    Echo echo;
    for (auto _ : state)
        if (!echo.round_trip()) state.SkipWithError("echo process failed");
}

void BM_BareUnixSocketPingPong(benchmark::State& state) { run_bare<BlockingEcho>(state); }
BENCHMARK(BM_BareUnixSocketPingPong)->UseRealTime();

void BM_BareEventLoopPingPong(benchmark::State& state) { run_bare<EventLoopEcho>(state); }
BENCHMARK(BM_BareEventLoopPingPong)->UseRealTime();

// This process plays the main process with one client engine; the helper is a real process
// with an echoing server engine, launched on the first connect.
struct RelaySetup {
    QTemporaryDir runtime;
    std::optional<panecraft::ContextRef> context;
    std::optional<panecraft::CurrentContextHandle> current;
    std::unique_ptr<quillane::host::IpcContext> ipc;
    std::shared_ptr<ClientProgram> client;

    bool start() {
        ensure_application();
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
        auto options = panecraft::ContextOptions::default_options();
        options.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        options.engine_entrypoint = [this](kit::EngineInstance& engine) {
            client = std::make_shared<ClientProgram>(engine.uiMessenger());
            engine.keepAlive(client);
            ClientProgram::start(client, 50, 200);
        };
        context.emplace(panecraft::ContextImpl::new_(options).value());
        current.emplace(context->set_as_current());
        auto created = quillane::host::IpcContext::create("relay-benchmark-" + std::to_string(::getpid()));
        if (!created) return false;
        ipc = std::move(*created);
        ipc->start_client(*context, [] { return quillane::host::HostResult<std::string>(QUILLANE_BENCH_HELPER); });
        {
            auto engines = (*context)->engine_manager.borrow_mut();
            const auto engine = engines->create_engine(std::nullopt).value();
            (void)engines->launch_engine(engine);
        }
        return bench::pumpUntil([this] { return client && client->connected; }, 20000);
    }

    bool round_trip(const Payload& payload) {
        const std::size_t before = client->received.size();
        ClientProgram::send(client, payload);
        return bench::pumpUntil([&] { return client->received.size() > before; }, 5000);
    }

    ~RelaySetup() {
        // The helper ends by itself a second after its last client has gone.
        if (context) {
            for (auto engine : (*context)->engine_manager.borrow()->get_all_engines())
                (void)(*context)->engine_manager.borrow_mut()->remove_engine(engine);
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        ipc.reset();
        current.reset();
        context.reset();
    }
};

void BM_RelayRoundTrip(benchmark::State& state) {
    RelaySetup relay;
    if (!relay.start()) {
        state.SkipWithError("the helper did not come up");
        return;
    }
    const Payload payload(kPayload, 0x5a);
    for (int i = 0; i < 100; ++i) relay.round_trip(payload);  // warm up
    const auto start = std::chrono::steady_clock::now();
    std::int64_t trips = 0;
    for (auto _ : state) {
        if (!relay.round_trip(payload)) {
            state.SkipWithError("a frame did not come back");
            break;
        }
        ++trips;
    }
    if (trips == 0) return;
    const double relay_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(trips);
    const double bare_s = bare_round_trip_seconds<EventLoopEcho>(kBareIterations);
    const double blocking_s = bare_round_trip_seconds<BlockingEcho>(kBareIterations);
    state.counters["relay_us"] = relay_s * 1e6;
    state.counters["bare_us"] = bare_s * 1e6;
    state.counters["blocking_us"] = blocking_s * 1e6;
    if (bare_s > 0) state.counters["ratio"] = relay_s / bare_s;
    if (blocking_s > 0) state.counters["ratio_blocking"] = relay_s / blocking_s;
}
BENCHMARK(BM_RelayRoundTrip)->UseRealTime();

}  // namespace
