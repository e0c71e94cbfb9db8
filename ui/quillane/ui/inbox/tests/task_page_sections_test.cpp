/*
 * Checks how arrangeTaskPageSections lays one small set of tasks out into titled sections under
 * different orderings. The fixture pins the clock and builds three tasks whose fields differ just
 * enough for the orderings to give different layouts. Each layout is flattened by shape into
 * strings, so one list comparison covers section order, ids, titles and the order of tasks within
 * a section. Further tests cover an empty task list, users whose names are not known yet, and the
 * texts of the ordering menu.
 */
#include "ui/quillane/ui/inbox/task_page_sections.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include <QDateTime>

#include <array>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// "id|title: a b c" per section.
QStringList shape(const TaskPageSections& arranged) {
    // A section without tasks still yields its prefix with the trailing space, as in
    // "_today|Today: ", because joining an empty list gives an empty string.
    QStringList out;
    for (const TaskPageSection& s : arranged.sections) out << s.id + u'|' + s.title + QStringLiteral(": ") + s.taskIds.join(u' ');
    return out;
}

struct SectionsFixture : ::testing::Test {
    // Must stay declared before scope, which is built from it: members are constructed in
    // declaration order and destroyed in reverse.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::vector<TaskItemModel> tasks;
    // Knows just these two ids and gives nullopt for others, so a task author or assignee added to
    // the fixture needs a name here too, or awaitsUsers may no longer be false.
    TaskPageUserName names = [](const QString& id) -> std::optional<QString> {
        if (id == "alice") return QStringLiteral("Alice Archer");
        if (id == "bob") return QStringLiteral("bob Baker");
        return std::nullopt;
    };

    SectionsFixture() {
        // Wednesday 16 December 2026, 12:00 local time.
        clock.setNowMicros(QDateTime(QDate(2026, 12, 16), QTime(12, 0)).toMSecsSinceEpoch() * 1000);
        const auto list = [](const char* id, const char* title) {
            return TaskParentModel{DocumentIdentifier::document(QString::fromLatin1(id)), QString::fromLatin1(title), std::nullopt};
        };
        // c, a, b as the source delivers them: created 2, 3, 1.
        tasks.resize(3);
        // Sets the shared defaults first; the per-task lines below override some of them, such as
        // the author of a.
        for (std::size_t i = 0; i < 3; ++i) {
            tasks[i].id = QString(QLatin1Char("cab"[i]));
            tasks[i].title = QStringList{"cherry", "Apple", "banana"}[qsizetype(i)];
            tasks[i].createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(std::int64_t(std::array{2, 3, 1}[i]));
            tasks[i].authorId = QStringLiteral("alice");
        }
        // c keeps no assignee and no external source, which puts it in the no-match section of
        // both groupings, while its two labels and two lists make it appear twice in the others.
        TaskItemModel& c = tasks[0];
        c.labels = {"home", "work"};
        c.parents = {list("l1", "Groceries"), list("l2", "Errands")};
        c.due = TaskDue::date(zyn::LocalDate(2026, 12, 18));
        TaskItemModel& a = tasks[1];
        a.assigneeId = a.authorId = QStringLiteral("bob");
        a.externalSourceTitle = QStringLiteral("Mail");
        a.labels = {"work"};
        // One day before the pinned Wednesday, hence "Overdue"; the 18th of c is the Friday of the
        // same week, hence "This week". Moving the clock means revisiting both dates.
        a.due = TaskDue::date(zyn::LocalDate(2026, 12, 15));
        // b has no due date, label or source, so it covers the fallback sections of those
        // groupings.
        TaskItemModel& b = tasks[2];
        b.assigneeId = QStringLiteral("alice");
        b.parents = {list("l1", "Groceries")};
    }
};

