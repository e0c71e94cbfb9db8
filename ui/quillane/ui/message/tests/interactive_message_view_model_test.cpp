#include "ui/quillane/ui/message/interactive_message_view_model.h"

#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// "Change due date": today's local date plus two days, at the due's local time of day. Taking the
// UTC time of day onto the local date (as first written) put a timed due a day off wherever local
// and UTC dates differ: 23:30 in Los Angeles is 07:30 UTC of the next day.
TEST(SuggestedTaskDueTest, TwoDaysFromTodayAtTheDuesLocalTimeOfDay) {
    const zyn::LocalDate today(2026, 12, 30);
    EXPECT_EQ(suggestedTaskDue(std::nullopt, today), TaskDue::date(zyn::LocalDate(2027, 1, 1)));
    EXPECT_EQ(suggestedTaskDue(TaskDue::date(zyn::LocalDate(2026, 12, 1)), today), TaskDue::date(zyn::LocalDate(2027, 1, 1)));
    for (const char* zone : {"America/Los_Angeles", "Europe/Berlin", "Pacific/Auckland", "UTC"}) {
        const zyn::testing::TimeZoneScope scope(zone);
        const zyn::UtcDateTime due = zyn::LocalDateTime(2026, 12, 20, 23, 30, 15, 250).toUtcDateTime();
        const TaskDue moved = suggestedTaskDue(TaskDue::dateWithTime(due), today);
        ASSERT_FALSE(moved.isDate()) << zone;
        const zyn::LocalDateTime at = moved.getDueDateWithTime()->toLocalDateTime();
        EXPECT_EQ(QString::fromStdString(std::to_string(at.year()) + "-" + std::to_string(at.month()) + "-" + std::to_string(at.day()) + " " +
                                         std::to_string(at.hour()) + ":" + std::to_string(at.minute()) + ":" + std::to_string(at.second()) +
                                         "." + std::to_string(at.millisecond())),
                  "2027-1-1 23:30:15.250") << zone;
    }
}

// The card over its row and task: what shows, and what its buttons send.
class InteractiveMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        services_.watchMessage = [this](QString id) {
            log_ << "watch " + id;
            return rows_.stream();
        };
        services_.getTask = [this](QString id) -> QCoro::Task<std::optional<Task>> {
            log_ << "task " + id;
            co_return std::optional<Task>(task_);
        };
        services_.changeDueDate = [this](QString id, std::optional<DueDate> due) -> QCoro::Task<> {
            log_ << "due " + id + " " + (due ? due->toString() : QStringLiteral("none"));
            co_return;
        };
        services_.dismissMessage = [this](QString task, QString message, QString reason) -> QCoro::Task<> {
            log_ << "dismiss " + task + " " + message + " " + reason;
            co_return;
        };
        services_.reportWarning = [this](const QString& message, const QStringList& fingerprint) {
            log_ << "warning " + message + " [" + fingerprint.join(",") + "]";
        };
        services_.today = [] { return zyn::LocalDate(2026, 12, 30); };
        vm_ = std::make_shared<InteractiveMessageViewModel>(services_);
        vm_->addListener([this] { ++told_; });
        vm_->initialize("m1", "t1");
    }
    void row(QString content, std::optional<QString> choice = std::nullopt) {
        rows::Message message;
        message.uuid = "m1";
        message.taskId = "t1";
        message.content = std::move(content);
        message.messageType = MessageType::dueDateChangeSuggested;
        message.dismissChoice = std::move(choice);
        const int before = told_;
        rows_.add(message);
        for (int round = 0; round < 10 && told_ == before; ++round) QCoreApplication::processEvents();
    }
    static Task taskDue(std::optional<zyn::LocalDate> date, std::optional<TaskRepetition> repetition = std::nullopt) {
        Task task;
        task.id = "t1";
        task.dueDate = date;
        task.repetition = repetition;
        return task;
    }

    InteractiveMessageViewModel::Services services_;
    kit::PublishSubject<rows::Message> rows_;
    std::optional<Task> task_;
    std::shared_ptr<InteractiveMessageViewModel> vm_;
    QStringList log_;
    int told_ = 0;
};

TEST_F(InteractiveMessageTest, NothingActionableBeforeTheRowThenTheDaysItOffers) {
    EXPECT_TRUE(vm_->dismissed());
    task_ = taskDue(zyn::LocalDate(2026, 12, 1));
    row("259200");
    EXPECT_FALSE(vm_->dismissed());
    EXPECT_EQ(vm_->suggestedDays(), 3);
    row("345599");
    EXPECT_EQ(vm_->suggestedDays(), 3);
    EXPECT_EQ(log_.first(), "watch m1");
}

