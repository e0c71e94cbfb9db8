/*
 * Debounces title saves with one entry per task id, holding the newest values and a timer.
 * saveLater fills the entry and restarts its timer; run starts the save, called either by the
 * timer or early by flush.
 */
#include "ui/quillane/ui/task_details/task_title_saver.h"

#include <QStringList>

#include <utility>

namespace quillane {

TaskTitleSaver::TaskTitleSaver(SaveTitle save, kit::TimerFactory* timers, kit::ErrorHook onError)
    : save_(std::move(save)), timers_(timers), onError_(std::move(onError)) {}

TaskTitleSaver::~TaskTitleSaver() = default;

void TaskTitleSaver::saveLater(const QString& taskId, const QString& title, std::optional<DocumentIdentifier> sourceDocument) {
    auto& entry = pending_[taskId];
    if (!entry) {
        entry = std::make_shared<Pending>();
        entry->debouncer = std::make_unique<kit::Debouncer>(quietPeriod, timers_);
    }
    entry->title = title;
    entry->sourceDocument = std::move(sourceDocument);
    // Only the id is captured and run reads the title when it fires: "Mi" then "Milk" within 400
    // ms saves "Milk" once.
    entry->debouncer->call([this, taskId] { run(taskId); });
}

bool TaskTitleSaver::isPending(const QString& taskId) const {
    const auto it = pending_.constFind(taskId);
    // Entries remain after their save, so an active timer, not presence in the map, means pending.
    return it != pending_.cend() && (*it)->debouncer->isActive();
}

void TaskTitleSaver::flush() {
    const QStringList ids = pending_.keys();
    for (const QString& id : ids) {
        const auto it = pending_.constFind(id);
        if (it != pending_.cend() && (*it)->debouncer->isActive()) {
            (*it)->debouncer->cancel();
            // The timer was cancelled first, or it would save the same title again.
            run(id);
        }
    }
}

void TaskTitleSaver::run(const QString& taskId) {
    const auto it = pending_.constFind(taskId);
    if (it == pending_.cend()) return;
    // The entry stays (its debouncer is the one firing now); only its values are taken.
    const std::shared_ptr<Pending> entry = *it;
    // Not awaited: flush can return before its saves have finished. Failures go to onError_.
    kit::startDetached(save_(taskId, entry->title, entry->sourceDocument), onError_);
}

}  // namespace quillane
