/*
 * Follows values from C++ to SQL and back, from the smallest step up to whole tables. The
 * converter tests check single column values as text or integers; the companion tests check the
 * column sets used for writing, which remember for each column whether it is absent, null or
 * filled, and their validation before a write. The fixture tests then insert, update and read real
 * rows, so they also cover column defaults, constraints and the order in which jobs are fetched.
 */
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/job.h"
#include "ui/quillane/database/row_queries.h"
#include "ui/quillane/database/task.h"

#include "database_test_support.h"

#include <cmath>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;
namespace c = quillane::converters;

// Formats the parts as ISO text and parses it, so the result depends on the parser too.
// Milliseconds and microseconds are two groups of three digits: ms 456 and us 123 give .456123.
// Each must stay within 0 to 999, or the fraction grows too long.
zyn::UtcDateTime utcAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int us = 0) {
    return zyn::UtcDateTime::fromIso8601String(
        QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d%03dZ", y, mo, d, h, mi, s, ms, us));
}

TEST(ColumnConverters, DateTimesKeepTheirZoneAndMicroseconds) {
    EXPECT_EQ(c::dateTimeToSql(utcAt(2024, 5, 1, 10, 0, 0, 456, 123)), "2024-05-01T10:00:00.456123Z");
    // The fraction has three digits when the microseconds are zero and six otherwise. The trailing
    // Z is the only mark of UTC; local times are written without a zone.
    EXPECT_EQ(c::dateTimeToSql(utcAt(2024, 5, 1, 10, 0, 0, 456)), "2024-05-01T10:00:00.456Z");
    const DateTime local = zyn::LocalDateTime(2024, 5, 1, 10, 0, 0, 7);
    EXPECT_EQ(c::dateTimeToSql(local), "2024-05-01T10:00:00.007");
    // Text without a zone reads back as local time, so writing and reading keep the kind of time
    // as well as its value.
    EXPECT_EQ(c::dateTimeFromSql("2024-05-01T10:00:00.007"), local);
    // An explicit offset is accepted, but the value comes back as the UTC alternative; the offset
    // itself has no place in the type.
    EXPECT_TRUE(std::holds_alternative<zyn::UtcDateTime>(c::dateTimeFromSql("2024-05-01T12:00:00.000+02:00")));
    EXPECT_THROW(c::dateTimeFromSql("yesterday"), kit::FormatException);
    // A timed due is a UTC instant: a text without zone is refused.
    EXPECT_THROW(zyn::NullableUtcDateTimeTypeConverter::fromSql(QString("2024-05-01T10:00:00.000")), kit::ArgumentError);
}

TEST(ColumnConverters, DurationsTruncateTowardsZeroInTheirResolution) {
    struct Case {
        std::chrono::microseconds value;
        c::Resolution resolution;
        std::int64_t stored;
    };
    // 1999 us becomes 1 ms, not 2, and -1500 us becomes -1 ms, not -2: the fraction is dropped,
    // neither rounded nor floored. In microseconds nothing is lost.
    for (const auto& k : {Case{1999us, c::Resolution::milliseconds, 1}, Case{1999us, c::Resolution::microseconds, 1999},
                          Case{-1500us, c::Resolution::milliseconds, -1}, Case{1500ms, c::Resolution::milliseconds, 1500}}) {
        EXPECT_EQ(c::durationToSql(k.value, k.resolution), k.stored);
    }
    // The stored integer carries no unit, so the same 1500 means 1.5 s or 1.5 ms depending on the
    // resolution. A column must be read with the one it was written with.
    EXPECT_EQ(c::durationFromSql(1500, c::Resolution::milliseconds), 1500ms);
    EXPECT_EQ(c::durationFromSql(1500, c::Resolution::microseconds), 1500us);
    EXPECT_EQ(c::resolutionName(c::Resolution::milliseconds), "_Resolution.milliseconds");
}

TEST(ColumnConverters, JsonValuesAndEnumNames) {
    EXPECT_EQ(c::mapFromSql(""), kit::Json::object());
    // Valid JSON of the wrong kind is a StateError, while text that does not parse, as in the next
    // line, is a FormatException.
    EXPECT_THROW(c::mapFromSql("[1]"), kit::StateError);
    EXPECT_THROW(c::mapFromSql("{"), kit::FormatException);
    EXPECT_EQ(c::retryOptionsToSql({8, 1.0}), "{\"maxAttempts\":8,\"jitter\":1.0}");
    EXPECT_EQ(c::retryOptionsFromSql("{\"maxAttempts\":8,\"jitter\":0.25}"), (JobRetryOptions{8, 0.25}));
    // The reader wants a real for jitter and refuses the integer 1. The writer must therefore keep
    // the fraction and store 1.0, as the expected text above does, or its own output could not be
    // read back.
    EXPECT_THROW(c::retryOptionsFromSql("{\"maxAttempts\":8,\"jitter\":1}"), kit::StateError);
    // Compares as doubles do, so options with a NaN jitter differ even when built alike.
    EXPECT_NE((JobRetryOptions{1, std::nan("")}), (JobRetryOptions{1, std::nan("")}));
    EXPECT_EQ((JobRetryOptions{8, 0.25}).toString(), "JobRetryOptions{maxAttempts: 8, jitter: 0.25}");
    EXPECT_EQ(c::stringListFromSql("[]"), std::vector<QString>{});
    EXPECT_EQ(c::stringListToSql({"a", "b"}), "[\"a\",\"b\"]");
    EXPECT_THROW(c::stringListFromSql("[1]"), kit::StateError);
    EXPECT_EQ(c::ownerTypeFromName("team"), OwnerType::team);
    EXPECT_EQ(c::audioSourceName(AudioSource::mic), "mic");
    try {
        // Enum names are matched with their case: "Account" is unknown, although "account" is a
        // valid owner type.
        c::ownerTypeFromName("Account");
        FAIL();
    } catch (const kit::ArgumentError& e) {
        EXPECT_EQ(e.message(), "No enum value with that name");
    }
}

// A column never set and a column set to null are different states. The first stays out of the
// write, the second stores NULL.
TEST(CompanionTest, SlotsAreAbsentPresentOrPresentNull) {
    auto companion = Companion::of("tasks");
    companion.set("title", "Buy milk").set("completed_at", kit::sqlNull());
    // Only the columns that were set appear, and the explicit null is among them.
    EXPECT_EQ(companion.columnValues(), (Companion::ColumnValues{{"title", "Buy milk"}, {"completed_at", kit::sqlNull()}}));
    EXPECT_FALSE(companion.isPresent("assignee_id"));
    EXPECT_TRUE(companion.hasRowId());
    // Tables differ in whether their companion carries a rowid slot. The text forms further down
    // agree with this: boxes prints a rowid, tasks_subtasks does not.
    EXPECT_FALSE(Companion::of("tasks_subtasks").hasRowId());
    // Column names are checked when they are set, so a misspelt one fails here and not later in
    // the SQL.
    EXPECT_THROW(companion.set("nope", 1), kit::ArgumentError);

    auto a = Companion::of("tasks").set("assignee_id", kit::sqlNull());
    auto b = Companion::of("tasks");
    // Both would leave assignee_id null in a new row, yet they are unequal, because in an update
    // one clears the column and the other leaves it alone.
    EXPECT_FALSE(a == b);
    b.set("assignee_id", kit::sqlNull());
    EXPECT_TRUE(a == b);

    // Columns are listed whether set or not, with their snake_case names turned into camelCase.
    EXPECT_EQ(Companion::of("boxes").set("sequence_id", 7).toString(),
              "BoxesCompanion(id: Value.absent(), sequenceId: Value(7), rowid: Value.absent())");
    EXPECT_EQ(Companion::of("tasks_subtasks").set("task_id", "t1").set("subtask_id", "t2").toString(),
              "TasksSubtasksCompanion(id: Value.absent(), taskId: Value(t1), subtaskId: Value(t2))");
    EXPECT_EQ(Companion::of("feature_flags").className(), "FeatureFlagsCompanion");
}

TEST(CompanionTest, InsertValidationNamesEveryFailure) {
    struct Case {
        const char* table;
        std::vector<std::pair<QString, kit::SqlValue>> given;
        // True checks an insert, where missing required columns count as failures; false checks an
        // update, where only the columns given are looked at.
        bool inserting;
        // One entry per failing column, in the order expected from validationFailures; the lists
        // are compared as a whole, so the order matters.
        QStringList failures;
    };
    const QString required = "This value was required, but isn't present";
    const QString notNullable =
        "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";
    // Two different failures are told apart: a required column that is absent, reported only when
    // inserting, and a null given for a column that cannot hold one, reported for updates too. A
    // nullable column accepts null, and a column with a default may be left out. No failures means
    // that validation passed, not that the database will accept the row.
    const Case cases[] = {
        {"tasks", {{"id", "t"}, {"author_id", "u"}}, true, {"title: " + required}},
        {"tasks", {{"id", "t"}, {"author_id", "u"}, {"title", "x"}}, true, {}},  // owner_id has a default
        {"tasks", {{"title", kit::sqlNull()}}, false, {"title: " + notNullable}},
        {"tasks", {{"assignee_id", kit::sqlNull()}}, false, {}},
        {"documents", {}, true, {"id: " + required, "title: " + required, "authorId: " + required, "emoji: " + required}},
        {"attachments", {{"id", "a"}, {"author_id", "u"}}, true,
         {"fileName: " + required, "mimeType: " + required, "size: " + required}},
        {"jobs", {{"arguments", "{}"}}, true, {"id: " + required, "name: " + required}},
        {"meetings", {}, true, {}},
        {"teams_users", {{"team_id", kit::sqlNull()}}, true, {"teamId: " + notNullable}},
        {"users", {{"id", "u"}, {"email", "e"}, {"first_name", "f"}, {"last_name", "l"}}, true, {"photoUrl: " + required}},
        {"boxes_tasks", {{"box_id", "inbox"}, {"task_id", "t"}, {"reason_in_box", "r"}}, true, {}},
        {"feature_flags", {{"key", "k"}, {"name", "n"}, {"description", "d"}}, true, {"value: " + required}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.table);
        auto companion = Companion::of(k.table);
        for (const auto& [column, value] : k.given) companion.set(column, value);
        EXPECT_EQ(companion.validationFailures(k.inserting), k.failures);
    }
    // validate collects the same failures into one exception, whose message holds the companion's
    // text and one bullet per failure.
    auto missingTitle = Companion::of("tasks").set("id", "t").set("author_id", "u");
    try {
        missingTitle.validate(true);
        FAIL();
    } catch (const InvalidDataException& e) {
        EXPECT_EQ(e.message(), "Sorry, " + missingTitle.toString() + " cannot be used for that because: \n\u2022 title: " +
                                   required + "\n");
    }
}

class TableWritesTest : public DatabaseFixture {};

TEST_F(TableWritesTest, CompanionsInsertAndUpdateOnlyTheirPresentColumns) {
    auto db = makeDatabase();
    auto& sql = db->sql();
    db->insert(Companion::of("tasks").set("id", "t").set("author_id", "u").set("title", "x")
                   .set("inception_at", "2024-01-01T00:00:00.000").set("updated_at", "2024-01-01T00:00:00.000"));
    // Columns left out of the insert come back with the defaults of the table, not with values
    // filled in by the companion.
    auto row = sql.select("SELECT * FROM tasks").front();
    EXPECT_EQ(row.text("owner_id"), "");
    EXPECT_EQ(row.text("owner_type"), "account");
    EXPECT_EQ(row.integer("is_seen"), 0);
    EXPECT_EQ(row.textOrNull("completed_at"), std::nullopt);
    EXPECT_EQ(Task::fromRow(row).ownerType, OwnerType::account);
    EXPECT_EQ(Task::fromRow(row).isSeen, false);

    // inception_at and updated_at are missing here. Validation does not report them, as the second
    // tasks case above shows, so the database itself rejects the row with SqlException. The next
    // line lacks a required title and is stopped by validation instead, hence the other exception
    // type.
    EXPECT_THROW(db->insert(Companion::of("tasks").set("id", "t2").set("author_id", "u").set("title", "x")), kit::SqlException);
    EXPECT_THROW(db->insert(Companion::of("tasks").set("id", "t3")), InvalidDataException);
    // Neither failed insert may leave a row behind.
    EXPECT_EQ(count(sql, "tasks"), 1);

    // update returns the number of rows changed. The explicit null replaces the stored 0 in
    // is_seen, while author_id, absent from the companion, keeps its value.
    EXPECT_EQ(db->update(Companion::of("tasks").set("title", "renamed").set("is_seen", kit::sqlNull()), {{"id", "t"}}), 1);
    row = sql.select("SELECT * FROM tasks").front();
    EXPECT_EQ(row.text("title"), "renamed");
    EXPECT_EQ(row.text("author_id"), "u");
    EXPECT_EQ(Task::fromRow(row).isSeen, std::nullopt);
    // SQL parameters can stand for values but not for column names, so the keys of the condition
    // have to be checked against the table's columns. A key that is no column throws.
    EXPECT_THROW(db->update(Companion::of("tasks").set("title", "x"), {{"title = title; --", "x"}}), kit::ArgumentError);

    const auto first = db->insert(Companion::of("messages").set("uuid", "m").set("task_id", "t").set("author_id", "u")
                                      .set("is_author_current_user", true).set("created_at", "x").set("content", ""));
    // insert returns the id of the new row.
    EXPECT_GT(first, 0);
    // Columns left out again take their defaults, here joined with a bar by flattenOne.
    EXPECT_EQ(flattenOne(sql, "SELECT message_type, read FROM messages"), "0|0");
    db->insert(Companion::of("boxes_tasks").set("box_id", "inbox").set("task_id", "t").set("reason_in_box", "r"));
    EXPECT_EQ(sql.select("SELECT position FROM boxes_tasks").front().real("position"), 0.0);
}

TEST_F(TableWritesTest, TaskRowsRoundTripThroughTheTableAndJson) {
    Task task;
    task.id = "t1";
    task.sequenceId = 4;
    task.ownerId = "team9";
    task.ownerType = OwnerType::team;
    task.authorId = "u1";
    task.title = "Plan";
    task.inceptionAt = utcAt(2024, 3, 1, 8, 0, 0, 0, 5);
    task.updatedAt = zyn::LocalDateTime(2024, 3, 1, 9, 30);
    // A year below 1000 is chosen to check the padding: it must be stored as 0900-03-05, because
    // unpadded text would not sort in date order.
    task.dueDate = zyn::LocalDate(900, 3, 5);
    task.reminderOffsetInMinutes = -120;
    task.repetition = WeeklyRepetition{2, 3};
    task.externalSource = ExternalSource{"app1", "Mail", std::nullopt, "u1"};
    task.externalSourceSourceAppId = "app1";
    task.isSeen = true;

    auto db = makeDatabase();
    upsertTask(*db, task);
    // The task comes back through a query of the application instead of a plain select, so that
    // query has to deliver the columns Task::fromRow reads.
    auto stored = db->selectOne(queries::notifiableTasks);
    EXPECT_EQ(stored.text("due_date"), "0900-03-05");
    EXPECT_EQ(stored.text("repetition"), "{\"every\":2,\"dayOfWeek\":3,\"runtimeType\":\"weekly\"}");
    EXPECT_EQ(stored.text("external_source"), "{\"sourceAppId\":\"app1\",\"title\":\"Mail\",\"url\":null,\"userId\":\"u1\"}");
    EXPECT_EQ(stored.integer("subscribed"), 0);  // left out of the upsert: the column default
    auto read = Task::fromRow(stored);
    // The flags left out of the upsert read back as their column default.
    EXPECT_EQ(read.subscribed, false);
    EXPECT_EQ(read.hasCompleteAccessInformation, false);
    // The source task has null in these two flags, while the table filled in its defaults.
    // Clearing them lets the whole row be compared at once.
    read.subscribed.reset();
    read.hasCompleteAccessInformation.reset();
    EXPECT_EQ(read, task);

    const auto json = task.toJson();
    // Null fields keep their keys, so all 21 fields of the task are present. The object also keeps
    // insertion order: sorted by name, it would start with archived_at and not with id.
    EXPECT_EQ(json.size(), 21u);
    EXPECT_EQ(json.begin().key(), "id");
    EXPECT_EQ(json["inception_at"], "2024-03-01T08:00:00.000005Z");
    EXPECT_EQ(json["updated_at"], "2024-03-01T09:30:00.000");
    EXPECT_TRUE(json["due_date_with_time"].is_null());
    EXPECT_EQ(Task::fromJson(json), task);
    EXPECT_EQ(Task::fromJson(kit::parseJson(kit::dumpJson(json))), task);

    // Each attempt starts again from the good JSON, so exactly one key is wrong and the exception
    // can be traced to it.
    auto bad = json;
    bad["title"] = nullptr;
    EXPECT_THROW(Task::fromJson(bad), kit::StateError);
    bad = json;
    // The repetition is a union whose runtimeType selects the kind; an unknown name is reported
    // with its text.
    bad["repetition"] = kit::Json{{"runtimeType", "hourly"}};
    try {
        Task::fromJson(bad);
        FAIL();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Invalid union type \"hourly\"!");
    }
    bad = json;
    bad["inception_at"] = 0;
    // A number is accepted in place of date text and read as microseconds since the epoch, giving
    // a local time and not UTC.
    EXPECT_EQ(Task::fromJson(bad).inceptionAt, DateTime(zyn::LocalDateTime::fromMicrosecondsSinceEpoch(0)));

    // A column a join left NULL fails the mapping.
    db->sql().execute("INSERT INTO tasks_subtasks (task_id, subtask_id) VALUES ('t1', 'ghost')");
    // The left join keeps the link to "ghost" although no task has that id, so the task columns
    // are all NULL. The aliases carry the prefix "t.", which matches the "t" given to fromRow
    // below.
    auto joined = db->sql().select("SELECT t.id AS \"t.id\", t.title AS \"t.title\", t.owner_id AS \"t.owner_id\" "
                                   "FROM tasks_subtasks AS ts LEFT JOIN tasks AS t ON t.id = ts.subtask_id");
    EXPECT_THROW(Task::fromRow(joined.front(), "t"), kit::SqlException);
}

