#include "ui/quillane/database/zyn_database.h"

#include "ui/quillane/database/migrations.h"
#include "ui/quillane/database/schema.h"

#include "kit/async/exception.h"
#include "kit/sql/sql_exception.h"
#include "ui/zyn_logger/logger_registry.h"
#include "ui/zyn_logger/zyn_logger.h"

#include "ui/zyn_utils/directory_utils.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace quillane {

QString ZynDatabase::defaultFilePath() {
    QString folder;
    try {
        folder = zyn::DirectoryUtils::createFolder();
    } catch (const zyn::FileSystemException&) {
        // The open of the file then fails with SQLite's own error, and is kept.
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    return QDir(folder).filePath(fileName);
}

namespace {

// Files the open creates are the owner's only. SQLite gives its write-ahead log and
// shared-memory index the database file's own mode, so the file is created 0600 before SQLite
// opens it, and files an earlier build created with wider bits are narrowed first. The
// process's umask is left alone: other threads may be creating files meanwhile.
void makeDatabaseFilesPrivate(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd >= 0) ::close(fd);
    // A file that cannot be made here is left to SQLite's open, which reports it.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QByteArray name = QFile::encodeName(path + QLatin1String(suffix));
        ::chmod(name.constData(), S_IRUSR | S_IWUSR);
    }
}

// SQLite counts the memory it holds under a lock of the whole process at every allocation and
// free (a first sync makes millions of them); nothing here reads those counts. Set before the
// library's first use in the process, else SQLite keeps counting.
void leaveSqliteMemoryUncounted() {
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)once;
}

}  // namespace

ZynDatabase::ZynDatabase(QString filePath, DatabaseErrorReporting* errorReporting)
    : filePath_(std::move(filePath)), errorReporting_(errorReporting) {}

ZynDatabase::~ZynDatabase() = default;

std::unique_ptr<ZynDatabase> ZynDatabase::createDatabase(DatabaseErrorReporting* errorReporting) {
    return std::make_unique<ZynDatabase>(defaultFilePath(), errorReporting);
}

kit::SqlDatabase& ZynDatabase::sql() {
    if (db_) return *db_;
    if (openFailure_) std::rethrow_exception(openFailure_);
    const bool onDisk = !filePath_.isEmpty() && filePath_ != QLatin1String(":memory:") && !filePath_.startsWith(QLatin1String("file:"));
    leaveSqliteMemoryUncounted();
    try {
        if (onDisk) makeDatabaseFilesPrivate(filePath_);
        auto db = kit::SqlDatabase::open(filePath_);
        prepare(*db);
        openSchema(*db, errorReporting_);
        db_ = std::move(db);
    } catch (const kit::SqlException& e) {
        // A file another connection held past the busy timeout is not broken: the next
        // statement tries the open again. Any other failure is kept.
        const int primary = e.code() & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw;
        openFailure_ = std::current_exception();
        // A folder that cannot be written (a read-only mount, say) still shows what it holds:
        // the file is read as it is, and opened for writing again once the folder can be.
        if (!onDisk || !kit::SqlDatabase::isStorageFailure(e.code()) || !QFile::exists(filePath_)) throw;
        try {
            auto db = kit::SqlDatabase::openReadOnly(filePath_);
            if (db->userVersion() != schema::currentVersion) throw;
            prepare(*db);
            db_ = std::move(db);
        } catch (const kit::SqlException&) {
            throw e;
        }
    } catch (...) {
        openFailure_ = std::current_exception();
        throw;
    }
    return *db_;
}

void ZynDatabase::prepare(kit::SqlDatabase& db) {
    // Statements are logged only when the logging set-up activated the database's logger.
    auto& logger = zyn::LoggerRegistry::current().logger(QStringLiteral("quillane.database"));
    if (zyn::ZynLogger::isLogActive(logger)) {
        db.setStatementLog([&logger](const QString& statement) { logger.fine(statement); });
    }
    db.setStorageListener([this](int code) {
        for (const auto& listener : storageListeners_) listener(code);
    });
}

void ZynDatabase::addStorageListener(std::function<void(int code)> listener) { storageListeners_.push_back(std::move(listener)); }

