/*
 * Bridges one notifier signal or one timer shot to a coroutine: the future is taken before the
 * source is armed, and the callback completes it.
 */
#include "host/common/socket_wait.h"

#include "kit/async/completer.h"

#include <QSocketNotifier>
#include <QTimer>

namespace quillane::host {

QCoro::Task<> wait_activated(QSocketNotifier* notifier) {
    kit::Completer<void> ready;
    auto connection = QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, ready]() mutable {
        // Off before completing, as a notifier left enabled would fire again while its socket
        // stays ready.
        notifier->setEnabled(false);
        ready.complete();
    });
    auto done = ready.future();
    notifier->setEnabled(true);
    co_await std::move(done);
    QObject::disconnect(connection);
}

QCoro::Task<> pause_for(int milliseconds) {
    kit::Completer<void> elapsed;
    auto done = elapsed.future();
    QTimer::singleShot(milliseconds, [elapsed]() mutable { elapsed.complete(); });
    co_await std::move(done);
}

}  // namespace quillane::host
