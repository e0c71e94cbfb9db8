#include "ui/quillane/utils/freed_memory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillane {

namespace {

constexpr int kQuietMs = 500;

std::atomic<std::uint64_t> releases{0};

// The application's timer of releaseFreedMemorySoon, made at its first call.
QPointer<QTimer>& quietTimer() {
    static QPointer<QTimer> timer;
    return timer;
}

}  // namespace

bool releaseFreedMemory() {
    releases.fetch_add(1, std::memory_order_relaxed);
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
    QPointer<QTimer>& timer = quietTimer();
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(kQuietMs);
        QObject::connect(timer, &QTimer::timeout, [] { releaseFreedMemory(); });
    }
    timer->start();
}

std::uint64_t freedMemoryReleases() { return releases.load(std::memory_order_relaxed); }

bool freedMemoryReleaseDue() {
    const QPointer<QTimer>& timer = quietTimer();
    return timer && timer->isActive();
}

}  // namespace quillane
