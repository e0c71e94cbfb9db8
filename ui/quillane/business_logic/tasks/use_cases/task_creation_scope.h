#pragma once

#include <QString>

namespace quillane {

// Where a task was created. Its scope text travels in the created event to the backend, so the
// texts never change once sent: they are the values' names.
enum class TaskCreationScope { inbox, today, document, task, quickCommandButton, quickCommandShortcut, sharedContent, talk };

// "inbox", "quickCommandButton", ...
QString taskCreationScopeText(TaskCreationScope scope);
// "TaskCreationScope.inbox"
QString toString(TaskCreationScope scope);

}  // namespace quillane
