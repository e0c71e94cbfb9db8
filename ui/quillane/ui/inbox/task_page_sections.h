#pragma once

// How the Inbox, Today and All tasks pages lay out their tasks for an ordering option: one
// headerless section (as delivered, by title or newest first), or the sections of a grouping by
// creator, assignee, due-date window (from today's date at the call), source, list or label.

#include "ui/quillane/business_logic/settings/local_settings.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

struct TaskPageSection {
    QString id;
    QString title;
    QStringList taskIds;
    friend bool operator==(const TaskPageSection&, const TaskPageSection&) = default;
};

struct TaskPageSections {
    std::vector<TaskPageSection> sections;
    // True when the sections come from a grouping (they show headers).
    bool grouped = false;
    // A creator or assignee section titled "" because its user was not known yet.
    bool awaitsUsers = false;
};

// The display name of a known user; none for a user not (yet) known, whose section is titled "".
using TaskPageUserName = std::function<std::optional<QString>(const QString& userId)>;

// `tasks` in the order the source delivered them; the single section is `singleId`/`singleTitle`.
TaskPageSections arrangeTaskPageSections(OrderingOption option, const std::vector<TaskItemModel>& tasks,
                                         const TaskPageUserName& userName, const QString& singleId,
                                         const QString& singleTitle);
TaskPageSections arrangeTaskPageSections(OrderingOption option, const SharedTaskItemModels& tasks,
                                         const TaskPageUserName& userName, const QString& singleId,
                                         const QString& singleTitle);

// The ordering menu's options, in the order it shows them.
const std::vector<OrderingOption>& orderingMenuOptions();
// The option's menu text ("None", "Creator", ...).
QString orderingOptionLabel(OrderingOption option);

}  // namespace quillane
