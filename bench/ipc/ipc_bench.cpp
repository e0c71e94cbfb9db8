// A method call from a client engine to a server-engine channel and back, and a stream of 10,000
// small values, beside the bare relay round trip of one frame (client engine -> host -> server
// engine -> host -> client engine, no IPC message or channel manager), all on the same relay.
#include <utility>  // before the messenger header, which uses std::exchange

#include "host/panecraft/codec/value.h"
#include "kit/async/completer.h"
#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/server_method_channel.h"
#include "ui/quillane/ipc/tests/in_process_relay.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using panecraft::Value;
using panecraft::ValueMap;
using quillane::testing::InProcessRelay;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "ipc_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

const Value kSmallValue = ValueMap{{"id", "01HZX3T9V6Q5W2"}, {"done", false}, {"position", 12}};

// Waits, running posted work only, until `done` is completed.
void waitFor(kit::Completer<void> done) { kit::runPostedUntilDone(done.future(), 100000); }

void BM_BareRelayRoundTrip(benchmark::State& state) {
    application();
    InProcessRelay relay;
    kit::EngineInstance server, client;
    relay.attachServer(server);
    relay.attachClient(client);
    const kit::MethodChannel serverChannel(server.uiMessenger(), quillane::kIpcServerChannel);
    const kit::MethodChannel clientChannel(client.uiMessenger(), quillane::kIpcClientChannel);
    serverChannel.setMethodCallHandler([serverChannel](panecraft::MethodCall call) -> QCoro::Task<Value> {
        if (call.method == "onMessageReceived") kit::startDetached(serverChannel.invokeMethod("sendMessage", call.arguments));
        co_return Value();
    });
    auto pending = std::make_shared<std::optional<kit::Completer<void>>>();
    clientChannel.setMethodCallHandler([pending](panecraft::MethodCall call) -> QCoro::Task<Value> {
        if (call.method == "onMessage" && *pending) (*pending)->complete();
        co_return Value();
    });
    kit::runPostedUntilDone(serverChannel.invokeMethod("register"));
    const Value id = *kit::runPostedUntilDone(clientChannel.invokeMethod("init")).as_map()->find_key("clientId");
    kit::runPostedUntilDone(clientChannel.invokeMethod("connect", id));
    const std::vector<std::uint8_t> payload(96, 7);
    for (auto _ : state) {
        kit::Completer<void> done;
        *pending = done;
        kit::startDetached(clientChannel.invokeMethod("sendMessage", ValueMap{{"payload", payload}, {"clientId", id}}));
        waitFor(done);
    }
}
BENCHMARK(BM_BareRelayRoundTrip);

struct Engines {
    InProcessRelay relay;
    kit::EngineInstance serverEngine, clientEngine;
    quillane::EngineContext& server;
    quillane::EngineContext& client;
    quillane::ServerMethodChannel serverChannel;
    quillane::ClientMethodChannel clientChannel;
    std::vector<quillane::ServerEventSinkPtr> sinks;

    Engines()
        : server(attach(relay, serverEngine, true)),
          client(attach(relay, clientEngine, false)),
          serverChannel(server, "Bench"),
          clientChannel(client, "Bench") {
        serverChannel.setMethodCallHandler(
            [](const QString&, quillane::IpcMethodCall call) -> QCoro::Task<Value> { co_return call.arguments; });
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

void BM_MethodCallRoundTrip(benchmark::State& state) {
    application();
    Engines engines;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kit::runPostedUntilDone(engines.clientChannel.invokeMethod("echo", kSmallValue)));
    }
}
BENCHMARK(BM_MethodCallRoundTrip);

void BM_StreamValues(benchmark::State& state) {
    application();
    Engines engines;
    const int kValues = int(state.range(0));
    for (auto _ : state) {
        int received = 0;
        kit::Completer<void> all;
        auto subscription = engines.clientChannel.receiveBroadcastStream("watch").listen([&](const Value&) {
            if (++received == kValues) all.complete();
        });
        while (engines.sinks.empty()) QCoreApplication::processEvents();
        const auto sink = engines.sinks.back();
        engines.sinks.clear();
        for (int i = 0; i < kValues; ++i) sink->add(kSmallValue);
        waitFor(all);
        subscription.cancel();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_StreamValues)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
