// The members view model over subjects and recorded use cases: the members as shown and
// filtered, the lists mapped one after another, the debounced user search with its dropped stale
// answers and its address check, and the outcomes of inviting, removing and leaving.
#include "ui/quillane/ui/teams/team_members_view_model.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/database/testing/test_users.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// Shortens the common case to an id and a first name; the status defaults to active, so deleted
// and pending people stand out in the lists below.
User person(const QString& id, const QString& first, const QString& last = {}, UserStatus status = UserStatus::active) {
    return testing::testUser(id, first, last, status);
}

// The fakes capture this and read the fixture's fields when called. model is declared last and
// therefore destroyed first, while the subjects, tables and recorders it may still reach exist.
class TeamMembersViewModelTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Puts the fake clock in place for the whole test, so the search delay passes only through
    // clock.elapse. It is declared after clock because it refers to it and must be destroyed
    // before it.
    kit::ClockScope clockScope{clock, clock};
    kit::PublishSubject<std::vector<TeamMember>> members;
    kit::PublishSubject<std::optional<TeamModel>> team;
    QHash<QString, User> users;
    // Lookups of these ids wait for the test.
    QHash<QString, std::shared_ptr<kit::Completer<void>>> held;
    // Searches for these terms wait until the test completes them, which lets an older answer
    // arrive after a newer one.
    QHash<QString, std::shared_ptr<kit::Completer<void>>> heldSearches;
    // Answers to the address check; an address not listed gives nullopt.
    QHash<QString, std::optional<UserInviteCheckResult>> checks;
    // calls records what reached the use cases, in order; snackbars records what the user was
    // told.
    QStringList calls, snackbars;
    std::function<void(const QString&)> failWith;  // for invite, remove and leave
    // The account id that an invited address receives; the default answer new1 shows up again in
    // the team invitation that follows.
    std::function<std::optional<QString>(const QString&)> newAccount = [](const QString&) { return std::optional<QString>("new1"); };
    std::unique_ptr<TeamMembersViewModel> model;

    void SetUp() override {
        TeamMembersViewModel::Services s;
        s.accountId = [] { return QStringLiteral("me"); };
        s.watchMembers = [this](QString) { return members.stream(); };
        s.watchTeamById = [this](QString) { return team.stream(); };
        s.getUserById = [this](QString id) -> QCoro::Task<std::optional<User>> {
            // An id that isn't held gives a null pointer, and the lookup finishes without
            // suspending. That is why most tests can check the model right after members.add, with
            // no event loop run.
            if (auto wait = held.value(id)) co_await wait->future();
            const auto it = users.constFind(id);
            if (it == users.constEnd()) co_return std::nullopt;
            co_return *it;
        };
        s.searchUsers = [this](QString term) -> QCoro::Task<std::vector<User>> {
            // Recorded before any wait, so a held search still counts as sent.
            calls << "search " + term;
            if (auto wait = heldSearches.value(term)) co_await wait->future();
            std::vector<User> found;
            for (const User& u : users)
                if (u.firstName.contains(term, Qt::CaseInsensitive)) found.push_back(u);
            // QHash has no defined order; sorting by id makes the first result predictable.
            std::sort(found.begin(), found.end(), [](const User& a, const User& b) { return a.id < b.id; });
            co_return found;
        };
        s.checkEmailForInvitation = [this](QString email) -> QCoro::Task<std::optional<UserInviteCheckResult>> {
            calls << "check " + email;
            co_return checks.value(email);
        };
        s.inviteTeamMember = [this](QString teamId, QString id) -> QCoro::Task<> {
            // The call is recorded before failWith can throw, so a failed invitation still appears
            // in calls.
            calls << "invite " + teamId + " " + id;
            if (failWith) failWith("invite");
            co_return;
        };
        s.inviteUser = [this](QString email, InviteUserScope scope) -> QCoro::Task<std::optional<QString>> {
            calls << QStringLiteral("invite address %1 %2").arg(email, scope == InviteUserScope::team ? "team" : "list");
            // A throw here comes before newAccount is asked, so no account id comes back and no
            // team invitation can follow.
            if (failWith) failWith("address");
            co_return newAccount(email);
        };
        s.removeTeamMember = [this](QString teamId, QString id) -> QCoro::Task<> {
            calls << "remove " + teamId + " " + id;
            if (failWith) failWith("remove");
            co_return;
        };
        model = std::make_unique<TeamMembersViewModel>(std::move(s));
        // Runs before any test adds values: a publish subject doesn't replay, so a list added
        // earlier would be lost.
        model->initialize(
            [this](zyn::SnackbarType type, const QString& message, std::chrono::milliseconds duration, zyn::SnackbarPlacement placement) {
                // Checked for each snackbar a test causes, not just in the test about outcomes.
                EXPECT_EQ(duration, 4000ms);
                EXPECT_EQ(placement, zyn::SnackbarPlacement::bottomLeft);
                // Any type other than error is written as success.
                snackbars << QStringLiteral("%1: %2").arg(type == zyn::SnackbarType::error ? "error" : "success", message);
            },
            QStringLiteral("t1"));
    }
    void TearDown() override {
        // SetUp may have stopped before making the model, and TearDown still runs then.
        if (model) model->dispose();
    }
    // Writes each member as one string so that order, name and status are compared together, for
    // example "Ann Lée (invited)" or "Zoe (me)".
    QStringList shown(const std::vector<TeamMemberDisplayModel>& list) const {
        QStringList out;
        for (const auto& m : list) out << m.displayName + (m.isActiveMember ? "" : " (invited)") + (m.isCurrentUser ? " (me)" : "");
        return out;
    }
    // Covers the awkward cases at once: an id with no user (ghost), a deleted user, an active
    // membership of a pending user (pend), an invited user without a name (new), and two names
    // that differ only in case.
    void standardTeam() {
        for (const User& u : {person("me", "Zoe"), person("bob", "Bob"), person("bob2", "bob"), person("ann", "Ann", "Lée"),
                              person("gone", "Gone", "", UserStatus::deleted), person("pend", "Pat", "", UserStatus::pending),
                              person("new", "", "", UserStatus::pending)})
            users.insert(u.id, u);
        members.add({{"bob2", true}, {"ghost", true}, {"gone", true}, {"ann", false}, {"me", true}, {"bob", true}, {"pend", true}, {"new", false}});
        TeamModel t;
        t.id = "t1";
        t.name = "Acme";
        team.add(t);
    }
};

