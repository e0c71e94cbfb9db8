// The inter-engine IPC across two processes. This process plays the main process: the host's IPC
// client with two client engines, one speaking the host's client channel bare and one running
// the IPC's ClientMethodChannel. The helper (ipc_bench_helper, which the host launches on the
// first connect, in a private runtime folder) runs the host's IPC server with a server engine
// that answers calls with their argument, streams small values and sends bare frames straight
// back. Measured on that one helper in the same run:
//   BareRelayRoundTrip  a frame the size of a call's message: client channel, socket, the
//                       helper's server channel and server engine, and back, with no IPC message
//                       or channel manager;
//   MethodCallRoundTrip a call and its answer through both channel managers; its counters put it
//                       beside bare round trips taken in turn with the calls (ratio = call/bare);
//   StreamValues        a stream of 10,000 small values, items_per_second.
//   UnreadAnswersHeldByTheHelper
//                       a raw client sends 200,000 calls and never reads an answer: the
//                       helper's settled resident set per call while the client stays, and
//                       after it has gone, beside the answer frame's own size (run it alone,
//                       --benchmark_filter=Unread, so that no earlier benchmark's freed memory
//                       hides the growth).
// The InProcess group runs the same over the in-process stand-in of the relay: the IPC's own
// cost without the socket and the second process.
#include "bench/support/cross_process_ipc.h"
#include "bench/support/event_loop_pump.h"
#include "bench/support/helper_process.h"
#include "bench/support/in_process_bare_relay.h"
#include "bench/support/settled_memory.h"
#include "bench/support/await_on_loop.h"
#include <utility>  // before the messenger header, which uses std::exchange

#include "bench/ipc/ipc_bench_protocol.h"
#include "host/common/connection.h"
#include "host/common/frame_buffer.h"
#include "host/common/ipc_context.h"
#include "host/common/unix_socket.h"
#include "host/common/tests/relay_programs.h"
#include "kit/codec/value.h"
#include "host/panecraft/shell/context.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/ipc_message.h"
#include "ui/quillane/ipc/server_method_channel.h"
#include "ui/quillane/ipc/tests/in_process_relay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using panecraft::Value;
using panecraft::ValueMap;
using quillane::bench::smallValue;
using quillane::host::testing::ClientProgram;
using quillane::host::testing::Payload;
using quillane::testing::InProcessRelay;

constexpr int kWarmUpTrips = 200;
constexpr int kStreamValues = 10000;
constexpr int kStartTimeoutMs = 20000;
constexpr int kTripTimeoutMs = 5000;
constexpr int kStreamTimeoutMs = 60000;

QCoreApplication& application() { return quillane::bench::benchmarkApplication("ipc_bench"); }

// The client engine that runs the IPC: the benchmark's channel, destroyed with the engine's
// per-engine objects before its IPC contexts.
struct IpcClient {
    explicit IpcClient(quillane::EngineContext& context) : channel(context, quillane::bench::kBenchChannel) {}
    quillane::ClientMethodChannel channel;
};

// This process as the main process, connected to a real helper for the whole run: started by
// the first benchmark that needs it, ended after the last.
class CrossProcess {
public:
    // Null when the helper did not come up; `failure` then says what was missing.
    static CrossProcess* get() {
        if (!instance() && failure().empty()) {
            auto started = std::make_unique<CrossProcess>();
            if (started->start()) {
                instance() = std::move(started);
            } else if (failure().empty()) {
                failure() = "the helper did not come up";
            }
        }
        return instance().get();
    }
    static std::string& failure() {
        static std::string text;
        return text;
    }
    static void end() { instance().reset(); }

    ~CrossProcess() {
        ipc_ = nullptr;
        helper_.stop();
    }

    bool bareRoundTrip() { return helper_.bareRoundTrip(frame_); }
    pid_t helperPid() const { return helper_.helperPid(); }
    std::string socketDirectory() const { return helper_.socketDirectory(); }
    std::string socketName() const { return helper_.socketName(); }
    bool call() { return quillane::bench::finishTask(ipc_->channel.invokeMethod(quillane::bench::kEchoMethod, value_), kTripTimeoutMs); }

    // Listens to a stream of `count` values and waits for all of them and its end.
    bool stream(int count) {
        struct Progress {
            int received = 0;
            bool ended = false;
        };
        auto progress = std::make_shared<Progress>();
        auto subscription = ipc_->channel.receiveBroadcastStream(quillane::bench::kValuesMethod, ValueMap{{quillane::bench::kCountKey, count}})
                                .listen([progress](const Value&) { ++progress->received; },
                                        [progress](std::exception_ptr) { progress->ended = true; },
                                        [progress] { progress->ended = true; });
        const bool ended = bench::pumpUntil([&] { return progress->ended; }, kStreamTimeoutMs);
        subscription.cancel();
        return ended && progress->received == count;
    }
    std::size_t frameBytes() const { return frame_.size(); }

private:
    static std::unique_ptr<CrossProcess>& instance() {
        static std::unique_ptr<CrossProcess> process;
        return process;
    }

