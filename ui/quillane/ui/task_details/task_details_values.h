#pragma once

// What the task details page shows of who made a task and who can reach it, and the people and
// labels its title field offers for "@" and "#" tokens: plain functions of the watched values.
#include "ui/quillane/business_logic/messages/chat_message.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/database/column_converters.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillane {

// What takes the keyboard when the details open: nothing (the feed opening a task), the page
// itself, or the message input once the conversation has scrolled to its newest message.
enum class TaskDetailsAutofocus { none, root, message };

// The mode of the route's "autofocus" name; a missing or unknown name is `root`.
TaskDetailsAutofocus taskDetailsAutofocusNamed(const std::optional<QString>& name);

// Who has access, as the access line names them.
struct TaskAccessLines {
    // First names of the users with individual access, the signed-in user left out, in access order.
    QStringList usersWithAccess;
    // Names of the teams with access, in access order.
    QStringList teamsWithAccess;
    // Individual accessors neither signed in nor known, plus teams not known.
    int unknownAccessors = 0;

    bool operator==(const TaskAccessLines&) const = default;
};

// An absent access list (not loaded yet) names nobody.
TaskAccessLines taskAccessLines(const std::optional<std::vector<TaskAccess>>& access, const QHash<QString, User>& users,
                                const QHash<QString, QString>& teamNames, const QString& currentUserId);

// The access line: team names first, then user names, at most three named, the rest counted
// ("Everyone in Design has access to this task", "Anna, Ben, and 2 others have access to this
// task"); empty when nobody else has access.
QString taskAccessText(const TaskAccessLines& lines);

// The author's first name, when the author is a known user.
std::optional<QString> taskAuthorFirstName(const QString& authorId, const QHash<QString, User>& users);

// How long ago the task was made, by the clock: "Now", "<n> min ago", "<n>h ago", "1 day ago",
// "<n> days ago" (whole units).
QString taskAgeText(const DateTime& createdAt);

// Users for an "@" token: the signed-in user first (when known), then the others by display name;
// a non-empty query keeps those whose display name starts with it (accents and case folded).
std::vector<User> searchTaskDetailsUsers(const std::vector<User>& users, const QString& currentUserId, const QString& query);

// Labels for a "#" token: sorted; a non-empty query keeps those starting with it (folded).
QStringList searchTaskDetailsLabels(const QSet<QString>& labels, const QString& query);

// One day of a task's conversation: the local day of `createdAt` (the day the bubbles' local times
// belong to) and its messages in the delivered order.
struct ChatDay {
    QDate day;
    std::vector<ChatMessage> messages;
};

// The conversation by day, the oldest day first.
std::vector<ChatDay> chatMessagesByDay(const std::vector<ChatMessage>& messages);

// A day's header: "Tuesday, December 29".
QString chatDayText(const QDate& day);

// The moment as the local clock shows it.
QDateTime localDateTimeOf(const DateTime& value);

}  // namespace quillane
