#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <optional>
#include <vector>

namespace quillane {

// The parts of a source app the source_apps table stores as JSON lists. Each is a value: equal
// field by field (lists element by element), a hash code of its type and every field, and the
// text form "Type(field: value, ...)". fromJson fails with a StateError on a malformed element.
struct SourceAppIcon {
    QString size;  // such as "64x64"
    QString url;
    bool operator==(const SourceAppIcon&) const = default;
    kit::Json toJson() const;
    static SourceAppIcon fromJson(const kit::Json& json);
    QString toString() const;
    std::size_t hashCode() const;
};
struct SourceAppName {
    QString locale;  // "default" marks the default name
    QString name;
    bool operator==(const SourceAppName&) const = default;
    kit::Json toJson() const;
    static SourceAppName fromJson(const kit::Json& json);
    QString toString() const;
    std::size_t hashCode() const;
};
enum class SourceAppPlatformType { macos, ios, android, windows };
// "macos", "ios", "android", "windows".
QString sourceAppPlatformTypeName(SourceAppPlatformType type);
struct SourceAppPlatform {
    std::vector<QString> ids;  // the application identifiers on that platform
    SourceAppPlatformType platform = SourceAppPlatformType::macos;
    bool operator==(const SourceAppPlatform&) const = default;
    kit::Json toJson() const;
    static SourceAppPlatform fromJson(const kit::Json& json);
    // The ids as a bracketed list: "SourceAppPlatform(ids: [a, b], platform: macos)".
    QString toString() const;
    std::size_t hashCode() const;
};

// The stored forms of the three lists: JSON array texts of the elements' objects. A malformed
// element fails the reading.
QString sourceAppIconsToSql(const std::vector<SourceAppIcon>& icons);
std::vector<SourceAppIcon> sourceAppIconsFromSql(const QString& text);
QString sourceAppNamesToSql(const std::vector<SourceAppName>& names);
std::vector<SourceAppName> sourceAppNamesFromSql(const QString& text);
QString sourceAppPlatformsToSql(const std::vector<SourceAppPlatform>& platforms);
std::vector<SourceAppPlatform> sourceAppPlatformsFromSql(const QString& text);

// One application that tasks can be captured from. In its JSON form the three lists are the
// texts they are stored as.
struct SourceApp {
    QString id;
    std::vector<SourceAppIcon> appIcons;
    std::vector<SourceAppName> names;
    std::vector<SourceAppPlatform> platforms;
    std::optional<QString> checksum;

    bool operator==(const SourceApp&) const = default;
    static SourceApp fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static SourceApp fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace quillane
