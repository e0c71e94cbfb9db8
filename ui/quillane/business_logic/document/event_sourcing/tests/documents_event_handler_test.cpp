// List events applied to a real database file, one at a time and as a first sync's batch.
#include "ui/quillane/business_logic/document/event_sourcing/batched_document_event_handler.h"
#include "ui/quillane/business_logic/document/event_sourcing/documents_event_handler.h"

#include "kit/async/fake_clock.h"
#include "kit/async/operation_errors.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/update.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using E = DocumentEvent;

// Applies events through the plain handler or the batched one and then reads the tables back to
// see what was written. The fixture wires both handlers to one temporary database, one deleter and
// one signed-in account, so their results can be compared. Plain events go in one at a time
// through apply and are visible at once; a batch is obtained from the factory while no list is
// stored and takes its whole history in one call. The tests cover column values, link rows, both
// kinds of deletion, the refusal of cyclic sublists, and the batch's rule of writing everything or
// nothing.
const QString kMe = QStringLiteral("me");
// Keeps the test times in one month, so a larger day number is a later time and expected values
// can be read straight from the event.
zyn::UtcDateTime at(int day, int hour = 0) { return zyn::UtcDateTime(2025, 3, day, hour); }

// Members are built in the order they are declared and destroyed in reverse. The order therefore
// matters: the database needs the directory, the repositories need the database, and the handlers
// need the repositories. At the end the database goes away before its directory is removed.
class DocumentsEventHandlerTest : public ::testing::Test {
protected:
    template <class T>
    T run(QCoro::Task<T> task) {
        // Drives the coroutine and the work it posts until it has finished, so the test bodies can
        // stay synchronous. An exception thrown inside the task comes out here, which the
        // EXPECT_THROW checks depend on.
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    // Goes through the plain handler, with no check of the sequence id before it: tests may apply
    // any id in any order.
    void apply(const E& event) { run(handler->call(event)); }
    // Empty when the table has no such list. A list that is only marked deleted is still returned,
    // with deletedAt set.
    std::optional<Document> row(const QString& id) { return run(documents->getDocumentById(id)); }
    // Reads the first column of the first row, so the query must return at least one row, as
    // COUNT(*) without grouping does. A value that is not a 64-bit integer makes std::get throw.
    std::int64_t count(const QString& sql) { return std::get<std::int64_t>(database.sql().select(sql).front().values().front()); }
    // Inserts a feed entry directly. The list it belongs to is named only inside the JSON, as
    // listId, so a deletion has to find the entry through that value.
    void storeFeedEntry(const QString& id, const QString& documentId) {
        Update update{id, 1,
                      UpdateType::fromJson({{"runtimeType", "UpdateNewListInvite"}, {"listId", documentId}, {"actorId", "bob"}}),
                      false, zyn::UtcDateTime(2025, 3, 1), std::nullopt, std::nullopt};
        database.insertRow(queries::insertUpdate, update.toColumns());
    }
    void storeBody(const QString& documentId) {
        // Gives the list a stored body, so that the permanent deletion has a delta_documents row
        // to remove.
        database.sql().execute(
            QStringLiteral("INSERT INTO delta_documents (parent_id, parent_type, version, contents) VALUES (?1, 'document', 1, '[]')"), {documentId});
    }
    // Leaves out the owner and the emoji on purpose, so the handler must fill both. With the
    // default actor the list counts as made by the signed-in account.
    E created(const QString& id, const QString& actor = kMe, int day = 1) {
        return E::created({.id = id, .sequenceId = 1, .actorId = actor, .timestamp = at(day), .title = "L"});
    }

    // Runs before each test. The handler compares actors and subscribers with this id to decide
    // whether a list is seen and whose choice counts.
    void SetUp() override { account->setAccountId(kMe); }

    // Each test gets its own fixture and so its own directory and an empty database file.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    std::shared_ptr<ZynDatabaseDocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    // Given to the deleter and kept here as well, so a test can see that a permanent deletion
    // forgets the list's last sequence id.
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    // Has a checker of its own, so sequence ids of feed entries don't mix with those of lists.
    std::shared_ptr<UpdateDeleter> updates = std::make_shared<UpdateDeleter>(std::make_shared<EventConsistencyChecker>(), &database);
    std::shared_ptr<MeetingsRepository> meetings = std::make_shared<ZynDatabaseMeetingsRepository>(&database);
    // No list is starred in this sidebar, so the unstar step of a deletion sends nothing and
    // needs no sidebar engine.
    std::shared_ptr<UnstarDocumentUseCase> unstar = std::make_shared<UnstarDocumentUseCase>(
        std::make_shared<ZynSidebarRepository>(std::make_shared<SidebarSharedPreferences>(
            std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>()), std::make_shared<RecordingErrorReportingService>())),
        nullptr);
    std::shared_ptr<DocumentDeleter> deleter =
        std::make_shared<DocumentDeleter>(checker, documents, std::make_shared<DeltaDocumentPersistence>(std::make_shared<ZynDatabaseDeltaDocumentsRepository>(&database), nullptr),
                                          unstar, updates);
    // Shares the deleter, account, meetings and updates with the factory below, so both ways of
    // applying events differ only in how they store lists and links.
    std::shared_ptr<DocumentsEventHandler> handler = std::make_shared<DocumentsEventHandler>(deleter, account, documents, meetings, updates);
    // Takes the database itself and not the documents repository, because a batch holds its lists
    // and links in a repository of its own until it commits.
    BatchedDocumentEventHandlerFactory factory{&database, deleter, account, meetings, updates};
};

