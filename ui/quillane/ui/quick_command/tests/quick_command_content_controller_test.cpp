/*
 * Drives QuickCommandContentController without any widget: the tests call the callbacks a text
 * field would call, then read the controller's getters. The fixture's fake host answers searches
 * from two in-memory lists and records what it is asked, and its fake field logs each call as a
 * string. make() wires both with lambdas that capture the fixture. The fakes change no text and
 * send no callbacks, so a test plays the field's part itself and the order of its calls matters.
 * Creating a list is the one fake that suspends, until the test completes it.
 */
#include "ui/quillane/ui/quick_command/quick_command_content_controller.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"

#include <QCoreApplication>

#include "ui/quillane/ui/quick_command/tests/quick_command_samples.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// The arguments of one createTask call. The assignee arrives as an id, not as a User, and shortcut
// repeats the flag given to onShow.
struct Created {
    QString title;
    std::optional<QString> assigneeId;
    QStringList labels;
    std::optional<DueDate> dueDate;
    std::optional<ForegroundApp> linkedApp;
    bool shortcut;
};

// A fixed date, not the day after the real one. The tests hand it over as already recognised and
// compare it for equality, so the clock plays no part.
const DueDate tomorrow{TaskDue::date(zyn::LocalDate(2027, 1, 5)), std::nullopt};
const ForegroundApp gedit{"Gedit", "org.gnome.gedit", std::nullopt};

struct ContentFixture : ::testing::Test {
    // The names overlap on purpose: "Ann" matches Ann Lee and Anna Berg, "b" matches Anna Berg and
    // Bob Stone. Results keep this order, so index 1 of a search for "b" is Bob.
    std::vector<User> people{quickCommandPerson("ann", "Ann", "Lee"), quickCommandPerson("anna", "Anna", "Berg"), quickCommandPerson("bob", "Bob", "Stone")};
    QStringList existingLabels{"Errands", "Work"};
    std::vector<Created> created;
    QStringList fieldCalls;
    QStringList hostCalls;
    // Empty until createList runs, and replaced on each call, so complete() releases the latest
    // creation. Dereference it only after an Enter has started one.
    std::optional<kit::Completer<void>> listCreation;

    // With dialog false, createList and the openers stay unset, and the controller then leaves out
    // their action rows.
    std::unique_ptr<QuickCommandContentController> make(bool dialog, bool meetingFlag = false) {
        QuickCommandContentController::Host host;
        host.hasLabels = [this] { return !existingLabels.isEmpty(); };
        host.searchLabels = [this](const QString& term, const QStringList& selected) {
            QStringList found;
            // An empty term is contained in every label, so a bare "#" lists all that are not
            // chosen yet. The row for a new label is added by the controller, not here.
            for (const QString& l : existingLabels)
                if (!selected.contains(l) && l.contains(term, Qt::CaseInsensitive)) found << l;
            return found;
        };
        host.searchUsers = [this](const QString& term) {
            std::vector<User> found;
            // The term is trimmed, so "Ann " with its space still finds people, and whether the
            // space chooses somebody is left to the controller.
            for (const User& u : people)
                if (displayName(u).contains(term.trimmed(), Qt::CaseInsensitive)) found.push_back(u);
            return found;
        };
        host.createTask = [this](QString title, std::optional<QString> assignee, QStringList labels, std::optional<DueDate> due,
                                 std::optional<ForegroundApp> app, bool shortcut) {
            created.push_back({title, assignee, labels, due, app, shortcut});
        };
        host.dismiss = [this] { hostCalls << "dismiss"; };
        host.addBreadcrumb = [this](const QString& text) { hostCalls << text; };
        if (dialog) {
            // A QCoro task starts running at once, so the log entry and the fresh completer exist
            // as soon as the controller's call returns. It then stays suspended until the test
            // completes listCreation.
            host.createList = [this](QString text) -> QCoro::Task<> {
                hostCalls << "create list '" + text + "'";
                listCreation.emplace();
                co_await listCreation->future();
            };
            host.openTalk = [this] { hostCalls << "talk"; };
            host.openMeetingSummaries = [this] { hostCalls << "meetings"; };
            host.meetingSummariesFlag = meetingFlag;
        }
        // These calls are only logged. After "remove due phrase", for example, the test must send
        // the shortened text with onTextChanged itself.
        QuickCommandContentController::Field field;
        field.clearComposingToken = [this] { fieldCalls << "clear token"; };
        field.deleteComposingToken = [this] { fieldCalls << "delete token"; };
        field.removeComposingDueDate = [this] { fieldCalls << "remove due phrase"; };
        field.cancelDueDateComposing = [this] { fieldCalls << "cancel due"; };
        field.clear = [this] { fieldCalls << "clear"; };
        field.focusWithCaret = [this] { fieldCalls << "focus"; };
        return std::make_unique<QuickCommandContentController>(std::move(host), std::move(field));
    }
};

