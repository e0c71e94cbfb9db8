// Audio events from two sources (32 ms buffers, made on a worker thread as the sound server's
// thread makes them) through the system-audio plug-in, the standard codec, the event channel and
// the UI program's client into AudioContainers, beside the same maps encoded with the standard
// codec, posted once from a worker thread to the GUI thread and decoded, in the same run; and the
// process's CPU time during 10 s of real two-source capture from a private sound server.
#include "plugins/native_plugins.h"
#include "plugins/pulse/testing/fake_audio_backend.h"
#include "plugins/zyn_system_audio/audio_event.h"
#include "tests/support/pulse_daemon.h"
#include "ui/zyn_system_audio/zyn_system_audio_platform.h"

#include "kit/codec/standard_codec.h"
#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <thread>

namespace {

using namespace quillane;

// Measures what audio events cost on their way to the UI, against a bare codec round trip, and
// what real capture costs in CPU time. In the first two benchmarks a worker thread produces 2,000
// events per pass while the main thread runs the event loop, and a pass ends when the count of
// arrivals reaches that number. The third leaves the main thread asleep in its loop and compares
// process CPU time before and after. An Engine holds the plug-in for the first and the third. With
// two sources, 2,000 events are 1,000 buffers each, or 32 s of sound.
constexpr int kEvents = 2'000;
constexpr std::size_t kBufferBytes = 1'024;  // 512 frames: 32 ms at 16 kHz
constexpr std::uint64_t kBufferNs = 32'000'000;

// Tests the condition before each slice of at most 5 ms, and once more at the end, so a condition
// met during the last slice still counts as success. With a condition that is constantly false it
// serves as a plain delay that keeps events flowing.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// An engine with just the system-audio plug-in attached. The plug-ins are registered first, then
// the one wanted is looked up and run on its registrar. The registry is declared before the
// engine, so it is destroyed after it.
struct Engine {
    explicit Engine(std::function<std::shared_ptr<plugins::AudioBackend>()> backend) {
        plugins::registerNativePlugins(registry, std::move(backend));
        auto registrar = engine.registrarForPlugin("ZynSystemAudioPlugin");
        registry.find("ZynSystemAudioPlugin")(registrar);
    }
    kit::PluginRegistry registry;
    kit::EngineInstance engine;
};

void BM_PluginToAudioContainers(benchmark::State& state) {
    auto backend = std::make_shared<plugins::FakeAudioBackend>();
    // The factory hands out the one fake backend made above, so the benchmark keeps a handle
    // through which it can feed buffers.
    Engine capture([backend] { return backend; });
    const zyn::ZynSystemAudio audio(capture.engine);
    std::size_t received = 0;
    auto subscription = kit::runPostedUntilDone(audio.start()).listen([&](const zyn::AudioContainer&) { ++received; });
    pumpUntil([] { return false; }, 20);  // the listen reaches the plug-in
    const std::vector<std::uint8_t> bytes(kBufferBytes, 3);
    for (auto _ : state) {
        received = 0;
        std::thread server([&] {
            // Sources alternate and each pair shares a time stamp: events 0 and 1 get 0, events 2
            // and 3 get 32,000,000 ns.
            for (int i = 0; i < kEvents; ++i)
                backend->feed(i % 2 ? "room.monitor" : "speakers.monitor", bytes.data(), bytes.size(), std::uint64_t(i / 2) * kBufferNs);
        });
        // The main thread pumps before it joins, since events are delivered by its loop. A timeout
        // does not leave the pass, so the thread is still joined; destroying a joinable
        // std::thread would end the program.
        if (!pumpUntil([&] { return received == std::size_t(kEvents); }, 30'000)) state.SkipWithError("events went missing");
        server.join();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    kit::runPostedUntilDone(audio.stop());
}

void BM_CodecPostedOnceAndDecoded(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes(kBufferBytes, 3);
    for (auto _ : state) {
        std::atomic<int> decoded = 0;
        std::thread worker([&] {
            for (int i = 0; i < kEvents; ++i) {
                // Follows the same alternation; 32,000 is the same 32 ms step, here in
                // microseconds. The event gets its own copy of the bytes, which it can then give
                // away by move.
                plugins::AudioEvent event{i % 2 ? plugins::AudioEventSource::mic : plugins::AudioEventSource::system,
                                          std::uint64_t(i / 2) * 32'000, bytes};
                auto encoded = panecraft::StandardMethodCodec::encode_success_envelope(plugins::toValue(std::move(event)));
                // A queued call runs on the thread of the application object, so decoding happens
                // on the main thread, one post per event.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [&decoded, encoded = std::move(encoded)] {
                        auto value = panecraft::StandardMethodCodec::decode_envelope(encoded);
                        // Only a successful envelope with a value counts. A single failed decode
                        // keeps the count below kEvents, and the pass ends as skipped after 30 s.
                        if (value && *value) decoded.fetch_add(1);
                    },
                    Qt::QueuedConnection);
            }
        });
        if (!pumpUntil([&] { return decoded.load() == kEvents; }, 30'000)) state.SkipWithError("events went missing");
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

// User plus system time of all threads in the process: 1.25 s user and 0.5 s system give 1.75.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_RealCaptureCpuShare(benchmark::State& state) {
    // Declared first so that it is destroyed last, after the capture that uses it.
    testing::PulseDaemon daemon;
    daemon.useInThisProcess();
    std::string log;
    if (!daemon.start(&log)) {
        state.SkipWithError(("no sound server: " + log).c_str());
        return;
    }
    Engine capture(plugins::pulseAudioBackend);
    const zyn::ZynSystemAudio audio(capture.engine);
    std::size_t received = 0;
    auto subscription = kit::runPostedUntilDone(audio.start()).listen([&](const zyn::AudioContainer&) { ++received; });
    double share = 0;
    for (auto _ : state) {
        // An application's loop: asleep until the next event.
        QEventLoop loop;
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        const double before = cpuSeconds();
        loop.exec();
        // 0.2 s of CPU time in the 10 s window is a share of 0.02, reported as 2 percent. Several
        // busy threads can take it above 100.
        share = (cpuSeconds() - before) / 10.0;
    }
    kit::runPostedUntilDone(audio.stop());
    state.counters["cpu_percent_of_one_core"] = share * 100;
    state.counters["events"] = double(received);
}

}  // namespace

BENCHMARK(BM_PluginToAudioContainers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CodecPostedOnceAndDecoded)->Unit(benchmark::kMillisecond)->UseRealTime();
// One iteration, because each lasts a fixed 10 s; the share is the result, not the elapsed time.
BENCHMARK(BM_RealCaptureCpuShare)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
