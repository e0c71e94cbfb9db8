/*
 * Carries one value per task id and converts the whole set to and from JSON or text, leaving the
 * form of each single value to a function the caller passes in.
 */
#pragma once

#include "kit/async/exception.h"
#include "kit/json/json_append.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>

namespace quillane {

// Results keyed by task id. Its JSON form is the bare map {"<task id>": <value>, ...}.
template <class T>
struct BulkTaskData {
    // Sorted by id, so the JSON entries are appended and the text is listed in id order, whatever
    // the order of insertion.
    std::map<QString, T> dataByTaskId;

    kit::Json toJson(const std::function<kit::Json(const T&)>& convert) const {
        kit::Json map = kit::Json::object();
        kit::reserveKeys(map, dataByTaskId.size());
        for (const auto& [id, value] : dataByTaskId) kit::appendNewKey(map, id.toStdString(), convert(value));
        return map;
    }
    static BulkTaskData fromJson(const kit::Json& json, const std::function<T(const kit::Json&)>& convert) {
        // An array, a string or null is refused instead of being read as an empty set; an empty
        // object gives an empty map.
        if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected a map of task data"), kit::dumpJsonText(json));
        BulkTaskData data;
        for (const auto& [id, value] : json.items()) data.dataByTaskId.emplace(QString::fromStdString(id), convert(value));
        return data;
    }
    // "BulkTaskData{dataByTaskId: {a: 1, b: 2}}"
    QString toString(const std::function<QString(const T&)>& text) const {
        QStringList entries;
        for (const auto& [id, value] : dataByTaskId) entries << id + QStringLiteral(": ") + text(value);
        return QStringLiteral("BulkTaskData{dataByTaskId: {") + entries.join(QStringLiteral(", ")) + QStringLiteral("}}");
    }
    friend bool operator==(const BulkTaskData&, const BulkTaskData&) = default;
};

}  // namespace quillane
