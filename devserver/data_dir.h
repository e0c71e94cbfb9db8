#pragma once

#include <QByteArray>
#include <QString>

namespace devserver {

// The folder that holds everything the server keeps: the event store, the signing secret, the
// control key and the outbox. Created 0700 when missing.
class DataDir {
public:
    explicit DataDir(QString path) : path_(std::move(path)) {}

    // Creates the folder (and parents) when missing; throws std::runtime_error when it cannot.
    void ensure() const;
    QString path() const { return path_; }
    QString file(const QString& name) const;

    // The content of a secret file, made of `size` random bytes on first use. The file is created
    // exclusively with mode 0600; an existing one that others may read is refused, because a
    // leaked secret lets anyone mint tokens or drive the control endpoint.
    QByteArray secret(const QString& name, int size) const;

private:
    QString path_;
};

}  // namespace devserver
