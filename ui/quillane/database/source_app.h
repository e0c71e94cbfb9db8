#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <optional>
#include <vector>

namespace quillane {

// The least of the source apps' element types that the source_apps table stores.
struct SourceAppIcon {
    QString size;
    QString url;
    bool operator==(const SourceAppIcon&) const = default;
};
struct SourceAppName {
    QString locale;
    QString name;
    bool operator==(const SourceAppName&) const = default;
};
enum class SourceAppPlatformType { macos, ios, android, windows };
struct SourceAppPlatform {
    std::vector<QString> ids;
    SourceAppPlatformType platform = SourceAppPlatformType::macos;
    bool operator==(const SourceAppPlatform&) const = default;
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
