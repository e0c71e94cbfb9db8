// The members tab over its view model fed by subjects: the invite row first, the members in the
// model's order with "Invite sent" and the invited dimmed, no remove button for the signed-in
// user, and a removal that asks first.
#include "ui/quillane/ui/teams/team_members_list.h"

#include "kit/async/publish_subject.h"
#include "ui/quillane/database/testing/test_users.h"
#include "ui/quillane/ui/teams/tests/themed_test_window.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

class TeamMembersListTest : public ::testing::Test {
protected:
    QWidget window;
    kit::PublishSubject<std::vector<TeamMember>> members;
    kit::PublishSubject<std::optional<TeamModel>> team;
    QHash<QString, User> users;
    QStringList calls, asked;
    std::function<void()> confirm;
    std::shared_ptr<TeamMembersViewModel> model;
    TeamMembersList* list = nullptr;
    int invites = 0;

    void SetUp() override {
        testing::themeTestWindow(window, QSize(600, 400));
        for (const User& u : {testing::testUser("me", "Zoe", "Lind"), testing::testUser("bob", "Bob", "Stone"), testing::testUser("ann", "Ann", "Lée")})
            users.insert(u.id, u);
        TeamMembersViewModel::Services s;
        s.accountId = [] { return QStringLiteral("me"); };
        s.watchMembers = [this](QString) { return members.stream(); };
        s.watchTeamById = [this](QString) { return team.stream(); };
        s.getUserById = [this](QString id) -> QCoro::Task<std::optional<User>> {
            const auto it = users.constFind(id);
            if (it == users.constEnd()) co_return std::nullopt;
            co_return *it;
        };
        s.removeTeamMember = [this](QString teamId, QString id) -> QCoro::Task<> {
            calls << "remove " + teamId + " " + id;
            co_return;
        };
        model = std::make_shared<TeamMembersViewModel>(std::move(s));
        model->initialize({}, QStringLiteral("t1"));
        TeamMembersList::Services services;
        services.viewModel = model;
        services.onInvite = [this] { ++invites; };
        services.confirmRemove = [this](QWidget*, const TeamMemberDisplayModel& member, std::function<void()> onRemove) {
            asked << member.displayName;
            confirm = std::move(onRemove);
        };
        list = new TeamMembersList(std::move(services), &window);
        list->setGeometry(0, 0, 600, 400);
        window.show();
        members.add({{"bob", true}, {"ann", false}, {"me", true}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowRect("bob").has_value(); }));
    }
    void TearDown() override {
        delete list;
        model->dispose();
    }
};

TEST_F(TeamMembersListTest, RowsShowTheMembersAndOnlyOthersCanBeRemovedAfterAsking) {
    testing::shot(window, QStringLiteral("team-members"));
    // The rows stand in the model's order, under the invite row.
    std::vector<int> tops;
    for (const char* id : {"me", "ann", "bob"}) {
        const std::optional<QRect> row = list->rowRect(id);
        ASSERT_TRUE(row) << id;
        tops.push_back(row->top());
    }
    EXPECT_LT(list->inviteRow()->mapTo(list, QPoint()).y(), tops[0]);
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    struct Case {
        const char* id;
        bool removable, inviteSent;
        const char* name;
    } cases[] = {{"me", false, false, "Zoe Lind"}, {"ann", true, true, "Ann Lée"}, {"bob", true, false, "Bob Stone"}};
    // "Invite sent" is drawn at the row's end, left of the remove button: its pixels differ from
    // the background there only for the invited.
    const QImage grab = list->grab().toImage();
    const QColor background = grab.pixelColor(list->width() / 2, list->height() - 2);
    for (const Case& c : cases) {
        EXPECT_EQ(list->removeButtonRect(c.id).has_value(), c.removable) << c.id;
        EXPECT_EQ(list->shownName(c.id), QString::fromUtf8(c.name)) << c.id;
        const QRect row = *list->rowRect(c.id);
        bool inked = false;
        for (int x = row.right() - 32 - 8 - 60; x < row.right() - 32 - 8; ++x)
            for (int y = row.top() + 12; y < row.bottom() - 12; ++y) inked = inked || grab.pixelColor(x, y) != background;
        EXPECT_EQ(inked, c.inviteSent) << c.id;
    }

    // The invite row takes a click, Space and Enter.
    QTest::mouseClick(list->inviteRow(), Qt::LeftButton);
    list->inviteRow()->setFocus();
    QTest::keyClick(list->inviteRow(), Qt::Key_Space);
    QTest::keyClick(list->inviteRow(), Qt::Key_Return);
    EXPECT_EQ(invites, 3);

    // The press goes where a pointer at the button would land.
    const QPoint at = list->removeButtonRect("bob")->center();
    QWidget* under = list->childAt(at);
    ASSERT_TRUE(under);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(list, at));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, QStringList({"Bob Stone"}));
    EXPECT_TRUE(calls.isEmpty()) << "nothing is sent before the answer";
    ASSERT_TRUE(confirm);
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList({"remove t1 bob"}));
}

