/*
 * Runs one of two probes on an engine context, depending on its role. The server probe answers
 * method calls and sends numbered ticks to every listener; the client probe calls it, listens to
 * the ticks and prints what it sees. The process id in each tick drives the client: a new id means
 * another helper is answering, which sets off further questions. The client's coroutines run
 * detached, so their results show only as printed lines.
 */
#include "ui/quillane/di/run_app/e2e_ipc_probe.h"

#include "ui/quillane/di/run_app/e2e_probe_commands.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/helper_interface_client.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <QString>

#include <map>
#include <unistd.h>
#include <vector>

namespace quillane {

namespace {

// Both ends open the channel by this name, so it has to be the same for server and client.
constexpr const char* kProbeChannel = "quillane.e2e/probe";
constexpr std::chrono::milliseconds kTickPeriod{200};
constexpr int kEchoAttempts = 5;

// Gives -1 when the value is not a map, the key is absent or the entry is not a 64-bit integer.
// Process ids are positive, so -1 cannot be mistaken for one.
std::int64_t field(const IpcValue& value, const char* key) {
    const panecraft::ValueMap* map = value.as_map();
    const panecraft::Value* entry = map ? map->find_key(key) : nullptr;
    return entry && entry->as_i64() ? *entry->as_i64() : -1;
}

// The helper's end. It keeps a timer for each listening sink and a completer for each held call.
class ServerProbe {
public:
    explicit ServerProbe(EngineContext& context) : channel_(context, kProbeChannel) {
        channel_.setMethodCallHandler(
            [this](const QString&, IpcMethodCall call) { return onMethodCall(std::move(call)); });
        channel_.setEventSinkHandlers([this](const ServerEventSinkPtr& sink) { startTicks(sink); },
                                      [this](const ServerEventSinkPtr& sink) { ticks_.erase(sink->id()); });
        // Printed after the handlers are set, so a test that waits for this line finds them in
        // place.
        printProbeLine("IPC-PROBE ", QStringLiteral("server serving pid=%1").arg(::getpid()));
    }
    ~ServerProbe() {
        for (auto& [id, timer] : ticks_) timer->cancel();
    }

private:
    // A method that is not known gets an empty value as its answer, not an error.
    QCoro::Task<IpcValue> onMethodCall(IpcMethodCall call) {
        if (call.method == QLatin1String("echo")) {
            co_return panecraft::ValueMap{{"answer", call.arguments}, {"pid", std::int64_t(::getpid())}};
        }
        if (call.method == QLatin1String("hold")) {
            printProbeLine("IPC-PROBE ", QStringLiteral("server holding"));
            // Nothing completes this completer. It is kept in a member so that it outlives this
            // step and the call stays pending while the probe exists.
            held_.emplace_back();
            auto never = held_.back().future();
            co_await std::move(never);
        }
        co_return IpcValue();
    }

    // Each sink has its own counter from 0, so two listeners of one helper each see n = 0, 1, 2
    // whenever they joined.
    void startTicks(const ServerEventSinkPtr& sink) {
        std::weak_ptr<ServerMethodChannelEventSink> weak = sink;
        auto counter = std::make_shared<std::int64_t>(0);
        ticks_[sink->id()] = kit::currentTimers().startPeriodic(
            std::chrono::duration_cast<kit::Micros>(kTickPeriod), [weak, counter] {
                runReporting([&] {
                    // The timer holds the sink weakly and so does not prolong its life. A tick
                    // that finds it gone or closed sends nothing and leaves the counter as it was.
                    const auto live = weak.lock();
                    if (!live || live->isClosed()) return;
                    live->add(panecraft::ValueMap{{"streamId", live->streamId()},
                                                  {"pid", std::int64_t(::getpid())},
                                                  {"n", (*counter)++}});
                });
            });
    }

    ServerMethodChannel channel_;
    std::map<QString, std::shared_ptr<kit::Timer>> ticks_;
    std::vector<kit::Completer<void>> held_;
};

// The main application's end. It keeps a reference to the context, which must outlive it and its
// detached coroutines.
class ClientProbe {
public:
    explicit ClientProbe(EngineContext& context) : context_(context), channel_(context, kProbeChannel) {}

    void start() {
        // Only where a test asks: the launch URI is handed out once, to whoever asks first.
        if (qEnvironmentVariable("QUILLANE_E2E_INITIAL_URI_PROBE") == QLatin1String("1")) kit::startDetached(printInitialUri());
        deepLinks_ = HelperInterfaceClient::instance(context_).onDeepLink().listen(
            [](const QUrl& url) { printProbeLine("IPC-PROBE ", QStringLiteral("deep-link %1").arg(url.toString())); });
        // The outcome is not used here: echo() prints its own line. Only the loop in hold() acts
        // on it.
        kit::startDetached(echo());
        ticks_ = channel_.receiveBroadcastStream("ticks").listen([this](const IpcValue& tick) { onTick(tick); });
    }

private:
    QCoro::Task<> printInitialUri() {
        auto asked = DIContainer::of(context_).get<GetInitialUriUseCase>()->call();
        const std::optional<QUrl> uri = co_await std::move(asked);
        printProbeLine("IPC-PROBE ", QStringLiteral("initial-uri %1").arg(uri ? uri->toString() : QStringLiteral("none")));
    }

