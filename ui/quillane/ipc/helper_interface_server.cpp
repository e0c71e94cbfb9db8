#include "ui/quillane/ipc/helper_interface_server.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/ipc/engine_context.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace quillane {

namespace {

constexpr auto kQuitDelay = std::chrono::seconds(1);
// How long the helper waits for the window it launched for a deep link to say hello.
constexpr auto kLaunchedClientWait = std::chrono::seconds(10);
// How many links the helper holds for its windows to fetch (each at most 128 KiB).
constexpr std::size_t kMaxPendingDeepLinks = 32;

void exitApplication(int status) { QCoreApplication::exit(status); }

}  // namespace

HelperInterfaceServer::HelperInterfaceServer(EngineContext& context, ExitAction exit)
    : channel_(context, kHelperInterfaceChannel), exit_(exit ? std::move(exit) : ExitAction(exitApplication)) {
    channel_.setClientDisconnectedCallback([this](const QString& clientId) {
        std::erase(clientIds_, clientId);
        maybeQuitIfNoClients();
    });
    channel_.setMethodCallHandler(
        [this](const QString& clientId, IpcMethodCall call) { return onMethodCall(clientId, call); });
}

HelperInterfaceServer::~HelperInterfaceServer() {
    if (quitTimer_) quitTimer_->cancel();
}

HelperInterfaceServer& HelperInterfaceServer::instance(EngineContext& context) {
    return context.object<HelperInterfaceServer>([&context] { return std::make_shared<HelperInterfaceServer>(context); });
}

QCoro::Task<IpcValue> HelperInterfaceServer::onMethodCall(QString clientId, IpcMethodCall call) {
    // Ending the event loop is not immediate: calls that arrive meanwhile change nothing.
    if (exiting_) co_return IpcValue();
    if (call.method == "hello") {
        const panecraft::ValueMap* map = call.arguments.as_map();
        const IpcValue* version = map ? map->find_key("version") : nullptr;
        if (!version || !version->as_string()) {
            throw kit::ArgumentError(std::nullopt, QStringLiteral("version"), QStringLiteral("hello needs a version text"));
        }
        const QString text = ipcText(*version->as_string());
        if (clientVersion_ && *clientVersion_ != text) {
            std::printf("%s\n", QStringLiteral("Panecraft: Another client version is trying to connect (current %1, new: %2). "
                                               "Will restart helper.")
                                    .arg(*clientVersion_, text)
                                    .toUtf8()
                                    .constData());
            std::fflush(stdout);
            exiting_ = true;
            exit_(1);
            co_return IpcValue();
        }
        clientVersion_ = text;
        launchedClientDue_.reset();
        if (std::find(clientIds_.begin(), clientIds_.end(), clientId) == clientIds_.end()) clientIds_.push_back(clientId);
    } else if (call.method == "openDeepLink") {
        if (const std::string* url = call.arguments.as_string()) openDeepLink(ipcText(*url));
    } else if (call.method == "getPendingDeepLink") {
        if (pendingDeepLinks_.empty()) co_return IpcValue();
        const QString link = std::move(pendingDeepLinks_.front());
        pendingDeepLinks_.pop_front();
        co_return IpcValue(ipcUtf8(link));
    } else if (call.method == "isLastClientWindow") {
        co_return IpcValue(clientIds_.size() == 1 && clientIds_.front() == clientId);
    }
    co_return IpcValue();
}

void HelperInterfaceServer::openDeepLink(const QString& url) {
    if (clientIds_.empty()) {
        // The window launched for it opens this link alone.
        pendingDeepLinks_.assign(1, url);
        // The helper stays up for the window it launches, which fetches the link at its start.
        launchedClientDue_ = kit::currentClock().nowMicros() + std::chrono::duration_cast<kit::Micros>(kLaunchedClientWait).count();
        if (launchClient_) launchClient_();
        maybeQuitIfNoClients();
        return;
    }
    // A link stays queued until a window fetches it; a flood of links keeps the latest ones.
    pendingDeepLinks_.push_back(url);
    while (pendingDeepLinks_.size() > kMaxPendingDeepLinks) pendingDeepLinks_.pop_front();
    for (const QString& clientId : clientIds_) kit::startDetached(channel_.invokeMethod(clientId, QStringLiteral("openDeepLink")));
}

void HelperInterfaceServer::maybeQuitIfNoClients() {
    if (quitTimer_) quitTimer_->cancel();
    auto delay = std::chrono::duration_cast<kit::Micros>(kQuitDelay);
    if (launchedClientDue_) delay = std::max(delay, kit::Micros(*launchedClientDue_ - kit::currentClock().nowMicros()));
    quitTimer_ = kit::currentTimers().startTimer(delay,
                                                 [this, alive = std::weak_ptr<bool>(alive_)] {
                                                     if (alive.expired()) return;
                                                     runReporting([this] {
                                                         if (!clientIds_.empty() || exiting_) return;
                                                         exiting_ = true;
                                                         exit_(0);
                                                     });
                                                 });
}

}  // namespace quillane
