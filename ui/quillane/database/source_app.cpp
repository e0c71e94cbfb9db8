/*
 * Turns source app records into database columns and JSON and back again. A record read from
 * either side goes through readSourceApp, which takes the plain texts directly and passes the
 * three list texts to the FromSql functions. Those parse a JSON array and build the elements with
 * their own fromJson, while the ToSql functions run the same path backwards through toJson. A
 * malformed element throws, so a caller gets a whole record or none.
 */
#include "ui/quillane/database/source_app.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

#include <QHashFunctions>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

// Indexed by the value of SourceAppPlatformType, in both directions, so the order here must match
// the enumerators. "android" sits at index 2, as SourceAppPlatformType::android does; moving one
// alone would silently read stored names as another platform.
constexpr std::array<const char*, 4> platformNames = {"macos", "ios", "android", "windows"};

[[noreturn]] void malformed(const kit::Json& item) {
    throw kit::StateError(QStringLiteral("Malformed source app element: %1").arg(kit::dumpJsonText(item)));
}

// A missing key, a null and a number all fail alike, while an empty string passes. The object
// check comes first because the key lookups need an object.
QString textOf(const kit::Json& item, const char* key) {
    if (!item.is_object() || !item.contains(key) || !item[key].is_string()) malformed(item);
    return QString::fromStdString(item[key].get<std::string>());
}

// Keeps the array's order and gives an empty vector for "[]". One bad element throws out of the
// loop and the elements already read are dropped.
template <typename T, typename F>
std::vector<T> listFromSql(const QString& text, F&& element) {
    const auto json = kit::parseJson(text);
    if (!json.is_array()) malformed(json);
    std::vector<T> out;
    for (const auto& item : json) out.push_back(std::invoke(element, item));
    return out;
}

template <typename T, typename F>
QString listToSql(const std::vector<T>& list, F&& element) {
    // Starting from an explicit array makes an empty list come out as "[]", which listFromSql
    // accepts.
    kit::Json json = kit::Json::array();
    for (const auto& item : list) json.push_back(std::invoke(element, item));
    return kit::dumpJsonText(json);
}

// Works for any reader with text and textOrNull, so rows and JSON share one set of snake_case
// keys. The braces fill SourceApp by position, so the values must stay in the order its members
// are declared.
template <typename Reader>
SourceApp readSourceApp(const Reader& r) {
    return {r.text("id"), sourceAppIconsFromSql(r.text("app_icons")), sourceAppNamesFromSql(r.text("names")),
            sourceAppPlatformsFromSql(r.text("platforms")), r.textOrNull("checksum")};
}

}  // namespace

kit::Json SourceAppIcon::toJson() const { return kit::Json{{"size", size}, {"url", url}}; }
// Both members are QStrings filled by position, so swapping them would still compile.
SourceAppIcon SourceAppIcon::fromJson(const kit::Json& json) { return {textOf(json, "size"), textOf(json, "url")}; }
// The two-argument arg replaces both markers in one pass, so a "%2" inside size stays as it is.
QString SourceAppIcon::toString() const { return u"SourceAppIcon(size: %1, url: %2)"_s.arg(size, url); }
// The type name goes into the hash to keep an icon apart from a SourceAppName holding the same two
// strings.
std::size_t SourceAppIcon::hashCode() const { return qHashMulti(0, u"SourceAppIcon"_s, size, url); }

kit::Json SourceAppName::toJson() const { return kit::Json{{"locale", locale}, {"name", name}}; }
SourceAppName SourceAppName::fromJson(const kit::Json& json) { return {textOf(json, "locale"), textOf(json, "name")}; }
QString SourceAppName::toString() const { return u"SourceAppName(locale: %1, name: %2)"_s.arg(locale, name); }
std::size_t SourceAppName::hashCode() const { return qHashMulti(0, u"SourceAppName"_s, locale, name); }

QString sourceAppPlatformTypeName(SourceAppPlatformType type) {
    return QLatin1String(platformNames[static_cast<std::size_t>(type)]);
}

kit::Json SourceAppPlatform::toJson() const {
    kit::Json list = kit::Json::array();
    for (const auto& id : ids) list.push_back(id);
    return kit::Json{{"ids", list}, {"platform", platformNames[static_cast<std::size_t>(platform)]}};
}

