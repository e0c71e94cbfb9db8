#include "ui/quillane/business_logic/offline/job_persistence.h"

#include "ui/quillane/business_logic/debug_log/debug_log_entry.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/zyn_utils/local_date_time.h"

namespace quillane {

void ZynDatabaseJobPersistence::persist(const PersistedJob& job) {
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
    auto row = database_.selectOneOrNone(queries::getOldestJob);
    if (!row) return std::nullopt;
    return jobOf(*row);
}

std::vector<PersistedJob> ZynDatabaseJobPersistence::jobsNamed(const QString& name) {
    std::vector<PersistedJob> jobs;
    for (const auto& row : database_.sql().select(QStringLiteral("SELECT * FROM jobs WHERE name = ?1 ORDER BY rowid ASC"), {name})) {
        jobs.push_back(jobOf(row));
    }
    return jobs;
}

void ZynDatabaseJobPersistence::remove(const QString& id) { database_.write(queries::deleteJobById, {id}); }

}  // namespace quillane
