#pragma once

#include "kit/async/completer.h"

#include <deque>

namespace zyn {

// At most `capacity` holders at a time; the rest wait in arrival order.
class DownloadSlots {
public:
    explicit DownloadSlots(int capacity) : capacity_(capacity) {}

    // Done once a slot is held; pair with release().
    QCoro::Task<> acquire();
    void release();

    int held() const { return held_; }
    int waiting() const { return static_cast<int>(waiting_.size()); }

private:
    int capacity_;
    int held_ = 0;
    std::deque<kit::Completer<void>> waiting_;
};

}  // namespace zyn
