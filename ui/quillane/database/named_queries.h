/*
 * Keeps the SQL of a SQLite database as compile-time constants, so code that runs a statement can
 * learn its shape and the tables it touches without parsing the text. Most entries are complete
 * statements with numbered parameters. List entries are split in two, and the caller puts one
 * placeholder per value between the halves, while row inserts stop after the table name and need
 * their columns and values appended. Table names tie writes to reads: a write to a table listed by
 * a select may change that select's result. The array at the end gathers the addresses of the
 * constants for code that walks over them.
 */
#pragma once

// The named statements of the local database: each with its SQL text (for a list parameter, the
// text before and after the expanded placeholders), the number of scalar parameters before the
// list, its kind, and the tables it reads (selects) or changes (writes).

namespace quillane::queries {

// The kind follows how the text is completed and run, not its first keyword. REPLACE and upsert
// statements with fixed values count as insert. A rowInsert text is incomplete by itself: it ends
// in a space after the table name, ready for a column list and values.
enum class QueryKind { select, insert, update, remove, rowInsert };

// A plain aggregate filled by position, so a field added or moved here must be added or moved in
// each initializer below. The pointers refer to string literals, which live as long as the
// program, so nothing has to be freed or copied.
struct NamedQuery {
    const char* name;
    const char* sql;         // the whole text, or the text before a list parameter
    const char* listSuffix;  // the text after a list parameter; nullptr without one
    // Tells where the list values start in the binding order. It is not the parameter count of a
    // statement without a list: documentById takes ?1 and still has 0 here.
    int scalarsBeforeList;
    QueryKind kind;
    // Names are separated by a bare comma with no space, so a split on ',' needs no trimming. A
    // write lists just the table it changes, even when a subquery reads others.
    const char* tables;      // comma-separated

