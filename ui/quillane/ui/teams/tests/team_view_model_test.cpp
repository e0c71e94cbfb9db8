// The team view model over subjects for its watches and recorded calls for its actions: the page
// state's precedence around the server synchronisation, the paused rename, the draft's creation
// and the deletion's outcomes.
#include "ui/quillane/ui/teams/team_view_model.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/async/random.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/ui/teams/team_name_saver.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// Runs the team view model on a fake clock, with subjects for what it watches and recorded text
// for what it does. A test opens the model on team t1 or starts it as a draft, adds values to the
// subjects, and then compares the getters, calls, snackbars and warnings. Synchronisation,
// creation and deletion can be held or made to fail through syncing, createOutcome and
// deleteOutcome. The rename saver belongs to the fixture and not to the model, so a rename can be
// followed past the model's end. The helper here builds the stored team, authored by me unless
// told otherwise.
TeamModel team(const QString& name, const QString& author = QStringLiteral("me")) {
    TeamModel t;
    t.id = QStringLiteral("t1");
    t.authorId = author;
    t.name = name;
    return t;
}

// Whether the task ends with a std::runtime_error (QCoro's waitFor does not pass one on).
QCoro::Task<bool> endsWithRuntimeError(QCoro::Task<> task) {
    try {
        // The exception kept in the task is thrown again by this co_await, inside the try; that is
        // what makes it visible as a plain bool.
        co_await std::move(task);
    } catch (const std::runtime_error&) {
        co_return true;
    }
    co_return false;
}

// Draws the same index every time: `value` modulo the bound.
struct FixedRandom final : kit::Random {
    // With 1 and three avatars the index is 1 modulo 3, so the second one, a1, is drawn.
    std::uint64_t value = 0;
    std::uint64_t nextUint64() override { return value; }
};

// Members are destroyed in reverse order: the model goes first, then the saver, and the clock with
// its scope last, so nothing that may hold a timer outlives the clock.
class TeamViewModelTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Installs the fake clock for the whole test. Time moves just when a test calls elapse, which
    // makes the 500 ms pause exact.
    kit::ClockScope clockScope{clock, clock};
    kit::PublishSubject<bool> member;
    kit::PublishSubject<std::vector<PredefinedAvatarImage>> avatars;
    kit::PublishSubject<std::optional<TeamModel>> teamRow;
    kit::PublishSubject<Attachment> avatar;
    kit::PublishSubject<std::optional<CoverImage>> cover;
    kit::PublishSubject<QSet<QString>> hidden;
    kit::PublishSubject<std::vector<ShareableDocumentModel>> documents;
    // The synchronisation's outcome, given by the test (none yet: it runs).
    std::shared_ptr<kit::Completer<void>> syncing;
    // Counts started synchronisations, finished or not.
    int syncs = 0;
    QStringList calls, snackbars, warnings;
    // Left empty, these two let the deletion and the creation succeed at once; a test sets them to
    // throw or to wait.
    std::function<QCoro::Task<>(QString)> deleteOutcome;
    std::function<QCoro::Task<QString>()> createOutcome;
    // Shared with the model through the services, so it stays alive and keeps a waiting rename
    // when the model is destroyed.
    std::shared_ptr<TeamNameSaver> saver = std::make_shared<TeamNameSaver>();
    std::unique_ptr<TeamViewModel> model;

    TeamViewModel::Services services() {
        TeamViewModel::Services s;
        s.accountId = [] { return QStringLiteral("me"); };
        s.watchIsUserTeamMember = [this](QString) { return member.stream(); };
        s.watchPredefinedAvatarImages = [this] { return avatars.stream(); };
        s.watchTeamById = [this](QString) { return teamRow.stream(); };
        s.watchTeamAvatar = [this](QString) { return avatar.stream(); };
        s.watchCoverImage = [this](QString) { return cover.stream(); };
        s.watchDisabledSpaces = [this] { return hidden.stream(); };
        s.watchDocumentsOwnedByTeam = [this](QString) { return documents.stream(); };
        s.syncTeamsWithServer = [this]() -> QCoro::Task<> {
            ++syncs;
            // Each synchronisation gets its own completer, so a retry after a failure can be ended
            // separately.
            syncing = std::make_shared<kit::Completer<void>>();
            // The coroutine keeps its own reference, because a test may reset or replace syncing
            // while this one is still suspended on the future.
            auto held = syncing;
            co_await held->future();
        };
        s.changeTeamName = [this](QString id, QString name) -> QCoro::Task<> {
            calls << "rename " + id + " " + name;
            co_return;
        };
        s.createTeam = [this](QString id, QString name, QString avatarId, QString coverId, QStringList members) -> QCoro::Task<QString> {
            // Recorded before the outcome is awaited, so a creation that fails or is still running
            // also appears in calls.
            calls << QStringLiteral("create %1 %2 %3 %4 %5").arg(id, name, avatarId, coverId, members.join(','));
            if (createOutcome) co_return co_await createOutcome();
            co_return id;
        };
        s.deleteTeam = [this](QString id) -> QCoro::Task<> {
            calls << "delete " + id;
            // An error thrown by the outcome passes through to the view model as if the server
            // call had raised it.
            if (deleteOutcome) co_await deleteOutcome(id);
        };
        s.createNewDocument = [this](DocumentOwner owner) -> QCoro::Task<QString> {
            calls << "new list " + owner.owner().id;
            co_return QStringLiteral("l1");
        };
        // The fingerprint parts are joined with slashes behind the message, so one string
        // comparison covers both.
        s.logWarning = [this](QString message, QStringList fingerprint) { warnings << message + " " + fingerprint.join('/'); };
        s.logException = [this](std::exception_ptr) { calls << "reported"; };
        s.nameSaver = saver;
        return s;
    }
    // Turns a snackbar into one line of text, for example "error: Failed to create new team (4000
    // ms, bottom left)". Type, message, duration and placement are thus compared together, and
    // another placement leaves out the last part.
    TeamViewModel::ShowSnackbar show() {
        return [this](zyn::SnackbarType type, const QString& message, std::chrono::milliseconds duration, zyn::SnackbarPlacement placement) {
            const char* kind = type == zyn::SnackbarType::error ? "error" : type == zyn::SnackbarType::success ? "success" : "neutral";
            snackbars << QStringLiteral("%1: %2 (%3 ms%4)")
                             .arg(kind, message)
                             .arg(duration.count())
                             .arg(placement == zyn::SnackbarPlacement::bottomLeft ? ", bottom left" : "");
        };
    }
    // Not part of a SetUp, because the draft tests start the model through initializeDraft
    // instead. Values must be added after this call, once the watches listen.
    void open() {
        model = std::make_unique<TeamViewModel>(services());
        model->initialize(show(), QStringLiteral("t1"));
    }
    void TearDown() override {
        // Some tests reset the model themselves, hence the check.
        if (model) model->dispose();
    }
};

