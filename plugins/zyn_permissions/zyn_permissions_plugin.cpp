#include "plugins/zyn_permissions/zyn_permissions_plugin.h"

#include "kit/async/completer.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

#include <QCoreApplication>

namespace quillane::plugins {
namespace {

constexpr int kGranted = 0;
constexpr int kDenied = 1;

// Completes on a later pass of the event loop (a posted call, not a timer).
QCoro::Task<> laterPass() {
    kit::Completer<bool> passed;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [passed]() mutable { passed.complete(true); }, Qt::QueuedConnection);
    auto waiting = passed.future();
    co_await std::move(waiting);
}

}  // namespace

void ZynPermissionsPlugin::registerWithRegistrar(kit::PluginRegistrar& registrar, std::shared_ptr<AudioBackend> backend) {
    auto plugin = std::make_shared<ZynPermissionsPlugin>(std::move(backend));
    const std::weak_ptr<ZynPermissionsPlugin> weak = plugin;
    kit::MethodChannel(registrar.messenger(), kPermissionsChannel)
        .setMethodCallHandler([weak](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
            auto self = weak.lock();
            const std::string& method = call.method;
            if (self) {
                if (method == "checkSystemAudioPermission" || method == "requestSystemAudioPermission")
                    co_return panecraft::Value(self->systemAudioStatus());
                if (method == "openSystemAudioSettings") co_return panecraft::Value();
                if (method == "checkMicrophonePermission" || method == "requestMicrophonePermission")
                    co_return panecraft::Value(self->microphoneStatus());
                if (method == "openMicrophoneSettings") {
                    // There is no settings page to open; the answer still comes after the attempt.
                    auto later = laterPass();
                    co_await std::move(later);
                    co_return panecraft::Value(true);
                }
            }
            throw kit::MissingPluginException(method, kPermissionsChannel);
        });
    registrar.engine().keepAlive(std::move(plugin));
}

int ZynPermissionsPlugin::microphoneStatus() {
    const auto defaults = backend_->serverDefaults();
    return defaults && !defaults->defaultSource.empty() ? kGranted : kDenied;
}

int ZynPermissionsPlugin::systemAudioStatus() {
    const auto defaults = backend_->serverDefaults();
    if (!defaults || defaults->defaultSink.empty()) return kDenied;
    const auto monitor = backend_->monitorOfSink(defaults->defaultSink);
    return monitor && !monitor->empty() ? kGranted : kDenied;
}

}  // namespace quillane::plugins