    // Tests for a null pointer, not for empty text. A list query therefore needs a non-null
    // suffix, which at the least closes the parenthesis opened in sql.
    bool hasList() const { return listSuffix != nullptr; }
};

// Has no test on deleted_at or archived_at, so it also finds documents that the list queries below
// leave out.
inline constexpr NamedQuery documentById{"documentById", "SELECT * FROM documents WHERE id = ?1", nullptr, 0, QueryKind::select, "documents"};
// The suffix starts with the parenthesis that closes the list. Three ids give "id IN (", three
// placeholders, then ") AND deleted_at IS NULL ...". SQLite accepts an empty list and then matches
// no row. The rows come back in no set order, and ids that are unknown, deleted or archived are
// simply absent.
inline constexpr NamedQuery documentsByIds{"documentsByIds", "SELECT * FROM documents WHERE id IN (", ") AND deleted_at IS NULL AND archived_at IS NULL", 0, QueryKind::select, "documents"};
// NOCASE makes "apple" sort before "Banana", but it folds ASCII letters only; accented letters
// keep their binary order.
inline constexpr NamedQuery allNonDeletedDocuments{"allNonDeletedDocuments", "SELECT * FROM documents WHERE deleted_at IS NULL AND archived_at IS NULL ORDER BY title COLLATE NOCASE ASC", nullptr, 0, QueryKind::select, "documents"};
// The text selects from documents_shared, while the table list names documents,
// documents_subscribers and documents_teams. Code that matches writes to reads therefore sees a
// new subscriber or team link as a possible change to this result.
inline constexpr NamedQuery allShareableDocuments{"allShareableDocuments", "SELECT id, title, author_id, emoji, is_shared, owner_id, owner_type FROM documents_shared WHERE deleted_at IS NULL AND archived_at IS NULL ORDER BY title COLLATE NOCASE ASC", nullptr, 0, QueryKind::select, "documents,documents_subscribers,documents_teams"};
// Both owner columns are tested: an owner_id alone does not say which kind of owner it belongs to.
inline constexpr NamedQuery documentsOwnedByTeam{"documentsOwnedByTeam", "SELECT id, title, emoji, author_id, is_shared FROM documents_shared WHERE owner_id = ?1 AND owner_type = 'team' AND deleted_at IS NULL AND archived_at IS NULL ORDER BY title COLLATE NOCASE ASC", nullptr, 0, QueryKind::select, "documents,documents_subscribers,documents_teams"};
// Deleted and archived documents are included; only rows that have no sequence_id yet are skipped.
inline constexpr NamedQuery documentIdsAndNonNullSequenceIds{"documentIdsAndNonNullSequenceIds", "SELECT id, sequence_id FROM documents WHERE sequence_id IS NOT NULL", nullptr, 0, QueryKind::select, "documents"};
// An aggregate without GROUP BY returns exactly one row, so an author without documents gives 0
// rather than an empty result. The value is read through the alias _c0.
inline constexpr NamedQuery documentCountByAuthor{"documentCountByAuthor", "SELECT COUNT(*) AS _c0 FROM documents WHERE author_id = ?1 AND deleted_at IS NULL AND archived_at IS NULL", nullptr, 0, QueryKind::select, "documents"};
// EXISTS gives one row holding 0 or 1 and can stop at the first document found, which is cheaper
// than a count. Deleted documents count as well.
inline constexpr NamedQuery hasAnyDocuments{"hasAnyDocuments", "SELECT EXISTS (SELECT 1 AS _c1 FROM documents) AS _c0", nullptr, 0, QueryKind::select, "documents"};
// Using a subquery instead of a join keeps each document to one row, however many link rows match.
inline constexpr NamedQuery documentsContainingTask{"documentsContainingTask", "SELECT * FROM documents WHERE deleted_at IS NULL AND archived_at IS NULL AND id IN (SELECT document_id FROM documents_tasks WHERE task_id = ?1)", nullptr, 0, QueryKind::select, "documents,documents_tasks"};
// With OR IGNORE a link that would break a uniqueness constraint is skipped without an error, so
// the same call can be repeated. The caller cannot take success as proof that a row was added.
inline constexpr NamedQuery addTaskToDocument{"addTaskToDocument", "INSERT OR IGNORE INTO documents_tasks (document_id, task_id) VALUES (?1, ?2)", nullptr, 0, QueryKind::insert, "documents_tasks"};
inline constexpr NamedQuery removeTaskFromDocument{"removeTaskFromDocument", "DELETE FROM documents_tasks WHERE document_id = ?1 AND task_id = ?2", nullptr, 0, QueryKind::remove, "documents_tasks"};
// The WHERE test on dt.document_id drops the rows in which the LEFT JOIN found no link, so the
// join acts here as an inner one.
inline constexpr NamedQuery undeletedTaskIdsByDocumentId{"undeletedTaskIdsByDocumentId", "SELECT DISTINCT dt.task_id FROM tasks AS t LEFT JOIN documents_tasks AS dt ON dt.task_id = t.id WHERE dt.document_id = ?1 AND t.deleted_at IS NULL AND t.archived_at IS NULL", nullptr, 0, QueryKind::select, "documents_tasks,tasks"};
// The same selection as undeletedTaskIdsByDocumentId, narrowed to tasks with a completion time. A
// change to what counts as a live task has to be made in both for the two results to stay
// comparable.
inline constexpr NamedQuery completedTaskIdsByParentDocumentId{"completedTaskIdsByParentDocumentId", "SELECT DISTINCT t.id FROM tasks AS t LEFT JOIN documents_tasks AS dt ON dt.task_id = t.id WHERE dt.document_id = ?1 AND t.deleted_at IS NULL AND t.archived_at IS NULL AND t.completed_at IS NOT NULL", nullptr, 0, QueryKind::select, "tasks,documents_tasks"};
// Matches one exact deletion time, which picks out the tasks stamped together. With tasks deleted
// at 500 and 900, ?2 = 500 returns only the first. A null ?2 matches nothing, because a comparison
// with NULL is never true in SQL.
inline constexpr NamedQuery deletedTaskIdsByDocumentIdAndDeletedAt{"deletedTaskIdsByDocumentIdAndDeletedAt", "SELECT task_id FROM documents_tasks AS dt LEFT JOIN tasks AS t ON t.id = dt.task_id WHERE dt.document_id = ?1 AND t.deleted_at = ?2", nullptr, 0, QueryKind::select, "documents_tasks,tasks"};
// deleted_at and archived_at stand without an alias here and in the list form below. That works
// while just one of the joined tables has such columns; adding them to documents_tasks would make
// the names ambiguous and the statement fail to prepare.
inline constexpr NamedQuery listParentDocumentsBySubtaskId{"listParentDocumentsBySubtaskId", "SELECT dt.task_id, dt.document_id, d.title, d.emoji FROM documents AS d LEFT JOIN documents_tasks AS dt ON dt.document_id = d.id WHERE dt.task_id = ?1 AND deleted_at IS NULL AND archived_at IS NULL", nullptr, 0, QueryKind::select, "documents_tasks,documents"};
// Returns one row per link, so a task that sits in two documents appears twice. The task_id column
// lets the caller assign each row to the id it asked for.
inline constexpr NamedQuery listParentDocumentsBySubtaskIds{"listParentDocumentsBySubtaskIds", "SELECT dt.task_id, dt.document_id, d.title, d.emoji FROM documents AS d LEFT JOIN documents_tasks AS dt ON dt.document_id = d.id WHERE dt.task_id IN (", ") AND deleted_at IS NULL AND archived_at IS NULL", 0, QueryKind::select, "documents_tasks,documents"};
inline constexpr NamedQuery addSublistToDocument{"addSublistToDocument", "INSERT OR IGNORE INTO documents_sublists (document_id, sublist_id) VALUES (?1, ?2)", nullptr, 0, QueryKind::insert, "documents_sublists"};
inline constexpr NamedQuery removeSublistFromDocument{"removeSublistFromDocument", "DELETE FROM documents_sublists WHERE document_id = ?1 AND sublist_id = ?2", nullptr, 0, QueryKind::remove, "documents_sublists"};
// A sublist is itself a row of documents, so the link's sublist_id is joined to documents.id. Only
// deleted_at is tested, which means archived sublists are returned too.
inline constexpr NamedQuery sublistsByDocumentId{"sublistsByDocumentId", "SELECT d.id, d.title, d.emoji FROM documents_sublists AS ds INNER JOIN documents AS d ON d.id = ds.sublist_id WHERE ds.document_id = ?1 AND d.deleted_at IS NULL", nullptr, 0, QueryKind::select, "documents,documents_sublists"};
// Applies the same filter as sublistsByDocumentId but returns ids alone, for callers that don't
// need title and emoji.
inline constexpr NamedQuery undeletedSublistIdsByDocumentId{"undeletedSublistIdsByDocumentId", "SELECT sublist_id FROM documents_sublists AS ds INNER JOIN documents AS d ON d.id = ds.sublist_id WHERE ds.document_id = ?1 AND d.deleted_at IS NULL", nullptr, 0, QueryKind::select, "documents_sublists,documents"};
// Pairs with undeletedSublistIdsByDocumentId: that one takes sublists without a deletion time,
// this one those whose time equals ?2 exactly.
inline constexpr NamedQuery deletedSublistIdsByDocumentIdAndDeletedAt{"deletedSublistIdsByDocumentIdAndDeletedAt", "SELECT sublist_id FROM documents_sublists AS ds LEFT JOIN documents AS d ON d.id = ds.sublist_id WHERE ds.document_id = ?1 AND d.deleted_at = ?2", nullptr, 0, QueryKind::select, "documents_sublists,documents"};
// Follows the link upwards, from sublist to containing document. Here the deleted and archived
// tests apply to the parent, not to the sublist passed in.
inline constexpr NamedQuery listParentDocumentsBySublistId{"listParentDocumentsBySublistId", "SELECT d.id FROM documents AS d LEFT JOIN documents_sublists AS ds ON ds.document_id = d.id WHERE ds.sublist_id = ?1 AND d.deleted_at IS NULL AND d.archived_at IS NULL", nullptr, 0, QueryKind::select, "documents,documents_sublists"};
// REPLACE removes a row that conflicts on a unique key and inserts the new one. A repeated
// invitation thus overwrites inviter_id and invited_at, where OR IGNORE would have kept the first
// ones.
inline constexpr NamedQuery addSubscriberToDocument{"addSubscriberToDocument", "REPLACE INTO documents_subscribers (document_id, user_id, inviter_id, invited_at) VALUES (?1, ?2, ?3, ?4)", nullptr, 0, QueryKind::insert, "documents_subscribers"};
inline constexpr NamedQuery removeSubscriberFromDocument{"removeSubscriberFromDocument", "DELETE FROM documents_subscribers WHERE document_id = ?1 AND user_id = ?2", nullptr, 0, QueryKind::remove, "documents_subscribers"};
// Covers direct subscriptions only; people who reach the document through a team are found by
// documentAllUserSubscriberIds.
inline constexpr NamedQuery documentDirectUserSubscriberIds{"documentDirectUserSubscriberIds", "SELECT DISTINCT user_id FROM documents_subscribers WHERE document_id = ?1", nullptr, 0, QueryKind::select, "documents_subscribers"};
// Joins the direct subscribers with the members of each subscribed team that is not deleted.
// UNION, unlike UNION ALL, removes duplicates: user 7, subscribed directly and also a member of
// two such teams, comes back once. Both halves use ?1, so the document id is bound one time.
// Members are counted whether or not they accepted the team invite.
inline constexpr NamedQuery documentAllUserSubscriberIds{"documentAllUserSubscriberIds", "SELECT DISTINCT user_id FROM documents_subscribers WHERE document_id = ?1 UNION SELECT DISTINCT user_id FROM teams_users WHERE team_id IN (SELECT t.id FROM teams AS t LEFT JOIN documents_teams AS dt ON dt.team_id = t.id WHERE dt.document_id = ?1 AND t.deleted_at IS NULL)", nullptr, 0, QueryKind::select, "documents_subscribers,teams_users,teams,documents_teams"};
// As with subscribers, adding a team again replaces the stored inviter and time when the pair is
// unique.
inline constexpr NamedQuery addTeamToDocument{"addTeamToDocument", "REPLACE INTO documents_teams (document_id, team_id, inviter_id, invited_at) VALUES (?1, ?2, ?3, ?4)", nullptr, 0, QueryKind::insert, "documents_teams"};
inline constexpr NamedQuery removeTeamFromDocument{"removeTeamFromDocument", "DELETE FROM documents_teams WHERE document_id = ?1 AND team_id = ?2", nullptr, 0, QueryKind::remove, "documents_teams"};
inline constexpr NamedQuery documentTeamSubscriberIds{"documentTeamSubscriberIds", "SELECT DISTINCT team_id FROM documents_teams WHERE document_id = ?1", nullptr, 0, QueryKind::select, "documents_teams"};
// Tasks and documents keep their delta rows in one table, so parent_type is needed beside the id
// to say which kind of parent is meant.
inline constexpr NamedQuery deltaDocumentByParentIdAndParentType{"deltaDocumentByParentIdAndParentType", "SELECT * FROM delta_documents WHERE parent_id = ?1 AND parent_type = ?2", nullptr, 0, QueryKind::select, "delta_documents"};
// The parent type is fixed in the text, so the list holds task ids alone and its values are the
// first ones bound.
inline constexpr NamedQuery taskDeltaDocumentsByTaskIds{"taskDeltaDocumentsByTaskIds", "SELECT * FROM delta_documents WHERE parent_type = 'task' AND parent_id IN (", ")", 0, QueryKind::select, "delta_documents"};
inline constexpr NamedQuery allDeltaDocuments{"allDeltaDocuments", "SELECT * FROM delta_documents", nullptr, 0, QueryKind::select, "delta_documents"};
inline constexpr NamedQuery getDeltaDocumentIds{"getDeltaDocumentIds", "SELECT parent_id FROM delta_documents", nullptr, 0, QueryKind::select, "delta_documents"};
inline constexpr NamedQuery deltaDocumentIdsWithDocumentParents{"deltaDocumentIdsWithDocumentParents", "SELECT parent_id FROM delta_documents WHERE parent_type = 'document'", nullptr, 0, QueryKind::select, "delta_documents"};
// Sorting with LIMIT 1 returns no row at all for an empty table, unlike lastUpdatedAt, whose MAX
// returns one row holding NULL. Callers of the two must handle "nothing yet" differently.
inline constexpr NamedQuery getLastUpdatedDeltaDocumentTimestamp{"getLastUpdatedDeltaDocumentTimestamp", "SELECT last_updated FROM delta_documents ORDER BY last_updated DESC LIMIT 1", nullptr, 0, QueryKind::select, "delta_documents"};
// An anti-join: a task without a partner gets NULL in each dd column, and the WHERE keeps just
// those rows. The join compares ids alone, so the parent type plays no part in finding a partner.
// Deleted tasks are included.
inline constexpr NamedQuery tasksIdsWithoutDeltaDocument{"tasksIdsWithoutDeltaDocument", "SELECT t.id FROM tasks AS t LEFT JOIN delta_documents AS dd ON t.id = dd.parent_id WHERE dd.parent_type IS NULL AND dd.parent_id IS NULL", nullptr, 0, QueryKind::select, "tasks,delta_documents"};
// Works like tasksIdsWithoutDeltaDocument, starting from documents.
inline constexpr NamedQuery documentIdsWithoutDeltaDocument{"documentIdsWithoutDeltaDocument", "SELECT d.id FROM documents AS d LEFT JOIN delta_documents AS dd ON d.id = dd.parent_id WHERE dd.parent_type IS NULL AND dd.parent_id IS NULL", nullptr, 0, QueryKind::select, "documents,delta_documents"};
inline constexpr NamedQuery deleteDeltaDocumentByParentIdAndParentType{"deleteDeltaDocumentByParentIdAndParentType", "DELETE FROM delta_documents WHERE parent_id = ?1 AND parent_type = ?2", nullptr, 0, QueryKind::remove, "delta_documents"};
// Empties this one table as far as the text goes. The ordered sublist rows sit in
// delta_documents_list_sublists and have their own statement, clearDeltaDocumentsListSublists.
inline constexpr NamedQuery clearDeltaDocuments{"clearDeltaDocuments", "DELETE FROM delta_documents", nullptr, 0, QueryKind::remove, "delta_documents"};
// The order of the rows is part of the result: position gives the place of each sublist within its
// parent, and the caller gets no position column to sort by later.
inline constexpr NamedQuery sublistIdsByParentId{"sublistIdsByParentId", "SELECT sublist_id FROM delta_documents_list_sublists WHERE parent_id = ?1 ORDER BY position ASC", nullptr, 0, QueryKind::select, "delta_documents_list_sublists"};
// Takes no parameter and returns the rows of all parents. Sorting by position alone mixes the
// parents: rows (A,0), (A,1), (B,0) may come as A, B, A. Grouping them by parent_id in arrival
// order still gives each parent its sublists in ascending position.
inline constexpr NamedQuery sublistIdsByParentIds{"sublistIdsByParentIds", "SELECT * FROM delta_documents_list_sublists ORDER BY position ASC", nullptr, 0, QueryKind::select, "delta_documents_list_sublists"};
// Removes the whole set for one parent, so a new order can be written without leaving old
// positions behind.
inline constexpr NamedQuery deleteDeltaDocumentsListSublistByParentId{"deleteDeltaDocumentsListSublistByParentId", "DELETE FROM delta_documents_list_sublists WHERE parent_id = ?1", nullptr, 0, QueryKind::remove, "delta_documents_list_sublists"};
inline constexpr NamedQuery clearDeltaDocumentsListSublists{"clearDeltaDocumentsListSublists", "DELETE FROM delta_documents_list_sublists", nullptr, 0, QueryKind::remove, "delta_documents_list_sublists"};
// Completed by the caller with columns and values. OR REPLACE deletes the conflicting row before
// inserting, so a column left out of the new row gets its default and does not keep its earlier
// value. Pass the full row.
inline constexpr NamedQuery upsertTask{"upsertTask", "INSERT OR REPLACE INTO tasks ", nullptr, 0, QueryKind::rowInsert, "tasks"};
// A task belongs to user ?1 when assigned to them, or when unassigned and written by them; one
// they wrote but assigned to another is left out. The two limits differ: due_date may equal ?2,
// while due_date_with_time must be below ?3. With ?3 = 1000, a time of 999 matches and 1000 does
// not. So ?2 is the last day to include and ?3 the first moment to exclude.
inline constexpr NamedQuery idsOfTasksDueTodayOrOverdue{"idsOfTasksDueTodayOrOverdue", "SELECT id FROM tasks WHERE(assignee_id = ?1 OR(assignee_id IS NULL AND author_id = ?1))AND((due_date IS NOT NULL AND due_date <= ?2)OR(due_date_with_time IS NOT NULL AND due_date_with_time < ?3))AND completed_at IS NULL AND deleted_at IS NULL AND archived_at IS NULL ORDER BY inception_at DESC", nullptr, 0, QueryKind::select, "tasks"};
// Has the same conditions and order as idsOfTasksDueTodayOrOverdue and adds the two due columns.
// Change the filters together, or the two will disagree about which tasks are due.
inline constexpr NamedQuery idsOfTasksDueTodayOrOverdueWithDues{"idsOfTasksDueTodayOrOverdueWithDues", "SELECT id, due_date, due_date_with_time FROM tasks WHERE(assignee_id = ?1 OR(assignee_id IS NULL AND author_id = ?1))AND((due_date IS NOT NULL AND due_date <= ?2)OR(due_date_with_time IS NOT NULL AND due_date_with_time < ?3))AND completed_at IS NULL AND deleted_at IS NULL AND archived_at IS NULL ORDER BY inception_at DESC", nullptr, 0, QueryKind::select, "tasks"};
inline constexpr NamedQuery idsOfAllTasks{"idsOfAllTasks", "SELECT id FROM tasks WHERE(deleted_at IS NULL AND archived_at IS NULL)ORDER BY inception_at DESC", nullptr, 0, QueryKind::select, "tasks"};
// A reminder needs both an offset and a due value to count from, hence the two tests. An offset of
// 0 is not NULL, so such a task qualifies.
inline constexpr NamedQuery notifiableTasks{"notifiableTasks", "SELECT * FROM tasks WHERE((reminder_offset_in_minutes IS NOT NULL AND(due_date IS NOT NULL OR due_date_with_time IS NOT NULL))AND deleted_at IS NULL AND archived_at IS NULL AND completed_at IS NULL)ORDER BY inception_at DESC", nullptr, 0, QueryKind::select, "tasks"};
inline constexpr NamedQuery taskIdsAndNonNullSequenceIds{"taskIdsAndNonNullSequenceIds", "SELECT id, sequence_id FROM tasks WHERE sequence_id IS NOT NULL", nullptr, 0, QueryKind::select, "tasks"};
inline constexpr NamedQuery hasAnyTasks{"hasAnyTasks", "SELECT EXISTS (SELECT 1 AS _c1 FROM tasks) AS _c0", nullptr, 0, QueryKind::select, "tasks"};
// Counts by author, not by assignee, and includes deleted and archived tasks, so the number does
// not fall when a completed task is deleted.
inline constexpr NamedQuery countCompletedTasksByUserId{"countCompletedTasksByUserId", "SELECT COUNT(*) AS _c0 FROM tasks WHERE completed_at IS NOT NULL AND author_id = ?1", nullptr, 0, QueryKind::select, "tasks"};
// Both columns hold task ids: the parent is ?1 and the child ?2. Swapping them reverses the
// relation without any SQL error.
inline constexpr NamedQuery addSubtask{"addSubtask", "INSERT OR IGNORE INTO tasks_subtasks (task_id, subtask_id) VALUES (?1, ?2)", nullptr, 0, QueryKind::insert, "tasks_subtasks"};
inline constexpr NamedQuery removeSubtask{"removeSubtask", "DELETE FROM tasks_subtasks WHERE task_id = ?1 AND subtask_id = ?2", nullptr, 0, QueryKind::remove, "tasks_subtasks"};
// The alias t is the subtask, so the deleted and archived tests apply to the child; the state of
// the parent is not looked at.
inline constexpr NamedQuery taskSubtaskIds{"taskSubtaskIds", "SELECT ts.subtask_id FROM tasks_subtasks AS ts LEFT JOIN tasks AS t ON ts.subtask_id = t.id WHERE ts.task_id = ?1 AND t.deleted_at IS NULL AND t.archived_at IS NULL", nullptr, 0, QueryKind::select, "tasks_subtasks,tasks"};
// Joins tasks twice: t is the parent and st the child, and the deletion time is tested on the
// child. In each returned row t.id and ts.task_id are the same value.
inline constexpr NamedQuery getSubtaskIdsByDeletedAt{"getSubtaskIdsByDeletedAt", "SELECT t.id, ts.task_id, ts.subtask_id FROM tasks AS t LEFT JOIN tasks_subtasks AS ts ON ts.task_id = t.id LEFT JOIN tasks AS st ON st.id = ts.subtask_id WHERE ts.subtask_id IS NOT NULL AND st.deleted_at = ?1", nullptr, 0, QueryKind::select, "tasks,tasks_subtasks"};
// Because st comes from a LEFT JOIN, its deleted_at is also NULL when no task row exists for the
// subtask id. A link to a task that is not stored locally is therefore returned as well.
inline constexpr NamedQuery getSubtaskIdsThatHaveNotBeenDeleted{"getSubtaskIdsThatHaveNotBeenDeleted", "SELECT t.id, ts.task_id, ts.subtask_id FROM tasks AS t LEFT JOIN tasks_subtasks AS ts ON ts.task_id = t.id LEFT JOIN tasks AS st ON st.id = ts.subtask_id WHERE ts.subtask_id IS NOT NULL AND st.deleted_at IS NULL", nullptr, 0, QueryKind::select, "tasks,tasks_subtasks"};
// Counts completed children per parent. GROUP BY makes no row for a parent without a match, so a
// missing parent means 0. Take parent 1 with child 2 completed, child 3 open and child 4 completed
// but deleted: this query gives 1 and getTotalSubtaskCountsByParentTaskIds gives 2.
inline constexpr NamedQuery getCompletedSubtaskCountsByParentTaskIds{"getCompletedSubtaskCountsByParentTaskIds", "SELECT ts.task_id AS task_id, count(ts.subtask_id) AS completed_subtask_count FROM tasks AS t INNER JOIN tasks_subtasks AS ts ON t.id = ts.subtask_id WHERE t.completed_at IS NOT NULL AND task_id IN (", ") AND t.deleted_at IS NULL AND t.archived_at IS NULL GROUP BY task_id", 0, QueryKind::select, "tasks_subtasks,tasks"};
// Uses the same deleted and archived tests as the completed count, which keeps the completed
// number from exceeding the total. Parents without live subtasks have no row here either.
inline constexpr NamedQuery getTotalSubtaskCountsByParentTaskIds{"getTotalSubtaskCountsByParentTaskIds", "SELECT ts.task_id AS task_id, count(ts.task_id) AS total_subtask_count FROM tasks_subtasks AS ts INNER JOIN tasks AS t ON ts.subtask_id = t.id WHERE ts.task_id IN (", ") AND t.deleted_at IS NULL AND t.archived_at IS NULL GROUP BY task_id", 0, QueryKind::select, "tasks_subtasks,tasks"};
// Goes from child to parent: the list holds subtask ids, and the title and the filters belong to
// the parent. The subtask_id column tells the caller which child a row answers.
inline constexpr NamedQuery listParentTasksBySubtaskIds{"listParentTasksBySubtaskIds", "SELECT ts.subtask_id, ts.task_id, t.title FROM tasks AS t LEFT JOIN tasks_subtasks AS ts ON ts.task_id = t.id WHERE ts.subtask_id IN (", ") AND t.deleted_at IS NULL AND t.archived_at IS NULL", 0, QueryKind::select, "tasks_subtasks,tasks"};
// A label still used by at least one live task is listed; one whose tasks are all deleted or
// archived is not, though its row stays in labels.
inline constexpr NamedQuery listAllUsedLabels{"listAllUsedLabels", "SELECT DISTINCT l.title FROM labels AS l WHERE l.id IN (SELECT DISTINCT tl.label_id FROM tasks_labels AS tl JOIN tasks AS t ON t.id = tl.task_id WHERE t.deleted_at IS NULL AND t.archived_at IS NULL) ORDER BY l.title COLLATE NOCASE ASC", nullptr, 0, QueryKind::select, "labels,tasks_labels,tasks"};
// GROUP BY l.id folds repeated links to the same label into one title.
inline constexpr NamedQuery listLabelsForTaskId{"listLabelsForTaskId", "SELECT l.title FROM tasks_labels AS tl LEFT JOIN labels AS l ON tl.label_id = l.id WHERE tl.task_id = ?1 GROUP BY l.id", nullptr, 0, QueryKind::select, "labels,tasks_labels"};
// Has no grouping, so it gives one row per link, with task_id to sort titles to their tasks. Tasks
// without labels have no row.
inline constexpr NamedQuery listLabelsForTaskIds{"listLabelsForTaskIds", "SELECT tl.task_id, l.title FROM tasks_labels AS tl LEFT JOIN labels AS l ON tl.label_id = l.id WHERE tl.task_id IN (", ")", 0, QueryKind::select, "tasks_labels,labels"};
// The middle step of labelling a task: insertLabel makes sure the title exists, this finds its id,
// and associateLabelIdWithTaskId links it. The lookup is needed because insertLabel adds nothing
// for a known title, so the last inserted row id would not identify the label.
inline constexpr NamedQuery getLabelIdForTitle{"getLabelIdForTitle", "SELECT id FROM labels WHERE title = ?1", nullptr, 0, QueryKind::select, "labels"};
// DO NOTHING skips a title that conflicts with a unique key, leaving the stored label and its id,
// and so its links, as they are.
inline constexpr NamedQuery insertLabel{"insertLabel", "INSERT INTO labels (title) VALUES (?1) ON CONFLICT DO NOTHING", nullptr, 0, QueryKind::insert, "labels"};
inline constexpr NamedQuery associateLabelIdWithTaskId{"associateLabelIdWithTaskId", "INSERT INTO tasks_labels (task_id, label_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING", nullptr, 0, QueryKind::insert, "tasks_labels"};
// Removes links only; the label rows stay available to other tasks.
inline constexpr NamedQuery clearLabelsForTaskId{"clearLabelsForTaskId", "DELETE FROM tasks_labels WHERE task_id = ?1", nullptr, 0, QueryKind::remove, "tasks_labels"};
// The one list query with a scalar in front, hence the 1: the task id is bound first and the
// titles follow. For task 5 and titles "a" and "b" the bindings are 1 = 5, 2 = "a", 3 = "b". The
// suffix closes two parentheses, the list and the subquery. Labels is read here but not listed, as
// just tasks_labels changes.
inline constexpr NamedQuery removeLabelsForTaskIdMatchingTitles{"removeLabelsForTaskIdMatchingTitles", "DELETE FROM tasks_labels WHERE id IN (SELECT tl.id FROM tasks_labels AS tl LEFT JOIN labels AS l ON tl.label_id = l.id WHERE tl.task_id = ?1 AND l.title IN (", "))", 1, QueryKind::remove, "tasks_labels"};
// Rows with a count of 0 stay in the table but are hidden here. Ordering by rowid gives insertion
// order, and since the upsert below updates a row in place, a changed count does not move an
// accessor.
inline constexpr NamedQuery taskAccessors{"taskAccessors", "SELECT ta.task_id, ta.accessor_id, ta.accessor_type, ta.ref_count FROM tasks_access AS ta WHERE task_id = ?1 AND ta.ref_count > 0 ORDER BY ta.\"rowid\"", nullptr, 0, QueryKind::select, "tasks_access"};
// Writes the count as given and does not add to it: with 2 stored and ?4 = 3 the result is 3, so
// the caller works out the new total first. ?4 appears twice but is bound once.
inline constexpr NamedQuery updateTaskAccessor{"updateTaskAccessor", "INSERT INTO tasks_access (task_id, accessor_id, accessor_type, ref_count) VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO UPDATE SET ref_count = ?4", nullptr, 0, QueryKind::insert, "tasks_access"};
// An accessor is identified by its id together with its type, so both must match for the row to
// go. This drops the row whatever its count is.
inline constexpr NamedQuery deleteTaskAccessor{"deleteTaskAccessor", "DELETE FROM tasks_access WHERE task_id = ?1 AND accessor_id = ?2 AND accessor_type = ?3", nullptr, 0, QueryKind::remove, "tasks_access"};
inline constexpr NamedQuery deleteAllTaskAccessors{"deleteAllTaskAccessors", "DELETE FROM tasks_access WHERE task_id = ?1", nullptr, 0, QueryKind::remove, "tasks_access"};
inline constexpr NamedQuery getSourceAppByTaskId{"getSourceAppByTaskId", "SELECT sa.id, sa.app_icons, sa.names, sa.platforms FROM source_apps AS sa LEFT JOIN tasks AS t ON t.external_source_source_app_id = sa.id WHERE t.external_source_source_app_id IS NOT NULL AND t.id = ?1", nullptr, 0, QueryKind::select, "source_apps,tasks"};
// Returns one row per task, so two tasks from the same source app repeat the app's columns. The
// first column is the task id and the second the app id; the alias keeps them apart.
inline constexpr NamedQuery getSourceAppsByTaskIds{"getSourceAppsByTaskIds", "SELECT t.id AS task_id, sa.id, sa.app_icons, sa.names, sa.platforms FROM source_apps AS sa LEFT JOIN tasks AS t ON t.external_source_source_app_id = sa.id WHERE t.external_source_source_app_id IS NOT NULL AND t.id IN (", ")", 0, QueryKind::select, "tasks,source_apps"};
// Keeps a box that already exists: with sequence_id 5 stored for an id, inserting 9 leaves 5. Use
// insertOrReplaceBox when the new value must win.
inline constexpr NamedQuery insertOrIgnoreBox{"insertOrIgnoreBox", "INSERT OR IGNORE INTO boxes (id, sequence_id) VALUES (?1, ?2)", nullptr, 0, QueryKind::insert, "boxes"};
inline constexpr NamedQuery insertOrReplaceBox{"insertOrReplaceBox", "INSERT OR REPLACE INTO boxes (id, sequence_id) VALUES (?1, ?2)", nullptr, 0, QueryKind::insert, "boxes"};
// Has no conflict clause, so breaking a constraint is reported as an error here, unlike the OR
// IGNORE link inserts above.
inline constexpr NamedQuery addTaskToBox{"addTaskToBox", "INSERT INTO boxes_tasks (task_id, box_id, reason_in_box, position) VALUES (?1, ?2, ?3, ?4)", nullptr, 0, QueryKind::insert, "boxes_tasks"};
// The task comes first and the box second; boxTaskById takes them the other way round.
inline constexpr NamedQuery removeTaskFromBox{"removeTaskFromBox", "DELETE FROM boxes_tasks WHERE task_id = ?1 AND box_id = ?2", nullptr, 0, QueryKind::remove, "boxes_tasks"};
inline constexpr NamedQuery removeAllTasksFromBox{"removeAllTasksFromBox", "DELETE FROM boxes_tasks WHERE box_id = ?1", nullptr, 0, QueryKind::remove, "boxes_tasks"};
inline constexpr NamedQuery removeTaskFromAllBoxes{"removeTaskFromAllBoxes", "DELETE FROM boxes_tasks WHERE task_id = ?1", nullptr, 0, QueryKind::remove, "boxes_tasks"};
inline constexpr NamedQuery reasonTaskInBox{"reasonTaskInBox", "SELECT reason_in_box FROM boxes_tasks WHERE task_id = ?1 AND box_id = ?2", nullptr, 0, QueryKind::select, "boxes_tasks"};
// Here ?1 is the box and ?2 the task, the reverse of reasonTaskInBox. Mixed-up ids would not fail,
// they would just find nothing or the wrong row.
inline constexpr NamedQuery boxTaskById{"boxTaskById", "SELECT * FROM boxes_tasks WHERE box_id = ?1 AND task_id = ?2", nullptr, 0, QueryKind::select, "boxes_tasks"};
// Lists open, live tasks in display order. Equal positions are settled by the higher row id first,
// so later additions lead: ids 4 and 9 at position 0 and id 2 at position 1 come out as 9, 4, 2.
// The inner join drops entries whose task is not stored.
inline constexpr NamedQuery filteredTaskIdsForBoxId{"filteredTaskIdsForBoxId", "SELECT bt.task_id FROM boxes_tasks AS bt INNER JOIN tasks AS t ON bt.task_id == t.id WHERE bt.box_id = ?1 AND t.deleted_at IS NULL AND t.archived_at IS NULL AND t.completed_at IS NULL ORDER BY bt.position ASC, bt.id DESC", nullptr, 0, QueryKind::select, "boxes_tasks,tasks"};
// Uses the same order as filteredTaskIdsForBoxId but without its filter, so completed and deleted
// tasks appear with their positions. Code that computes a new position from this list must expect
// entries that the filtered list does not show.
inline constexpr NamedQuery taskPositionsForBoxId{"taskPositionsForBoxId", "SELECT task_id, position FROM boxes_tasks WHERE box_id = ?1 ORDER BY position ASC, id DESC", nullptr, 0, QueryKind::select, "boxes_tasks"};
// Ignores position altogether and returns the latest added entries first.
inline constexpr NamedQuery taskIdsForBoxId{"taskIdsForBoxId", "SELECT task_id FROM boxes_tasks WHERE box_id = ?1 ORDER BY id DESC", nullptr, 0, QueryKind::select, "boxes_tasks"};
// A NULL status fails the != test as well, so such a user is left out together with those of
// status 2.
inline constexpr NamedQuery allUsers{"allUsers", "SELECT * FROM users WHERE service_account = 0 AND status != 2 ORDER BY first_name, last_name", nullptr, 0, QueryKind::select, "users"};
inline constexpr NamedQuery allUsersIncludingServiceAccounts{"allUsersIncludingServiceAccounts", "SELECT * FROM users WHERE status != 2 ORDER BY first_name, last_name", nullptr, 0, QueryKind::select, "users"};
// Applies neither the status nor the service account filter, so ids missing from allUsers can
// still be looked up. Rows are sorted by name, not in the order of the ids passed.
inline constexpr NamedQuery usersByIds{"usersByIds", "SELECT * FROM users WHERE id IN (", ") ORDER BY first_name, last_name", 0, QueryKind::select, "users"};
inline constexpr NamedQuery userById{"userById", "SELECT * FROM users WHERE id = ?1", nullptr, 0, QueryKind::select, "users"};
// Always gives one row; on an empty table its value is NULL and must not be read as a real time.
inline constexpr NamedQuery lastUpdatedAt{"lastUpdatedAt", "SELECT MAX(updated_at) AS _c0 FROM users", nullptr, 0, QueryKind::select, "users"};
inline constexpr NamedQuery upsertUser{"upsertUser", "INSERT OR REPLACE INTO users ", nullptr, 0, QueryKind::rowInsert, "users"};
// Adds two computed columns to those of teams. COUNT over user_id skips NULL, so a team without
// members gets 0, where COUNT(*) would give 1 for the row the LEFT JOIN keeps. Teams without an
// avatar stay in the result with a NULL avatar_image_url.
inline constexpr NamedQuery selectTeams{"selectTeams", "SELECT teams.*, a.url AS avatar_image_url, COUNT(teams_users.user_id) AS member_count FROM teams LEFT JOIN attachments AS a ON a.id = teams.avatar_image_id LEFT JOIN teams_users ON teams.id = teams_users.team_id WHERE teams.deleted_at IS NULL GROUP BY teams.id", nullptr, 0, QueryKind::select, "attachments,teams_users,teams"};
// Gives the same columns as selectTeams, so one row reader can serve both. A deleted team yields
// no row.
inline constexpr NamedQuery selectTeamById{"selectTeamById", "SELECT teams.*, a.url AS avatar_image_url, COUNT(teams_users.user_id) AS member_count FROM teams LEFT JOIN attachments AS a ON a.id = teams.avatar_image_id LEFT JOIN teams_users ON teams.id = teams_users.team_id WHERE teams.id = ?1 AND teams.deleted_at IS NULL GROUP BY teams.id", nullptr, 0, QueryKind::select, "attachments,teams_users,teams"};
// Requires an accepted invite, so teams where the user's invitation is still open are not
// returned.
inline constexpr NamedQuery selectTeamsByUserId{"selectTeamsByUserId", "SELECT teams.*, a.url AS avatar_image_url, COUNT(teams_users.user_id) AS member_count FROM teams LEFT JOIN attachments AS a ON a.id = teams.avatar_image_id LEFT JOIN teams_users ON teams.id = teams_users.team_id WHERE teams_users.user_id = ?1 AND teams_users.invite_accepted = 1 AND teams.deleted_at IS NULL GROUP BY teams.id", nullptr, 0, QueryKind::select, "attachments,teams_users,teams"};
// Returns pending members too; the invite_accepted column tells them apart.
inline constexpr NamedQuery selectMembersByTeamId{"selectMembersByTeamId", "SELECT * FROM teams_users WHERE team_id = ?1", nullptr, 0, QueryKind::select, "teams_users"};
inline constexpr NamedQuery teamIdsAndNonNullSequenceIds{"teamIdsAndNonNullSequenceIds", "SELECT id, sequence_id FROM teams WHERE sequence_id IS NOT NULL", nullptr, 0, QueryKind::select, "teams"};
inline constexpr NamedQuery insertTeam{"insertTeam", "INSERT OR REPLACE INTO teams ", nullptr, 0, QueryKind::rowInsert, "teams"};
// An existing member row is kept when the pair conflicts, including its invite_accepted value.
// Adding a pending member again with 1 does not accept the invite; acceptTeamInvite does that.
inline constexpr NamedQuery addTeamMember{"addTeamMember", "INSERT OR IGNORE INTO teams_users (team_id, user_id, invite_accepted) VALUES (?1, ?2, ?3)", nullptr, 0, QueryKind::insert, "teams_users"};
// Changes nothing, and reports no error, when the user has no row in the team.
inline constexpr NamedQuery acceptTeamInvite{"acceptTeamInvite", "UPDATE teams_users SET invite_accepted = 1 WHERE team_id = ?1 AND user_id = ?2", nullptr, 0, QueryKind::update, "teams_users"};
inline constexpr NamedQuery removeTeamMember{"removeTeamMember", "DELETE FROM teams_users WHERE team_id = ?1 AND user_id = ?2", nullptr, 0, QueryKind::remove, "teams_users"};
inline constexpr NamedQuery removeAllMembersFromTeamById{"removeAllMembersFromTeamById", "DELETE FROM teams_users WHERE team_id = ?1", nullptr, 0, QueryKind::remove, "teams_users"};
// Removes the row itself rather than setting deleted_at. The text leaves the membership rows
// alone; removeAllMembersFromTeamById covers those.
inline constexpr NamedQuery deleteTeamById{"deleteTeamById", "DELETE FROM teams WHERE id = ?1", nullptr, 0, QueryKind::remove, "teams"};
inline constexpr NamedQuery activeCollaboratorTeams{"activeCollaboratorTeams", "SELECT * FROM collaborator_teams WHERE collaborator_teams.status = 'active'", nullptr, 0, QueryKind::select, "collaborator_teams"};
inline constexpr NamedQuery activeCollaboratorTeamById{"activeCollaboratorTeamById", "SELECT * FROM collaborator_teams WHERE id = ?1 AND collaborator_teams.status = 'active'", nullptr, 0, QueryKind::select, "collaborator_teams"};
inline constexpr NamedQuery attachmentById{"attachmentById", "SELECT * FROM attachments WHERE id = ?1", nullptr, 0, QueryKind::select, "attachments"};
// Selects named columns rather than all, so the reader must not expect theme, type or deleted_at.
// The inner join skips links whose attachment row is absent.
inline constexpr NamedQuery attachmentsByDocumentId{"attachmentsByDocumentId", "SELECT a.id, a.file_name, a.url, a.size, a.mime_type, a.author_id, a.metadata, a.upload_state FROM documents_attachments AS da INNER JOIN attachments AS a ON a.id = da.attachment_id WHERE da.document_id = ?1 AND a.deleted_at IS NULL", nullptr, 0, QueryKind::select, "attachments,documents_attachments"};
inline constexpr NamedQuery attachmentsByTaskId{"attachmentsByTaskId", "SELECT a.id, a.file_name, a.url, a.size, a.mime_type, a.author_id, a.metadata, a.upload_state FROM tasks_attachments AS ta INNER JOIN attachments AS a ON a.id = ta.attachment_id WHERE ta.task_id = ?1 AND a.deleted_at IS NULL", nullptr, 0, QueryKind::select, "attachments,tasks_attachments"};
// The join condition holds only ?1, which pairs each attachment with that one document; the WHERE
// then keeps the attachment it names as cover. A document without a cover has a NULL id there,
// equal to nothing, so no row results.
inline constexpr NamedQuery coverImageByDocumentId{"coverImageByDocumentId", "SELECT a.* FROM attachments AS a LEFT JOIN documents AS d ON d.id = ?1 WHERE a.id = d.cover_image_id AND a.deleted_at IS NULL", nullptr, 0, QueryKind::select, "attachments,documents"};
// Finds the cover in the same way as coverImageByDocumentId, through teams.
inline constexpr NamedQuery selectTeamCoverImage{"selectTeamCoverImage", "SELECT attachments.* FROM attachments LEFT JOIN teams ON teams.id = ?1 WHERE attachments.id = teams.cover_image_id AND attachments.deleted_at IS NULL", nullptr, 0, QueryKind::select, "attachments,teams"};
inline constexpr NamedQuery attachmentIdsAndNonNullSequenceIds{"attachmentIdsAndNonNullSequenceIds", "SELECT id, sequence_id FROM attachments WHERE sequence_id IS NOT NULL", nullptr, 0, QueryKind::select, "attachments"};
inline constexpr NamedQuery predefinedCoverImages{"predefinedCoverImages", "SELECT attachments.id, attachments.theme, attachments.url FROM attachments WHERE attachments.type = 'cover'", nullptr, 0, QueryKind::select, "attachments"};
inline constexpr NamedQuery predefinedAvatarImages{"predefinedAvatarImages", "SELECT attachments.id, attachments.url FROM attachments WHERE attachments.type = 'avatar'", nullptr, 0, QueryKind::select, "attachments"};
inline constexpr NamedQuery deletedAttachmentIdsByDocumentIdAndDeletedAt{"deletedAttachmentIdsByDocumentIdAndDeletedAt", "SELECT attachment_id FROM documents_attachments AS da LEFT JOIN attachments AS a ON a.id = da.attachment_id WHERE da.document_id = ?1 AND a.deleted_at = ?2", nullptr, 0, QueryKind::select, "documents_attachments,attachments"};
inline constexpr NamedQuery undeletedAttachmentIdsByDocumentId{"undeletedAttachmentIdsByDocumentId", "SELECT attachment_id FROM documents_attachments AS da INNER JOIN attachments AS a ON a.id = da.attachment_id WHERE da.document_id = ?1 AND a.deleted_at IS NULL", nullptr, 0, QueryKind::select, "documents_attachments,attachments"};
// The deleted and archived tests look at the task, not the attachment, so ids of deleted
// attachments are returned while the task is live. attachmentsByTaskId filters the other way.
inline constexpr NamedQuery taskAttachmentIds{"taskAttachmentIds", "SELECT ta.attachment_id FROM tasks_attachments AS ta LEFT JOIN tasks AS t ON ta.task_id = t.id WHERE ta.task_id = ?1 AND t.deleted_at IS NULL AND t.archived_at IS NULL", nullptr, 0, QueryKind::select, "tasks_attachments,tasks"};
inline constexpr NamedQuery addAttachmentToDocument{"addAttachmentToDocument", "INSERT OR IGNORE INTO documents_attachments (document_id, attachment_id) VALUES (?1, ?2)", nullptr, 0, QueryKind::insert, "documents_attachments"};
inline constexpr NamedQuery removeAttachmentFromDocument{"removeAttachmentFromDocument", "DELETE FROM documents_attachments WHERE document_id = ?1 AND attachment_id = ?2", nullptr, 0, QueryKind::remove, "documents_attachments"};
inline constexpr NamedQuery addAttachmentToTask{"addAttachmentToTask", "INSERT OR IGNORE INTO tasks_attachments (task_id, attachment_id) VALUES (?1, ?2)", nullptr, 0, QueryKind::insert, "tasks_attachments"};
inline constexpr NamedQuery removeAttachmentFromTask{"removeAttachmentFromTask", "DELETE FROM tasks_attachments WHERE task_id = ?1 AND attachment_id = ?2", nullptr, 0, QueryKind::remove, "tasks_attachments"};
inline constexpr NamedQuery meetingById{"meetingById", "SELECT id, document_id, started_at, finished_at FROM meetings WHERE id = ?1", nullptr, 0, QueryKind::select, "meetings"};
// There is no LIMIT or ORDER BY, so if a document has several meetings they all come back, in no
// promised order.
inline constexpr NamedQuery meetingByDocument{"meetingByDocument", "SELECT id, document_id, started_at, finished_at FROM meetings WHERE document_id = ?1", nullptr, 0, QueryKind::select, "meetings"};
inline constexpr NamedQuery utterancesByMeeting{"utterancesByMeeting", "SELECT id, meeting_id, start_time_offset, end_time_offset, transcript, speaker_id FROM meeting_utterances WHERE meeting_id = ?1 ORDER BY start_time_offset ASC", nullptr, 0, QueryKind::select, "meeting_utterances"};
// The first half of a cycle: the ids returned here go to markRecordingAsAcknowledged, after which
// a recording no longer shows up. Earlier parts of the meeting come first.
inline constexpr NamedQuery unacknowledgedRecordingsForMeeting{"unacknowledgedRecordingsForMeeting", "SELECT id, source, start_time_offset, length FROM meeting_recordings WHERE meeting_id = ?1 AND acknowledged = 0 ORDER BY start_time_offset ASC", nullptr, 0, QueryKind::select, "meeting_recordings"};
// A meeting already stored is left untouched, including its finished_at; updateMeetingEndDate is
// the statement that changes it.
inline constexpr NamedQuery insertOrIgnoreMeeting{"insertOrIgnoreMeeting", "INSERT OR IGNORE INTO meetings (id, document_id, started_at, finished_at) VALUES (?1, ?2, ?3, ?4)", nullptr, 0, QueryKind::insert, "meetings"};
// The new time is ?1 and the meeting id ?2, so the id comes last here, unlike in most statements
// of this header.
inline constexpr NamedQuery updateMeetingEndDate{"updateMeetingEndDate", "UPDATE meetings SET finished_at = ?1 WHERE id = ?2", nullptr, 0, QueryKind::update, "meetings"};
// An utterance with a known id is skipped, so a changed transcript sent under the same id does not
// replace the stored one.
inline constexpr NamedQuery insertOrIgnoreMeetingUtterance{"insertOrIgnoreMeetingUtterance", "INSERT OR IGNORE INTO meeting_utterances (id, meeting_id, start_time_offset, end_time_offset, transcript, speaker_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)", nullptr, 0, QueryKind::insert, "meeting_utterances"};
// Sets neither id nor acknowledged, leaving both to the table's defaults. The id needed to
// acknowledge the recording is read back through unacknowledgedRecordingsForMeeting.
inline constexpr NamedQuery insertOrIgnoreMeetingRecording{"insertOrIgnoreMeetingRecording", "INSERT OR IGNORE INTO meeting_recordings (meeting_id, source, start_time_offset, length) VALUES (?1, ?2, ?3, ?4)", nullptr, 0, QueryKind::insert, "meeting_recordings"};
inline constexpr NamedQuery markRecordingAsAcknowledged{"markRecordingAsAcknowledged", "UPDATE meeting_recordings SET acknowledged = 1 WHERE id = ?1", nullptr, 0, QueryKind::update, "meeting_recordings"};
inline constexpr NamedQuery selectUpdates{"selectUpdates", "SELECT * FROM updates WHERE deleted_at IS NULL ORDER BY timestamp DESC", nullptr, 0, QueryKind::select, "updates"};
// Includes deleted updates, which selectUpdates hides.
inline constexpr NamedQuery updateIdsAndNonNullSequenceIds{"updateIdsAndNonNullSequenceIds", "SELECT id, sequence_id FROM updates WHERE sequence_id IS NOT NULL", nullptr, 0, QueryKind::select, "updates"};
inline constexpr NamedQuery insertUpdate{"insertUpdate", "INSERT OR REPLACE INTO updates ", nullptr, 0, QueryKind::rowInsert, "updates"};
inline constexpr NamedQuery markQuickActionDone{"markQuickActionDone", "UPDATE updates SET quick_action_done = 1 WHERE id = ?1", nullptr, 0, QueryKind::update, "updates"};
// An update with a list: the constant 1 is part of the text, so the ids are the sole values to
// bind. Ids without a row are ignored.
inline constexpr NamedQuery markUpdatesReadByIds{"markUpdatesReadByIds", "UPDATE updates SET read = 1 WHERE id IN (", ")", 0, QueryKind::update, "updates"};
inline constexpr NamedQuery deleteUpdateById{"deleteUpdateById", "DELETE FROM updates WHERE id = ?1", nullptr, 0, QueryKind::remove, "updates"};
// Deletes the rows outright, whereas selectUpdates also hides rows that merely carry a deleted_at.
inline constexpr NamedQuery deleteUpdatesByIds{"deleteUpdatesByIds", "DELETE FROM updates WHERE id IN (", ")", 0, QueryKind::remove, "updates"};
// Tasks without unread messages get no row, so the caller has to take a missing id as 0.
inline constexpr NamedQuery countUnreadMessagesByTaskIds{"countUnreadMessagesByTaskIds", "SELECT task_id, count(uuid) AS unread_message_count FROM messages WHERE read = 0 AND task_id IN (", ") GROUP BY task_id", 0, QueryKind::select, "messages"};
// Reads the head of the queue without removing it: the same job is returned until deleteJobById
// takes it away. An empty queue gives no row.
inline constexpr NamedQuery getOldestJob{"getOldestJob", "SELECT * FROM jobs ORDER BY rowid ASC LIMIT 1", nullptr, 0, QueryKind::select, "jobs"};
// The one row insert without OR REPLACE: a conflicting job raises an error instead of overwriting
// work that is still waiting.
inline constexpr NamedQuery insertJob{"insertJob", "INSERT INTO jobs ", nullptr, 0, QueryKind::rowInsert, "jobs"};
inline constexpr NamedQuery deleteJobById{"deleteJobById", "DELETE FROM jobs WHERE id = ?1", nullptr, 0, QueryKind::remove, "jobs"};

// Nothing fills this array by itself: a query declared above is unknown to code that walks it
// until its address is added here. The inline constants have one address across the program, so
// entries can be compared by pointer.
inline constexpr const NamedQuery* all[] = {
    &documentById,
    &documentsByIds,
    &allNonDeletedDocuments,
    &allShareableDocuments,
    &documentsOwnedByTeam,
    &documentIdsAndNonNullSequenceIds,
    &documentCountByAuthor,
    &hasAnyDocuments,
    &documentsContainingTask,
    &addTaskToDocument,
    &removeTaskFromDocument,
    &undeletedTaskIdsByDocumentId,
    &completedTaskIdsByParentDocumentId,
    &deletedTaskIdsByDocumentIdAndDeletedAt,
    &listParentDocumentsBySubtaskId,
    &listParentDocumentsBySubtaskIds,
    &addSublistToDocument,
    &removeSublistFromDocument,
    &sublistsByDocumentId,
    &undeletedSublistIdsByDocumentId,
    &deletedSublistIdsByDocumentIdAndDeletedAt,
    &listParentDocumentsBySublistId,
    &addSubscriberToDocument,
    &removeSubscriberFromDocument,
    &documentDirectUserSubscriberIds,
    &documentAllUserSubscriberIds,
    &addTeamToDocument,
    &removeTeamFromDocument,
    &documentTeamSubscriberIds,
    &deltaDocumentByParentIdAndParentType,
    &taskDeltaDocumentsByTaskIds,
    &allDeltaDocuments,
    &getDeltaDocumentIds,
    &deltaDocumentIdsWithDocumentParents,
    &getLastUpdatedDeltaDocumentTimestamp,
    &tasksIdsWithoutDeltaDocument,
    &documentIdsWithoutDeltaDocument,
    &deleteDeltaDocumentByParentIdAndParentType,
    &clearDeltaDocuments,
    &sublistIdsByParentId,
    &sublistIdsByParentIds,
    &deleteDeltaDocumentsListSublistByParentId,
    &clearDeltaDocumentsListSublists,
    &upsertTask,
    &idsOfTasksDueTodayOrOverdue,
    &idsOfTasksDueTodayOrOverdueWithDues,
    &idsOfAllTasks,
    &notifiableTasks,
    &taskIdsAndNonNullSequenceIds,
    &hasAnyTasks,
    &countCompletedTasksByUserId,
    &addSubtask,
    &removeSubtask,
    &taskSubtaskIds,
    &getSubtaskIdsByDeletedAt,
    &getSubtaskIdsThatHaveNotBeenDeleted,
    &getCompletedSubtaskCountsByParentTaskIds,
    &getTotalSubtaskCountsByParentTaskIds,
    &listParentTasksBySubtaskIds,
    &listAllUsedLabels,
    &listLabelsForTaskId,
    &listLabelsForTaskIds,
    &getLabelIdForTitle,
    &insertLabel,
    &associateLabelIdWithTaskId,
    &clearLabelsForTaskId,
    &removeLabelsForTaskIdMatchingTitles,
    &taskAccessors,
    &updateTaskAccessor,
    &deleteTaskAccessor,
    &deleteAllTaskAccessors,
    &getSourceAppByTaskId,
    &getSourceAppsByTaskIds,
    &insertOrIgnoreBox,
    &insertOrReplaceBox,
    &addTaskToBox,
    &removeTaskFromBox,
    &removeAllTasksFromBox,
    &removeTaskFromAllBoxes,
    &reasonTaskInBox,
    &boxTaskById,
    &filteredTaskIdsForBoxId,
    &taskPositionsForBoxId,
    &taskIdsForBoxId,
    &allUsers,
    &allUsersIncludingServiceAccounts,
    &usersByIds,
    &userById,
    &lastUpdatedAt,
    &upsertUser,
    &selectTeams,
    &selectTeamById,
    &selectTeamsByUserId,
    &selectMembersByTeamId,
    &teamIdsAndNonNullSequenceIds,
    &insertTeam,
    &addTeamMember,
    &acceptTeamInvite,
    &removeTeamMember,
    &removeAllMembersFromTeamById,
    &deleteTeamById,
    &activeCollaboratorTeams,
    &activeCollaboratorTeamById,
    &attachmentById,
    &attachmentsByDocumentId,
    &attachmentsByTaskId,
    &coverImageByDocumentId,
    &selectTeamCoverImage,
    &attachmentIdsAndNonNullSequenceIds,
    &predefinedCoverImages,
    &predefinedAvatarImages,
    &deletedAttachmentIdsByDocumentIdAndDeletedAt,
    &undeletedAttachmentIdsByDocumentId,
    &taskAttachmentIds,
    &addAttachmentToDocument,
    &removeAttachmentFromDocument,
    &addAttachmentToTask,
    &removeAttachmentFromTask,
    &meetingById,
    &meetingByDocument,
    &utterancesByMeeting,
    &unacknowledgedRecordingsForMeeting,
    &insertOrIgnoreMeeting,
    &updateMeetingEndDate,
    &insertOrIgnoreMeetingUtterance,
    &insertOrIgnoreMeetingRecording,
    &markRecordingAsAcknowledged,
    &selectUpdates,
    &updateIdsAndNonNullSequenceIds,
    &insertUpdate,
    &markQuickActionDone,
    &markUpdatesReadByIds,
    &deleteUpdateById,
    &deleteUpdatesByIds,
    &countUnreadMessagesByTaskIds,
    &getOldestJob,
    &insertJob,
    &deleteJobById,
};

}  // namespace quillane::queries
