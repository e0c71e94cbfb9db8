// The views' stored orderings over the real preferences file, and the Today and All tasks lists
// over a real database, watched from a window through the IPC like the views do.
#include "ui/quillane/business_logic/task_lists/list_view_use_cases.h"

#include "kit/json/json.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/tasks/use_cases/tests/use_case_test_support.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/zyn_utils/local_date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace quillane::testing {
namespace {

class OrderingOptions : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<StreamingPreferences> preferences =
        std::make_shared<StreamingPreferences>(std::make_shared<JsonFilePreferencesStore>(dir.filePath("preferences.json")));
    std::shared_ptr<SettingsRepository> settings = std::make_shared<LocalSettingsRepository>(std::make_shared<LocalSettings>(preferences));

    struct View {
        const char* key;
        OrderingOption defaultOption;
        std::function<kit::Stream<OrderingOption>()> watch;
        std::function<QCoro::Task<>(OrderingOption)> persist;
    };
    std::vector<View> views() {
        auto s = settings;
        return {
            {"today_ordering_option", OrderingOption::groupByDueDate, [s] { return WatchTodayOrderingOptionUseCase(s).call(); },
             [s](OrderingOption o) { return PersistTodayOrderingOptionUseCase(s).call(o); }},
            {"inbox_ordering_option", OrderingOption::none, [s] { return WatchInboxOrderingOptionUseCase(s).call(); },
             [s](OrderingOption o) { return PersistInboxOrderingOptionUseCase(s).call(o); }},
            {"all_tasks_ordering_option", OrderingOption::none, [s] { return WatchAllTasksOrderingOptionUseCase(s).call(); },
             [s](OrderingOption o) { return PersistAllTasksOrderingOptionUseCase(s).call(o); }},
        };
    }
    // The option's name as stored: the settings keep each value as its JSON text.
    std::optional<QString> stored(const char* key) {
        JsonFilePreferencesStore file(dir.filePath("preferences.json"));
        const auto text = file.getString(QString::fromLatin1(key));
        if (!text) return std::nullopt;
        return QString::fromStdString(kit::parseJson(*text).get<std::string>());
    }
};

TEST_F(OrderingOptions, EachViewReadsItsDefaultStoresByNameAndWatchesOnlyChanges) {
    for (const View& view : views()) {
        SCOPED_TRACE(view.key);
        std::vector<OrderingOption> seen;
        auto watch = view.watch().listen([&](OrderingOption o) { seen.push_back(o); });
        ASSERT_EQ(seen, std::vector<OrderingOption>{view.defaultOption});

        // The stored option again: nothing written, nothing new on the watch.
        run(view.persist(view.defaultOption));
        EXPECT_EQ(stored(view.key), std::nullopt);
        EXPECT_EQ(seen.size(), 1u);

        run(view.persist(OrderingOption::groupByLabel));
        EXPECT_EQ(stored(view.key), QStringLiteral("groupByLabel"));
        EXPECT_EQ(seen, (std::vector<OrderingOption>{view.defaultOption, OrderingOption::groupByLabel}));
        run(view.persist(OrderingOption::groupByLabel));
        EXPECT_EQ(seen.size(), 2u);
    }
    // The views keep their own options.
    EXPECT_EQ(settings->todayOrderingOption(), OrderingOption::groupByLabel);
    run(PersistInboxOrderingOptionUseCase(settings).call(OrderingOption::sortByAlphabetical));
    EXPECT_EQ(settings->todayOrderingOption(), OrderingOption::groupByLabel);
    EXPECT_EQ(settings->allTasksOrderingOption(), OrderingOption::groupByLabel);
    EXPECT_EQ(stored("inbox_ordering_option"), QStringLiteral("sortByAlphabetical"));
}

