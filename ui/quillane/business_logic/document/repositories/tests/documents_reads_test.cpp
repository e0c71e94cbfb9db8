// The reads and watches of lists on a real database file, and the same reads from a window
// engine through the "DocumentsRepository" channel on the in-process relay.
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"

#include "kit/async/operation_errors.h"
#include "ui/quillane/database/attachment.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/task.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

#include <algorithm>

namespace quillane::testing {
namespace {

// The instant the fixture's deleted rows carry, and one millisecond after it.
const zyn::UtcDateTime kDeletedAtUtc(2025, 3, 4, 10);
const DateTime kDeletedAt = kDeletedAtUtc;
// 1000 microseconds are one millisecond. Task t3 is deleted at this instant and t2 at kDeletedAt,
// so a read by deletion instant has to tell the two apart.
const DateTime kMillisecondLater = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kDeletedAtUtc.microsecondsSinceEpoch() + 1000);

// For comparing ids where the tests do not rely on an order. Takes a copy, so the caller's list is
// left as it was.
QStringList sorted(QStringList ids) {
    ids.sort();
    return ids;
}

// What a stream has delivered so far. The vectors sit behind shared pointers because the listeners
// hold them too: the struct can be returned and moved while values keep arriving. The subscription
// is kept so that a test can cancel it.
template <class T>
struct Recorded {
    std::shared_ptr<std::vector<T>> values = std::make_shared<std::vector<T>>();
    std::shared_ptr<std::vector<std::exception_ptr>> errors = std::make_shared<std::vector<std::exception_ptr>>();
    kit::Subscription subscription;
};

template <class T>
Recorded<T> record(const kit::Stream<T>& stream) {
    Recorded<T> recorded;
    // The listeners capture the pointers and not the local struct, which is gone or moved once
    // this function returns. Errors are kept as exception pointers so that a test can rethrow one
    // and check its type.
    recorded.subscription = stream.listen([values = recorded.values](const T& value) { values->push_back(value); },
                                          [errors = recorded.errors](std::exception_ptr error) { errors->push_back(error); });
    return recorded;
}

// Puts one repository on a real database file and serves that same repository through the handler.
// A test can thus read a row directly and through a window's proxy and expect the same result.
// List "a" is the centre of the data; the other lists exist for the edge cases around it.
class DocumentsReadsTest : public IpcFixture {
protected:
    void SetUp() override {
        addDocument("a", "apple", {.owner = {"ann", OwnerType::account}, .cover = "att1"});
        addDocument("b", "Banana", {.owner = {"team1", OwnerType::team}});
        // One deleted and one archived list. Several reads leave out both, but others still count
        // the archived one, so the two cases need separate rows.
        addDocument("gone", "Gone", {.deletedAt = kDeletedAt});
        addDocument("shelf", "Archived", {.archivedAt = kDeletedAt});
        // "x" is linked below "a" and "b", which makes its parent ambiguous. "y" is linked below
        // the archived "shelf" alone, so its parent is not found.
        addDocument("x", "Held twice", {.author = "bob"});
        addDocument("y", "Under the archived list", {.author = "bob"});

        // One task per case: completed, deleted at the shared instant, deleted a millisecond
        // later, and neither. The undeleted ones are t1 and t4.
        addTask("t1", {.completedAt = kDeletedAt});
        addTask("t2", {.deletedAt = kDeletedAt});
        addTask("t3", {.deletedAt = kMillisecondLater});
        addTask("t4", {});
        for (const char* task : {"t1", "t2", "t3", "t4"}) link("documents_tasks", "task_id", "a", task);
        // A second link to t4 from the deleted list, so that a search for the lists holding t4 has
        // something to leave out.
        link("documents_tasks", "task_id", "gone", "t4");

        // The three sublists of "a" are archived, deleted and live, in this order.
        for (const char* sublist : {"shelf", "gone", "x"}) link("documents_sublists", "sublist_id", "a", sublist);
        link("documents_sublists", "sublist_id", "b", "x");
        link("documents_sublists", "sublist_id", "shelf", "y");

        addAttachment("att1", std::nullopt);
        addAttachment("att2", kDeletedAt);
        for (const char* attachment : {"att1", "att2"}) link("documents_attachments", "attachment_id", "a", attachment);

        // team1 is live and team2 deleted. The u3 row below belongs to team2 alone, so u3 shows
        // whether members of a deleted team are counted.
        sql("INSERT INTO teams (id, name, author_id, deleted_at, avatar_image_id, cover_image_id) VALUES "
            "('team1', 'One', 'ann', NULL, '', ''), ('team2', 'Two', 'ann', '2025-03-01T00:00:00.000Z', '', '')");
        sql("INSERT INTO teams_users (team_id, user_id) VALUES ('team1', 'u1'), ('team1', 'u2'), ('team2', 'u3')");
        // Both teams are linked to "a". The watch of team ids returns both, while the watch of all
        // users must skip the members of team2.
        sql("INSERT INTO documents_teams (document_id, team_id, inviter_id, invited_at) VALUES "
            "('a', 'team1', 'ann', '2025-03-01T00:00:00.000Z'), ('a', 'team2', 'ann', '2025-03-01T00:00:00.000Z')");
        // u1 is a direct subscriber and also a member of team1, so the combined list has to drop
        // one of the two. u4 is direct only.
        sql("INSERT INTO documents_subscribers (document_id, user_id, inviter_id, invited_at) VALUES "
            "('a', 'u1', 'ann', '2025-03-01T00:00:00.000Z'), ('a', 'u4', 'ann', '2025-03-01T00:00:00.000Z')");
        // Registered after the rows are in place. The lambda returns the fixture's repository on
        // each request, so the fixture must outlive the handler; the order of the members sees to
        // that.
        handler_ = std::make_shared<IpcDocumentsRepositoryHandler>(*server_, [this] { return repository; });
    }

