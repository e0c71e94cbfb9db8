#pragma once

// Team renames waiting for the typing to pause: one pending rename per team, sent 500 ms after
// the last change. It outlives the team pages (one per engine), so a rename typed just before a
// page went is still sent, and no timer reaches a view model that is gone.

#include "kit/async/debouncer.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace kit {
class EngineInstance;
class TimerFactory;
}  // namespace kit

namespace quillane {

class TeamNameSaver {
public:
    using Send = std::function<QCoro::Task<>(QString teamId, QString name)>;
    static constexpr std::chrono::milliseconds kDelay{500};

    // `timers`: the window's (none: the current context's at each rename).
    explicit TeamNameSaver(kit::TimerFactory* timers = nullptr, std::function<void(std::exception_ptr)> reportError = {});
    ~TeamNameSaver();
    // The engine's saver, on the window's timers.
    static std::shared_ptr<TeamNameSaver> of(kit::EngineInstance& engine);

    // Restarts the team's quiet period; at its end `send(teamId, name)` runs (its failure reported).
    void rename(const QString& teamId, const QString& name, Send send);
    // Whether a rename of the team still waits.
    bool isPending(const QString& teamId) const;

private:
    kit::TimerFactory* timers_;
    std::function<void(std::exception_ptr)> reportError_;
    QHash<QString, std::shared_ptr<kit::Debouncer>> pending_;
};

}  // namespace quillane
