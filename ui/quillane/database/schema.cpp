/*
 * Holds the database layout as data and derives from it the CREATE and DROP statements of the
 * current version or an earlier one. entitiesAt is the widest path: it takes a version's names in
 * creation order from entityNamesAt and turns each into a view, an index or a table. tableAt
 * supplies the tables, either by taking the current form and removing columns added later, or by
 * taking a former form where adding columns cannot explain the difference. The static lists are
 * built at first use and then shared by reference.
 */
#include "ui/quillane/database/schema.h"

#include "kit/async/exception.h"

#include <algorithm>

namespace quillane::schema {

namespace {

// SQLite lets a primary key that is not an INTEGER one hold NULL, so the text ids need the
// explicit NOT NULL.
constexpr const char* notNullKey = "NOT NULL PRIMARY KEY";
// SQLite accepts AUTOINCREMENT on an INTEGER primary key alone, so this belongs with integer()
// columns. Ids of deleted rows are then not given out again.
constexpr const char* autoKey = "NOT NULL PRIMARY KEY AUTOINCREMENT";

// The default 0 for since lets a column through the version test in tableAt at every supported
// version.
Column text(const char* name, const char* constraint = "", bool converted = false, int since = 0) {
    return {name, "TEXT", constraint, converted, since};
}
Column integer(const char* name, const char* constraint = "", bool converted = false, int since = 0) {
    return {name, "INTEGER", constraint, converted, since};
}
// Stamps a copy with the version that added the column: since(115, ...) leaves quick_action_done
// out of updates at 114 and keeps it from 115 on.
Column since(int version, Column column) {
    column.since = version;
    return column;
}

// The order of the tables here does not decide the order of creation; entityNamesAt does. A new
// table therefore needs its name there as well, or entitiesAt leaves it out and tableAt rejects
// it. Column order does matter: it becomes the order in the CREATE statement and the number that
// columnIndex returns.
std::vector<Table> buildCurrent() {
    std::vector<Table> t;
    t.push_back({"users",
                 {text("id", notNullKey), text("email", "NOT NULL"), text("first_name", "NOT NULL"),
                  text("last_name", "NOT NULL"), text("photo_url", "NOT NULL"), integer("status", "NOT NULL", true),
                  integer("service_account", "DEFAULT 0"), text("updated_at", "", true)},
                 {}});
    t.push_back({"updates",
                 {text("id", notNullKey), integer("sequence_id"), text("type", "NOT NULL", true),
                  integer("read", "DEFAULT 0"), text("timestamp", "NOT NULL", true), text("deleted_at", "", true),
                  since(115, integer("quick_action_done", "DEFAULT 0"))},
                 {}});
    // SQLite can add a NOT NULL column to an existing table only with a default that is not NULL,
    // which the two columns of version 110 have. share_link_token allows NULL and needs none.
    t.push_back({"documents",
                 {text("id", notNullKey), integer("sequence_id"), text("title", "NOT NULL"),
                  since(110, text("owner_id", "NOT NULL DEFAULT ''")),
                  since(110, text("owner_type", "NOT NULL DEFAULT 'account'", true)), text("author_id", "NOT NULL"),
                  text("created_at", "NOT NULL", true), text("updated_at", "NOT NULL", true),
                  text("deleted_at", "", true), text("archived_at", "", true), text("emoji", "NOT NULL"),
                  text("cover_image_id"), integer("is_seen", "DEFAULT 0"), integer("show_completed_tasks", "DEFAULT 1"),
                  since(123, text("share_link_token"))},
                 {}});
    t.push_back({"meetings",
                 {text("id", notNullKey), text("document_id", "NOT NULL REFERENCES documents(id)"),
                  text("started_at", "NOT NULL", true), text("finished_at", "", true)},
                 {},
                 false,
                 false});
    t.push_back({"meeting_utterances",
                 {text("id", notNullKey), text("meeting_id", "NOT NULL REFERENCES meetings(id)"),
                  integer("start_time_offset", "NOT NULL", true), integer("end_time_offset", "NOT NULL", true),
                  text("transcript", "NOT NULL"), integer("speaker_id", "NOT NULL")},
                 {},
                 false,
                 false});
    // This key leaves out NOT NULL, so Column::notNull is false for it, unlike keys made with
    // autoKey. requiredOnInsert is false for both kinds.
    t.push_back({"meeting_recordings",
                 {integer("id", "PRIMARY KEY AUTOINCREMENT"), text("meeting_id", "NOT NULL REFERENCES meetings(id)"),
                  text("source", "NOT NULL", true), integer("acknowledged", "NOT NULL DEFAULT 0"),
                  integer("start_time_offset", "NOT NULL", true), integer("length", "NOT NULL")},
                 {},
                 false,
                 false});
    t.push_back({"jobs",
                 {text("id", notNullKey), text("name", "NOT NULL"), text("arguments", "NOT NULL", true),
                  text("retry_options", "NOT NULL", true), text("persisted_at", "NOT NULL", true)},
                 {}});
    // The form from version 100 on, with name and author_id where the former table has title and
    // creator_id.
    t.push_back({"teams",
                 {text("id", notNullKey), integer("sequence_id"), text("name", "NOT NULL"), text("author_id", "NOT NULL"),
                  text("deleted_at", "", true), text("avatar_image_id", "NOT NULL"), text("cover_image_id", "NOT NULL")},
                 {}});
    t.push_back({"teams_users",
                 {text("team_id", "NOT NULL REFERENCES teams(id)"), text("user_id", "NOT NULL REFERENCES users(id)"),
                  integer("invite_accepted", "DEFAULT 0")},
                 {"UNIQUE(team_id, user_id)"},
                 false,
                 false});
    t.push_back({"attachments",
                 {text("id", notNullKey), integer("sequence_id"), since(110, text("owner_id", "NOT NULL DEFAULT ''")),
                  since(110, text("owner_type", "NOT NULL DEFAULT 'account'", true)), text("author_id", "NOT NULL"),
                  since(101, text("type")), since(101, text("theme")), text("file_name", "NOT NULL"),
                  text("mime_type", "NOT NULL"), text("url"), integer("size", "NOT NULL"), text("metadata", "", true),
                  text("upload_state", "NOT NULL", true), text("deleted_at", "", true)},
                 {}});
    t.push_back({"boxes", {text("id", notNullKey), integer("sequence_id", "NOT NULL")}, {}});
    // The columns of this table grew at versions 98, 103, 110 and 112. At 105, for example,
    // tableAt keeps repetition, due_date_with_time and reminder_offset_in_minutes but drops
    // owner_id, owner_type and has_complete_access_information.
    t.push_back({"tasks",
                 {text("id", notNullKey), integer("sequence_id"), since(110, text("owner_id", "NOT NULL DEFAULT ''")),
                  since(110, text("owner_type", "NOT NULL DEFAULT 'account'", true)), text("author_id", "NOT NULL"),
                  text("title", "NOT NULL"), text("inception_at", "NOT NULL", true), text("updated_at", "NOT NULL", true),
                  text("completed_at", "", true), text("due_date", "", true),
                  since(103, text("due_date_with_time", "", true)), since(103, integer("reminder_offset_in_minutes")),
                  since(98, text("repetition", "", true)), text("deleted_at", "", true), text("archived_at", "", true),
                  text("assignee_id"), text("external_source_source_app_id"), text("external_source", "", true),
                  integer("is_seen", "DEFAULT 0"), integer("subscribed", "DEFAULT 0"),
                  since(112, integer("has_complete_access_information", "DEFAULT 0"))},
                 {}});
    // There is no helper for REAL columns, so position is written as a Column directly, its
    // remaining members taking their defaults.
    t.push_back({"boxes_tasks",
                 {integer("id", autoKey), text("box_id", "NOT NULL REFERENCES boxes(id)"),
                  text("task_id", "NOT NULL REFERENCES tasks(id)"), text("reason_in_box", "NOT NULL"),
                  since(113, Column{"position", "REAL", "NOT NULL DEFAULT 0.0"})},
                 {"UNIQUE(box_id, task_id)"}});
    // A body is found by parent_id and parent_type together: the same parent_id may occur under
    // different types, but not twice under one.
    t.push_back({"delta_documents",
                 {text("parent_id", "NOT NULL"), text("parent_type", "NOT NULL"), integer("version", "NOT NULL"),
                  text("last_updated", "", true), text("contents", "NOT NULL", true), text("queued_changes", "", true),
                  since(116, text("queued_changes_origins", "", true)),
                  text("changes_being_currently_pushed", "", true)},
                 {"PRIMARY KEY(parent_id, parent_type)"}});
    // Within a parent a sublist is listed once and no two share a position. Reordering must pass
    // through free positions, since SQLite checks UNIQUE row by row.
    t.push_back({"delta_documents_list_sublists",
                 {text("parent_id", "NOT NULL REFERENCES delta_documents(parent_id)"),
                  text("sublist_id", "NOT NULL REFERENCES delta_documents(parent_id)"), integer("position", "NOT NULL")},
                 {"PRIMARY KEY(parent_id, sublist_id)", "UNIQUE(parent_id, position)"}});
    // The window-made ids of the local body changes stored, so that a change a window hands on
    // again after its helper died is not applied twice.
    t.push_back({"delta_document_receipts",
                 {text("change_id", notNullKey), text("parent_id", "NOT NULL"), text("parent_type", "NOT NULL"),
                  text("stored_at", "NOT NULL")},
                 {}});
    // A local change typed behind the change in flight, stored on its own instead of rewriting
    // the whole body row: the row holds what the body was when it was last written whole, and
    // its appended changes, in `id` order, are composed onto its contents and queued changes
    // when it is read. Every whole write of the row takes them out.
    t.push_back({"delta_document_appended_changes",
                 {integer("id", autoKey), text("parent_id", "NOT NULL"), text("parent_type", "NOT NULL"),
                  text("change", "NOT NULL", true), text("origins", "NOT NULL", true)},
                 {}});
    t.push_back({"documents_tasks",
                 {integer("id", autoKey), text("document_id", "NOT NULL REFERENCES documents(id)"),
                  text("task_id", "NOT NULL REFERENCES tasks(id)")},
                 {"UNIQUE(document_id, task_id)"}});
    t.push_back({"documents_subscribers",
                 {integer("id", autoKey), text("document_id", "NOT NULL REFERENCES documents(id)"),
                  text("user_id", "NOT NULL REFERENCES users(id)"), text("inviter_id", "NOT NULL REFERENCES users(id)"),
                  text("invited_at", "NOT NULL", true)},
                 {"UNIQUE(document_id, user_id)"}});
    // Keyed by the pair itself, with no id column, unlike documents_subscribers above.
    t.push_back({"documents_teams",
                 {text("document_id", "NOT NULL REFERENCES documents(id)"), text("team_id", "NOT NULL REFERENCES teams(id)"),
                  text("inviter_id", "NOT NULL REFERENCES users(id)"), text("invited_at", "NOT NULL", true)},
                 {"PRIMARY KEY(document_id, team_id)"}});
    t.push_back({"documents_attachments",
                 {integer("id", autoKey), text("document_id", "NOT NULL REFERENCES documents(id)"),
                  text("attachment_id", "NOT NULL REFERENCES attachments(id)")},
                 {"UNIQUE(document_id, attachment_id)"}});
    // Both ends are documents and the pair is directed, so (A, B) and (B, A) are different rows to
    // UNIQUE.
    t.push_back({"documents_sublists",
                 {integer("id", autoKey), text("document_id", "NOT NULL REFERENCES documents(id)"),
                  text("sublist_id", "NOT NULL REFERENCES documents(id)")},
                 {"UNIQUE(document_id, sublist_id)"}});
    t.push_back({"collaborator_teams",
                 {text("id", notNullKey), text("name", "NOT NULL"), text("status", "NOT NULL", true),
                  text("avatar_url", "NOT NULL")},
                 {}});
    t.push_back({"tasks_subtasks",
                 {integer("id", autoKey), text("task_id", "NOT NULL REFERENCES tasks(id)"),
                  text("subtask_id", "NOT NULL REFERENCES tasks(id)")},
                 {"UNIQUE(task_id, subtask_id)"}});
    t.push_back({"labels", {integer("id", autoKey), text("title", "NOT NULL UNIQUE")}, {}});
    // label_id is an INTEGER to match the generated labels.id, while task ids are TEXT.
    t.push_back({"tasks_labels",
                 {integer("id", autoKey), text("task_id", "NOT NULL REFERENCES tasks(id)"),
                  integer("label_id", "NOT NULL REFERENCES labels(id)")},
                 {"UNIQUE(task_id, label_id)"}});
    t.push_back({"source_apps",
                 {text("id", notNullKey), text("app_icons", "NOT NULL", true), text("names", "NOT NULL", true),
                  text("platforms", "NOT NULL", true), text("checksum")},
                 {}});
    t.push_back({"tasks_attachments",
                 {integer("id", autoKey), text("task_id", "NOT NULL REFERENCES tasks(id)"),
                  text("attachment_id", "NOT NULL REFERENCES attachments(id)")},
                 {"UNIQUE(task_id, attachment_id)"}});
    // accessor_type is part of the unique key, so an id of one type may stand beside the same id
    // of another. ref_count has no default and must be given on insert.
    t.push_back({"tasks_access",
                 {integer("id", autoKey), text("task_id", "NOT NULL REFERENCES tasks(id)"), text("accessor_id", "NOT NULL"),
                  text("accessor_type", "NOT NULL", true), integer("ref_count", "NOT NULL")},
                 {"UNIQUE(task_id, accessor_id, accessor_type)"}});
    // Declared in code: NULL / NOT NULL, DEFAULT and CHECK composed from the column's flags.
    t.push_back({"messages",
                 {text("uuid", "NOT NULL"), text("task_id", "NOT NULL"), text("author_id", "NOT NULL"),
                  integer("is_author_current_user", "NOT NULL CHECK (\"is_author_current_user\" IN (0, 1))"),
                  text("created_at", "NOT NULL", true), text("updated_at", "NULL", true), text("content", "NOT NULL"),
                  integer("read", "NULL DEFAULT 0 CHECK (\"read\" IN (0, 1))"), integer("message_type", "NOT NULL", true),
                  text("attachment_id", "NULL"), text("dismiss_choice", "NULL")},
                 {"PRIMARY KEY (\"uuid\")"},
                 true});
    // The CHECKs limit both flags to 0 and 1. value must be given on insert, while set_by_user
    // falls back to 0.
    t.push_back({"feature_flags",
                 {text("key", "NOT NULL"), text("name", "NOT NULL"), text("description", "NOT NULL"),
                  integer("value", "NOT NULL CHECK (\"value\" IN (0, 1))"),
                  integer("set_by_user", "NOT NULL DEFAULT 0 CHECK (\"set_by_user\" IN (0, 1))")},
                 {"PRIMARY KEY (\"key\")"},
                 true});
    t.push_back({"integrations",
                 {text("id", "NOT NULL"), text("title", "NOT NULL"), text("type", "NOT NULL"), text("icon", "NOT NULL"),
                  text("description", "NOT NULL"), integer("connected_accounts", "NOT NULL"),
                  text("integration_url", "NOT NULL")},
                 {"PRIMARY KEY (\"id\")"},
                 true});
    return t;
}

// Tables that older versions had and the current schema lacks, and the earlier forms of users
// and teams.
const std::vector<Table>& formerTables() {
    // A since number can express an added column but not a renamed or removed one, which is why
    // users and teams appear here in full. tableAt returns these forms without filtering their
    // columns.
    static const std::vector<Table> tables = {
        {"quillanes",
         {text("id", "UNIQUE"), text("updated_at", "NOT NULL"), text("checksum", "NULL"), text("emoji", "NULL"),
          text("created_at", "NOT NULL"), text("permissions", "NULL"), text("query", "NULL"),
          text("result_cache", "NULL DEFAULT '[]'"), text("title", "NOT NULL")},
         {"PRIMARY KEY(id)"}},
        {"predefined_scenes",
         {text("scene_name", "NOT NULL"), text("attachment_id", "NOT NULL REFERENCES attachments(id)"),
          integer("is_light_theme", "NOT NULL")},
         {"PRIMARY KEY(attachment_id, scene_name, is_light_theme)"}},
        {"pending_events",
         {text("id", "NOT NULL"), text("event", "NOT NULL"), text("persisted_at", "NOT NULL"), text("status", "NOT NULL")},
         {}},
        {"users",
         {text("id", "NOT NULL"), text("email", "NOT NULL"), text("display_name", "NOT NULL"),
          text("first_name", "NULL DEFAULT ''"), text("last_name", "NULL DEFAULT ''"), text("photo_url", "NOT NULL"),
          text("created_at", "NOT NULL"), text("updated_at", "NOT NULL"), text("checksum", "NULL"),
          integer("pending", "NULL DEFAULT 0 CHECK (\"pending\" IN (0, 1))")},
         {"PRIMARY KEY(id)"}},
        {"teams",
         {text("id", notNullKey), integer("sequence_id"), text("title", "NOT NULL"), text("creator_id", "NOT NULL"),
          text("created_at", "NOT NULL"), text("updated_at", "NOT NULL"), text("deleted_at"), text("emoji", "NOT NULL"),
          text("cover_image_url")},
         {}},
    };
    return tables;
}

// The comparison is exact and case-sensitive, and a name not listed above throws. The reference
// points into the static list, so it stays valid after the call.
const Table& formerTable(const char* name) {
    for (const auto& t : formerTables()) {
        if (QLatin1String(t.name) == QLatin1String(name)) return t;
    }
    throw kit::ArgumentError(QString::fromLatin1(name), QStringLiteral("name"), QStringLiteral("No former table"));
}

// The name is repeated inside the statement and the two must match: an index is looked up and
// dropped by its name, but created by its statement.
struct IndexDef {
    const char* name;
    const char* statement;
};

// idx_boxes_tasks leaves the schema at version 125 but stays listed, because entitiesAt still asks
// for it at earlier versions.
const std::vector<IndexDef>& indexDefs() {
    static const std::vector<IndexDef> defs = {
        {"meetings_document_id_index", "CREATE INDEX meetings_document_id_index ON meetings (document_id)"},
        {"meeting_utterances_meeting_id_index",
         "CREATE INDEX meeting_utterances_meeting_id_index ON meeting_utterances (meeting_id)"},
        {"meeting_utterances_meeting_id_start_time_offset_index",
         "CREATE INDEX meeting_utterances_meeting_id_start_time_offset_index ON meeting_utterances (meeting_id, "
         "start_time_offset)"},
        {"meeting_recordings_meeting_id_start_time_offset_index",
         "CREATE INDEX meeting_recordings_meeting_id_start_time_offset_index ON meeting_recordings (meeting_id, "
         "start_time_offset)"},
        {"idx_boxes_tasks", "CREATE UNIQUE INDEX idx_boxes_tasks ON boxes_tasks (box_id, task_id)"},
        {"delta_documents_list_sublists_parent_id_position_index",
         "CREATE INDEX delta_documents_list_sublists_parent_id_position_index ON delta_documents_list_sublists "
         "(parent_id, position)"},
        {"documents_sublists_document_id_index",
         "CREATE INDEX documents_sublists_document_id_index ON documents_sublists (document_id)"},
        {"tasks_id_completed_archived_deleted_index",
         "CREATE INDEX tasks_id_completed_archived_deleted_index ON tasks (id, completed_at, archived_at, deleted_at)"},
        {"boxes_tasks_box_id_position_index",
         "CREATE INDEX boxes_tasks_box_id_position_index ON boxes_tasks (box_id, position, id DESC, task_id)"},
        {"delta_document_appended_changes_parent_index",
         "CREATE INDEX delta_document_appended_changes_parent_index ON delta_document_appended_changes (parent_id, parent_type, "
         "id)"},
    };
    return defs;
}

// entitiesAt treats a name that is neither the view nor found here as a table, so an index missing
// from indexDefs ends in currentTable's exception.
bool isIndex(const QString& name) {
    return std::any_of(indexDefs().begin(), indexDefs().end(),
                       [&](const IndexDef& d) { return QLatin1String(d.name) == name; });
}

// The entity names of a version, in creation order, derived from version 97 by the changes
// each later version made.
QStringList entityNamesAt(int version) {
    QStringList names = {"jobs",          "pending_events",        "teams",          "users",
                         "teams_users",   "boxes",                 "tasks",          "boxes_tasks",
                         "idx_boxes_tasks", "documents",           "documents_tasks", "documents_subscribers",
                         "attachments",   "documents_attachments", "tasks_subtasks", "labels",
                         "tasks_labels",  "source_apps",           "tasks_attachments", "messages",
                         "predefined_scenes", "feature_flags",     "integrations",   "quillanes"};
    auto insertAfter = [&](const QString& anchor, const QStringList& added) {
        // indexOf gives -1 for an absent anchor, so the position becomes 0 and the names go to the
        // front of the list. Counting it up per insertion keeps the added names in the order
        // given.
        auto at = names.indexOf(anchor) + 1;
        for (const auto& n : added) names.insert(at++, n);
    };
    auto move = [&](const QString& name, int to) {
        // The target index is used after the name has been taken out, so one computed beforehand
        // fits only if the name did not stand ahead of it.
        names.removeAll(name);
        names.insert(to, name);
    };
    // The oldest version differs from the starting list in having no jobs table, and it returns
    // before the loop.
    if (version == oldestUpgradableVersion) {
        names.removeAll("jobs");
        return names;
    }
    // Every change is replayed on the result of the ones before it, so a case may anchor on names
    // added earlier: 120 on documents_shared from 111, 124 on an index from 119, 127 on a table
    // from 124. Altering an earlier case can therefore move what follows.
    for (int v = 98; v <= version; ++v) {
        switch (v) {
        case 99: move("users", 0); break;
        case 101: names.removeAll("predefined_scenes"); break;
        case 102: insertAfter("documents_subscribers", {"documents_teams"}); break;
        case 104:
            // Taken out first and then put back behind teams_users; removeAll after the insertion
            // would delete the new entry too.
            names.removeAll("attachments");
            insertAfter("teams_users", {"attachments"});
            insertAfter("idx_boxes_tasks", {"delta_documents"});
            break;
        case 105: names.removeAll("quillanes"); break;
        case 111: insertAfter("documents_attachments", {"documents_shared"}); break;
        case 112: insertAfter("tasks_attachments", {"tasks_access"}); break;
        case 114: insertAfter("users", {"updates"}); break;
        case 117: names.removeAll("pending_events"); break;
        case 118: insertAfter("documents_attachments", {"documents_sublists", "documents_sublists_document_id_index"}); break;
        case 119:
            insertAfter("delta_documents",
                        {"delta_documents_list_sublists", "delta_documents_list_sublists_parent_id_position_index"});
            break;
        case 120: insertAfter("documents_shared", {"collaborator_teams"}); break;
        case 121:
            // By now users is at 0 and updates at 1, so documents lands at 2. It stood further
            // back, so taking it out does not shift that index, and meetings, which references
            // documents, follows directly.
            move("documents", names.indexOf("updates") + 1);
            insertAfter("documents", {"meetings", "meeting_utterances", "meetings_document_id_index",
                                      "meeting_utterances_meeting_id_index"});
            break;
        case 122:
            // The table goes in ahead of the indexes, since CREATE INDEX fails on a table that is
            // not there yet. The order becomes meeting_utterances, meeting_recordings, then the
            // four indexes.
            insertAfter("meeting_utterances", {"meeting_recordings"});
            insertAfter("meeting_utterances_meeting_id_index",
                        {"meeting_utterances_meeting_id_start_time_offset_index",
                         "meeting_recordings_meeting_id_start_time_offset_index"});
            break;
        case 124:
            insertAfter("delta_documents_list_sublists_parent_id_position_index", {"delta_document_receipts"});
            break;
        // The table's own UNIQUE(box_id, task_id) already keeps an index of the same columns;
        // the second one only doubled the cost of every link written.
        case 125: names.removeAll("idx_boxes_tasks"); break;
        // A box's links in its order and whether each task is open, read from two indexes
        // alone: no sort of the links and no visit of each task's row.
        case 126:
            insertAfter("tasks", {"tasks_id_completed_archived_deleted_index"});
            insertAfter("boxes_tasks", {"boxes_tasks_box_id_position_index"});
            break;
        // A key typed into a long body is stored as its change, not as the whole body again.
        case 127:
            insertAfter("delta_document_receipts",
                        {"delta_document_appended_changes", "delta_document_appended_changes_parent_index"});
            break;
        // Versions such as 103, 110, 113 and 123 add columns but no entities; the since numbers
        // carry those changes.
        default: break;
        }
    }
    return names;
}

}  // namespace

// Searches the constraint text case-sensitively, so the words must be in capitals as in the tables
// above. A bare NULL, as on messages.updated_at, does not match.
bool Column::notNull() const { return QLatin1String(constraint).contains(QLatin1String("NOT NULL")); }
bool Column::hasDefault() const { return QLatin1String(constraint).contains(QLatin1String("DEFAULT")); }
bool Column::autoIncrement() const { return QLatin1String(constraint).contains(QLatin1String("AUTOINCREMENT")); }
bool Column::requiredOnInsert() const { return notNull() && !hasDefault() && !autoIncrement(); }

// Turns the SQL name into camel case: an underscore is dropped and the next letter raised, so
// due_date_with_time becomes dueDateWithTime and id stays id.
QString Column::fieldName() const {
    QString out;
    bool upper = false;
    for (QChar c : QLatin1String(name)) {
        if (c == QLatin1Char('_')) {
            upper = true;
        } else {
            out.append(upper ? c.toUpper() : c);
            upper = false;
        }
    }
    return out;
}

QString Column::definition() const {
    QString d = QStringLiteral("\"%1\" %2").arg(QLatin1String(name), QLatin1String(type));
    if (*constraint) d += QLatin1Char(' ') + QLatin1String(constraint);
    return d;
}

// The pointer leads into this table's own columns, so it must not outlive the table; a result of
// tableAt has to be stored before asking it. Null means there is no such column.
const Column* Table::column(const QString& sqlName) const {
    for (const auto& c : columns) {
        if (QLatin1String(c.name) == sqlName) return &c;
    }
    return nullptr;
}

// Counts in this table's own column order, which can change with the version: author_id of tasks
// is 4 in the current table but 2 in the one for version 109, which has no owner columns.
int Table::columnIndex(const QString& sqlName) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (QLatin1String(columns[i].name) == sqlName) return static_cast<int>(i);
    }
    return -1;
}