// The page state from the watched values, before and after the one synchronisation; a missing
// team or membership starts it, and a failed one keeps "loading" and may run again.
TEST_F(TeamViewModelTest, TheStateFollowsItsPrecedenceAroundTheSynchronisation) {
    enum class Sync { none, succeeds, fails };
    struct Case {
        const char* what;
        // No value means that the subject stays silent in this case; false means that it reports
        // the team or the membership as missing, or the space as not hidden.
        std::optional<bool> teamExists, isMember, spaceHidden;
        Sync sync;
        // After a successful synchronisation a missing team wins over a missing membership, and
        // that wins over a hidden space. Before it, missing values are not yet believed: the page
        // shows loading, or spaceDisabled if the space is hidden.
        TeamState expected;
        // How many synchronisations the added values start. Where both the team and the membership
        // are missing it is still 1, as the second finds the first one running.
        int syncs;
    } cases[] = {
        {"nothing known yet", std::nullopt, std::nullopt, std::nullopt, Sync::none, TeamState::loading, 0},
        {"all there", true, true, false, Sync::none, TeamState::ok, 0},
        {"missing team, before the synchronisation", false, true, false, Sync::none, TeamState::loading, 1},
        {"missing team, after it", false, true, false, Sync::succeeds, TeamState::teamNotFound, 1},
        {"missing team, the synchronisation failed", false, true, false, Sync::fails, TeamState::loading, 1},
        {"not a member with the space hidden, before", true, false, true, Sync::none, TeamState::spaceDisabled, 1},
        {"not a member with the space hidden, after", true, false, true, Sync::succeeds, TeamState::userNotMember, 1},
        {"missing team and not a member, after", false, false, false, Sync::succeeds, TeamState::teamNotFound, 1},
        {"the space hidden", true, true, true, Sync::none, TeamState::spaceDisabled, 0},
        {"the space hidden, the team not known yet", std::nullopt, true, true, Sync::none, TeamState::spaceDisabled, 0},
    };
    int failures = 0;
    // The synchronisation is started by a watched value and not awaited by the test, so its error
    // arrives at this hook.
    kit::ErrorHookScope errors([&failures](std::exception_ptr) { ++failures; });
    for (const Case& c : cases) {
        syncs = 0;
        failures = 0;
        // Drops the completer of the previous case, so that syncing is null again unless this case
        // starts a synchronisation.
        syncing.reset();
        open();
        if (c.teamExists) teamRow.add(*c.teamExists ? std::optional<TeamModel>(team("Acme")) : std::nullopt);
        if (c.isMember) member.add(*c.isMember);
        // The set for a space that is not hidden still holds another id, so the model has to look
        // for t1 and not just for a non-empty set.
        if (c.spaceHidden) hidden.add(*c.spaceHidden ? QSet<QString>{"t1"} : QSet<QString>{"other"});
        EXPECT_EQ(syncs, c.syncs) << c.what;
        if (c.sync == Sync::succeeds) syncing->complete();
        if (c.sync == Sync::fails) syncing->completeError(std::make_exception_ptr(std::runtime_error("offline")));
        EXPECT_EQ(model->teamState(), c.expected) << c.what;
        EXPECT_EQ(model->hasSyncedWithServer(), c.sync == Sync::succeeds) << c.what;
        EXPECT_EQ(failures, c.sync == Sync::fails ? 1 : 0) << "a failed synchronisation is reported: " << c.what;
        if (c.sync == Sync::fails) {
            // Another missing value tries again.
            teamRow.add(std::nullopt);
            // The failure cleared the way for a new attempt: the first missing team counted 1,
            // this one makes it 2.
            EXPECT_EQ(syncs, 2) << c.what;
        }
        if (c.sync == Sync::succeeds) {
            teamRow.add(std::nullopt);
            EXPECT_EQ(syncs, 1) << "one successful synchronisation per view model: " << c.what;
        }
        model->dispose();
        model.reset();
        // A case without an outcome, and the retry above, leave a synchronisation suspended.
        // Completing it after the reset lets the coroutine end and covers an answer that arrives
        // when the model is gone.
        if (syncing) syncing->complete();
    }
}

