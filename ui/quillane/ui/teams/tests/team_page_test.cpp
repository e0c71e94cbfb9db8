// The team pages over view models fed by subjects: the route's parameter, the cover delegates of
// a team and of a draft, the page's views by the team's state, its first tab by the route, the
// search filtering the tab the user came from, the welcome modal's cover, and the draft's Create
// team.
#include "ui/quillane/ui/teams/team_page.h"

#include "kit/async/completer.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/async/publish_subject.h"
#include "kit/async/random.h"
#include "ui/quillane/database/testing/test_users.h"
#include "ui/quillane/design_system/components/images/cached_image.h"
#include "ui/quillane/ui/common/scaffolds/scaffolds.h"
#include "ui/quillane/ui/teams/team_cover_image_delegates.h"
#include "ui/quillane/ui/teams/team_members_view_model.h"
#include "ui/quillane/ui/teams/team_name_saver.h"
#include "ui/quillane/ui/teams/team_view_model.h"
#include "ui/quillane/ui/teams/tests/themed_test_window.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace team_page_tests {
namespace {

// A name has to match in full: "isDraft" gives the parameter, while "draft" gives nothing, just as
// an absent name does.
TEST(TeamPageParameterTest, TheRouteTableNamesGiveTheParameter) {
    const std::pair<std::optional<QString>, std::optional<TeamPageParameter>> cases[] = {
        {QStringLiteral("isDraft"), TeamPageParameter::isDraft},
        {QStringLiteral("isNewTeam"), TeamPageParameter::isNewTeam},
        {QStringLiteral("isNewMember"), TeamPageParameter::isNewMember},
        {QStringLiteral("isShowMembers"), TeamPageParameter::isShowMembers},
        {QStringLiteral("draft"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // The fallback "none" only labels a failure; the function itself receives the empty optional.
    for (const auto& [name, parameter] : cases) EXPECT_EQ(teamPageParameterOf(name), parameter) << name.value_or(QStringLiteral("none")).toStdString();
}

PredefinedCoverImage builtIn(int i, bool light) {
    return {QStringLiteral("cover%1").arg(i), light, QStringLiteral("https://covers/%1.png").arg(i)};
}

// The subject is captured by reference, so it has to outlive the returned model. The model comes
// back already initialized for dark brightness, which decides which built-in covers count as
// candidates in the delegate's test.
std::shared_ptr<CoverImageViewModel> coverModel(kit::PublishSubject<std::vector<PredefinedCoverImage>>& predefined) {
    CoverImageViewModel::Services s;
    s.watchPredefinedCoverImages = [&predefined] { return predefined.stream(); };
    // The callback is never called, so no dominant colour arrives in these tests.
    s.dominantColor = [](const QString&, std::function<void(std::optional<QColor>)>) {};
    auto model = std::make_shared<CoverImageViewModel>(std::move(s));
    model->initialize(zyn::Brightness::dark, QStringLiteral("/team/t1"), {});
    return model;
}

// The services a draft needs, with the account fixed to "me". Both arguments are captured by
// reference and have to outlive the view model built on them. The fixture starts from the same set
// and adds the streams of an existing team.
TeamViewModel::Services draftServices(kit::PublishSubject<std::vector<PredefinedAvatarImage>>& avatars, QStringList& calls) {
    TeamViewModel::Services s;
    s.accountId = [] { return QStringLiteral("me"); };
    s.watchPredefinedAvatarImages = [&avatars] { return avatars.stream(); };
    s.createTeam = [&calls](QString id, QString name, QString avatarId, QString coverId, QStringList members) -> QCoro::Task<QString> {
        // One line per creation, its parts joined by spaces and the members by commas, as in
        // "create t1 Acme av1 cover1 me". Tests compare this text, so a change of order or
        // separator here changes their expectations.
        calls << QStringList{"create", id, name, avatarId, coverId, members.join(',')}.join(' ');
        co_return id;
    };
    s.nameSaver = std::make_shared<TeamNameSaver>();
    return s;
}

// Fixed draws: `value` modulo the bound.
struct FixedRandom final : kit::Random {
    std::uint64_t value = 0;
    std::uint64_t nextUint64() override { return value; }
};

// The draft's cover: one value once built-in covers of its brightness exist, stored as the
// draft's; nothing for a draft that has one, or for a team that is no draft.
TEST(DraftTeamCoverImageDelegateTest, OneCoverOfTheBrightnessOnceTheyExist) {
    // expected is the whole sequence of values the stream gives, so an empty list means that it
    // ends without giving one.
    struct Case {
        const char* name;
        bool draft;
        bool hasCover;
        std::vector<std::optional<CoverImage>> expected;
    };
    // Has to equal what builtIn(3, false) carries, since the delegate's value is compared with it.
    const CoverImage second{QStringLiteral("cover3"), QStringLiteral("https://covers/3.png")};
    const CoverImage own{QStringLiteral("own"), QStringLiteral("https://own")};
    const Case cases[] = {
        {"a draft without a cover", true, false, {second}},
        {"a draft with its cover", true, true, {}},
        {"no draft", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedRandom random;
        // Two dark covers are offered below, and 1 modulo 2 is 1, the second of them.
        random.value = 1;
        // Declared after random, so it is destroyed first and does not outlast the generator it
        // refers to.
        kit::RandomScope scope(random);
        kit::PublishSubject<std::vector<PredefinedCoverImage>> predefined;
        kit::PublishSubject<std::vector<PredefinedAvatarImage>> avatars;
        QStringList calls;
        auto covers = coverModel(predefined);
        auto team = std::make_shared<TeamViewModel>(draftServices(avatars, calls));
        // The third case skips this call, and that alone makes its team no draft.
        if (c.draft) team->initializeDraft(QStringLiteral("t1"), {}, {});
        // Set before the delegate exists, so the cover is already there when the delegate is asked
        // for one.
        if (c.hasCover) team->setDraftCoverImage(own);
        DraftTeamCoverImageDelegate delegate(zyn::Brightness::dark, covers, team);
        // seen and done are declared before the subscription that writes to them, so they are
        // still alive when it is destroyed.
        std::vector<std::optional<CoverImage>> seen;
        bool done = false;
        kit::Subscription listening = delegate.watchCoverImage().listen([&](const std::optional<CoverImage>& cover) { seen.push_back(cover); }, {}, [&] { done = true; });
        // This holds in the other two cases as well: even where no value will come, the stream
        // does not end before the built-in covers are known.
        EXPECT_FALSE(done) << "it waits for the built-in covers";
        // Dark covers are those without the light mark: cover1 and cover3; the draw takes the second.
        predefined.add({builtIn(0, true), builtIn(1, false), builtIn(2, true), builtIn(3, false)});
        // The first list of covers ends the stream in every case, with or without a value.
        EXPECT_TRUE(done);
        EXPECT_EQ(seen, c.expected);
        // Giving the value is not enough: the delegate also has to store it in the team model. The
        // case with its own cover is left out because nothing is drawn there.
        if (c.draft && !c.hasCover) {
            EXPECT_EQ(team->draftCoverImage(), second);
        }
        // cover5 is dark and would qualify, so a delegate still listening would add a second value
        // here.
        predefined.add({builtIn(5, false)});
        EXPECT_EQ(seen, c.expected) << "one value only";
        team->dispose();
        covers->dispose();
    }
}

// The page under test sits on subjects that the tests feed by hand. The service callbacks capture
// this, so the page has to go before the subjects do. TearDown sees to that; left to the window,
// which is declared first and destroyed last, the page would outlive them.
class TeamPageTest : public ::testing::Test {
protected:
    QWidget window;
    kit::PublishSubject<bool> member;
    kit::PublishSubject<std::vector<PredefinedAvatarImage>> avatars;
    kit::PublishSubject<std::optional<TeamModel>> teamRow;
    kit::PublishSubject<QSet<QString>> hidden;
    kit::PublishSubject<std::vector<TeamMember>> members;
    kit::PublishSubject<std::optional<CoverImage>> cover;
    // The completer of the latest synchronisation; null until the page's view model asks for one.
    // Completing it lets that synchronisation finish.
    std::shared_ptr<kit::Completer<void>> syncing;
    QHash<QString, User> users;
    QStringList calls;
    // The model made last by the page's factory. The fixture shares ownership, so a test can read
    // the filtered members directly.
    std::shared_ptr<TeamMembersViewModel> membersModel;
    TeamPage* page = nullptr;
    // Read through a callback, so a test that wants history sets it before open().
    bool canGoBack = false;

    void SetUp() override {
        testing::themeTestWindow(window, QSize(700, 600));
        for (const User& u : {testing::testUser("me", "Zoe", "Lind"), testing::testUser("bob", "Bob", "Stone"), testing::testUser("ann", "Ann", "Lee")})
            users.insert(u.id, u);
    }
    // Deleting null is harmless, so a test that never opened a page passes here too.
    void TearDown() override { delete page; }

    TeamViewModel::Services teamServices() {
        TeamViewModel::Services s = draftServices(avatars, calls);
        s.watchIsUserTeamMember = [this](QString) { return member.stream(); };
        s.watchTeamById = [this](QString) { return teamRow.stream(); };
        s.watchDisabledSpaces = [this] { return hidden.stream(); };
        s.watchCoverImage = [this](QString) { return cover.stream(); };
        s.syncTeamsWithServer = [this]() -> QCoro::Task<> {
            syncing = std::make_shared<kit::Completer<void>>();
            // The coroutine holds its own reference while it waits. A second synchronisation would
            // replace syncing, and without this copy the completer being awaited could be
            // destroyed.
            auto held = syncing;
            co_await held->future();
        };
        return s;
    }
    // Builds the page for team t1 as a child of the window and shows it. No subject has given a
    // value at that point, so each test feeds its data after this call.
    void open(std::optional<TeamPageParameter> parameter) {
        TeamPage::Services s;
        s.viewModel = std::make_shared<TeamViewModel>(teamServices());
        // A factory and not a model: the page asks for one when the team's content shows and lets
        // it go when the team is hidden, as TheViewFollowsTheTeamsState checks.
        s.makeMembersViewModel = [this] {
            TeamMembersViewModel::Services m;
            m.accountId = [] { return QStringLiteral("me"); };
            m.watchMembers = [this](QString) { return members.stream(); };
            m.watchTeamById = [this](QString) { return teamRow.stream(); };
            m.getUserById = [this](QString id) -> QCoro::Task<std::optional<User>> {
                const auto it = users.constFind(id);
                // An id outside the three users of SetUp gives no user instead of failing.
                if (it == users.constEnd()) co_return std::nullopt;
                co_return *it;
            };
            membersModel = std::make_shared<TeamMembersViewModel>(std::move(m));
            return membersModel;
        };
        s.replace = [this](const QString& location) { calls << "replace " + location; };
        s.goBack = [this] { calls << "back"; };
        s.canGoBack = [this] { return canGoBack; };
        page = new TeamPage(QStringLiteral("t1"), parameter, std::move(s), &window);
        page->setGeometry(0, 0, 700, 600);
        window.show();
    }
    // The name of the state shown now, or an empty string when there is no state view, so a
    // comparison fails without dereferencing null.
    QString view() const { return page->stateView() ? page->stateView()->objectName() : QString(); }
    // Feeds the three answers that lead to the content: the team exists, the user belongs to it,
    // and no space is hidden. Call it after open().
    void granted() {
        teamRow.add(TeamModel{QStringLiteral("t1"), QStringLiteral("me"), QStringLiteral("Acme"), {}, {}, 3, std::nullopt});
        member.add(true);
        hidden.add({});
    }
};

// Nothing while the team is missing and the first synchronisation runs, then its error page;
// a hidden space hides it; shown again, the team's content.
TEST_F(TeamPageTest, TheViewFollowsTheTeamsState) {
    open(std::nullopt);
    EXPECT_EQ(view(), "teamLoading");
    // All three answers are in after these lines, and they say the team is missing. The loading
    // view stays because the synchronisation might still bring the team.
    teamRow.add(std::nullopt);
    member.add(false);
    hidden.add({});
    EXPECT_EQ(view(), "teamLoading") << "the synchronisation runs";
    ASSERT_TRUE(syncing);
    syncing->complete();
    // Gives the waiting coroutine and whatever follows it a chance to run before the view is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(view(), "teamNotFound");
    // The team turns up after the error page and replaces it. The last membership answer was
    // false, so the user gets no access yet.
    teamRow.add(TeamModel{QStringLiteral("t1"), QStringLiteral("bob"), QStringLiteral("Acme"), {}, {}, 2, std::nullopt});
    EXPECT_EQ(view(), "teamNoAccess");
    // Only the membership changes; the team row sent before still counts.
    member.add(true);
    EXPECT_EQ(view(), "teamContent");
    EXPECT_TRUE(page->membersViewModel()) << "the members are watched once the team shows";
    // The hidden set wins although the team exists and the user is a member.
    hidden.add({QStringLiteral("t1")});
    EXPECT_EQ(view(), "teamSpaceDisabled");
    EXPECT_FALSE(page->membersViewModel()) << "and no longer once it is hidden";
    // An empty set is enough to bring the content back: neither the row nor the membership is sent
    // again.
    hidden.add({});
    EXPECT_EQ(view(), "teamContent");
    testing::shot(window, QStringLiteral("team-page-unit"));
}

// The first tab by the route: the members after creating the team or when asked for, else the
// lists; the welcome modal only for an accepted invitation.
TEST_F(TeamPageTest, TheRouteChoosesTheFirstTab) {
    const std::pair<std::optional<TeamPageParameter>, TeamTabType> cases[] = {
        {std::nullopt, TeamTabType::sharedLists},
        {TeamPageParameter::isNewTeam, TeamTabType::members},
        {TeamPageParameter::isShowMembers, TeamTabType::members},
        {TeamPageParameter::isNewMember, TeamTabType::sharedLists},
    };
    for (const auto& [parameter, tab] : cases) {
        // The old page goes before the next one opens, and the pointer is cleared with it, so
        // TearDown cannot delete the same page twice.
        delete std::exchange(page, nullptr);
        open(parameter);
        granted();
        // In a failure message -1 stands for the route without a parameter.
        EXPECT_EQ(page->selectedTab(), tab) << int(parameter ? int(*parameter) : -1);
    }
}

// An accepted invitation's welcome modal: the blank band while the team has no cover, the
// team's cover as soon as it arrives, and again when it changes.
TEST_F(TeamPageTest, TheWelcomeShowsTheCoverOnceItArrives) {
    open(TeamPageParameter::isNewMember);
    granted();
    IntroductoryModal* modal = nullptr;
    // The modal opens later, so the event loop has to run while the test looks for it. The search
    // goes through the top-level widgets because the test does not assume which window holds the
    // modal, and it keeps the first match.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!modal) modal = top->findChild<IntroductoryModal*>(QStringLiteral("teamWelcomeModal"));
        return modal != nullptr;
    })) << "the welcome modal opens after the first frame";
    ASSERT_TRUE(modal->showsCover());
    // Looks the picture up afresh on every call, so the checks hold whether a new cover updates
    // the widget or replaces it.
    const auto shownCover = [&]() -> QWidget* { return modal->coverArea()->findChild<QWidget*>(QStringLiteral("teamWelcomeCover")); };
    EXPECT_FALSE(shownCover()) << "no picture without a cover";
    EXPECT_TRUE(modal->coverArea()->findChild<QWidget*>(QStringLiteral("teamWelcomeCoverBlank")));
    // The band keeps its height even with no picture in it.
    EXPECT_EQ(modal->coverArea()->height(), 86);
    cover.add(CoverImage{QStringLiteral("c1"), QStringLiteral("https://example.com/c1.png")});
    auto* picture = qobject_cast<RemoteImage*>(shownCover());
    ASSERT_TRUE(picture) << "the cover as soon as it arrives";
    EXPECT_EQ(picture->props().url, QStringLiteral("https://example.com/c1.png"));
    // A second cover while the modal is open: the modal has to go on listening after the first
    // one.
    cover.add(CoverImage{QStringLiteral("c2"), QStringLiteral("https://example.com/c2.png")});
    picture = qobject_cast<RemoteImage*>(shownCover());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->props().url, QStringLiteral("https://example.com/c2.png"));
    // Closed here, before TearDown deletes the page that opened it.
    zyn::closeModal(modal, true);
}

// Pressed with the pointer while the draft's name is being typed, Cancel goes back without
// creating anything (a press there is no tap outside the name), and Create team creates once.
TEST_F(TeamPageTest, TheDraftsButtonsAreNoTapOutsideTheName) {
    // Set before the page is built, so that Cancel has somewhere to go back to.
    canGoBack = true;
    open(TeamPageParameter::isDraft);
    // A widget gets keyboard focus only in the active window; without this the wait for hasFocus()
    // below could time out.
    QApplication::setActiveWindow(&window);
    // The avatar, the cover and the typed name together satisfy canCreateTeam(), so a creation set
    // off by Cancel would show up in calls.
    avatars.add({{QStringLiteral("av1"), QStringLiteral("https://av1")}});
    page->viewModel().setDraftCoverImage(CoverImage{QStringLiteral("cover1"), QStringLiteral("https://c1")});
    auto* field = page->findChild<kit::editor::AttributedTextField*>();
    ASSERT_TRUE(field);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("Acme"));
    ASSERT_TRUE(page->viewModel().canCreateTeam());
    // Sends a press and a release to the button's centre, then runs the pending events, so that
    // work started by the press has shown its effect before the checks.
    const auto pointerPress = [](QWidget* button) {
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
    };
    pointerPress(page->cancelButton());
    // The whole list is compared, so a creation or a route change beside "back" fails as well.
    EXPECT_EQ(calls, QStringList({"back"})) << "nothing created: " << calls.join('|').toStdString();
    // Emptied so that the count below covers the second press alone.
    calls.clear();
    pointerPress(page->createTeamButton());
    // The filter leaves out other entries, such as the route change that follows a creation, and
    // counts the creations alone.
    EXPECT_EQ(calls.filter(QStringLiteral("create ")).size(), 1) << calls.join('|').toStdString();
}

