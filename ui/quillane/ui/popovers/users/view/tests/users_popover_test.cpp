/*
 * Tests the assignee choice twice over: the view model alone, then the popover driven by row taps
 * and keys. UsersFixture stands in for the services with four people and a small search, and
 * writes every reported choice into `reports`. The popover tests run on a fake clock, so settle()
 * has to follow each action before its effect on the list or on the popover's visibility is read.
 */
#include "ui/quillane/ui/popovers/users/view/users_selection_popover.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/database/testing/test_users.h"
#include "ui/quillane/ui/popovers/tests/popover_test_window.h"
#include "ui/zyn_design/src/widgets/input_fields/legacy_input_field.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace quillane {
namespace {

User person(const QString& id, const QString& first, const QString& last = {}, UserStatus status = UserStatus::active) {
    return testing::testUser(id, first, last, status);
}

// The people: "me" is the signed-in user; the watch delivers them unsorted.
struct UsersFixture {
    // A behavior subject hands its current value to a new listener at once, so the model has its
    // users as soon as initialize() returns. The order here differs from the sorted one, so a
    // missing sort would show.
    kit::BehaviorSubject<std::vector<User>> all{std::vector<User>{
        person("zed", "Zed", "Last"), person("me", "Mia", "Self"), person("ann", "Ann", "Pending", UserStatus::pending),
        person("old", "Bob", "Gone", UserStatus::deleted)}};
    std::vector<QString> reports;

    // The watch captures the fixture, which therefore has to outlive every model made from these
    // services.
    UserSelectionViewModel::Services services() {
        UserSelectionViewModel::Services s;
        s.watchUsers = [this] { return all.stream(); };
        s.sortMeFirst = [](std::vector<User> users) {
            std::stable_sort(users.begin(), users.end(), [](const User& a, const User& b) {
                // True only when exactly one of the two is "me", which then goes first; otherwise
                // first names decide. Zed, Mia, Ann, Bob become Mia, Ann, Bob, Zed.
                if ((a.id == "me") != (b.id == "me")) return a.id == "me";
                return a.firstName < b.firstName;
            });
            return users;
        };
        s.searchUsers = [](QString term) { return search(std::move(term)); };
        return s;
    }
    // Finds Zed for a term starting with "z" in either case and nobody for other terms. The
    // exception for "fail" is kept in the task and comes out where the caller awaits it.
    static QCoro::Task<std::vector<User>> search(QString term) {
        if (term == "fail") throw kit::StateError(QStringLiteral("search failed"));
        std::vector<User> found;
        if (term.startsWith("z", Qt::CaseInsensitive)) found.push_back(person("zed", "Zed", "Last"));
        co_return found;
    }
    UserSelectionViewModel::SelectionCallback record() {
        return [this](const std::optional<User>& u) { reports.push_back(u ? u->id : QStringLiteral("nobody")); };
    }
};

// The search coroutine never suspends, so a detached search is complete by the next line and needs
// no event loop. "z" cuts the four people to one, and the failing search must leave that one.
TEST(UserSelectionViewModelTest, TheSignedInUserFirstThenTheOthersAndSearchesReplaceThem) {
    UsersFixture f;
    UserSelectionViewModel model(f.services());
    model.initialize(f.record(), QStringLiteral("zed"));
    QStringList ids;
    for (const User& u : model.allUsers()) ids << u.id;
    EXPECT_EQ(ids, (QStringList{"me", "ann", "old", "zed"}));
    kit::startDetached(model.searchUsers(QStringLiteral("z")));
    ASSERT_EQ(model.allUsers().size(), 1u);
    kit::startDetached(model.searchUsers(QStringLiteral("fail")));
    EXPECT_EQ(model.allUsers().size(), 1u) << "a failed search changes nothing";
    EXPECT_THROW(model.initialize(f.record(), std::nullopt), kit::StateError);
}

// Starting from "zed", choosing "zed" reports nobody, "me" reports "me", and the first clear
// reports nobody. The second clear finds nothing chosen and adds no report.
TEST(UserSelectionViewModelTest, ChoosingTheAssigneeAgainMeansNobody) {
    UsersFixture f;
    UserSelectionViewModel model(f.services());
    model.initialize(f.record(), QStringLiteral("zed"));
    model.onUserSelected(QStringLiteral("zed"));
    model.onUserSelected(QStringLiteral("me"));
    model.clearSelection();
    model.clearSelection();
    EXPECT_EQ(f.reports, (std::vector<QString>{"nobody", "me", "nobody"}));
}

// The member order matters: the clock scope is in place before the window is built, and the
// fixture is destroyed after the window, whose popovers hold callbacks into it.
class UsersPopoverTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    UsersFixture f;
    testing::PopoverTestWindow w{QSize(500, 600)};
    std::optional<QCoro::Task<>> task;

    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window)); }
    UsersSelectionPopover* open(std::optional<QString> selected) {
        UsersSelectionPopover::Props props;
        props.selectedUserId = std::move(selected);
        props.onSelectionChanged = f.record();
        // A fresh model for each opening, since initialize() throws when it is called twice on one
        // instance.
        props.makeViewModel = [this] { return std::make_shared<UserSelectionViewModel>(f.services()); };
        task.emplace(openUsersSelectionPopover(w.opener, std::move(props)));
        settle();
        return popover();
    }
    void settle() { testing::PopoverTestWindow::settle(clock); }
    UsersSelectionPopover* popover() const { return w.visible<UsersSelectionPopover>(); }
    QLineEdit* search() const { return testing::PopoverTestWindow::searchOf(popover()->selection()); }
    void grab(const QString& name) { w.grab(name, QRect(0, 0, 260, 320)); }
};

