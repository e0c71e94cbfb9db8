#include "plugins/zyn_permissions/zyn_permissions_plugin.h"

#include "kit/async/completer.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace quillane::plugins {
namespace {

constexpr int kGranted = 0;
constexpr int kDenied = 1;
constexpr int kCanAsk = 2;
constexpr std::array<std::string_view, 4> kStatusNames{"granted", "denied", "canAsk", "restricted"};

// The file's object; an absent, unreadable or malformed file counts as empty.
nlohmann::ordered_json readPermissions(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return nlohmann::ordered_json::object();
    auto json = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    return json.is_object() ? json : nlohmann::ordered_json::object();
}

// The status the file gives `key`, or -1 when it gives none it knows.
int fileStatus(const QString& path, const char* key, std::size_t statuses) {
    const auto json = readPermissions(path);
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string()) return -1;
    const std::string name = found->get<std::string>();
    for (std::size_t i = 0; i < statuses; ++i)
        if (kStatusNames[i] == name) return static_cast<int>(i);
    return -1;
}

// Completes on a later pass of the event loop (a posted call, not a timer).
QCoro::Task<> laterPass() {
    kit::Completer<bool> passed;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [passed]() mutable { passed.complete(true); }, Qt::QueuedConnection);
    auto waiting = passed.future();
    co_await std::move(waiting);
}

}  // namespace

void ZynPermissionsPlugin::registerWithRegistrar(kit::PluginRegistrar& registrar, std::shared_ptr<AudioBackend> backend) {
    registerWithRegistrar(registrar, std::move(backend), qEnvironmentVariable(kPermissionsFileVariable));
}

void ZynPermissionsPlugin::registerWithRegistrar(kit::PluginRegistrar& registrar, std::shared_ptr<AudioBackend> backend,
                                                 QString permissionsFile) {
    auto plugin = std::make_shared<ZynPermissionsPlugin>(std::move(backend), std::move(permissionsFile));
    const std::weak_ptr<ZynPermissionsPlugin> weak = plugin;
    kit::MethodChannel(registrar.messenger(), kPermissionsChannel)
        .setMethodCallHandler([weak](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
            auto self = weak.lock();
            const std::string& method = call.method;
            if (self) {
                if (method == "checkSystemAudioPermission") co_return panecraft::Value(self->systemAudioStatus());
                if (method == "requestSystemAudioPermission") co_return panecraft::Value(self->requestSystemAudio());
                if (method == "openSystemAudioSettings") {
                    qInfo("Permissions: open settings \"systemAudio\"");
                    co_return panecraft::Value();
                }
                if (method == "checkMicrophonePermission") co_return panecraft::Value(self->microphoneStatus());
                if (method == "requestMicrophonePermission") co_return panecraft::Value(self->requestMicrophone());
                if (method == "openMicrophoneSettings") {
                    qInfo("Permissions: open settings \"microphone\"");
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
    const int fromFile = fileStatus(file_, "microphone", 4);
    return fromFile >= 0 ? fromFile : sourceMicrophoneStatus();
}

int ZynPermissionsPlugin::systemAudioStatus() {
    const int fromFile = fileStatus(file_, "systemAudio", 3);
    return fromFile >= 0 ? fromFile : sourceSystemAudioStatus();
}

int ZynPermissionsPlugin::requestMicrophone() { return request("microphone", &ZynPermissionsPlugin::microphoneStatus); }

int ZynPermissionsPlugin::requestSystemAudio() { return request("systemAudio", &ZynPermissionsPlugin::systemAudioStatus); }

int ZynPermissionsPlugin::request(const char* key, int (ZynPermissionsPlugin::*check)()) {
    const int status = (this->*check)();
    if (status != kCanAsk) return status;
    auto json = readPermissions(file_);
    json[key] = "granted";
    QSaveFile file(file_);
    const std::string text = json.dump(2);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit())
        qWarning("Permissions: could not write %s", qPrintable(file_));
    return (this->*check)();
}

int ZynPermissionsPlugin::sourceMicrophoneStatus() {
    const auto defaults = backend_->serverDefaults();
    return defaults && !defaults->defaultSource.empty() ? kGranted : kDenied;
}

int ZynPermissionsPlugin::sourceSystemAudioStatus() {
    const auto defaults = backend_->serverDefaults();
    if (!defaults || defaults->defaultSink.empty()) return kDenied;
    const auto monitor = backend_->monitorOfSink(defaults->defaultSink);
    return monitor && !monitor->empty() ? kGranted : kDenied;
}

}  // namespace quillane::plugins
