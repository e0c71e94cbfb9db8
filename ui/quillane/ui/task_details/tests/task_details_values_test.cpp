/*
 * Checks the free functions that turn task data into what the details page shows: access lines and
 * their sentence, the author's name, user and label search, the autofocus name, and messages
 * grouped by day. Most tests run a table of cases through one function and print the case's name,
 * query or expected text on failure. The message test fixes the time zone, since its result
 * depends on it.
 */
#include "ui/quillane/ui/task_details/task_details_values.h"

#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/ui/task_details/tests/task_details_people.h"

#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using testing::person;
using testing::userIds;

TaskAccess individual(const QString& id) { return {"task", id, TaskAccessorType::individual, 1}; }
TaskAccess teamAccess(const QString& id) { return {"task", id, TaskAccessorType::team, 1}; }

// The expected triple reads as user names, team names and the count of the others. The signed-in
// user is neither named nor counted, so a list holding only "me" gives the same empty result as no
// list.
TEST(TaskAccessLinesTest, NamesKnownAccessorsInAccessOrderAndCountsTheOthers) {
    const QHash<QString, User> users{{"me", person("me", "Me")}, {"u1", person("u1", "Anna")}, {"u2", person("u2", "Ben")}, {"nameless", person("nameless", "")}};
    const QHash<QString, QString> teams{{"tm", "Design"}};
    struct Case {
        const char* name;
        std::optional<std::vector<TaskAccess>> access;
        TaskAccessLines expected;
    };
    // In the third case Ben comes before Anna because u2 precedes u1 in the access list, and the
    // team "gone" has no name, which makes the count 1. A known user with an empty name is counted
    // as well, so that no blank appears in the sentence.
    const std::vector<Case> cases{
        {"absent list", std::nullopt, {}},
        {"only me", std::vector{individual("me")}, {}},
        {"me, two users, an unknown team",
         std::vector{individual("u2"), individual("me"), individual("u1"), teamAccess("gone")},
         {{"Ben", "Anna"}, {}, 1}},
        {"a known user without a name yet", std::vector{individual("nameless"), individual("u1")}, {{"Anna"}, {}, 1}},
        {"known team, unknown user",
         std::vector{teamAccess("tm"), individual("stranger")},
         {{}, {"Design"}, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(taskAccessLines(c.access, users, teams, "me"), c.expected) << c.name;
}

TEST(TaskAccessLinesTest, TheAccessLineNamesTeamsFirstAndCountsTheRest) {
    struct Case {
        TaskAccessLines lines;
        QString expected;
    };
    // A single uncounted accessor is spelled out, more are given as a number. Three entries are
    // all shown, but from four on, when two names lead, the rest is folded: Anna, Ben, Cleo and
    // Dan give "2 others", and so do Anna, Ben, Cleo and a count of 1, where Cleo joins the count.
    const std::vector<Case> cases{
        {{}, ""},
        {{{}, {}, 1}, "One team or user has access to this task"},
        {{{}, {}, 3}, "3 teams and users have access to this task"},
        {{{"Anna"}, {}, 0}, "Anna has access to this task"},
        {{{"Anna"}, {}, 1}, "Anna and one other team or user have access to this task"},
        {{{"Anna"}, {}, 4}, "Anna and 4 others have access to this task"},
        {{{}, {"Design"}, 0}, "Everyone in Design has access to this task"},
        {{{}, {"Design"}, 1}, "Design and one other team or user have access to this task"},
        {{{"Anna"}, {"Design"}, 0}, "Design and Anna have access to this task"},
        {{{"Anna", "Ben"}, {}, 1}, "Anna, Ben, and one other team or user has access to this task"},
        {{{"Anna", "Ben", "Cleo"}, {}, 0}, "Anna, Ben, and Cleo have access to this task"},
        {{{"Anna", "Ben", "Cleo", "Dan"}, {}, 0}, "Anna, Ben, and 2 others have access to this task"},
        {{{"Anna", "Ben", "Cleo"}, {}, 1}, "Anna, Ben, and 2 others have access to this task"},
    };
    for (const Case& c : cases) EXPECT_EQ(taskAccessText(c.lines), c.expected) << c.expected.toStdString();
}

TEST(TaskAccessLinesTest, AuthorFirstNameOnlyForAKnownUser) {
    const QHash<QString, User> users{{"u1", person("u1", "Anna", "Berg")}};
    EXPECT_EQ(taskAuthorFirstName("u1", users), QString("Anna"));
    // An unknown id gives no value rather than an empty name, so a caller can tell the two apart.
    EXPECT_EQ(taskAuthorFirstName("u9", users), std::nullopt);
}

TEST(SearchTaskDetailsUsersTest, SignedInUserFirstThenByDisplayNameFilteredByFoldedStart) {
    const std::vector<User> users{person("z", "Zoe"), person("me", "Zack", "Me"), person("a2", "Ánna"), person("a1", "Andrew", "K"),
                                  person("b", "Bob", "Anders")};
    struct Case {
        QString query;
        QStringList expected;
    };
    // Display names compare by UTF-16 code units ("Á" after "Z"); "Ánna" folds to "anna" for
    // the query, and "Bob Anders" does not start with "an".
    const std::vector<Case> cases{
        {"", {"me", "a1", "b", "z", "a2"}},
        {"an", {"a1", "a2"}},
        {"  AN", {"a1", "a2"}},
        {"za", {"me"}},
        {"q", {}},
    };
    // The signed-in user leads only when the query matches: "an" drops "Zack Me" and leaves
    // "Andrew K" and "Ánna". Spaces before the query and its case do not matter, so "  AN" finds
    // the same two.
    for (const Case& c : cases) EXPECT_EQ(userIds(searchTaskDetailsUsers(users, "me", c.query)), c.expected) << c.query.toStdString();
    // Without the signed-in user among the users, the order is by name alone.
    EXPECT_EQ(userIds(searchTaskDetailsUsers(users, "nobody", "")), (QStringList{"a1", "b", "me", "z", "a2"}));
}

TEST(SearchTaskDetailsLabelsTest, SortedAndFilteredByFoldedStart) {
    const QSet<QString> labels{"work", "Home", "école", "errand"};
    // Sorted by code unit, not by language rules: the capital "H" precedes the lower-case letters,
    // and "é" follows "w".
    EXPECT_EQ(searchTaskDetailsLabels(labels, ""), (QStringList{"Home", "errand", "work", "école"}));
    // Folding removes both case and accent, so "E" finds "errand" and "école".
    EXPECT_EQ(searchTaskDetailsLabels(labels, "E"), (QStringList{"errand", "école"}));
    EXPECT_EQ(searchTaskDetailsLabels(labels, "x"), QStringList{});
}

// The match is exact: "Message" with a capital falls back to root, just as no value and an empty
// string do.
TEST(TaskDetailsAutofocusTest, TheRoutesNameOrRootForAMissingOrUnknownOne) {
    EXPECT_EQ(taskDetailsAutofocusNamed(QStringLiteral("none")), TaskDetailsAutofocus::none);
    EXPECT_EQ(taskDetailsAutofocusNamed(QStringLiteral("message")), TaskDetailsAutofocus::message);
    for (const std::optional<QString>& other : {std::optional<QString>(QStringLiteral("root")), std::optional<QString>(),
                                                std::optional<QString>(QStringLiteral("Message")), std::optional<QString>(QString())})
        EXPECT_EQ(taskDetailsAutofocusNamed(other), TaskDetailsAutofocus::root) << other.value_or("(none)").toStdString();
}

// The conversation by day: days oldest first, each day's messages in the delivered order, the day
// the local clock shows (in New York a UTC moment early on the 30th is still the 29th, and late on
// the 29th it is the 29th too), as each bubble's local time reads.
TEST(ChatMessagesByDayTest, DaysOldestFirstEachInTheDeliveredOrderByTheLocalDay) {
    // Pins the local zone for this test; with the machine's own zone the UTC moments below could
    // fall on other days.
    const zyn::testing::TimeZoneScope zone("America/New_York");
    const auto message = [](const char* id, zyn::Iso8601Value at) {
        ChatMessage m;
        m.id = id;
        m.createdAt = at;
        return m;
    };
    // New York is five hours behind UTC in December. b1 at 23:50 UTC is 18:50 on the 29th, b3 at
    // 03:00 on the 30th is 22:00 on the 29th, c1 at 08:00 is 03:00 on the 30th, and b2 at 07:00 is
    // 02:00 on the 29th. a1 and c2 are already local times and are not shifted.
    const std::vector<ChatMessage> delivered{
        message("b1", zyn::UtcDateTime(2026, 12, 29, 23, 50)), message("b3", zyn::UtcDateTime(2026, 12, 30, 3, 0)),
        message("c1", zyn::UtcDateTime(2026, 12, 30, 8, 0)), message("a1", zyn::LocalDateTime(2026, 12, 1, 9, 0)),
        message("b2", zyn::UtcDateTime(2026, 12, 29, 7, 0)), message("c2", zyn::LocalDateTime(2026, 12, 30, 0, 5))};
    const std::vector<ChatDay> days = chatMessagesByDay(delivered);
    // Flattened to heading and ids so that one comparison covers days, headings and message order.
    std::vector<std::pair<QString, QStringList>> shown;
    for (const ChatDay& day : days) {
        QStringList ids;
        for (const ChatMessage& m : day.messages) ids << m.id;
        shown.emplace_back(chatDayText(day.day), ids);
    }
    // b2 is the earliest moment of the 29th yet stands last, because it was delivered after b1 and
    // b3: messages are grouped, not sorted. a1 was delivered fourth, but its day comes first.
    EXPECT_EQ(shown, (std::vector<std::pair<QString, QStringList>>{{"Tuesday, December 1", {"a1"}},
                                                                   {"Tuesday, December 29", {"b1", "b3", "b2"}},
                                                                   {"Wednesday, December 30", {"c1", "c2"}}}));
    // The header's day and the bubble's time agree: 03:00 UTC on the 30th reads 10:00 PM on the 29th.
    EXPECT_EQ(localDateTimeOf(zyn::UtcDateTime(2026, 12, 30, 3, 0)).date(), QDate(2026, 12, 29));
    // No messages give no days, rather than one empty day.
    EXPECT_TRUE(chatMessagesByDay({}).empty());
}

}  // namespace
}  // namespace quillane