QString Table::createStatement() const {
    QStringList parts;
    for (const auto& c : columns) parts << c.definition();
    // SQL wants the table constraints after the last column definition.
    for (const auto* c : constraints) parts << QLatin1String(c);
    // IF NOT EXISTS makes a repeated run do nothing, but it also leaves an existing table of that
    // name as it is, whatever its columns.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2);").arg(QLatin1String(name), parts.join(QStringLiteral(", ")));
}

const std::vector<Table>& currentTables() {
    static const std::vector<Table> tables = buildCurrent();
    return tables;
}

const Table& currentTable(const QString& name) {
    for (const auto& t : currentTables()) {
        if (QLatin1String(t.name) == name) return t;
    }
    // Reached for indexes, the view and tables that exist only in former versions, such as
    // quillanes.
    throw kit::ArgumentError(name, QStringLiteral("name"), QStringLiteral("No table of that name"));
}

QString indexStatement(const QString& name) {
    for (const auto& d : indexDefs()) {
        if (QLatin1String(d.name) == name) return QLatin1String(d.statement);
    }
    throw kit::ArgumentError(name, QStringLiteral("name"), QStringLiteral("No index of that name"));
}

QString viewStatement() {
    // Each subquery yields one row with 1 per document that has a subscriber or a team; elsewhere
    // the outer join gives NULL and COALESCE falls through to 0. A document with a team but no
    // subscribers gives NULL, then 1, so is_shared is 1. Grouping inside the subqueries keeps
    // several subscribers from multiplying a document's row.
    return QStringLiteral(
        "CREATE VIEW documents_shared AS SELECT d.*, COALESCE(ds.shared, dt.shared, 0) AS is_shared FROM documents AS d "
        "LEFT JOIN (SELECT document_id, 1 AS shared FROM documents_subscribers GROUP BY document_id) AS ds ON "
        "ds.document_id = d.id LEFT JOIN (SELECT document_id, 1 AS shared FROM documents_teams GROUP BY document_id) "
        "AS dt ON dt.document_id = d.id GROUP BY d.id");
}