TEST_F(ContentFixture, APersonsFullNameAndASpaceChoosesThemAndASearchWithoutResultsEndsAtOnce) {
    auto c = make(false);
    c->onTokenStarted(u'@', "");
    EXPECT_EQ(c->selectionType(), TokenSelectionType::user);
    EXPECT_EQ(c->userResults().size(), 3u);
    c->onTokenChanged(u'@', "Ann");
    EXPECT_EQ(c->userResults().size(), 2u);
    c->onTokenChanged(u'@', "Ann ");
    EXPECT_FALSE(c->assignee()) << "two people match \"Ann\": nobody is chosen";
    c->onTokenChanged(u'@', "ann lee ");
    ASSERT_TRUE(c->assignee());
    EXPECT_EQ(c->assignee()->id, "ann");
    EXPECT_EQ(c->selectionType(), TokenSelectionType::none);
    // Comparing the whole list also shows that the earlier searches touched nothing in the field.
    EXPECT_EQ(fieldCalls, QStringList{"delete token"});

    c->onTokenStarted(u'@', "zed");
    EXPECT_EQ(c->selectionType(), TokenSelectionType::none);
    EXPECT_TRUE(c->searchTerm().isEmpty());
    EXPECT_EQ(fieldCalls.last(), "clear token") << "the typed \"@zed\" stays as plain text";

    // Down and Enter take the second person of a search.
    c->onTokenStarted(u'@', "b");
    c->moveDown();
    c->moveDown();
    EXPECT_EQ(c->highlightedIndex(), 1) << "Anna Berg and Bob Stone: the highlight stops at the last";
    EXPECT_TRUE(c->enter());
    EXPECT_EQ(c->assignee()->id, "bob");
    // Choosing puts the highlight back to 0, so the next Enter starts from the first row.
    EXPECT_EQ(c->highlightedIndex(), 0);
}

TEST_F(ContentFixture, ANewLabelIsOfferedFirstAndAChosenLabelIsNotOfferedAgain) {
    auto c = make(false);
    c->onTokenStarted(u'#', "");
    EXPECT_EQ(c->labelResults(), (QStringList{"Errands", "Work"}));
    EXPECT_FALSE(c->createNewLabel());
    c->onTokenChanged(u'#', "Err");
    EXPECT_TRUE(c->createNewLabel());
    // The new label takes index 0 and moves "Errands" to 1, hence the one Down before Tab.
    EXPECT_EQ(c->labelResults(), (QStringList{"Err", "Errands"}));
    c->moveDown();
    EXPECT_TRUE(c->tab());
    EXPECT_EQ(c->labels(), QStringList{"Errands"});
    EXPECT_EQ(c->selectionType(), TokenSelectionType::none);

    c->onTokenStarted(u'#', "Errands");
    EXPECT_FALSE(c->createNewLabel()) << "chosen already";
    EXPECT_TRUE(c->labelResults().isEmpty());
    EXPECT_EQ(c->selectionType(), TokenSelectionType::label) << "a label search without rows keeps the label mode";
    // The result says whether the key was used up. Enter has no row to take here and passes on,
    // while Tab is held back as long as a token is being typed.
    EXPECT_FALSE(c->enter());
    EXPECT_TRUE(c->tab()) << "a token is being typed: Tab is taken and does nothing";
    EXPECT_EQ(c->labels(), QStringList{"Errands"});

    // "home" matches no existing label, so the new-label row at index 0 is what Enter takes.
    c->onTokenChanged(u'#', "home");
    EXPECT_TRUE(c->enter());
    EXPECT_EQ(c->labels(), (QStringList{"Errands", "home"}));
    c->onTokenCancelled(u'#');
    EXPECT_FALSE(c->tab()) << "no token, nothing to take";
}

