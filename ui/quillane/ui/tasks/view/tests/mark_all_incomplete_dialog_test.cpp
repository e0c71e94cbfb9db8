/*
 * Opens the dialog in the fixture's window, answers it by key or mouse and compares the log of
 * callbacks. The dialog can be looked up as soon as show() returns its task, and the callback is
 * logged as soon as the key or click is handled. The closing itself takes time on the fake clock,
 * so the tests move it a second on before they expect the dialog gone or open the next.
 */
#include "ui/quillane/ui/tasks/view/mark_all_incomplete_dialog.h"

#include "ui/quillane/ui/common/dialogs/tests/confirmation_dialog_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace quillane {
namespace {

using MarkAllIncompleteTest = testing::ConfirmationDialogFixture;

// A dialog on its way out can still be among the window's children. One that ignores the mouse,
// itself or through a parent, is taken as closing and passed over; null means none is open.
MarkAllIncompleteDialog* shownDialog(QWidget& window) {
    for (MarkAllIncompleteDialog* d : window.findChildren<MarkAllIncompleteDialog*>()) {
        bool closing = false;
        for (const QWidget* w = d; w; w = w->parentWidget()) closing = closing || w->testAttribute(Qt::WA_TransparentForMouseEvents);
        if (!closing) return d;
    }
    return nullptr;
}

// Its texts and actions; Enter, Space and the primary action confirm, Escape and "Cancel"
// cancel, each once, after the dialog has closed.
TEST_F(MarkAllIncompleteTest, ConfirmsByItsPrimaryActionOrEnterAndCancelsByEscapeOrCancel) {
    QStringList texts;
    {
        // Declared before the task below, whose callbacks write into it by reference, so it
        // outlives them.
        QStringList calls;
        auto showing = MarkAllIncompleteDialog::show(&window, [&] { calls << "cancel"; }, [&] { calls << "confirm"; });
        MarkAllIncompleteDialog* d = shownDialog(window);
        ASSERT_NE(d, nullptr);
        for (const QLabel* label : d->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains("Mark all incomplete?")) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains("Just a heads up: This action cannot be undone.")) << texts.join(" | ").toStdString();
        EXPECT_EQ(d->confirmButton()->objectName(), MarkAllIncompleteDialog::kPrimaryKey);
        EXPECT_EQ(d->cancelButton()->objectName(), MarkAllIncompleteDialog::kSecondaryKey);
        // The dialog moves the focus to its primary button in a queued call, which needs this turn
        // of the event loop.
        QCoreApplication::processEvents();
        EXPECT_TRUE(d->confirmButton()->hasFocus()) << "the primary action has the keyboard";
        // Pictures are saved only when the variable names a folder; otherwise the loop stops at
        // its first pass.
        const QString folder = qEnvironmentVariable("QUILLANE_SHOTS");
        for (const bool dark : {false, true}) {
            if (folder.isEmpty()) break;
            zyn::QuillaneTheme::provide(&window, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light, zyn::Brightness::light));
            clock.elapse(std::chrono::milliseconds(500));
            QApplication::processEvents();
            window.grab().save(folder + (dark ? "/mark-all-incomplete-dark.png" : "/mark-all-incomplete-light.png"));
        }
        // Sent to the dialog itself, not to the focused button, so its own key handling is what
        // gets tested.
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_EQ(calls, QStringList{"cancel"}) << "Escape changes nothing";
        clock.elapse(std::chrono::seconds(1));
        EXPECT_EQ(shownDialog(window), nullptr);
    }
    // Each case gets a fresh dialog. The comparison is with the whole log, so a callback run
    // twice, or the other one run as well, fails the case.
    const struct {
        const char* name;
        std::function<void(MarkAllIncompleteDialog*)> act;
        QString expected;
    } cases[] = {
        {"Enter", [](MarkAllIncompleteDialog* d) { QTest::keyClick(d, Qt::Key_Return); }, "confirm"},
        {"Space", [](MarkAllIncompleteDialog* d) { QTest::keyClick(d, Qt::Key_Space); }, "confirm"},
        {"the primary action", [](MarkAllIncompleteDialog* d) { QTest::mouseClick(d->confirmButton(), Qt::LeftButton, {}, d->confirmButton()->rect().center()); }, "confirm"},
        {"Cancel", [](MarkAllIncompleteDialog* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton, {}, d->cancelButton()->rect().center()); }, "cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList calls;
        auto showing = MarkAllIncompleteDialog::show(&window, [&] { calls << "cancel"; }, [&] { calls << "confirm"; });
        MarkAllIncompleteDialog* d = shownDialog(window);
        ASSERT_NE(d, nullptr);
        c.act(d);
        EXPECT_EQ(calls, QStringList{c.expected});
        clock.elapse(std::chrono::seconds(1));
    }
}

}  // namespace
}  // namespace quillane
