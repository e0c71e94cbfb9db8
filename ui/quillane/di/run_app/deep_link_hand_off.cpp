/*
 * Fetches the launch links over the app-state channel, then delivers them one after another. Each
 * link gets its own completer, which a finished send, a failed send or the timer completes, and
 * the loop moves on at that moment. The wait is per link: three links without an answer take about
 * 6 s before the exit request.
 */
#include "ui/quillane/di/run_app/deep_link_hand_off.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/helper_interface_server.h"
#include "ui/quillane/ipc/ipc_message.h"
#include "ui/quillane/ipc/isolate_info.h"

#include <chrono>
#include <memory>

namespace quillane {

namespace {

constexpr auto kAnswerTimeout = std::chrono::seconds(2);

// Parameters are held by value because the detached send can still be running after the time-out,
// when the loop has moved on.
QCoro::Task<> sendToHelper(std::shared_ptr<ClientMethodChannel> channel, QString url, std::shared_ptr<kit::Completer<void>> done) {
    try {
        auto sent = channel->invokeMethod(QStringLiteral("openDeepLink"), IpcValue(ipcUtf8(url)));
        co_await std::move(sent);
    } catch (...) {
        // Not delivered: the process ends all the same, as it would after the time-out.
    }
    // Reached after a failure too, so a failed send ends the wait at once.
    done->complete();
}

}  // namespace

QCoro::Task<bool> handOffLaunchLinks(EngineContext& context) {
    const kit::MethodChannel appState(context.messenger(), kAppStateChannel);
    auto asked = appState.invokeMethod("takeForwardedUrls");
    const panecraft::Value urls = co_await std::move(asked);
    const panecraft::Value::List* list = urls.as_list();
    if (!list || list->empty()) co_return false;
    // A plain channel, without the windows' hello: this engine is no window of the helper's.
    auto channel = std::make_shared<ClientMethodChannel>(context, QString::fromLatin1(kHelperInterfaceChannel));
    for (const panecraft::Value& url : *list) {
        const std::string* text = url.as_string();
        // An entry that is not text is skipped, yet the process still exits.
        if (!text) continue;
        auto done = std::make_shared<kit::Completer<void>>();
        auto timer = kit::currentTimers().startTimer(std::chrono::duration_cast<kit::Micros>(kAnswerTimeout), [done] { done->complete(); });
        kit::startDetached(sendToHelper(channel, ipcText(*text), done));
        co_await done->future();
        timer->cancel();
    }
    auto exiting = appState.invokeMethod("exitApplication");
    co_await std::move(exiting);
    co_return true;
}

}  // namespace quillane