TEST_F(ContentFixture, ARecognisedDueDateIsOfferedWithdrawnByEscapeAndTakenByEnter) {
    auto c = make(false);
    // The event carries the linked app, whether the shortcut opened it, and an optional completer
    // for the end of the opening.
    c->onShow({std::nullopt, true, {}});
    c->onTextChanged("call mom tomorrow");
    c->onDueDateRecognised(tomorrow);
    EXPECT_EQ(c->selectionType(), TokenSelectionType::dueDate);
    EXPECT_TRUE(c->escape());
    EXPECT_EQ(fieldCalls.last(), "cancel due");
    // The fake field does not react to the cancel, so the test reports the withdrawn date itself.
    c->onDueDateRecognised(std::nullopt);
    EXPECT_EQ(c->selectionType(), TokenSelectionType::none);
    EXPECT_FALSE(c->escape()) << "nothing to withdraw: Escape goes on to the token handler and the dismiss action";

    c->onDueDateRecognised(tomorrow);
    EXPECT_TRUE(c->enter());
    EXPECT_EQ(c->dueDate(), tomorrow);
    EXPECT_EQ(fieldCalls.last(), "remove due phrase");
    EXPECT_EQ(c->selectionType(), TokenSelectionType::none);
    EXPECT_TRUE(created.empty());
    c->onTextChanged("  call mom  ");
    EXPECT_TRUE(c->enter());
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].title, "  call mom") << "leading space stays, trailing goes";
    EXPECT_EQ(created[0].dueDate, tomorrow);
    EXPECT_TRUE(created[0].shortcut);
    EXPECT_FALSE(c->dueDate()) << "the opening is closed";
    EXPECT_EQ(fieldCalls.last(), "clear");
}

TEST_F(ContentFixture, ABlankTitleCreatesNothingAndKeepsTheEntryOpen) {
    auto c = make(false);
    kit::Completer<void> opening;
    // The controller gets a copy of the completer that shares its state, so the test can watch the
    // opening through its own.
    c->onShow({std::nullopt, true, opening});
    c->onTextChanged("   ");
    // Enter counts as used although no task is made.
    EXPECT_TRUE(c->enter());
    EXPECT_TRUE(created.empty());
    EXPECT_FALSE(opening.isCompleted());
    EXPECT_FALSE(fieldCalls.contains("clear"));
}

TEST_F(ContentFixture, DownWalksTheActionRowsAndStopsAtTheLast) {
    // Meeting summaries need the flag as well as the opener: the third case sets the opener alone
    // and gets no such row.
    const struct {
        bool dialog;
        bool meetingFlag;
        bool linkedApp;
        std::vector<QuickCommandAction> rows;
    } cases[] = {
        {false, false, false, {QuickCommandAction::createTask}},
        {false, false, true, {QuickCommandAction::createTask, QuickCommandAction::removeLinkedApp}},
        {true, false, false, {QuickCommandAction::createTask, QuickCommandAction::createList, QuickCommandAction::talk}},
        {true, true, false,
         {QuickCommandAction::createTask, QuickCommandAction::createList, QuickCommandAction::talk, QuickCommandAction::meetingSummaries}},
    };
    for (const auto& k : cases) {
        auto c = make(k.dialog, k.meetingFlag);
        std::optional<ForegroundApp> app;
        if (k.linkedApp) app = gedit;
        c->onShow({app, false, {}});
        EXPECT_EQ(c->actions(), k.rows);
        // Two steps more than there are rows test both ends: with four rows, six Downs stop at 3
        // and six Ups at 0.
        for (std::size_t i = 0; i < k.rows.size() + 2; ++i) c->moveDown();
        EXPECT_EQ(c->highlightedIndex(), static_cast<int>(k.rows.size()) - 1);
        for (std::size_t i = 0; i < k.rows.size() + 2; ++i) c->moveUp();
        EXPECT_EQ(c->highlightedIndex(), 0);
    }
}

