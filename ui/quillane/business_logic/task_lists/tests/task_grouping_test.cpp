/*
 * Checks the use cases that turn a flat list of tasks into ordered sections or into an ordered
 * list of ids. Each test builds its models in memory, runs a use case and compares the sections
 * after flattening them to pairs of "id|name" and task ids, so one comparison covers section
 * order, naming and the order of tasks inside a section. Fallback titles and user names come in as
 * arguments, while the due date grouping also reads the current time and so runs under a fake
 * clock.
 */
#include "ui/quillane/business_logic/task_lists/task_grouping.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// The edit runs last, so it can replace a default, as one test does with authorId. An empty
// std::function is skipped because calling it would throw std::bad_function_call.
TaskItemModel task(const char* id, std::function<void(TaskItemModel&)> edit = {}) {
    TaskItemModel model;
    model.id = QString::fromLatin1(id);
    model.title = model.id;
    model.authorId = QStringLiteral("author");
    if (edit) edit(model);
    return model;
}

std::vector<std::pair<QString, QStringList>> shape(const std::vector<SectionModel>& sections) {
    std::vector<std::pair<QString, QStringList>> out;
    // A section without a name shows as "null", which keeps it apart from one whose name is an
    // empty string.
    for (const auto& s : sections) out.emplace_back(s.id.id + u'|' + s.name.value_or(QStringLiteral("null")), s.taskIds);
    return out;
}

using Shape = std::vector<std::pair<QString, QStringList>>;

TEST(TaskGroupingTest, NoTasksGiveNoSections) {
    // Empty input gives no fallback section either; that section needs at least one task without a
    // group.
    const std::vector<TaskItemModel> none;
    EXPECT_TRUE(GroupTasksByLabelUseCase().call(none, QStringLiteral("No label")).empty());
    EXPECT_TRUE(GroupTasksByListUseCase().call(none, QStringLiteral("No list")).empty());
    EXPECT_TRUE(GroupTasksByDueDateUseCase().call(none).empty());
    EXPECT_TRUE(SortTasksAlphabeticallyUseCase().call(none).isEmpty());
}

TEST(TaskGroupingTest, LabelsSortByLowerCaseNameWithTheNoMatchSectionLast) {
    const std::vector<TaskItemModel> tasks{
        task("t1", [](auto& t) { t.labels = {"b", "A", "b"}; }),
        task("t2"),
        task("t3", [](auto& t) { t.labels = {"élan", "zebra"}; }),
        task("t4", [](auto& t) { t.labels = {"b"}; }),
    };
    const auto sections = GroupTasksByLabelUseCase().call(tasks, QStringLiteral("No label"));
    // t1 carries "b" twice but is listed once under it. "A" precedes "b" because the lower-case
    // forms are compared, and "élan" follows "zebra" because é has a higher character code than z,
    // so no language's alphabet is applied. Inside a section the tasks keep their input order.
    EXPECT_EQ(shape(sections), (Shape{{"A|A", {"t1"}}, {"b|b", {"t1", "t4"}}, {"zebra|zebra", {"t3"}}, {"élan|élan", {"t3"}},
                                      {"no-match-group|No label", {"t2"}}}));
    EXPECT_TRUE(sections.back().id == SectionId::noMatch);
    EXPECT_EQ(sections[0].toString(), "SectionModel(id: SectionId{id: A}, name: A, taskIds: [t1])");
    EXPECT_EQ((SectionModel{SectionId{QStringLiteral("s")}, std::nullopt, {QStringLiteral("t1")}}).toString(),
              "SectionModel(id: SectionId{id: s}, name: null, taskIds: [t1])");
    // Equality of sections takes the order of the task ids into account, not just which ids they
    // hold.
    EXPECT_FALSE((SectionModel{SectionId{QStringLiteral("s")}, std::nullopt, {"a", "b"}}) ==
                 (SectionModel{SectionId{QStringLiteral("s")}, std::nullopt, {"b", "a"}}));

    const auto onlyUnlabelled = GroupTasksByLabelUseCase().call({task("x"), task("y")}, QStringLiteral("No label"));
    EXPECT_EQ(shape(onlyUnlabelled), (Shape{{"no-match-group|No label", {"x", "y"}}}));
}