// The list "mine" has neither owner nor emoji in its event and shows the fallbacks; "bobs" carries
// both and shows that the event's values win.
TEST_F(DocumentsEventHandlerTest, CreatedRowsTakeTheirOwnerEmojiAndSeenStateFromTheEvent) {
    apply(created("mine"));
    apply(E::created({.id = "bobs", .sequenceId = 3, .actorId = "bob", .timestamp = at(2), .documentOwner = DocumentOwner::effective({"t1", OwnerType::team}),
                      .title = "Team", .emoji = "🎯"}));
    const auto mine = row("mine");
    ASSERT_TRUE(mine);
    // Without any owner in the event, the actor becomes the owner, with the account type.
    EXPECT_EQ(mine->ownerId, kMe);
    EXPECT_EQ(mine->ownerType, OwnerType::account);
    EXPECT_EQ(mine->authorId, kMe);
    // The event has no emoji, yet the row gets a default one and is not left empty.
    EXPECT_EQ(mine->emoji, QString::fromUtf8("\xF0\x9F\x97\x92"));
    EXPECT_EQ(mine->isSeen, true);
    EXPECT_EQ(mine->createdAt, DateTime(at(1)));
    const auto bobs = row("bobs");
    EXPECT_EQ(bobs->ownerId, QStringLiteral("t1"));
    EXPECT_EQ(bobs->ownerType, OwnerType::team);
    EXPECT_EQ(bobs->isSeen, false);
    EXPECT_EQ(bobs->sequenceId, 3);

    // A second created event replaces the row and clears what the first one's later events set.
    apply(E::archived({.id = "mine", .sequenceId = 2, .timestamp = at(3)}));
    // Needs no time, unlike the archived event before it, which stores its own timestamp.
    apply(E::shareLinkEnabled({.id = "mine", .sequenceId = 3, .token = "k"}));
    // Carries sequence id 1 although the row already stands at 3 and is applied all the same, so
    // the handler itself does not skip lower ids.
    apply(created("mine", kMe, 4));
    EXPECT_EQ(row("mine")->archivedAt, std::nullopt);
    EXPECT_EQ(row("mine")->shareLinkToken, std::nullopt);
    EXPECT_EQ(row("mine")->createdAt, DateTime(at(4)));
}

