#pragma once

#include <qcoro/qcorotask.h>

class QSocketNotifier;

namespace quillane::host {

// Enables the notifier and waits until it fires once; it is disabled again before the wait ends.
QCoro::Task<> wait_activated(QSocketNotifier* notifier);
// Waits the given real time on the event loop (pauses between retries, never in tests).
QCoro::Task<> pause_for(int milliseconds);

}  // namespace quillane::host