    // Every answer names the helper that gave it, and every helper is asked once whether this
    // window is its only client (true only once the helper has learnt the window's hello).
    // Every call ends with a line: its answer or its failure.
    enum class Echoed { answered, serverDisconnected, failed };
    // Catches every failure of the call and reports it as an outcome, so hold() can decide on a
    // retry without handling exceptions itself.
    QCoro::Task<Echoed> echo() {
        Echoed outcome = Echoed::answered;
        try {
            auto answered = channel_.invokeMethod("echo", "ping");
            const IpcValue answer = co_await std::move(answered);
            // An answer without a text is still printed, with "?" in its place, and a missing pid
            // shows as -1.
            const panecraft::Value* text = answer.as_map() ? answer.as_map()->find_key("answer") : nullptr;
            printProbeLine("IPC-PROBE ", QStringLiteral("echo %1 pid=%2")
                          .arg(text && text->as_string() ? ipcText(*text->as_string()) : QStringLiteral("?"))
                          .arg(field(answer, "pid")));
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            printProbeLine("IPC-PROBE ", QStringLiteral("echo failed: %1").arg(errorMessage(failure)));
            try {
                // Thrown again only to sort it by type: a lost connection is worth another
                // attempt, anything else is not.
                std::rethrow_exception(failure);
            } catch (const UnexpectedDisconnectException&) {
                outcome = Echoed::serverDisconnected;
            } catch (...) {
                outcome = Echoed::failed;
            }
        }
        co_return outcome;
    }

    // The pid only labels the line. It comes from the tick that led to the question, not from the
    // answer.
    QCoro::Task<> askLastWindow(std::int64_t pid) {
        auto asked = HelperInterfaceClient::instance(context_).isLastClientWindow();
        const bool last = co_await std::move(asked);
        printProbeLine("IPC-PROBE ", QStringLiteral("last-window %1 pid=%2").arg(last ? "true" : "false").arg(pid));
    }

    // Sent once, to the first helper: its restart must fail it.
    QCoro::Task<> hold() {
        printProbeLine("IPC-PROBE ", QStringLiteral("hold sent"));
        try {
            auto held = channel_.invokeMethod("hold");
            co_await std::move(held);
            printProbeLine("IPC-PROBE ", QStringLiteral("hold answered"));
        } catch (...) {
            printProbeLine("IPC-PROBE ", QStringLiteral("hold failed: %1").arg(errorMessage(std::current_exception())));
        }
        // A reconnect can reach the dying helper's socket before it is gone, so the first call
        // after a restart may fail with "Server disconnected" too; the channel does not retry
        // calls, the caller does. Any other failure is final.
        for (int attempt = 1; attempt <= kEchoAttempts; ++attempt) {
            auto again = echo();
            if (co_await std::move(again) != Echoed::serverDisconnected) co_return;
        }
    }

    // With lastPid_ at -1, a first tick from pid 410 starts hold() and askLastWindow(410). Further
    // ticks from 410 are only printed. After a restart a tick from 522 asks again but does not
    // hold again.
    void onTick(const IpcValue& tick) {
        const std::int64_t pid = field(tick, "pid");
        printProbeLine("IPC-PROBE ", QStringLiteral("tick stream=%1 pid=%2 n=%3").arg(field(tick, "streamId")).arg(pid).arg(field(tick, "n")));
        if (pid == lastPid_) return;
        // Must come before lastPid_ is set, since the negative start value is what marks the first
        // helper.
        if (lastPid_ < 0) kit::startDetached(hold());
        lastPid_ = pid;
        kit::startDetached(askLastWindow(pid));
    }

    EngineContext& context_;
    ClientMethodChannel channel_;
    kit::Subscription ticks_;
    kit::Subscription deepLinks_;
    std::int64_t lastPid_ = -1;
};

}  // namespace

bool e2eIpcProbeEnabled() { return qEnvironmentVariable(kE2eIpcProbeVariable) == QLatin1String("1"); }

// Does not look at the environment variable itself; the caller asks e2eIpcProbeEnabled() first. A
// client engine of another module gets no probe. Each call on the main application's engine runs
// start() again, with another echo, so once per context is enough.
void startE2eIpcProbe(EngineContext& context) {
    const IsolateInfo& info = context.isolateInfo();
    if (info.isServer) {
        context.object<ServerProbe>([&] { return std::make_shared<ServerProbe>(context); });
    } else if (info.module == Module::quillane) {
        context.object<ClientProbe>([&] { return std::make_shared<ClientProbe>(context); }).start();
    }
}

}  // namespace quillane
