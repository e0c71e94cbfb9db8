#pragma once

#include "ui/quillane/business_logic/auth/secret_store.h"

#include <QDBusConnection>
#include <QDBusObjectPath>

#include <memory>

namespace quillane {

// Keeps the secrets in the desktop's Secret Service (org.freedesktop.secrets on the session bus):
// one item per key in the service's default collection, found by the attributes
// {"application": "quillane", "key": key}. The session is opened on first use; when the service
// then has no default collection, or it is locked, every call goes to `fallback` instead (the
// store never asks the user to unlock anything). A secret still in the fallback file from before
// moves into the service when first read, and a write or a removal clears the file's copy.
class SecretServiceStore final : public SecretStore {
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.secrets");

    SecretServiceStore(QDBusConnection bus, std::shared_ptr<FileSecretStore> fallback);

    // Whether a Secret Service runs on `bus` now. It is asked without starting one: a desktop
    // that has a keyring runs it already.
    static bool answersOn(const QDBusConnection& bus);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // After the first call: whether the service holds the secrets (else the fallback file does).
    bool usesService() const { return state_ == State::open; }

private:
    enum class State { unopened, open, unavailable };
    QCoro::Task<> ensureOpen();
    QCoro::Task<QList<QDBusObjectPath>> itemsOf(QString key);

    QDBusConnection bus_;
    std::shared_ptr<FileSecretStore> fallback_;
    State state_ = State::unopened;
    QDBusObjectPath session_;
    QDBusObjectPath collection_;
};

// The store of this machine: the desktop's Secret Service when one runs on the session bus (with
// `fallbackFile` for a service without an unlocked default collection), else that file.
std::shared_ptr<SecretStore> createSecretStore(const QString& fallbackFile);
// The same over `bus` in place of the session bus.
std::shared_ptr<SecretStore> createSecretStore(const QString& fallbackFile, QDBusConnection bus);
// The same over the file store `fallback` (the session bus's service when one runs).
std::shared_ptr<SecretStore> createSecretStore(std::shared_ptr<FileSecretStore> fallback);

}  // namespace quillane