// Each ordering lays the same tasks out as the page shows them: "Not assigned" and the other
// no-match sections last, a task with two labels or in two lists under both.
TEST_F(SectionsFixture, TheNineOrderingsLayOutTheTasks) {
    struct Case {
        OrderingOption option;
        bool grouped;
        QStringList expected;
    };
    // The expected strings also fix the order inside and between sections. Creation date runs
    // newest first: 3, 2, 1 gives a c b. Lists follow their titles, not their ids, so l2 "Errands"
    // precedes l1 "Groceries". Within a group the tasks keep the delivered order, so "work" holds
    // c before a.
    const std::vector<Case> cases = {
        {OrderingOption::none, false, {"_inbox|Inbox: c a b"}},
        {OrderingOption::sortByAlphabetical, false, {"_inbox|Inbox: a b c"}},
        {OrderingOption::sortByCreationDate, false, {"_inbox|Inbox: a c b"}},
        {OrderingOption::groupByAuthor, true, {"alice|Alice Archer: c b", "bob|bob Baker: a"}},
        {OrderingOption::groupByAssignee, true, {"alice|Alice Archer: b", "bob|bob Baker: a", "no-match-group|Not assigned: c"}},
        {OrderingOption::groupByDueDate, true, {"overdue|Overdue: a", "thisWeek|This week: c", "none|No due date: b"}},
        {OrderingOption::groupBySource, true, {"Mail|Mail: a", "no-match-group|Created in Quillane: c b"}},
        {OrderingOption::groupByList, true, {"l2|Errands: c", "l1|Groceries: c b", "no-match-group|No list: a"}},
        {OrderingOption::groupByLabel, true, {"home|home: c", "work|work: c a", "no-match-group|No label: b"}},
    };
    for (const Case& k : cases) {
        const TaskPageSections arranged = arrangeTaskPageSections(k.option, tasks, names, "_inbox", "Inbox");
        // The option name is streamed so that a failure inside the loop tells which ordering
        // broke.
        EXPECT_EQ(shape(arranged), k.expected) << orderingOptionName(k.option).toStdString();
        EXPECT_EQ(arranged.grouped, k.grouped) << orderingOptionName(k.option).toStdString();
        EXPECT_FALSE(arranged.awaitsUsers);
    }
}

TEST_F(SectionsFixture, NoTasksLeaveTheSingleSectionEmptyAndAGroupingWithoutSections) {
    for (OrderingOption option : orderingMenuOptions()) {
        const TaskPageSections arranged = arrangeTaskPageSections(option, std::vector<TaskItemModel>(), names, "_today", "Today");
        // These three orderings keep their one section even when it is empty; the groupings derive
        // sections from the tasks, so no tasks means no sections.
        const bool single = option == OrderingOption::none || option == OrderingOption::sortByAlphabetical ||
                            option == OrderingOption::sortByCreationDate;
        EXPECT_EQ(shape(arranged), single ? QStringList{"_today|Today: "} : QStringList()) << orderingOptionName(option).toStdString();
    }
}

// A section for a user not known yet is titled "" and says so, so that the users' arrival
// regroups; sorting without the users still works.
TEST_F(SectionsFixture, AUserNotYetKnownTitlesHisSectionEmptyUntilTheUsersArrive) {
    const TaskPageUserName nobody = [](const QString&) { return std::nullopt; };
    const TaskPageSections byAuthor = arrangeTaskPageSections(OrderingOption::groupByAuthor, tasks, nobody, "_inbox", "Inbox");
    EXPECT_TRUE(byAuthor.awaitsUsers);
    // With both titles empty, the ids alone keep the two users' sections apart.
    EXPECT_EQ(shape(byAuthor), (QStringList{"alice|: c b", "bob|: a"}));
    const TaskPageSections byAssignee = arrangeTaskPageSections(OrderingOption::groupByAssignee, tasks, nobody, "_inbox", "Inbox");
    EXPECT_TRUE(byAssignee.awaitsUsers);
    // This title needs no user lookup, so it is present at once, and the section stays last
    // although the others have empty titles.
    EXPECT_EQ(byAssignee.sections.back().title, "Not assigned");
    // Labels need no user names, so the same failing lookup leaves the flag unset.
    EXPECT_FALSE(arrangeTaskPageSections(OrderingOption::groupByLabel, tasks, nobody, "_inbox", "Inbox").awaitsUsers);
}

TEST(TaskPageSectionsTest, TheMenuOffersTheOptionsInItsOrderWithTheirTexts) {
    QStringList labels;
    for (OrderingOption option : orderingMenuOptions()) labels << orderingOptionLabel(option);
    // Compares position by position, so reordering the menu fails here just as a changed text
    // does.
    EXPECT_EQ(labels, (QStringList{"None", "Creator", "Assignee", "Alphabetical", "Creation date", "Due date", "Source", "List", "Label"}));
}

}  // namespace
}  // namespace quillane