bool ZynDatabase::reopen() {
    if (!db_) {
        // An open that failed for want of writing is tried again.
        if (!openFailure_) return false;
        try {
            std::rethrow_exception(openFailure_);
        } catch (const kit::SqlException& e) {
            if (!kit::SqlDatabase::isStorageFailure(e.code())) return false;
        } catch (...) {
            return false;
        }
        openFailure_ = nullptr;
        try {
            sql();
        } catch (...) {
            return false;
        }
        return true;
    }
    if (db_->inTransaction() || !db_->writesAllowed()) return false;
    try {
        db_->reopen();
        openSchema(*db_, errorReporting_);
        openFailure_ = nullptr;
    } catch (const kit::SqlException&) {
        return false;
    }
    return true;
}

void ZynDatabase::reset() {
    auto& db = sql();
    db.transaction([&] {
        for (const auto& table : schema::currentTables()) {
            const QString name = QLatin1String(table.name);
            if (name == QLatin1String("feature_flags")) continue;
            db.write(QStringLiteral("DELETE FROM \"%1\";").arg(name), {}, {{name, kit::TableChangeKind::remove}});
        }
    });
}

QSet<QString> ZynDatabase::readSetOf(const queries::NamedQuery& query) {
    QSet<QString> tables;
    for (const auto& t : QString::fromLatin1(query.tables).split(QLatin1Char(','), Qt::SkipEmptyParts)) tables.insert(t);
    return tables;
}

// The list's first placeholder carries its number, the others are bare "?", which SQLite numbers
// on from the highest so far: the same parameters as numbering each, but SQLite looks every
// numbered placeholder up in a list of those it has seen when it codes the statement, so that a
// list numbered throughout cost the square of its length to prepare.
QString ZynDatabase::statementText(const queries::NamedQuery& query, std::size_t listSize) {
    if (!query.hasList()) return QLatin1String(query.sql);
    QString text = QLatin1String(query.sql);
    if (listSize > 0) {
        text.reserve(text.size() + 8 + 3 * qsizetype(listSize) + qsizetype(qstrlen(query.listSuffix)));
        text += QStringLiteral("?%1").arg(static_cast<qsizetype>(query.scalarsBeforeList) + 1);
        for (std::size_t i = 1; i < listSize; ++i) text += QLatin1String(", ?");
    }
    return text + QLatin1String(query.listSuffix);
}

// One statement for a query, or one per chunk when the list would pass the host-parameter limit.
namespace {

// The text of a query without a list, made once: a write or select on the regular path runs it
// without converting its text or copying its parameters.
QString plainTextOf(const queries::NamedQuery& query) {
    thread_local QHash<const queries::NamedQuery*, QString> texts;
    auto it = texts.constFind(&query);
    if (it == texts.constEnd()) it = texts.insert(&query, QLatin1String(query.sql));
    return *it;
}

}  // namespace

