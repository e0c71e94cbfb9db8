#pragma once

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/auth/authentication_state.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <map>
#include <optional>

namespace quillane {

class EngineContext;

// The cloud back-end's clients (push messaging, analytics collection),
// the over-the-air translations and the desktop Google sign-in are services of the maker's
// cloud that this platform does not reach. These are their layers with the operations start-up
// and the role configurations call; they send nothing anywhere and keep every answer on the
// safe side (push unsupported). Sign-in goes to the configured backend's identity service (the
// authentication domain), the remote configuration to its "/remote-config" (the feature-flags
// domain).

// The push messaging client: not supported here.
class CloudPushMessagingClient {
public:
    QCoro::Task<bool> isSupported();
    QCoro::Task<std::optional<QString>> getToken();
};

// The default cloud app of the server engine and its clients.
class CloudBackend {
public:
    static CloudBackend& of(EngineContext& context);

    // Keeps the project's web API key; opens no connection.
    QCoro::Task<> initializeApp(QString webApiKey);
    void setAnalyticsCollectionEnabled(bool enabled) { analyticsCollectionEnabled_ = enabled; }

    bool isInitialized() const { return initialized_; }
    bool analyticsCollectionEnabled() const { return analyticsCollectionEnabled_; }
    const QString& webApiKey() const { return webApiKey_; }

    CloudPushMessagingClient& pushMessaging() { return pushMessaging_; }

private:
    bool initialized_ = false;
    bool analyticsCollectionEnabled_ = false;
    QString webApiKey_;
    CloudPushMessagingClient pushMessaging_;
};

// The over-the-air translation client: the catalogue built into the program stays in use.
class OverTheAirTranslations {
public:
    static OverTheAirTranslations& of(EngineContext& context);
    void start() { started_ = true; }
    bool isStarted() const { return started_; }

private:
    bool started_ = false;
};

// The desktop Google sign-in, registered in every engine: there is no browser sign-in flow on
// this platform, so an attempt fails with SignInUnavailableException.
class GoogleSignInDesktop {
public:
    static void registerWith(EngineContext& context);
    static GoogleSignInDesktop* registered(EngineContext& context);
    QCoro::Task<QString> signIn();
};

}  // namespace quillane
