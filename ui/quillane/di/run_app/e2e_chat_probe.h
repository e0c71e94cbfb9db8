#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

class DIContainer;

// The probe's task conversation commands, through the window's message use cases:
//   {"method": "sendMessage", "taskId": "...", "text": "...", "messageId": "..." (optional),
//    "mentionedIds": ["..."] (optional)}
//   {"method": "deleteMessage", "taskId": "...", "messageId": "..."}
//   {"method": "markAllMessagesRead", "taskId": "..."}
//   {"method": "watchMessages", "taskId": "..."}: then a line {"chat": <task id>, "messages":
//    [{"id", "message", "displayName", "authorId", "isAuthorCurrentUser", "read", "attachmentId"}]}
//    for each list the conversation shows, or {"chat": <task id>, "error": "..."}
//   {"method": "watchUnreadCounts", "taskIds": ["..."]}: then a line {"unread": {<task id>:
//    <count>, ...}} for each change
ProbeCommands chatProbeCommands(DIContainer& container);

}  // namespace quillane
