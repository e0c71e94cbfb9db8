#pragma once

#include "kit/json/json.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <optional>

namespace quillane {

// Where opening a notification leads: an in-app route such as "/tasks/<id>".
struct NotificationPayload {
    QString path;

    friend bool operator==(const NotificationPayload&, const NotificationPayload&) = default;
    kit::Json toJson() const;  // {"path": ...}
    // Fails with FormatException unless "path" is text.
    static NotificationPayload fromJson(const kit::Json& json);
    QString toString() const;  // "NotificationPayload{path: <path>}"
};

// A notification shown at once.
struct ShowNotificationData {
    QString title;
    QString body;
    std::optional<NotificationPayload> payload;

    friend bool operator==(const ShowNotificationData&, const ShowNotificationData&) = default;
    kit::Json toJson() const;  // {"title", "body", "payload": payload or null}
    static ShowNotificationData fromJson(const kit::Json& json);
    QString toString() const;  // "ShowNotificationData{title: <t>, body: <b>, action: <payload>}"
};

// A notification delivered once at notifyAt.
struct ScheduleNotificationData {
    QString title;
    QString body;
    zyn::UtcDateTime notifyAt{1970};
    std::optional<NotificationPayload> payload;

    friend bool operator==(const ScheduleNotificationData&, const ScheduleNotificationData&) = default;
    kit::Json toJson() const;  // {"title", "body", "notifyAt": ISO-8601 UTC, "payload"}
    static ScheduleNotificationData fromJson(const kit::Json& json);
    // "ScheduleNotificationData{title: <t>, body: <b>, notifyAt: <n>, payload: <p>}"
    QString toString() const;
};

// The text handed to the system with a notification: the payload's JSON, or none.
std::optional<QString> platformPayloadOf(const std::optional<NotificationPayload>& payload);
// The path of a platform payload; fails with FormatException for one that is not such JSON.
QString pathOfPlatformPayload(const QString& payload);

}  // namespace quillane
