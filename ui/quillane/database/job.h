#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

namespace quillane {

// The row's symbols live in an inline namespace of their own, and code names it Job as ever: the
// job queue's Job (business_logic/offline/job.h) is another quillane::Job of the same programs.
// With both in quillane itself their inline constructors and destructors had the same symbols,
// and a program kept one of each pair for both types (a row destroyed by the queue job's
// destructor kept its texts and arguments for ever). A unit that sees both is refused by the
// compiler.
inline namespace rows {

// One row of the jobs table: a queued job of the persistent job queue.
struct Job {
    QString id;
    QString name;
    kit::Json arguments = kit::Json::object();
    JobRetryOptions retryOptions;
    DateTime persistedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);

    bool operator==(const Job&) const = default;

    static Job fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    // {"id", "name", "arguments", "retry_options", "persisted_at"}
    kit::Json toJson() const;
    static Job fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace rows

// The insert form of a job: the five required columns present, nothing else.
Companion jobsCompanionInsert(const QString& id, const QString& name, const kit::Json& arguments,
                              const JobRetryOptions& retryOptions, const DateTime& persistedAt);

}  // namespace quillane
