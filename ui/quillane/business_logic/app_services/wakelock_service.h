#pragma once

// Keeping the display awake while the user dictates or records a meeting.
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class WakelockService {
public:
    virtual ~WakelockService() = default;
    // Keeps the display awake (true) or lets it sleep again (false).
    virtual QCoro::Task<> toggle(bool enable) = 0;
};

// This platform's: the display is left to the desktop's own power settings.
class NoopWakelockService final : public WakelockService {
public:
    QCoro::Task<> toggle(bool) override { co_return; }
};

class ToggleWakelockUseCase {
public:
    explicit ToggleWakelockUseCase(std::shared_ptr<WakelockService> wakelock) : wakelock_(std::move(wakelock)) {}
    QCoro::Task<> call(bool enable) const { return wakelock_->toggle(enable); }

private:
    std::shared_ptr<WakelockService> wakelock_;
};

}  // namespace quillane
