#pragma once

// The sign-in link the stand-in backend mails, for benchmarks that sign in as a user would.
#include "devserver/testing/dev_server_process.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace bench {

// The e-mail link the stand-in sends for a sign-in of `email` (read from its outbox); empty when
// none came.
inline QString mailedSignInLink(devserver::testing::DevServerProcess& server, const QString& email) {
    const QDir outbox(QDir(server.dataDir()).filePath(QStringLiteral("outbox")));
    const QStringList before = outbox.entryList(QDir::Files);
    const auto sent = server.request("POST", QStringLiteral("/send-sign-in-email"), devserver::testing::DevServerProcess::clientHeaders(),
                                     QByteArray(R"({"email":")") + email.toUtf8() + "\"}");
    if (sent.status != 200) return {};
    QStringList mails = outbox.entryList(QDir::Files);
    mails.removeIf([&](const QString& m) { return before.contains(m); });
    QFile mail(mails.size() == 1 ? outbox.filePath(mails.front()) : QString());
    if (!mail.open(QIODevice::ReadOnly)) return {};
    return QRegularExpression(QStringLiteral("(http\\S+)")).match(QString::fromUtf8(mail.readAll())).captured(1);
}

}  // namespace bench
