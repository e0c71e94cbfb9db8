/*
 * Turns a page's tasks and an ordering option into the sections the page shows, and supplies the
 * ordering menu's options and texts. The option none and the two sorts end in one section with the
 * caller's id and title, while the groupings take their sections from the grouping use cases.
 * During the creator and assignee groupings the name lookup notes whether a user was missing, and
 * the result carries that note to the caller. The overload for shared models copies them only when
 * the option needs more than their ids.
 */
#include "ui/quillane/ui/inbox/task_page_sections.h"

#include "ui/quillane/business_logic/task_lists/task_grouping.h"
#include "ui/quillane/l10n/app_localizations.h"

namespace quillane {

namespace {

QString message(const char* name) { return AppLocalizations::current().lookup(QString::fromLatin1(name)); }

}  // namespace

TaskPageSections arrangeTaskPageSections(OrderingOption option, const std::vector<TaskItemModel>& tasks,
                                         const TaskPageUserName& userName, const QString& singleId,
                                         const QString& singleTitle) {
    TaskPageSections out;
    // Serves the options that return from inside the switch, so grouped and awaitsUsers keep their
    // false defaults for them.
    auto single = [&](QStringList ids) {
        out.sections.push_back(TaskPageSection{singleId, singleTitle, std::move(ids)});
        return out;
    };
    bool unknownUser = false;
    // The groupings want a plain string, so a missing user becomes "" and is remembered. With
    // alice known and bob unknown, alice's section has its title, bob's has none and awaitsUsers
    // is true. Without a userName function every user counts as unknown.
    const UserDisplayName displayName = [&](const QString& userId) {
        std::optional<QString> name = userName ? userName(userId) : std::nullopt;
        if (!name) unknownUser = true;
        return name.value_or(QString());
    };
    std::vector<SectionModel> grouped;
    switch (option) {
    case OrderingOption::none: {
        QStringList ids;
        ids.reserve(qsizetype(tasks.size()));
        for (const TaskItemModel& task : tasks) ids << task.id;
        return single(std::move(ids));
    }
    case OrderingOption::sortByAlphabetical: return single(SortTasksAlphabeticallyUseCase{}.call(tasks));
    case OrderingOption::sortByCreationDate: return single(SortTasksByCreationDateUseCase{}.call(tasks));
    case OrderingOption::groupByAuthor: grouped = GroupTasksByAuthorUseCase{}.call(tasks, displayName); break;
    case OrderingOption::groupByAssignee:
        grouped = GroupTasksByAssigneeUseCase{}.call(tasks, displayName, message("orderingOptionAssigneeNoMatch"));
        break;
    case OrderingOption::groupByDueDate: grouped = GroupTasksByDueDateUseCase{}.call(tasks); break;
    case OrderingOption::groupBySource: grouped = GroupTasksBySourceUseCase{}.call(tasks, message("orderingOptionSourceNoMatch")); break;
    case OrderingOption::groupByList: grouped = GroupTasksByListUseCase{}.call(tasks, message("orderingOptionListNoMatch")); break;
    case OrderingOption::groupByLabel: grouped = GroupTasksByLabelUseCase{}.call(tasks, message("orderingOptionLabelNoMatch")); break;
    }
    out.grouped = true;
    // Read only after the use cases have run, because they set the flag through displayName. The
    // due-date, source, list and label groupings are not given displayName, so it stays false for
    // them.
    out.awaitsUsers = unknownUser;
    out.sections.reserve(grouped.size());
    for (SectionModel& section : grouped) {
        out.sections.push_back(TaskPageSection{section.id.id, section.name.value_or(QString()), std::move(section.taskIds)});
    }
    return out;
}

TaskPageSections arrangeTaskPageSections(OrderingOption option, const SharedTaskItemModels& tasks,
                                         const TaskPageUserName& userName, const QString& singleId,
                                         const QString& singleTitle) {
    if (option != OrderingOption::none)
        return arrangeTaskPageSections(option, copiesOfTaskItemModels(tasks), userName, singleId, singleTitle);
    // In the order they came: only their ids, without a copy of each model.
    QStringList ids;
    ids.reserve(qsizetype(tasks.size()));
    for (const SharedTaskItemModel& task : tasks) ids << task->id;
    // The two flags are grouped and awaitsUsers, both false as for the single section of the other
    // overload.
    return TaskPageSections{{TaskPageSection{singleId, singleTitle, std::move(ids)}}, false, false};
}

// Built at the first call and kept, so a caller may hold the reference. The popover makes its rows
// from this list alone: an option left out of it cannot be chosen there.
const std::vector<OrderingOption>& orderingMenuOptions() {
    static const std::vector<OrderingOption> options{
        OrderingOption::none,          OrderingOption::groupByAuthor,  OrderingOption::groupByAssignee,
        OrderingOption::sortByAlphabetical, OrderingOption::sortByCreationDate, OrderingOption::groupByDueDate,
        OrderingOption::groupBySource, OrderingOption::groupByList,    OrderingOption::groupByLabel};
    return options;
}

// The text is looked up at each call, so it follows the localization current at that moment.
QString orderingOptionLabel(OrderingOption option) {
    switch (option) {
    case OrderingOption::none: return message("orderingOptionNone");
    case OrderingOption::sortByAlphabetical: return message("orderingOptionAlphabetical");
    case OrderingOption::sortByCreationDate: return message("orderingOptionCreationDate");
    case OrderingOption::groupByAuthor: return message("orderingOptionAuthor");
    case OrderingOption::groupByAssignee: return message("orderingOptionAssignee");
    case OrderingOption::groupByDueDate: return message("orderingOptionDueDate");
    case OrderingOption::groupBySource: return message("orderingOptionSource");
    case OrderingOption::groupByList: return message("orderingOptionList");
    case OrderingOption::groupByLabel: return message("orderingOptionLabel");
    }
    return QString();
}

}  // namespace quillane