// Sorted, the rows are Mia (0), Ann, pending (1), Bob, deleted (2) and Zed, the current assignee
// (3).
TEST_F(UsersPopoverTest, PendingAndInactivePeopleShowButCannotBeChosen) {
    ASSERT_NE(open(QStringLiteral("zed")), nullptr);
    const auto& items = popover()->selection().model().items();
    ASSERT_EQ(items.size(), 4u);
    const auto value = [&](int i) { return std::get<zyn::PopoverItemValue>(items[std::size_t(i)]); };
    EXPECT_EQ(value(0).title, QStringLiteral("Mia Self"));
    EXPECT_EQ(value(1).trailing, QStringLiteral("Pending"));
    EXPECT_FALSE(value(1).enabled);
    EXPECT_FALSE(value(2).enabled);
    EXPECT_TRUE(value(3).isSelected);
    grab(QStringLiteral("assignee"));
    // A tap on a disabled row must neither report nor close, so the popover has to be still there
    // after settling.
    popover()->selection().model().tapRow(1);
    settle();
    EXPECT_TRUE(f.reports.empty());
    ASSERT_NE(popover(), nullptr);
    // The current assignee again: nobody, and the popover closes.
    popover()->selection().model().tapRow(3);
    settle();
    EXPECT_EQ(f.reports, std::vector<QString>{"nobody"});
    EXPECT_EQ(popover(), nullptr);
}

// Neither typed text starts with "z", so both searches come back empty and only the hint differs:
// one for a plain name, one for a whole address.
TEST_F(UsersPopoverTest, NobodyFoundHintsAtTheEmailAddress) {
    open(std::nullopt);
    const struct {
        const char* typed;
        const char* hint;
    } cases[] = {
        {"nobody", "We couldn't find this person. Try entering their email address."},
        {"new@example.com", "This person doesn't use Quillane yet. Invites will open soon!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Typed keys are added to the text already there, so the previous case has to be cleared
        // first.
        search()->clear();
        QTest::keyClicks(search(), QString::fromUtf8(c.typed));
        settle();
        EXPECT_EQ(popover()->selection().model().itemCount(), 0);
        EXPECT_EQ(popover()->selection().model().hint(), QString::fromUtf8(c.hint));
    }
    // The same popover then finds Zed: one row, and the hint from the empty searches is gone.
    search()->clear();
    QTest::keyClicks(search(), QStringLiteral("z"));
    settle();
    EXPECT_EQ(popover()->selection().model().itemCount(), 1);
    EXPECT_FALSE(popover()->selection().model().hint());
    // The list answered after typing comes without a highlight: Enter does nothing, Down then
    // Enter takes the first person.
    QTest::keyClick(search(), Qt::Key_Return);
    settle();
    // Had the new list kept a highlight, Return would already have reported "zed" here.
    EXPECT_TRUE(f.reports.empty());
    QTest::keyClick(search(), Qt::Key_Down);
    QTest::keyClick(search(), Qt::Key_Return);
    settle();
    EXPECT_EQ(f.reports, std::vector<QString>{"zed"});
}

}  // namespace
}  // namespace quillane
