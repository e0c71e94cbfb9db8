#pragma once

#include "ui/quillane/business_logic/offline/job.h"

#include <QSet>

#include <optional>
#include <vector>

namespace quillane {

class ZynDatabase;

// Where the queue keeps its jobs.
class JobPersistence {
public:
    virtual ~JobPersistence() = default;
    virtual void persist(const PersistedJob& job) = 0;
    // The oldest stored job.
    virtual std::optional<PersistedJob> getNextJob() = 0;
    // The stored jobs of one name, oldest first.
    virtual std::vector<PersistedJob> jobsNamed(const QString& name) = 0;
    virtual void remove(const QString& id) = 0;
};

// The table "jobs" of the local database.
//
// A job whose row the file refuses to delete (a full disk, a folder that cannot be written) is
// done all the same: it is kept as removed in memory, never handed out again (a job that ran
// must not run twice: a body's change pushed again would be refused and undone), and its row is
// deleted at the next use of the table that finds the file taking writes again.
class ZynDatabaseJobPersistence final : public JobPersistence {
public:
    explicit ZynDatabaseJobPersistence(ZynDatabase& database) : database_(database) {}
    void persist(const PersistedJob& job) override;
    std::optional<PersistedJob> getNextJob() override;
    std::vector<PersistedJob> jobsNamed(const QString& name) override;
    void remove(const QString& id) override;

private:
    // Deletes the rows removed while the file refused it, as far as it takes writes now.
    void removeRefused();

    ZynDatabase& database_;
    QSet<QString> removedUnstored_;
};

}  // namespace quillane
