/*
 * Runs ShareDocumentViewModel against Fakes: collaborators and the author, the parent document,
 * team avatars, debounced search, invitations, grants and link access. Tests feed rows, users,
 * teams and ids through subjects, and move time only by elapsing the fake clock, so a search runs
 * exactly when a test lets the typing pause end. Commands are judged by the calls the fakes
 * recorded and by the snackbars. State such as the link setting or the list of collaborators is
 * expected to change through the watches, not through the command that asked for it.
 */
#include "ui/quillane/ui/document/sharing/share_document_view_model.h"

#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/ui/document/sharing/tests/share_fakes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace quillane::share_testing {
namespace {

using namespace std::chrono_literals;

TEST(ShareDocumentViewModel, CollaboratorsAreKnownUsersThenTeamsOnceEachAndTheAuthorApart) {
    Fakes f;
    auto model = f.open();
    EXPECT_TRUE(model->subscriberItems().empty());
    EXPECT_EQ(model->authorItem(), nullptr) << "no author before the row";
    EXPECT_EQ(model->documentLink(), QString("https://app.example/lists/L"));
    EXPECT_EQ(model->shareLinkSetting(), ShareLinkSetting::collaboratorsOnly);

    f.rows["L"]->add(row("L", "Trip"));
    f.users.add({user("me", "Alice"), user("bob", "Bob"), user("gone", "Gone", UserStatus::deleted), user("pen", "Pen", UserStatus::pending)});
    f.teams.add({team("t1", "Design"), team("t2", "Ops")});
    // Traced through the model: bob stays, gone is deleted, unknown has no user, me stays, the
    // second bob is a repeat, and pen stays because a pending user still counts. Of the teams t2,
    // t9, t2 only one t2 is left, as t9 is not in the team list.
    f.userIds.add({"bob", "gone", "unknown", "me", "bob", "pen"});
    f.teamIds.add({"t2", "t9", "t2"});
    EXPECT_EQ(ids(model->subscriberItems()), (QStringList{"bob", "me", "pen", "t2"}))
        << "deleted and unknown ids are left out, repeats shown once, the author kept";
    ASSERT_NE(model->authorItem(), nullptr);
    EXPECT_EQ(model->authorItem()->name, QString("Alice"));
    // Position 1 is "me", the id the fake account answers with; position 0 is bob.
    EXPECT_TRUE(model->isCurrentUser(*model->subscriberItems()[1]));
    EXPECT_FALSE(model->isCurrentUser(*model->subscriberItems()[0]));
    // The id equals the user's on purpose, so only the kind of the item can tell them apart.
    EXPECT_FALSE(model->isCurrentUser(SearchTeam("me", "Team me", std::nullopt, 1))) << "a team is never the user";
    EXPECT_TRUE(model->isSubscribed(SearchTeam("t2", "Ops", std::nullopt, 3)));
    EXPECT_FALSE(model->isSubscribed(SearchUser("t2", "x", std::nullopt, "", UserStatus::active))) << "ids are per kind";

    f.users.add({user("me", "Alice")});
    // The id list was not sent again: bob and pen vanish because their users are gone from the
    // latest user list.
    EXPECT_EQ(ids(model->subscriberItems()), (QStringList{"me", "t2"})) << "users follow the watch";

    // The token alone turns link access on; it is appended to the list's address as a query
    // parameter.
    f.rows["L"]->add(row("L", "Trip", QStringLiteral("abcdefghijklmnopqrstuv==")));
    EXPECT_EQ(model->documentLink(), QString("https://app.example/lists/L?token=abcdefghijklmnopqrstuv=="));
    EXPECT_EQ(model->shareLinkSetting(), ShareLinkSetting::anyoneWithLink);
    EXPECT_EQ(toString(model->shareLinkSetting()), QString("ShareLinkSetting.anyoneWithLink"));
    // A missing row empties the title and takes the token away, whereas the space view model keeps
    // its last row in that case.
    f.rows["L"]->add(std::nullopt);
    EXPECT_EQ(model->documentTitle(), QString());
    EXPECT_EQ(model->documentLink(), QString("https://app.example/lists/L"));
    EXPECT_THROW(model->initialize("L", {}), std::logic_error);
}

TEST(ShareDocumentViewModel, TheParentFollowsTheLatestParentId) {
    Fakes f;
    auto model = f.open("S");
    f.parents["S"]->add(QStringLiteral("A"));
    // The subject for "A" exists only because the model began to watch that row when the parent id
    // arrived; without that watch the map entry would be null.
    f.rows["A"]->add(row("A", "First parent"));
    ASSERT_TRUE(model->parentDocument());
    EXPECT_EQ(model->parentDocument()->title, QString("First parent"));
    f.parents["S"]->add(QStringLiteral("B"));
    f.rows["B"]->add(row("B", "Second parent"));
    ASSERT_TRUE(model->parentDocument());
    EXPECT_EQ(model->parentDocument()->title, QString("Second parent")) << "the first parent's row watch never ends";
    // The test can still emit on the first parent's subject, which must not replace the title now
    // taken from B.
    f.rows["A"]->add(row("A", "First parent renamed"));
    EXPECT_EQ(model->parentDocument()->title, QString("Second parent")) << "the old parent no longer counts";
    // No parent id must also drop the parent already shown, not merely stop its watch.
    f.parents["S"]->add(std::nullopt);
    EXPECT_FALSE(model->parentDocument());
}

TEST(ShareDocumentViewModel, TeamAvatarsAreWatchedOncePerTeamAndDroppedWithIt) {
    Fakes f;
    auto model = f.open();
    int notifications = 0;
    model->addListener([&] { ++notifications; });
    f.teams.add({team("t1", "Design"), team("t2", "Ops")});
    // Only t1 is a collaborator, yet t2 is watched as well: watches follow the team list, not the
    // sharing.
    f.teamIds.add({"t1"});
    f.avatars["t1"]->add(QStringLiteral("https://img/t1.png"));
    ASSERT_EQ(model->subscriberItems().size(), 1u);
    EXPECT_EQ(model->subscriberItems()[0]->avatarUrl, std::optional<QString>("https://img/t1.png"));
    // Taken after the first address has arrived, so the comparison covers only the repeated one.
    const int before = notifications;
    f.avatars["t1"]->add(QStringLiteral("https://img/t1.png"));
    EXPECT_EQ(notifications, before) << "an equal address changes nothing";
    // t1 stays under a new name, t2 leaves and t3 joins, which covers keeping, cancelling and
    // starting a watch in one emission.
    f.teams.add({team("t1", "Design renamed"), team("t3", "New")});
    EXPECT_EQ(f.avatarWatches, (QStringList{"t1", "t2", "t3"})) << "a new team list restarts no existing watch";
    EXPECT_FALSE(f.avatars["t2"]->hasListener()) << "a team gone loses its watch";
    // Dispose has to release the id streams as well as the avatar watches; the fakes outlive the
    // model and would otherwise keep calling into it.
    model->dispose();
    EXPECT_FALSE(f.avatars["t1"]->hasListener());
    EXPECT_FALSE(f.userIds.hasListener());
}

TEST(ShareDocumentViewModel, SearchWaitsForTheTypingPauseSharedByThePopoversAndClearsBlanksAtOnce) {
    Fakes f;
    f.directory = {user("me", "Alice"), user("ann", "Anna"), user("hug", "Hugo")};
    auto model = f.open();
    // Both models get the same debouncer from the fakes, which the shared quiet period below
    // depends on.
    auto other = f.open("M");
    f.rows["L"]->add(row("L", "Trip"));
    f.teams.add({team("t1", "Annual Crème"), team("t2", "Ops")});
    model->search(QStringLiteral(" ann"));
    f.clock.elapse(60ms);
    // Typing restarts the pause of 100 ms. The first text came at 0 ms and this one at 60 ms, so
    // nothing may run at 159 ms, and the search starts at 160 ms.
    model->search(QStringLiteral("anna "));
    f.clock.elapse(99ms);
    EXPECT_TRUE(f.searched.isEmpty());
    f.clock.elapse(1ms);
    EXPECT_EQ(f.searched, QStringList{"anna"}) << "only the last text of the burst, trimmed";
    EXPECT_EQ(ids(model->searchResultItems()), QStringList{"ann"});

    model->search(QStringLiteral("an"));
    f.clock.elapse(50ms);
    // The "an" typed 50 ms earlier in the first popover is never searched: this text replaces it
    // in the shared debouncer, and 100 ms later only "ops" runs.
    other->search(QStringLiteral("ops"));
    f.clock.elapse(100ms);
    EXPECT_EQ(f.searched, (QStringList{"anna", "ops"})) << "one quiet period for every popover of the engine";

    model->search(QStringLiteral("CREME"));
    f.clock.elapse(100ms);
    EXPECT_EQ(ids(model->searchResultItems()), QStringList{"t1"}) << "teams match without case and accents";
    EXPECT_TRUE(model->subscriberItems().empty()) << "no collaborators while searching";

    // The directory does contain Alice, so the empty result comes from the model, which leaves the
    // author out.
    model->search(QStringLiteral("alice"));
    f.clock.elapse(100ms);
    EXPECT_TRUE(model->searchResultItems().empty()) << "the author is never offered";

    // No time passes before the next check: a blank text must clear the results without waiting
    // for the pause.
    model->search(QStringLiteral("   "));
    EXPECT_TRUE(model->searchResultItems().empty());
    EXPECT_EQ(model->searchQuery(), std::optional<QString>(QString()));
    f.clock.elapse(200ms);
    // The four are anna, ops, CREME and alice; the 200 ms above would have been enough for a
    // fifth.
    EXPECT_EQ(f.searched.size(), 4) << "blanks search nothing";
}

TEST(ShareDocumentViewModel, ASearchOvertakenByLaterTypingChangesNothing) {
    Fakes f;
    // A query listed here waits on its completer, which lets the test decide when the answer for
    // "a" arrives.
    f.slowSearches["a"] = std::make_shared<kit::Completer<std::vector<User>>>();
    auto model = f.open();
    model->search(QStringLiteral("a"));
    // Ends the pause, so the search for "a" is really under way and not just replaced in the
    // debouncer.
    f.clock.elapse(100ms);
    f.directory = {user("anna", "Anna")};
    model->search(QStringLiteral("anna"));
    f.clock.elapse(100ms);
    EXPECT_EQ(ids(model->searchResultItems()), QStringList{"anna"});
    // The late answer holds two users, so applying it by mistake would show up as "al" next to
    // "anna".
    f.slowSearches["a"]->complete(std::vector<User>{user("al", "Al"), user("anna", "Anna")});
    EXPECT_EQ(ids(model->searchResultItems()), QStringList{"anna"}) << "the slow search for \"a\" came last";
}

TEST(ShareDocumentViewModel, TheInvitationVerdictIsAskedOnlyWithoutResults) {
    Fakes f;
    // No first name contains the address searched first, so the verdict is asked for; the later
    // "bob" finds this user and must not cause a second check.
    f.directory = {user("bob", "Bob")};
    f.verdict = UserInviteCheckResult{QStringLiteral("Invite new@example.com to Quillane"), UserInviteCheckResultCode::ok};
    auto model = f.open();
    model->search(QStringLiteral("new@example.com"));
    f.clock.elapse(100ms);
    EXPECT_EQ(f.checkedEmails, QStringList{"new@example.com"});
    EXPECT_TRUE(model->canInviteToQuillane());
    model->search(QStringLiteral("bob"));
    f.clock.elapse(100ms);
    EXPECT_FALSE(model->userInviteCheckResult()) << "results clear the verdict";
    EXPECT_EQ(f.checkedEmails.size(), 1);
    f.verdict = UserInviteCheckResult{QStringLiteral("Already invited"), UserInviteCheckResultCode::alreadyInvited};
    model->search(QStringLiteral("old@example.com"));
    f.clock.elapse(100ms);
    ASSERT_TRUE(model->userInviteCheckResult());
    EXPECT_FALSE(model->canInviteToQuillane()) << "only an ok verdict offers the invitation";
    // Clearing the text removes the verdict at once, with no clock step in between.
    model->search(QString());
    EXPECT_FALSE(model->userInviteCheckResult());
}

TEST(ShareDocumentViewModel, GrantsAndRemovalsReportTheirOutcome) {
    // An exception_ptr only refers to its exception, so several cases can share one and the fakes
    // can rethrow it repeatedly.
    const auto offline = std::make_exception_ptr(CannotReachServerException());
    const auto rejected = std::make_exception_ptr(ServerRejectedEventException(422));
    struct Case {
        bool subscribed;
        std::exception_ptr failure;
        const char* message;
        ShareSnackbarType type;
    };
    const Case table[] = {
        {false, nullptr, "Trip has been shared with Bob", ShareSnackbarType::success},
        {false, offline, "It seems you are offline. Please try again once you are online again.", ShareSnackbarType::error},
        {false, rejected, "Could not share the list. Please try again.", ShareSnackbarType::error},
        {true, nullptr, "", ShareSnackbarType::neutral},
        {true, offline, "It seems you are offline. Please try again once you are online again.", ShareSnackbarType::error},
        {true, rejected, "Could not unshare the list. Please try again.", ShareSnackbarType::error},
    };
    for (const Case& c : table) {
        // New fakes for each case, so recorded calls and snackbars never carry over.
        Fakes f;
        f.shareFailure = c.failure;
        auto model = f.open();
        f.rows["L"]->add(row("L", "Trip"));
        f.users.add({user("bob", "Bob")});
        // The ids decide the direction of the toggle: with bob among them it removes, otherwise it
        // grants.
        if (c.subscribed) f.userIds.add({"bob"});
        model->onSubscriptionToggled(std::make_shared<SearchUser>("bob", "Bob", std::nullopt, "bob@example.com", UserStatus::active));
        // The fakes throw before they record, so a call is only expected in the list when no
        // failure is set.
        if (!c.failure) {
            EXPECT_EQ((c.subscribed ? f.unshared : f.shared).size(), 1u) << c.message;
        }
        if (QString(c.message).isEmpty()) {
            EXPECT_TRUE(f.snackbars.empty());
        } else {
            // Exactly one snackbar per outcome. A successful removal takes the branch above, where
            // the type in its table row is not compared.
            ASSERT_EQ(f.snackbars.size(), 1u) << c.message;
            EXPECT_EQ(f.snackbars[0].first, QString(c.message));
            EXPECT_EQ(f.snackbars[0].second, c.type);
        }
    }
}

TEST(ShareDocumentViewModel, GrantsResolveUnknownUsersAndTeamsGoByTheirId) {
    Fakes f;
    f.serverUsers = {user("far", "Far")};
    auto model = f.open();
    f.rows["L"]->add(row("L", "Trip"));
    // "far" is in no emitted user list, so the grant must look the user up by id first.
    model->onSubscriptionToggled(std::make_shared<SearchUser>("far", "Far", std::nullopt, "far@example.com", UserStatus::active));
    // The lookup finds nobody, so this toggle ends without a grant and without a message.
    model->onSubscriptionToggled(std::make_shared<SearchUser>("nobody", "Nobody", std::nullopt, "", UserStatus::active));
    // No team list was emitted in this test, so the grant can rely only on the id and name in the
    // item.
    model->onSubscriptionToggled(std::make_shared<SearchTeam>("t1", "Design", std::nullopt, 4));
    // From now on t1 counts as shared, which turns the same toggle into a removal.
    f.teamIds.add({"t1"});
    model->onSubscriptionToggled(std::make_shared<SearchTeam>("t1", "Design", std::nullopt, 4));
    EXPECT_EQ(f.shared, (std::vector<std::pair<QString, QString>>{{"user:far", "L"}, {"team:t1", "L"}}));
    EXPECT_EQ(f.unshared, (std::vector<std::pair<QString, QString>>{{"team:t1", "L"}}));
    ASSERT_EQ(f.snackbars.size(), 2u) << "nothing for a user nobody finds";
    EXPECT_EQ(f.snackbars[1].first, QString("Trip has been shared with Design"));
}

TEST(ShareDocumentViewModel, AnInvitationSharesWithTheNewUserAndEndsTheSearch) {
    struct Case {
        std::optional<QString> id;
        std::exception_ptr failure;
        const char* message;
        bool sharedWithNewUser;
    };
    // An invitation can end without an id and without an error; then nothing is shared and nothing
    // is said. An unexpected error gets a general message here, unlike a change of owner, which
    // passes it to the error hook.
    const Case table[] = {
        {QStringLiteral("new"), nullptr, "Quillane invite sent to new@example.com.", true},
        {std::nullopt, nullptr, "", false},
        {std::nullopt, std::make_exception_ptr(CannotReachServerException()),
         "It seems you are offline. Please try again once you are online again.", false},
        {std::nullopt, std::make_exception_ptr(std::runtime_error("boom")), "Could not send the invite. Please try again.", false},
    };
    for (const Case& c : table) {
        Fakes f;
        f.invitedId = c.id;
        f.inviteFailure = c.failure;
        // The invited id "new" is in no emitted user list, and this is where a lookup by id can
        // find it.
        f.serverUsers = {user("new", "New")};
        f.verdict = UserInviteCheckResult{QStringLiteral("Invite"), UserInviteCheckResultCode::ok};
        auto model = f.open();
        // The search puts a query and a verdict in place, so that the checks at the end have
        // something to see cleared.
        model->search(QStringLiteral("new@example.com"));
        f.clock.elapse(100ms);
        ASSERT_TRUE(model->canInviteToQuillane());
        auto done = model->inviteUser(QStringLiteral("new@example.com"));
        ASSERT_TRUE(done.isReady());
        EXPECT_EQ(f.invited, QStringList{"new@example.com"});
        EXPECT_EQ(!f.shared.empty(), c.sharedWithNewUser) << c.message;
        if (QString(c.message).isEmpty()) {
            EXPECT_TRUE(f.snackbars.empty());
        } else {
            // For the first case the count also shows that the grant following the invitation adds
            // no snackbar of its own.
            ASSERT_EQ(f.snackbars.size(), 1u) << c.message;
            EXPECT_EQ(f.snackbars[0].first, QString(c.message));
        }
        // The search ends after each of the four outcomes, failures included; the query becomes
        // absent, not merely blank as after typing spaces.
        EXPECT_FALSE(model->userInviteCheckResult());
        EXPECT_FALSE(model->searchQuery());
        EXPECT_TRUE(model->searchResultItems().empty());
    }
}

TEST(ShareDocumentViewModel, TheLinkSettingAsksTheServerAndFollowsTheRow) {
    Fakes f;
    auto model = f.open();
    f.rows["L"]->add(row("L", "Trip", QStringLiteral("tok")));
    // The row already has a token, so this setting equals the current one and must still be sent.
    model->changeShareLinkSetting(ShareLinkSetting::anyoneWithLink);
    EXPECT_EQ(model->shareLinkSetting(), ShareLinkSetting::anyoneWithLink);
    model->changeShareLinkSetting(ShareLinkSetting::collaboratorsOnly);
    EXPECT_EQ(model->shareLinkSetting(), ShareLinkSetting::anyoneWithLink) << "until the row comes back without its token";
    EXPECT_EQ(f.linkCalls, (QStringList{"enable:L", "disable:L"})) << "re-choosing link access makes a new token";
}

}  // namespace
}  // namespace quillane::share_testing