TEST_F(TeamMembersViewModelTest, MembersAreShownTheUserFirstThenByNameAndFiltered) {
    standardTeam();
    EXPECT_EQ(shown(model->members()), QStringList({"Zoe (me)", "Ann Lée (invited)", "Bob", "Pat (invited)", "bob", "new@example.com (invited)"}))
        << "unknown and deleted users dropped; capitals before small letters; a pending user is not active; an invited address nobody named shows as the address";
    // Eight memberships went in; ghost has no user and gone is deleted, which leaves six.
    EXPECT_EQ(model->memberCount(), 6);
    EXPECT_TRUE(model->isMember("ann"));
    EXPECT_FALSE(model->isMember("gone"));
    // Bob and bob are active besides the signed-in user, so the team isn't left without an active
    // member.
    EXPECT_TRUE(model->canLeaveTeam());
    EXPECT_EQ(model->teamName(), "Acme");
    struct Case {
        std::optional<QString> filter;
        QStringList expected;
    } cases[] = {
        {std::nullopt, {"Zoe (me)", "Ann Lée (invited)", "Bob", "Pat (invited)", "bob", "new@example.com (invited)"}},
        {QString(), {"Zoe (me)", "Ann Lée (invited)", "Bob", "Pat (invited)", "bob", "new@example.com (invited)"}},
        {"new@", {"new@example.com (invited)"}},
        {"ANN LEE", {"Ann Lée (invited)"}},
        {"bo", {"Bob", "bob"}},
        {"nobody", {}},
    };
    for (const Case& c : cases) {
        // The cases share one model, so each term has to replace the one before it. "ANN LEE"
        // finding "Ann Lée" shows that case and accents are ignored, and an empty term filters no
        // more than a missing one.
        model->setFilterTerm(c.filter);
        EXPECT_EQ(shown(model->filteredMembers()), c.expected) << c.filter.value_or("(none)").toStdString();
    }

    // Alone among invited members: no leaving.
    members.add({{"me", true}, {"ann", false}, {"bob", false}});
    // Ann and Bob are still members but merely invited, so they don't count as someone who stays
    // behind.
    EXPECT_FALSE(model->canLeaveTeam());
    calls.clear();
    // leaveTeam checks the rule itself and sends nothing, even when called without asking
    // canLeaveTeam first.
    QCoro::waitFor(model->leaveTeam());
    EXPECT_TRUE(calls.isEmpty());
}