std::vector<std::pair<QString, kit::SqlParams>> ZynDatabase::statements(const queries::NamedQuery& query,
                                                                        const kit::SqlParams& params,
                                                                        const kit::SqlParams& list) {
    auto& db = sql();
    if (!query.hasList()) {
        if (!list.empty()) throw kit::ArgumentError(QLatin1String(query.name), QStringLiteral("list"), QStringLiteral("The query takes no list"));
        return {{QLatin1String(query.sql), params}};
    }
    const std::size_t scalars = static_cast<std::size_t>(query.scalarsBeforeList);
    const std::size_t room = static_cast<std::size_t>(db.hostParameterLimit()) - scalars;
    std::vector<std::pair<QString, kit::SqlParams>> out;
    auto add = [&](kit::SqlParams::const_iterator from, kit::SqlParams::const_iterator to) {
        kit::SqlParams bound(params.begin(), params.begin() + static_cast<std::ptrdiff_t>(std::min(scalars, params.size())));
        bound.insert(bound.end(), from, to);
        out.emplace_back(statementText(query, static_cast<std::size_t>(to - from)), std::move(bound));
    };
    if (list.size() <= room) {
        add(list.begin(), list.end());
        return out;
    }
    // IN tests membership, so a repeated element may go: each appears once in the merged result.
    kit::SqlParams distinct;
    for (const auto& v : list) {
        if (std::find(distinct.begin(), distinct.end(), v) == distinct.end()) distinct.push_back(v);
    }
    for (std::size_t at = 0; at < distinct.size(); at += room) {
        const auto end = std::min(distinct.size(), at + room);
        add(distinct.begin() + static_cast<std::ptrdiff_t>(at), distinct.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return out;
}

std::vector<kit::SqlRow> ZynDatabase::select(const queries::NamedQuery& query, const kit::SqlParams& params,
                                             const kit::SqlParams& list) {
    if (!query.hasList() && list.empty()) return sql().select(plainTextOf(query), params);
    const auto parts = statements(query, params, list);
    auto& db = sql();
    if (parts.size() == 1) return db.select(parts.front().first, parts.front().second);
    std::vector<kit::SqlRow> rows;
    for (const auto& [text, bound] : parts) {
        auto chunk = db.select(text, bound);
        rows.insert(rows.end(), std::make_move_iterator(chunk.begin()), std::make_move_iterator(chunk.end()));
    }
    // The one chunked query with an order keeps it across chunks.
    if (QLatin1String(query.listSuffix).contains(QLatin1String("ORDER BY first_name, last_name"))) {
        std::stable_sort(rows.begin(), rows.end(), [](const kit::SqlRow& a, const kit::SqlRow& b) {
            const auto af = a.text(QStringLiteral("first_name")).toUtf8(), bf = b.text(QStringLiteral("first_name")).toUtf8();
            if (af != bf) return af < bf;
            return a.text(QStringLiteral("last_name")).toUtf8() < b.text(QStringLiteral("last_name")).toUtf8();
        });
    }
    return rows;
}

kit::SqlRow ZynDatabase::selectOne(const queries::NamedQuery& query, const kit::SqlParams& params,
                                   const kit::SqlParams& list) {
    auto rows = select(query, params, list);
    if (rows.size() != 1) {
        throw kit::StateError(QStringLiteral("%1: expected exactly one row, got %2").arg(QLatin1String(query.name)).arg(rows.size()));
    }
    return std::move(rows.front());
}

std::optional<kit::SqlRow> ZynDatabase::selectOneOrNone(const queries::NamedQuery& query, const kit::SqlParams& params,
                                                        const kit::SqlParams& list) {
    auto rows = select(query, params, list);
    if (rows.size() > 1) {
        throw kit::StateError(QStringLiteral("%1: expected at most one row, got %2").arg(QLatin1String(query.name)).arg(rows.size()));
    }
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

namespace {

kit::TableChangeKind changeKind(queries::QueryKind kind) {
    switch (kind) {
    case queries::QueryKind::update: return kit::TableChangeKind::update;
    case queries::QueryKind::remove: return kit::TableChangeKind::remove;
    default: return kit::TableChangeKind::insert;
    }
}

// "(\"a\", \"b\") VALUES (?1, ?2)", the values appended to values in the same order.
QString columnsAndValues(const ZynDatabase::ColumnValues& columns, kit::SqlParams& values) {
    // Built on every whole-row write, so without temporary lists.
    QString names, placeholders;
    names.reserve(static_cast<qsizetype>(columns.size()) * 24);
    placeholders.reserve(static_cast<qsizetype>(columns.size()) * 5);
    for (const auto& [name, value] : columns) {
        if (!values.empty() && !names.isEmpty()) {
            names += QLatin1String(", ");
            placeholders += QLatin1String(", ");
        }
        names += QLatin1Char('"') + name + QLatin1Char('"');
        values.push_back(value);
        placeholders += QLatin1Char('?') + QString::number(values.size());
    }
    return QLatin1Char('(') + names + QLatin1String(") VALUES (") + placeholders + QLatin1Char(')');
}

}  // namespace

ZynDatabase::ChangedRows::ChangedRows(ZynDatabase& database, QString table, QStringList keys)
    : database_(database), before_(std::exchange(database.changedRows_, kit::TableUpdate{std::move(table), {}, std::move(keys)})) {}

ZynDatabase::ChangedRows::~ChangedRows() { database_.changedRows_ = std::move(before_); }

const kit::TableUpdates& ZynDatabase::withChangedRows(const kit::TableUpdates& updates) {
    if (!changedRows_) return updates;
    const bool meets = std::any_of(updates.begin(), updates.end(), [&](const kit::TableUpdate& u) { return u.table == changedRows_->table; });
    if (!meets) return updates;
    keyedUpdates_ = updates;
    for (auto& u : keyedUpdates_) {
        if (u.table == changedRows_->table) u.rows = changedRows_->rows;
    }
    return keyedUpdates_;
}

const kit::TableUpdates& ZynDatabase::updatesOf(const queries::NamedQuery& query) {
    auto it = updates_.find(&query);
    if (it == updates_.end()) {
        kit::TableUpdates updates;
        for (const auto& t : readSetOf(query)) updates.push_back({t, changeKind(query.kind)});
        it = updates_.insert(&query, std::move(updates));
    }
    return it.value();
}

std::int64_t ZynDatabase::write(const queries::NamedQuery& query, const kit::SqlParams& params, const kit::SqlParams& list) {
    if (query.kind == queries::QueryKind::select || query.kind == queries::QueryKind::rowInsert) {
        throw kit::ArgumentError(QLatin1String(query.name), QStringLiteral("query"), QStringLiteral("Not a write of that form"));
    }
    auto& db = sql();
    if (!query.hasList() && list.empty()) {
        const auto changed = db.write(plainTextOf(query), params, withChangedRows(updatesOf(query)));
        return query.kind == queries::QueryKind::insert ? db.lastInsertRowId() : changed;
    }
    const auto parts = statements(query, params, list);
    const auto updates = withChangedRows(updatesOf(query));
    auto run = [&] {
        std::int64_t changed = 0;
        for (const auto& [text, bound] : parts) changed += db.write(text, bound, updates);
        return changed;
    };
    const auto changed = parts.size() == 1 ? run() : db.transaction(run);
    return query.kind == queries::QueryKind::insert ? db.lastInsertRowId() : changed;
}

std::int64_t ZynDatabase::insertRow(const queries::NamedQuery& query, const ColumnValues& columns) {
    if (query.kind != queries::QueryKind::rowInsert) {
        throw kit::ArgumentError(QLatin1String(query.name), QStringLiteral("query"), QStringLiteral("Not a whole-row insert"));
    }
    std::size_t key = qHash(&query);
    for (const auto& [name, _] : columns) key = qHashMulti(key, name);
    auto cached = rowInsertTexts_.find(key);
    const auto sameShape = [&](const RowInsertText& entry) {
        if (entry.query != &query || entry.names.size() != columns.size()) return false;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (entry.names[i] != columns[i].first) return false;
        }
        return true;
    };
    kit::SqlParams values;
    values.reserve(columns.size());
    QString text;
    if (cached != rowInsertTexts_.end() && sameShape(cached.value())) {
        text = cached->text;
        for (const auto& [_, value] : columns) values.push_back(value);
    } else {
        text = QLatin1String(query.sql) + columnsAndValues(columns, values);
        if (rowInsertTexts_.size() > 64) rowInsertTexts_.clear();
        std::vector<QString> names;
        for (const auto& [name, _] : columns) names.push_back(name);
        rowInsertTexts_.insert(key, RowInsertText{&query, std::move(names), text});
    }
    auto& db = sql();
    db.write(text, values, withChangedRows(updatesOf(query)));
    return db.lastInsertRowId();
}

namespace {

// An insert's text and change notice for one table (by name), mode and list of present slots. A
// bulk write (a first sync's thousands of link rows) repeats a few shapes, so each is built once,
// and the key is made of slot numbers without making any column's name.
struct InsertShape {
    QString text;
    kit::TableUpdates updates;
};

const InsertShape& insertShapeOf(const schema::Table& table, ZynDatabase::InsertMode mode, const QByteArray& slotNumbers) {
    // The texts name schema tables and columns only, so every database of the thread shares them.
    thread_local QHash<QByteArray, InsertShape> shapes;
    // The shape last given, for the rows of a bulk write that follow it without making a key.
    struct Last {
        const schema::Table* table = nullptr;
        ZynDatabase::InsertMode mode{};
        QByteArray slotNumbers;
        const InsertShape* shape = nullptr;
    };
    thread_local Last last;
    if (last.shape && last.table == &table && last.mode == mode && last.slotNumbers == slotNumbers) return *last.shape;
    const auto remembered = [&](const InsertShape& shape) -> const InsertShape& {
        last = Last{&table, mode, slotNumbers, &shape};
        return shape;
    };
    QByteArray key(table.name);
    key += '\0';
    key += char(mode);
    key += slotNumbers;
    if (const auto cached = shapes.constFind(key); cached != shapes.constEnd()) return remembered(*cached);
    const char* verb = mode == ZynDatabase::InsertMode::insertOrIgnore    ? "INSERT OR IGNORE INTO"
                       : mode == ZynDatabase::InsertMode::insertOrReplace ? "INSERT OR REPLACE INTO"
                                                                          : "INSERT INTO";
    const QString name = QLatin1String(table.name);
    ZynDatabase::ColumnValues columns;
    for (std::size_t i = 0; i < std::size_t(slotNumbers.size()) / 2; ++i) {
        const std::size_t slot = Companion::slotNumberAt(slotNumbers, i);
        columns.emplace_back(slot < table.columns.size() ? QString(QLatin1String(table.columns[slot].name)) : QStringLiteral("rowid"),
                             kit::sqlNull());
    }
    kit::SqlParams unused;
    InsertShape shape{{}, {{name, kit::TableChangeKind::insert}}};
    shape.text = columns.empty() ? QStringLiteral("%1 \"%2\" DEFAULT VALUES").arg(QLatin1String(verb), name)
                                 : QStringLiteral("%1 \"%2\" ").arg(QLatin1String(verb), name) + columnsAndValues(columns, unused);
    // Adding may move the shapes held, the one last given among them.
    last = Last{};
    if (shapes.size() > 256) shapes.clear();
    return remembered(*shapes.insert(key, std::move(shape)));
}

}  // namespace

std::int64_t ZynDatabase::insert(const Companion& row, InsertMode mode) {
    row.validate(true);
    kit::SqlParams values;
    values.reserve(row.table().columns.size() + 2);
    QByteArray slotNumbers;
    row.appendPresent(values, slotNumbers);
    // The one default the schema does not hold: a message is a text message unless said otherwise.
    if (std::strcmp(row.table().name, "messages") == 0 && !row.isPresent(QStringLiteral("message_type"))) {
        const auto slot = std::size_t(row.table().columnIndex(QStringLiteral("message_type")));
        values.emplace_back(std::int64_t{0});
        Companion::appendSlotNumber(slotNumbers, slot);
    }
    const InsertShape& shape = insertShapeOf(row.table(), mode, slotNumbers);
    auto& db = sql();
    db.write(shape.text, values, withChangedRows(shape.updates));
    return db.lastInsertRowId();
}

namespace {

// What the insert validation asks of each column of a table, read once from the schema's texts
// (a first sync validates hundreds of thousands of rows).
struct InsertChecks {
    std::vector<char> notNull;
    std::vector<char> required;
    // For each column, the characters of a literal name (one that lives as long as the program)
    // last found to spell it: the rows of a bulk write name their columns with the same
    // literals, found again by their address instead of by comparing the names.
    mutable std::vector<const QChar*> literal;
    std::vector<qsizetype> lengths;

    bool names(const schema::Table& table, std::size_t slot, const QString& name) const {
        if (name.size() != lengths[slot]) return false;
        if (name.constData() == literal[slot]) return true;
        if (QLatin1String(table.columns[slot].name, lengths[slot]) != name) return false;
        // A literal's characters never move or change (it holds no allocated data); a string made
        // at run time may be freed and its address reused.
        if (!const_cast<QString&>(name).data_ptr().d_ptr()) literal[slot] = name.constData();
        return true;
    }
};

const InsertChecks& insertChecksOf(const schema::Table& table) {
    thread_local QHash<const schema::Table*, InsertChecks> checks;
    if (const auto found = checks.constFind(&table); found != checks.constEnd()) return *found;
    InsertChecks made;
    for (const auto& column : table.columns) {
        made.notNull.push_back(char(!column.converted && column.notNull()));
        made.required.push_back(char(!column.converted && table.reportsMissing && column.requiredOnInsert()));
    }
    made.literal.assign(table.columns.size(), nullptr);
    for (const auto& column : table.columns) made.lengths.push_back(qsizetype(std::strlen(column.name)));
    return *checks.insert(&table, std::move(made));
}

}  // namespace

std::int64_t ZynDatabase::insertColumns(const schema::Table& table, ColumnValues columns, InsertMode mode) {
    // The columns are taken in the table's order, each found where the last one left off; any
    // other list (another order, a name twice, the rowid, a row the validation refuses, or a
    // message with its default type to add) goes the companion's way, which sorts it out or
    // refuses it with its own message.
    const auto byCompanion = [&] { return insert(Companion::of(QLatin1String(table.name), columns), mode); };
    if (std::strcmp(table.name, "messages") == 0) return byCompanion();
    const InsertChecks& checks = insertChecksOf(table);
    // Kept for the thread's next row: a bulk write makes none of these per row.
    thread_local QByteArray slotNumbers;
    thread_local kit::SqlParams values;
    slotNumbers.resize(0);
    values.clear();
    std::size_t next = 0;
    for (const auto& [name, value] : columns) {
        while (next < table.columns.size() && !checks.names(table, next, name)) {
            if (checks.required[next]) return byCompanion();
            ++next;
        }
        if (next == table.columns.size()) return byCompanion();
        if (checks.notNull[next] && kit::isSqlNull(value)) return byCompanion();
        Companion::appendSlotNumber(slotNumbers, next);
        ++next;
    }
    for (; next < table.columns.size(); ++next) {
        if (checks.required[next]) return byCompanion();
    }
    for (auto& [_, value] : columns) values.push_back(std::move(value));
    const InsertShape& shape = insertShapeOf(table, mode, slotNumbers);
    auto& db = sql();
    try {
        db.write(shape.text, values, withChangedRows(shape.updates));
    } catch (...) {
        values.clear();
        throw;
    }
    values.clear();
    return db.lastInsertRowId();
}

std::int64_t ZynDatabase::update(const Companion& changes, const ColumnValues& where) {
    changes.validate(false);
    kit::SqlParams values;
    values.reserve(8 + where.size());
    // The text depends only on the table, the changed slots and the key columns, which repeat
    // from one update to the next: it is built once per shape, and the shape's key is made
    // without making any column's name.
    QByteArray shape(changes.table().name);
    shape += '\0';
    const qsizetype slotsAt = shape.size();
    changes.appendPresent(values, shape);
    if (values.empty()) return 0;
    shape += '|';
    for (const auto& [name, value] : where) {
        values.push_back(value);
        shape += name.toUtf8();
        shape += '\0';
    }
    // Update texts and their change notice by shape; they name schema columns only, so every
    // database of the thread shares them.
    struct UpdateShape {
        QString text;
        kit::TableUpdates updates;
    };
    thread_local QHash<QByteArray, UpdateShape> updateShapes;
    auto found = updateShapes.constFind(shape);
    if (found == updateShapes.constEnd()) {
        const QString table = QLatin1String(changes.table().name);
        QStringList sets, conditions;
        int number = 0;
        const std::size_t present = values.size() - where.size();
        for (std::size_t i = 0; i < present; ++i) {
            const auto slot = Companion::slotNumberAt(QByteArrayView(shape).sliced(slotsAt), i);
            sets << QStringLiteral("\"%1\" = ?%2").arg(changes.slotName(slot)).arg(++number);
        }
        for (const auto& [name, value] : where) {
            // Column names come from the schema, never from the caller's text.
            if (name != QLatin1String("rowid") && !changes.table().column(name)) {
                throw kit::ArgumentError(name, QStringLiteral("where"), QStringLiteral("No column of that name in %1").arg(table));
            }
            conditions << QStringLiteral("\"%1\" = ?%2").arg(name).arg(++number);
        }
        QString built = QStringLiteral("UPDATE \"%1\" SET %2").arg(table, sets.join(QStringLiteral(", ")));
        if (!conditions.isEmpty()) built += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        found = updateShapes.insert(shape, UpdateShape{built, {{table, kit::TableChangeKind::update}}});
    }
    return sql().write(found->text, values, withChangedRows(found->updates));
}

}  // namespace quillane