// The remove buttons stand in the Tab order after the invite row, the signed-in user's row
// skipped: Tab and Shift+Tab go from one to the next and out again, Enter asks about the one
// with the keyboard. Assistive technologies see each as a button named for its member, which
// follows the keyboard and asks when pressed.
TEST_F(TeamMembersListTest, TheRemoveButtonsTakeTheKeyboardAndAreSeenByAssistiveTechnologies) {
    QApplication::setActiveWindow(&window);
    QWidget* rows = list->findChild<QWidget*>(QStringLiteral("teamMemberRows"));
    ASSERT_TRUE(rows);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(rows);
    ASSERT_TRUE(access);
    const auto focusedButton = [&]() -> QString {
        if (QApplication::focusWidget() != rows) return QStringLiteral("(not the rows)");
        QAccessibleInterface* child = access->focusChild();
        return child ? child->text(QAccessible::Name) : QString();
    };
    list->inviteRow()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->inviteRow()->hasFocus(); }));
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers); };
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedButton(), "Remove Ann Lée") << "Zoe's own row has no button";
    testing::shot(window, QStringLiteral("team-members-keyboard"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedButton(), "Remove Bob Stone");
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, QStringList({"Bob Stone"}));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedButton(), "Remove Ann Lée");
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(list->inviteRow()->hasFocus()) << "Shift+Tab leaves the buttons";

    ASSERT_EQ(access->childCount(), 2);
    QAccessibleInterface* ann = access->child(0);
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->role(), QAccessible::Button);
    EXPECT_EQ(ann->text(QAccessible::Name), "Remove Ann Lée");
    EXPECT_EQ(ann->rect(), QRect(rows->mapToGlobal(list->removeButtonRect("ann")->topLeft() - rows->pos()), QSize(32, 32)));
    EXPECT_EQ(access->indexOfChild(ann), 0);
    EXPECT_EQ(access->child(0), ann) << "the same interface each time";
    ASSERT_TRUE(ann->actionInterface());
    ann->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(asked, QStringList({"Bob Stone", "Ann Lée"}));
    // Bob gone: one button left, Ann's.
    members.add({{"ann", false}, {"me", true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->rowRect("bob").has_value(); }));
    EXPECT_EQ(access->childCount(), 1);
    EXPECT_EQ(access->child(0), ann);
}

TEST(RemoveTeamMemberDialogTest, TheDialogNamesTheMemberAndItsActionsRun) {
    QStringList ran;
    std::unique_ptr<QWidget> card(makeRemoveTeamMemberDialog("Bob Stone", [&ran] { ran << "remove"; }, [&ran] { ran << "cancel"; }));
    auto* dialog = dynamic_cast<zyn::ModalDialog*>(card.get());
    ASSERT_TRUE(dialog);
    QStringList texts;
    for (const QLabel* label : card->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Remove Bob Stone from your team?")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Once you remove a member, they'll lose access to all lists, tasks, and content in this team."))
        << texts.join(" | ").toStdString();
    QTest::mouseClick(dialog->secondaryButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(ran, QStringList({"cancel", "remove"}));
}

}  // namespace
}  // namespace quillane