// Only the last text within 500 ms is sent, trimmed; blanks and the same name send nothing; a
// team value meanwhile keeps the typed name; a rename still waiting is sent after disposal.
TEST_F(TeamViewModelTest, ARenameWaitsForThePauseAndOutlivesThePage) {
    open();
    teamRow.add(team("Old"));
    EXPECT_EQ(model->name(), "Old");
    model->changeName(QStringLiteral("   "));
    // Trimmed, this equals the stored name, so no pause begins.
    model->changeName(QStringLiteral("Old "));
    EXPECT_EQ(model->name(), "Old");
    EXPECT_FALSE(saver->isPending("t1")) << "blanks and the same name start nothing";
    model->changeName(QStringLiteral("A"));
    clock.elapse(200ms);
    // Each change starts the pause again. The texts come at 0, 200 and 400 ms, so the rename is
    // due at 900 ms and neither "A" nor "Ac" is sent.
    model->changeName(QStringLiteral("Ac"));
    clock.elapse(200ms);
    model->changeName(QStringLiteral("Acme "));
    EXPECT_EQ(model->name(), "Acme");
    // The old name arrives while the rename waits, as it would when another field of the team
    // changes.
    teamRow.add(team("Old"));
    EXPECT_EQ(model->name(), "Acme") << "the stored name does not overwrite the typing";
    // This is 899 ms after the first text, one short of the end of the pause.
    clock.elapse(499ms);
    EXPECT_TRUE(calls.isEmpty());
    clock.elapse(1ms);
    EXPECT_EQ(calls, QStringList({"rename t1 Acme"}));
    teamRow.add(team("Acme"));
    EXPECT_EQ(model->name(), "Acme");

    model->changeName(QStringLiteral("Acme Inc"));
    model->dispose();
    // The model is destroyed with the rename pending; from here just the saver and the fake clock
    // can send it.
    model.reset();
    clock.elapse(500ms);
    EXPECT_EQ(calls, QStringList({"rename t1 Acme", "rename t1 Acme Inc"})) << "still sent after the page went";
}

