/*
 * Converts a pending job to and from the JSON that crosses the IPC channel, and to text for
 * display. The time travels as SQL date text, written and read by the same pair of converters, so
 * that a job survives the round trip unchanged.
 */
#include "ui/quillane/business_logic/debug_log/pending_job.h"

#include "kit/async/exception.h"

namespace quillane {

namespace {
// A missing key, a null value and a non-object input all fail alike. The result refers into json,
// which must outlive it.
const kit::Json& required(const kit::Json& json, const char* key) {
    auto it = json.find(key);
    if (!json.is_object() || it == json.end() || it->is_null()) {
        throw kit::FormatException(QStringLiteral("PendingJob needs \"%1\"").arg(QLatin1String(key)), kit::dumpJsonText(json));
    }
    return *it;
}
}  // namespace

kit::Json PendingJob::toJson() const {
    return kit::Json{{"id", id}, {"name", name}, {"arguments", arguments}, {"persistedAt", converters::dateTimeToSql(persistedAt)}};
}

PendingJob PendingJob::fromJson(const kit::Json& json) {
    const auto& persisted = required(json, "persistedAt");
    const auto& args = required(json, "arguments");
    if (!args.is_object() || !persisted.is_string()) {
        throw kit::FormatException(QStringLiteral("PendingJob has malformed fields"), kit::dumpJsonText(json));
    }
    return {required(json, "id").get<QString>(), required(json, "name").get<QString>(), args,
            converters::dateTimeFromSql(persisted.get<QString>())};
}

QString PendingJob::toString() const {
    return QStringLiteral("PendingJob{id: %1, name: %2, arguments: %3, persistedAt: %4}")
        .arg(id, name, kit::dumpJsonText(arguments), converters::dateTimeToSql(persistedAt));
}

}  // namespace quillane