class TaskListViews : public TaskViewsFixture {
protected:
    std::shared_ptr<ZynAccountRepository> account = [] {
        auto a = std::make_shared<ZynAccountRepository>(
            AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
        a->setAccountId(QStringLiteral("alice"));
        return a;
    }();
    Window win = window();
    std::shared_ptr<WatchTaskItemModelsByIdsUseCase> models =
        std::make_shared<WatchTaskItemModelsByIdsUseCase>(win.documents, win.tasks, win.messages, win.sourceApps, win.deltaDocuments);

    static QStringList ids(const SharedTaskItemModels& list) {
        QStringList out;
        for (const auto& m : list) out << m->id;
        return out;
    }
    // Sets the fake clock to a local wall time.
    void setLocalNow(int year, int month, int day, int hour, int minute) {
        clock_.setNowMicros(zyn::LocalDateTime(year, month, day, hour, minute).toUtcDateTime().microsecondsSinceEpoch());
    }
    Task dueOn(const QString& id, zyn::LocalDate date, int inceptionDay) {
        Task t = taskRow(id, id.toUpper());
        t.dueDate = date;
        t.inceptionAt = zyn::UtcDateTime(2025, 3, inceptionDay);
        return t;
    }
};

TEST_F(TaskListViews, TodayHoldsOpenTasksDueByTodaySortedByDueAndMovesToTheNewDayWithinFiveMinutes) {
    setLocalNow(2025, 3, 10, 23, 57);
    const zyn::LocalDate today(2025, 3, 10), tomorrow(2025, 3, 11);
    await(tasks->upsertTask(dueOn("late", zyn::LocalDate(2025, 3, 8), 2)));
    await(tasks->upsertTask(dueOn("today", today, 3)));
    Task timed = taskRow("timed", "TIMED");
    timed.dueDateWithTime = zyn::LocalDateTime(2025, 3, 10, 7, 0).toUtcDateTime();
    timed.inceptionAt = zyn::UtcDateTime(2025, 3, 4);
    await(tasks->upsertTask(timed));
    await(tasks->upsertTask(dueOn("tomorrow", tomorrow, 5)));
    Task done = dueOn("done", today, 6);
    done.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 9));
    await(tasks->upsertTask(done));
    Task bobs = dueOn("bobs", today, 7);
    bobs.assigneeId = QStringLiteral("bob");
    await(tasks->upsertTask(bobs));

    std::vector<QStringList> seen;
    auto watch = WatchTasksInTodayUseCase(account, win.tasks, models).call().listen([&](const auto& list) { seen.push_back(ids(list)); });
    pump();
    // By normalised due: the 8th at 09:00, the 10th at 07:00, the 10th at 09:00.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (QStringList{"late", "timed", "today"}));
    const auto before = seen.size();

    // Past midnight, the next day's check takes the task due then; the others stay, overdue.
    elapse(std::chrono::minutes(4));
    EXPECT_EQ(seen.size(), before);
    clock_.elapse(std::chrono::seconds(WatchTasksInTodayUseCase::kDayCheckPeriod) - std::chrono::minutes(4));
    pump();
    EXPECT_EQ(seen.back(), (QStringList{"late", "timed", "today", "tomorrow"}));

    // A completion leaves; an unrelated write changes nothing the view shows.
    const auto shown = seen.size();
    await(tasks->upsertTask(taskRow("undue", "UNDUE")));
    pump();
    EXPECT_EQ(seen.size(), shown);
    await(tasks->updateTask("today", TaskRowUpdate{.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 11))}));
    pump();
    EXPECT_EQ(seen.back(), (QStringList{"late", "timed", "tomorrow"}));
}

