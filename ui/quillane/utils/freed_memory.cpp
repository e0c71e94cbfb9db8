#include "ui/quillane/utils/freed_memory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillane {

namespace {

constexpr int kQuietMs = 500;

std::atomic<std::uint64_t> releases{0};

#if defined(__linux__) && defined(__GLIBC__)
// glibc puts the blocks a free cannot keep in its small caches on one unsorted list (and the trim
// first merges every small cached block onto it), and the next allocation those caches cannot
// serve sorts that list into the size bins (up to 10,000 blocks at a call). After a burst of thousands of frees that is milliseconds, paid by
// whatever the user does next: the first wheel notch over a page that has just taken in its
// 10,000 tasks. A request of a size no cache holds (and below the size that malloc maps apart)
// sorts the list now; a few of them cover a list longer than one call sorts.
void sortFreedBlocks() {
    constexpr std::size_t kUncachedBytes = 64 * 1024;
    constexpr int kCalls = 8;
    for (int i = 0; i < kCalls; ++i) {
        void* block = std::malloc(kUncachedBytes);
        // Kept from the optimiser, which may drop an allocation that nothing reads.
        asm volatile("" : : "r"(block) : "memory");
        std::free(block);
    }
}
#endif

// The application's timer of releaseFreedMemorySoon, made at its first call.
QPointer<QTimer>& quietTimer() {
    static QPointer<QTimer> timer;
    return timer;
}

}  // namespace

bool releaseFreedMemory() {
    releases.fetch_add(1, std::memory_order_relaxed);
#if defined(__linux__) && defined(__GLIBC__)
    const bool handedBack = malloc_trim(0) != 0;
    sortFreedBlocks();
    return handedBack;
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
