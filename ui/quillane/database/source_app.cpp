#include "ui/quillane/database/source_app.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

constexpr std::array<const char*, 4> platformNames = {"macos", "ios", "android", "windows"};

[[noreturn]] void malformed(const kit::Json& item) {
    throw kit::StateError(QStringLiteral("Malformed source app element: %1").arg(kit::dumpJsonText(item)));
}

QString textOf(const kit::Json& item, const char* key) {
    if (!item.is_object() || !item.contains(key) || !item[key].is_string()) malformed(item);
    return QString::fromStdString(item[key].get<std::string>());
}

template <typename T, typename F>
std::vector<T> listFromSql(const QString& text, F&& element) {
    const auto json = kit::parseJson(text);
    if (!json.is_array()) malformed(json);
    std::vector<T> out;
    for (const auto& item : json) out.push_back(element(item));
    return out;
}

template <typename T, typename F>
QString listToSql(const std::vector<T>& list, F&& element) {
    kit::Json json = kit::Json::array();
    for (const auto& item : list) json.push_back(element(item));
    return kit::dumpJsonText(json);
}

template <typename Reader>
SourceApp readSourceApp(const Reader& r) {
    return {r.text("id"), sourceAppIconsFromSql(r.text("app_icons")), sourceAppNamesFromSql(r.text("names")),
            sourceAppPlatformsFromSql(r.text("platforms")), r.textOrNull("checksum")};
}

}  // namespace

QString sourceAppIconsToSql(const std::vector<SourceAppIcon>& icons) {
    return listToSql(icons, [](const SourceAppIcon& i) { return kit::Json{{"size", i.size}, {"url", i.url}}; });
}

std::vector<SourceAppIcon> sourceAppIconsFromSql(const QString& text) {
    return listFromSql<SourceAppIcon>(text, [](const kit::Json& item) {
        return SourceAppIcon{textOf(item, "size"), textOf(item, "url")};
    });
}

QString sourceAppNamesToSql(const std::vector<SourceAppName>& names) {
    return listToSql(names, [](const SourceAppName& n) { return kit::Json{{"locale", n.locale}, {"name", n.name}}; });
}

std::vector<SourceAppName> sourceAppNamesFromSql(const QString& text) {
    return listFromSql<SourceAppName>(text, [](const kit::Json& item) {
        return SourceAppName{textOf(item, "locale"), textOf(item, "name")};
    });
}

QString sourceAppPlatformsToSql(const std::vector<SourceAppPlatform>& platforms) {
    return listToSql(platforms, [](const SourceAppPlatform& p) {
        kit::Json ids = kit::Json::array();
        for (const auto& id : p.ids) ids.push_back(id);
        return kit::Json{{"ids", ids}, {"platform", platformNames[static_cast<std::size_t>(p.platform)]}};
    });
}

std::vector<SourceAppPlatform> sourceAppPlatformsFromSql(const QString& text) {
    return listFromSql<SourceAppPlatform>(text, [](const kit::Json& item) {
        if (!item.is_object() || !item.contains("ids") || !item["ids"].is_array()) malformed(item);
        SourceAppPlatform p;
        for (const auto& id : item["ids"]) {
            if (!id.is_string()) malformed(item);
            p.ids.push_back(QString::fromStdString(id.get<std::string>()));
        }
        const auto name = textOf(item, "platform");
        const auto at = std::find_if(platformNames.begin(), platformNames.end(),
                                     [&](const char* n) { return name == QLatin1String(n); });
        if (at == platformNames.end()) malformed(item);
        p.platform = static_cast<SourceAppPlatformType>(at - platformNames.begin());
        return p;
    });
}

SourceApp SourceApp::fromRow(const kit::SqlRow& row, const QString& prefix) { return readSourceApp(RowReader(row, prefix)); }
SourceApp SourceApp::fromJson(const kit::Json& json) { return readSourceApp(JsonReader(json)); }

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

const std::tuple sourceAppFields{QUILLANE_ROW_FIELD(SourceApp, id),
                                   QUILLANE_ROW_FIELD(SourceApp, appIcons),
                                   QUILLANE_ROW_FIELD(SourceApp, names),
                                   QUILLANE_ROW_FIELD(SourceApp, platforms),
                                   QUILLANE_ROW_FIELD(SourceApp, checksum)};
QUILLANE_ROW_VALUE_BEHAVIOUR(SourceApp, sourceAppFields)

}  // namespace quillane