// From the members tab the search filters the members by name; leaving it shows them all.
TEST_F(TeamPageTest, TheSearchFiltersTheTabTheUserCameFrom) {
    // The route opens the members tab, which makes it the tab the search starts from and returns
    // to.
    open(TeamPageParameter::isShowMembers);
    granted();
    members.add({{QStringLiteral("me"), true}, {QStringLiteral("bob"), true}, {QStringLiteral("ann"), false}});
    // The members arrive as ids; their names come from getUserById, a coroutine, so events are run
    // before the names are relied on.
    QCoreApplication::processEvents();
    ASSERT_EQ(membersModel->filteredMembers().size(), 3u);
    ASSERT_TRUE(page->tabBar());
    const auto tiles = page->tabBar()->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    // The first tile is the search, as the next check confirms.
    QTest::mouseClick(tiles[0], Qt::LeftButton);
    ASSERT_EQ(page->selectedTab(), TeamTabType::search);
    ASSERT_TRUE(page->tabBar()->searchInput());
    // "bo" is found in "Bob Stone" but in neither "Zoe Lind" nor "Ann Lee", so one member is left.
    QTest::keyClicks(&page->tabBar()->searchInput()->field(), QStringLiteral("bo"));
    std::vector<QString> shown;
    for (const auto& m : membersModel->filteredMembers()) shown.push_back(m.displayName);
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("Bob Stone")});
    page->tabBar()->searchInput()->field().setFocus();
    // Escape is sent twice, and the tab and the filter are checked only after both presses.
    QTest::keyClick(&page->tabBar()->searchInput()->field(), Qt::Key_Escape);
    QTest::keyClick(&page->tabBar()->searchInput()->field(), Qt::Key_Escape);
    EXPECT_EQ(page->selectedTab(), TeamTabType::members);
    EXPECT_EQ(membersModel->filteredMembers().size(), 3u);
}

