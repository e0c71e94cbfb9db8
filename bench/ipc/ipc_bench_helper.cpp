// The helper process of the IPC benchmark: the real helper start-up (tool lock, socket, the
// host's IPC server), whose hidden server engine serves the benchmark's server channel over the
// inter-engine IPC and sends bare relay frames straight back to the client they came from. It
// writes its process id to <runtime folder>/ipc-bench-helper.pid and ends as soon as its last
// client has gone.
#include <utility>  // before the messenger header, which uses std::exchange

#include "bench/ipc/ipc_bench_protocol.h"
#include "bench/support/helper_process.h"
#include "host/common/entry_points.h"
#include "host/common/host_start.h"
#include "kit/codec/standard_codec.h"
#include "kit/async/detached.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using panecraft::StandardMethodCodec;
using panecraft::Value;
using panecraft::ValueMap;

// The server engine's program: the benchmark's channel on an IPC context over the splitter.
struct BenchServer {
    explicit BenchServer(kit::BinaryMessenger& engine) : splitter(engine), context(splitter), channel(context, quillane::bench::kBenchChannel) {
        channel.setMethodCallHandler([](const QString&, quillane::IpcMethodCall call) -> QCoro::Task<Value> {
            if (call.method != QLatin1String(quillane::bench::kEchoMethod))
                throw std::invalid_argument("Unknown method " + call.method.toStdString());
            co_return std::move(call.arguments);
        });
        channel.setEventSinkHandlers(
            [](const quillane::ServerEventSinkPtr& sink) {
                std::int64_t count = 0;
                if (sink->method() == QLatin1String(quillane::bench::kValuesMethod) && sink->arguments().as_map()) {
                    const Value* asked = sink->arguments().as_map()->find_key(quillane::bench::kCountKey);
                    if (asked && asked->as_i64()) count = *asked->as_i64();
                }
                const Value value = quillane::bench::smallValue();
                for (std::int64_t i = 0; i < count; ++i) sink->add(value);
                sink->close();
            },
            {});
    }

    quillane::bench::BareFrameSplitter splitter;
    quillane::EngineContext context;
    quillane::ServerMethodChannel channel;
};

}  // namespace

int main() {
    quillane::bench::writeHelperPidFile(quillane::bench::kHelperPidFile);
    static bool serving = false;
    quillane::host::install_ui_program([](kit::EngineInstance& engine) {
        if (std::exchange(serving, true)) return;  // only the first (hidden) engine serves
        engine.keepAlive(std::make_shared<BenchServer>(engine.uiMessenger()));
    });
    quillane::host::run_quillane_helper();
    return 0;
}