TEST_F(ContentFixture, TheLinkedAppIsTheSourceUntilRemovedAndTheIndexOutlivesTheOpening) {
    auto c = make(false);
    kit::Completer<void> first;
    c->onShow({gedit, true, first});
    EXPECT_EQ(hostCalls, QStringList{"quick command triggered while using org.gnome.gedit"});
    EXPECT_EQ(fieldCalls, QStringList{"focus"});
    // Index 1 is "remove linked app" here. Hiding drops the app and its row but leaves the index,
    // which the next opening inherits.
    c->moveDown();
    c->onHide();
    EXPECT_TRUE(first.isCompleted());
    EXPECT_FALSE(c->linkedApp());

    c->onShow({std::nullopt, true, {}});
    EXPECT_EQ(c->highlightedIndex(), 1) << "the highlighted index keeps its value";
    c->onTextChanged("buy milk");
    EXPECT_TRUE(c->enter());
    EXPECT_TRUE(created.empty()) << "no row at index 1: the first Enter only puts the highlight back";
    EXPECT_EQ(c->highlightedIndex(), 0);
    EXPECT_TRUE(c->enter());
    ASSERT_EQ(created.size(), 1u);
    EXPECT_FALSE(created[0].linkedApp);

    c->onShow({gedit, true, {}});
    c->onTextChanged("reply to Ann");
    // The highlight starts at 0 after the last creation, so one Down reaches the removal row.
    // Enter there drops the app and creates no task.
    c->moveDown();
    EXPECT_TRUE(c->enter());
    EXPECT_FALSE(c->linkedApp());
    EXPECT_EQ(c->highlightedIndex(), 0);
    EXPECT_EQ(c->actions(), std::vector<QuickCommandAction>{QuickCommandAction::createTask});
    // The removal held for the earlier opening alone: showing again with gedit links it anew.
    c->onShow({gedit, true, {}});
    c->onTextChanged("reply to Bob");
    EXPECT_TRUE(c->enter());
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1].linkedApp, gedit);
}

TEST_F(ContentFixture, ANewerOpeningFailsTheOlderOnesCompletionAndEscapeDismisses) {
    auto c = make(false);
    kit::Completer<void> first;
    kit::Completer<void> second;
    c->onShow({std::nullopt, true, first});
    c->onShow({std::nullopt, false, second});
    ASSERT_TRUE(first.isCompleted());
    // takeResult() rethrows the stored error, so the line after it runs only if the older opening
    // ended normally.
    try {
        first.takeResult();
        ADD_FAILURE() << "the first opening completed without failing";
    } catch (const kit::Exception& e) {
        EXPECT_EQ(e.message(), "New quick command opened before completion of this one.");
    }
    EXPECT_FALSE(second.isCompleted());
    EXPECT_FALSE(c->openedUsingShortcut());
    // The fake host merely logs the dismissal, so it is the controller that completes the opening.
    // No breadcrumb is logged, as neither opening had an app.
    c->dismiss();
    EXPECT_TRUE(second.isCompleted());
    EXPECT_NO_THROW(second.takeResult());
    EXPECT_EQ(hostCalls, QStringList{"dismiss"});
}

TEST_F(ContentFixture, ShowAndHideStreamsDriveTheOpenings) {
    auto c = make(false);
    kit::PublishSubject<ShowQuickCommandEvent> shows;
    kit::PublishSubject<HideQuickCommandEvent> hides;
    c->listen(shows.stream(), hides.stream());
    kit::Completer<void> opening;
    // The checks follow add() with no event processing between, so the event must reach the
    // controller synchronously.
    shows.add({gedit, true, opening});
    EXPECT_EQ(c->linkedApp(), gedit);
    hides.add(HideQuickCommandEvent::instance());
    EXPECT_TRUE(opening.isCompleted());
    EXPECT_FALSE(c->linkedApp());
    c->dispose();
    EXPECT_FALSE(shows.hasListener());
    EXPECT_FALSE(hides.hasListener());
}

TEST_F(ContentFixture, CreateListWaitsForTheListThenClosesUnlessTheContentIsGone) {
    auto c = make(true);
    c->onShow({std::nullopt, false, {}});
    c->onTextChanged("");
    // Index 1 is "create list" in the dialog's rows.
    c->moveDown();
    EXPECT_TRUE(c->enter());
    EXPECT_EQ(hostCalls, QStringList{"create list ''"}) << "no emptiness check";
    EXPECT_FALSE(fieldCalls.contains("clear"));
    // The field is cleared only once the awaiting code resumes, which processEvents() gives it the
    // chance to do.
    listCreation->complete();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fieldCalls.contains("clear"));

    fieldCalls.clear();
    c->onTextChanged("Groceries");
    EXPECT_EQ(c->highlightedIndex(), 1) << "kept across the close";
    EXPECT_TRUE(c->enter());
    // The controller is destroyed while the creation is still pending. Its continuation must then
    // leave the field alone when the completer fires.
    c->dispose();
    c.reset();
    listCreation->complete();
    QCoreApplication::processEvents();
    EXPECT_FALSE(fieldCalls.contains("clear"));

    auto talk = make(true);
    talk->onShow({std::nullopt, false, {}});
    // Index 2 is "talk". The log shows the dismissal before the opener, and that creating a list
    // did not call dismiss.
    talk->clickAction(2);
    EXPECT_EQ(hostCalls, (QStringList{"create list ''", "create list 'Groceries'", "dismiss", "talk"}));
}

}  // namespace
}  // namespace quillane
