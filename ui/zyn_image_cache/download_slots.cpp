#include "ui/zyn_image_cache/download_slots.h"

namespace zyn {

QCoro::Task<> DownloadSlots::acquire() {
    if (held_ < capacity_) {
        ++held_;
        co_return;
    }
    kit::Completer<void> ticket;
    auto ready = ticket.future();
    waiting_.push_back(std::move(ticket));
    // The slot is handed over by release(), which keeps the count.
    co_await std::move(ready);
}

void DownloadSlots::release() {
    if (!waiting_.empty()) {
        kit::Completer<void> next = std::move(waiting_.front());
        waiting_.pop_front();
        next.complete();
        return;
    }
    --held_;
}

}  // namespace zyn
