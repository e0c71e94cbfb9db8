/*
 * Takes one sample row per table through JSON and through a real database table and expects an
 * equal row back each time. roundTrip wraps a typed row in a closure, so that rows of unrelated
 * types fit in one vector and one loop can run them against a shared database. The second test
 * covers the reading side alone: which missing, null or mistyped JSON keys are accepted, and which
 * exception reports the rest.
 */
#include "ui/quillane/database/box_task.h"
#include "ui/quillane/database/feature_flag.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/database/meeting.h"
#include "ui/quillane/database/message.h"
#include "ui/quillane/database/persisted_delta_document.h"
#include "ui/quillane/database/user.h"

#include "kit/async/exception.h"

#include "database_test_support.h"

#include <functional>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

// One row per table: its JSON form reads back equal (as built and after a trip through JSON
// text), and its column values, written to the table, read back equal.
struct RoundTripCase {
    // Used for the insert and the select, and also as the trace label, so a failure names its
    // table.
    QString table;
    std::function<void(ZynDatabase&, const QString&)> check;
};

// The row type is known only here. The closure keeps its own copy of the row, since the argument
// is gone by the time the check runs, and std::function then hides the type.
template <typename Row>
RoundTripCase roundTrip(const char* table, Row row) {
    return {QString::fromLatin1(table), [row](ZynDatabase& db, const QString& name) {
                const auto json = row.toJson();
                EXPECT_EQ(Row::fromJson(json), row);
                // The trip through text adds the writer and the parser, which could change a
                // number's type or lose digits where the in-memory JSON would not.
                EXPECT_EQ(Row::fromJson(kit::parseJson(kit::dumpJson(json))), row);
                db.insert(Companion::of(name, row.toColumns()));
                const auto stored = db.sql().select(QStringLiteral("SELECT * FROM \"%1\"").arg(name));
                // Exactly one row is expected, so a table may appear only once in the case list:
                // all cases share one database and nothing is deleted between them. On failure
                // ASSERT returns from this closure only, so front() is not called on an empty
                // result and the remaining tables still run.
                ASSERT_EQ(stored.size(), 1u);
                EXPECT_EQ(Row::fromRow(stored.front()), row);
            }};
}

class RowRoundTripTest : public DatabaseFixture {};

TEST_F(RowRoundTripTest, EveryRowReadsBackItsJsonAndItsColumns) {
    // The values are picked to expose losses: a time with microseconds (.123456), durations of
    // 1500 ms and 250 ms, a real of 2.5, enum values and a few nulls. Link rows name tasks and
    // documents that no case stores, so the inserts must work without those parent rows.
    const std::vector<RoundTripCase> cases = {
        roundTrip("tasks_subtasks", TasksSubtask{4, "t1", "t2"}),
        roundTrip("tasks_labels", TasksLabel{5, "t1", 9}),
        roundTrip("tasks_attachments", TasksAttachment{6, "t1", "a1"}),
        roundTrip("tasks_access", TaskAccessEntry{7, "t1", "team-1", TaskAccessorType::team, 2}),
        roundTrip("labels", Label{3, "Work"}),
        roundTrip("documents_tasks", DocumentsTask{8, "d1", "t1"}),
        roundTrip("documents_subscribers",
                  DocumentsSubscriber{9, "d1", "u2", "u1", zyn::LocalDateTime(2024, 5, 6, 7, 8, 9)}),
        roundTrip("documents_teams", DocumentsTeam{"d1", "team-1", "u1", utc("2024-05-06T07:08:09.123456Z")}),
        roundTrip("documents_attachments", DocumentsAttachment{10, "d1", "a1"}),
        roundTrip("documents_sublists", DocumentsSublist{11, "d1", "s1"}),
        roundTrip("teams_users", TeamsUser{"team-1", "u1", false}),
        roundTrip("collaborator_teams", CollaboratorTeam{"c1", "Design", CollaboratorTeamStatus::deleted, "https://a/c1.png"}),
        roundTrip("delta_documents_list_sublists", PersistedDeltaDocumentListSublist{"d1", "s1", 3}),
        roundTrip("meeting_recordings", MeetingRecording{12, "m1", AudioSource::system, true, 1500ms, 4096}),
        roundTrip("meeting_utterances", MeetingUtterance{"mu1", "m1", 250ms, 1750ms, "Hello", 2}),
        roundTrip("meetings", Meeting{"m1", "d1", utc("2024-05-06T07:00:00.000Z"), std::nullopt}),
        roundTrip("boxes", Box{"inbox", 7}),
        roundTrip("boxes_tasks", BoxTask{13, "inbox", "t1", "assigned", 2.5}),
        roundTrip("feature_flags", FeatureFlag{"meetings", "Meetings", "Record meetings", true, false}),
        roundTrip("integrations", Integration{"i1", "Mail", "email", "mail.png", "Tasks from mail", 2, "https://i"}),
        roundTrip("users", User{"u1", "a@b.c", "Ada", "Lovelace", "https://p", UserStatus::pending, true, std::nullopt}),
        roundTrip("teams", Team{"team-1", 4, "Core", "u1", utc("2024-01-01T00:00:00.000Z"), "avatar", "cover"}),
    };
    auto db = makeDatabase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        c.check(*db, c.table);
    }
}

TEST_F(RowRoundTripTest, NullableKeysMayBeMissingRequiredOnesMayNot) {
    // The third field has no key in the JSON and reads as null instead of failing, which is the
    // allowance made for nullable columns.
    EXPECT_EQ(TeamsUser::fromJson(kit::Json{{"team_id", "t"}, {"user_id", "u"}}), (TeamsUser{"t", "u", std::nullopt}));

    struct FailingCase {
        const char* name;
        std::function<void()> read;
    };
    // Values are not coerced: the text "9" is no integer, and neither is 1.5, which is refused
    // instead of being cut to 1. A required key fails in the same way whether it is missing or
    // null.
    const std::vector<FailingCase> cases = {
        {"missing key", [] { Label::fromJson(kit::Json{{"id", 1}}); }},
        {"null required", [] { PersistedDeltaDocumentListSublist::fromJson(kit::Json{{"parent_id", "d"}, {"sublist_id", "s"}, {"position", nullptr}}); }},
        {"text for an integer", [] { TasksLabel::fromJson(kit::Json{{"id", 1}, {"task_id", "t"}, {"label_id", "9"}}); }},
        {"a real for an integer", [] { DocumentsTask::fromJson(kit::Json{{"id", 1.5}, {"document_id", "d"}, {"task_id", "t"}}); }},
        {"not an object", [] { DocumentsSublist::fromJson(kit::Json::array()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(), kit::StateError);
    }
    // The status is text, as required, so the type check passes and the failure comes from looking
    // up the enum name. That is why this and the next case expect ArgumentError and not
    // StateError.
    EXPECT_THROW(CollaboratorTeam::fromJson(kit::Json{{"id", "c"}, {"name", "n"}, {"status", "gone"}, {"avatar_url", ""}}),
                 kit::ArgumentError);
    EXPECT_THROW(TaskAccessEntry::fromJson(
                     kit::Json{{"id", 1}, {"task_id", "t"}, {"accessor_id", "a"}, {"accessor_type", "robot"}, {"ref_count", 1}}),
                 kit::ArgumentError);
}

}  // namespace
}  // namespace quillane::testing
