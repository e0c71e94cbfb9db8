#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

class DIContainer;

// The probe's commands of the signed-in session, each through the window's use cases and
// services as its sign-in screen, settings and developer window reach them:
//   {"method": "sendSignInLink", "email": "..."} -> "failure": the failure's type name, or null
//     once the link was sent
//   {"method": "setLoginLink", "link": "..."}: kept as an incoming link is, until the sign-in
//   {"method": "logout"}: signs out as the settings' sign-out does
//   {"method": "setFeatureFlag", "key": "...", "value": true}: set by hand, as the developer
//     window does
//   {"method": "scheduleReminder", "taskId": "..."} -> "notificationId", "notifyAt": the task's
//     reminder scheduled at its due's normalised reminder time, opening "/tasks/<id>"
//   {"method": "scheduleNotification", "data": {<ScheduleNotificationData JSON>}} -> "notificationId"
//   {"method": "watchNotificationLinks"}: every path of an opened notification is printed as
//     {"notificationLink": "<path>"}
ProbeCommands sessionProbeCommands(DIContainer& container);

}  // namespace quillane
