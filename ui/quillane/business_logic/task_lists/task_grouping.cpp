/*
 * Turns a list of task models into a flat list of ids or into sections of ids, leaving the input
 * unchanged. The two sorts order pointers to the tasks and then read off the ids. The groupings by
 * label, list, source, assignee and author feed a SectionBuilder task by task, which files ids
 * under a key and finally orders the sections by name. Grouping by due date does without the
 * builder: it sorts the tasks first and opens sections as their windows turn up. A section exists
 * only once a task falls in it, so empty input gives an empty result.
 */
#include "ui/quillane/business_logic/task_lists/task_grouping.h"

#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/utils/due_date_window.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace quillane {

const SectionId SectionId::noMatch{SectionId::kNoMatchId};

QString SectionId::toString() const { return QStringLiteral("SectionId{id: %1}").arg(id); }

QString SectionModel::toString() const {
    // The three values go into one arg call, so a "%1" inside a section name is left as it is
    // instead of being replaced.
    return QStringLiteral("SectionModel(id: %1, name: %2, taskIds: [%3])")
        .arg(id.toString(), name.value_or(QStringLiteral("null")), taskIds.join(QStringLiteral(", ")));
}

namespace {

// Sections in first-insertion order of their keys; the tasks of a key in the order appended.
class SectionBuilder {
public:
    // Runs `make` only for a new key, so the first task with a key decides the section's id and
    // name.
    void add(const QString& key, const QString& taskId, const std::function<SectionModel()>& make) {
        // The size before the push is the position the new section will take.
        auto [it, inserted] = index_.try_emplace(key, sections_.size());
        if (inserted) sections_.push_back(make());
        sections_[it->second].taskIds.push_back(taskId);
    }
    void addNoMatch(const QString& taskId, const QString& name) {
        if (!noMatch_) noMatch_ = SectionModel{SectionId::noMatch, name, {}};
        noMatch_->taskIds.push_back(taskId);
    }
    // Named sections by lower-cased name (compared by UTF-16 code units), the no-match section
    // last.
    std::vector<SectionModel> sorted() && {
        std::vector<std::pair<QString, std::size_t>> keys;
        keys.reserve(sections_.size());
        for (std::size_t i = 0; i < sections_.size(); ++i) keys.emplace_back(sections_[i].name.value_or(QString()).toLower(), i);
        // Names that differ only in case stay separate sections; being stable, the sort keeps
        // "Work" before "work" if "Work" was added first.
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<SectionModel> out;
        out.reserve(sections_.size() + (noMatch_ ? 1 : 0));
        // Each index occurs once in `keys`, so no section is moved from twice. The builder is
        // spent afterwards, hence the && on this method.
        for (const auto& [name, i] : keys) out.push_back(std::move(sections_[i]));
        if (noMatch_) out.push_back(std::move(*noMatch_));
        return out;
    }

private:
    // Key to position in `sections_`; positions hold because sections are only appended until
    // sorted() runs.
    std::unordered_map<QString, std::size_t> index_;
    std::vector<SectionModel> sections_;
    std::optional<SectionModel> noMatch_;
};

SectionModel named(const QString& id, const QString& name) { return SectionModel{SectionId{id}, name, {}}; }

}  // namespace

// Lower-cases each title once rather than in each comparison. Equal titles keep their input order:
// "b", "A", "a" gives "A", "a", "b".
QStringList SortTasksAlphabeticallyUseCase::call(const std::vector<TaskItemModel>& tasks) const {
    std::vector<std::pair<QString, const TaskItemModel*>> keyed;
    keyed.reserve(tasks.size());
    for (const auto& task : tasks) keyed.emplace_back(task.title.toLower(), &task);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList ids;
    ids.reserve(qsizetype(keyed.size()));
    for (const auto& [title, task] : keyed) ids.push_back(task->id);
    return ids;
}

QStringList SortTasksByCreationDateUseCase::call(const std::vector<TaskItemModel>& tasks) const {
    std::vector<const TaskItemModel*> sorted;
    sorted.reserve(tasks.size());
    for (const auto& task : tasks) sorted.push_back(&task);
    // The strict > puts later creation first and leaves tasks created at the same instant in input
    // order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TaskItemModel* a, const TaskItemModel* b) { return a->createdAt > b->createdAt; });
    QStringList ids;
    ids.reserve(qsizetype(sorted.size()));
    for (const auto* task : sorted) ids.push_back(task->id);
    return ids;
}

std::vector<SectionModel> GroupTasksByLabelUseCase::call(const std::vector<TaskItemModel>& tasks, const QString& noMatchGroupName) const {
    SectionBuilder sections;
    for (const auto& task : tasks) {
        if (task.labels.isEmpty()) {
            sections.addNoMatch(task.id, noMatchGroupName);
            continue;
        }
        // A label repeated on one task must not list the task twice: labels a, b, a add it once to
        // a and once to b.
        QStringList seen;
        for (const auto& label : task.labels) {
            if (seen.contains(label)) continue;
            seen.push_back(label);
            sections.add(label, task.id, [&] { return named(label, label); });
        }
    }
    return std::move(sections).sorted();
}

