/*
 * Converts the two structured values of a task, its repetition and its external source, to JSON
 * and back. A repetition carries its kind in "runtimeType", which the reader checks before it asks
 * for the fields of that kind. Input of the wrong shape throws kit::StateError, while the optional
 * texts of an external source may be missing.
 */
#include "ui/quillane/database/task_values.h"

#include "kit/async/exception.h"

namespace quillane {

namespace {

// A missing key, a null and a text such as "3" all throw. A fraction is cut toward zero: 2.9 gives
// 2 and -2.9 gives -2.
std::int64_t number(const kit::Json& json, const char* key) {
    if (!json.contains(key) || !json[key].is_number()) {
        throw kit::StateError(QStringLiteral("Expected a number under \"%1\"").arg(QLatin1String(key)));
    }
    // Any JSON number, truncated to an integer.
    return json[key].is_number_float() ? static_cast<std::int64_t>(json[key].get<double>()) : json[key].get<std::int64_t>();
}

// A missing key and a null both mean no value, but any other type than text throws. An empty text
// is still a value.
std::optional<QString> optionalText(const kit::Json& json, const char* key) {
    if (!json.contains(key) || json[key].is_null()) return std::nullopt;
    if (!json[key].is_string()) throw kit::StateError(QStringLiteral("Expected a text under \"%1\"").arg(QLatin1String(key)));
    return QString::fromStdString(json[key].get<std::string>());
}

}  // namespace

// std::visit needs an overload for each alternative, so a kind added to TaskRepetition does not
// compile until it is written here. The reader below gets no such check and needs its own branch.
kit::Json taskRepetitionToJson(const TaskRepetition& value) {
    struct Visitor {
        kit::Json operator()(const DailyRepetition& r) const { return {{"every", r.every}, {"runtimeType", "daily"}}; }
        kit::Json operator()(const WeeklyRepetition& r) const {
            return {{"every", r.every}, {"dayOfWeek", r.dayOfWeek}, {"runtimeType", "weekly"}};
        }
        kit::Json operator()(const MonthlyRepetition& r) const {
            return {{"every", r.every}, {"day", r.day}, {"runtimeType", "monthly"}};
        }
        kit::Json operator()(const DaysOfWeekRepetition& r) const {
            return {{"daysOfWeek", r.daysOfWeek}, {"runtimeType", "daysOfWeek"}};
        }
    };
    return std::visit(Visitor{}, value);
}

TaskRepetition taskRepetitionFromJson(const kit::Json& json) {
    // Stands when the JSON is no object or has no "runtimeType", so the error at the end then
    // names the type "null". A kind that is not text is shown as its JSON: 5 fails as "5".
    std::string type = "null";
    if (json.is_object() && json.contains("runtimeType")) {
        type = json["runtimeType"].is_string() ? json["runtimeType"].get<std::string>() : kit::dumpJson(json["runtimeType"]);
    }
    if (type == "daily") return DailyRepetition{number(json, "every")};
    if (type == "weekly") return WeeklyRepetition{number(json, "every"), number(json, "dayOfWeek")};
    if (type == "monthly") return MonthlyRepetition{number(json, "every"), number(json, "day")};
    if (type == "daysOfWeek") {
        DaysOfWeekRepetition r;
        if (!json.contains("daysOfWeek") || !json["daysOfWeek"].is_array()) throw kit::StateError(QStringLiteral("Expected daysOfWeek"));
        // Order and duplicates are kept: [1, 1, 3.7] gives 1, 1, 3. An empty array gives an empty
        // list, and one entry that is no number fails the whole value.
        for (const auto& d : json["daysOfWeek"]) {
            if (!d.is_number()) throw kit::StateError(QStringLiteral("Expected a number in daysOfWeek"));
            r.daysOfWeek.push_back(d.is_number_float() ? static_cast<std::int64_t>(d.get<double>()) : d.get<std::int64_t>());
        }
        return r;
    }
    throw kit::StateError(QStringLiteral("Invalid union type \"%1\"!").arg(QString::fromStdString(type)));
}

kit::Json externalSourceToJson(const ExternalSource& value) {
    return {{"sourceAppId", value.sourceAppId}, {"title", value.title}, {"url", value.url}, {"userId", value.userId}};
}

ExternalSource externalSourceFromJson(const kit::Json& json) {
    // The one required field; JSON that is no object fails with the same message. {"sourceAppId":
    // "app", "title": null} is enough and leaves title, url and userId empty.
    if (!json.is_object() || !json.contains("sourceAppId") || !json["sourceAppId"].is_string()) {
        throw kit::StateError(QStringLiteral("Expected a text under \"sourceAppId\""));
    }
    return {QString::fromStdString(json["sourceAppId"].get<std::string>()), optionalText(json, "title"),
            optionalText(json, "url"), optionalText(json, "userId")};
}

}  // namespace quillane
