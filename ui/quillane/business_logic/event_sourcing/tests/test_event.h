/*
 * Supplies the plain value the sync tests pass around: the engine reads it through its accessors,
 * and the send job stores and revives it as JSON. Writing and reading must stay in step, or a
 * revived job no longer equals the one stored.
 */
#pragma once

#include "kit/json/json.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <optional>

namespace quillane::testing {

// A small event union for the sync core's tests: an item with a title, or the server's note of
// a new sequence id.
struct TestEvent {
    QString uuid;
    // Empty for changes the tests make locally, set on those that come from the server.
    std::optional<std::int64_t> seq;
    std::optional<QString> actorId;
    std::optional<zyn::UtcDateTime> at;
    QString title;
    bool sequenceIdOnly = false;

    QString id() const { return uuid; }
    std::optional<std::int64_t> sequenceId() const { return seq; }
    std::optional<zyn::UtcDateTime> timestamp() const { return at; }
    static QString baseName() { return QStringLiteral("TestEvent"); }

    kit::Json toJson() const {
        kit::Json json = kit::Json::object();
        json["id"] = uuid;
        json["sequenceId"] = seq;
        json["actorId"] = actorId;
        json["timestamp"] = at ? kit::Json(at->toIso8601String()) : kit::Json();
        // A title set together with sequenceIdOnly is lost here, so such an event would not come
        // back equal.
        if (!sequenceIdOnly) json["title"] = title;
        json["runtimeType"] = sequenceIdOnly ? "sequenceIdUpdated" : "titleSet";
        return json;
    }
    static TestEvent fromJson(const kit::Json& json) {
        TestEvent e;
        e.uuid = json.at("id").get<QString>();
        // A missing key and a null, which toJson() writes for an empty value, both read as empty.
        if (json.contains("sequenceId") && !json["sequenceId"].is_null()) e.seq = json["sequenceId"].get<std::int64_t>();
        if (json.contains("actorId") && !json["actorId"].is_null()) e.actorId = json["actorId"].get<QString>();
        if (json.contains("timestamp") && !json["timestamp"].is_null()) {
            e.at = zyn::UtcDateTime::fromIso8601String(json["timestamp"].get<QString>());
        }
        e.sequenceIdOnly = json.at("runtimeType") == "sequenceIdUpdated";
        if (!e.sequenceIdOnly) e.title = json.at("title").get<QString>();
        return e;
    }
    QString toString() const { return kit::dumpJsonText(toJson()); }
    friend bool operator==(const TestEvent&, const TestEvent&) = default;
};

// Actor and time are fixed, so two calls with the same arguments give equal events.
inline TestEvent titled(QString uuid, std::optional<std::int64_t> seq, QString title) {
    return TestEvent{std::move(uuid), seq, QStringLiteral("actor"), zyn::UtcDateTime(2026, 1, 2, 3, 4, 5), std::move(title)};
}

}  // namespace quillane::testing
