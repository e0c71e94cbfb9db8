/*
 * Converts a persisted job between its table row, its JSON form and the struct, and builds the
 * companion that inserts one. Arguments and retry options are text in the table but nested values
 * in JSON, so the SQL and JSON paths use different converters.
 */
#include "ui/quillane/database/job.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

// The order of the values is the order of Job's fields, which the braces fill by position.
Job Job::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return {r.text("id"), r.text("name"), converters::mapFromSql(r.text("arguments")),
            converters::retryOptionsFromSql(r.text("retry_options")), r.dateTime("persisted_at")};
}

Companion::ColumnValues Job::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"name"_s, name)
        .add(u"arguments"_s, converters::mapToSql(arguments))
        .add(u"retry_options"_s, converters::retryOptionsToSql(retryOptions))
        .addDateTime(u"persisted_at"_s, persistedAt)
        .take();
}

kit::Json Job::toJson() const {
    return kit::Json{{"id", id},
                     {"name", name},
                     {"arguments", arguments},
                     {"retry_options", converters::retryOptionsToJson(retryOptions)},
                     {"persisted_at", zynDatabaseJson.toJson(persistedAt)}};
}

Job Job::fromJson(const kit::Json& json) {
    const JsonReader r(json);
    const auto& arguments = r.raw("arguments");
    // The arguments are copied into the job as raw JSON, so no typed getter would notice a wrong
    // shape. A list such as [1, 2] stops here instead of becoming a job's arguments.
    if (!arguments.is_object()) throw kit::StateError(QStringLiteral("Expected a JSON object under \"arguments\""));
    return {r.text("id"), r.text("name"), arguments, converters::retryOptionsFromJson(r.raw("retry_options")),
            r.dateTime("persisted_at")};
}

// Goes through a temporary Job so that an insert encodes its columns exactly as toColumns does.
Companion jobsCompanionInsert(const QString& id, const QString& name, const kit::Json& arguments,
                              const JobRetryOptions& retryOptions, const DateTime& persistedAt) {
    return Companion::of(QStringLiteral("jobs"), Job{id, name, arguments, retryOptions, persistedAt}.toColumns());
}

// Text and hash follow this list, so a new Job field belongs here as well as in the four
// conversions.
const std::tuple jobFields{QUILLANE_ROW_FIELD(Job, id),
                                   QUILLANE_ROW_FIELD(Job, name),
                                   QUILLANE_ROW_FIELD(Job, arguments),
                                   QUILLANE_ROW_FIELD(Job, retryOptions),
                                   QUILLANE_ROW_FIELD(Job, persistedAt)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Job, jobFields)

}  // namespace quillane
