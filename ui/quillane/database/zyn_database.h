#pragma once

#include "kit/sql/sql_database.h"

#include <QString>

#include <exception>
#include <memory>

namespace quillane {

class DatabaseErrorReporting;

// The one local database of the server engine: the file "db.sqlite", opened on the first
// statement (schema created or upgraded, write-ahead log, busy timeout 2500 ms, schema version
// 123 in the user version). A failed open is kept: every later statement fails with it again.
class ZynDatabase {
public:
    static constexpr int schemaVersion = 123;
    static inline const QString fileName = QStringLiteral("db.sqlite");

    // The file in the application-support folder, which is created with its parents.
    static QString defaultFilePath();

    explicit ZynDatabase(QString filePath, DatabaseErrorReporting* errorReporting = nullptr);
    ~ZynDatabase();
    ZynDatabase(const ZynDatabase&) = delete;
    ZynDatabase& operator=(const ZynDatabase&) = delete;

    // The open connection; opens the file on first use.
    kit::SqlDatabase& sql();
    bool isOpen() const { return static_cast<bool>(db_); }
    DatabaseErrorReporting* errorReporting() const { return errorReporting_; }
    const QString& filePath() const { return filePath_; }

    // Empties every table but feature_flags, in one transaction (sign-out).
    void reset();

private:
    QString filePath_;
    DatabaseErrorReporting* errorReporting_;
    std::unique_ptr<kit::SqlDatabase> db_;
    std::exception_ptr openFailure_;
};

}  // namespace quillane
