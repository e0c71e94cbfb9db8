// Rows read where SQLite holds them: columns by name, each value's type, texts as their stored
// UTF-8, an early stop, and the statements a bulk read refuses.
#include "kit/sql/sql_row_reader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kit::SqlType;

// Each row is copied into a plain struct inside the callback and the whole list is compared
// afterwards, so a mismatch shows all rows together.
TEST(SqlRowReader, RowsAreReadByColumnNameWithTheirTypesAndStoredTexts) {
    // Declared before the database: locals are destroyed in reverse order, so `db` goes before the
    // directory holding its file is removed.
    QTemporaryDir dir;
    auto db = kit::SqlDatabase::open(dir.filePath("rows.sqlite"));
    // The types reported are those of the stored values, not the declared columns: REAL affinity
    // turns the integer 7 into 7.0, while a BLOB column converts nothing, so the text in row 3
    // stays text.
    db->executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL, data BLOB);"
                      "INSERT INTO t VALUES (1, 'Zoë', 2.5, x'00ff');"
                      "INSERT INTO t VALUES (2, NULL, NULL, NULL);"
                      "INSERT INTO t VALUES (3, '', 7, 'text in a blob column')");
    struct Row {
        std::int64_t id;
        SqlType name, price, data;
        std::string text;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    int missing = 0;
    kit::readRows(*db, "SELECT * FROM t ORDER BY id", [&](const kit::SqlRowView& row) {
        missing = row.column("absent");
        const int name = row.column("name");
        // The text is copied into a std::string, so the collected row owns its bytes after the
        // callback returns.
        rows.push_back({row.integer(row.column("id")), row.type(name), row.type(row.column("price")), row.type(row.column("data")),
                        std::string(row.utf8(name))});
        return true;
    });
    EXPECT_EQ(missing, -1);
    const std::vector<Row> expected = {{1, SqlType::text, SqlType::real, SqlType::blob, "Zo\xc3\xab"},
                                       {2, SqlType::null, SqlType::null, SqlType::null, ""},
                                       {3, SqlType::text, SqlType::real, SqlType::text, ""}};
    EXPECT_EQ(rows, expected);

    int seen = 0;
    // Returning false ends the read: the first row gives 1 < 2 and goes on, the second gives 2 < 2
    // and stops, leaving the third unread.
    kit::readRows(*db, "SELECT id FROM t", [&](const kit::SqlRowView&) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

// Parameters of every kind are bound in order, reals read as reals (an integer stored in a real
// column too), and a read given fewer parameters than it takes is refused.
TEST(SqlRowReader, ParametersAreBoundInOrder) {
    QTemporaryDir dir;
    auto db = kit::SqlDatabase::open(dir.filePath("rows.sqlite"));
    db->executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL, data BLOB);"
                      "INSERT INTO t VALUES (1, 'Zoë', 2.5, x'00ff');"
                      "INSERT INTO t VALUES (2, 'Zoë', 7, NULL);"
                      "INSERT INTO t VALUES (3, 'Max', 1.25, NULL)");
    std::vector<std::pair<std::int64_t, double>> read;
    const auto keep = [&](const kit::SqlRowView& row) {
        // Column positions count from 0 in the order of the SELECT list, unlike the SQL
        // parameters, which count from ?1.
        read.emplace_back(row.integer(0), row.real(1));
        return true;
    };
    kit::readRows(*db, "SELECT id, price FROM t WHERE name = ?1 AND id > ?2 AND price < ?3 ORDER BY id",
                  {QStringLiteral("Zoë"), std::int64_t(0), 10.0}, keep);
    EXPECT_EQ(read, (std::vector<std::pair<std::int64_t, double>>{{1, 2.5}, {2, 7.0}}));
    // `keep` only appends, so the rows of the first read must go before the next comparison.
    read.clear();
    // The blob's length is given because its first byte is zero, which would end a C string. Row 1
    // matches by its blob, row 3 through the null parameter; row 2 matches neither, as comparing
    // its NULL data is never true.
    kit::readRows(*db, "SELECT id, price FROM t WHERE data = ?1 OR (?2 IS NULL AND id = 3)", {QByteArray("\x00\xff", 2), kit::sqlNull()},
                  keep);
    EXPECT_EQ(read, (std::vector<std::pair<std::int64_t, double>>{{1, 2.5}, {3, 1.25}}));
    // SQLite itself treats an unbound parameter as NULL, so the reader has to check the count to
    // refuse this.
    EXPECT_THROW(kit::readRows(*db, "SELECT id FROM t WHERE id = ?1 OR id = ?2", {std::int64_t(1)}, keep), kit::SqlException);
}

TEST(SqlRowReader, OnlyAReadThatPreparesIsRun) {
    QTemporaryDir dir;
    auto db = kit::SqlDatabase::open(dir.filePath("rows.sqlite"));
    db->executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY)");
    const auto never = [](const kit::SqlRowView&) { return true; };
    for (const char* sql : {"INSERT INTO t VALUES (1)", "SELECT * FROM nowhere", "", "DELETE FROM t"}) {
        EXPECT_THROW(kit::readRows(*db, QString::fromLatin1(sql), never), kit::SqlException) << sql;
    }
    // A refused INSERT must not have run before the exception: the table is still empty.
    EXPECT_TRUE(db->select("SELECT * FROM t").empty());
}

}  // namespace
