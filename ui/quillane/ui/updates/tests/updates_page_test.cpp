/*
 * Drives the updates page as a real widget in a shown window and checks how a row reacts when its
 * entry or its task changes. The fixture wires the page's services to publish subjects: a test
 * pushes a list or a task, then calls settle() so that the event loop and the fake clock carry it
 * to the widgets. Rows, reply buttons and title strokes are then looked up in the widget tree and
 * their opacity and progress read. The tests move time by advancing the clock, so they can stop an
 * animation halfway.
 */
#include "ui/quillane/ui/updates/updates_page.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/widgets/transform_effect.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/animated_strike_through/animated_strikethrough.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace quillane {
namespace {

// The page in a window over subjects standing for the feed's watches; frames come from the fake
// clock.
struct FeedPage : ::testing::Test {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::PublishSubject<std::vector<UpdateModel>> updates;
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<std::vector<TeamModel>> teams;
    kit::PublishSubject<QSet<QString>> starred;
    kit::PublishSubject<std::optional<TaskItemModel>> task;
    // Declared after the clock and the subjects, so it is destroyed before them and takes the
    // page, its child, along while they still exist.
    QWidget window;
    UpdatesPage* page = nullptr;

    FeedPage() {
        UpdatesPage::Services s;
        UpdatesViewModel::Services& m = s.viewModel;
        m.watchUpdates = [this] { return updates.stream(); };
        m.watchUsers = [this] { return users.stream(); };
        m.watchTeams = [this] { return teams.stream(); };
        m.watchStarredDocumentIds = [this] { return starred.stream(); };
        m.watchTask = [this](QString) { return task.stream(); };
        m.watchDocument = [](QString) { return kit::PublishSubject<std::optional<Document>>().stream(); };
        const auto nothing = [](QString) -> QCoro::Task<> { co_return; };
        m.markRead = m.markUnread = m.markQuickActionDone = nothing;
        m.sendMessage = [](QString, QString) -> QCoro::Task<> { co_return; };
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.resize(800, 700);
        page = new UpdatesPage(std::move(s), &window);
        page->setGeometry(0, 0, 800, 700);
        window.show();
        User bob;
        bob.id = QStringLiteral("bob");
        bob.firstName = QStringLiteral("Bob");
        bob.serviceAccount = false;
        users.add({bob});
        teams.add({});
        starred.add({});
    }
    static UpdateModel assignment(const QString& id, bool done = false) {
        return UpdateModel{.id = id, .type = UpdateType(UpdateNewAssignment{QStringLiteral("t1"), QStringLiteral("bob")}),
                           .timestamp = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0), .quickActionDone = done};
    }
    // A completed task differs from an open one only in having a completedAt; the tests do not
    // depend on the moment it holds.
    static TaskItemModel taskItem(bool completed) {
        TaskItemModel t;
        t.id = QStringLiteral("t1");
        t.title = QStringLiteral("Water the plants");
        if (completed) t.completedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
        return t;
    }
    // Lets the page take the change in and lays it out over a few frames.
    void settle() {
        // Four frames of 16 ms make 64 ms, well short of the 250 ms reply fade, so a test can
        // still catch the fade midway. Pending events run before each advance, so queued work is
        // handled before the next frame.
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            clock.advance(16ms);
        }
    }
    QWidget* row(const QString& id) const { return page->findChild<QWidget*>(QStringLiteral("updateRow:") + id); }
    // Finds the reply button by its label. A button without a transform effect counts as fully
    // opaque and gives 1.0; -1 means the row has no such button, a value no real opacity can have.
    double cannedOpacity(const QWidget* row) const {
        for (auto* button : row->findChildren<zyn::ZynButton*>())
            if (button->props().label == QStringLiteral("On it 🚀")) {
                const auto* effect = qobject_cast<const kit::TransformEffect*>(button->graphicsEffect());
                return effect ? effect->opacity() : 1.0;
            }
        return -1;
    }
};

TEST_F(FeedPage, ARowChangesInPlaceSoItsReplyFadesAndItsTitleIsStruckByAStroke) {
    updates.add({assignment(QStringLiteral("u1"))});
    task.add(taskItem(false));
    settle();
    // Kept as a pointer so that later lookups can be compared with it: the same address proves
    // that the widget was updated and not rebuilt.
    QWidget* shown = row(QStringLiteral("u1"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(cannedOpacity(shown), 1.0);
    auto* strike = shown->findChild<zyn::AnimatedStrikethrough*>(QStringLiteral("updateTitleStrike"));
    ASSERT_NE(strike, nullptr);
    EXPECT_FALSE(strike->props().struck);

    // Sent: the same row, its reply fading out over 250 ms.
    updates.add({assignment(QStringLiteral("u1"), true)});
    settle();
    EXPECT_EQ(row(QStringLiteral("u1")), shown) << "the row is kept for its entry";
    const double midway = cannedOpacity(shown);
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 1.0);
    // With the 64 ms from settle() this makes 364 ms, past the end of the 250 ms fade.
    clock.advance(300ms);
    EXPECT_EQ(cannedOpacity(shown), 0.0);

    // Done: the stroke runs across the title.
    task.add(taskItem(true));
    settle();
    EXPECT_EQ(row(QStringLiteral("u1")), shown);
    ASSERT_TRUE(strike->props().struck);
    ASSERT_FALSE(strike->progress().empty());
    EXPECT_LT(strike->progress()[0], 1.0) << "drawn, not shown at once";
    // Steps frame by frame until the stroke is complete, but for 100 frames (1.6 s) at most, so a
    // stroke that stalls fails the check below instead of hanging the test.
    for (int i = 0; i < 100 && strike->progress()[0] < 1.0; ++i) clock.advance(16ms);
    EXPECT_GE(strike->progress()[0], 0.99);
}

TEST_F(FeedPage, ARowShownForADoneTaskIsStruckAtOnceAndAGoneEntryLeavesNoGap) {
    updates.add({assignment(QStringLiteral("u1"), true), assignment(QStringLiteral("u2"))});
    task.add(taskItem(true));
    settle();
    ASSERT_NE(row(QStringLiteral("u1")), nullptr);
    auto* strike = row(QStringLiteral("u1"))->findChild<zyn::AnimatedStrikethrough*>(QStringLiteral("updateTitleStrike"));
    ASSERT_NE(strike, nullptr);
    ASSERT_FALSE(strike->progress().empty());
    EXPECT_EQ(strike->progress()[0], 1.0);
    EXPECT_EQ(cannedOpacity(row(QStringLiteral("u1"))), 0.0) << "sent before it showed: hidden at once";
    // Taken in the page's coordinates, since a widget's own y is relative to its parent and would
    // not show where the row sits on the page.
    const int top = row(QStringLiteral("u1"))->mapTo(page, QPoint()).y();

    updates.add({assignment(QStringLiteral("u2"))});
    settle();
    EXPECT_EQ(row(QStringLiteral("u1")), nullptr);
    ASSERT_NE(row(QStringLiteral("u2")), nullptr);
    EXPECT_EQ(row(QStringLiteral("u2"))->mapTo(page, QPoint()).y(), top) << "the next entry moved up into its place";
}

}  // namespace
}  // namespace quillane
