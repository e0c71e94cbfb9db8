/*
 * Runs the confirmation dialog through its ways of answering and checks both the answer and
 * whether the kind becomes suppressed. A table of cases asks, finds the dialog, answers it by
 * mouse or key, and reads the result; the state left by the last case then feeds the checks on
 * suppression. The steps wait for nothing, since a QCoro task starts at once and the fixture's
 * services finish without suspending.
 */
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"

#include "ui/quillane/ui/common/dialogs/tests/confirmation_dialog_fixture.h"

#include "kit/async/fake_clock.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillane {
namespace {

using Type = DoNotShowAgainDialogType;

// Writes the answer through a reference, so `out` must outlive the task; the tests declare the
// optional first, which destroys it last.
QCoro::Task<> awaitAnswer(QCoro::Task<bool> asking, std::optional<bool>& out) { out = co_await std::move(asking); }

// By its return the dialog is up or the answer already set, as show ran as far as its first real
// wait.
QCoro::Task<> ask(QWidget* context, ConfirmationDialog::Services services, Type type, std::optional<bool>& out) {
    return awaitAnswer(ConfirmationDialog::show(context, std::move(services), "Delete", type, "Delete this task?",
                                                QString("Deleting this task will also delete its contents like tasks and attachments.")),
                       out);
}

class ConfirmationDialogTest : public testing::ConfirmationDialogFixture {
protected:
    kit::OverlayHost& host() { return kit::WindowContext::of(&window).overlay(); }
};

TEST_F(ConfirmationDialogTest, AnswersAndTheBoxSuppressesOnlyAConfirmedKind) {
    struct Case {
        const char* name;
        bool tick;
        std::function<void(ConfirmationDialog*)> answer;
        bool expected;
        bool suppresses;
    } cases[] = {
        {"the Confirm button", false, [](ConfirmationDialog* d) { QTest::mouseClick(d->confirmButton(), Qt::LeftButton); }, true, false},
        {"Enter", false, [](ConfirmationDialog* d) { QTest::keyClick(d, Qt::Key_Return); }, true, false},
        {"Space", false, [](ConfirmationDialog* d) { QTest::keyClick(d, Qt::Key_Space); }, true, false},
        {"Escape", false, [](ConfirmationDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false, false},
        {"ticked, then Cancel", true, [](ConfirmationDialog* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); }, false, false},
        {"a click beside the card", false, [this](ConfirmationDialog*) { QTest::mouseClick(host().topRoute(), Qt::LeftButton, {}, {10, 10}); },
         false, false},
        {"ticked, then Enter", true, [](ConfirmationDialog* d) { QTest::keyClick(d, Qt::Key_Enter); }, true, true},
    };
    // The ticked Enter case has to stay last: the set is cleared at the start of a round, so its
    // entry survives for the checks after the loop.
    for (const auto& c : cases) {
        suppressed.clear();
        std::optional<bool> result;
        auto task = ask(&window, services(), Type::deleteTaskConfirmation, result);
        ConfirmationDialog* d = shown();
        ASSERT_NE(d, nullptr) << c.name;
        // Either the dialog or something inside it may hold the focus.
        EXPECT_TRUE(d->hasFocus() || d->isAncestorOf(QApplication::focusWidget())) << c.name;
        if (c.tick) QTest::mouseClick(d->doNotShowAgainBox(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(d->doNotShowAgain(), c.tick) << c.name;
        c.answer(d);
        // Closing the modal resumes the awaiting coroutines within the answer itself, so the
        // result is there without waiting.
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(*result, c.expected) << c.name;
        EXPECT_EQ(!suppressed.empty(), c.suppresses) << c.name;
    }

    // Suppressed: true at once, no dialog; another kind still asks.
    ASSERT_EQ(suppressed, DialogSet{Type::deleteTaskConfirmation});
    std::optional<bool> again;
    auto task = ask(&window, services(), Type::deleteTaskConfirmation, again);
    EXPECT_EQ(again, std::optional<bool>(true));
    EXPECT_EQ(shown(), nullptr);
    std::optional<bool> other;
    auto otherTask = ask(&window, services(), Type::convertTaskConfirmation, other);
    ASSERT_NE(shown(), nullptr);
    EXPECT_FALSE(other.has_value());
    QTest::keyClick(shown(), Qt::Key_Escape);
    EXPECT_EQ(other, std::optional<bool>(false));
}

}  // namespace
}  // namespace quillane