TEST_F(TeamViewModelTest, ADraftCreatesTheTeamOnlyWhenEverythingIsThere) {
    FixedRandom random;
    random.value = 1;
    // Makes the avatar draw predictable for this test. The scope is declared after random, so it
    // ends before the generator it refers to.
    kit::RandomScope randomScope(random);
    const std::vector<PredefinedAvatarImage> builtIn = {{"a0", "u0"}, {"a1", "u1"}, {"a2", "u2"}};
    struct Case {
        const char* what;
        QString name;
        // Whether built-in avatars arrive, and whether a cover is chosen. Each failing case lacks
        // just one of the three requirements.
        bool avatars, cover;
        bool expected;
    } cases[] = {
        {"all there", "Acme", true, true, true},
        {"a blank name", "  ", true, true, false},
        {"no built-in avatar", "Acme", false, true, false},
        {"no cover", "Acme", true, false, false},
    };
    for (const Case& c : cases) {
        model = std::make_unique<TeamViewModel>(services());
        QStringList created;
        model->initializeDraft(QStringLiteral("t1"), [&created](const QString& id) { created << id; }, show());
        avatars.add(c.avatars ? builtIn : std::vector<PredefinedAvatarImage>{});
        model->changeName(c.name);
        if (c.cover) model->setDraftCoverImage(CoverImage{"c9", "https://covers/9.svg"});
        EXPECT_EQ(model->canCreateTeam(), c.expected) << c.what;
        // Only what createTeam itself does should count below.
        calls.clear();
        // Called even when creation is not allowed: the call must then end without reaching the
        // service, and the model stays a draft.
        QCoro::waitFor(model->createTeam());
        EXPECT_EQ(calls.size(), c.expected ? 1 : 0) << c.what;
        EXPECT_EQ(model->isDraft(), !c.expected) << c.what;
        EXPECT_EQ(created, c.expected ? QStringList({"t1"}) : QStringList()) << c.what;
        model->dispose();
    }
    // One of the four cases adds an empty avatar list, and that one alone warns.
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.value(0),
              "Retrieved empty list of predefined avatar images, team creation will be impossible team/predefined avatars/empty");

    // The avatar at the drawn index, the cover's attachment, the signed-in user alone; then the
    // team is watched.
    model = std::make_unique<TeamViewModel>(services());
    model->initializeDraft(QStringLiteral("t1"), {}, show());
    avatars.add(builtIn);
    model->changeName(QStringLiteral("Acme "));
    model->setDraftCoverImage(CoverImage{"c9", "https://covers/9.svg"});
    calls.clear();
    // Holds the creation open, so the state in the middle of it can be read before the id is
    // delivered.
    auto holdCreation = std::make_shared<kit::Completer<QString>>();
    createOutcome = [holdCreation]() { return holdCreation->future(); };
    // The task runs at once up to the held future, so the creation is already in flight on the
    // next line.
    auto creating = model->createTeam();
    EXPECT_FALSE(model->canCreateTeam()) << "not while a creation runs";
    holdCreation->complete(QStringLiteral("t1"));
    QCoro::waitFor(std::move(creating));
    // The name is trimmed, a1 is the drawn avatar, c9 the chosen cover, and me the one member.
    EXPECT_EQ(calls, QStringList({"create t1 Acme a1 c9 me"}));
    EXPECT_FALSE(model->isDraft());
    EXPECT_TRUE(teamRow.hasListener()) << "the new team is watched";
    model->dispose();
}

TEST_F(TeamViewModelTest, AFailedCreationKeepsTheDraftAndSaysSo) {
    model = std::make_unique<TeamViewModel>(services());
    model->initializeDraft(QStringLiteral("t1"), {}, show());
    // With a single avatar any draw gives index 0, so no fixed generator is needed here.
    avatars.add({{"a0", "u0"}});
    model->changeName(QStringLiteral("Acme"));
    model->setDraftCoverImage(CoverImage{"c9", "https://covers/9.svg"});
    // The co_return is never reached, but it makes the lambda a coroutine: the error is then
    // stored in the task and appears where the model awaits it, not at the call.
    createOutcome = []() -> QCoro::Task<QString> { throw std::runtime_error("refused"); co_return QString(); };
    QCoro::waitFor(model->createTeam());
    EXPECT_EQ(snackbars, QStringList({"error: Failed to create new team (4000 ms, bottom left)"}));
    // The error is both shown to the user and passed to the log.
    EXPECT_TRUE(calls.contains("reported"));
    EXPECT_TRUE(model->isDraft());
    EXPECT_EQ(model->name(), "Acme");
    EXPECT_EQ(model->draftCoverImage(), (CoverImage{"c9", "https://covers/9.svg"}));
    EXPECT_TRUE(model->canCreateTeam()) << "the creation flag is cleared";
}

