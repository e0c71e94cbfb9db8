// How long one large frame from one window keeps the helper from answering another, and how much
// memory the helper takes for it. The helper's side runs in this process as it runs in the
// helper: the listening socket, the relay and a server engine whose program sends every payload
// back to its client. Two windows are threads with blocking sockets: one sends a frame of 64 or
// 256 MiB and reads its echo; the other pings with 16-byte frames meanwhile. Counters: the
// longest ping round trip (the stall), the large frame's round trip, and the process's peak
// resident memory above what it held before the frame, in MiB (the windows' own buffers are
// made before, so this is the relay's).
#include "bench/support/blocking_io.h"
#include "bench/support/event_loop_pump.h"
#include "host/common/ipc_context.h"
#include "host/common/tests/relay_programs.h"

#include "host/panecraft/shell/context.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using bench::read_exactly;
using bench::write_all;

using quillane::host::IpcContext;
using quillane::host::testing::EchoServerProgram;
using Clock = std::chrono::steady_clock;

void ensure_application() {
    static int argc = 1;
    static char name[] = "frame_stall_benchmark";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double status_mib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return 0;
}

// Starts the peak resident memory again from the current one.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }


// A window's end of the socket, with blocking reads and writes.
struct Window {
    int fd = -1;
    explicit Window(const std::string& path, const std::string& id) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            !send(reinterpret_cast<const std::uint8_t*>(id.data()), id.size())) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Window() {
        if (fd >= 0) ::close(fd);
    }
    bool send(const std::uint8_t* payload, std::size_t size) {
        const std::uint8_t head[4] = {std::uint8_t(size), std::uint8_t(size >> 8), std::uint8_t(size >> 16),
                                      std::uint8_t(size >> 24)};
        return write_all(fd, head, 4) && write_all(fd, payload, size);
    }
    // Reads one frame through `scratch` (reused, so that reading takes no memory of its own);
    // the payload's size, or nothing at the end.
    std::optional<std::size_t> receive(std::vector<std::uint8_t>& scratch) {
        std::uint8_t head[4];
        if (!read_exactly(fd, head, 4)) return std::nullopt;
        const std::size_t size = std::size_t(head[0]) | std::size_t(head[1]) << 8 | std::size_t(head[2]) << 16 |
                                 std::size_t(head[3]) << 24;
        for (std::size_t left = size; left > 0;) {
            const std::size_t part = std::min(left, scratch.size());
            if (!read_exactly(fd, scratch.data(), part)) return std::nullopt;
            left -= part;
        }
        return size;
    }
};

// The helper's side of the socket in this process, with an echoing server engine.
struct Helper {
    QTemporaryDir folder;
    std::optional<panecraft::ContextRef> context;
    std::optional<panecraft::CurrentContextHandle> current;
    std::unique_ptr<IpcContext> ipc;
    std::shared_ptr<EchoServerProgram> server;

    bool start() {
        ensure_application();
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        auto options = panecraft::ContextOptions::default_options();
        options.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        options.engine_entrypoint = [this](kit::EngineInstance& engine) {
            server = std::make_shared<EchoServerProgram>(engine.uiMessenger());
            engine.keepAlive(server);
            EchoServerProgram::start(server);
        };
        context.emplace(panecraft::ContextImpl::new_(options).value());
        current.emplace(context->set_as_current());
        auto created = IpcContext::create("frame-stall-benchmark", folder.path().toStdString());
        if (!created) return false;
        ipc = std::move(*created);
        auto started = ipc->start_server(*context, [](const quillane::host::HostError&) {});
        if (!started || *started) return false;
        panecraft::EngineHandle engine = 0;
        {
            auto engines = (*context)->engine_manager.borrow_mut();
            engine = engines->create_engine(std::nullopt).value();
            if (!engines->launch_engine(engine)) return false;
        }
        ipc->set_server_engine(engine);
        return bench::pumpUntil([this] { return bool(server); }, 10000);
    }
    std::string socket_path() const { return ipc->directory() + "/" + ipc->pipe_name(); }

    ~Helper() {
        if (context) {
            for (auto engine : (*context)->engine_manager.borrow()->get_all_engines())
                (void)(*context)->engine_manager.borrow_mut()->remove_engine(engine);
            bench::pumpUntil([] { return false; }, 200);
        }
        ipc.reset();
        current.reset();
        context.reset();
    }
};

void BM_LargeFrameStall(benchmark::State& state) {
    const std::size_t size = std::size_t(state.range(0)) << 20;
    Helper helper;
    if (!helper.start()) {
        state.SkipWithError("the helper's side did not start");
        return;
    }
    Window large(helper.socket_path(), "large"), pinger(helper.socket_path(), "pinger");
    if (large.fd < 0 || pinger.fd < 0 ||
        !bench::pumpUntil([&] { return helper.server->connected.size() == 2; }, 10000)) {
        state.SkipWithError("the windows did not connect");
        return;
    }
    const std::vector<std::uint8_t> frame(size, 0x42);
    std::vector<std::uint8_t> largeScratch(1 << 20), pingScratch(64);
    double stallMs = 0, largeMs = 0, extraMiB = 0;
    for (auto _ : state) {
        const double before = status_mib("VmRSS");
        reset_peak();
        std::atomic<bool> largeDone = false, pingDone = false, failed = false;
        double longestPing = 0;
        std::thread pinging([&] {
            const std::uint8_t ping[16] = {};
            while (!largeDone) {
                const auto sent = Clock::now();
                if (!pinger.send(ping, sizeof ping) || pinger.receive(pingScratch) != sizeof ping) {
                    failed = true;
                    break;
                }
                longestPing = std::max(longestPing, std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
            pingDone = true;
        });
        const auto start = Clock::now();
        std::thread sending([&] {
            if (!large.send(frame.data(), frame.size()) || large.receive(largeScratch) != frame.size()) failed = true;
            largeDone = true;
        });
        const bool done = bench::pumpUntil([&] { return largeDone && pingDone; }, 600000);
        if (!done) {
            // Unblock the windows' threads.
            ::shutdown(large.fd, SHUT_RDWR);
            ::shutdown(pinger.fd, SHUT_RDWR);
        }
        sending.join();
        largeDone = true;
        pinging.join();
        if (!done || failed) {
            state.SkipWithError("a frame did not come back");
            return;
        }
        largeMs = std::max(largeMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        stallMs = std::max(stallMs, longestPing);
        extraMiB = std::max(extraMiB, status_mib("VmHWM") - before);
    }
    state.counters["stall_ms"] = stallMs;
    state.counters["round_trip_ms"] = largeMs;
    state.counters["peak_extra_MiB"] = extraMiB;
}

BENCHMARK(BM_LargeFrameStall)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
