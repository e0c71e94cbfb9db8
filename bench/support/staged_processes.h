#pragma once

// Finding the processes of a staged installation that a benchmark started.
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

namespace bench {

// The zynhelper process whose environment names `runtime` as its runtime folder; 0 when none.
inline pid_t helperOf(const QString& runtime) {
    const QByteArray mark = "XDG_RUNTIME_DIR=" + runtime.toUtf8();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number || pid == ::getpid()) continue;
        QFile comm("/proc/" + entry + "/comm");
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "zynhelper") continue;
        QFile environment("/proc/" + entry + "/environ");
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(mark)) return pid;
    }
    return 0;
}

}  // namespace bench