// A list whose lookups are slow is mapped before the next one, which then wins.
TEST_F(TeamMembersViewModelTest, MemberListsAreMappedOneAfterAnotherInArrivalOrder) {
    users.insert("me", person("me", "Zoe"));
    users.insert("slow", person("slow", "Sam"));
    // Holding Sam's lookup blocks the first list. Were both lists mapped at once, the second would
    // finish first and then be overwritten by the older one with Zoe and Sam.
    held.insert("slow", std::make_shared<kit::Completer<void>>());
    members.add({{"me", true}, {"slow", true}});
    members.add({{"me", true}});
    EXPECT_TRUE(model->members().empty()) << "the first list still waits for its lookups";
    held["slow"]->complete();
    // The next list's turn comes through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(model->members()) == QStringList({"Zoe (me)"}); }))
        << "the newer list is the one shown: " << shown(model->members()).join(", ").toStdString();
}

TEST_F(TeamMembersViewModelTest, TheSearchRunsOnceForTheLastTermDropsStaleAnswersAndChecksAnAddress) {
    standardTeam();
    // Each new term restarts the 100 ms wait. "a" would be due at 100 ms but is replaced at 50,
    // and "an" is replaced at 100; "Zo" then runs at 200 ms, so nothing has been sent at 199.
    model->searchUsers("a");
    clock.elapse(50ms);
    model->searchUsers("an");
    clock.elapse(50ms);
    model->searchUsers("Zo");
    clock.elapse(99ms);
    EXPECT_TRUE(calls.isEmpty());
    clock.elapse(1ms);
    EXPECT_EQ(calls, QStringList({"search Zo", "check Zo"})) << "one search, for the last term; no result: the term is checked as an address";
    EXPECT_TRUE(model->userSearchResults().empty()) << "the signed-in user is never offered";

    calls.clear();
    model->searchUsers("b");
    clock.elapse(100ms);
    // "b" matches Bob and bob by first name, ignoring case; sorted by id, bob comes before bob2.
    ASSERT_EQ(model->userSearchResults().size(), 2u);
    EXPECT_EQ(model->userSearchResults()[0].id, "bob");
    EXPECT_EQ(calls, QStringList({"search b"})) << "results: no address check";

    // An answer for a term changed meanwhile is dropped.
    heldSearches.insert("Pa", std::make_shared<kit::Completer<void>>());
    model->searchUsers("Pa");
    clock.elapse(100ms);
    model->searchUsers("Ann");
    clock.elapse(100ms);
    ASSERT_EQ(model->userSearchResults().size(), 1u);
    // The held answer would bring Pat. The result has to stay Ann's, since the term has changed
    // since that search was sent.
    heldSearches["Pa"]->complete();
    ASSERT_EQ(model->userSearchResults().size(), 1u);
    EXPECT_EQ(model->userSearchResults()[0].id, "ann");
    EXPECT_EQ(model->searchTerm(), "Ann");

    // An address nobody has: the server's answer is the check result; an empty term clears.
    checks.insert("new@example.com", UserInviteCheckResult{"An invitation can be sent.", UserInviteCheckResultCode::ok});
    // No first name contains this text, so the search comes back empty and the address check
    // follows.
    model->searchUsers("new@example.com");
    clock.elapse(100ms);
    ASSERT_TRUE(model->inviteCheckResult().has_value());
    EXPECT_EQ(model->inviteCheckResult()->message, "An invitation can be sent.");
    calls.clear();
    // Clears both kinds of answer: the found users and the result of the address check left by the
    // step above.
    model->searchUsers(QString());
    clock.elapse(100ms);
    EXPECT_TRUE(calls.isEmpty()) << "an empty term asks nobody";
    EXPECT_TRUE(model->userSearchResults().empty());
    EXPECT_FALSE(model->inviteCheckResult().has_value());
}

