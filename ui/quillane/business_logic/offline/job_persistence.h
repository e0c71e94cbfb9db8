#pragma once

#include "ui/quillane/business_logic/offline/job.h"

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
class ZynDatabaseJobPersistence final : public JobPersistence {
public:
    explicit ZynDatabaseJobPersistence(ZynDatabase& database) : database_(database) {}
    void persist(const PersistedJob& job) override;
    std::optional<PersistedJob> getNextJob() override;
    std::vector<PersistedJob> jobsNamed(const QString& name) override;
    void remove(const QString& id) override;

private:
    ZynDatabase& database_;
};

}  // namespace quillane
