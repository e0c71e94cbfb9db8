#include "ui/quillane/ipc/helper_interface_client.h"

#include "kit/async/detached.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/helper_interface_server.h"
#include "ui/quillane/utils/package_info_extensions.h"

namespace quillane {

HelperInterfaceClient::HelperInterfaceClient(EngineContext& context, std::function<QString()> version)
    : context_(context),
      channel_(context, kHelperInterfaceChannel),
      version_(version ? std::move(version) : std::function<QString()>(&PackageInfoExtensions::versionName)) {
    channel_.setMethodCallHandler([this](IpcMethodCall call) { return onMethodCall(std::move(call)); });
    observer_ = channel_.connectionState().addListener([this] {
        if (channel_.connectionState().value() == IpcConnectionState::connected && isQuillaneEngine()) hello();
    });
    if (isQuillaneEngine()) hello();
}

HelperInterfaceClient::~HelperInterfaceClient() { channel_.connectionState().removeListener(observer_); }

HelperInterfaceClient& HelperInterfaceClient::instance(EngineContext& context) {
    return context.object<HelperInterfaceClient>([&context] { return std::make_shared<HelperInterfaceClient>(context); });
}

bool HelperInterfaceClient::isQuillaneEngine() const { return context_.isolateInfo().module == Module::quillane; }

void HelperInterfaceClient::hello() {
    IpcValue arguments = panecraft::ValueMap{{"version", ipcUtf8(version_())}};
    kit::startDetached(channel_.invokeMethod(QStringLiteral("hello"), std::move(arguments)));
}

QCoro::Task<std::optional<QUrl>> HelperInterfaceClient::getPendingDeepLink() {
    if (context_.isolateInfo().module == Module::zynhelper) co_return std::nullopt;
    auto asked = channel_.invokeMethod(QStringLiteral("getPendingDeepLink"));
    const IpcValue answer = co_await std::move(asked);
    const std::string* url = answer.as_string();
    if (!url) co_return std::nullopt;
    co_return QUrl(ipcText(*url));
}

QCoro::Task<bool> HelperInterfaceClient::isLastClientWindow() {
    auto asked = channel_.invokeMethod(QStringLiteral("isLastClientWindow"));
    const IpcValue answer = co_await std::move(asked);
    const bool* last = answer.as_bool();
    co_return last && *last;
}

QCoro::Task<IpcValue> HelperInterfaceClient::onMethodCall(IpcMethodCall call) {
    if (call.method == "openDeepLink") {
        auto fetched = getPendingDeepLink();
        const std::optional<QUrl> link = co_await std::move(fetched);
        if (link) deepLinks_.add(*link);
    } else if (call.method == "closeRequested") {
        closeRequests_.add(CloseRequest{});
    }
    co_return IpcValue();
}

}  // namespace quillane