TEST_F(TableWritesTest, JobsQueueInInsertionOrderAndRoundTrip) {
    auto db = makeDatabase();
    const Job later{"j-late", "SendEvent", kit::Json{{"event", "x"}, {"n", 1}}, {8, 0.25}, zyn::LocalDateTime(2024, 1, 1, 9)};
    // Persisted after a clock change: an earlier local text, but queued later.
    const Job earlier{"j-early", "SendEvent", kit::Json::object(), {3, 1.0}, zyn::LocalDateTime(2024, 1, 1, 8)};
    // An empty queue gives no job and does not throw.
    EXPECT_FALSE(getOldestJob(*db).has_value());
    // The 09:00 job goes in first and the 08:00 job second. Ordering by persisted_at would return
    // them the other way round, so this pair tells the two orders apart.
    for (const auto& job : {later, earlier}) {
        insertJob(*db, jobsCompanionInsert(job.id, job.name, job.arguments, job.retryOptions, job.persistedAt));
    }
    // Storing the same job a second time is an error and does not replace the first, which is
    // still the oldest on the next line.
    EXPECT_THROW(db->insertRow(queries::insertJob, later.toColumns()), kit::SqlException);
    EXPECT_EQ(getOldestJob(*db), later);
    db->write(queries::deleteJobById, {"j-late"});
    EXPECT_EQ(getOldestJob(*db), earlier);

    const auto json = earlier.toJson();
    // The exact text fixes the order of the keys and the 1.0 for jitter, which would not read back
    // if it were shortened to 1.
    EXPECT_EQ(kit::dumpJson(json),
              "{\"id\":\"j-early\",\"name\":\"SendEvent\",\"arguments\":{},\"retry_options\":{\"maxAttempts\":3,"
              "\"jitter\":1.0},\"persisted_at\":\"2024-01-01T08:00:00.000\"}");
    EXPECT_EQ(Job::fromJson(json), earlier);
    // The two failures are id and name, as in the jobs case of the validation test.
    EXPECT_EQ(Companion::of("jobs").set("arguments", "{}").validationFailures(true).size(), 2);
}

}  // namespace
}  // namespace quillane::testing
