/*
 * Runs the named queries of q against one small seeded database and compares what they return or
 * change with results worked out by hand from the seed. The fixture builds and seeds the database
 * before each test, so tests can write freely, but the steps inside one test share its state and
 * depend on their order. Reads are checked twice: first as raw rows turned to text by flatten,
 * then as typed records built by resultsOf and described as text by lambdas. Further tests cover
 * conflict rules of writes, lists split over several statements, watches, row mappings, and
 * whether the query texts compile against the schema.
 */
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/query_results.h"

#include "database_test_support.h"

#include <QCoreApplication>

#include <sqlite3.h>

namespace quillane::testing {
namespace {

namespace q = quillane::queries;
using kit::SqlParams;

// A small world: documents d1..d5, tasks t1..t6, users, teams, boxes, labels, attachments,
// meetings, updates, messages and jobs.
constexpr const char* seed = R"sql(
INSERT INTO documents (id, sequence_id, title, owner_id, owner_type, author_id, created_at, updated_at, deleted_at, archived_at, emoji, cover_image_id) VALUES
 ('d1', 4, 'banana', 'u1', 'account', 'u1', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', NULL, NULL, 'b', 'a1'),
 ('d2', NULL, 'Apple', 'team1', 'team', 'u1', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', NULL, NULL, 'a', NULL),
 ('d3', 7, 'cherry', 'u2', 'account', 'u2', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', '2024-02-02T00:00:00.000Z', NULL, 'c', NULL),
 ('d4', NULL, 'archived', 'u1', 'account', 'u1', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', NULL, '2024-02-02T00:00:00.000Z', 'x', 'a2'),
 ('d5', NULL, 'child', 'u1', 'account', 'u1', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', NULL, NULL, 'y', NULL);
INSERT INTO tasks (id, sequence_id, author_id, title, inception_at, updated_at, completed_at, due_date, due_date_with_time, reminder_offset_in_minutes, deleted_at, archived_at, assignee_id, external_source_source_app_id) VALUES
 ('t1', 1, 'u1', 'first', '2024-01-01T00:00:00.000Z', 'x', NULL, '2024-03-07', NULL, -120, NULL, NULL, NULL, 'app1'),
 ('t2', NULL, 'u1', 'second', '2024-01-02T00:00:00.000Z', 'x', NULL, NULL, '2024-03-07T15:00:00.000Z', NULL, NULL, NULL, 'u1', NULL),
 ('t3', 3, 'u1', 'third', '2024-01-03T00:00:00.000Z', 'x', NULL, NULL, '2024-03-08T00:00:00.000Z', 30, NULL, NULL, NULL, NULL),
 ('t4', NULL, 'u1', 'assigned away', '2024-01-04T00:00:00.000Z', 'x', NULL, '2024-03-01', NULL, NULL, NULL, NULL, 'u2', NULL),
 ('t5', NULL, 'u1', 'done', '2024-01-05T00:00:00.000Z', 'x', '2024-02-01T00:00:00.000Z', '2024-03-01', NULL, 10, NULL, NULL, NULL, NULL),
 ('t6', NULL, 'u2', 'trashed', '2024-01-06T00:00:00.000Z', 'x', NULL, '2024-03-01', NULL, 10, '2024-02-02T00:00:00.000Z', NULL, NULL, NULL);
INSERT INTO documents_tasks (document_id, task_id) VALUES ('d1', 't1'), ('d1', 't5'), ('d1', 't6'), ('d2', 't2');
INSERT INTO documents_sublists (document_id, sublist_id) VALUES ('d1', 'd5'), ('d1', 'd3'), ('d1', 'd4'), ('d1', 'missing');
INSERT INTO documents_subscribers (document_id, user_id, inviter_id, invited_at) VALUES ('d1', 'u2', 'u1', 'x'), ('d1', 'u3', 'u1', 'x');
INSERT INTO documents_teams (document_id, team_id, inviter_id, invited_at) VALUES ('d1', 'team1', 'u1', 'x'), ('d2', 'team1', 'u1', 'x'), ('d1', 'team2', 'u1', 'x');
INSERT INTO teams (id, sequence_id, name, author_id, deleted_at, avatar_image_id, cover_image_id) VALUES
 ('team1', 9, 'Team', 'u1', NULL, 'a3', 'a1'), ('team2', NULL, 'Gone', 'u1', '2024-01-01T00:00:00.000Z', 'none', 'a1'), ('team3', NULL, 'Empty', 'u1', NULL, 'a3', 'none');
INSERT INTO teams_users (team_id, user_id, invite_accepted) VALUES ('team1', 'u2', 1), ('team1', 'u4', 0), ('team2', 'u5', 1);
INSERT INTO users (id, email, first_name, last_name, photo_url, status, service_account, updated_at) VALUES
 ('u1', 'a', 'Ann', 'Zed', '', 1, 0, '2024-01-02T00:00:00.000Z'), ('u2', 'b', 'Ann', 'Bee', '', 0, 0, NULL),
 ('u3', 'c', 'Bob', 'Cee', '', 2, 0, '2024-01-05T00:00:00.000Z'), ('u4', 'd', 'Carl', 'Dee', '', 1, 1, NULL);
INSERT INTO delta_documents (parent_id, parent_type, version, last_updated, contents) VALUES
 ('d1', 'document', 1, '2024-01-01T00:00:00.000Z', '[]'), ('t1', 'task', 1, '2024-03-01T00:00:00.000Z', '[]'), ('t2', 'task', 1, NULL, '[]');
INSERT INTO delta_documents_list_sublists (parent_id, sublist_id, position) VALUES ('d1', 'd5', 1), ('d1', 'd3', 0);
INSERT INTO tasks_subtasks (task_id, subtask_id) VALUES ('t1', 't2'), ('t1', 't5'), ('t1', 't6'), ('t1', 'ghost'), ('t3', 't5');
INSERT INTO labels (title) VALUES ('work'), ('Home'), ('home'), ('unused');
INSERT INTO tasks_labels (task_id, label_id) VALUES ('t1', 1), ('t1', 2), ('t2', 3), ('t6', 4), ('t1', 99);
INSERT INTO tasks_access (task_id, accessor_id, accessor_type, ref_count) VALUES ('t1', 'z', 'team', 1), ('t1', 'a', 'individual', 0), ('t1', 'b', 'individual', 2);
INSERT INTO source_apps (id, app_icons, names, platforms) VALUES ('app1', '[]', '[{"locale":"en","name":"Mail"}]', '[]');
INSERT INTO boxes_tasks (id, box_id, task_id, reason_in_box, position) VALUES
 (1, 'inbox', 't1', 'explicit_user_action', 0.0), (2, 'inbox', 't2', 'explicit_user_action', 0.0),
 (3, 'inbox', 't5', 'explicit_user_action', -1.0), (4, 'inbox', 'nowhere', 'implicit_system_rule', -2.0), (5, 'focus', 't3', 'explicit_user_action', 1.0);
INSERT INTO attachments (id, sequence_id, author_id, type, theme, file_name, mime_type, url, size, upload_state, deleted_at) VALUES
 ('a1', 2, 'u1', 'cover', 'dark', 'c.png', 'image/png', 'http://c', 1, '{"runtimeType":"success"}', NULL),
 ('a2', NULL, 'u1', NULL, NULL, 'x.png', 'image/png', NULL, 1, '{"runtimeType":"success"}', '2024-02-02T00:00:00.000Z'),
 ('a3', NULL, '', 'avatar', NULL, 'v.png', 'image/png', 'http://v', 1, '{"runtimeType":"success"}', NULL);
INSERT INTO documents_attachments (document_id, attachment_id) VALUES ('d1', 'a1'), ('d1', 'a2'), ('d1', 'gone');
INSERT INTO tasks_attachments (task_id, attachment_id) VALUES ('t1', 'a1'), ('t6', 'a3'), ('nowhere', 'a3');
INSERT INTO meetings (id, document_id, started_at) VALUES ('m1', 'd1', '2024-01-01T00:00:00.000Z');
INSERT INTO meeting_utterances (id, meeting_id, start_time_offset, end_time_offset, transcript, speaker_id) VALUES ('x2', 'm1', 2000, 3000, 'later', 1), ('x1', 'm1', 1000, 2000, 'first', 0);
INSERT INTO meeting_recordings (meeting_id, source, acknowledged, start_time_offset, length) VALUES ('m1', 'mic', 0, 5, 10), ('m1', 'system', 1, 1, 10), ('m1', 'system', 0, 2, 10);
INSERT INTO updates (id, sequence_id, type, read, timestamp, deleted_at) VALUES ('up1', 1, '{}', 0, '2024-01-01T00:00:00.001Z', NULL), ('up2', NULL, '{}', 0, '2024-01-01T00:00:00.002Z', NULL), ('up3', 3, '{}', 0, '2024-01-03T00:00:00.000Z', '2024-01-04T00:00:00.000Z');
INSERT INTO messages (uuid, task_id, author_id, is_author_current_user, created_at, content, read, message_type) VALUES
 ('msg1', 't1', 'u1', 0, 'x', 'hi', 0, 0), ('msg2', 't1', 'u1', 0, 'x', 'hi', 0, 0), ('msg3', 't1', 'u1', 0, 'x', 'hi', NULL, 0), ('msg4', 't2', 'u1', 0, 'x', 'hi', 1, 0);
INSERT INTO jobs (id, name, arguments, retry_options, persisted_at) VALUES ('job-b', 'n', '{}', '{}', '2024-01-01T09:00:00.000'), ('job-a', 'n', '{}', '{}', '2024-01-01T08:00:00.000');
)sql";

// A result as text: each row's values joined by "|", NULL as "~".
std::vector<QString> flatten(const std::vector<kit::SqlRow>& rows) {
    // Rows and columns keep the order the query gave them, so a test comparing this output also
    // pins the column order of the SELECT.
    std::vector<QString> out;
    for (const auto& row : rows) {
        QStringList values;
        for (const auto& v : row.values()) {
            // Apostrophes are stripped from the described value so that expectations can be
            // written bare: d1 rather than 'd1'. An apostrophe inside a value would vanish too,
            // and a text that is itself "~" would look like NULL, so seed values should contain
            // neither.
            values << (kit::isSqlNull(v) ? QStringLiteral("~") : kit::describeSqlValue(v).remove(QLatin1Char('\'')));
        }
        out.push_back(values.join(QLatin1Char('|')));
    }
    return out;
}

// GoogleTest creates a new fixture object per test and calls SetUp before the body, so db is made
// and seeded anew each time. Changing a seed row can shift expected results in several tests at
// once, since they share the one script.
class NamedQueriesTest : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        db = makeDatabase();
        // The seed deliberately links to rows that do not exist, such as subtask 'ghost',
        // attachment 'gone', label 99 and task 'nowhere'. It therefore loads only as long as no
        // foreign key check rejects such links.
        db->sql().executeScript(seed);
    }
    // Empty until SetUp assigns it; test bodies may rely on it being set.
    std::unique_ptr<ZynDatabase> db;
};

// One query with its input and expected output. It is an aggregate filled by position, so a case
// that compares whole rows but sets sorted must still write an empty columns first, as in "{},
// true".
struct SelectCase {
    // Points at a query object of namespace q and does not own it.
    const q::NamedQuery* query;
    // Values for the fixed placeholders, in the order the query numbers them; for
    // idsOfTasksDueTodayOrOverdue that is user, day, then the end of the day.
    SqlParams params;
    // Values for a query that takes a list of any length. Empty is also a real input:
    // documentsByIds with no ids returns no rows rather than every document.
    SqlParams list;
    std::vector<QString> expected;  // rows, or the given columns of them
    std::vector<QString> columns = {};  // when not empty: only these columns are compared
    // Sorting keeps duplicates, so a row returned twice still fails the comparison. Leave this
    // false when the query promises an order, or the order goes untested.
    bool sorted = false;            // compare as sets where the order is SQLite's own
};

// Documents show how the filters differ. documentsByIds for d1, d3, d4, d2 gives d1 and d2,
// because d3 is deleted and d4 archived, while documentById still finds d3 and
// sublistsByDocumentId still lists d4. Titles sort without regard to case: Apple, banana, child.
// The user subscribers of d1 are u2 and u3 directly plus u2 and u4 through team1, with u2 reported
// once; u5 is left out because team2 is deleted. A NULL deletion time matches nothing, even though
// t1 and t5 have NULL there.
TEST_F(NamedQueriesTest, SelectsOverTheSeededWorld) {
    // For tasks due by 2024-03-07, t1 matches by date and t2 by its time of 15:00. t3 falls
    // exactly on the upper bound and is excluded, t4 is assigned to u2, t5 is completed and t6
    // deleted. Subtasks of t1 are t2, t5, t6 and 'ghost': the id list drops only the deleted t6,
    // but the total count is 2 because 'ghost' has no task row either. In the inbox t1 and t2
    // share position 0 and t2, the later row, comes first. filteredTaskIdsForBoxId also drops the
    // completed t5 and the missing 'nowhere'.
    const SelectCase cases[] = {
        {&q::documentById, {"d3"}, {}, {"d3"}, {"id"}},
        {&q::documentsByIds, {}, {"d1", "d3", "d4", "d2"}, {"d1", "d2"}, {"id"}, true},
        {&q::documentsByIds, {}, {}, {}, {"id"}},
        {&q::allNonDeletedDocuments, {}, {}, {"Apple", "banana", "child"}, {"title"}},
        {&q::allShareableDocuments, {}, {}, {"d2|Apple|u1|a|1|team1|team", "d1|banana|u1|b|1|u1|account", "d5|child|u1|y|0|u1|account"}},
        {&q::documentsOwnedByTeam, {"team1"}, {}, {"d2|Apple|a|u1|1"}},
        {&q::documentIdsAndNonNullSequenceIds, {}, {}, {"d1|4", "d3|7"}, {}, true},
        {&q::documentCountByAuthor, {"u1"}, {}, {"3"}},
        {&q::hasAnyDocuments, {}, {}, {"1"}},
        {&q::documentsContainingTask, {"t2"}, {}, {"d2"}, {"id"}},
        {&q::undeletedTaskIdsByDocumentId, {"d1"}, {}, {"t1", "t5"}, {}, true},
        {&q::completedTaskIdsByParentDocumentId, {"d1"}, {}, {"t5"}},
        {&q::deletedTaskIdsByDocumentIdAndDeletedAt, {"d1", "2024-02-02T00:00:00.000Z"}, {}, {"t6"}},
        {&q::deletedTaskIdsByDocumentIdAndDeletedAt, {"d1", kit::sqlNull()}, {}, {}},
        {&q::listParentDocumentsBySubtaskIds, {}, {"t1", "t2", "t9"}, {"t1|d1|banana|b", "t2|d2|Apple|a"}, {}, true},
        {&q::sublistsByDocumentId, {"d1"}, {}, {"d4|archived|x", "d5|child|y"}, {}, true},
        {&q::deletedSublistIdsByDocumentIdAndDeletedAt, {"d1", "2024-02-02T00:00:00.000Z"}, {}, {"d3"}},
        {&q::listParentDocumentsBySublistId, {"d5"}, {}, {"d1"}},
        {&q::documentAllUserSubscriberIds, {"d1"}, {}, {"u2", "u3", "u4"}, {}, true},
        {&q::documentTeamSubscriberIds, {"d1"}, {}, {"team1", "team2"}, {}, true},
        {&q::taskDeltaDocumentsByTaskIds, {}, {"t1", "t9"}, {"t1"}, {"parent_id"}},
        {&q::getLastUpdatedDeltaDocumentTimestamp, {}, {}, {"2024-03-01T00:00:00.000Z"}},
        {&q::tasksIdsWithoutDeltaDocument, {}, {}, {"t3", "t4", "t5", "t6"}, {}, true},
        {&q::sublistIdsByParentId, {"d1"}, {}, {"d3", "d5"}},
        {&q::idsOfTasksDueTodayOrOverdue, {"u1", "2024-03-07", "2024-03-08T00:00:00.000Z"}, {}, {"t2", "t1"}},
        {&q::idsOfAllTasks, {}, {}, {"t5", "t4", "t3", "t2", "t1"}},
        {&q::notifiableTasks, {}, {}, {"t3", "t1"}, {"id"}},
        {&q::taskIdsAndNonNullSequenceIds, {}, {}, {"t1|1", "t3|3"}, {}, true},
        {&q::countCompletedTasksByUserId, {"u1"}, {}, {"1"}},
        {&q::taskSubtaskIds, {"t1"}, {}, {"t2", "t5", "ghost"}, {}, true},
        {&q::getSubtaskIdsByDeletedAt, {"2024-02-02T00:00:00.000Z"}, {}, {"t1|t1|t6"}},
        {&q::getCompletedSubtaskCountsByParentTaskIds, {}, {"t1", "t3", "t4"}, {"t1|1", "t3|1"}, {}, true},
        {&q::getTotalSubtaskCountsByParentTaskIds, {}, {"t1", "t3"}, {"t1|2", "t3|1"}, {}, true},
        {&q::listAllUsedLabels, {}, {}, {"home", "Home", "work"}, {}, true},
        {&q::listLabelsForTaskId, {"t1"}, {}, {"~", "Home", "work"}, {}, true},
        {&q::getLabelIdForTitle, {"home"}, {}, {"3"}},
        {&q::taskAccessors, {"t1"}, {}, {"t1|z|team|1", "t1|b|individual|2"}},
        {&q::getSourceAppByTaskId, {"t1"}, {}, {"app1"}, {"id"}},
        {&q::filteredTaskIdsForBoxId, {"inbox"}, {}, {"t2", "t1"}},
        {&q::taskPositionsForBoxId, {"inbox"}, {}, {"nowhere|-2", "t5|-1", "t2|0", "t1|0"}},
        {&q::taskIdsForBoxId, {"inbox"}, {}, {"nowhere", "t5", "t2", "t1"}},
        {&q::reasonTaskInBox, {"t3", "focus"}, {}, {"explicit_user_action"}},
        {&q::allUsers, {}, {}, {"u2", "u1"}, {"id"}},
        {&q::allUsersIncludingServiceAccounts, {}, {}, {"u2", "u1", "u4"}, {"id"}},
        {&q::usersByIds, {}, {"u3", "u1", "u3"}, {"u1", "u3"}, {"id"}},
        {&q::lastUpdatedAt, {}, {}, {"2024-01-05T00:00:00.000Z"}},
        {&q::selectTeams, {}, {}, {"team1|http://v|2", "team3|http://v|0"}, {"id", "avatar_image_url", "member_count"}, true},
        {&q::selectTeamsByUserId, {"u2"}, {}, {"team1|1"}, {"id", "member_count"}},
        {&q::selectTeamsByUserId, {"u4"}, {}, {}, {"id"}},
        {&q::teamIdsAndNonNullSequenceIds, {}, {}, {"team1|9"}},
        {&q::attachmentsByDocumentId, {"d1"}, {}, {"a1"}, {"id"}},
        {&q::attachmentsByTaskId, {"t6"}, {}, {"a3"}, {"id"}},
        {&q::coverImageByDocumentId, {"d1"}, {}, {"a1"}, {"id"}},
        {&q::coverImageByDocumentId, {"d4"}, {}, {}, {"id"}},
        {&q::selectTeamCoverImage, {"team1"}, {}, {"a1"}, {"id"}},
        {&q::predefinedCoverImages, {}, {}, {"a1|dark|http://c"}},
        {&q::predefinedAvatarImages, {}, {}, {"a3|http://v"}},
        {&q::taskAttachmentIds, {"nowhere"}, {}, {"a3"}},
        {&q::taskAttachmentIds, {"t6"}, {}, {}},
        {&q::undeletedAttachmentIdsByDocumentId, {"d1"}, {}, {"a1"}},
        {&q::utterancesByMeeting, {"m1"}, {}, {"x1", "x2"}, {"id"}},
        {&q::unacknowledgedRecordingsForMeeting, {"m1"}, {}, {"3|system|2|10", "1|mic|5|10"}},
        {&q::selectUpdates, {}, {}, {"up2", "up1"}, {"id"}},
        {&q::countUnreadMessagesByTaskIds, {}, {"t1", "t2"}, {"t1|2"}},
        {&q::getOldestJob, {}, {}, {"job-b"}, {"id"}},
    };
    // The cases only read, so their order does not matter and a case can be added anywhere. More
    // traces from the seed: team1 counts 2 members in selectTeams, where the unaccepted u4 is
    // included, but 1 in selectTeamsByUserId, where u4 gets no team at all. Task t1 has unread
    // messages msg1 and msg2; msg3 has a NULL read flag and is not counted, and t2 has no row
    // instead of a zero.
    for (const auto& c : cases) {
        // Adds the query's name to a failure message, since all cases fail on the same source
        // line.
        SCOPED_TRACE(c.query->name);
        auto rows = db->select(*c.query, c.params, c.list);
        std::vector<QString> actual;
        // Without named columns the complete row is compared, so adding a column to such a query
        // breaks its case.
        if (c.columns.empty()) {
            actual = flatten(rows);
        } else {
            for (const auto& row : rows) {
                QStringList values;
                // Columns are read by name and as text, numbers included: member_count is expected
                // as "2". NULL becomes "~" here as in flatten.
                for (const auto& column : c.columns) values << row.textOrNull(column).value_or("~");
                actual.push_back(values.join(QLatin1Char('|')));
            }
        }
        // Copied because the cases are const and sorting needs a list it can change.
        auto expected = c.expected;
        if (c.sorted) {
            std::sort(actual.begin(), actual.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(actual, expected);
    }
}

// selectOne demands exactly one row and selectOneOrNone at most one; both throw StateError instead
// of picking a row or returning an empty one.
TEST_F(NamedQueriesTest, OneAndOneOrNoneReads) {
    // This query takes the box first and the task second, whereas reasonTaskInBox, addTaskToBox
    // and removeTaskFromBox take the task first. Both are texts, so swapped arguments would merely
    // find nothing.
    EXPECT_FALSE(db->selectOneOrNone(q::boxTaskById, {"focus", "t1"}).has_value());
    // Row 5 of boxes_tasks is the seeded link of t3 to the focus box.
    EXPECT_EQ(db->selectOneOrNone(q::boxTaskById, {"focus", "t3"})->integer("id"), 5);
    EXPECT_THROW(db->selectOne(q::meetingById, {"nope"}), kit::StateError);
    EXPECT_EQ(db->selectOne(q::meetingById, {"m1"}).text("document_id"), "d1");
    // The seed makes d1 the parent of d5; this adds d2 as a second parent, so the next read finds
    // two rows and must throw.
    db->write(q::addSublistToDocument, {"d2", "d5"});
    EXPECT_THROW(db->selectOneOrNone(q::listParentDocumentsBySublistId, {"d5"}), kit::StateError);
    // With the table emptied, an absent job is reported as an empty optional and not as an error.
    db->sql().execute("DELETE FROM jobs");
    EXPECT_FALSE(db->selectOneOrNone(q::getOldestJob).has_value());
}

// The result of write depends on the statement: an insert gives the id of the new row, an update
// or delete the number of rows changed. The steps run on one database, and later counts include
// what earlier steps added or removed.
TEST_F(NamedQueriesTest, WritesAndTheirConflictRules) {
    auto& sql = db->sql();
    // Links that exist already are kept with their id.
    const auto firstId = sql.select("SELECT id FROM documents_tasks WHERE document_id = 'd1' AND task_id = 't1'").front().integer("id");
    db->write(q::addTaskToDocument, {"d1", "t1"});
    EXPECT_EQ(sql.select("SELECT id FROM documents_tasks WHERE document_id = 'd1' AND task_id = 't1'").front().integer("id"), firstId);
    EXPECT_EQ(db->write(q::removeTaskFromDocument, {"d1", "t1"}), 1);
    // Removing a link that is already gone changes 0 rows and does not throw, so removal can be
    // repeated.
    EXPECT_EQ(db->write(q::removeTaskFromDocument, {"d1", "t1"}), 0);

    // Re-sharing replaces the row.
    db->write(q::addSubscriberToDocument, {"d1", "u2", "u9", "2025-01-01T00:00:00.000Z"});
    // The expected list has one element, which also shows that the earlier row with inviter u1 is
    // gone and not merely joined by a second one.
    EXPECT_EQ(flatten(sql.select("SELECT inviter_id FROM documents_subscribers WHERE document_id = 'd1' AND user_id = 'u2'")),
              std::vector<QString>{"u9"});

    // Access counts are set, not added.
    db->write(q::updateTaskAccessor, {"t2", "team9", "team", std::int64_t{2}});
    // Writing 2 and then 1 leaves 1; adding would have left 3. The caller must therefore pass the
    // complete new count.
    db->write(q::updateTaskAccessor, {"t2", "team9", "team", std::int64_t{1}});
    EXPECT_EQ(flatten(db->select(q::taskAccessors, {"t2"})), std::vector<QString>{"t2|team9|team|1"});
    // An accessor is identified by task, accessor id and accessor type together, so all three are
    // passed.
    EXPECT_EQ(db->write(q::deleteTaskAccessor, {"t2", "team9", "team"}), 1);

    // A new label's id; a clashing title inserts nothing.
    const auto labelId = db->write(q::insertLabel, {"fresh"});
    // Looks the label up by title to confirm that the value returned by the insert really is its
    // id, which the association below relies on.
    EXPECT_EQ(db->selectOne(q::getLabelIdForTitle, {"fresh"}).integer("id"), labelId);
    db->write(q::insertLabel, {"fresh"});
    // Four seeded labels plus "fresh" make 5; the second insert of the same title leaves that
    // number alone.
    EXPECT_EQ(count(sql, "labels"), 5);
    db->write(q::associateLabelIdWithTaskId, {"t3", labelId});
    // Linking the same label twice stores one link, which the count of 1 from clearLabelsForTaskId
    // confirms further down.
    db->write(q::associateLabelIdWithTaskId, {"t3", labelId});
    // t1 is linked to labels 1 (work), 2 (Home) and 99. The two titles match the first two; label
    // 99 has no row and so no title to match.
    EXPECT_EQ(db->write(q::removeLabelsForTaskIdMatchingTitles, {"t1"}, {"work", "Home"}), 2);
    // An empty title list removes nothing, as opposed to every label of the task. The next line
    // would return 0 if the link of t3 had been lost here.
    EXPECT_EQ(db->write(q::removeLabelsForTaskIdMatchingTitles, {"t3"}, {}), 0);
    EXPECT_EQ(db->write(q::clearLabelsForTaskId, {"t3"}), 1);

    // A second link of a task to one box is refused.
    EXPECT_THROW(db->write(q::addTaskToBox, {"t1", "inbox", "explicit_user_action", 3.0}), kit::SqlException);
    // The seed fills boxes_tasks but not boxes, so this first insert creates the row. Ignoring the
    // second keeps sequence 1, while the replace below overwrites it with 3.
    db->write(q::insertOrIgnoreBox, {"inbox", std::int64_t{1}});
    db->write(q::insertOrIgnoreBox, {"inbox", std::int64_t{2}});
    EXPECT_EQ(flatten(sql.select("SELECT sequence_id FROM boxes")), std::vector<QString>{"1"});
    db->write(q::insertOrReplaceBox, {"inbox", std::int64_t{3}});
    EXPECT_EQ(flatten(sql.select("SELECT sequence_id FROM boxes")), std::vector<QString>{"3"});
    // The refused insert above left no row behind, so t1 still has just its one inbox link.
    EXPECT_EQ(db->write(q::removeTaskFromAllBoxes, {"t1"}), 1);

    // Memberships: adding again changes nothing; accepting a missing one is no error.
    db->write(q::addTeamMember, {"team1", "u4", std::int64_t{1}});
    // The insert passed 1 for invite_accepted but u4 keeps the seeded 0, so adding a member again
    // cannot accept a pending invitation; acceptTeamInvite is the query for that.
    EXPECT_EQ(flatten(sql.select("SELECT invite_accepted FROM teams_users WHERE user_id = 'u4'")), std::vector<QString>{"0"});
    EXPECT_EQ(db->write(q::acceptTeamInvite, {"team1", "nobody"}), 0);

    // Meetings: a second insert of one id is ignored; recordings always get a new row.
    db->write(q::insertOrIgnoreMeeting, {"m1", "d2", "2030-01-01T00:00:00.000Z", kit::sqlNull()});
    // The ignored insert carried d2 and a new start time; the stored meeting still belongs to d1.
    EXPECT_EQ(db->selectOne(q::meetingById, {"m1"}).text("document_id"), "d1");
    // Despite its name this query adds a row even when the values are identical. Only the returned
    // id tells the two recordings apart, which is why it is kept for the acknowledgement.
    const auto r1 = db->write(q::insertOrIgnoreMeetingRecording, {"m1", "mic", std::int64_t{7}, std::int64_t{1}});
    const auto r2 = db->write(q::insertOrIgnoreMeetingRecording, {"m1", "mic", std::int64_t{7}, std::int64_t{1}});
    EXPECT_NE(r1, r2);
    db->write(q::markRecordingAsAcknowledged, {r1});
    // The seed has two unacknowledged recordings, the two inserts make four, and acknowledging r1
    // leaves three.
    EXPECT_EQ(db->select(q::unacknowledgedRecordingsForMeeting, {"m1"}).size(), 3u);

    // Updates by list: empty lists change nothing.
    EXPECT_EQ(db->write(q::markUpdatesReadByIds, {}, {}), 0);
    // Ids without a row are passed over, so the count is 1 for a list of two.
    EXPECT_EQ(db->write(q::markUpdatesReadByIds, {}, {"up1", "nope"}), 1);
    EXPECT_EQ(db->write(q::deleteUpdatesByIds, {}, {"up1", "up2"}), 2);
}

// insertRow builds its statement from the columns it is given, unlike write, which runs a query's
// own text. The tests here fix that text and show what happens to columns that are left out.
TEST_F(NamedQueriesTest, WholeRowInsertsNameExactlyTheirColumns) {
    auto& sql = db->sql();
    std::vector<QString> log;
    // The callback appends to log by reference, so log.back() is the last statement run and has to
    // be read before another one is executed.
    sql.setStatementLog([&](const QString& s) { log.push_back(s); });
    db->insertRow(q::insertJob, {{"id", "j9"}, {"name", "n"}, {"arguments", "{}"}, {"retry_options", "{}"},
                                 {"persisted_at", "2024-01-01T00:00:00.000"}});
    // Column names appear quoted and in the order passed, with placeholders numbered to match:
    // persisted_at is fifth and takes ?5.
    EXPECT_EQ(log.back(), "INSERT INTO jobs (\"id\", \"name\", \"arguments\", \"retry_options\", \"persisted_at\") VALUES "
                          "(?1, ?2, ?3, ?4, ?5)");
    // A job with an existing id is an error; insertJob neither ignores nor replaces the old row.
    EXPECT_THROW(db->insertRow(q::insertJob, {{"id", "j9"}, {"name", "n"}, {"arguments", "{}"}, {"retry_options", "{}"},
                                               {"persisted_at", "x"}}),
                 kit::SqlException);
    // The oldest job is the first one inserted, whatever its persisted_at text says.
    EXPECT_EQ(db->selectOne(q::getOldestJob).text("id"), "job-b");

    // A replaced update takes the defaults for the columns left out.
    sql.execute("UPDATE updates SET read = 1, quick_action_done = 1 WHERE id = 'up1'");
    // Replacing works on the entire row, so a caller that passes only the changed columns loses
    // the rest. Here read and quick_action_done fall from 1 to 0, and the seeded sequence_id 1
    // becomes NULL.
    db->insertRow(q::insertUpdate, {{"id", "up1"}, {"type", "{}"}, {"timestamp", "2024-01-01T00:00:00.001Z"}});
    EXPECT_EQ(flatten(sql.select("SELECT read, quick_action_done, sequence_id FROM updates WHERE id = 'up1'")),
              std::vector<QString>{"0|0|~"});
}

// SQLite limits how many values one statement can bind. These calls exceed that limit, so their
// lists are split and the partial results must be joined into what a single statement would have
// given.
TEST_F(NamedQueriesTest, ListsBeyondTheHostParameterLimitRunInChunks) {
    // Lowers the limit on this connection alone, so that short lists are enough to force
    // splitting.
    sqlite3_limit(db->sql().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 4);
    SqlParams ids;
    for (int i = 0; i < 9; ++i) ids.push_back(QStringLiteral("nobody%1").arg(i));
    // The list ends up with 12 values: u2 at index 2, u1 at index 10 and u2 again at index 11.
    // With 4 values per statement that takes at least three, and the two users cannot come from
    // the same one.
    ids.insert(ids.begin() + 2, QString("u2"));
    ids.push_back(QString("u1"));
    ids.push_back(QString("u2"));
    std::vector<QString> users;
    // The repeated u2 must yield one row although its two occurrences lie in different chunks, so
    // removing duplicates within a single statement is not enough.
    for (const auto& row : db->select(q::usersByIds, {}, ids)) users.push_back(row.text("id"));
    EXPECT_EQ(users, (std::vector<QString>{"u2", "u1"}));  // Ann Bee, Ann Zed: the order holds across chunks

    SqlParams messages = ids;
    messages.push_back(QString("t1"));
    // t1 is the thirteenth and last value; the chunks before it match no message and must add no
    // rows of their own.
    EXPECT_EQ(flatten(db->select(q::countUnreadMessagesByTaskIds, {}, messages)), std::vector<QString>{"t1|2"});

    SqlParams titles{"a", "b", "c", "work", "Home"};
    // The task id uses one of the four slots in each statement, leaving three for titles, so five
    // titles need at least two statements. The matching ones stand at the end, so the count must
    // include the later chunk.
    EXPECT_EQ(db->write(q::removeLabelsForTaskIdMatchingTitles, {"t1"}, titles), 2);

    SqlParams updates{"up1", "up2", "x", "y", "z"};
    // Here the matches stand at the front and the final chunk changes nothing. The result is 2
    // only if counts are summed, not taken from the last statement.
    EXPECT_EQ(db->write(q::markUpdatesReadByIds, {}, updates), 2);
}

// A watch runs its query again when a table it reads is changed, not just the table the query is
// named for. filteredTaskIdsForBoxId depends on tasks as well as boxes_tasks.
TEST_F(NamedQueriesTest, WatchesFollowEveryTableTheyRead) {
    std::vector<std::vector<QString>> seen;
    // The mapper turns rows into the watched value, so the listener receives lists of ids and
    // never sees raw rows.
    auto watch = db->watch<std::vector<QString>>(q::filteredTaskIdsForBoxId, {"inbox"}, {},
                                                 [](const std::vector<kit::SqlRow>& rows) { return flatten(rows); });
    auto subscription = watch.listen([&](const auto& ids) { seen.push_back(ids); });
    // Results reach the listener through the event loop. Events are processed after each step so
    // that every state is delivered before the next write changes it.
    QCoreApplication::processEvents();
    // Completing a task of the box changes the list without a write to boxes_tasks.
    db->sql().write("UPDATE tasks SET completed_at = 'now' WHERE id = 't2'", {}, {{"tasks", kit::TableChangeKind::update}});
    // The write above is plain SQL and names tasks as its changed table itself. The named write
    // that follows needs no such list.
    QCoreApplication::processEvents();
    db->write(q::removeTaskFromBox, {"t1", "inbox"});
    QCoreApplication::processEvents();
    // The initial list is t2, t1; completing t2 leaves t1; unlinking t1 leaves an empty list,
    // which is delivered as a value of its own.
    EXPECT_EQ(seen, (std::vector<std::vector<QString>>{{"t2", "t1"}, {"t1"}, {}}));
}

// Checks the row types against real rows, including the stored texts they must refuse: an unknown
// enum name raises ArgumentError and an unreadable time FormatException.
TEST_F(NamedQueriesTest, LinkRowsMapTheirQueries) {
    const auto members = db->select(q::selectMembersByTeamId, {"team1"});
    // Asserted, not merely expected, because the next lines index into the result.
    ASSERT_EQ(members.size(), 2u);
    // The second member is u4, whose stored 0 becomes false; the JSON form below also carries a
    // boolean and not a number.
    EXPECT_EQ(TeamsUser::fromRow(members[1]), (TeamsUser{"team1", "u4", false}));
    EXPECT_EQ(TeamsUser::fromRow(members[1]).toJson()["invite_accepted"], false);

    db->sql().execute("INSERT INTO collaborator_teams (id, name, status, avatar_url) VALUES ('c1', 'C', 'active', ''), "
                      "('c2', 'D', 'deleted', '')");
    const auto active = db->select(q::activeCollaboratorTeams);
    // The deleted team c2 must be filtered out by the query, leaving c1.
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(CollaboratorTeam::fromRow(active.front()).toJson()["status"], "active");
    // Status names are matched with regard to case, so "Active" is refused although "active" was
    // accepted above. The row is read with plain SQL so that the query's own filter cannot hide it
    // from the mapping.
    db->sql().execute("UPDATE collaborator_teams SET status = 'Active' WHERE id = 'c1'");
    EXPECT_THROW(CollaboratorTeam::fromRow(db->sql().select("SELECT * FROM collaborator_teams WHERE id = 'c1'").front()),
                 kit::ArgumentError);

    // Ordering by id makes the first entry the seeded one with id 1; without it the front row
    // would be up to SQLite.
    const auto entries = db->sql().select("SELECT * FROM tasks_access WHERE task_id = 't1' ORDER BY id");
    EXPECT_EQ(TaskAccessEntry::fromRow(entries.front()), (TaskAccessEntry{1, "t1", "z", TaskAccessorType::team, 1}));
    // Changes every row, so the unordered read below fails whichever row comes first.
    db->sql().execute("UPDATE tasks_access SET accessor_type = 'group'");
    EXPECT_THROW(TaskAccessEntry::fromRow(db->sql().select("SELECT * FROM tasks_access").front()), kit::ArgumentError);

    // The seeded invitation time "x" is no date-time.
    const QString subscribers = "SELECT * FROM documents_subscribers ORDER BY id";
    EXPECT_THROW(DocumentsSubscriber::fromRow(db->sql().select(subscribers).front()), kit::FormatException);
    // Every subscriber gets a valid time, and the JSON must return the same text, with its
    // milliseconds and the Z.
    db->sql().execute("UPDATE documents_subscribers SET invited_at = '2024-01-01T00:00:00.000Z'");
    const auto subscriber = DocumentsSubscriber::fromRow(db->sql().select(subscribers).front());
    EXPECT_EQ(subscriber.toJson()["invited_at"], "2024-01-01T00:00:00.000Z");
    // Labels were inserted without ids, so they are numbered in seed order and "Home" is 2.
    EXPECT_EQ(Label::fromRow(db->sql().select("SELECT * FROM labels WHERE id = 2").front()), (Label{2, "Home"}));
}

// Compiles the queries listed in q::all, so a misspelt table or column is found even when no other
// test runs that query.
TEST_F(NamedQueriesTest, EveryNamedQueryPreparesAgainstTheSchema) {
    for (const auto* query : q::all) {
        SCOPED_TRACE(query->name);
        // A row insert has no fixed text: insertRow creates it from the columns of each call.
        if (query->kind == q::QueryKind::rowInsert) continue;
        // The 2 is the length assumed for a query's list, so its placeholders are expanded for two
        // values.
        const auto text = ZynDatabase::statementText(*query, 2);
        // EXPLAIN makes SQLite compile the statement and return its program without running it, so
        // writes leave the data alone. The same eight dummy texts are passed whatever the query
        // takes, as their values play no part.
        EXPECT_NO_THROW(db->sql().select(QStringLiteral("EXPLAIN ") + text, SqlParams(8, QString("p"))));
        // The check covers writing queries too, since only row inserts were skipped. For a read,
        // an empty set would leave a watch with no table to follow.
        EXPECT_FALSE(ZynDatabase::readSetOf(*query).isEmpty());
    }
    // Adding a query to q::all or removing one means changing this number as well.
    EXPECT_EQ(std::size(q::all), 138u);
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// Uses the same sign for an absent value as flatten, so expectations of both kinds read alike.
QString orNull(const std::optional<QString>& value) { return value.value_or(QStringLiteral("~")); }

// One typed select: its records, each described as text, against the expected texts.
struct RecordCase {
    const char* name;
    // Hides the record type behind a function returning texts, which lets cases of different
    // result types share one array. The query runs only when this is called.
    std::function<std::vector<QString>(ZynDatabase&)> records;
    std::vector<QString> expected;
    bool sorted = false;
};

// Result must be named by the caller because it appears only inside the body; Describe is deduced
// from the lambda.
template <typename Result, typename Describe>
std::function<std::vector<QString>(ZynDatabase&)> described(const q::NamedQuery& query, SqlParams params, SqlParams list,
                                                            Describe describe) {
    // The query is captured by reference and must outlive the returned function, which holds for
    // the namespace-level objects used below; a temporary would not do. Parameters, list and
    // lambda are copied, since the call's arguments are gone by the time the function runs.
    return [&query, params, list, describe](ZynDatabase& db) {
        std::vector<QString> out;
        for (const auto& record : resultsOf<Result>(db.select(query, params, list))) out.push_back(describe(record));
        return out;
    };
}

// Repeats part of the raw cases through the record types, so a failure here with the raw case
// passing points at the mapping and not at the SQL.
TEST_F(NamedQueriesTest, TypedRecordsOfTheSeededWorld) {
    const RecordCase cases[] = {
        {"taskAccessors",
         described<TaskAccessorsResult>(q::taskAccessors, {"t1"}, {},
                                        [](const TaskAccessorsResult& r) {
                                            // The call with three texts fills %1 to %3 in one go,
                                            // and the next call takes the lowest marker left, %4.
                                            // The arg calls must therefore follow the numbering of
                                            // the markers.
                                            return QStringLiteral("%1|%2|%3|%4").arg(r.taskId, r.accessorId,
                                                taskAccessorTypeName(r.accessorType)).arg(r.refCount);
                                        }),
         {"t1|z|team|1", "t1|b|individual|2"}},
        {"getSourceAppByTaskId",
         described<GetSourceAppByTaskIdResult>(q::getSourceAppByTaskId, {"t1"}, {},
                                               [](const GetSourceAppByTaskIdResult& r) {
                                                   // The JSON texts of the source app arrive parsed:
                                                   // names holds one entry, "Mail", and the two empty
                                                   // arrays give sizes of 0.
                                                   return QStringLiteral("%1|%2|%3|%4").arg(r.id, r.names.at(0).name)
                                                       .arg(r.appIcons.size()).arg(r.platforms.size());
                                               }),
         {"app1|Mail|0|0"}},
        {"getSourceAppsByTaskIds",
         described<GetSourceAppsByTaskIdsResult>(q::getSourceAppsByTaskIds, {}, {"t1", "t2"},
                                                 [](const GetSourceAppsByTaskIdsResult& r) {
                                                     // t2 has no source app and yields no record at all,
                                                     // rather than one with empty fields.
                                                     return orNull(r.taskId) + u'|' + r.id + u'|' + r.names.at(0).locale;
                                                 }),
         {"t1|app1|en"}},
        {"taskPositionsForBoxId",
         described<TaskPositionsForBoxIdResult>(q::taskPositionsForBoxId, {"inbox"}, {},
                                                [](const TaskPositionsForBoxIdResult& r) {
                                                    return r.taskId + u'|' + QString::number(r.position);
                                                }),
         {"nowhere|-2", "t5|-1", "t2|0", "t1|0"}},
        {"selectTeams",
         described<SelectTeamsResult>(q::selectTeams, {}, {},
                                      [](const SelectTeamsResult& r) {
                                          // team3 keeps its cover id "none" although no such
                                          // attachment exists, and it is still listed, with 0
                                          // members.
                                          return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                              .arg(r.id, r.name, r.authorId, r.avatarImageId, r.coverImageId,
                                                   orNull(r.avatarImageUrl))
                                              .arg(r.memberCount);
                                      }),
         {"team1|Team|u1|a3|a1|http://v|2", "team3|Empty|u1|a3|none|http://v|0"}, true},
        {"attachmentsByDocumentId",
         described<AttachmentsByDocumentIdResult>(q::attachmentsByDocumentId, {"d1"}, {},
                                                  [](const AttachmentsByDocumentIdResult& r) {
                                                      // Of the three links of d1, a2 is deleted and "gone"
                                                      // has no attachment row, so a1 alone remains. Its
                                                      // upload state is parsed and written out again,
                                                      // which checks both directions; metadata is NULL and
                                                      // shows as "~".
                                                      return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                                          .arg(r.id, r.fileName, orNull(r.url))
                                                          .arg(r.size)
                                                          .arg(r.mimeType, r.authorId, r.metadata ? kit::dumpJsonText(*r.metadata) : "~",
                                                               kit::dumpJsonText(uploadStateToJson(r.uploadState)));
                                                  }),
         {"a1|c.png|http://c|1|image/png|u1|~|{\"runtimeType\":\"success\"}"}},
        {"unacknowledgedRecordingsForMeeting",
         described<UnacknowledgedRecordingsForMeetingResult>(
             q::unacknowledgedRecordingsForMeeting, {"m1"}, {},
             [](const UnacknowledgedRecordingsForMeetingResult& r) {
                 // The start offset is a duration, so count() gives back the stored number: 2 for
                 // recording 3. The result is ordered by that offset, not by id.
                 return QStringLiteral("%1|%2|%3|%4").arg(r.id).arg(converters::audioSourceName(r.source))
                     .arg(r.startTimeOffset.count()).arg(r.length);
             }),
         {"3|system|2|10", "1|mic|5|10"}},
        {"allShareableDocuments",
         described<AllShareableDocumentsResult>(q::allShareableDocuments, {}, {},
                                                [](const AllShareableDocumentsResult& r) {
                                                    // The boolean is formatted as 1 or 0: d2 and d1 are
                                                    // shared, d5 is not.
                                                    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                                        .arg(r.id, r.title, r.authorId, r.emoji)
                                                        .arg(r.isShared)
                                                        .arg(r.ownerId, converters::ownerTypeName(r.ownerType));
                                                }),
         {"d2|Apple|u1|a|1|team1|team", "d1|banana|u1|b|1|u1|account", "d5|child|u1|y|0|u1|account"}},
        {"getSubtaskIdsByDeletedAt",
         described<GetSubtaskIdsByDeletedAtResult>(q::getSubtaskIdsByDeletedAt, {"2024-02-02T00:00:00.000Z"}, {},
                                                   [](const GetSubtaskIdsByDeletedAtResult& r) {
                                                       // The raw rows have three columns, t1|t1|t6; the
                                                       // text here uses only the parent id and the subtask
                                                       // id.
                                                       return r.id + u'|' + orNull(r.subtaskId);
                                                   }),
         {"t1|t6"}},
        {"listLabelsForTaskIds",
         described<ListLabelsForTaskIdsResult>(q::listLabelsForTaskIds, {}, {"t1", "t2"},
                                               [](const ListLabelsForTaskIdsResult& r) { return r.taskId + u'|' + orNull(r.title); }),
         {"t1|work", "t1|Home", "t1|~", "t2|home"}, true},
        {"listParentTasksBySubtaskIds",
         described<ListParentTasksBySubtaskIdsResult>(q::listParentTasksBySubtaskIds, {}, {"t5"},
                                                      [](const ListParentTasksBySubtaskIdsResult& r) {
                                                          // One subtask can have several parents: t5 belongs
                                                          // to t1 and t3 and gives two records.
                                                          return orNull(r.subtaskId) + u'|' + orNull(r.taskId) + u'|' + r.title;
                                                      }),
         {"t5|t1|first", "t5|t3|third"}, true},
        {"getCompletedSubtaskCountsByParentTaskIds",
         described<GetCompletedSubtaskCountsByParentTaskIdsResult>(
             q::getCompletedSubtaskCountsByParentTaskIds, {}, {"t1", "t3", "t4"},
             [](const GetCompletedSubtaskCountsByParentTaskIdsResult& r) {
                 // t4 has no completed subtask and no record, so a caller has to treat a missing
                 // id as zero.
                 return r.taskId + u'|' + QString::number(r.completedSubtaskCount);
             }),
         {"t1|1", "t3|1"}, true},
        {"countUnreadMessagesByTaskIds",
         described<CountUnreadMessagesByTaskIdsResult>(q::countUnreadMessagesByTaskIds, {}, {"t1", "t2"},
                                                       [](const CountUnreadMessagesByTaskIdsResult& r) {
                                                           return r.taskId + u'|' + QString::number(r.unreadMessageCount);
                                                       }),
         {"t1|2"}},
        {"teamIdsAndNonNullSequenceIds",
         described<TeamIdsAndNonNullSequenceIdsResult>(q::teamIdsAndNonNullSequenceIds, {}, {},
                                                       [](const TeamIdsAndNonNullSequenceIdsResult& r) {
                                                           // The record's field is optional even though the
                                                           // query leaves out NULLs. If one slipped through, -1
                                                           // would appear and fail the comparison.
                                                           return r.id + u'|' + QString::number(r.sequenceId.value_or(-1));
                                                       }),
         {"team1|9"}},
        {"predefinedCoverImages",
         described<PredefinedCoverImagesResult>(q::predefinedCoverImages, {}, {},
                                                [](const PredefinedCoverImagesResult& r) {
                                                    return r.id + u'|' + orNull(r.theme) + u'|' + orNull(r.url);
                                                }),
         {"a1|dark|http://c"}},
        {"sublistsByDocumentId",
         described<SublistsByDocumentIdResult>(q::sublistsByDocumentId, {"d1"}, {},
                                               [](const SublistsByDocumentIdResult& r) {
                                                   // d3 is deleted and "missing" has no document, so
                                                   // two of the four links remain.
                                                   return r.id + u'|' + r.title + u'|' + r.emoji;
                                               }),
         {"d4|archived|x", "d5|child|y"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto actual = c.records(*db);
        auto expected = c.expected;
        if (c.sorted) {
            std::sort(actual.begin(), actual.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(actual, expected);
    }

    // A NULL where a record requires a value fails the mapping.
    const auto rows = db->sql().select("SELECT NULL AS task_id, 'a' AS accessor_id, 'team' AS accessor_type, 1 AS ref_count");
    // A row from a SELECT without a table is enough, because the mapping looks only at the columns
    // it is given.
    EXPECT_THROW(resultsOf<TaskAccessorsResult>(rows), kit::SqlException);
    const auto badType = db->sql().select("SELECT 't1' AS task_id, 'a' AS accessor_id, 'robot' AS accessor_type, 1 AS ref_count");
    // An unknown accessor type raises a different exception from the NULL above, so callers can
    // tell a missing value from an unrecognised one.
    EXPECT_THROW(resultsOf<TaskAccessorsResult>(badType), kit::ArgumentError);
}

}  // namespace
}  // namespace quillane::testing
