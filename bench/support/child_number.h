#pragma once

// A measure taken in a fresh process: this benchmark program started again with one argument,
// the number its standard output prints read back.
#include <QCoreApplication>
#include <QProcess>
#include <QString>

namespace bench {

// Runs this program with `argument` and answers the number it prints; -1 when it fails, prints
// no number or takes over two minutes.
inline double numberPrintedByChild(const QString& argument) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {argument});
    if (!child.waitForFinished(120'000)) {
        child.kill();
        child.waitForFinished(5'000);
        return -1;
    }
    bool ok = false;
    const double number = QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? number : -1;
}

}  // namespace bench
