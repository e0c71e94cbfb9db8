/*
 * Passes typed rows to the database's named statements: the writers turn a row into column values
 * for insertRow, and whether a stored row is replaced is left to the statement.
 */
#include "ui/quillane/database/row_queries.h"

namespace quillane {

std::int64_t upsertTask(ZynDatabase& db, const Task& task) { return db.insertRow(queries::upsertTask, task.toColumns()); }

void upsertUser(ZynDatabase& db, const User& user) { db.insertRow(queries::upsertUser, user.toColumns()); }

void insertTeam(ZynDatabase& db, const Team& team) { db.insertRow(queries::insertTeam, team.toColumns()); }

void insertUpdate(ZynDatabase& db, const Update& update) { db.insertRow(queries::insertUpdate, update.toColumns()); }

void insertJob(ZynDatabase& db, const Companion& job) { db.insertRow(queries::insertJob, job.columnValues()); }

std::optional<Job> getOldestJob(ZynDatabase& db) {
    auto row = db.selectOneOrNone(queries::getOldestJob);
    // An empty queue ends here, so fromRow always gets a real row.
    if (!row) return std::nullopt;
    return Job::fromRow(*row);
}

}  // namespace quillane