    bool start() {
        application();
        const auto attach = [this](quillane::EngineContext& context) {
            ipc_ = &context.object<IpcClient>([&context] { return std::make_shared<IpcClient>(context); });
        };
        if (!helper_.start(attach, [this] { return call(); })) {
            failure() = helper_.failure();
            return false;
        }
        // Bare frames as long as the message of a call.
        frame_ = quillane::detail::encodeMessage(quillane::detail::IpcMessage{
            quillane::detail::MethodCall{1, quillane::bench::kBenchChannel, quillane::bench::kEchoMethod, smallValue()}});
        quillane::bench::markBareFrame(frame_);
        for (int i = 0; i < kWarmUpTrips; ++i) {
            if (!bareRoundTrip() || !call()) {
                failure() = "the warm-up round trips did not come back";
                return false;
            }
        }
        return true;
    }

    quillane::bench::CrossProcessIpc helper_{{QUILLANE_IPC_BENCH_HELPER, quillane::bench::kHelperPidFile, "ipc-bench", kStartTimeoutMs, kTripTimeoutMs}};
    IpcClient* ipc_ = nullptr;
    Payload frame_;
    const Value value_ = smallValue();
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BareRelayRoundTrip(benchmark::State& state) {
    CrossProcess* process = CrossProcess::get();
    if (!process) return state.SkipWithError(CrossProcess::failure().c_str());
    for (auto _ : state) {
        if (!process->bareRoundTrip()) return state.SkipWithError("a bare frame did not come back");
    }
    state.counters["frame_bytes"] = double(process->frameBytes());
}
BENCHMARK(BM_BareRelayRoundTrip)->UseRealTime();

// Each call is followed by a bare round trip on the same connection, so that both see the same
// load of the machine; the benchmark's time is the calls' alone.
void BM_MethodCallRoundTrip(benchmark::State& state) {
    CrossProcess* process = CrossProcess::get();
    if (!process) return state.SkipWithError(CrossProcess::failure().c_str());
    double callSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!process->call()) return state.SkipWithError("a call was not answered");
        const double call = secondsSince(start);
        state.SetIterationTime(call);
        callSeconds += call;
        const auto bareStart = std::chrono::steady_clock::now();
        if (!process->bareRoundTrip()) return state.SkipWithError("a bare frame did not come back");
        bareSeconds += secondsSince(bareStart);
    }
    const double trips = double(state.iterations());
    state.counters["call_us"] = callSeconds / trips * 1e6;
    state.counters["bare_us"] = bareSeconds / trips * 1e6;
    state.counters["ratio"] = callSeconds / bareSeconds;
}
BENCHMARK(BM_MethodCallRoundTrip)->UseManualTime();

void BM_StreamValues(benchmark::State& state) {
    CrossProcess* process = CrossProcess::get();
    if (!process) return state.SkipWithError(CrossProcess::failure().c_str());
    const int values = int(state.range(0));
    for (auto _ : state) {
        if (!process->stream(values)) return state.SkipWithError("the stream did not deliver every value");
    }
    state.SetItemsProcessed(state.iterations() * values);
}
BENCHMARK(BM_StreamValues)->Arg(kStreamValues)->Unit(benchmark::kMillisecond)->UseRealTime();

