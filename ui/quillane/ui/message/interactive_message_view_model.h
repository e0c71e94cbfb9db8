#pragma once

// The due-date suggestion of a task's conversation: the private card that offers an overdue task a
// new due date. It follows its message's row: open with its actions until the row records an
// answer, then one line saying what was answered.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/database/message.h"
#include "ui/quillane/database/task.h"
#include "ui/zyn_utils/change_notifier.h"
#include "ui/zyn_utils/local_date.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

enum class DueDateChangeDismissReason { close, removeDueDate, setNewDueDate };
// The reason's name, as the answer records it ("close", "removeDueDate", "setNewDueDate").
QString toString(DueDateChangeDismissReason reason);

// The new due "Change due date" sets: two days after `today`, at the current due's local time of
// day when it has one (a date otherwise, also for no due).
TaskDue suggestedTaskDue(const std::optional<TaskDue>& current, zyn::LocalDate today);

// Made by make_shared: the row and the task arrive later, for a view model that may be gone.
class InteractiveMessageViewModel final : public zyn::DisposeAwareChangeNotifier,
                                          public std::enable_shared_from_this<InteractiveMessageViewModel> {
public:
    struct Services {
        std::function<kit::Stream<rows::Message>(QString messageId)> watchMessage;
        std::function<QCoro::Task<std::optional<Task>>(QString taskId)> getTask;
        std::function<QCoro::Task<>(QString taskId, std::optional<DueDate> dueDate)> changeDueDate;
        std::function<QCoro::Task<>(QString taskId, QString messageId, QString reason)> dismissMessage;
        // A warning with its fingerprint.
        std::function<void(const QString& message, const QStringList& fingerprint)> reportWarning;
        // Today's local date; none: the system's.
        std::function<zyn::LocalDate()> today;
    };
    static inline const QString kNotANumberWarning = QStringLiteral("Due date change suggestion without a whole number of seconds: ");

    explicit InteractiveMessageViewModel(Services services) : services_(std::move(services)) {}

    // Follows the message's row (a previous one no longer); the task's due and repetition are
    // read by `taskId` at each row.
    void initialize(QString messageId, QString taskId);
    // Answered, or not yet read, or not a suggestion it can offer: one line shows.
    bool dismissed() const { return dismissed_; }
    // The line's text for what was answered; none: the generic "dismissed" line.
    const std::optional<QString>& dismissalText() const { return dismissalText_; }
    // How many days from today the suggestion offers (the row's seconds ÷ 86400, truncated).
    int suggestedDays() const { return days_; }

    QCoro::Task<> dismiss(DueDateChangeDismissReason reason);
    // "Remove": the task's due cleared, then the answer.
    QCoro::Task<> removeDueDate(QString taskId);
    // "Change due date": see suggestedTaskDue, the repetition kept, then the answer.
    QCoro::Task<> updateTaskDueDate(QString taskId);

    void dispose() override;

private:
    static QCoro::Task<> onRow(std::weak_ptr<InteractiveMessageViewModel> weak, rows::Message row);

    Services services_;
    QString messageId_;
    QString sectionTaskId_;
    std::optional<QString> taskId_;
    bool dismissed_ = true;
    std::optional<QString> dismissalText_;
    std::optional<TaskRepetition> repetition_;
    int days_ = 0;
    // Numbers the rows: a task read for an older row is dropped.
    quint64 rowNumber_ = 0;
    bool warned_ = false;
    kit::Subscription subscription_;
};

}  // namespace quillane
