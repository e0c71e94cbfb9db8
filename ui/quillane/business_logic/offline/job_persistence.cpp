/*
 * Keeps queued jobs as rows of the jobs table and hands them back oldest first. The id of a
 * finished job whose row could not be deleted goes into removedUnstored_, and both readers filter
 * by that set. persist and getNextJob first try to clear the backlog, while jobsNamed only
 * filters. The set lives in memory, so it lasts no longer than this object.
 */
#include "ui/quillane/business_logic/offline/job_persistence.h"

#include "ui/quillane/business_logic/debug_log/debug_log_entry.h"
#include "kit/sql/sql_exception.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/zyn_utils/local_date_time.h"

namespace quillane {

void ZynDatabaseJobPersistence::persist(const PersistedJob& job) {
    removeRefused();
    const auto persistedAt = localIso8601(zyn::LocalDateTime::now());
    database_.insertRow(queries::insertJob, {{QStringLiteral("id"), job.id},
                                             {QStringLiteral("name"), job.name},
                                             {QStringLiteral("arguments"), kit::dumpJsonText(job.arguments)},
                                             {QStringLiteral("retry_options"), kit::dumpJsonText(jobRetryOptionsToJson(job.retryOptions))},
                                             {QStringLiteral("persisted_at"), persistedAt}});
}

namespace {

template <class Row>
PersistedJob jobOf(const Row& row) {
    return PersistedJob{row.text(QStringLiteral("id")), row.text(QStringLiteral("name")), kit::parseJson(row.text(QStringLiteral("arguments"))),
                        jobRetryOptionsFromJson(kit::parseJson(row.text(QStringLiteral("retry_options"))))};
}

}  // namespace

std::optional<PersistedJob> ZynDatabaseJobPersistence::getNextJob() {
    removeRefused();
    // With no backlog the single-row query is enough. Otherwise the oldest row may belong to a
    // finished job: with rows a and b and a in the set, the walk below returns b.
    if (removedUnstored_.isEmpty()) {
        auto row = database_.selectOneOrNone(queries::getOldestJob);
        if (!row) return std::nullopt;
        return jobOf(*row);
    }
    // The oldest that is not done already.
    for (const auto& row : database_.sql().select(QStringLiteral("SELECT * FROM jobs ORDER BY rowid ASC"))) {
        if (!removedUnstored_.contains(row.text(QStringLiteral("id")))) return jobOf(row);
    }
    return std::nullopt;
}

std::vector<PersistedJob> ZynDatabaseJobPersistence::jobsNamed(const QString& name) {
    std::vector<PersistedJob> jobs;
    for (const auto& row : database_.sql().select(QStringLiteral("SELECT * FROM jobs WHERE name = ?1 ORDER BY rowid ASC"), {name})) {
        if (!removedUnstored_.contains(row.text(QStringLiteral("id")))) jobs.push_back(jobOf(row));
    }
    return jobs;
}

void ZynDatabaseJobPersistence::remove(const QString& id) {
    // A transaction that awaits holds the write lock: the job is done, and its row goes once
    // the lock is free (a write now would fail, and the queue would run the job again).
    if (!database_.sql().writesAllowed()) {
        removedUnstored_.insert(id);
        return;
    }
    try {
        database_.write(queries::deleteJobById, {id});
        removedUnstored_.remove(id);
    } catch (const kit::SqlException& failed) {
        // Only storage failures are absorbed; for other SQL errors the id is not noted and the
        // caller gets the exception.
        if (!kit::SqlDatabase::isStorageFailure(failed.code())) throw;
        removedUnstored_.insert(id);
    }
}

void ZynDatabaseJobPersistence::removeRefused() {
    // Inside a transaction a rollback could bring a row back after its id had left the set, and
    // the finished job would be handed out again.
    if (removedUnstored_.isEmpty() || database_.sql().inTransaction() || !database_.sql().writesAllowed()) return;
    // A copy, because the loop removes ids from the set it would otherwise be iterating.
    const QList<QString> ids(removedUnstored_.begin(), removedUnstored_.end());
    for (const QString& id : ids) {
        try {
            database_.write(queries::deleteJobById, {id});
        } catch (const kit::SqlException& failed) {
            if (!kit::SqlDatabase::isStorageFailure(failed.code())) throw;
            // The file still refuses, so this id and those not yet tried stay in the set for a
            // later call.
            return;
        }
        removedUnstored_.remove(id);
    }
}

}  // namespace quillane
