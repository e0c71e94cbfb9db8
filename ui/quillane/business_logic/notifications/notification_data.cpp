/*
 * Converts notification data to JSON and back, and to one-line readable text. The fromJson
 * functions share textAt and payloadAt, which throw FormatException on a mistyped value or a
 * missing required text, so no half-filled value is returned. A payload also travels alone as JSON
 * text: platformPayloadOf writes it and pathOfPlatformPayload reads the path back out.
 */
#include "ui/quillane/business_logic/notifications/notification_data.h"

#include "kit/async/exception.h"

namespace quillane {

namespace {

QString textAt(const kit::Json& json, const char* key) {
    // JSON that is not a map, such as a list, ends in the same error as a missing key. An empty
    // text passes.
    const auto found = json.is_object() ? json.find(key) : json.end();
    if (!json.is_object() || found == json.end() || !found->is_string())
        throw kit::FormatException(QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key)), kit::dumpJsonText(json));
    return found->get<QString>();
}

std::optional<NotificationPayload> payloadAt(const kit::Json& json) {
    const auto found = json.find("payload");
    if (found == json.end() || found->is_null()) return std::nullopt;
    if (!found->is_object()) throw kit::FormatException(QStringLiteral("\"payload\" must be a map or null"), kit::dumpJsonText(json));
    return NotificationPayload::fromJson(*found);
}

// No payload is written as null under its key; payloadAt reads null and a missing key alike as
// none.
kit::Json payloadJson(const std::optional<NotificationPayload>& payload) { return payload ? payload->toJson() : kit::Json(); }

QString payloadText(const std::optional<NotificationPayload>& payload) {
    return payload ? payload->toString() : QStringLiteral("null");
}

}  // namespace

kit::Json NotificationPayload::toJson() const { return kit::Json{{"path", path}}; }

NotificationPayload NotificationPayload::fromJson(const kit::Json& json) { return {textAt(json, "path")}; }

QString NotificationPayload::toString() const { return QStringLiteral("NotificationPayload{path: %1}").arg(path); }

kit::Json ShowNotificationData::toJson() const {
    return kit::Json{{"title", title}, {"body", body}, {"payload", payloadJson(payload)}};
}

ShowNotificationData ShowNotificationData::fromJson(const kit::Json& json) {
    // Braced elements are evaluated left to right, so with both texts missing the error names
    // "title".
    return {textAt(json, "title"), textAt(json, "body"), payloadAt(json)};
}

QString ShowNotificationData::toString() const {
    return QStringLiteral("ShowNotificationData{title: %1, body: %2, action: %3}").arg(title, body, payloadText(payload));
}

kit::Json ScheduleNotificationData::toJson() const {
    return kit::Json{{"title", title}, {"body", body}, {"notifyAt", notifyAt.toIso8601String()}, {"payload", payloadJson(payload)}};
}

ScheduleNotificationData ScheduleNotificationData::fromJson(const kit::Json& json) {
    const QString title = textAt(json, "title");
    const QString body = textAt(json, "body");
    const QString notifyAt = textAt(json, "notifyAt");
    std::optional<zyn::UtcDateTime> at;
    try {
        // A malformed date raises ArgumentError here; it is rethrown as FormatException so that
        // callers meet one error type for bad input, with the date text as its source.
        at = zyn::UtcDateTime::fromIso8601String(notifyAt);
    } catch (const kit::ArgumentError& error) {
        throw kit::FormatException(error.message(), notifyAt);
    }
    return {title, body, *at, payloadAt(json)};
}

QString ScheduleNotificationData::toString() const {
    return QStringLiteral("ScheduleNotificationData{title: %1, body: %2, notifyAt: %3, payload: %4}")
        .arg(title, body, notifyAt.toString(), payloadText(payload));
}

std::optional<QString> platformPayloadOf(const std::optional<NotificationPayload>& payload) {
    if (!payload) return std::nullopt;
    return kit::dumpJsonText(payload->toJson());
}

QString pathOfPlatformPayload(const QString& payload) {
    kit::Json json;
    try {
        json = kit::parseJson(payload);
    } catch (const kit::FormatException&) {
        throw kit::FormatException(QStringLiteral("The notification payload is not JSON"), payload);
    }
    // Text such as [1] parses but is no map, so it fails here; {"path": "/tasks/7"} gives
    // /tasks/7.
    return textAt(json, "path");
}

}  // namespace quillane
