#include "ui/quillane/utils/freed_memory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillane {

namespace {

constexpr int kQuietMs = 500;

}  // namespace

bool releaseFreedMemory() {
#if defined(__linux__) && defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

void releaseFreedMemorySoon() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    // Owned by the application, so it goes with it.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(kQuietMs);
        QObject::connect(timer, &QTimer::timeout, [] { releaseFreedMemory(); });
    }
    timer->start();
}

}  // namespace quillane
