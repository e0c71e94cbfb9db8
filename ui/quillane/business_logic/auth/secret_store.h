#pragma once

#include "kit/json/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

// Secrets at rest (the signed-in user's ID token, a pending sign-in link), by key.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // A failed write fails the call and leaves the stored value as it was.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// Keeps the secrets as one JSON object in a file that only its owner may read or write (0600,
// made private from its creation and replaced in one step). A file that its group or others may
// read or write is refused (kit::StateError naming it) rather than trusted or silently fixed: a
// secret there may have leaked already. A missing file reads as empty.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(QString path) : path_(std::move(path)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    const QString& path() const { return path_; }
    // The file removed from under the running helper (its folder removed): the secrets last read
    // or written are written there again; nothing when the file is there or none were known.
    void writeBack();

private:
    kit::Json load() const;
    void store(const kit::Json& values) const;

    QString path_;
    // What the file held at its last read or write.
    mutable kit::Json known_ = kit::Json::object();
};

}  // namespace quillane
