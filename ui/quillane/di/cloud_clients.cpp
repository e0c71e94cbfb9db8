#include "ui/quillane/di/cloud_clients.h"

#include "ui/quillane/ipc/engine_context.h"

namespace quillane {

QCoro::Task<bool> CloudPushMessagingClient::isSupported() { co_return false; }

QCoro::Task<std::optional<QString>> CloudPushMessagingClient::getToken() { co_return std::nullopt; }

CloudBackend& CloudBackend::of(EngineContext& context) {
    return context.object<CloudBackend>([] { return std::make_shared<CloudBackend>(); });
}

QCoro::Task<> CloudBackend::initializeApp(QString webApiKey) {
    webApiKey_ = std::move(webApiKey);
    initialized_ = true;
    co_return;
}

OverTheAirTranslations& OverTheAirTranslations::of(EngineContext& context) {
    return context.object<OverTheAirTranslations>([] { return std::make_shared<OverTheAirTranslations>(); });
}

void GoogleSignInDesktop::registerWith(EngineContext& context) {
    context.object<GoogleSignInDesktop>([] { return std::make_shared<GoogleSignInDesktop>(); });
}

GoogleSignInDesktop* GoogleSignInDesktop::registered(EngineContext& context) { return context.findObject<GoogleSignInDesktop>(); }

QCoro::Task<QString> GoogleSignInDesktop::signIn() {
    throw SignInUnavailableException(QStringLiteral("Google sign-in is not available on this platform"));
    co_return QString();
}

}  // namespace quillane