// The fakes record calls without changing the member list, so each case starts from the same team
// and the order of the cases doesn't matter.
TEST_F(TeamMembersViewModelTest, InvitingRemovingAndLeavingTellTheirOutcome) {
    standardTeam();
    enum class Fail { none, offline, rejected };
    struct Case {
        const char* what;
        // Takes the model as a parameter so that the table can be built without capturing the
        // fixture.
        std::function<QCoro::Task<>(TeamMembersViewModel&)> act;
        Fail fail;
        // The exact calls show how far an action got: inviting an address takes two, and a failure
        // in the first leaves just that one. Leaving successfully expects no snackbar at all.
        QStringList calls, snackbars;
    } cases[] = {
        {"invite", [](TeamMembersViewModel& m) { return m.inviteUser("pend"); }, Fail::none, {"invite t1 pend"}, {"success: Invitation sent. Look at your team grow. 🥹"}},
        {"invite offline", [](TeamMembersViewModel& m) { return m.inviteUser("pend"); }, Fail::offline, {"invite t1 pend"},
         {"error: It seems you are offline. Please try again once you are online again."}},
        {"invite rejected", [](TeamMembersViewModel& m) { return m.inviteUser("pend"); }, Fail::rejected, {"invite t1 pend"},
         {"error: Could not invite the member to the team. Please try again."}},
        {"invite an address", [](TeamMembersViewModel& m) { return m.inviteNewUser("new@example.com"); }, Fail::none,
         {"invite address new@example.com team", "invite t1 new1"}, {"success: Invitation sent. Look at your team grow. 🥹"}},
        {"invite an address offline", [](TeamMembersViewModel& m) { return m.inviteNewUser("new@example.com"); }, Fail::offline,
         {"invite address new@example.com team"}, {"error: It seems you are offline. Please try again once you are online again."}},
        {"invite an address refused", [](TeamMembersViewModel& m) { return m.inviteNewUser("new@example.com"); }, Fail::rejected,
         {"invite address new@example.com team"}, {"error: Failed to invite new@example.com to your team"}},
        {"remove", [](TeamMembersViewModel& m) { return m.removeFromTeam("bob"); }, Fail::none, {"remove t1 bob"}, {"success: Bob has been removed from Acme"}},
        {"remove offline", [](TeamMembersViewModel& m) { return m.removeFromTeam("bob"); }, Fail::offline, {"remove t1 bob"},
         {"error: It seems you are offline. Please try again once you are online again."}},
        {"remove rejected", [](TeamMembersViewModel& m) { return m.removeFromTeam("bob"); }, Fail::rejected, {"remove t1 bob"},
         {"error: Could not remove the member from the team. Please try again."}},
        {"leave", [](TeamMembersViewModel& m) { return m.leaveTeam(); }, Fail::none, {"remove t1 me"}, {}},
        {"leave offline", [](TeamMembersViewModel& m) { return m.leaveTeam(); }, Fail::offline, {"remove t1 me"},
         {"error: It seems you are offline. Please try again once you are online again."}},
        {"leave rejected", [](TeamMembersViewModel& m) { return m.leaveTeam(); }, Fail::rejected, {"remove t1 me"}, {"error: Could not leave the team. Please try again."}},
    };
    for (const Case& c : cases) {
        calls.clear();
        snackbars.clear();
        const Fail fail = c.fail;
        // Replaced for each case; with Fail::none it throws nothing and the call goes through.
        failWith = [fail](const QString&) {
            if (fail == Fail::offline) throw CannotReachServerException();
            if (fail == Fail::rejected) throw ServerRejectedEventException(403);
        };
        QCoro::waitFor(c.act(*model));
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(snackbars, c.snackbars) << c.what;
    }
    // No account comes back for the address.
    failWith = nullptr;
    // failWith has to be cleared for this step: a rejected address gives the same kind of message,
    // so with the last case's failure still set the check would pass without the empty account id
    // being tried.
    newAccount = [](const QString&) { return std::optional<QString>(); };
    snackbars.clear();
    QCoro::waitFor(model->inviteNewUser("odd@example.com"));
    EXPECT_EQ(snackbars, QStringList({"error: Failed to invite odd@example.com to your team"}));
}

}  // namespace
}  // namespace quillane
