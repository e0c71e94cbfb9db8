#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class EngineContext;
class ClientMethodChannel;
class SecretStore;
class StreamingPreferences;
class ZynDatabase;

inline const QString kAuthRepositoryChannel = QStringLiteral("AuthRepository");

// The two values of an e-mail-link sign-in that must survive between sending the link and
// opening it, and the wiping of all local data at sign-out.
class AuthRepository {
public:
    static inline const QString kLoginEmailKey = QStringLiteral("ZynAuthRepository.loginEmail");
    static inline const QString kLoginLinkKey = QStringLiteral("ZynAuthRepository.loginLink");

    virtual ~AuthRepository() = default;
    // Every table but the feature flags, then every preference and the stored link.
    virtual QCoro::Task<> emptyDatabase() = 0;
    virtual QCoro::Task<std::optional<QString>> getLoginEmail() = 0;
    virtual QCoro::Task<> setLoginEmail(QString email) = 0;
    virtual QCoro::Task<std::optional<QString>> getLoginLink() = 0;
    virtual QCoro::Task<> setLoginLink(QString link) = 0;
    // Forgets the link once a sign-in has used it.
    virtual QCoro::Task<> removeLoginLink() = 0;
};

// The address in the preferences; the link, a live one-time credential, in the secret store
// (never in the preferences file).
class ZynAuthRepository final : public AuthRepository {
public:
    ZynAuthRepository(std::function<void()> resetDatabase, std::shared_ptr<StreamingPreferences> preferences,
                      std::shared_ptr<SecretStore> secrets);

    QCoro::Task<> emptyDatabase() override;
    QCoro::Task<std::optional<QString>> getLoginEmail() override;
    QCoro::Task<> setLoginEmail(QString email) override;
    QCoro::Task<std::optional<QString>> getLoginLink() override;
    QCoro::Task<> setLoginLink(QString link) override;
    QCoro::Task<> removeLoginLink() override;

private:
    std::function<void()> resetDatabase_;
    std::shared_ptr<StreamingPreferences> preferences_;
    std::shared_ptr<SecretStore> secrets_;
};

class IpcAuthRepository final : public AuthRepository {
public:
    explicit IpcAuthRepository(EngineContext& context);
    QCoro::Task<> emptyDatabase() override;
    QCoro::Task<std::optional<QString>> getLoginEmail() override;
    QCoro::Task<> setLoginEmail(QString email) override;
    QCoro::Task<std::optional<QString>> getLoginLink() override;
    QCoro::Task<> setLoginLink(QString link) override;
    QCoro::Task<> removeLoginLink() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the repository on "AuthRepository"; another method is answered with null.
class IpcAuthRepositoryHandler {
public:
    IpcAuthRepositoryHandler(EngineContext& context, std::shared_ptr<AuthRepository> repository);
    IpcAuthRepositoryHandler(const IpcAuthRepositoryHandler&) = delete;
    IpcAuthRepositoryHandler& operator=(const IpcAuthRepositoryHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