TEST_F(TaskListViews, AllTasksAreTheRepositorysOrderWithoutDeletedOrArchivedAndRepeatNothing) {
    await(tasks->upsertTask(dueOn("old", zyn::LocalDate(2025, 4, 1), 2)));
    await(tasks->upsertTask(taskRow("newer", "NEWER")));
    Task gone = taskRow("gone", "GONE");
    gone.deletedAt = DateTime(zyn::UtcDateTime(2025, 3, 2));
    await(tasks->upsertTask(gone));
    Task archived = taskRow("archived", "ARCHIVED");
    archived.archivedAt = DateTime(zyn::UtcDateTime(2025, 3, 2));
    await(tasks->upsertTask(archived));
    Task newest = taskRow("newest", "NEWEST");
    newest.inceptionAt = zyn::UtcDateTime(2025, 3, 9);
    await(tasks->upsertTask(newest));

    std::vector<QStringList> seen;
    auto watch = WatchAllTasksUseCase(win.tasks, models).call().listen([&](const auto& list) { seen.push_back(ids(list)); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    // Not sorted by due here: the repository's newest first.
    EXPECT_EQ(seen[0], (QStringList{"newest", "old", "newer"}));

    // A write that leaves the ids and the models as they were yields nothing.
    await(tasks->upsertTask(newest));
    pump();
    EXPECT_EQ(seen.size(), 1u);
    await(tasks->updateTask("old", TaskRowUpdate{.archivedAt = DateTime(zyn::UtcDateTime(2025, 3, 10))}));
    pump();
    EXPECT_EQ(seen.back(), (QStringList{"newest", "newer"}));
}

// Both views hand on the models watch's own values: a task that changes comes as a new value with
// its change, every other task as the very value of the list before, and a list already handed
// on keeps what it held (the pages compare the two).
TEST_F(TaskListViews, TodayAndAllTasksShareTheWatchedModelsAndFollowEachChange) {
    setLocalNow(2025, 3, 10, 12, 0);
    const zyn::LocalDate today(2025, 3, 10);
    for (int i = 0; i < 5; ++i) await(tasks->upsertTask(dueOn(QStringLiteral("t%1").arg(i), today, 2 + i)));
    const struct {
        const char* view;
        std::function<kit::Stream<SharedTaskItemModels>()> watch;
    } views[] = {
        {"today", [&] { return WatchTasksInTodayUseCase(account, win.tasks, models).call(); }},
        {"all tasks", [&] { return WatchAllTasksUseCase(win.tasks, models).call(); }},
    };
    int round = 0;
    for (const auto& view : views) {
        SCOPED_TRACE(view.view);
        std::vector<SharedTaskItemModels> seen;
        auto watch = view.watch().listen([&](const SharedTaskItemModels& list) { seen.push_back(list); });
        pump();
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_EQ(seen[0].size(), 5u);
        const QString title = QStringLiteral("Retitled %1").arg(++round);
        await(tasks->updateTask("t2", TaskRowUpdate{.title = title}));
        pump();
        ASSERT_EQ(seen.size(), 2u);
        ASSERT_EQ(ids(seen[1]), ids(seen[0]));
        for (std::size_t i = 0; i < seen[1].size(); ++i) {
            SCOPED_TRACE(seen[1][i]->id.toStdString());
            if (seen[1][i]->id == QStringLiteral("t2")) {
                EXPECT_EQ(seen[1][i]->title, title);
                EXPECT_NE(seen[0][i]->title, title);
                EXPECT_NE(seen[1][i], seen[0][i]);
            } else {
                EXPECT_EQ(seen[1][i], seen[0][i]);
            }
        }
    }
}

// Today and All tasks over more tasks than a page's first rows: the first value holds exactly the
// page's top rows (by due for Today, a date alone at its 09:00, newest first among equal dues;
// newest first for All tasks), the next all of them, and a later add or completion never leaves
// the page with only its first rows.
TEST_F(TaskListViews, LongViewsSendTheirTopRowsFirstAndThenNeverFewerThanAll) {
    setLocalNow(2025, 3, 10, 12, 0);
    constexpr int kFirst = WatchTaskItemModelsByIdsUseCase::kFirstRows;
    const int count = 2 * kFirst + 50;
    struct Due {
        QString id;
        std::int64_t at;  // the due's instant
        int created;
    };
    std::vector<Due> dues;
    for (int i = 0; i < count; ++i) {
        Task t = taskRow(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')));
        t.inceptionAt = zyn::UtcDateTime(2025, 3, 1, 0, i % 60, 0).add(std::chrono::hours(i / 60));
        const int day = 6 + (i * 7) % 5;
        if (i % 3 == 0) {
            t.dueDate = zyn::LocalDate(2025, 3, day);
            dues.push_back({t.id, zyn::LocalDateTime(2025, 3, day, 9).toUtcDateTime().microsecondsSinceEpoch(), i});
        } else {
            // Some at 09:00 too, equal to the dates' dues.
            const int hour = i % 4 == 1 ? 9 : (i * 5) % 24, minute = hour == 9 ? 0 : (i * 13) % 60;
            t.dueDateWithTime = zyn::LocalDateTime(2025, 3, day, hour, minute).toUtcDateTime();
            dues.push_back({t.id, t.dueDateWithTime->microsecondsSinceEpoch(), i});
        }
        await(tasks->upsertTask(t));
    }
    std::sort(dues.begin(), dues.end(), [](const Due& a, const Due& b) { return a.at != b.at ? a.at < b.at : a.created > b.created; });
    QStringList byDue, newestFirst;
    for (const Due& d : dues) byDue << d.id;
    for (int i = count - 1; i >= 0; --i) newestFirst << QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'));

    const struct {
        const char* view;
        std::function<kit::Stream<SharedTaskItemModels>()> watch;
        QStringList top;
    } views[] = {
        {"today", [&] { return WatchTasksInTodayUseCase(account, win.tasks, models).call(true); }, byDue},
        {"all tasks", [&] { return WatchAllTasksUseCase(win.tasks, models).call(true); }, newestFirst},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.view);
        std::vector<QStringList> seen;
        auto watch = view.watch().listen([&](const auto& list) { seen.push_back(ids(list)); });
        pump();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], view.top.mid(0, kFirst));
        EXPECT_EQ(seen[1], view.top);
    }

    std::vector<QStringList> today, all;
    auto watchToday = views[0].watch().listen([&](const auto& list) { today.push_back(ids(list)); });
    auto watchAll = views[1].watch().listen([&](const auto& list) { all.push_back(ids(list)); });
    pump();
    ASSERT_FALSE(today.empty());
    ASSERT_FALSE(all.empty());
    const auto sizesFrom = [](const std::vector<QStringList>& values, std::size_t from) {
        std::vector<qsizetype> sizes;
        for (std::size_t i = from; i < values.size(); ++i) sizes.push_back(values[i].size());
        return sizes;
    };
    std::size_t todayFrom = today.size(), allFrom = all.size();
    // A task due earlier than all moves to the top of Today; a new one joins both.
    await(tasks->updateTask(byDue.back(), TaskRowUpdate{.dueDateWithTime = zyn::LocalDateTime(2025, 3, 1, 8).toUtcDateTime()}));
    Task added = taskRow(QStringLiteral("added"));
    added.inceptionAt = zyn::UtcDateTime(2025, 3, 9);
    added.dueDate = zyn::LocalDate(2025, 3, 10);
    await(tasks->upsertTask(added));
    pump();
    EXPECT_EQ(sizesFrom(today, todayFrom).back(), count + 1);
    EXPECT_EQ(today.back().front(), byDue.back());
    EXPECT_EQ(all.back().front(), QStringLiteral("added"));
    for (const auto size : sizesFrom(today, todayFrom)) EXPECT_GE(size, count);
    for (const auto size : sizesFrom(all, allFrom)) EXPECT_GE(size, count);
    // A completion leaves Today (its row may show ticked first); the other rows stay.
    todayFrom = today.size();
    await(tasks->updateTask(byDue.front(), TaskRowUpdate{.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 10))}));
    pump();
    ASSERT_GT(today.size(), todayFrom);
    EXPECT_EQ(today.back().size(), count);
    EXPECT_FALSE(today.back().contains(byDue.front()));
    for (const auto size : sizesFrom(today, todayFrom)) EXPECT_GE(size, count);
}

