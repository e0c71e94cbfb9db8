#pragma once

#include "kit/sql/sql_database.h"
#include "ui/quillane/database/database_error_reporting.h"
#include "ui/quillane/database/task.h"
#include "ui/quillane/database/zyn_database.h"
#include "kit/testing/qstring_printer.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>


namespace quillane::testing {

// Records what the database reports, in order.
class RecordingReporter : public DatabaseErrorReporting {
public:
    void addBreadcrumb(const QString& message, const QString& category) override {
        breadcrumbs << message;
        categories << category;
    }
    void logWarning(const QString& message, const QStringList& fingerprint) override {
        warnings << message;
        fingerprints << fingerprint;
    }
    void logException(std::exception_ptr, const QString&) override {
        ++exceptions;
        if (onException) onException();
    }

    QStringList breadcrumbs;
    QStringList categories;
    QStringList warnings;
    QList<QStringList> fingerprints;
    int exceptions = 0;
    std::function<void()> onException;
};

// A temporary folder holding the database file of one test.
class DatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path() const { return dir.filePath(ZynDatabase::fileName); }

    // A new database object over the file (not opened yet).
    std::unique_ptr<ZynDatabase> makeDatabase() { return std::make_unique<ZynDatabase>(path(), &reporter); }

    // A second, raw connection to the file, for building fixtures and checking results.
    std::unique_ptr<kit::SqlDatabase> raw() { return kit::SqlDatabase::open(path()); }

    static std::int64_t count(kit::SqlDatabase& db, const QString& table) {
        return db.select(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table)).front().integer("n");
    }

    // The first row of a select, its values joined by "|".
    static QString flattenOne(kit::SqlDatabase& db, const QString& sql) {
        QStringList values;
        const auto rows = db.select(sql);
        for (const auto& v : rows.front().values()) values << kit::describeSqlValue(v).remove(QLatin1Char('\''));
        return values.join(QLatin1Char('|'));
    }

    QTemporaryDir dir;
    RecordingReporter reporter;
};

// A UTC date-time from its ISO-8601 text.
inline DateTime utc(const char* text) { return zyn::UtcDateTime::fromIso8601String(QString::fromLatin1(text)); }

// A task with its required fields and nothing optional.
inline Task sampleTask() {
    Task t;
    t.id = "t1";
    t.ownerId = "u1";
    t.authorId = "u1";
    t.title = "Buy milk";
    t.inceptionAt = utc("2024-03-01T08:00:00.000Z");
    t.updatedAt = utc("2024-03-01T09:00:00.000Z");
    return t;
}

}  // namespace quillane::testing
