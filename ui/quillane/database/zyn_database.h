#pragma once

#include "kit/sql/sql_database.h"
#include "kit/sql/sql_watch.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

class DatabaseErrorReporting;

// The one local database of the server engine: the file "db.sqlite", opened on the first
// statement (schema created or upgraded, write-ahead log, busy timeout 2500 ms, the schema's
// version, `schema::currentVersion`, in the user version). A failed open is kept: every later
// statement fails with it again; only an open that met the file locked by another connection
// past the busy timeout is tried again by the next statement.
class ZynDatabase {
public:
    static inline const QString fileName = QStringLiteral("db.sqlite");

    // The file in the application-support folder, which is created with its parents.
    static QString defaultFilePath();

    explicit ZynDatabase(QString filePath, DatabaseErrorReporting* errorReporting = nullptr);
    // The server engine's database over the default file; the engine's configuration makes it
    // once and hands it to every database-backed repository.
    static std::unique_ptr<ZynDatabase> createDatabase(DatabaseErrorReporting* errorReporting);
    ~ZynDatabase();
    ZynDatabase(const ZynDatabase&) = delete;
    ZynDatabase& operator=(const ZynDatabase&) = delete;

    // The open connection; opens the file on first use.
    kit::SqlDatabase& sql();
    bool isOpen() const { return static_cast<bool>(db_); }
    DatabaseErrorReporting* errorReporting() const { return errorReporting_; }
    const QString& filePath() const { return filePath_; }

    // Told with its code of every statement that failed because the file refused a write (a full
    // disk, a read-only folder, an I/O error), and with SQLITE_OK of each write that reached the
    // file since; see kit::SqlDatabase::setStorageListener. Called where it happens.
    void addStorageListener(std::function<void(int code)> listener);
    // Opens the file again between transactions (kit::SqlDatabase::reopen), with the connection's
    // settings; false when it cannot now (not open, a transaction open, the open failed).
    bool reopen();

    // Empties every table but feature_flags, in one transaction (sign-out).
    void reset();

    // The named statements. params bind to ?1, ?2 ... in order; a query with a list parameter
    // takes its elements in list, one placeholder each (an empty list matches nothing). A list
    // longer than one statement may carry runs in chunks whose results are merged (writes in
    // one transaction).
    using ColumnValues = std::vector<std::pair<QString, kit::SqlValue>>;

    std::vector<kit::SqlRow> select(const queries::NamedQuery& query, const kit::SqlParams& params = {},
                                    const kit::SqlParams& list = {});
    // Fails unless exactly one row matches.
    kit::SqlRow selectOne(const queries::NamedQuery& query, const kit::SqlParams& params = {},
                          const kit::SqlParams& list = {});
    // None for no row; fails for more than one.
    std::optional<kit::SqlRow> selectOneOrNone(const queries::NamedQuery& query, const kit::SqlParams& params = {},
                                               const kit::SqlParams& list = {});
    // Inserts return the last inserted row id, updates and deletes the number of changed rows.
    std::int64_t write(const queries::NamedQuery& query, const kit::SqlParams& params = {},
                       const kit::SqlParams& list = {});
    // The whole-row inserts (upsertTask, upsertUser, insertTeam, insertUpdate, insertJob): the
    // statement names exactly the given columns, in order.
    std::int64_t insertRow(const queries::NamedQuery& query, const ColumnValues& columns);

    template <typename T>
    kit::SqlWatch<T> watch(const queries::NamedQuery& query, kit::SqlParams params, kit::SqlParams list,
                           std::function<T(const std::vector<kit::SqlRow>&)> mapper) {
        return kit::SqlWatch<T>(sql(), readSetOf(query),
                                [this, &query, params = std::move(params), list = std::move(list),
                                 mapper = std::move(mapper)] { return mapper(select(query, params, list)); });
    }

    // While it lives, the change notices of this database's writes to `table` name the changed
    // rows by `keys` (a watch scoped to other keys of that table does not run again for them).
    // The writer vouches that its writes there change only rows of these keys.
    class ChangedRows {
    public:
        ChangedRows(ZynDatabase& database, QString table, QStringList keys);
        ~ChangedRows();
        ChangedRows(const ChangedRows&) = delete;
        ChangedRows& operator=(const ChangedRows&) = delete;

    private:
        ZynDatabase& database_;
        std::optional<kit::TableUpdate> before_;
    };

    // Table writes through companions, after the insert validation.
    enum class InsertMode { insert, insertOrIgnore, insertOrReplace };
    // Returns the new row's id.
    std::int64_t insert(const Companion& row, InsertMode mode = InsertMode::insert);
    // The same insert of a row given as its present columns (a row's toColumns()), without
    // building its companion first: what a first sync's bulk writes take.
    std::int64_t insertColumns(const schema::Table& table, ColumnValues columns, InsertMode mode = InsertMode::insert);
    // Changes the present columns of the rows whose columns equal where's values; returns the
    // number of changed rows.
    std::int64_t update(const Companion& changes, const ColumnValues& where);

    static QSet<QString> readSetOf(const queries::NamedQuery& query);
    // The statement text for a list of n elements after the query's scalars.
    static QString statementText(const queries::NamedQuery& query, std::size_t listSize);

private:
    std::vector<std::pair<QString, kit::SqlParams>> statements(const queries::NamedQuery& query,
                                                               const kit::SqlParams& params, const kit::SqlParams& list);

    const kit::TableUpdates& updatesOf(const queries::NamedQuery& query);
    // `updates` with the changed rows of the open ChangedRows named, if it meets their table.
    const kit::TableUpdates& withChangedRows(const kit::TableUpdates& updates);
    // The statement log and the storage listeners of a connection just opened.
    void prepare(kit::SqlDatabase& db);

    QString filePath_;
    DatabaseErrorReporting* errorReporting_;
    // Whole-row insert texts by query and column names: the texts repeat for rows of one shape.
    struct RowInsertText {
        const queries::NamedQuery* query;
        std::vector<QString> names;
        QString text;
    };
    QHash<std::size_t, RowInsertText> rowInsertTexts_;
    // The change notices of each named write, made once.
    QHash<const queries::NamedQuery*, kit::TableUpdates> updates_;
    // The open ChangedRows' table and keys (its `rows`), and the notices of a write made with them.
    std::optional<kit::TableUpdate> changedRows_;
    kit::TableUpdates keyedUpdates_;
    std::unique_ptr<kit::SqlDatabase> db_;
    std::exception_ptr openFailure_;
    std::vector<std::function<void(int)>> storageListeners_;
};

}  // namespace quillane
