// Round trip of a 200-byte frame between two processes over the relay (client channel, socket,
// the helper's server channel and server engine, and back), beside a bare Unix-socket
// ping-pong of the same frames. The relay's counters show both times and their ratio.
#include "host/common/ipc_context.h"
#include "host/common/tests/relay_programs.h"

#include "host/panecraft/shell/context.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using quillane::host::testing::ClientProgram;
using quillane::host::testing::Payload;

constexpr std::size_t kPayload = 200;
constexpr std::size_t kFrame = 4 + kPayload;

void ensure_application() {
    static int argc = 1;
    static char name[] = "relay_benchmark";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

bool read_exactly(int fd, std::uint8_t* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// A child process that sends every frame straight back.
struct BareEcho {
    int fd = -1;
    pid_t child = -1;
    BareEcho() {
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
    ~BareEcho() {
        ::close(fd);
        ::waitpid(child, nullptr, 0);
    }
    bool round_trip() {
        std::uint8_t frame[kFrame] = {std::uint8_t(kPayload), 0, 0, 0};
        return ::write(fd, frame, kFrame) == ssize_t(kFrame) && read_exactly(fd, frame, kFrame);
    }
};

double bare_round_trip_seconds(int iterations) {
    BareEcho echo;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) echo.round_trip();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / iterations;
}

void BM_BareUnixSocketPingPong(benchmark::State& state) {
    BareEcho echo;
    for (auto _ : state)
        if (!echo.round_trip()) state.SkipWithError("echo process failed");
}
BENCHMARK(BM_BareUnixSocketPingPong)->UseRealTime();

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
        return pump_until([this] { return client && client->connected; }, 20000);
    }

    template <class F>
    static bool pump_until(F done, int timeout_ms) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeout_ms) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

    bool round_trip(const Payload& payload) {
        const std::size_t before = client->received.size();
        ClientProgram::send(client, payload);
        return pump_until([&] { return client->received.size() > before; }, 5000);
    }

    ~RelaySetup() {
        // The helper ends by itself a second after its last client has gone.
        if (context) {
            for (auto engine : (*context)->engine_manager.borrow()->get_all_engines())
                (void)(*context)->engine_manager.borrow_mut()->remove_engine(engine);
            pump_until([] { return false; }, 200);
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
    const double bare_s = bare_round_trip_seconds(5000);
    state.counters["relay_us"] = relay_s * 1e6;
    state.counters["bare_us"] = bare_s * 1e6;
    state.counters["ratio"] = relay_s / bare_s;
}
BENCHMARK(BM_RelayRoundTrip)->UseRealTime();

}  // namespace