// The draft's Create team takes presses once the name is not blank and the built-in avatars and
// the draft's cover exist; Cancel only with somewhere to go back to. Created, the route shows
// the team on its members.
TEST_F(TeamPageTest, TheDraftCreatesOnceItHasANameAndACover) {
    open(TeamPageParameter::isDraft);
    EXPECT_EQ(view(), "draftTeamContent");
    auto* create = qobject_cast<zyn::ZynButton*>(page->createTeamButton());
    auto* cancel = qobject_cast<zyn::ZynButton*>(page->cancelButton());
    ASSERT_TRUE(create && cancel);
    // An empty onPressed is how a button refuses presses; canGoBack is still false here.
    EXPECT_FALSE(bool(cancel->props().onPressed)) << "no history to go back to";
    // The avatar and the cover come first, so that the name is the one condition left to test.
    avatars.add({{QStringLiteral("av1"), QStringLiteral("https://av1")}});
    page->viewModel().setDraftCoverImage(CoverImage{QStringLiteral("cover1"), QStringLiteral("https://c1")});
    page->viewModel().changeName(QStringLiteral("   "));
    EXPECT_FALSE(bool(create->props().onPressed)) << "a blank name creates nothing";
    // The spaces around the name allow the creation but are trimmed: the call recorded below has
    // "Acme".
    page->viewModel().changeName(QStringLiteral(" Acme "));
    ASSERT_TRUE(bool(create->props().onPressed));
    create->props().onPressed();
    QCoreApplication::processEvents();
    // t1 is the id the page was opened with, av1 the one avatar offered, cover1 the draft's cover,
    // and me the account, which becomes the first member.
    EXPECT_TRUE(calls.contains(QStringLiteral("create t1 Acme av1 cover1 me"))) << calls.join('|').toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral("replace /team/t1?promoted"))) << calls.join('|').toStdString();
    // The same page turns from draft to team once the created team's data arrives; it is not
    // opened again.
    granted();
    EXPECT_EQ(view(), "teamContent");
    // The members tab comes first here although the route said isDraft and not isNewTeam.
    EXPECT_EQ(page->selectedTab(), TeamTabType::members);
}

}  // namespace
}  // namespace team_page_tests
}  // namespace quillane