    // The defaults let a call name just what is special about a list. Designated initializers must
    // follow the order of declaration, so moving a field here can break the calls.
    struct DocumentFields {
        Owner owner{"ann", OwnerType::account};
        QString author = QStringLiteral("ann");
        std::optional<DateTime> deletedAt;
        std::optional<DateTime> archivedAt;
        std::optional<QString> cover;
    };
    void addDocument(const QString& id, const QString& title, DocumentFields fields) {
        Document document;
        document.id = id;
        // Each list starts at sequence id 3, so a later 9 can only come from the link change under
        // test.
        document.sequenceId = 3;
        document.title = title;
        document.ownerId = fields.owner.id;
        document.ownerType = fields.owner.type;
        document.authorId = fields.author;
        document.createdAt = document.updatedAt = zyn::UtcDateTime(2025, 3, 1);
        document.deletedAt = fields.deletedAt;
        document.archivedAt = fields.archivedAt;
        // This value turns up again in the expected ShareableDocumentModel and Sublist rows; it
        // has nothing to do with the list whose id is "x".
        document.emoji = QStringLiteral("x");
        document.coverImageId = fields.cover;
        database.insert(Companion::of(QStringLiteral("documents"), document.toColumns()));
    }
    struct TaskFields {
        std::optional<DateTime> completedAt;
        std::optional<DateTime> deletedAt;
    };
    void addTask(const QString& id, TaskFields fields) {
        Task task;
        task.id = id;
        task.authorId = QStringLiteral("ann");
        task.title = id;
        task.completedAt = fields.completedAt;
        task.deletedAt = fields.deletedAt;
        database.insert(Companion::of(QStringLiteral("tasks"), task.toColumns()));
    }
    void addAttachment(const QString& id, std::optional<DateTime> deletedAt) {
        Attachment attachment;
        attachment.id = id;
        attachment.authorId = QStringLiteral("ann");
        attachment.fileName = id + QStringLiteral(".png");
        attachment.mimeType = QStringLiteral("image/png");
        attachment.url = QStringLiteral("https://files.example/") + id;
        attachment.size = 10;
        attachment.deletedAt = deletedAt;
        database.insert(Companion::of(QStringLiteral("attachments"), attachment.toColumns()));
    }
    // The table and column are put into the text because SQL cannot bind names as parameters. The
    // two ids are bound as values.
    void link(const char* table, const char* column, const QString& documentId, const QString& itemId) {
        database.sql().execute(QStringLiteral("INSERT INTO %1 (document_id, %2) VALUES (?1, ?2)").arg(QLatin1String(table), QLatin1String(column)),
                               {documentId, itemId});
    }
    // Names no changed table, unlike change below, so it suits rows that are laid before a watch
    // is opened.
    void sql(const char* statement) { database.sql().execute(QString::fromLatin1(statement)); }
    // A write that the watches of `table` see.
    void change(const char* table, const char* statement) {
        // The table is taken from the caller and not worked out from the statement, so the two
        // must agree. The kind is given as update even when the statement is an insert, as with
        // the meetings.
        database.sql().write(QString::fromLatin1(statement), {}, {{QString::fromLatin1(table), kit::TableChangeKind::update}});
    }

