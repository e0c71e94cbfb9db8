#pragma once

#include "kit/json/json.h"
#include "ui/quillane/database/column_converters.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class RecoveringPersistentJobQueue;

enum class JobResult { success, failure, retry };
QString jobResultName(JobResult result);

// JobRetryOptions is the one of the database's jobs table (its "retry_options" column): one type
// for the stored and the running job. Its map form is {"maxAttempts": 8, "jitter": 0.25}.
kit::Json jobRetryOptionsToJson(const JobRetryOptions& options);
// Requires an integer "maxAttempts" and a real "jitter".
JobRetryOptions jobRetryOptionsFromJson(const kit::Json& json);

// Background work that must reach its end even across restarts: stored before it runs, removed
// when it has finished, and rebuilt by name from its serialized arguments after a restart.
class Job {
public:
    virtual ~Job() = default;
    virtual QString name() const = 0;
    virtual kit::Json serializedArguments() const = 0;
    // One attempt.
    virtual QCoro::Task<JobResult> execute(RecoveringPersistentJobQueue& queue, QString jobId) = 0;
    virtual QString toString() const { return name(); }
};

struct PersistedJob {
    QString id;
    QString name;
    kit::Json arguments;
    JobRetryOptions retryOptions;

    QString toString() const;
    friend bool operator==(const PersistedJob&, const PersistedJob&) = default;
};

// Rebuilds stored jobs: each function serves the names it knows and gives nothing for others.
class JobReviver {
public:
    using Function = std::function<std::shared_ptr<Job>(const QString& name, const kit::Json& arguments)>;
    explicit JobReviver(std::vector<Function> revivers) : revivers_(std::move(revivers)) {}

    // The one job any reviver makes, or nothing; two revivers serving one name fail with
    // "Multiple job revivers registered for the same job type: <name>".
    std::shared_ptr<Job> revive(const kit::Json& arguments, const QString& name) const;

private:
    std::vector<Function> revivers_;
};

}  // namespace quillane
