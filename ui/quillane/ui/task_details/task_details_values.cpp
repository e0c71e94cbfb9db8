/*
 * Stateless helpers that turn task, user, label and message values into what a task's details
 * show. Access goes through two stages: taskAccessLines() sorts accessors into teams, users and a
 * count of unknown ones, and taskAccessText() picks a sentence from those counts. The two searches
 * order their candidates first and filter afterwards, so a query never changes the relative order.
 * Messages are grouped by the local day that localDateTimeOf() gives, and chatDayText() words such
 * a day as a header.
 */
#include "ui/quillane/ui/task_details/task_details_values.h"

#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/utils/fuzzy_value.h"
#include "ui/quillane/utils/quillane_date_format.h"

#include <QLocale>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace quillane {

TaskDetailsAutofocus taskDetailsAutofocusNamed(const std::optional<QString>& name) {
    // An empty optional compares unequal to both names, so a missing name falls through to root
    // without a check of its own.
    if (name == QStringLiteral("none")) return TaskDetailsAutofocus::none;
    if (name == QStringLiteral("message")) return TaskDetailsAutofocus::message;
    return TaskDetailsAutofocus::root;
}

TaskAccessLines taskAccessLines(const std::optional<std::vector<TaskAccess>>& access, const QHash<QString, User>& users,
                                const QHash<QString, QString>& teamNames, const QString& currentUserId) {
    TaskAccessLines lines;
    // An access list that is absent gives the same result as an empty one: no names and a count of
    // zero.
    if (!access) return lines;
    for (const TaskAccess& accessor : *access) {
        if (accessor.accessorType == TaskAccessorType::team) {
            const auto team = teamNames.constFind(accessor.accessorId);
            if (team == teamNames.cend())
                ++lines.unknownAccessors;
            else
                lines.teamsWithAccess << *team;
            continue;
        }
        // Skipped before the lookup, so the signed-in user is neither named nor counted as
        // unknown. With a known team Design, the signed-in user, a known Anna and one stranger,
        // the result is one team, one user and one unknown.
        if (accessor.accessorId == currentUserId) continue;
        const auto user = users.constFind(accessor.accessorId);
        // A user this device knows without a name yet (a shared task's other user before the
        // directory has named them) is counted, not named: the line never reads " has access".
        if (user == users.cend() || user->firstName.trimmed().isEmpty())
            ++lines.unknownAccessors;
        else
            lines.usersWithAccess << user->firstName;
    }
    return lines;
}

QString taskAccessText(const TaskAccessLines& lines) {
    const AppLocalizations& l10n = AppLocalizations::current();
    const QStringList known = lines.teamsWithAccess + lines.usersWithAccess;
    // Three names are enough to choose the sentence; the full list is still needed below for its
    // size.
    const QStringList first = known.mid(0, 3);
    const int unknown = lines.unknownAccessors;
    switch (first.size()) {
    case 0:
        return l10n.taskDetailsAccess0(unknown);
    case 1:
        // The team wording is kept for a single team with nobody else. A lone user, or a team plus
        // unknown accessors, takes the general form with the count.
        if (!lines.usersWithAccess.isEmpty() || unknown > 0) return l10n.taskDetailsAccess1(first[0], unknown);
        return l10n.taskDetailsAccess1Team(first[0]);
    case 2:
        return l10n.taskDetailsAccess2(first[0], first[1], unknown);
    default:
        // A third name is shown only when it completes the list. With three known and one unknown,
        // two are named and 3 + 1 - 2 = 2 are counted as others.
        if (known.size() == 3 && unknown == 0) return l10n.taskDetailsAccess3(first[0], first[1], first[2]);
        return l10n.taskDetailsAccess2(first[0], first[1], int(known.size()) + unknown - 2);
    }
}

std::optional<QString> taskAuthorFirstName(const QString& authorId, const QHash<QString, User>& users) {
    const auto user = users.constFind(authorId);
    if (user == users.cend()) return std::nullopt;
    // A known user without a first name yields an empty string, not nullopt, so callers have to
    // tell the two apart.
    return user->firstName;
}

