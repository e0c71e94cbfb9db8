/*
 * Gives the small task values their text, hash, JSON and SQL forms. The write and read sides
 * mirror each other: fromJson and fromSql take back what toJson and toSql produce, and they throw
 * on a form they do not know instead of filling in a default. An absent external source travels as
 * SQL NULL. TitleSet stands apart as an ordered list that refuses duplicates.
 */
#include "ui/quillane/business_logic/tasks/models/task_values.h"

#include "kit/async/exception.h"
#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_fields.h"

#include <QHashFunctions>

namespace quillane {

namespace {

QString orNull(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }

}  // namespace

QString listText(const QStringList& items) { return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'); }

QString externalSourceToString(const ExternalSource& value) {
    // The four texts go in with one arg() call, so a title that itself contains %3 is not filled
    // in as a marker.
    return QStringLiteral("ExternalSource(sourceAppId: %1, title: %2, url: %3, userId: %4)")
        .arg(value.sourceAppId, orNull(value.title), orNull(value.url), orNull(value.userId));
}

// Presence is hashed beside each optional text, so an absent title and an empty one give different
// input although value_or turns both into an empty string.
std::size_t externalSourceHash(const ExternalSource& value) {
    return qHashMulti(0, value.sourceAppId, value.title.value_or(QString()), value.title.has_value(),
                      value.url.value_or(QString()), value.url.has_value(), value.userId.value_or(QString()),
                      value.userId.has_value());
}

kit::SqlValue ExternalSourceConverter::toSql(const std::optional<ExternalSource>& value) {
    if (!value) return kit::sqlNull();
    return kit::dumpJsonText(externalSourceToJson(*value));
}

std::optional<ExternalSource> ExternalSourceConverter::fromSql(const kit::SqlValue& value) {
    if (kit::isSqlNull(value)) return std::nullopt;
    const auto* text = std::get_if<QString>(&value);
    if (!text) throw kit::FormatException(QStringLiteral("An external source column holds no text"), kit::describeSqlValue(value));
    const kit::Json json = kit::parseJson(*text);
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("An external source is not a JSON map"), *text);
    return externalSourceFromJson(json);
}

QString taskAccessorTypeToString(TaskAccessorType type) { return QStringLiteral("TaskAccessorType.") + taskAccessorTypeName(type); }

// Compares the name, letter case included, with taskAccessorTypeName of each listed type, which
// undoes toSql. A type added to the enum must be added to this list as well to be readable.
TaskAccessorType TaskAccessorTypeConverter::fromSql(const QString& name) {
    for (auto type : {TaskAccessorType::individual, TaskAccessorType::team}) {
        if (taskAccessorTypeName(type) == name) return type;
    }
    throw kit::ArgumentError(name, QStringLiteral("name"), QStringLiteral("No enum value with that name"));
}

kit::Json TaskAccess::toJson() const {
    return kit::Json{{"taskId", taskId}, {"accessorId", accessorId}, {"accessorType", taskAccessorTypeName(accessorType)},
                     {"refCount", refCount}};
}

TaskAccess TaskAccess::fromJson(const kit::Json& json) {
    constexpr std::string_view kClass = "TaskAccess";
    TaskAccess access;
    access.taskId = kit::readField<QString>(json, "taskId", kClass);
    access.accessorId = kit::readField<QString>(json, "accessorId", kClass);
    access.accessorType = TaskAccessorTypeConverter::fromSql(kit::readField<QString>(json, "accessorType", kClass));
    // A missing count becomes a null value, which then fails the number check just as a text
    // would.
    const auto& count = json.contains("refCount") ? json["refCount"] : kit::Json();
    if (!count.is_number()) {
        throw kit::CheckedFromJsonException(QStringLiteral("TaskAccess"), QStringLiteral("refCount"), QStringLiteral("Expected a number"));
    }
    // JSON may carry the count as 2.0, which reads as 2; a fraction is cut off, so 2.7 also gives
    // 2.
    access.refCount = count.is_number_float() ? std::int64_t(count.get<double>()) : count.get<std::int64_t>();
    return access;
}

QString TaskAccess::toString() const {
    return QStringLiteral("TaskAccess{taskId: %1, accessorType: %2, accessorId: %3, refCount: %4}")
        .arg(taskId, taskAccessorTypeToString(accessorType), accessorId)
        .arg(refCount);
}

std::size_t TaskAccess::hash() const { return qHashMulti(0, taskId, accessorId, int(accessorType), qint64(refCount)); }

kit::Json CascadeOptions::toJson() const {
    // Made an array up front so that an empty list is written as [], which fromJson accepts, and
    // not as null, which it rejects.
    kit::Json ids = kit::Json::array();
    for (const auto& id : excludedUuids) ids.push_back(id);
    return kit::Json{{"excludedUuids", std::move(ids)}};
}

CascadeOptions CascadeOptions::fromJson(const kit::Json& json) {
    // JSON that is no object, or an object without the key, ends as null here and so as "Expected
    // a list".
    const auto& ids = json.is_object() && json.contains("excludedUuids") ? json["excludedUuids"] : kit::Json();
    if (!ids.is_array()) {
        throw kit::CheckedFromJsonException(QStringLiteral("CascadeOptions"), QStringLiteral("excludedUuids"), QStringLiteral("Expected a list"));
    }
    CascadeOptions options;
    for (const auto& id : ids) {
        if (!id.is_string()) {
            throw kit::CheckedFromJsonException(QStringLiteral("CascadeOptions"), QStringLiteral("excludedUuids"),
                                                QStringLiteral("Expected a list of texts"));
        }
        options.excludedUuids << QString::fromStdString(id.get<std::string>());
    }
    return options;
}

QString CascadeOptions::toString() const { return QStringLiteral("CascadeOptions(excludedUuids: %1)").arg(listText(excludedUuids)); }

std::size_t CascadeOptions::hash() const { return qHashMulti(0, QStringLiteral("CascadeOptions"), excludedUuids); }

TitleSet::TitleSet(std::initializer_list<QString> titles) {
    for (const auto& title : titles) insert(title);
}

// A linear search that respects letter case. The constructor comes through here too, so {a, b, a}
// keeps a, b. Order is part of the set's equality: the same titles added in another order make a
// different set.
bool TitleSet::insert(const QString& title) {
    if (titles_.contains(title)) return false;
    titles_ << title;
    return true;
}

}  // namespace quillane
