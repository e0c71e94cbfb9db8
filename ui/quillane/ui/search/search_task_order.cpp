#include "ui/quillane/ui/search/search_task_order.h"

#include <QHash>
#include <QSet>

namespace quillane {

QStringList searchTaskOrder(const std::vector<TaskItemModel>& tasks) {
    QStringList open;
    QStringList completed;
    for (const TaskItemModel& task : tasks) (task.completedAt ? completed : open) << task.id;
    return open + completed;
}

QStringList integrateSearchTaskOrder(const QStringList& current, const QStringList& next) {
    const QSet<QString> nextIds(next.cbegin(), next.cend());
    QStringList kept;
    QSet<QString> shown;
    for (const QString& id : current) {
        if (nextIds.contains(id) && !shown.contains(id)) {
            kept << id;
            shown.insert(id);
        }
    }
    // Each new id goes right after its predecessor in `next`; the predecessor is already in the
    // result, whether it was kept or inserted just before.
    QStringList result = kept;
    QString previous;
    for (const QString& id : next) {
        if (!shown.contains(id)) {
            const int at = previous.isNull() ? 0 : int(result.indexOf(previous)) + 1;
            result.insert(at, id);
            shown.insert(id);
        }
        previous = id;
    }
    return result;
}

}  // namespace quillane
