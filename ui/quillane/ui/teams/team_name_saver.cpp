/*
 * Holds back team renames until the typing pauses, with one debouncer per team id in a map, so
 * renaming one team doesn't restart another's wait. `of` creates the engine's shared saver on
 * first use and hands out that same one afterwards.
 */
#include "ui/quillane/ui/teams/team_name_saver.h"

#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"

namespace quillane {

TeamNameSaver::TeamNameSaver(kit::TimerFactory* timers, std::function<void(std::exception_ptr)> reportError)
    : timers_(timers), reportError_(std::move(reportError)) {}

TeamNameSaver::~TeamNameSaver() {
    for (const auto& debouncer : pending_) debouncer->dispose();
}

std::shared_ptr<TeamNameSaver> TeamNameSaver::of(kit::EngineInstance& engine) {
    auto& saver = engine.object<std::shared_ptr<TeamNameSaver>>([] { return new std::shared_ptr<TeamNameSaver>(); });
    if (!saver) saver = std::make_shared<TeamNameSaver>();
    return saver;
}

void TeamNameSaver::rename(const QString& teamId, const QString& name, Send send) {
    auto& debouncer = pending_[teamId];
    if (!debouncer) debouncer = std::make_shared<kit::Debouncer>(kDelay, timers_);
    // Copied into the delayed call together with the send function, id and name, so the call needs
    // nothing from the saver.
    auto report = reportError_;
    debouncer->call([send = std::move(send), teamId, name, report] {
        if (send) kit::startDetached(send(teamId, name), report);
    });
}

bool TeamNameSaver::isPending(const QString& teamId) const {
    const auto it = pending_.constFind(teamId);
    return it != pending_.constEnd() && (*it)->isActive();
}

}  // namespace quillane