// The answered card's line by the recorded choice and whether the task still has a due.
TEST_F(InteractiveMessageTest, TheAnsweredLineByTheChoiceAndTheTasksDue) {
    struct Case {
        std::optional<QString> choice;
        bool hasDue;
        bool dismissed;
        std::optional<QString> text;
    } cases[] = {
        {std::nullopt, true, false, std::nullopt},
        {"close", false, true, "This due date change suggestion was dismissed"},
        {"close", true, true, std::nullopt},
        {"removeDueDate", false, true, "The due date was removed"},
        {"removeDueDate", true, true, std::nullopt},
        {"setNewDueDate", false, true, std::nullopt},
        {"setNewDueDate", true, true, std::nullopt},
        {"somethingElse", false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        task_ = taskDue(c.hasDue ? std::optional(zyn::LocalDate(2026, 12, 1)) : std::nullopt);
        row("259200", c.choice);
        EXPECT_EQ(vm_->dismissed(), c.dismissed) << c.choice.value_or("none").toStdString() << " " << c.hasDue;
        EXPECT_EQ(vm_->dismissalText(), c.text) << c.choice.value_or("none").toStdString() << " " << c.hasDue;
    }
    // A task that cannot be read counts as one without a due.
    task_.reset();
    row("259200", "removeDueDate");
    EXPECT_EQ(vm_->dismissalText(), "The due date was removed");
}

// A suggestion whose text is no whole number offers nothing: it shows the dismissed line, and the
// fault is reported once.
TEST_F(InteractiveMessageTest, AnUnreadableNumberShowsTheDismissedLineAndIsReportedOnce) {
    task_ = taskDue(zyn::LocalDate(2026, 12, 1));
    row("3 days");
    EXPECT_TRUE(vm_->dismissed());
    EXPECT_EQ(vm_->dismissalText(), std::nullopt);
    row("2.5");
    EXPECT_TRUE(vm_->dismissed());
    EXPECT_EQ(log_.filter("warning").size(), 1) << log_.join("\n").toStdString();
    EXPECT_EQ(log_.filter("warning").first(),
              "warning Due date change suggestion without a whole number of seconds: m1 [chat,due date suggestion,not a number]");
}

// "Change due date" sets today plus two days (whatever the card offers), the repetition kept, then
// records "setNewDueDate"; "Remove" clears the due, then records "removeDueDate"; the close button
// records "close".
TEST_F(InteractiveMessageTest, TheButtonsChangeTheDueThenRecordTheirAnswer) {
    const TaskRepetition weekly = WeeklyRepetition{};
    task_ = taskDue(zyn::LocalDate(2026, 12, 1), weekly);
    row("259200");
    log_.clear();
    kit::runPostedUntilDone(vm_->updateTaskDueDate("t1"));
    ASSERT_EQ(log_.size(), 3) << log_.join("\n").toStdString();
    EXPECT_EQ(log_[0], "task t1");
    EXPECT_TRUE(log_[1].startsWith("due t1 DueDate(due: TaskDue.date(date: 2027-01-01), repetition: ")) << log_[1].toStdString();
    EXPECT_FALSE(log_[1].endsWith("repetition: null)")) << log_[1].toStdString();
    EXPECT_EQ(log_[2], "dismiss t1 m1 setNewDueDate");

    log_.clear();
    kit::runPostedUntilDone(vm_->removeDueDate("t1"));
    EXPECT_EQ(log_, (QStringList{"due t1 none", "dismiss t1 m1 removeDueDate"}));
    log_.clear();
    kit::runPostedUntilDone(vm_->dismiss(DueDateChangeDismissReason::close));
    EXPECT_EQ(log_, (QStringList{"dismiss t1 m1 close"}));
}

// Disposed: no more rows are heard, nothing is told.
TEST_F(InteractiveMessageTest, ADisposedCardHearsNoMoreRows) {
    vm_->dispose();
    rows::Message message;
    message.uuid = "m1";
    message.content = "259200";
    rows_.add(message);
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
    EXPECT_EQ(told_, 0);
    EXPECT_TRUE(vm_->dismissed());
}

}  // namespace
}  // namespace quillane
