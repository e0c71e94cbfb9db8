#pragma once

#include "kit/async/stream.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace kit {
class BinaryMessenger;
}

namespace quillane {

// The application's own updates, as the host's updater offers them.
class AppUpdateService {
public:
    virtual ~AppUpdateService() = default;
    // Whether the last silent check found an update.
    virtual kit::Stream<bool> watchUpdateAvailable() = 0;
    // Checks with the updater's own interface (download and install offered to the user).
    virtual QCoro::Task<> updateApp() = 0;
    // Checks silently; the answer arrives on watchUpdateAvailable.
    virtual QCoro::Task<> requestUpdateCheck() = 0;
};

// The server engine's: no updater.
class NoopAppUpdateService final : public AppUpdateService {
public:
    kit::Stream<bool> watchUpdateAvailable() override;
    QCoro::Task<> updateApp() override { co_return; }
    QCoro::Task<> requestUpdateCheck() override { co_return; }
};

// A window's, over the host channel "zynshell/sparkle".
class SparkleAppUpdateService final : public AppUpdateService {
public:
    static inline const char* const kChannel = "zynshell/sparkle";

    explicit SparkleAppUpdateService(kit::BinaryMessenger& messenger);

    // Only the latest stream of the engine receives results; cancelling an older one leaves the
    // newer one's handler in place.
    kit::Stream<bool> watchUpdateAvailable() override;
    QCoro::Task<> updateApp() override;
    QCoro::Task<> requestUpdateCheck() override;

private:
    kit::BinaryMessenger* messenger_;
    std::shared_ptr<std::uint64_t> installed_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace quillane
