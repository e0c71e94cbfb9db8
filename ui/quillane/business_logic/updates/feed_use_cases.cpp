#include "ui/quillane/business_logic/updates/feed_use_cases.h"

#include "kit/async/stream_operators.h"

#include <algorithm>

namespace quillane {

namespace {

// One group of entries keyed by what they point at, in the order the keys were first met.
class Group {
public:
    void visit(const QString& key, const Update& row) {
        const auto found = index_.find(key);
        if (found == index_.end()) {
            index_.emplace(key, entries_.size());
            entries_.push_back(UpdateModel::fromUpdate(row));
            return;
        }
        UpdateModel& entry = entries_[found->second];
        const zyn::UtcDateTime time = utcOf(row.timestamp);
        if (time.isBefore(entry.timestamp)) {
            // The entry's siblings hold no repeats, so adding an id not among them keeps it so; in
            // place, as most rows of a feed read newest first land here.
            if (!entry.siblingIds.contains(row.id)) entry.siblingIds << row.id;
        } else {
            QStringList siblings = entry.siblingIds;
            siblings << entry.id;
            entry = UpdateModel::fromUpdate(row, std::move(siblings));
        }
    }
    void appendTo(std::vector<UpdateModel>& out) const { out.insert(out.end(), entries_.begin(), entries_.end()); }

private:
    std::map<QString, std::size_t> index_;
    std::vector<UpdateModel> entries_;
};

}  // namespace

std::vector<UpdateModel> WatchUpdatesUseCase::lastEntries(const std::vector<Update>& rows) {
    Group tasks, lists, reminders, teams;
    for (const auto& row : rows) {
        const UpdateType& type = row.type;
        // Reminders are entries about a task too, but group apart from the task's others.
        if (const auto withTask = type.as<UpdateTypeWithTask>()) {
            (type.kind() == UpdateType::Kind::taskReminderChanged ? reminders : tasks).visit(withTask->taskId(), row);
        } else if (const auto withList = type.as<UpdateTypeWithList>()) {
            lists.visit(withList->listId(), row);
        } else if (type.kind() == UpdateType::Kind::invitedToTeam) {
            teams.visit(*type.teamId(), row);
        }
    }
    std::vector<UpdateModel> entries;
    entries.reserve(rows.size());
    tasks.appendTo(entries);
    lists.appendTo(entries);
    reminders.appendTo(entries);
    teams.appendTo(entries);
    return entries;
}

std::vector<UpdateModel> WatchUpdatesUseCase::combine(const std::vector<UpdateModel>& entries,
                                                      const TaskReminderUpdateWatcher::Reminded& reminded) {
    std::vector<UpdateModel> shown;
    shown.reserve(entries.size());
    for (const auto& entry : entries) {
        if (entry.type.kind() != UpdateType::Kind::taskReminderChanged) {
            shown.push_back(entry);
            continue;
        }
        const auto task = reminded.find(entry.type.as<UpdateTypeWithTask>()->taskId());
        if (task == reminded.end()) continue;
        shown.push_back(entry.copyWith(std::nullopt, task->second.notifyAt));
    }
    // Newest first; entries of one moment keep one order by id, whatever order the rows came in
    // (the stored rows' order among equal times changes as rows are written again).
    std::sort(shown.begin(), shown.end(), [](const UpdateModel& a, const UpdateModel& b) {
        if (b.timestamp.isBefore(a.timestamp)) return true;
        if (a.timestamp.isBefore(b.timestamp)) return false;
        return a.id < b.id;
    });
    return shown;
}

kit::Stream<std::vector<UpdateModel>> WatchUpdatesUseCase::call() const {
    auto entries = kit::map(updates_->watchUpdates(), [](const std::vector<Update>& rows) { return lastEntries(rows); });
    return kit::distinct(kit::combineLatest(entries, reminders_->watch(), [](const std::vector<UpdateModel>& e, const auto& reminded) {
        return combine(e, reminded);
    }));
}

QCoro::Task<> MarkUpdateReadUseCase::call(QString id) const {
    UpdateEvent event(UpdateEvent::Read{}, std::move(id));
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> MarkUpdateUnreadUseCase::call(QString id) const {
    UpdateEvent event(UpdateEvent::Unread{}, std::move(id));
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> MarkUpdatesReadUseCase::call(QStringList ids) const {
    co_await updates_->markUpdatesReadByIds(ids);
    for (const auto& id : ids) co_await markRead_->call(id);
}

QCoro::Task<> DeleteUpdatesUseCase::call(QStringList ids) const {
    for (const auto& id : ids) {
        UpdateEvent event(UpdateEvent::DeletedPermanently{}, id);
        co_await engine_->sendEvent(std::move(event));
    }
}

}  // namespace quillane
