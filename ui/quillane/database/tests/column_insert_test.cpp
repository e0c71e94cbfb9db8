/*
 * Checks that inserting a plain list of columns does the same as inserting a companion. A table of
 * cases is run in order against two database files, one for each way of writing. After each case
 * the outcome, as text, and the full contents of the written tables are compared. Rows stay in
 * place between cases, so later cases build on earlier ones. The column lists come mostly from
 * Task::toColumns and are then bent by hand into duplicates, gaps, nulls and unknown names.
 */
#include "kit/async/exception.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/schema.h"
#include "ui/quillane/database/task.h"

#include "database_test_support.h"

#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace quillane::testing {
namespace {

using Mode = ZynDatabase::InsertMode;
using Columns = ZynDatabase::ColumnValues;

// A task with every optional column given, in odd values.
Task everyColumnTask(const QString& id) {
    Task t = sampleTask();
    t.id = id;
    // Zero is a value here, not an absence, so the column is written. The same holds for the
    // deletion time at the epoch and for the flags set to false below.
    t.sequenceId = 0;
    t.ownerId = "team\u00e9";
    t.ownerType = OwnerType::team;
    t.title = QStringLiteral("Plan \u2713 \U0001F680 \"quoted\" 'single' -- ;DROP TABLE tasks;");
    t.inceptionAt = utc("1900-01-01T00:00:00.000001Z");
    // A local time on a leap day, while the other times here are UTC: DateTime takes either.
    t.updatedAt = zyn::LocalDateTime(2024, 2, 29, 23, 59, 59, 999);
    t.completedAt = utc("2099-12-31T23:59:59.999Z");
    t.dueDate = zyn::LocalDate(1, 1, 1);
    t.dueDateWithTime = zyn::UtcDateTime::fromIso8601String(QStringLiteral("2024-03-10T02:30:00.000Z"));
    // One below the least signed 32-bit integer, so it survives only if the whole path keeps 64
    // bits.
    t.reminderOffsetInMinutes = -2147483649LL;
    t.repetition = WeeklyRepetition{52, 7};
    t.deletedAt = utc("1970-01-01T00:00:00.000Z");
    t.archivedAt = utc("2024-01-01T12:00:00.000Z");
    // A null QString inside an optional that has a value: the column is given, unlike with an
    // empty optional.
    t.assigneeId = QString();
    t.externalSourceSourceAppId = "";
    t.externalSource = ExternalSource{"app", "Mail \u00fc", QStringLiteral("https://example.com/?a=1&b=\"2\""), "u1"};
    t.isSeen = false;
    t.subscribed = true;
    t.hasCompleteAccessInformation = false;
    return t;
}

// The name is more than a label: the test compares the names of the refused cases with a fixed
// list, so renaming one means changing it there too.
struct Case {
    const char* name;
    const char* table;
    Columns columns;
    Mode mode = Mode::insert;
};

std::vector<Case> cases() {
    Task bare = sampleTask();
    bare.id = "bare";
    Task lone = sampleTask();
    lone.id = "lone";
    // The first half of a surrogate pair with no second half, which has no valid UTF-8 form. Both
    // ways of writing have to treat it alike.
    lone.title = QStringLiteral("half ") + QChar(0xD83D) + QStringLiteral(" a pair");
    Task empty = sampleTask();
    empty.id = "";
    // The title column refuses an SQL null, yet this case is not among the expected refusals: a
    // null QString has to arrive as a text.
    empty.title = QString();
    empty.authorId = "";
    Task longTitle = sampleTask();
    longTitle.id = "long";
    longTitle.title = QString(100000, QChar(u'\u00e4'));
    Columns reversed = everyColumnTask("reversed").toColumns();
    std::reverse(reversed.begin(), reversed.end());
    // Overwriting element 0 changes the id, since toColumns puts it first; the lists below rely on
    // this as well. Without a new id the row would clash with "bare".
    Columns twice = bare.toColumns();
    twice[0].second = QStringLiteral("twice");
    twice.emplace_back(QStringLiteral("title"), QStringLiteral("the second title"));
    Columns noTitle = bare.toColumns();
    std::erase_if(noTitle, [](const auto& c) { return c.first == QLatin1String("title"); });
    Columns nullTitle = bare.toColumns();
    nullTitle[0].second = QStringLiteral("null title");
    for (auto& [name, value] : nullTitle) {
        if (name == QLatin1String("title")) value = kit::sqlNull();
    }
    // Giving null is not the same as leaving a column out: the default of owner_id fills in only
    // for a column that is not named, so this case is refused.
    Columns nullOwner = bare.toColumns();
    nullOwner[0].second = QStringLiteral("null owner");
    for (auto& [name, value] : nullOwner) {
        if (name == QLatin1String("owner_id")) value = kit::sqlNull();
    }
    Columns unknown = bare.toColumns();
    unknown[0].second = QStringLiteral("unknown");
    unknown.emplace_back(QStringLiteral("no_such_column"), QStringLiteral("x"));
    // In SQLite an insert may name rowid to choose the row's number. The id of a task is a text
    // and stays separate from it.
    Columns withRowId = bare.toColumns();
    withRowId[0].second = QStringLiteral("rowid given");
    withRowId.emplace_back(QStringLiteral("rowid"), std::int64_t{4242});
    Columns nullSequence = bare.toColumns();
    nullSequence[0].second = QStringLiteral("null sequence");
    // toColumns leaves out an empty sequence_id, so the null is put in by hand, right after the
    // id, where a set value would stand.
    nullSequence.insert(nullSequence.begin() + 1, {QStringLiteral("sequence_id"), kit::sqlNull()});
    // With std::nullopt the id column is not named at all, and the database picks the number.
    const auto link = [](const char* box, const char* task, std::optional<std::int64_t> id, double position) {
        Columns c;
        if (id) c.emplace_back(QStringLiteral("id"), *id);
        c.emplace_back(QStringLiteral("box_id"), QString::fromUtf8(box));
        c.emplace_back(QStringLiteral("task_id"), QString::fromUtf8(task));
        c.emplace_back(QStringLiteral("reason_in_box"), QStringLiteral("explicit_user_action"));
        c.emplace_back(QStringLiteral("position"), position);
        return c;
    };
    const auto label = [](const char* task, std::int64_t labelId) {
        return Columns{{QStringLiteral("task_id"), QString::fromUtf8(task)}, {QStringLiteral("label_id"), labelId}};
    };
    // The order matters. "a task stored twice" is refused only because the first case stored
    // "bare", and the replacing and ignored cases need the rows they meet. Of the 21 cases 5 are
    // refused, 2 replace a row and 1 is ignored, which leaves the 13 rows the test counts.
    return {
        {"only the required columns", "tasks", bare.toColumns()},
        {"every column", "tasks", everyColumnTask("every").toColumns()},
        {"a lone surrogate in the title", "tasks", lone.toColumns()},
        {"empty and null texts", "tasks", empty.toColumns()},
        {"a title of 100,000 letters", "tasks", longTitle.toColumns()},
        {"the columns in reverse order", "tasks", reversed},
        {"a column given twice", "tasks", twice},
        {"a required column missing", "tasks", noTitle},
        {"null in a column that takes none", "tasks", nullTitle},
        {"null in a column that takes none but has a default", "tasks", nullOwner},
        {"a column the table lacks", "tasks", unknown},
        {"the row id given", "tasks", withRowId},
        {"null in a column that takes it", "tasks", nullSequence},
        {"a task stored twice", "tasks", bare.toColumns()},
        {"the same task replaced", "tasks", everyColumnTask("bare").toColumns(), Mode::insertOrReplace},
        {"a link without its row id", "boxes_tasks", link("inbox", "bare", std::nullopt, 0.0)},
        {"a link with its row id", "boxes_tasks", link("inbox", "every", 77, -1.5e300)},
        {"a link replacing one of the same pair", "boxes_tasks", link("inbox", "bare", 5, 2.25), Mode::insertOrReplace},
        {"a label link", "tasks_labels", label("bare", 1)},
        {"the same label link ignored", "tasks_labels", label("bare", 1), Mode::insertOrIgnore},
        {"a message taking its default type", "messages",
         Columns{{QStringLiteral("uuid"), QStringLiteral("m1")}, {QStringLiteral("task_id"), QStringLiteral("bare")},
                 {QStringLiteral("author_id"), QStringLiteral("u1")}, {QStringLiteral("is_author_current_user"), std::int64_t{1}},
                 {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00.000Z")}, {QStringLiteral("content"), QString()}}},
    };
}

// What a write did: the new row's id, or the failure's kind and message.
QString outcomeOf(const std::function<std::int64_t()>& write) {
    // The "row " prefix is what the test tells success by. A failure includes the type name, so
    // two different exceptions with the same message do not pass as equal. Anything that is no
    // kit::Exception goes through and fails the test.
    try {
        return QStringLiteral("row %1").arg(write());
    } catch (const kit::Exception& e) {
        return e.typeName() + QStringLiteral(": ") + e.message();
    }
}

// Every row of every table the cases write, its values in column order.
std::vector<std::vector<kit::SqlValue>> rowsOf(ZynDatabase& db) {
    std::vector<std::vector<kit::SqlValue>> rows;
    for (const char* table : {"tasks", "boxes_tasks", "tasks_labels", "messages"}) {
        // rowid is asked for by name because * leaves it out for a table like tasks, and a
        // difference in numbering would go unseen. Sorting by it gives both files the same order.
        for (const auto& row : db.sql().select(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(QLatin1String(table)))) {
            rows.push_back(row.values());
        }
    }
    return rows;
}

class ColumnInsertTest : public DatabaseFixture {};

// Each case is written through a companion into one file and by its columns into another: both
// end the same way (the same row id or the same refusal) and leave the same rows, value for
// value, each of the same SQLite type.
TEST_F(ColumnInsertTest, StoresEveryRowAndRefusesEveryRowAsTheCompanionInsertDoes) {
    // Declared before the database that lives in it, so the database is closed before the folder
    // is removed.
    QTemporaryDir otherDir;
    ASSERT_TRUE(otherDir.isValid());
    auto byCompanion = makeDatabase();
    ZynDatabase byColumns(otherDir.filePath(ZynDatabase::fileName), &reporter);
    // The box and the label that the link cases refer to, written directly so that both files
    // start out the same. rowsOf does not read these two tables.
    for (ZynDatabase* db : {byCompanion.get(), &byColumns}) {
        db->sql().execute(QStringLiteral("INSERT INTO labels (id, title) VALUES (1, 'one')"));
        db->sql().execute(QStringLiteral("INSERT INTO boxes (id, sequence_id) VALUES ('inbox', 0)"));
    }
    QStringList refused;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const auto& table = schema::currentTable(QLatin1String(c.table));
        const QString viaCompanion = outcomeOf([&] { return byCompanion->insert(Companion::of(QLatin1String(c.table), c.columns), c.mode); });
        const QString viaColumns = outcomeOf([&] { return byColumns.insertColumns(table, c.columns, c.mode); });
        EXPECT_EQ(viaColumns, viaCompanion);
        // Noting the companion's refusals is enough, as the check above has already held the other
        // outcome against it.
        if (!viaCompanion.startsWith(QLatin1String("row "))) refused << QString::fromUtf8(c.name);
        // Compared after every case and not once at the end, so that a difference shows under the
        // name of the case that made it.
        EXPECT_EQ(rowsOf(byColumns), rowsOf(*byCompanion));
    }
    // The table holds refusals of each kind: the validation's, an unknown column, a constraint.
    EXPECT_EQ(refused, QStringList({"a required column missing", "null in a column that takes none",
                                    "null in a column that takes none but has a default", "a column the table lacks",
                                    "a task stored twice"}));
    // Nine tasks (one replaced), two box links (one replaced), a label link and a message.
    EXPECT_EQ(rowsOf(byColumns).size(), 13u);
    // "bare" was first stored with few columns and later replaced, so these values show that the
    // replacement landed. The title does not depend on the id, which is why any id will do for the
    // expected one.
    const auto stored = byColumns.sql().select(QStringLiteral("SELECT title, subscribed FROM tasks WHERE id = 'bare'"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().text("title"), everyColumnTask("x").title);
    EXPECT_EQ(stored.front().integer("subscribed"), 1);
}

}  // namespace
}  // namespace quillane::testing
