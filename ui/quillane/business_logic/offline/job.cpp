/*
 * Turns a job's retry options into JSON and back, and rebuilds a runnable job from its stored name
 * and arguments. Options are checked field by field on the way in, so a malformed row raises an
 * exception naming the key instead of falling back to defaults. The reviver asks its functions in
 * turn and accepts an answer from at most one of them.
 */
#include "ui/quillane/business_logic/offline/job.h"

#include "kit/async/exception.h"
#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_fields.h"

#include <array>

namespace quillane {

QString jobResultName(JobResult result) {
    static constexpr std::array<const char*, 3> names = {"success", "failure", "retry"};
    // The enumerator's value is the index, so the names must keep the order of JobResult; at()
    // throws for a value beyond them.
    return QStringLiteral("JobResult.") + QString::fromLatin1(names.at(static_cast<std::size_t>(result)));
}

kit::Json jobRetryOptionsToJson(const JobRetryOptions& options) {
    kit::Json json = kit::Json::object();
    json["maxAttempts"] = options.maxAttempts;
    json["jitter"] = options.jitter;
    return json;
}

JobRetryOptions jobRetryOptionsFromJson(const kit::Json& json) {
    const auto className = QStringLiteral("JobRetryOptions");
    if (!json.is_object() || !json.contains("maxAttempts") || !json["maxAttempts"].is_number_integer()) {
        throw kit::CheckedFromJsonException(className, QStringLiteral("maxAttempts"), QStringLiteral("Expected an integer"));
    }
    if (!json.contains("jitter") || !json["jitter"].is_number_float()) {
        throw kit::CheckedFromJsonException(className, QStringLiteral("jitter"), QStringLiteral("Expected a real number"));
    }
    return {json["maxAttempts"].get<std::int64_t>(), json["jitter"].get<double>()};
}

QString PersistedJob::toString() const {
    return QStringLiteral("PersistedJob{id: %1, name: %2, arguments: %3, retryOptions: %4}")
        .arg(id, name, kit::dumpJsonText(arguments), retryOptions.toString());
}

std::shared_ptr<Job> JobReviver::revive(const kit::Json& arguments, const QString& name) const {
    std::shared_ptr<Job> found;
    // The loop goes on after a match, since only a full pass can show that a second function
    // claims the same name.
    for (const auto& reviver : revivers_) {
        auto job = reviver(name, arguments);
        if (!job) continue;
        if (found) {
            throw kit::StateError(QStringLiteral("Multiple job revivers registered for the same job type: ") + name);
        }
        found = std::move(job);
    }
    return found;
}

}  // namespace quillane
