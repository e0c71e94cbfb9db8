#pragma once

#include "kit/json/json.h"
#include "ui/quillane/database/column_converters.h"

#include <QString>

namespace quillane {

// A job waiting in the persistent job queue, as the developer tools show it.
struct PendingJob {
    QString id;
    QString name;
    kit::Json arguments = kit::Json::object();
    DateTime persistedAt;

    // {"id", "name", "arguments", "persistedAt" (ISO-8601 text)}; all four are required when read
    // (kit::FormatException otherwise).
    kit::Json toJson() const;
    static PendingJob fromJson(const kit::Json& json);
    // "PendingJob{id: <id>, name: <name>, arguments: <arguments>, persistedAt: <time>}"
    QString toString() const;
    friend bool operator==(const PendingJob&, const PendingJob&) = default;
};

}  // namespace quillane