Table tableAt(const QString& name, int version) {
    // Rejects a table at a version that did not have it, such as tasks_access at 111. Names of
    // indexes and of the view can pass this test but then fail in currentTable.
    if (!entityNamesAt(version).contains(name)) {
        throw kit::ArgumentError(name, QStringLiteral("name"), QStringLiteral("No table of that name at version %1").arg(version));
    }
    // Tested before the current tables are searched, since both names exist in the two lists.
    if (name == QLatin1String("users") && version <= 98) return formerTable("users");
    if (name == QLatin1String("teams") && version <= 99) return formerTable("teams");
    for (const char* former : {"quillanes", "predefined_scenes", "pending_events"}) {
        if (name == QLatin1String(former)) return formerTable(former);
    }
    // A copy, so that erasing the later columns leaves the shared list whole.
    Table table = currentTable(name);
    std::erase_if(table.columns, [&](const Column& c) { return c.since > version; });
    return table;
}

std::vector<Entity> entitiesAt(int version) {
    // Both ends are allowed. Without this check a number past the last case in entityNamesAt would
    // quietly get the newest list.
    if (version < oldestUpgradableVersion || version > currentVersion) {
        throw kit::ArgumentError(QString::number(version), QStringLiteral("version"), QStringLiteral("No schema of that version"));
    }
    std::vector<Entity> entities;
    // The order of the names is kept, so a table comes before the indexes on it when the entities
    // are created one after another.
    for (const auto& name : entityNamesAt(version)) {
        if (name == QLatin1String(viewName)) {
            entities.push_back({EntityKind::view, name, {}, viewStatement()});
        } else if (isIndex(name)) {
            entities.push_back({EntityKind::index, name, {}, indexStatement(name)});
        } else {
            // A table entity has an empty statement, and an index or view an empty table;
            // createStatement picks the filled one by kind.
            entities.push_back({EntityKind::table, name, tableAt(name, version), {}});
        }
    }
    return entities;
}

QString dropStatement(const Entity& entity) {
    const char* kind = entity.kind == EntityKind::table ? "TABLE" : entity.kind == EntityKind::index ? "INDEX" : "VIEW";
    // SQLite drops a table's indexes along with it, so IF EXISTS matters where one of them is
    // dropped afterwards.
    return QStringLiteral("DROP %1 IF EXISTS %2;").arg(QLatin1String(kind), entity.name);
}

QString createStatement(const Entity& entity) {
    // Table statements can be run again without effect; those for indexes and the view have no IF
    // NOT EXISTS and fail where the name is taken.
    return entity.kind == EntityKind::table ? entity.table.createStatement() : entity.statement;
}

}  // namespace quillane::schema