QString taskAgeText(const DateTime& createdAt) {
    const AppLocalizations& t = AppLocalizations::current();
    // The timestamp is a variant, so it is brought to UTC first and the formatter deals with one
    // type only.
    const zyn::UtcDateTime at = std::visit(
        [](const auto& value) -> zyn::UtcDateTime {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, zyn::UtcDateTime>)
                return value;
            else
                return value.toUtcDateTime();
        },
        createdAt);
    return QuillaneDateFormat::formatTimestamp(
        at, [&t](int hours) { return t.messageTimeInHours(hours); }, [&t](int minutes) { return t.messageTimeInMinutes(minutes); },
        [&t] { return t.messageTimeNow(); }, {}, [&t](int days) { return t.messageTimeInDays(days); });
}

std::vector<User> searchTaskDetailsUsers(const std::vector<User>& users, const QString& currentUserId, const QString& query) {
    std::vector<User> others;
    std::optional<User> me;
    for (const User& user : users) {
        if (user.id == currentUserId)
            me = user;
        else
            others.push_back(user);
    }
    // The stable sort keeps users with equal display names in the order they were given.
    std::stable_sort(others.begin(), others.end(), [](const User& a, const User& b) { return displayName(a) < displayName(b); });
    std::vector<User> ordered;
    if (me) ordered.push_back(*me);
    ordered.insert(ordered.end(), others.begin(), others.end());
    if (query.isEmpty()) return ordered;
    std::vector<User> found;
    // The signed-in user is filtered like the rest: first in the list when the name matches,
    // absent when it doesn't.
    for (const User& user : ordered)
        if (FuzzyValue(displayName(user)).matchesStart(query)) found.push_back(user);
    return found;
}

QStringList searchTaskDetailsLabels(const QSet<QString>& labels, const QString& query) {
    QStringList sorted(labels.cbegin(), labels.cend());
    // A QSet has no dependable iteration order, so sorting keeps the offered list the same from
    // call to call. The comparison is by character code, which puts "Zoo" before "apple".
    std::sort(sorted.begin(), sorted.end());
    if (query.isEmpty()) return sorted;
    QStringList found;
    for (const QString& label : sorted)
        if (FuzzyValue(label).matchesStart(query)) found << label;
    return found;
}

std::vector<ChatDay> chatMessagesByDay(const std::vector<ChatMessage>& messages) {
    std::vector<ChatDay> days;
    for (const ChatMessage& message : messages) {
        // The day the local clock shows, as the bubble's time does: a message written late in
        // the evening in a zone behind UTC belongs to that evening's day.
        const QDate day = localDateTimeOf(message.createdAt).date();
        // Looks through all days, not just the last, so messages may arrive in any order. Days 30,
        // 29, 30 end up as the 29th with one message and the 30th with two, in their delivered
        // order.
        auto found = std::find_if(days.begin(), days.end(), [&](const ChatDay& d) { return d.day == day; });
        if (found == days.end()) {
            days.push_back(ChatDay{day, {}});
            // push_back may move the vector's storage, so the iterator is taken afresh.
            found = days.end() - 1;
        }
        found->messages.push_back(message);
    }
    std::stable_sort(days.begin(), days.end(), [](const ChatDay& a, const ChatDay& b) { return a.day < b.day; });
    return days;
}

// The locale is fixed to English, so the header doesn't follow the system language.
QString chatDayText(const QDate& day) { return QLocale(QLocale::English).toString(day, QStringLiteral("dddd, MMMM d")); }

QDateTime localDateTimeOf(const DateTime& value) {
    const std::int64_t micros = std::visit([](const auto& at) { return at.microsecondsSinceEpoch(); }, value);
    // Qt counts in milliseconds here, so the division drops the rest: 1999 microseconds become 1
    // ms.
    return QDateTime::fromMSecsSinceEpoch(micros / 1000).toLocalTime();
}

}  // namespace quillane
