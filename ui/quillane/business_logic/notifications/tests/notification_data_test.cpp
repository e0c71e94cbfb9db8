// The notification values' JSON and printed forms, and the payload handed to the desktop.
#include "ui/quillane/business_logic/notifications/notification_data.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Pins the exact text as well as the round trip, so a renamed key, a changed key order or a
// different time format fails here even if toJson and fromJson still agree with each other.
TEST(NotificationDataTest, RoundTripsThroughJson) {
    // The last argument is milliseconds: 250 must come out as ".250Z" and survive the way back.
    const ScheduleNotificationData scheduled{QStringLiteral("Call"), QStringLiteral("Bob"), zyn::UtcDateTime(2030, 5, 6, 9, 0, 0, 250),
                                             NotificationPayload{QStringLiteral("/tasks/1")}};
    EXPECT_EQ(kit::dumpJsonText(scheduled.toJson()),
              QStringLiteral(R"({"title":"Call","body":"Bob","notifyAt":"2030-05-06T09:00:00.250Z","payload":{"path":"/tasks/1"}})"));
    EXPECT_EQ(ScheduleNotificationData::fromJson(scheduled.toJson()), scheduled);
    // A missing payload is written as an explicit null, not left out, and reads back as nullopt.
    const ShowNotificationData shown{QStringLiteral("T"), QStringLiteral("B"), std::nullopt};
    EXPECT_EQ(kit::dumpJsonText(shown.toJson()), QStringLiteral(R"({"title":"T","body":"B","payload":null})"));
    EXPECT_EQ(ShowNotificationData::fromJson(shown.toJson()), shown);
    // The printed form labels the payload "action", unlike the JSON key "payload".
    EXPECT_EQ(ShowNotificationData({QStringLiteral("T"), QStringLiteral("B"), NotificationPayload{QStringLiteral("/x")}}).toString(),
              QStringLiteral("ShowNotificationData{title: T, body: B, action: NotificationPayload{path: /x}}"));
    // The desktop gets the payload as JSON text. pathOfPlatformPayload undoes this when a
    // notification is opened, and no payload stays nullopt rather than becoming the text "null".
    EXPECT_EQ(platformPayloadOf(NotificationPayload{QStringLiteral("/tasks/1")}), QStringLiteral(R"({"path":"/tasks/1"})"));
    EXPECT_EQ(platformPayloadOf(std::nullopt), std::nullopt);
    EXPECT_EQ(pathOfPlatformPayload(QStringLiteral(R"({"path":"/tasks/1"})")), QStringLiteral("/tasks/1"));
}

TEST(NotificationDataTest, RefusesMalformedJson) {
    // Each text breaks one field and keeps the others valid: a numeric title, a date without a
    // time, a word for a time, a payload that is no object, and a numeric path.
    const std::vector<const char*> cases{
        R"({"title":1,"body":"b","notifyAt":"2030-01-01T00:00:00Z","payload":null})",
        R"({"title":"t","body":"b","notifyAt":"2030-01-01","payload":null})",
        R"({"title":"t","body":"b","notifyAt":"soon","payload":null})",
        R"({"title":"t","body":"b","notifyAt":"2030-01-01T00:00:00Z","payload":"x"})",
        R"({"title":"t","body":"b","notifyAt":"2030-01-01T00:00:00Z","payload":{"path":3}})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ScheduleNotificationData::fromJson(kit::parseJson(QString::fromUtf8(text))), kit::FormatException);
    }
    // Text that is no JSON at all and JSON with a null path must surface as the same exception
    // type, so a caller needs one handler.
    EXPECT_THROW(pathOfPlatformPayload(QStringLiteral("not json")), kit::FormatException);
    EXPECT_THROW(pathOfPlatformPayload(QStringLiteral(R"({"path":null})")), kit::FormatException);
}

}  // namespace
}  // namespace quillane