// Deletion needs the tick and the author; the offline and rejected answers are told, the name
// captured before; any other error reaches the caller.
TEST_F(TeamViewModelTest, DeletionOutcomes) {
    enum class Outcome { deleted, offline, rejected, other };
    struct Case {
        const char* what;
        bool confirmed;
        QString author;
        Outcome outcome;
        QStringList calls, snackbars;
        // True just for the unexpected error; the offline and rejected answers end in a snackbar
        // and the task completes normally.
        bool throws;
    } cases[] = {
        {"without the tick", false, "me", Outcome::deleted, {}, {}, false},
        {"by a member who is not the author", true, "bob", Outcome::deleted, {}, {}, false},
        {"deleted", true, "me", Outcome::deleted, {"delete t1"}, {"success: You successfully deleted Acme (4000 ms, bottom left)"}, false},
        {"offline",
         true,
         "me",
         Outcome::offline,
         {"delete t1"},
         {"error: It seems you are offline. Please try again once you are online again. (4000 ms, bottom left)"},
         false},
        {"rejected", true, "me", Outcome::rejected, {"delete t1"}, {"error: Could not delete the team. Please try again. (4000 ms, bottom left)"}, false},
        {"another error", true, "me", Outcome::other, {"delete t1"}, {}, true},
    };
    for (const Case& c : cases) {
        calls.clear();
        snackbars.clear();
        open();
        teamRow.add(team("Acme", c.author));
        model->setDeletionConfirmed(c.confirmed);
        // Depends on the author and not on the tick: in the first case it is true although
        // deleteTeam then does nothing.
        EXPECT_EQ(model->canDeleteTeam(), c.author == "me") << c.what;
        // Copied so that the stored lambda does not depend on the loop variable.
        const Outcome outcome = c.outcome;
        deleteOutcome = [outcome, this](QString) -> QCoro::Task<> {
            // The name read while the deletion runs no longer matters.
            teamRow.add(std::nullopt);
            if (outcome == Outcome::offline) throw CannotReachServerException();
            if (outcome == Outcome::rejected) throw ServerRejectedEventException(403);
            if (outcome == Outcome::other) throw std::runtime_error("disk full");
            co_return;
        };
        // The wrapper turns the error into a bool, which an await through waitFor alone would not
        // show.
        const bool threw = QCoro::waitFor(endsWithRuntimeError(model->deleteTeam()));
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(snackbars, c.snackbars) << c.what;
        EXPECT_EQ(threw, c.throws) << c.what;
        model->dispose();
        model.reset();
        // The missing team added during the deletion starts a synchronisation in the model; it is
        // released here once the model is gone. The first two cases never reach the deletion, so
        // there syncing is null.
        if (syncing) syncing->complete();
    }
    // A draft deletes nothing.
    model = std::make_unique<TeamViewModel>(services());
    // Even with the tick set, a draft has no stored team to delete, so the service must not be
    // called.
    model->initializeDraft(QStringLiteral("t2"), {}, show());
    model->setDeletionConfirmed(true);
    calls.clear();
    QCoro::waitFor(model->deleteTeam());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(model->canDeleteTeam());
}

// The watched avatar, cover and lists notify only on a change; a new list is the team's; the
// disposal ends every watch.
TEST_F(TeamViewModelTest, WatchedValuesAndDisposal) {
    open();
    int notified = 0;
    // Seven values follow, two avatars, two covers and three sets of lists, and four of them
    // change something.
    model->addListener([&notified] { ++notified; });
    Attachment picture;
    picture.url = QStringLiteral("https://avatars/1.png");
    avatar.add(picture);
    avatar.add(picture);
    EXPECT_EQ(model->avatarImageUrl(), picture.url);
    cover.add(CoverImage{"c1", "https://covers/1.svg"});
    cover.add(CoverImage{"c1", "https://covers/1.svg"});
    EXPECT_EQ(model->coverImage(), (CoverImage{"c1", "https://covers/1.svg"}));
    // The first empty value still notifies, because it turns unknown lists into known ones; the
    // second changes nothing.
    documents.add({});
    documents.add({});
    EXPECT_FALSE(model->hasDocuments());
    ShareableDocumentModel list;
    list.id = QStringLiteral("l0");
    documents.add({list});
    EXPECT_TRUE(model->hasDocuments());
    EXPECT_EQ(notified, 4) << "avatar, cover, the first lists value, the first list";
    EXPECT_EQ(QCoro::waitFor(model->createNewDocument()), "l1");
    // The owner handed to the service carries the id of the open team.
    EXPECT_TRUE(calls.contains("new list t1"));

    model->dispose();
    for (bool listened : {member.hasListener(), avatars.hasListener(), teamRow.hasListener(), avatar.hasListener(), cover.hasListener(),
                          hidden.hasListener(), documents.hasListener()})
        EXPECT_FALSE(listened);
    model.reset();
}

}  // namespace
}  // namespace quillane
