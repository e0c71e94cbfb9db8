/*
 * Pins the database schema at version 127 and the snapshots of earlier versions. One test gets a
 * new database from the fixture, dumps its sqlite_master as text and compares that with a stored
 * golden file; the others only question the schema functions. The current version is written out
 * as a number in several places (golden file name, user version, breadcrumb, version ranges), so a
 * new version means going through all of them.
 */
#include "ui/quillane/database/schema.h"

#include "database_test_support.h"

#include <QFile>

#include <algorithm>
#include <set>

namespace quillane::testing {
namespace {

// sqlite_master as SQLite stores it: "<type> <name> <tbl_name>" then the SQL text, per entry in
// creation order.
QString storedSchema(kit::SqlDatabase& db) {
    QString out;
    for (const auto& row : db.select("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid")) {
        out += row.text("type") + " " + row.text("name") + " " + row.text("tbl_name") + "\n";
        // SQLite keeps no SQL for the indexes it makes itself, such as the one behind a TEXT
        // primary key, so their sql column is null and the dump shows (none) instead.
        out += row.textOrNull("sql").value_or("(none)") + "\n";
    }
    return out;
}

// The reviewed texts; QUILLANE_UPDATE_GOLDEN=1 rewrites the file from the actual schema.
QString golden(const QString& actual) {
    QFile file(QStringLiteral(QUILLANE_DATABASE_TEST_DATA "/schema_v127.txt"));
    // Only the variable's presence is tested, so even 0 asks for a rewrite. After a rewrite the
    // actual text is returned and the caller's comparison passes by construction; if the file
    // can't be opened for writing, control falls through to the normal read.
    if (qEnvironmentVariableIsSet("QUILLANE_UPDATE_GOLDEN") && file.open(QIODevice::WriteOnly)) {
        file.write(actual.toUtf8());
        return actual;
    }
    // A failed open doesn't stop the test: readAll then yields an empty text, and the comparison
    // fails as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll());
}

using SchemaTest = DatabaseFixture;

TEST_F(SchemaTest, NewFileHoldsExactlyTheCurrentSchemaTexts) {
    auto db = makeDatabase();
    auto& sql = db->sql();
    const auto stored = storedSchema(sql);
    EXPECT_EQ(stored.toStdString(), golden(stored).toStdString());
    EXPECT_EQ(sql.userVersion(), 127);
    // An in-memory database can't use write-ahead logging and would report "memory", so this also
    // shows that the database lives in a file.
    EXPECT_EQ(sql.select("PRAGMA journal_mode").front().text("journal_mode"), "wal");
    EXPECT_EQ(reporter.breadcrumbs, QStringList{"Creating database at version 127"});
    EXPECT_EQ(reporter.categories, QStringList{"ZynDatabase"});
}

TEST_F(SchemaTest, StatementsOfTheCodeDeclaredAndKeyedTables) {
    // The two families of tables write their columns differently; two full texts pin both.
    EXPECT_EQ(schema::currentTable("messages").createStatement(),
              "CREATE TABLE IF NOT EXISTS \"messages\" (\"uuid\" TEXT NOT NULL, \"task_id\" TEXT NOT NULL, "
              "\"author_id\" TEXT NOT NULL, \"is_author_current_user\" INTEGER NOT NULL CHECK "
              "(\"is_author_current_user\" IN (0, 1)), \"created_at\" TEXT NOT NULL, \"updated_at\" TEXT NULL, "
              "\"content\" TEXT NOT NULL, \"read\" INTEGER NULL DEFAULT 0 CHECK (\"read\" IN (0, 1)), "
              "\"message_type\" INTEGER NOT NULL, \"attachment_id\" TEXT NULL, \"dismiss_choice\" TEXT NULL, "
              "PRIMARY KEY (\"uuid\"));");
    EXPECT_EQ(schema::currentTable("delta_documents_list_sublists").createStatement(),
              "CREATE TABLE IF NOT EXISTS \"delta_documents_list_sublists\" (\"parent_id\" TEXT NOT NULL REFERENCES "
              "delta_documents(parent_id), \"sublist_id\" TEXT NOT NULL REFERENCES delta_documents(parent_id), "
              "\"position\" INTEGER NOT NULL, PRIMARY KEY(parent_id, sublist_id), UNIQUE(parent_id, position));");
    EXPECT_EQ(schema::currentTables().size(), 32u);
}

TEST_F(SchemaTest, SnapshotsHoldTheEntitiesOfTheirVersion) {
    auto names = [](int version) {
        QStringList out;
        for (const auto& e : schema::entitiesAt(version)) out << e.name;
        return out;
    };
    EXPECT_EQ(names(97).size(), 24);
    // Order counts too: the lists must match entry by entry once jobs is taken out, which leaves
    // 23 names at 96.
    EXPECT_EQ(names(96), [&] { auto n = names(97); n.removeAll("jobs"); return n; }());
    EXPECT_EQ(names(123).size(), 38);
    EXPECT_EQ(names(124).size(), 39);
    EXPECT_EQ(names(125).size(), 38);
    EXPECT_EQ(names(126).size(), 40);
    EXPECT_EQ(names(127).size(), 42);
    for (int v : {106, 107, 108, 109}) EXPECT_EQ(names(v), names(105)) << v;
    struct Presence {
        const char* entity;
        int first;
        int last;
    };
    // Both ends are inclusive. idx_boxes_tasks must be there at 124 and gone at 125, which fits
    // the drop from 39 to 38 above; the two indexes that start at 126 fit the rise to 40.
    for (const auto& p : std::vector<Presence>{{"documents_teams", 102, 127}, {"tasks_access", 112, 127},
                                                {"meeting_recordings", 122, 127}, {"delta_document_receipts", 124, 127}, {"idx_boxes_tasks", 97, 124},
                                                {"tasks_id_completed_archived_deleted_index", 126, 127}, {"boxes_tasks_box_id_position_index", 126, 127},
                                                {"delta_document_appended_changes", 127, 127}, {"predefined_scenes", 97, 100},
                                                {"quillanes", 97, 104}, {"pending_events", 97, 116},
                                                {"documents_shared", 111, 127}}) {
        for (int v = 97; v <= 127; ++v) {
            EXPECT_EQ(names(v).contains(p.entity), v >= p.first && v <= p.last) << p.entity << " at " << v;
        }
    }
    EXPECT_THROW(schema::entitiesAt(95), kit::ArgumentError);
    EXPECT_THROW(schema::entitiesAt(128), kit::ArgumentError);

    // Columns come and go with their versions; the earlier forms of users and teams differ.
    EXPECT_EQ(schema::tableAt("tasks", 97).column("repetition"), nullptr);
    EXPECT_NE(schema::tableAt("tasks", 98).column("repetition"), nullptr);
    EXPECT_EQ(schema::tableAt("tasks", 111).columns.size(), 20u);
    EXPECT_NE(schema::tableAt("users", 98).column("display_name"), nullptr);
    EXPECT_EQ(schema::tableAt("users", 99).column("display_name"), nullptr);
    EXPECT_NE(schema::tableAt("teams", 99).column("creator_id"), nullptr);
    EXPECT_EQ(schema::tableAt("documents", 122).column("share_link_token"), nullptr);
    // Every table present at 123 must still exist with the same CREATE text, so a later column
    // change to one of them fails here, while new tables and index changes do not.
    for (const auto& e : schema::entitiesAt(123)) {
        if (e.kind == schema::EntityKind::table) {
            EXPECT_EQ(e.table.createStatement(), schema::currentTable(e.name).createStatement()) << e.name.toStdString();
        }
    }
}

}  // namespace
}  // namespace quillane::testing
