/*
 * Checks the wording of each question and which ones a ticked "do not show again" box silences.
 * awaitAnswer() copies a question's result into an optional, so a test can tell an open question
 * (no value) from one answered true or false. Answers are read right after the key press, while
 * the clock is moved a second on so that one dialog is gone before the next question.
 */
#include "ui/quillane/ui/tasks/view/task_confirmation_dialogs.h"

#include "ui/quillane/ui/common/dialogs/tests/confirmation_dialog_fixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace quillane {
namespace {

// The result is written through a reference when the question ends, so the optional has to outlive
// the returned task; the tests declare it first for that reason.
QCoro::Task<> awaitAnswer(QCoro::Task<bool> asking, std::optional<bool>& out) { out = co_await std::move(asking); }

using TaskConfirmationsTest = testing::ConfirmationDialogFixture;

// The deletions have a description and the conversions none, which is compared as an empty
// optional. Every case is then left by Escape, which must answer false and not leave the question
// open.
TEST_F(TaskConfirmationsTest, EachAsksWithItsTexts) {
    const struct {
        const char* name;
        std::function<QCoro::Task<bool>(ConfirmationDialog::Services)> ask;
        QString title;
        std::optional<QString> description;
        QString confirm;
    } cases[] = {
        {"one task", [this](auto s) { return TaskConfirmationDialogs::confirmDeleteTask(&window, std::move(s)); }, "Delete this task?",
         "Deleting this task will also delete its contents like tasks and attachments.", "Delete"},
        {"three tasks", [this](auto s) { return TaskConfirmationDialogs::confirmDeleteTasks(&window, std::move(s), 3); },
         "Delete these 3 tasks?", "Deleting them will also delete any of their contents like lists, tasks or attachments.", "Delete"},
        {"a conversion", [this](auto s) { return TaskConfirmationDialogs::confirmConvertTask(&window, std::move(s)); },
         "Contents in this task will be lost. Do you want to continue?", std::nullopt, "Continue"},
        {"a sublist's conversion", [this](auto s) { return TaskConfirmationDialogs::confirmConvertSublist(&window, std::move(s)); },
         "You'll lose the contents in this sublist if you continue", std::nullopt, "Continue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<bool> answer;
        auto task = awaitAnswer(c.ask(services()), answer);
        ConfirmationDialog* d = shown();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->props().title, c.title);
        EXPECT_EQ(d->props().description, c.description);
        EXPECT_EQ(d->props().confirmLabel, c.confirm);
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_EQ(answer, std::optional<bool>(false));
        clock.elapse(std::chrono::seconds(1));
    }
}

// Ticks the box and confirms a single deletion, then asks about two tasks: the answer must be true
// at once with no dialog shown, since both questions share one kind.
TEST_F(TaskConfirmationsTest, SwitchingOffTheOneTaskQuestionSwitchesOffTheSeveralTasksOne) {
    std::optional<bool> one;
    auto first = awaitAnswer(TaskConfirmationDialogs::confirmDeleteTask(&window, services()), one);
    ConfirmationDialog* d = shown();
    ASSERT_NE(d, nullptr);
    // A point just inside the box's top left corner. The tick alone answers nothing; the Return
    // after it does.
    QTest::mouseClick(d->doNotShowAgainBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(d, Qt::Key_Return);
    EXPECT_EQ(one, std::optional<bool>(true));
    clock.elapse(std::chrono::seconds(1));
    std::optional<bool> several;
    auto second = awaitAnswer(TaskConfirmationDialogs::confirmDeleteTasks(&window, services(), 2), several);
    EXPECT_EQ(several, std::optional<bool>(true));
    EXPECT_EQ(shown(), nullptr);
    // A conversion still asks.
    std::optional<bool> convert;
    auto third = awaitAnswer(TaskConfirmationDialogs::confirmConvertTask(&window, services()), convert);
    // The conversion has another kind, so the stored choice must not reach it.
    EXPECT_NE(shown(), nullptr);
    QTest::keyClick(shown(), Qt::Key_Escape);
    clock.elapse(std::chrono::seconds(1));
}

// The second question gets a services() of its own, yet the choice made in the first must still
// hold. Being switched off answers true, so the conversion goes ahead unasked.
TEST_F(TaskConfirmationsTest, ASublistConversionNotToBeAskedAgainIsConfirmedAtOnce) {
    std::optional<bool> first;
    auto asking = awaitAnswer(TaskConfirmationDialogs::confirmConvertSublist(&window, services()), first);
    ConfirmationDialog* d = shown();
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->doNotShowAgainBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(d, Qt::Key_Return);
    EXPECT_EQ(first, std::optional<bool>(true));
    clock.elapse(std::chrono::seconds(1));
    std::optional<bool> again;
    auto second = awaitAnswer(TaskConfirmationDialogs::confirmConvertSublist(&window, services()), again);
    EXPECT_EQ(again, std::optional<bool>(true));
    EXPECT_EQ(shown(), nullptr) << "no dialog the second time";
}

// Neither a dialog nor a stored choice comes into play: an empty context is answered false at
// once, so a deletion does not go ahead when its page has gone.
TEST_F(TaskConfirmationsTest, AGoneContextConfirmsNothing) {
    std::optional<bool> answer;
    auto task = awaitAnswer(TaskConfirmationDialogs::confirmDeleteTask(QPointer<QWidget>(), services()), answer);
    EXPECT_EQ(answer, std::optional<bool>(false));
}

}  // namespace
}  // namespace quillane