    // The latest value a stream delivers once the posted work has run.
    template <class T>
    T latest(const kit::Stream<T>& stream) {
        auto recorded = record(stream);
        pump();
        // A plain EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(recorded.errors->empty());
        // Calling back() on an empty vector is undefined behaviour. The exception makes a silent
        // stream fail the test clearly, so using latest also checks that something was delivered.
        if (recorded.values->empty()) throw kit::StateError(QStringLiteral("the stream delivered nothing"));
        return recorded.values->back();
    }

    // The order of these members matters. The database takes its path from the directory and the
    // repository takes a pointer to the database. Destruction runs backwards: handler, repository,
    // database, and the directory with its file last.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynDatabaseDocumentsRepository> repository = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    // Held only to keep the handler alive. A shared_ptr<void> made from a typed one still destroys
    // the object by its real type.
    std::shared_ptr<void> handler_;
};

// Keeps the order of the stream, so comparisons with it also check the sorting.
std::vector<QString> idsOf(const std::vector<Document>& documents) {
    std::vector<QString> ids;
    for (const auto& document : documents) ids.push_back(document.id);
    return ids;
}

TEST_F(DocumentsReadsTest, ReadsKeepToLiveRowsAndToTheExactDeletionInstant) {
    auto& r = *repository;
    ASSERT_TRUE(await(r.getDocumentById("gone")).has_value()) << "a deleted list is still read by its id";
    // Watching by id finds an archived list, though the watches of several lists leave it out.
    EXPECT_EQ(latest(r.watchDocumentById("shelf"))->archivedAt, kDeletedAt);
    EXPECT_EQ(latest(r.watchDocumentById("nothing")), std::nullopt);
    EXPECT_EQ(idsOf(latest(r.watchDocumentsByIds({"a", "gone", "shelf"}))), std::vector<QString>{"a"});
    // No ids must still produce one event with an empty list; latest would throw if the stream
    // stayed silent.
    EXPECT_TRUE(latest(r.watchDocumentsByIds({})).empty());
    // A comparison by character code would put "Banana" first, as capitals come before small
    // letters.
    EXPECT_EQ(idsOf(latest(r.watchAllDocuments())), (std::vector<QString>{"a", "b", "x", "y"})) << "titles sort ignoring case";

    const auto shareable = latest(r.watchAllShareableDocuments());
    // Stops the test here if the size is wrong, as the next lines index into the vector.
    ASSERT_EQ(shareable.size(), 4u);
    EXPECT_EQ(shareable[0], (ShareableDocumentModel{"a", "ann", "apple", "x", true, {"ann", OwnerType::account}}));
    EXPECT_EQ(shareable[1], (ShareableDocumentModel{"b", "ann", "Banana", "x", false, {"team1", OwnerType::team}}));
    EXPECT_EQ(latest(r.watchDocumentsOwnedByTeam("team1")),
              (std::vector<ShareableDocumentModel>{{"b", "ann", "Banana", "x", false, {"team1", OwnerType::team}}}));
    // Ann is the author of four lists: a, b, gone and shelf. Without the deleted and the archived
    // one, two are left.
    EXPECT_EQ(latest(r.watchDocumentCountByAuthor("ann")), 2) << "the deleted and the archived list do not count";

    EXPECT_EQ(sorted(await(r.getUndeletedTaskIdsByDocumentId("a"))), (QStringList{"t1", "t4"}));
    // The match is on equality, not on a range: t3, deleted one millisecond later, appears only in
    // the next read, and t2 no longer does.
    EXPECT_EQ(await(r.getDeletedTaskIdsByDocumentIdAndDeletedAt(kDeletedAt, "a")), QStringList{"t2"});
    EXPECT_EQ(await(r.getDeletedTaskIdsByDocumentIdAndDeletedAt(kMillisecondLater, "a")), QStringList{"t3"});
    EXPECT_EQ(latest(r.watchCompletedTaskIdsByParentDocumentId("a")), QStringList{"t1"});
    // "gone" holds t4 as well, but a deleted list is not reported.
    EXPECT_EQ(await(r.getDocumentIdsThatContainTask("t4")), QStringList{"a"});

    EXPECT_EQ(sorted(await(r.getUndeletedSublistIdsByDocumentId("a"))), (QStringList{"shelf", "x"})) << "archived sublists count";
    EXPECT_EQ(await(r.getDeletedSublistIdsByDocumentIdAndDeletedAt(kDeletedAt, "a")), QStringList{"gone"});
    auto sublists = latest(r.watchSublistsByDocumentId("a"));
    std::sort(sublists.begin(), sublists.end(), [](const Sublist& l, const Sublist& r) { return l.id < r.id; });
    EXPECT_EQ(sublists, (std::vector<Sublist>{{"shelf", "Archived", "x"}, {"x", "Held twice", "x"}}));
    EXPECT_EQ(await(r.getParentDocumentIdBySublistId("shelf")), QStringLiteral("a"));
    EXPECT_EQ(await(r.getParentDocumentIdBySublistId("y")), std::nullopt) << "an archived parent is not found";
    EXPECT_THROW(await(r.getParentDocumentIdBySublistId("x")), kit::StateError) << "two live lists hold x";
    // Where the single read throws, the watch reports the same ambiguity as an error event, so
    // opening it succeeds and the failure shows after the pump.
    auto twoParents = record(r.watchParentDocumentIdBySublistId("x"));
    pump();
    EXPECT_EQ(twoParents.errors->size(), 1u);

    EXPECT_EQ(await(r.getUndeletedAttachmentIdsByDocumentId("a")), QStringList{"att1"});
    EXPECT_EQ(await(r.getDeletedAttachmentIdsByDocumentIdAndDeletedAt(kDeletedAt, "a")), QStringList{"att2"});
    const auto attachments = latest(r.watchAttachmentsByDocumentId("a"));
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(attachments[0].url, QStringLiteral("https://files.example/att1"));
    // The cover is compared as a whole with the attachment from the list, so both reads must fill
    // the same fields.
    EXPECT_EQ(await(r.getCoverImageByDocumentId("a")), attachments[0]);
    // List "b" was added without a cover id, which reads as no value and not as an error.
    EXPECT_EQ(await(r.getCoverImageByDocumentId("b")), std::nullopt);

    // The deleted team2 is still listed here, because this watch follows the links of the list.
    EXPECT_EQ(sorted(latest(r.watchDocumentTeamSubscriberIds("a"))), (QStringList{"team1", "team2"}));
    EXPECT_EQ(sorted(latest(r.watchDocumentDirectUserSubscriberIds("a"))), (QStringList{"u1", "u4"}));
    EXPECT_EQ(sorted(await(r.getDocumentDirectUserSubscriberIds("a"))), (QStringList{"u1", "u4"}));
    EXPECT_EQ(sorted(latest(r.watchAllDocumentUserSubscriberIds("a"))), (QStringList{"u1", "u2", "u4"}))
        << "members of the deleted team are left out, a member who is also direct comes once";
}

TEST_F(DocumentsReadsTest, WatchesFollowWritesAndDropRepeatsWhereTheyShould) {
    // The watches are opened before the writes below. The counts taken after the first pump are
    // the baseline for telling a new delivery from a dropped repeat.
    auto completed = record(repository->watchCompletedTaskIdsByParentDocumentId("a"));
    auto cover = record(repository->watchCoverImageByDocumentId("a"));
    auto sublists = record(repository->watchSublistsByDocumentId("a"));
    pump();
    ASSERT_EQ(completed.values->size(), 1u);
    ASSERT_EQ(cover.values->size(), 1u);

    // Both writes touch a watched table without changing a result: t4 is not completed, and att2
    // is neither live nor the cover.
    change("tasks", "UPDATE tasks SET title = 'renamed' WHERE id = 't4'");
    change("attachments", "UPDATE attachments SET file_name = 'other.png' WHERE id = 'att2'");
    pump();
    EXPECT_EQ(completed.values->size(), 1u) << "the same completed ids are not delivered again";
    EXPECT_EQ(cover.values->size(), 1u) << "the same cover is not delivered again";

    change("tasks", "UPDATE tasks SET completed_at = '2025-03-05T00:00:00.000Z' WHERE id = 't4'");
    // The cover is the same attachment as before, but its upload state differs, so it counts as a
    // new value and must be delivered.
    change("attachments", "UPDATE attachments SET upload_state = '{\"progress\":0.5,\"runtimeType\":\"uploading\"}' WHERE id = 'att1'");
    pump();
    ASSERT_EQ(completed.values->size(), 2u);
    EXPECT_EQ(sorted(completed.values->back()), (QStringList{"t1", "t4"}));
    ASSERT_EQ(cover.values->size(), 2u);
    EXPECT_EQ(cover.values->back()->uploadState, AttachmentUploadState::uploading(0.5));

    // Goes through the repository and not through change, so the write itself has to wake the
    // watch of the sublists.
    await(repository->deleteDocument("shelf"));
    pump();
    ASSERT_FALSE(sublists.values->empty());
    EXPECT_EQ(sublists.values->back(), (std::vector<Sublist>{{"x", "Held twice", "x"}}));
    // The two rows are the link from "a" to "shelf" and the link from "shelf" to "y".
    EXPECT_EQ(database.sql().select(QStringLiteral("SELECT * FROM documents_sublists WHERE sublist_id = 'shelf' OR document_id = 'shelf'")).size(), 2u)
        << "a deleted list's sublist links stay in both directions";
}

TEST_F(DocumentsReadsTest, AWindowReadsWhatTheHelpersDatabaseHolds) {
    // The window talks to the handler over a client of its own, while r reads the database
    // directly. Comparing the two checks encoding and decoding together, so a field lost on the
    // way shows as a difference.
    IpcDocumentsRepository window(startClient());
    auto& r = *repository;
    EXPECT_EQ(latest(window.watchDocumentById("a")), await(r.getDocumentById("a")));
    EXPECT_EQ(latest(window.watchDocumentById("nothing")), std::nullopt);
    EXPECT_EQ(latest(window.watchDocumentsByIds({"a", "b"})), latest(r.watchDocumentsByIds({"a", "b"})));
    EXPECT_EQ(latest(window.watchAllDocuments()), latest(r.watchAllDocuments()));
    EXPECT_EQ(latest(window.watchAllShareableDocuments()), latest(r.watchAllShareableDocuments()));
    EXPECT_EQ(latest(window.watchDocumentsOwnedByTeam("team1")), latest(r.watchDocumentsOwnedByTeam("team1")));
    EXPECT_EQ(latest(window.watchDocumentCountByAuthor("ann")), 2);
    EXPECT_EQ(sorted(await(window.getUndeletedTaskIdsByDocumentId("a"))), (QStringList{"t1", "t4"}));
    // The instant must survive the trip to the millisecond: rounded to the second, it would no
    // longer match t3.
    EXPECT_EQ(await(window.getDeletedTaskIdsByDocumentIdAndDeletedAt(kMillisecondLater, "a")), QStringList{"t3"});
    EXPECT_EQ(latest(window.watchCompletedTaskIdsByParentDocumentId("a")), QStringList{"t1"});
    EXPECT_EQ(sorted(await(window.getUndeletedSublistIdsByDocumentId("a"))), (QStringList{"shelf", "x"}));
    EXPECT_EQ(await(window.getDeletedSublistIdsByDocumentIdAndDeletedAt(kDeletedAt, "a")), QStringList{"gone"});
    EXPECT_EQ(latest(window.watchSublistsByDocumentId("a")), latest(r.watchSublistsByDocumentId("a")));
    EXPECT_EQ(await(window.getParentDocumentIdBySublistId("shelf")), QStringLiteral("a"));
    EXPECT_EQ(await(window.getParentDocumentIdBySublistId("y")), std::nullopt);
    EXPECT_EQ(latest(window.watchParentDocumentIdBySublistId("shelf")), QStringLiteral("a"));
    EXPECT_EQ(await(window.getUndeletedAttachmentIdsByDocumentId("a")), QStringList{"att1"});
    EXPECT_EQ(await(window.getDeletedAttachmentIdsByDocumentIdAndDeletedAt(kDeletedAt, "a")), QStringList{"att2"});
    EXPECT_EQ(latest(window.watchAttachmentsByDocumentId("a")), latest(r.watchAttachmentsByDocumentId("a")));
    EXPECT_EQ(await(window.getCoverImageByDocumentId("a")), await(r.getCoverImageByDocumentId("a")));
    EXPECT_EQ(await(window.getCoverImageByDocumentId("b")), std::nullopt);
    EXPECT_EQ(latest(window.watchCoverImageByDocumentId("a")), await(r.getCoverImageByDocumentId("a")));
    EXPECT_EQ(sorted(latest(window.watchDocumentTeamSubscriberIds("a"))), (QStringList{"team1", "team2"}));
    EXPECT_EQ(sorted(latest(window.watchDocumentDirectUserSubscriberIds("a"))), (QStringList{"u1", "u4"}));
    EXPECT_EQ(sorted(latest(window.watchAllDocumentUserSubscriberIds("a"))), (QStringList{"u1", "u2", "u4"}));
    // No task t9 exists, yet the result must have a key for it. t1 is held by "a" alone, hence one
    // parent.
    const auto parents = latest(window.watchParentDocumentsBySubtaskIds({"t1", "t9"}));
    EXPECT_EQ(parents.dataByTaskId.at("t1").size(), 1u);
    EXPECT_EQ(parents.dataByTaskId.count("t9"), 1u) << "a task without a live parent has an empty entry";

    // A failure in the helper comes back as a remote failure.
    auto twoParents = record(window.watchParentDocumentIdBySublistId("x"));
    pump();
    ASSERT_EQ(twoParents.errors->size(), 1u);
    // The same failure is a StateError when read directly. Its type does not cross the channel;
    // the window sees a RemoteException instead.
    EXPECT_THROW(std::rethrow_exception(twoParents.errors->front()), RemoteException);
}

// A list's meeting reaches a window as it is recorded: none, started, finished; another list's
// meeting is not its own.
TEST_F(DocumentsReadsTest, AListsMeetingReachesAWindowFromItsStartToItsFinish) {
    IpcDocumentsRepository window(startClient());
    // The same list is watched through the window and directly, so the end of the test can compare
    // both after the same writes.
    auto meeting = record(window.watchMeetingByDocumentId("a"));
    auto direct = record(repository->watchMeetingByDocumentId("a"));
    pump();
    ASSERT_EQ(meeting.values->size(), 1u);
    EXPECT_EQ(meeting.values->back(), std::nullopt);

    // This meeting belongs to "b". It is written to the same table first, so the watch of "a" has
    // to pick its own row and not just the first one.
    change("meetings", "INSERT INTO meetings (id, document_id, started_at, finished_at) VALUES ('m0', 'b', '2025-03-04T09:00:00.000Z', NULL)");
    change("meetings", "INSERT INTO meetings (id, document_id, started_at, finished_at) VALUES ('m1', 'a', '2025-03-04T10:00:00.000Z', NULL)");
    pump();
    ASSERT_FALSE(direct.values->empty());
    ASSERT_TRUE(direct.values->back().has_value());
    ASSERT_TRUE(meeting.errors->empty());
    ASSERT_TRUE(meeting.values->back().has_value());
    EXPECT_EQ(meeting.values->back()->id, "m1");
    EXPECT_EQ(meeting.values->back()->documentId, "a");
    // The start written above is 10:00 on 4 March 2025, the same instant as this constant. It is
    // reused for its value; nothing is deleted here.
    EXPECT_EQ(meeting.values->back()->startedAt, DateTime(kDeletedAtUtc));
    EXPECT_EQ(meeting.values->back()->finishedAt, std::nullopt) << "still running";

    change("meetings", "UPDATE meetings SET finished_at = '2025-03-04T10:25:30.000Z' WHERE id = 'm1'");
    pump();
    ASSERT_TRUE(meeting.values->back().has_value());
    EXPECT_EQ(meeting.values->back()->finishedAt, std::optional<DateTime>(zyn::UtcDateTime(2025, 3, 4, 10, 25, 30)));
    EXPECT_EQ(meeting.values->back(), direct.values->back()) << "the window sees what the helper's database holds";
    // The count is taken just before the next write, so the check does not depend on how many
    // events the earlier writes caused.
    const std::size_t seen = direct.values->size();
    // Changes the table but not the meeting of "a", so the repeated result has to be dropped.
    change("meetings", "UPDATE meetings SET finished_at = '2025-03-04T09:30:00.000Z' WHERE id = 'm0'");
    pump();
    EXPECT_EQ(direct.values->size(), seen) << "an unchanged meeting is not delivered again";
}

TEST_F(DocumentsReadsTest, AWindowsWritesAndRefusals) {
    IpcDocumentsRepository window(startClient());

    DocumentLinkChange change{.documentId = "b", .itemId = "att1", .sequenceId = 9, .updatedAt = zyn::UtcDateTime(2025, 3, 9)};
    // The direct read on the next line follows without a pump, because the call returns after the
    // helper has stored the link.
    await(window.addLink(DocumentLinkKind::attachment, change));
    EXPECT_EQ(await(repository->getUndeletedAttachmentIdsByDocumentId("b")), QStringList{"att1"});
    const auto stamped = await(repository->getDocumentById("b"));
    EXPECT_EQ(stamped->sequenceId, 9);
    EXPECT_EQ(stamped->updatedAt, DateTime(zyn::UtcDateTime(2025, 3, 9)));
    // Travels as a null sequence id, which the helper must tell from a number: the stored 9 stays
    // and does not turn into 0.
    change.sequenceId.reset();
    await(window.removeLink(DocumentLinkKind::attachment, change));
    EXPECT_TRUE(await(repository->getUndeletedAttachmentIdsByDocumentId("b")).isEmpty());
    EXPECT_EQ(await(repository->getDocumentById("b"))->sequenceId, 9) << "no sequence id keeps the stored one";

    // An empty instant clears the deletion, so the absence of a value has to cross the channel as
    // well.
    await(window.changeDocumentDeletedAt("gone", std::nullopt));
    EXPECT_EQ(await(repository->getDocumentById("gone"))->deletedAt, std::nullopt);

    const std::vector<std::pair<DocumentLinkKind, const char*>> refused{{DocumentLinkKind::task, "addTaskToDocument() is not supported over IPC"},
                                                                        {DocumentLinkKind::team, "addTeamToDocument() is not supported over IPC"}};
    for (const auto& [kind, message] : refused) {
        try {
            await(window.addLink(kind, {.documentId = "b", .itemId = "t1"}));
            // Reached only if the call did not throw. An exception of another type is not caught
            // below and fails the test too.
            ADD_FAILURE() << message;
        } catch (const kit::UnsupportedError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(message));
        }
    }
    // The refused call for a task must not have left a link behind.
    EXPECT_TRUE(await(repository->getUndeletedTaskIdsByDocumentId("b")).isEmpty());

