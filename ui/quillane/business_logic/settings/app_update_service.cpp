/*
 * Reports pending application updates as a stream and asks for update checks over a method
 * channel. Incoming appUpdatePending calls feed the stream, while updateApp and requestUpdateCheck
 * send calls the other way on the same channel. The no-op service has an empty stream.
 */
#include "ui/quillane/business_logic/settings/app_update_service.h"

#include "kit/engine/method_channel.h"

namespace quillane {

kit::Stream<bool> NoopAppUpdateService::watchUpdateAvailable() {
    return kit::Stream<bool>::empty();
}

SparkleAppUpdateService::SparkleAppUpdateService(kit::BinaryMessenger& messenger) : messenger_(&messenger) {}

kit::Stream<bool> SparkleAppUpdateService::watchUpdateAvailable() {
    // Copies the pointer and the shared counter so the stream does not refer to the service; the
    // messenger itself must outlive both.
    kit::BinaryMessenger* messenger = messenger_;
    const std::shared_ptr<std::uint64_t> installed = installed_;
    return kit::Stream<bool>::create(false, [messenger, installed](const std::shared_ptr<kit::StreamSink<bool>>& sink) {
        // Numbers the handlers: if a second stream takes 2, ending the first, numbered 1, leaves
        // the second's handler in place.
        const std::uint64_t mine = ++*installed;
        const kit::MethodChannel channel(*messenger, kChannel);
        // A weak pointer, so the installed handler does not keep the sink alive.
        std::weak_ptr<kit::StreamSink<bool>> weak = sink;
        channel.setMethodCallHandler([weak](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
            if (call.method == "appUpdatePending") {
                const bool* pending = call.arguments.as_bool();
                if (auto live = weak.lock(); live && pending) live->add(*pending);
            }
            co_return panecraft::Value();
        });
        sink->addResource(kit::Subscription([messenger, installed, mine] {
            // A newer stream's handler stays.
            if (*installed != mine) return;
            kit::MethodChannel(*messenger, kChannel).setMethodCallHandler({});
        }));
    });
}

QCoro::Task<> SparkleAppUpdateService::updateApp() {
    const kit::MethodChannel channel(*messenger_, kChannel);
    co_await channel.invokeMethod("checkForUpdates");
}

QCoro::Task<> SparkleAppUpdateService::requestUpdateCheck() {
    const kit::MethodChannel channel(*messenger_, kChannel);
    co_await channel.invokeMethod("probeForUpdates");
}

}  // namespace quillane