// A client of its own that sends calls and never reads their answers, as a window whose main
// thread hangs would: what the helper holds per unanswered call once it has settled, beside the
// size of the answer's own frame (what it must keep to deliver it), and what it still holds once
// that client has gone. Counters in bytes per call.
void BM_UnreadAnswersHeldByTheHelper(benchmark::State& state) {
    CrossProcess* process = CrossProcess::get();
    if (!process) return state.SkipWithError(CrossProcess::failure().c_str());
    const int calls = int(state.range(0));
    constexpr int kCallsPerWrite = 1000;
    const pid_t helper = process->helperPid();
    if (helper <= 0) return state.SkipWithError("the helper's process id is not known");
    const auto answerFrame = quillane::detail::encodeMessage(
        quillane::detail::IpcMessage{quillane::detail::MethodCallResult{1, smallValue()}});
    const double answerBytes = double(answerFrame.size() + quillane::host::kFrameHeaderSize);
    for (auto _ : state) {
        state.PauseTiming();
        const double before = bench::settledRssMib(helper);
        state.ResumeTiming();
        auto connected = bench::awaitOnLoop(quillane::host::connect_unix_socket(process->socketName(), process->socketDirectory()), kTripTimeoutMs);
        if (!connected.connection) return state.SkipWithError("the helper's socket did not take the connection");
        auto silent = std::make_shared<quillane::host::FramingConnection>(std::move(connected.connection));
        const std::string id = "unread-" + std::to_string(::getpid());
        if (!bench::awaitOnLoop(silent->write_frame(Payload(id.begin(), id.end())), kTripTimeoutMs).ok())
            return state.SkipWithError("the client id did not go out");
        // Frames of calls with ids of their own, many to a write.
        for (int sent = 0; sent < calls; sent += kCallsPerWrite) {
            Payload batch;
            for (int i = sent; i < std::min(calls, sent + kCallsPerWrite); ++i) {
                const auto call = quillane::detail::encodeMessage(quillane::detail::IpcMessage{
                    quillane::detail::MethodCall{1000 + i, quillane::bench::kBenchChannel, quillane::bench::kEchoMethod, smallValue()}});
                const auto header = quillane::host::frame_header(call.size()).value();
                batch.insert(batch.end(), header.begin(), header.end());
                batch.insert(batch.end(), call.begin(), call.end());
            }
            if (!bench::awaitOnLoop(silent->connection().write(std::move(batch)), kStreamTimeoutMs).ok())
                return state.SkipWithError("the helper stopped taking the calls");
        }
        state.PauseTiming();
        const double held = bench::settledRssMib(helper);
        silent.reset();
        const double afterClose = bench::settledRssMib(helper);
        state.ResumeTiming();
        constexpr double kMib = 1024.0 * 1024.0;
        state.counters["answer_bytes"] = answerBytes;
        state.counters["held_bytes_per_call"] = (held - before) * kMib / calls;
        state.counters["kept_after_close_bytes_per_call"] = (afterClose - before) * kMib / calls;
        state.counters["helper_rss_mib"] = held;
    }
}
BENCHMARK(BM_UnreadAnswersHeldByTheHelper)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The in-process group.

// Waits, running posted work only, until `done` is completed.
void waitFor(kit::Completer<void> done) { kit::runPostedUntilDone(done.future(), 100000); }

void BM_InProcessBareRelayRoundTrip(benchmark::State& state) {
    application();
    bench::InProcessBareRelay relay;
    for (auto _ : state) relay.roundTrip();
}
BENCHMARK(BM_InProcessBareRelayRoundTrip)->Name("InProcess/BareRelayRoundTrip");

struct InProcessEngines {
    InProcessRelay relay;
    kit::EngineInstance serverEngine, clientEngine;
    quillane::EngineContext& server;
    quillane::EngineContext& client;
    quillane::ServerMethodChannel serverChannel;
    quillane::ClientMethodChannel clientChannel;
    std::vector<quillane::ServerEventSinkPtr> sinks;

    InProcessEngines()
        : server(attach(relay, serverEngine, true)),
          client(attach(relay, clientEngine, false)),
          serverChannel(server, quillane::bench::kBenchChannel),
          clientChannel(client, quillane::bench::kBenchChannel) {
        serverChannel.setMethodCallHandler(
            [](const QString&, quillane::IpcMethodCall call) -> QCoro::Task<Value> { co_return std::move(call.arguments); });
        serverChannel.setEventSinkHandlers([this](const quillane::ServerEventSinkPtr& sink) { sinks.push_back(sink); }, {});
        kit::runPostedUntilDone(clientChannel.invokeMethod("warmUp"));
    }

    static quillane::EngineContext& attach(InProcessRelay& relay, kit::EngineInstance& engine, bool isServer) {
        if (isServer) {
            relay.attachServer(engine);
        } else {
            relay.attachClient(engine);
        }
        return quillane::EngineContext::attach(engine);
    }
};

void BM_InProcessMethodCallRoundTrip(benchmark::State& state) {
    application();
    InProcessEngines engines;
    const Value value = smallValue();
    for (auto _ : state) {
        benchmark::DoNotOptimize(kit::runPostedUntilDone(engines.clientChannel.invokeMethod("echo", value)));
    }
}
BENCHMARK(BM_InProcessMethodCallRoundTrip)->Name("InProcess/MethodCallRoundTrip");

void BM_InProcessStreamValues(benchmark::State& state) {
    application();
    InProcessEngines engines;
    const int values = int(state.range(0));
    const Value value = smallValue();
    for (auto _ : state) {
        int received = 0;
        kit::Completer<void> all;
        auto subscription = engines.clientChannel.receiveBroadcastStream("watch").listen([&](const Value&) {
            if (++received == values) all.complete();
        });
        while (engines.sinks.empty()) QCoreApplication::processEvents();
        const auto sink = engines.sinks.back();
        engines.sinks.clear();
        for (int i = 0; i < values; ++i) sink->add(value);
        waitFor(all);
        subscription.cancel();
    }
    state.SetItemsProcessed(state.iterations() * values);
}
BENCHMARK(BM_InProcessStreamValues)->Name("InProcess/StreamValues")->Arg(kStreamValues)->Unit(benchmark::kMillisecond);

}  // namespace

// Google Benchmark's main, with the helper ended after the last benchmark.
int main(int argc, char** argv) {
    application();
    return quillane::bench::runBenchmarksThenEnd(argc, argv, [] { CrossProcess::end(); });
}