TEST(TaskGroupingTest, ListsSourcesAssigneesAndAuthors) {
    // Makes a parent of the document kind. Only such parents count as lists: t2 has just a task as
    // its parent and ends up under "No list".
    const auto list = [](const char* id, const char* title) {
        return TaskParentModel{DocumentIdentifier::document(QString::fromLatin1(id)), QString::fromLatin1(title), std::nullopt};
    };
    const std::vector<TaskItemModel> tasks{
        task("t1", [&](auto& t) { t.parents = {list("l1", "Work"), TaskParentModel{DocumentIdentifier::task("p"), "Parent", std::nullopt}}; }),
        task("t2", [&](auto& t) {
            t.parents = {TaskParentModel{DocumentIdentifier::task("p"), "Parent", std::nullopt}};
            t.externalSourceTitle = QStringLiteral("Mail");
            t.assigneeId = QStringLiteral("u2");
            t.authorId = QStringLiteral("u2");
        }),
        task("t3", [&](auto& t) {
            t.parents = {list("l2", "")};
            t.assigneeId = QStringLiteral("u1");
        }),
    };
    // The list l2 has an empty title, so it borrows the fallback name but keeps its own id. It
    // stays a separate section from the no-match one, although both read "No list".
    EXPECT_EQ(shape(GroupTasksByListUseCase().call(tasks, QStringLiteral("No list"))),
              (Shape{{"l2|No list", {"t3"}}, {"l1|Work", {"t1"}}, {"no-match-group|No list", {"t2"}}}));
    EXPECT_EQ(shape(GroupTasksBySourceUseCase().call(tasks, QStringLiteral("Created in Quillane"))),
              (Shape{{"Mail|Mail", {"t2"}}, {"no-match-group|Created in Quillane", {"t1", "t3"}}}));
    int named = 0;
    // Counts its calls, so that the test can tell how often the grouping asks for a name.
    const UserDisplayName names = [&](const QString& id) {
        ++named;
        if (id == "u1") return QStringLiteral("zoe");
        return id == "u2" ? QStringLiteral("Adam") : QStringLiteral("Bob");
    };
    EXPECT_EQ(shape(GroupTasksByAssigneeUseCase().call(tasks, names, QStringLiteral("Not assigned"))),
              (Shape{{"u2|Adam", {"t2"}}, {"u1|zoe", {"t3"}}, {"no-match-group|Not assigned", {"t1"}}}));
    // One lookup for u1 and one for u2; t1 has no assignee and causes none. The count must be read
    // before the author grouping below, which calls the same function.
    EXPECT_EQ(named, 2);
    EXPECT_EQ(shape(GroupTasksByAuthorUseCase().call(tasks, names)), (Shape{{"u2|Adam", {"t2"}}, {"author|Bob", {"t1", "t3"}}}));
}

TEST(TaskGroupingTest, SortsByLowerCaseTitleAndByNewestCreation) {
    const std::vector<TaskItemModel> tasks{
        task("1", [](auto& t) { t.title = "Banana"; t.createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(3); }),
        task("2", [](auto& t) { t.title = "élan"; t.createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1); }),
        task("3", [](auto& t) { t.title = "apple"; t.createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(2); }),
        task("4", [](auto& t) { t.title = "zebra"; t.createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(4); }),
    };
    // The lower-case order is apple, banana, zebra, élan, which gives 3, 1, 4, 2.
    EXPECT_EQ(SortTasksAlphabeticallyUseCase().call(tasks), (QStringList{"3", "1", "4", "2"}));
    EXPECT_EQ(SortTasksByCreationDateUseCase().call(tasks), (QStringList{"4", "1", "3", "2"}));
}

TEST(TaskGroupingTest, DueDatesFollowTheCalendarAndDueTimes) {
    kit::FakeClock clock;
    // The grouping takes its idea of today from the current time, so the scope must be in place
    // before the use case runs.
    kit::ClockScope scope{clock, clock};
    // Wednesday 16 December 2026, 12:00 local time.
    clock.setNowMicros(QDateTime(QDate(2026, 12, 16), QTime(12, 0)).toMSecsSinceEpoch() * 1000);
    // Builds the moment from local calendar time and turns milliseconds into microseconds, so the
    // expected days hold in whichever time zone the test runs.
    const auto at = [](int day, int hour) {
        return TaskDue::dateWithTime(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(QDateTime(QDate(2026, 12, day), QTime(hour, 0)).toMSecsSinceEpoch() * 1000));
    };
    const std::vector<TaskItemModel> tasks{
        task("none1"),
        task("todayDate", [](auto& t) { t.due = TaskDue::date(zyn::LocalDate(2026, 12, 16)); }),
        task("later", [](auto& t) { t.due = TaskDue::date(zyn::LocalDate(2027, 2, 1)); }),
        task("today8", [&](auto& t) { t.due = at(16, 8); }),
        task("yesterday", [](auto& t) { t.due = TaskDue::date(zyn::LocalDate(2026, 12, 15)); }),
        task("todayDate2", [](auto& t) { t.due = TaskDue::date(zyn::LocalDate(2026, 12, 16)); }),
        task("none2"),
        task("tomorrow", [&](auto& t) { t.due = at(17, 23); }),
    };
    // At noon on the 16th, today8 was due four hours ago but still belongs to Today and not to
    // Overdue. It also moves ahead of the two date-only tasks, which keep their input order.
    EXPECT_EQ(shape(GroupTasksByDueDateUseCase().call(tasks)),
              (Shape{{"overdue|Overdue", {"yesterday"}},
                     {"today|Today", {"today8", "todayDate", "todayDate2"}},
                     {"tomorrow|Tomorrow", {"tomorrow"}},
                     {"later|Later", {"later"}},
                     {"none|No due date", {"none1", "none2"}}}));
}

}  // namespace
}  // namespace quillane
