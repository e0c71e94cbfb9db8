/*
 * Converts debug-log entries, with their category and severity, to and from JSON, and to text for
 * log files and diagnostics. Enum values index the name tables when writing, and reading searches
 * the same tables. An entry's conversions build on those of its category and severity, and
 * localIso8601() supplies the timestamp for both the JSON form and the file line.
 */
#include "ui/quillane/business_logic/debug_log/debug_log_entry.h"

#include "kit/async/exception.h"
#include "kit/json/checked_from_json_exception.h"

#include <array>

namespace quillane {

namespace {

// Indexed by the enum's value, so the order must follow DebugLogEntrySeverity. These names are
// also the JSON form; changing one makes entries written earlier unreadable.
constexpr std::array<const char*, 4> kSeverityNames = {"debug", "info", "warning", "error"};
// The fixed labels of file lines.
constexpr std::array<const char*, 4> kSeverityLabels = {"DEBUG", "INFO", "WARN", "ERROR"};
// In the order of DebugLogEntryCategory::Kind, for the same reason: the index is cast to and from
// the enum.
constexpr std::array<const char*, 6> kCategoryNames = {"queue", "send", "response", "receive", "sync", "auxiliary"};

QString categoryName(DebugLogEntryCategory::Kind kind) {
    return QString::fromLatin1(kCategoryNames.at(static_cast<std::size_t>(kind)));
}

}  // namespace

QString debugLogEntrySeverityName(DebugLogEntrySeverity severity) {
    return QString::fromLatin1(kSeverityNames.at(static_cast<std::size_t>(severity)));
}

DebugLogEntrySeverity debugLogEntrySeverityFromName(const QString& name) {
    for (std::size_t i = 0; i < kSeverityNames.size(); ++i) {
        // The match is exact, case included: "warning" is found at index 2, while the file label
        // "WARN" throws.
        if (name == QLatin1String(kSeverityNames[i])) return static_cast<DebugLogEntrySeverity>(i);
    }
    throw kit::ArgumentError(name, QStringLiteral("severity"),
                             QStringLiteral("`%1` is not one of the supported values: debug, info, warning, error").arg(name));
}

QString DebugLogEntryCategory::toLogString() const {
    if (kind == Kind::auxiliary) return QStringLiteral("aux(") + name + QLatin1Char(')');
    return categoryName(kind);
}

QString DebugLogEntryCategory::toString() const {
    if (kind == Kind::auxiliary) return QStringLiteral("DebugLogEntryCategory.auxiliary(name: ") + name + QLatin1Char(')');
    return QStringLiteral("DebugLogEntryCategory.") + categoryName(kind) + QStringLiteral("()");
}

kit::Json DebugLogEntryCategory::toJson() const {
    kit::Json json = kit::Json::object();
    if (kind == Kind::auxiliary) json["name"] = name;
    json["runtimeType"] = categoryName(kind);
    return json;
}

DebugLogEntryCategory DebugLogEntryCategory::fromJson(const kit::Json& json) {
    // A missing or non-string type becomes the text "null", which matches no category name, so it
    // ends in the exception below with that text in its message.
    const auto type = json.is_object() && json.contains("runtimeType") && json["runtimeType"].is_string()
                          ? QString::fromStdString(json["runtimeType"].get<std::string>())
                          : QStringLiteral("null");
    for (std::size_t i = 0; i < kCategoryNames.size(); ++i) {
        if (type != QLatin1String(kCategoryNames[i])) continue;
        DebugLogEntryCategory category{static_cast<Kind>(i), {}};
        // An auxiliary category without a name fails here; for the other kinds a name in the JSON
        // is ignored.
        if (category.kind == Kind::auxiliary) category.name = QString::fromStdString(json.at("name").get<std::string>());
        return category;
    }
    throw kit::CheckedFromJsonException(QStringLiteral("DebugLogEntryCategory"), QStringLiteral("runtimeType"),
                                        QStringLiteral("Invalid union type \"%1\"!").arg(type));
}

// Milliseconds and microseconds are merged into one six-digit fraction: 45 ms and 6 µs give 45006,
// padded to "045006".
QString localIso8601(const zyn::LocalDateTime& v) {
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
        .arg(v.year(), 4, 10, QLatin1Char('0'))
        .arg(v.month(), 2, 10, QLatin1Char('0'))
        .arg(v.day(), 2, 10, QLatin1Char('0'))
        .arg(v.hour(), 2, 10, QLatin1Char('0'))
        .arg(v.minute(), 2, 10, QLatin1Char('0'))
        .arg(v.second(), 2, 10, QLatin1Char('0'))
        .arg(v.millisecond() * 1000 + v.microsecond(), 6, 10, QLatin1Char('0'));
}

kit::Json DebugLogEntry::toJson() const {
    kit::Json json = kit::Json::object();
    json["groupId"] = groupId;
    json["title"] = title;
    json["timestamp"] = localIso8601(timestamp);
    json["payload"] = payload ? *payload : kit::Json();
    json["category"] = category.toJson();
    json["severity"] = debugLogEntrySeverityName(severity);
    return json;
}

// Title, timestamp and category are required, and at() throws without them. A groupId that is
// missing or not a string is dropped, a null payload counts as none, and a missing or null
// severity keeps the default info, but an unknown severity name throws.
DebugLogEntry DebugLogEntry::fromJson(const kit::Json& json) {
    DebugLogEntry entry;
    if (json.contains("groupId") && json["groupId"].is_string()) entry.groupId = json["groupId"].get<QString>();
    entry.title = json.at("title").get<QString>();
    entry.timestamp = zyn::LocalDateTime::fromIso8601String(json.at("timestamp").get<QString>());
    if (json.contains("payload") && !json["payload"].is_null()) entry.payload = json["payload"];
    entry.category = DebugLogEntryCategory::fromJson(json.at("category"));
    if (json.contains("severity") && !json["severity"].is_null()) {
        entry.severity = debugLogEntrySeverityFromName(json["severity"].get<QString>());
    }
    return entry;
}

QString DebugLogEntry::toFileFormatString() const {
    QStringList parts{localIso8601(timestamp), QString::fromLatin1(kSeverityLabels.at(static_cast<std::size_t>(severity))),
                      category.toLogString()};
    if (groupId) parts << QLatin1Char('[') + *groupId + QLatin1Char(']');
    // Each line of the title becomes its own part, so the join below turns line breaks into
    // spaces: "one\ntwo" is written as "one two".
    parts << title.trimmed().split(QLatin1Char('\n'));
    if (payload) parts << kit::dumpJsonText(*payload);
    // An empty title without payload would leave a trailing space, which the final trim removes.
    return parts.join(QLatin1Char(' ')).trimmed();
}

QString DebugLogEntry::toString() const {
    // One arg() call with all the texts fills the placeholders in a single pass, so a title
    // containing "%3" is not itself replaced.
    return QStringLiteral("DebugLogEntry{groupId: %1, title: %2, timestamp: %3, category: %4, severity: "
                          "DebugLogEntrySeverity.%5, payload: %6}")
        .arg(groupId.value_or(QStringLiteral("null")), title, timestamp.toString(), category.toString(),
             debugLogEntrySeverityName(severity),
             payload ? kit::dumpJsonText(*payload) : QStringLiteral("null"));
}

}  // namespace quillane
