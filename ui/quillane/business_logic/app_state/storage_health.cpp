/*
 * Carries the names of storage problems over an ipc channel as text, with serveStorageHealth as
 * the sending end and watchStorageHealth as the receiving one.
 */
#include "ui/quillane/business_logic/app_state/storage_health.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/ipc/client_method_channel.h"

namespace quillane {

std::shared_ptr<void> serveStorageHealth(EngineContext& context, std::function<kit::Stream<QString>()> problems) {
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams{
        {QStringLiteral("watchStorageProblem"),
         [problems](const IpcValue&) { return kit::map(problems(), [](const QString& name) { return IpcValue(name.toStdString()); }); }},
    };
    // The handler is returned as a shared_ptr<void>, which still destroys it as its own type.
    return std::make_shared<IpcStreamChannelHandler>(context, kStorageHealthChannel, std::move(streams));
}

std::shared_ptr<ClientMethodChannel> storageHealthChannel(EngineContext& context) {
    return std::make_shared<ClientMethodChannel>(context, kStorageHealthChannel);
}

kit::Stream<QString> watchStorageHealth(ClientMethodChannel& channel) {
    return kit::map(channel.receiveBroadcastStream(QStringLiteral("watchStorageProblem")), [](const IpcValue& value) {
        const auto* name = value.as_string();
        // A value that is not text is passed on in its debug form instead of breaking the stream
        // with an error.
        return name ? QString::fromStdString(*name) : QString::fromStdString(value.debug());
    });
}

}  // namespace quillane
