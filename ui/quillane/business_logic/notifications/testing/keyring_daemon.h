#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace quillane::testing {

// gnome-keyring's secrets component on a test's bus, its keyrings in a folder of its own: a
// login keyring is made and unlocked at its start from a password on its standard input, so
// nothing asks a user. Ended with the object.
class KeyringDaemon {
public:
    explicit KeyringDaemon(const QString& busAddress);
    ~KeyringDaemon();
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    bool started() const { return started_; }
    // What the daemon printed so far (for a failure's message).
    QString output();
    // Every byte of the keyrings on disk.
    QByteArray storedBytes() const;

    // Whether the service answers on `bus` with its default collection made and unlocked (the
    // daemon makes the login keyring a moment after it has taken its name).
    static bool ready(QDBusConnection bus);
    // The application's items in the keyring for `key` ({"application": "quillane", "key": key}),
    // -1 when the service does not answer.
    static int itemsFor(QDBusConnection bus, const QString& key);
    // The secret of the first such item, read over a plain session; empty when there is none.
    static std::optional<QString> secretOf(QDBusConnection bus, const QString& key);

private:
    QTemporaryDir home_;
    QProcess daemon_;
    bool started_ = false;
};

}  // namespace quillane::testing