std::vector<SectionModel> GroupTasksByListUseCase::call(const std::vector<TaskItemModel>& tasks, const QString& noMatchGroupName) const {
    SectionBuilder sections;
    for (const auto& task : tasks) {
        // Set before the duplicate check below; it stays false for a task whose parents are all
        // non-documents, which then goes to the no-match section.
        bool inList = false;
        std::vector<const TaskParentModel*> seen;
        for (const auto& parent : task.parents) {
            if (!parent.identifier.isDocument()) continue;
            inList = true;
            // The key is the whole parent entry; the same entry twice counts once.
            if (std::any_of(seen.begin(), seen.end(), [&](const TaskParentModel* p) { return *p == parent; })) continue;
            seen.push_back(&parent);
            // The separators keep neighbouring fields from running together, and the last digit
            // tells a missing emoji from an empty one. One id under two titles gives two sections
            // with the same SectionId.
            const QString key = parent.identifier.id() + u'\x1f' + parent.title + u'\x1f' + parent.emoji.value_or(QString()) +
                                (parent.emoji ? QStringLiteral("1") : QStringLiteral("0"));
            // An untitled list borrows the no-match name but keeps its own id, so it is sorted by
            // that name among the others and not placed last.
            sections.add(key, task.id, [&] { return named(parent.identifier.id(), parent.title.isEmpty() ? noMatchGroupName : parent.title); });
        }
        if (!inList) sections.addNoMatch(task.id, noMatchGroupName);
    }
    return std::move(sections).sorted();
}

std::vector<SectionModel> GroupTasksBySourceUseCase::call(const std::vector<TaskItemModel>& tasks, const QString& noMatchGroupName) const {
    SectionBuilder sections;
    for (const auto& task : tasks) {
        // Only an unset title counts as no match; an empty one is a key like any other.
        if (!task.externalSourceTitle) {
            sections.addNoMatch(task.id, noMatchGroupName);
            continue;
        }
        const QString& source = *task.externalSourceTitle;
        sections.add(source, task.id, [&] { return named(source, source); });
    }
    return std::move(sections).sorted();
}

std::vector<SectionModel> GroupTasksByAssigneeUseCase::call(const std::vector<TaskItemModel>& tasks, const UserDisplayName& displayName,
                                                            const QString& noMatchGroupName) const {
    SectionBuilder sections;
    for (const auto& task : tasks) {
        if (!task.assigneeId) {
            sections.addNoMatch(task.id, noMatchGroupName);
            continue;
        }
        const QString& user = *task.assigneeId;
        // Keyed by user id, so two users with the same display name keep separate sections.
        sections.add(user, task.id, [&] { return named(user, displayName(user)); });
    }
    return std::move(sections).sorted();
}

std::vector<SectionModel> GroupTasksByAuthorUseCase::call(const std::vector<TaskItemModel>& tasks, const UserDisplayName& displayName) const {
    SectionBuilder sections;
    for (const auto& task : tasks) {
        const QString& user = task.authorId;
        sections.add(user, task.id, [&] { return named(user, displayName(user)); });
    }
    return std::move(sections).sorted();
}

std::vector<SectionModel> GroupTasksByDueDateUseCase::call(const std::vector<TaskItemModel>& tasks) const {
    // Indexed by DueDateWindow::index(), so the order here must match that numbering.
    static const std::array<const char*, 8> ids{"overdue", "today", "tomorrow", "thisWeek", "thisWeekend", "nextWeek", "later", "none"};
    // The order of TaskItemModelsSorter::sortedByNormalizedDueTime, each key computed once:
    // the normalised instant, tasks without a due after all others, equal keys in input order.
    struct Keyed {
        bool hasDue;
        std::int64_t at;
        DueDateWindow window;
        const TaskItemModel* task;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(tasks.size());
    for (const auto& task : tasks) {
        if (task.due) {
            sorted.push_back({true, task.due->normalizedDueTime().microsecondsSinceEpoch(), DueDateWindow::fromDate(task.due->asLocalDate()), &task});
        } else {
            sorted.push_back({false, 0, DueDateWindow(DueDateWindow::none), &task});
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) {
        // With a due on one side only, that side comes first; with none on either, both orders
        // give false, so they count as equal as stable_sort requires. The placeholder 0 in `at` is
        // thus never compared.
        if (!a.hasDue || !b.hasDue) return a.hasDue && !b.hasDue;
        return a.at < b.at;
    });
    std::vector<SectionModel> sections;
    // Position of each window's section in `sections`, -1 while it has none. For windows 1, 1, 7
    // the sections are "today" and "none", with indexOf[1] = 0 and indexOf[7] = 1.
    std::array<int, 8> indexOf;
    indexOf.fill(-1);
    for (const auto& entry : sorted) {
        auto& index = indexOf[std::size_t(entry.window.index())];
        if (index < 0) {
            index = int(sections.size());
            sections.push_back(named(QString::fromLatin1(ids[std::size_t(entry.window.index())]), entry.window.localizedName()));
        }
        sections[std::size_t(index)].taskIds.push_back(entry.task->id);
    }
    return sections;
}

}  // namespace quillane