    // Names the helper does not serve: a null answer (an older helper answers a newer window
    // so), a stream that stays silent; a wrong argument is a remote failure.
    ClientMethodChannel raw(startClient(), kDocumentsRepositoryChannel);
    EXPECT_TRUE(await(raw.invokeMethod("dropAllDocuments", IpcValue("a"))).is_null());
    auto silent = record(raw.receiveBroadcastStream("watchEverything", IpcValue()));
    pump();
    EXPECT_TRUE(silent.values->empty());
    EXPECT_TRUE(silent.errors->empty());
    // The id should be a text. The helper refuses the number 7, and the refusal comes back as an
    // error, unlike the null for an unknown name above.
    EXPECT_THROW(await(raw.invokeMethod("getUndeletedTaskIdsByDocumentId", IpcValue(std::int64_t(7)))), RemoteException);
    // An answer that is not null shows that the name is served, even though the proxy has no
    // method for it.
    EXPECT_EQ(await(raw.invokeMethod("getDocumentDirectUserSubscriberIds", IpcValue("a"))).is_null(), false);
}

TEST_F(DocumentsReadsTest, TwoWindowsWatchIndependently) {
    IpcDocumentsRepository first(startClient());
    IpcDocumentsRepository second(startClient());
    auto one = record(first.watchAllDocuments());
    auto two = record(second.watchAllDocuments());
    pump();
    ASSERT_EQ(one.values->size(), 1u);
    ASSERT_EQ(two.values->size(), 1u);
    one.subscription.cancel();
    // Lets the cancellation take effect before the write, so that a later event for the first
    // window would be a real failure.
    pump();
    change("documents", "UPDATE documents SET title = 'Cherry' WHERE id = 'x'");
    pump();
    EXPECT_EQ(one.values->size(), 1u);
    ASSERT_EQ(two.values->size(), 2u);
    // "Cherry" sorts after "apple" and "Banana", so list x stays at index 2, where it stood as
    // "Held twice".
    EXPECT_EQ(two.values->back()[2].title, QStringLiteral("Cherry"));
}

}  // namespace
}  // namespace quillane::testing