// Given when to start the watch of all of them (a page passes the end of the frame that draws
// its first rows), Today and All tasks send their top rows and ask for nothing more until that
// start is called; then all of them come.
TEST_F(TaskListViews, LongViewsWatchAllTheirTasksOnlyWhenTheLaterStartIsCalled) {
    setLocalNow(2025, 3, 10, 12, 0);
    constexpr int kFirst = WatchTaskItemModelsByIdsUseCase::kFirstRows;
    const int count = 2 * kFirst + 50;
    for (int i = 0; i < count; ++i) await(tasks->upsertTask(dueOn(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')), zyn::LocalDate(2025, 3, 10), 9)));
    std::vector<std::function<void()>> later;
    const auto allLater = [&later](std::function<void()> start) { later.push_back(std::move(start)); };
    const struct {
        const char* view;
        std::function<kit::Stream<SharedTaskItemModels>()> watch;
    } views[] = {
        {"today", [&] { return WatchTasksInTodayUseCase(account, win.tasks, models).call(true, allLater); }},
        {"all tasks", [&] { return WatchAllTasksUseCase(win.tasks, models).call(true, allLater); }},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.view);
        later.clear();
        std::vector<qsizetype> seen;
        auto watch = view.watch().listen([&](const SharedTaskItemModels& list) { seen.push_back(qsizetype(list.size())); });
        pump();
        ASSERT_EQ(seen, std::vector<qsizetype>{kFirst});
        ASSERT_EQ(later.size(), 1u);
        pump();
        EXPECT_EQ(seen, std::vector<qsizetype>{kFirst}) << "nothing more before the start";
        later.front()();
        pump();
        EXPECT_EQ(seen, (std::vector<qsizetype>{kFirst, count}));
        EXPECT_EQ(later.size(), 1u);
    }
}

}  // namespace
}  // namespace quillane::testing
