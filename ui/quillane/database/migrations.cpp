#include "ui/quillane/database/migrations.h"

#include "kit/async/exception.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/database/database_error_reporting.h"
#include "ui/quillane/database/schema.h"

namespace quillane {

namespace {

const QString breadcrumbCategory = QStringLiteral("ZynDatabase");
const QString inboxBoxId = QStringLiteral("inbox");
// The inbox links, newest first, read before boxes_tasks has positions.
const QString taskIdsForBoxIdSql = QStringLiteral("SELECT task_id FROM boxes_tasks WHERE box_id = ?1 ORDER BY id DESC");

// The operations of one step, bound to the connection and to the snapshot of its target
// version: what a step creates or adds comes from that snapshot only.
class Migrator {
public:
    Migrator(kit::SqlDatabase& db, int target) : db_(db), target_(target) {}

    void createTable(const char* name) { db_.execute(schema::tableAt(QLatin1String(name), target_).createStatement()); }
    void addColumn(const char* table, const char* column) {
        const auto shape = schema::tableAt(QLatin1String(table), target_);
        const auto* c = shape.column(QLatin1String(column));
        if (!c) throw kit::StateError(QStringLiteral("No column %1.%2 at version %3").arg(table, column).arg(target_));
        db_.execute(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2;").arg(QLatin1String(table), c->definition()));
    }
    void createIndex(const char* name) { db_.execute(schema::indexStatement(QLatin1String(name))); }
    void dropTable(const char* name) { db_.execute(QStringLiteral("DROP TABLE IF EXISTS \"%1\";").arg(QLatin1String(name))); }
    void dropIndex(const char* name) { db_.execute(QStringLiteral("DROP INDEX IF EXISTS \"%1\";").arg(QLatin1String(name))); }
    void createView() { db_.execute(schema::viewStatement() + QLatin1Char(';')); }
    void custom(const char* sql) { db_.execute(QLatin1String(sql)); }
    kit::SqlDatabase& db() { return db_; }

private:
    kit::SqlDatabase& db_;
    int target_;
};

void inboxPositions(Migrator& m) {
    std::vector<QString> taskIds;
    for (const auto& row : m.db().select(taskIdsForBoxIdSql, {inboxBoxId})) taskIds.push_back(row.text("task_id"));
    m.addColumn("boxes_tasks", "position");
    for (std::size_t i = 0; i < taskIds.size(); ++i) {
        m.db().execute(QStringLiteral("UPDATE boxes_tasks SET position = ?1 WHERE box_id = ?2 AND task_id = ?3"),
                       {static_cast<double>(i), inboxBoxId, taskIds[i]});
    }
}

void ownersFromAuthors(Migrator& m) {
    m.addColumn("attachments", "owner_id");
    m.addColumn("attachments", "owner_type");
    m.custom("UPDATE attachments SET owner_id = author_id;");
    m.addColumn("documents", "owner_id");
    m.addColumn("documents", "owner_type");
    m.custom("UPDATE documents SET owner_id = author_id;");
    m.addColumn("tasks", "owner_id");
    m.addColumn("tasks", "owner_type");
    m.custom("UPDATE tasks SET owner_id = author_id;");
}

void report(DatabaseErrorReporting* reporter, const QString& message) {
    if (reporter) reporter->addBreadcrumb(message, breadcrumbCategory);
}

void createCurrent(kit::SqlDatabase& db, bool keepJobs) {
    for (const auto& entity : schema::entitiesAt(schema::currentVersion)) {
        if (keepJobs && entity.name == QLatin1String("jobs")) continue;
        db.execute(schema::createStatement(entity));
    }
}

// Drops and re-creates the current entities; the caller holds the transaction, which also
// carries the new version so that the file is never left with tables and no version.
void cleanSlate(kit::SqlDatabase& db, bool keepJobs) {
    for (const auto& entity : schema::entitiesAt(schema::currentVersion)) {
        if (keepJobs && entity.name == QLatin1String("jobs")) continue;
        db.execute(schema::dropStatement(entity));
    }
    createCurrent(db, keepJobs);
    db.setUserVersion(schema::currentVersion);
}

// Whether a file without a version already holds any table, index or view of the schema (an
// older build could leave one behind when it was stopped during its first open).
bool holdsEntities(kit::SqlDatabase& db) {
    return !db.select(QStringLiteral("SELECT 1 AS found FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' LIMIT 1")).empty();
}

}  // namespace

int migrationStep(kit::SqlDatabase& db, int from) {
    if (from < schema::oldestUpgradableVersion || from >= schema::currentVersion) {
        const auto text = QStringLiteral("Unknown migration from %1").arg(from);
        throw kit::ArgumentError(text, QString(), text);
    }
    Migrator m(db, from + 1);
    switch (from) {
    case 96: m.createTable("jobs"); break;
    case 97: m.addColumn("tasks", "repetition"); break;
    case 98:
        m.dropTable("users");
        m.createTable("users");
        break;
    case 99:
        m.dropTable("teams");
        m.createTable("teams");
        break;
    case 100:
        m.dropTable("predefined_scenes");
        m.addColumn("attachments", "theme");
        m.addColumn("attachments", "type");
        break;
    case 101: m.createTable("documents_teams"); break;
    case 102:
        m.custom("UPDATE tasks SET due_date = substr(due_date, 1, 10) WHERE due_date IS NOT NULL;");
        m.addColumn("tasks", "due_date_with_time");
        m.addColumn("tasks", "reminder_offset_in_minutes");
        break;
    case 103: m.createTable("delta_documents"); break;
    case 104: m.dropTable("quillanes"); break;
    case 105:
    case 106:
    case 108: break;
    case 107: m.custom("UPDATE users SET updated_at = NULL;"); break;
    case 109: ownersFromAuthors(m); break;
    case 110: m.createView(); break;
    case 111:
        m.addColumn("tasks", "has_complete_access_information");
        m.createTable("tasks_access");
        break;
    case 112: inboxPositions(m); break;
    case 113: m.createTable("updates"); break;
    case 114: m.addColumn("updates", "quick_action_done"); break;
    case 115: m.addColumn("delta_documents", "queued_changes_origins"); break;
    case 116: m.dropTable("pending_events"); break;
    case 117:
        m.createTable("documents_sublists");
        m.createIndex("documents_sublists_document_id_index");
        break;
    case 118:
        m.createTable("delta_documents_list_sublists");
        m.createIndex("delta_documents_list_sublists_parent_id_position_index");
        break;
    case 119: m.createTable("collaborator_teams"); break;
    case 120:
        m.createTable("meetings");
        m.createIndex("meetings_document_id_index");
        m.createTable("meeting_utterances");
        m.createIndex("meeting_utterances_meeting_id_index");
        break;
    case 121:
        m.createIndex("meeting_utterances_meeting_id_start_time_offset_index");
        m.createTable("meeting_recordings");
        m.createIndex("meeting_recordings_meeting_id_start_time_offset_index");
        break;
    case 122: m.addColumn("documents", "share_link_token"); break;
    case 123: m.createTable("delta_document_receipts"); break;
    case 124: m.dropIndex("idx_boxes_tasks"); break;
    case 125:
        m.createIndex("tasks_id_completed_archived_deleted_index");
        m.createIndex("boxes_tasks_box_id_position_index");
        break;
    case 126:
        m.createTable("delta_document_appended_changes");
        m.createIndex("delta_document_appended_changes_parent_index");
        break;
    default: break;
    }
    return from + 1;
}

void rebuildSchema(kit::SqlDatabase& db, bool keepJobs) {
    db.transaction([&] { cleanSlate(db, keepJobs); });
}

void openSchema(kit::SqlDatabase& db, DatabaseErrorReporting* reporter) {
    // The busy timeout comes first: a helper restarted right after a kill can meet the file
    // still locked by a connection that is ending, and the version read below must wait for it
    // rather than fail at once.
    db.execute(QStringLiteral("PRAGMA busy_timeout = 2500;"));
    const int target = schema::currentVersion;
    const int stored = db.userVersion();
    if (stored == 0) {
        report(reporter, QStringLiteral("Creating database at version %1").arg(target));
        // The schema and its version commit together: a start stopped half-way leaves an empty
        // file at version 0, never tables that the next create would trip over.
        db.transaction([&] {
            if (holdsEntities(db)) {
                report(reporter, QStringLiteral("Flip tables migration from %1 to %2").arg(stored).arg(target));
                cleanSlate(db, false);
            } else {
                createCurrent(db, false);
                db.setUserVersion(target);
            }
        });
    } else if (stored != target) {
        report(reporter, QStringLiteral("Upgrading database from version %1 to %2").arg(stored).arg(target));
        if (stored < target) {
            try {
                // Each step commits with its version, so a crash or a failure leaves the file at
                // the last completed version instead of half-way through a step.
                for (int v = stored; v < target;) {
                    const int next = db.transaction([&] {
                        const int reached = migrationStep(db, v);
                        db.setUserVersion(reached);
                        return reached;
                    });
                    report(reporter, QStringLiteral("Completed database migration to version %1").arg(next));
                    v = next;
                }
            } catch (...) {
                const auto message = QStringLiteral("Failure migrating database (%1 \u2192 %2)").arg(stored).arg(target);
                report(reporter, message);
                if (reporter) {
                    reporter->logWarning(message, {QStringLiteral("database"), QStringLiteral("migration"),
                                                   QStringLiteral("%1-%2").arg(stored).arg(target)});
                    reporter->logException(std::current_exception(), QString());
                }
                report(reporter, QStringLiteral("Flip tables migration from %1 to %2").arg(stored).arg(target));
                rebuildSchema(db, stored > 97);
            }
        } else {
            report(reporter, QStringLiteral("Downgrading database to version %1").arg(target));
            rebuildSchema(db, false);
        }
    }
    db.execute(QStringLiteral("PRAGMA journal_mode = WAL;"));
}

}  // namespace quillane