// The steps share one row and run in order, so a check may rely on what earlier steps left. A step
// moved or inserted can change the expected values of the later ones, above all updatedAt and
// sequenceId.
TEST_F(DocumentsEventHandlerTest, EachCaseWritesItsColumnsAndLinks) {
    apply(created("d"));
    const struct {
        E event;
        std::function<void(const Document&)> check;
    } steps[] = {
        {E::titleChanged({.id = "d", .sequenceId = 2, .actorId = "bob", .timestamp = at(2), .title = "T"}),
         [](const Document& d) {
             EXPECT_EQ(d.title, QStringLiteral("T"));
             // Takes the event's own time, not the time at which it is applied.
             EXPECT_EQ(d.updatedAt, DateTime(at(2)));
             EXPECT_EQ(d.sequenceId, 2);
         }},
        {E::ownershipChanged({.id = "d", .sequenceId = 3, .timestamp = at(3), .owner = {"t1", OwnerType::team}}),
         [](const Document& d) {
             EXPECT_EQ(d.ownerId, QStringLiteral("t1"));
             EXPECT_EQ(d.ownerType, OwnerType::team);
             EXPECT_EQ(d.updatedAt, DateTime(at(2))) << "ownership does not move updatedAt";
         }},
        {E::shareLinkEnabled({.id = "d", .sequenceId = 4, .token = "tok"}), [](const Document& d) { EXPECT_EQ(d.shareLinkToken, QStringLiteral("tok")); }},
        {E::shareLinkDisabled({.id = "d", .sequenceId = 5}), [](const Document& d) { EXPECT_EQ(d.shareLinkToken, std::nullopt); }},
        {E::seen({.id = "d", .sequenceId = 6, .actorId = "bob"}), [](const Document& d) {
             // The event has no time and needs none. The row is seen since its creation, so the
             // visible change is the sequence id, from 5 to 6.
             EXPECT_EQ(d.isSeen, true);
             EXPECT_EQ(d.sequenceId, 6);
         }},
        {E::accessGranted({.id = "d", .sequenceId = 7, .actorId = "bob", .timestamp = at(5), .subscriberId = kMe}),
         [](const Document& d) {
             EXPECT_EQ(d.isSeen, false) << "a share with me marks the list unseen";
             // A share moves updatedAt, here from day 2 to day 5, whereas the ownership change of
             // day 3 left it alone.
             EXPECT_EQ(d.updatedAt, DateTime(at(5)));
         }},
        // The column's own default shows completed tasks; another user's choice leaves it.
        {E::showCompletedTasksChanged({.id = "d", .sequenceId = 8, .actorId = "bob", .showCompletedTasks = false}),
         [](const Document& d) {
             EXPECT_EQ(d.showCompletedTasks, true) << "another user's choice";
             // The event still counts: its choice is ignored but its sequence id is stored, so 7
             // becomes 8.
             EXPECT_EQ(d.sequenceId, 8);
         }},
        {E::showCompletedTasksChanged({.id = "d", .sequenceId = 9, .actorId = kMe, .showCompletedTasks = false}),
         [](const Document& d) { EXPECT_EQ(d.showCompletedTasks, false); }},
        {E::archived({.id = "d", .sequenceId = 10, .timestamp = at(6)}), [](const Document& d) { EXPECT_EQ(d.archivedAt, DateTime(at(6))); }},
        {E::unarchived({.id = "d", .sequenceId = 11, .timestamp = at(7)}), [](const Document& d) { EXPECT_EQ(d.archivedAt, std::nullopt); }},
        {E::coverImageChanged({.id = "d", .sequenceId = 12, .timestamp = at(8), .attachmentId = "a"}),
         [](const Document& d) { EXPECT_EQ(d.coverImageId, QStringLiteral("a")); }},
        {E::emojiChanged({.id = "d", .sequenceId = 13, .timestamp = at(9), .emoji = "x"}), [](const Document& d) { EXPECT_EQ(d.emoji, QStringLiteral("x")); }},
        {E::taskRemoved({.id = "d", .sequenceId = 14, .timestamp = at(10), .taskId = "nothing", .removeRelationLocally = false}),
         [](const Document& d) { EXPECT_EQ(d.updatedAt, DateTime(at(10))); }},
        {E::sequenceIdChanged({.id = "d", .sequenceId = 20}), [](const Document& d) { EXPECT_EQ(d.sequenceId, 20); }},
        {E::requestAccessWithToken({.id = "d", .token = "t"}), [](const Document& d) { EXPECT_EQ(d.sequenceId, 20); }},
    };
    // Each step is read back from the database and not from memory. The last two belong together:
    // sequenceIdChanged jumps from 14 to 20 and touches nothing else, then the access request,
    // which has no sequence id, leaves 20 in place.
    for (const auto& step : steps) {
        apply(step.event);
        const auto d = row("d");
        // Ends the test when the row is gone, because the check dereferences it.
        ASSERT_TRUE(d);
        step.check(*d);
    }

    // The same task is added twice and must give one link, so a repeated event does no harm.
    apply(E::taskAdded({.id = "d", .sequenceId = 21, .timestamp = at(11), .taskId = "t1"}));
    apply(E::taskAdded({.id = "d", .sequenceId = 22, .timestamp = at(11), .taskId = "t1"}));
    apply(E::taskAdded({.id = "d", .sequenceId = 23, .timestamp = at(11), .taskId = "t2"}));
    // With the flag false the event updates the list but leaves the link, so t1 and t2 both remain
    // and the count is 2.
    apply(E::taskRemoved({.id = "d", .sequenceId = 24, .timestamp = at(12), .taskId = "t2", .removeRelationLocally = false}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_tasks WHERE document_id = 'd'"), 2);
    // The flag is left at its default, true, so now the link of t2 goes and t1 alone remains.
    apply(E::taskRemoved({.id = "d", .sequenceId = 25, .timestamp = at(12), .taskId = "t2"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_tasks WHERE document_id = 'd'"), 1);
    apply(E::sublistAdded({.id = "d", .sequenceId = 26, .timestamp = at(12), .sublistId = "s", .followedBy = "01X"}));
    apply(E::teamAccessGranted({.id = "d", .sequenceId = 27, .actorId = "bob", .timestamp = at(12), .teamId = "t1"}));
    // A second grant to the same team replaces the first. One row is left and it names carol, not
    // bob, as the inviter.
    apply(E::teamAccessGranted({.id = "d", .sequenceId = 28, .actorId = "carol", .timestamp = at(13), .teamId = "t1"}));
    apply(E::attachmentAdded({.id = "d", .sequenceId = 29, .timestamp = at(13), .attachmentId = "a"}));
    // Removes the subscriber row that the accessGranted step with sequence id 7 wrote; the count
    // of 0 below depends on that pair.
    apply(E::accessRevoked({.id = "d", .sequenceId = 30, .timestamp = at(13), .subscriberId = kMe}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_sublists WHERE document_id = 'd' AND sublist_id = 's'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_teams WHERE document_id = 'd' AND inviter_id = 'carol'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_teams"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_subscribers"), 0);
    EXPECT_EQ(row("d")->sequenceId, 30);

    // Meetings: the first of each id stays.
    apply(E::meetingTranscriptCreated({.id = "d", .timestamp = at(14), .meetingId = "m"}));
    // Has the same meeting id and a later day, and must not move the start from day 14 to day 15.
    apply(E::meetingTranscriptCreated({.id = "d", .timestamp = at(15), .meetingId = "m"}));
    // Carries no timestamp: an utterance is placed by its offsets within the meeting.
    apply(E::meetingUtteranceAdded({.id = "d", .utteranceId = "u", .speakerId = 2, .transcript = "hi", .startTime = 1500, .endTime = 2500, .meetingId = "m"}));
    apply(E::meetingTranscriptEnded({.id = "d", .timestamp = at(16), .meetingId = "m"}));
    // Times are stored as text that begins with the date, so a prefix match is enough. Start and
    // end must be in the same row, which shows that the end event completes the existing meeting.
    EXPECT_EQ(count("SELECT COUNT(*) FROM meetings WHERE started_at LIKE '2025-03-14%' AND finished_at LIKE '2025-03-16%'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM meeting_utterances WHERE start_time_offset = 1500 AND end_time_offset = 2500"), 1);
}

// Walks one list through both kinds of deletion: the first marks the row and can be undone, the
// second removes it. Afterwards events arrive for lists that have no row.
TEST_F(DocumentsEventHandlerTest, DeletionsAndEventsOfUnknownLists) {
    apply(created("d"));
    apply(E::taskAdded({.id = "d", .sequenceId = 2, .timestamp = at(2), .taskId = "t"}));
    apply(E::sublistAdded({.id = "d", .sequenceId = 3, .timestamp = at(2), .sublistId = "s"}));
    // One entry belongs to the list that gets deleted and one to another list, so the count of 1
    // shows both that the first is gone and that the second was spared.
    storeFeedEntry("u1", "d");
    storeFeedEntry("u2", "other");
    apply(E::deleted({.id = "d", .sequenceId = 4, .timestamp = at(3)}));
    EXPECT_EQ(row("d")->deletedAt, DateTime(at(3)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM updates"), 1) << "a deletion drops the list's feed entries only";
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_tasks"), 1) << "and keeps its links";
    // Clears the mark with no time given. The row was there throughout, so its other columns need
    // no restoring.
    apply(E::undeleted({.id = "d", .sequenceId = 5}));
    EXPECT_EQ(row("d")->deletedAt, std::nullopt);

    storeBody("d");
    // Set by hand so that there is an entry to forget. Were it left behind, a list made again
    // under this id would be measured against the old number.
    checker->setLastSequenceId(QStringLiteral("d"), 5);
    apply(E::permanentlyDeleted({.id = "d", .sequenceId = 6}));
    EXPECT_EQ(row("d"), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_tasks"), 0);
    // The link d>s outlives its list, unlike the task links and the body.
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_sublists"), 1) << "sublist links stay";
    EXPECT_EQ(count("SELECT COUNT(*) FROM delta_documents"), 0);
    EXPECT_EQ(checker->lastSequenceId(QStringLiteral("d")), std::nullopt);

    // A list without a row: no row appears, nothing fails, the link rows are still written.
    apply(E::titleChanged({.id = "ghost", .sequenceId = 2, .timestamp = at(4), .title = "x"}));
    apply(E::taskAdded({.id = "ghost", .sequenceId = 3, .timestamp = at(4), .taskId = "t"}));
    EXPECT_EQ(row("ghost"), std::nullopt);
    // Link tables accept rows for a list that isn't stored, which lets links that arrive before
    // the creation survive until it comes.
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_tasks WHERE document_id = 'ghost'"), 1);
    // What needs a time fails without one, before any write.
    EXPECT_THROW(apply(E::titleChanged({.id = "d2", .title = "x"})), kit::StateError);
    // What is missing here is the sequence id: the step table in the test above applies the same
    // case without a time and succeeds.
    EXPECT_THROW(apply(E::sequenceIdChanged({.id = "d2"})), kit::StateError);
    // Neither the events of "ghost" nor the failed ones of "d2" created a row, and "d" was deleted
    // for good, so no list is left.
    EXPECT_EQ(run(documents->getAllDocumentsReferences()).size(), 0u);
}

// Another user's devices may put a list inside itself, directly or further down: such a link is
// refused (its sequence id still counts) and every other nesting is kept.
TEST_F(DocumentsEventHandlerTest, ASublistThatWouldHoldItsOwnParentIsRefused) {
    // All four lists start at sequence id 1, so any higher value further down comes from the
    // sublist events.
    for (const char* id : {"a", "b", "c", "d"}) apply(created(id, "bob"));
    // Applies one sublist event to the parent, and it is the parent's sequence id that moves,
    // whether the link is kept or refused.
    const auto add = [&](const char* parent, const char* sublist, int sequenceId) {
        apply(E::sublistAdded({.id = parent, .sequenceId = sequenceId, .timestamp = at(2), .sublistId = sublist}));
    };
    // Builds the chain a>b>c link by link. A new link is refused when the sublist is the parent
    // itself or is found among the lists that hold the parent, at any height.
    add("a", "b", 2);
    add("b", "c", 2);
    add("b", "a", 3);  // a holds b: refused
    add("a", "a", 3);  // itself: refused
    add("c", "a", 3);  // two levels up: refused
    add("c", "d", 4);
    add("d", "b", 5);  // b holds c holds d: refused
    // Writes each link as parent>sublist in sorted order, so one comparison covers the kept links
    // as well as the absence of refused ones.
    const auto links = database.sql().select(QStringLiteral("SELECT document_id || '>' || sublist_id AS link FROM documents_sublists ORDER BY 1"));
    QStringList kept;
    for (const auto& link : links) kept << link.text("link");
    EXPECT_EQ(kept, (QStringList{"a>b", "b>c", "c>d"}));
    EXPECT_EQ(row("b")->sequenceId, 3);
    EXPECT_EQ(row("a")->sequenceId, 3);
    EXPECT_EQ(row("c")->sequenceId, 4);
    // The only sublist event for d was refused, so the 5 can come from nowhere else.
    EXPECT_EQ(row("d")->sequenceId, 5);
    // Lists held in several lists: the check follows every holder. d is held by c and by a (a
    // diamond, no cycle), e by d and by f; the deleted list "gone" holds a, and g holds it.
    for (const char* id : {"e", "f", "g", "gone"}) apply(created(id, "bob"));
    // Gives d a second holder, a, besides c. A walk that followed a single holder per list could
    // miss one of the two paths.
    add("a", "d", 6);
    add("d", "e", 6);
    add("f", "e", 2);
    add("gone", "a", 2);
    add("g", "gone", 2);
    // Only marks the list as deleted, so its links stay in the table and the walk still has to
    // pass through it. An undeleted list could otherwise turn out to close a cycle.
    apply(E::deleted({.id = "gone", .sequenceId = 3, .timestamp = at(3)}));
    add("e", "a", 2);  // a holds d holds e (and a holds b holds c holds d holds e): refused
    add("e", "g", 3);  // g holds the deleted list, which holds a, which holds e: refused
    add("e", "f", 4);  // f, e's second holder: refused
    add("f", "g", 3);  // nothing holds f: kept
    // The list is reused for the second comparison and would still hold the first three links.
    kept.clear();
    for (const auto& link : database.sql().select(
             QStringLiteral("SELECT document_id || '>' || sublist_id AS link FROM documents_sublists ORDER BY 1")))
        kept << link.text("link");
    // Six links joined the first three. None starts with e, because all three attempts to put
    // something into e were refused.
    EXPECT_EQ(kept, (QStringList{"a>b", "a>d", "b>c", "c>d", "d>e", "f>e", "f>g", "g>gone", "gone>a"}));
    EXPECT_EQ(row("e")->sequenceId, 4);
    EXPECT_EQ(row("f")->sequenceId, 3);
    // A cycle stored before (by an older version) ends the walk: the handler still answers and
    // stores a link that closes none.
    for (const char* id : {"x", "y", "z"}) apply(created(id, "bob"));
    // Written with SQL because the handler would refuse the second link of the pair.
    database.sql().execute(QStringLiteral("INSERT INTO documents_sublists (document_id, sublist_id) VALUES ('x', 'y'), ('y', 'x')"));
    // The walk upward from x meets y and then x again, so it must stop at lists already visited or
    // it would never end. It doesn't meet z, so the link is stored.
    add("x", "z", 6);
    add("z", "x", 7);  // x holds z: refused, though x and y hold each other
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_sublists WHERE sublist_id = 'z'"), 1);
    // Shows that z>x was refused: the walk from z reaches its holder x at once, before the old
    // cycle matters.
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_sublists WHERE document_id = 'z'"), 0);
}

// Three events cover the choices: one with nothing set, one with both values set, and one whose
// case must carry no time.
TEST_F(DocumentsEventHandlerTest, TheDefaultUpdaterStampsOnlyWhatIsMissing) {
    kit::FakeClock clock;
    // The updater is handed no clock, so it reads the current one, which this scope replaces for
    // the length of the test.
    kit::ClockScope scope{clock, clock};
    // Takes a function that returns the account id, not the id itself.
    const DocumentEventDefaultUpdater updater([] { return kMe; });
    const auto stamped = updater(E::seen({.id = "d"}));
    EXPECT_EQ(stamped.actorId(), kMe);
    ASSERT_TRUE(stamped.timestamp());
    // A millisecond has 1000 microseconds, so a time ending in 250000 passes and one ending in
    // 250123 leaves 123 and fails.
    EXPECT_EQ(stamped.timestamp()->microsecondsSinceEpoch() % 1000, 0) << "whole milliseconds, as the ULID";
    const auto own = E::seen({.id = "d", .actorId = "bob", .timestamp = at(2)});
    // Both values are present and must stay: Bob's event must not become mine.
    EXPECT_EQ(updater(own), own);
    const auto request = updater(E::requestAccessWithToken({.id = "d", .timestamp = at(2), .token = "t"}));
    // A time that was given, day 2, is removed for this case, while the missing actor is still
    // filled in.
    EXPECT_EQ(request.timestamp(), std::nullopt);
    EXPECT_EQ(request.actorId(), kMe);
}

// One history holds repeats, pairs that cancel out, cycles and a list that comes and goes. The
// batch has to work all of this out before it writes, and the tables show only the end state.
TEST_F(DocumentsEventHandlerTest, AFirstSyncIsOneBatchWithTheFinalRows) {
    auto batched = run(factory.create());
    // The factory returns null when lists are already stored, so the pointer is checked before
    // use.
    ASSERT_TRUE(batched);
    run(batched->call({
        created("a"),
        E::titleChanged({.id = "a", .sequenceId = 2, .timestamp = at(2), .title = "A2"}),
        E::taskAdded({.id = "a", .sequenceId = 3, .timestamp = at(2), .taskId = "t"}),
        E::taskAdded({.id = "a", .sequenceId = 4, .timestamp = at(2), .taskId = "t"}),
        E::taskAdded({.id = "a", .sequenceId = 5, .timestamp = at(2), .taskId = "t2"}),
        E::taskRemoved({.id = "a", .sequenceId = 6, .timestamp = at(2), .taskId = "t2", .removeRelationLocally = false}),
        E::accessGranted({.id = "a", .sequenceId = 7, .actorId = "bob", .timestamp = at(3), .subscriberId = "carol"}),
        E::accessRevoked({.id = "a", .sequenceId = 8, .timestamp = at(3), .subscriberId = "carol"}),
        E::teamAccessGranted({.id = "a", .sequenceId = 9, .actorId = "bob", .timestamp = at(3), .teamId = "t1"}),
        E::teamAccessGranted({.id = "a", .sequenceId = 10, .actorId = "dave", .timestamp = at(4), .teamId = "t1"}),
        created("b", "bob"),
        E::sublistAdded({.id = "a", .sequenceId = 11, .timestamp = at(4), .sublistId = "b"}),
        // A list inside itself, directly or through the other: left out.
        E::sublistAdded({.id = "b", .sequenceId = 2, .timestamp = at(4), .sublistId = "a"}),
        E::sublistAdded({.id = "a", .sequenceId = 12, .timestamp = at(4), .sublistId = "a"}),
        // Created and deleted for good in the same list: nothing of it is written back.
        created("gone"),
        E::taskAdded({.id = "gone", .sequenceId = 2, .timestamp = at(2), .taskId = "t"}),
        E::permanentlyDeleted({.id = "gone", .sequenceId = 3}),
    }));
    EXPECT_EQ(row("a")->title, QStringLiteral("A2"));
    // The last event of a, a sublist that is a itself, is left out as a link but still moves the
    // sequence id to 12.
    EXPECT_EQ(row("a")->sequenceId, 12);
    EXPECT_EQ(row("b")->isSeen, false);
    EXPECT_EQ(row("gone"), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents"), 2);
    // Task t was added twice and gives one link. t2 keeps its link because its removal has the
    // flag false, so the result is 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_tasks WHERE document_id = 'a'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_tasks WHERE document_id = 'gone'"), 0);
    // The grant to carol and its revocation cancel out within the batch, and no row is written for
    // either.
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_subscribers"), 0);
    // The later of the two grants to the same team wins, as in the plain handler.
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_teams WHERE inviter_id = 'dave'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_sublists"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_sublists WHERE document_id = 'a' AND sublist_id = 'b'"), 1);

    // With one row stored the batched way no longer applies.
    EXPECT_EQ(run(factory.create()), nullptr);
}

// The server keeps a list's events in the order it took them: a share sent at once can come
// before the creation still queued on the sharing device, and a list deleted for good can be made
// again. A first sync of such a history is still one batch, and it ends with the rows and links
// the plain handler writes for the same events.
TEST_F(DocumentsEventHandlerTest, EventsBeforeAListsCreationEndAsThePlainHandlerLeavesThem) {
    // Turns the six tables into one text for comparison. Every query is sorted, so the order in
    // which rows were inserted, which may differ between the two handlers, doesn't count. The
    // query is printed above its rows, so a mismatch shows which table it is in.
    const auto stored = [&] {
        QStringList lines;
        for (const char* query :
             {"SELECT * FROM documents ORDER BY id", "SELECT document_id, user_id, inviter_id, invited_at FROM documents_subscribers ORDER BY 1, 2",
              "SELECT document_id, team_id, inviter_id, invited_at FROM documents_teams ORDER BY 1, 2",
              "SELECT document_id, task_id FROM documents_tasks ORDER BY 1, 2", "SELECT document_id, sublist_id FROM documents_sublists ORDER BY 1, 2",
              "SELECT document_id, attachment_id FROM documents_attachments ORDER BY 1, 2"}) {
            lines << QString::fromLatin1(query);
            for (const auto& r : database.sql().select(QString::fromLatin1(query))) {
                QStringList values;
                for (const auto& v : r.values()) values << kit::describeSqlValue(v);
                lines << values.join(QStringLiteral(", "));
            }
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    // Clears the same six tables that stored reads. This gives the batch the same start as the
    // plain handler had, and the factory only makes a batch while no list is stored.
    const auto emptied = [&] {
        for (const char* table : {"documents", "documents_subscribers", "documents_teams", "documents_tasks", "documents_sublists", "documents_attachments"}) {
            database.sql().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        }
    };
    // Bob is the creator in each case, so the row starts unseen and the result doesn't depend on
    // the signed-in account's own lists.
    const auto createdAt = [&](const QString& id, std::int64_t seq, int day) {
        return E::created({.id = id, .sequenceId = seq, .actorId = "bob", .timestamp = at(day), .title = "Made"});
    };
    // In each case, list l is touched while it has no row and is created later in the same
    // history. The plain handler's result is the reference, so no expected rows are written out
    // here.
    const struct {
        const char* name;
        std::vector<E> events;
    } cases[] = {
        {"shared before its creation",
         {E::accessGranted({.id = "l", .sequenceId = 1, .actorId = "bob", .timestamp = at(2), .subscriberId = kMe}),
          E::teamAccessGranted({.id = "l", .sequenceId = 2, .actorId = "bob", .timestamp = at(2), .teamId = "t1"}),
          createdAt("l", 3, 3), E::taskAdded({.id = "l", .sequenceId = 4, .timestamp = at(4), .taskId = "t"})}},
        {"retitled, linked and unlinked before its creation, beside a list made first",
         {created("a"), E::titleChanged({.id = "l", .sequenceId = 1, .timestamp = at(2), .title = "Early"}),
          E::taskAdded({.id = "l", .sequenceId = 2, .timestamp = at(2), .taskId = "t"}),
          E::attachmentAdded({.id = "l", .sequenceId = 3, .timestamp = at(2), .attachmentId = "f"}),
          E::attachmentRemoved({.id = "l", .sequenceId = 4, .timestamp = at(2), .attachmentId = "f"}),
          E::sublistAdded({.id = "a", .sequenceId = 2, .timestamp = at(2), .sublistId = "l"}), createdAt("l", 5, 3),
          E::archived({.id = "l", .sequenceId = 6, .timestamp = at(5)})}},
        {"deleted for good, then touched and made again",
         {createdAt("l", 1, 1), E::taskAdded({.id = "l", .sequenceId = 2, .timestamp = at(2), .taskId = "t"}), E::permanentlyDeleted({.id = "l", .sequenceId = 3}),
          E::titleChanged({.id = "l", .sequenceId = 4, .timestamp = at(3), .title = "Lost"}),
          E::taskAdded({.id = "l", .sequenceId = 5, .timestamp = at(3), .taskId = "t2"}), createdAt("l", 6, 4)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The plain handler runs first, and its tables are copied into plain before they are
        // emptied for the batch.
        for (const auto& event : c.events) apply(event);
        const std::string plain = stored();
        emptied();
        auto batched = run(factory.create());
        ASSERT_TRUE(batched);
        // Gets exactly the same events in the same order, but in one call.
        run(batched->call(c.events));
        EXPECT_EQ(stored(), plain);
        // Guards against two results that agree because both lack the list.
        EXPECT_EQ(count("SELECT COUNT(*) FROM documents WHERE id = 'l'"), 1);
        // Without this the next case would start from the batch's rows.
        emptied();
    }
}

// Differs from the case of an early event: here no creation follows anywhere in the batch, so the
// event can't be placed and the whole batch is refused.
TEST_F(DocumentsEventHandlerTest, ABatchWithAnEventOfAListItDidNotCreateWritesNothing) {
    auto batched = run(factory.create());
    ASSERT_TRUE(batched);
    try {
        // The creation of a is valid by itself and comes first, so the empty tables below show
        // that nothing is written ahead of the failure.
        run(batched->call({created("a"), E::taskAdded({.id = "elsewhere", .sequenceId = 4, .timestamp = at(2), .taskId = "t"})}));
        ADD_FAILURE() << "the batch took an event of a list it does not hold";
    } catch (const kit::StateError& e) {
        // The message names the list and the event's sequence id, which is what is needed to find
        // the event.
        EXPECT_EQ(e.message(), QStringLiteral("Document elsewhere not found (sequenceId: 4)"));
    }
    // Also means the factory could make a batch again, since still no list is stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_tasks"), 0);

    // Used directly here, without a handler, to reach its own limits: it collects rows and links
    // for one commit and refuses to look up a list.
    BatchedDocumentsRepository repository(&database);
    try {
        run(repository.getDocumentById("a"));
        ADD_FAILURE();
    } catch (const kit::UnsupportedError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("getDocumentById is not supported for batched repository"));
    }
    // A held row the table already has fails the whole batch.
    apply(created("a"));
    // Only holds the row for now. The table already has a list with this id, and the clash shows
    // when commit writes.
    run(repository.upsertDocument(*row("a")));
    run(repository.addLink(DocumentLinkKind::task, {.documentId = "a", .itemId = "t9", .updatedAt = DateTime(at(3))}));
    // Any exception will do; the point is that commit fails and doesn't overwrite the stored row.
    EXPECT_ANY_THROW(run(repository.commit()));
    // The link of t9 was valid, but it is part of the same commit and must not remain after the
    // failure.
    EXPECT_EQ(count("SELECT COUNT(*) FROM documents_tasks"), 0);
}

}  // namespace
}  // namespace quillane::testing
