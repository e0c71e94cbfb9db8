/*
 * Turns each row of the watched message into what the suggestion card shows, and the card's
 * answers into service calls. initialize subscribes to the message, and onRow reads the task for
 * each row, sets the shown state and then tells the listeners. The answering methods leave that
 * state alone: dismiss only sends the reason, and the card changes when a row carrying the choice
 * arrives. The coroutines that go on using the view model after an await hold it weakly and check
 * it again.
 */
#include "ui/quillane/ui/message/interactive_message_view_model.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/zyn_utils/utc_date_time.h"

namespace quillane {

namespace {

constexpr int kNewDueInDays = 2;
constexpr qint64 kSecondsPerDay = 86400;

}  // namespace

// onRow compares a row's recorded choice with these same strings, so a changed spelling would no
// longer match answers already stored.
QString toString(DueDateChangeDismissReason reason) {
    switch (reason) {
    case DueDateChangeDismissReason::close: return QStringLiteral("close");
    case DueDateChangeDismissReason::removeDueDate: return QStringLiteral("removeDueDate");
    case DueDateChangeDismissReason::setNewDueDate: return QStringLiteral("setNewDueDate");
    }
    return {};
}

// With today 2026-12-30, a due at 23:30 local time becomes 2027-01-01 23:30 local, which in Los
// Angeles is 07:30 UTC on January 2.
TaskDue suggestedTaskDue(const std::optional<TaskDue>& current, zyn::LocalDate today) {
    const zyn::LocalDate day = today.addDays(kNewDueInDays);
    if (current && !current->isDate()) {
        // The time of day as the user set it, on the local clock: taking the UTC time of day onto
        // the local date put a timed due a day off wherever the two dates differ.
        const zyn::LocalDateTime at = current->getDueDateWithTime()->toLocalDateTime();
        return TaskDue::dateWithTime(
            zyn::LocalDateTime(day.year(), day.month(), day.day(), at.hour(), at.minute(), at.second(), at.millisecond(), at.microsecond())
                .toUtcDateTime());
    }
    return TaskDue::date(day);
}

void InteractiveMessageViewModel::initialize(QString messageId, QString taskId) {
    messageId_ = std::move(messageId);
    sectionTaskId_ = std::move(taskId);
    // Dropped before the early return, so the old message is no longer followed even when there is
    // no service to watch the new one.
    subscription_ = {};
    if (!services_.watchMessage) return;
    // The view model owns the subscription; a strong pointer in its listener could keep the view
    // model alive through itself.
    std::weak_ptr<InteractiveMessageViewModel> weak = weak_from_this();
    subscription_ = services_.watchMessage(messageId_).listen([weak](const rows::Message& row) {
        kit::startDetached(onRow(weak, row));
    });
}

QCoro::Task<> InteractiveMessageViewModel::onRow(std::weak_ptr<InteractiveMessageViewModel> weak, rows::Message row) {
    std::shared_ptr<InteractiveMessageViewModel> self = weak.lock();
    if (!self || self->isDisposed()) co_return;
    // If row 2 arrives while the task for row 1 is still being read, row 1 resumes with number 1
    // against rowNumber_ 2 and stops, so it can't overwrite the newer state.
    const quint64 number = ++self->rowNumber_;
    std::optional<Task> task;
    if (self->services_.getTask) {
        auto reading = self->services_.getTask(self->sectionTaskId_);
        // Let go during the read, so that a slow one doesn't keep a closed card's view model
        // alive.
        self.reset();
        try {
            task = co_await std::move(reading);
        } catch (...) {
            // A task that cannot be read has no due and no repetition.
        }
        self = weak.lock();
        if (!self || self->isDisposed() || number != self->rowNumber_) co_return;
    }
    bool ok = false;
    const qint64 seconds = row.content.trimmed().toLongLong(&ok);
    self->taskId_ = row.taskId;
    // "259200" gives 3, and "345599" also gives 3 because the division drops the remainder; "2.5"
    // fails to parse and gives 0.
    self->days_ = ok ? int(seconds / kSecondsPerDay) : 0;
    // A suggestion without its number offers nothing: it shows as dismissed, and is reported once.
    if (!ok && !self->warned_) {
        self->warned_ = true;
        if (self->services_.reportWarning)
            self->services_.reportWarning(kNotANumberWarning + self->messageId_, {QStringLiteral("chat"), QStringLiteral("due date suggestion"), QStringLiteral("not a number")});
    }
    self->dismissed_ = row.dismissChoice.has_value() || !ok;
    const bool hasDue = task && (task->dueDate || task->dueDateWithTime);
    const AppLocalizations& l10n = AppLocalizations::current();
    // Cleared for each row, so a line from an earlier answer can't outlast it. It stays empty
    // while the task has a due, and for setNewDueDate or an unknown choice.
    self->dismissalText_.reset();
    if (row.dismissChoice && !hasDue) {
        if (*row.dismissChoice == toString(DueDateChangeDismissReason::close)) self->dismissalText_ = l10n.dueDateChangeSuggestedDismissedText();
        else if (*row.dismissChoice == toString(DueDateChangeDismissReason::removeDueDate)) self->dismissalText_ = l10n.dueDateChangeSuggestedRemovedText();
    }
    self->repetition_ = task ? task->repetition : std::nullopt;
    self->notifyListeners();
}

QCoro::Task<> InteractiveMessageViewModel::dismiss(DueDateChangeDismissReason reason) {
    if (!services_.dismissMessage) co_return;
    // Before the first row has set taskId_, the id given to initialize is used.
    auto dismissing = services_.dismissMessage(taskId_.value_or(sectionTaskId_), messageId_, toString(reason));
    co_await std::move(dismissing);
}

QCoro::Task<> InteractiveMessageViewModel::removeDueDate(QString taskId) {
    std::weak_ptr<InteractiveMessageViewModel> weak = weak_from_this();
    if (services_.changeDueDate) {
        // The due is cleared before the answer is recorded: if the change throws, dismiss is not
        // reached and the suggestion stays unanswered.
        auto changing = services_.changeDueDate(std::move(taskId), std::nullopt);
        co_await std::move(changing);
    }
    if (const auto self = weak.lock(); self && !self->isDisposed()) {
        auto dismissing = self->dismiss(DueDateChangeDismissReason::removeDueDate);
        co_await std::move(dismissing);
    }
}

QCoro::Task<> InteractiveMessageViewModel::updateTaskDueDate(QString taskId) {
    std::weak_ptr<InteractiveMessageViewModel> weak = weak_from_this();
    std::optional<Task> task;
    if (services_.getTask) {
        auto reading = services_.getTask(taskId);
        // A failed read leaves the task empty, so the new due is a plain date without a time.
        try {
            task = co_await std::move(reading);
        } catch (...) {
        }
    }
    std::shared_ptr<InteractiveMessageViewModel> self = weak.lock();
    if (!self || self->isDisposed()) co_return;
    const zyn::LocalDate today = self->services_.today ? self->services_.today() : zyn::LocalDate::today();
    const TaskDue due = suggestedTaskDue(task ? TaskDueFactory::fromTask(*task) : std::nullopt, today);
    const std::optional<DueDate> dueDate = DueDate::fromDueAndRepetition(due, self->repetition_);
    if (self->services_.changeDueDate) {
        auto changing = self->services_.changeDueDate(taskId, dueDate);
        self.reset();
        co_await std::move(changing);
        self = weak.lock();
        if (!self || self->isDisposed()) co_return;
    }
    auto dismissing = self->dismiss(DueDateChangeDismissReason::setNewDueDate);
    // A QCoro task starts when called, and dismiss uses no member after its await, so the pointer
    // isn't needed while waiting.
    self.reset();
    co_await std::move(dismissing);
}

void InteractiveMessageViewModel::dispose() {
    // Ends the rows first; a read already under way finds isDisposed in onRow and tells nobody.
    subscription_ = {};
    zyn::DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
