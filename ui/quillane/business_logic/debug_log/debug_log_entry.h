#pragma once

#include "kit/json/json.h"
#include "ui/zyn_utils/local_date_time.h"

#include <QString>

#include <optional>

namespace quillane {

enum class DebugLogEntrySeverity { debug, info, warning, error };
QString debugLogEntrySeverityName(DebugLogEntrySeverity severity);
// Reads a JSON name; another name fails with "`<name>` is not one of the supported values: ...".
DebugLogEntrySeverity debugLogEntrySeverityFromName(const QString& name);

// What kind of step an entry records; auxiliary carries the name of the logger it came from.
struct DebugLogEntryCategory {
    enum class Kind { queue, send, response, receive, sync, auxiliary };
    Kind kind = Kind::queue;
    QString name;  // auxiliary only

    static DebugLogEntryCategory queue() { return {Kind::queue, {}}; }
    static DebugLogEntryCategory send() { return {Kind::send, {}}; }
    static DebugLogEntryCategory response() { return {Kind::response, {}}; }
    static DebugLogEntryCategory receive() { return {Kind::receive, {}}; }
    static DebugLogEntryCategory sync() { return {Kind::sync, {}}; }
    static DebugLogEntryCategory auxiliary(QString name) { return {Kind::auxiliary, std::move(name)}; }

    QString toLogString() const;
    QString toString() const;
    kit::Json toJson() const;
    static DebugLogEntryCategory fromJson(const kit::Json& json);

    friend bool operator==(const DebugLogEntryCategory&, const DebugLogEntryCategory&) = default;
};

struct DebugLogEntry {
    std::optional<QString> groupId;
    QString title;
    zyn::LocalDateTime timestamp{1970, 1, 1};
    std::optional<kit::Json> payload;
    DebugLogEntryCategory category;
    DebugLogEntrySeverity severity = DebugLogEntrySeverity::info;

    DebugLogEntry withGroupId(std::optional<QString> id) const {
        auto copy = *this;
        copy.groupId = std::move(id);
        return copy;
    }

    kit::Json toJson() const;
    static DebugLogEntry fromJson(const kit::Json& json);
    // The line written to log files.
    QString toFileFormatString() const;
    QString toString() const;

    friend bool operator==(const DebugLogEntry&, const DebugLogEntry&) = default;
};

// "yyyy-MM-ddTHH:mm:ss.ffffff" of the local wall clock, without zone.
QString localIso8601(const zyn::LocalDateTime& value);

}  // namespace quillane
