// The helper process of the IPC benchmark: the real helper start-up (tool lock, socket, the
// host's IPC server), whose hidden server engine serves the benchmark's server channel over the
// inter-engine IPC and sends bare relay frames straight back to the client they came from. It
// writes its process id to <runtime folder>/ipc-bench-helper.pid and ends as soon as its last
// client has gone.
#include <utility>  // before the messenger header, which uses std::exchange

#include "bench/ipc/ipc_bench_protocol.h"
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

// The server engine's messenger as the IPC sees it. The host's calls on the server channel pass
// through here first: a bare frame is sent back at once, with no IPC message or channel manager
// in between, and everything else goes on to the IPC's own handler. It also follows which
// clients are connected, to end the helper when the last one has gone.
class FrameSplitter final : public kit::BinaryMessenger {
public:
    explicit FrameSplitter(kit::BinaryMessenger& engine) : engine_(engine), hostChannel_(engine, quillane::kIpcServerChannel) {
        engine_.setMessageHandler(quillane::kIpcServerChannel,
                                  [this](const kit::MessageBytes& message, kit::BinaryReply reply) { route(message, std::move(reply)); });
    }
    ~FrameSplitter() override { engine_.setMessageHandler(quillane::kIpcServerChannel, {}); }

    void setMessageHandler(const std::string& channel, kit::BinaryMessageHandler handler) override {
        if (channel == quillane::kIpcServerChannel) {
            ipcHandler_ = std::move(handler);
        } else {
            engine_.setMessageHandler(channel, std::move(handler));
        }
    }
    using kit::BinaryMessenger::send;
    void send(const std::string& channel, kit::MessageBytes message, kit::BinaryReplyCallback onReply) override {
        engine_.send(channel, std::move(message), std::move(onReply));
    }

private:
    static const std::string* text(const Value* value) { return value ? value->as_string() : nullptr; }

    void route(const kit::MessageBytes& message, kit::BinaryReply reply) {
        if (const auto call = StandardMethodCodec::decode_method_call(message)) {
            const ValueMap* arguments = call->arguments.as_map();
            if (call->method == "onMessageReceived" && arguments && echoBareFrame(*arguments)) {
                reply.send(StandardMethodCodec::encode_success_envelope(Value()));
                return;
            }
            if (call->method == "onClientConnected" && arguments) {
                if (const std::string* id = text(arguments->find_key("clientId"))) clients_.insert(*id);
            } else if (call->method == "onClientDisconnected") {
                const std::string* id = text(&call->arguments);
                if (id && clients_.erase(*id) == 1 && clients_.empty())
                    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            }
        }
        if (ipcHandler_) ipcHandler_(message, std::move(reply));
    }

    // Sends a bare frame back to its client; false for anything else.
    bool echoBareFrame(const ValueMap& arguments) {
        const std::string* id = text(arguments.find_key("clientId"));
        const Value* payload = arguments.find_key("payload");
        if (!id || !payload || !payload->as_u8_list() || !quillane::bench::isBareFrame(*payload->as_u8_list())) return false;
        kit::startDetached(hostChannel_.invokeMethod("sendMessage", ValueMap{{"clientId", *id}, {"payload", *payload}}));
        return true;
    }

    kit::BinaryMessenger& engine_;
    kit::MethodChannel hostChannel_;
    kit::BinaryMessageHandler ipcHandler_;
    std::set<std::string> clients_;
};

// The server engine's program: the benchmark's channel on an IPC context over the splitter.
struct BenchServer {
    explicit BenchServer(kit::BinaryMessenger& engine) : splitter(engine), context(splitter), channel(context, quillane::bench::kBenchChannel) {
        channel.setMethodCallHandler([](const QString&, quillane::IpcMethodCall call) -> QCoro::Task<Value> {
            if (call.method != QLatin1String(quillane::bench::kEchoMethod))
                throw std::invalid_argument("Unknown method " + call.method.toStdString());
            co_return call.arguments;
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

    FrameSplitter splitter;
    quillane::EngineContext context;
    quillane::ServerMethodChannel channel;
};

void writePidFile() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) return;
    const std::string path = std::string(runtime) + "/" + quillane::bench::kHelperPidFile;
    if (FILE* file = std::fopen(path.c_str(), "w")) {
        std::fprintf(file, "%d\n", int(::getpid()));
        std::fclose(file);
    }
}

}  // namespace

int main() {
    writePidFile();
    static bool serving = false;
    quillane::host::install_ui_program([](kit::EngineInstance& engine) {
        if (std::exchange(serving, true)) return;  // only the first (hidden) engine serves
        engine.keepAlive(std::make_shared<BenchServer>(engine.uiMessenger()));
    });
    quillane::host::run_quillane_helper();
    return 0;
}