SourceAppPlatform SourceAppPlatform::fromJson(const kit::Json& json) {
    if (!json.is_object() || !json.contains("ids") || !json["ids"].is_array()) malformed(json);
    SourceAppPlatform p;
    for (const auto& id : json["ids"]) {
        // One id that is not a string rejects the whole platform, and the error shows the platform
        // object rather than the id alone.
        if (!id.is_string()) malformed(json);
        p.ids.push_back(QString::fromStdString(id.get<std::string>()));
    }
    const auto name = textOf(json, "platform");
    // The match is exact and case-sensitive: "macOS" is rejected and does not fall back to the
    // default macos.
    const auto at = std::find_if(platformNames.begin(), platformNames.end(), [&](const char* n) { return name == QLatin1String(n); });
    if (at == platformNames.end()) malformed(json);
    p.platform = static_cast<SourceAppPlatformType>(at - platformNames.begin());
    return p;
}

QString SourceAppPlatform::toString() const {
    return u"SourceAppPlatform(ids: [%1], platform: %2)"_s.arg(QStringList(ids.begin(), ids.end()).join(u", "_s),
                                                              sourceAppPlatformTypeName(platform));
}

std::size_t SourceAppPlatform::hashCode() const {
    // The range hash depends on the order of the ids, as the vector comparison in operator== does.
    return qHashMulti(0, u"SourceAppPlatform"_s, qHashRange(ids.begin(), ids.end()), static_cast<int>(platform));
}

QString sourceAppIconsToSql(const std::vector<SourceAppIcon>& icons) { return listToSql(icons, &SourceAppIcon::toJson); }
std::vector<SourceAppIcon> sourceAppIconsFromSql(const QString& text) { return listFromSql<SourceAppIcon>(text, &SourceAppIcon::fromJson); }
QString sourceAppNamesToSql(const std::vector<SourceAppName>& names) { return listToSql(names, &SourceAppName::toJson); }
std::vector<SourceAppName> sourceAppNamesFromSql(const QString& text) { return listFromSql<SourceAppName>(text, &SourceAppName::fromJson); }
QString sourceAppPlatformsToSql(const std::vector<SourceAppPlatform>& platforms) {
    return listToSql(platforms, &SourceAppPlatform::toJson);
}
std::vector<SourceAppPlatform> sourceAppPlatformsFromSql(const QString& text) {
    return listFromSql<SourceAppPlatform>(text, &SourceAppPlatform::fromJson);
}

SourceApp SourceApp::fromRow(const kit::SqlRow& row, const QString& prefix) { return readSourceApp(RowReader(row, prefix)); }
SourceApp SourceApp::fromJson(const kit::Json& json) { return readSourceApp(JsonReader(json)); }

// The column names must stay the same as the keys readSourceApp asks for, or a stored record could
// not be read back.
Companion::ColumnValues SourceApp::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"app_icons"_s, sourceAppIconsToSql(appIcons))
        .add(u"names"_s, sourceAppNamesToSql(names))
        .add(u"platforms"_s, sourceAppPlatformsToSql(platforms))
        .addOptional(u"checksum"_s, checksum)
        .take();
}

kit::Json SourceApp::toJson() const {
    return kit::Json{{"id", id},
                     {"app_icons", zynDatabaseJson.toJson(appIcons)},
                     {"names", zynDatabaseJson.toJson(names)},
                     {"platforms", zynDatabaseJson.toJson(platforms)},
                     {"checksum", zynDatabaseJson.toJson(checksum)}};
}

// Listed in declaration order. The defaulted operator== picks up a new member by itself, but this
// list has to be extended by hand.
const std::tuple sourceAppFields{QUILLANE_ROW_FIELD(SourceApp, id),
                                   QUILLANE_ROW_FIELD(SourceApp, appIcons),
                                   QUILLANE_ROW_FIELD(SourceApp, names),
                                   QUILLANE_ROW_FIELD(SourceApp, platforms),
                                   QUILLANE_ROW_FIELD(SourceApp, checksum)};
QUILLANE_ROW_VALUE_BEHAVIOUR(SourceApp, sourceAppFields)

}  // namespace quillane
