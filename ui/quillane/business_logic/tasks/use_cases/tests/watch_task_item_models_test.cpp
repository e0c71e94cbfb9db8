// Live task models: built from the reads, patched from the change events and the live sources,
// consistent at the start, in the server engine and in windows alike.
#include "ui/quillane/business_logic/tasks/use_cases/tests/use_case_test_support.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"

#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/batched_task_event_handler.h"
#include "ui/quillane/utils/freed_memory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillane::testing {
namespace {

class WatchModels : public TaskViewsFixture {
protected:
    WatchTaskItemModelsByIdsUseCase here{documents, tasks, messages, sourceApps, deltaDocuments};

    static QStringList titles(const std::vector<TaskItemModel>& models) {
        QStringList out;
        for (const auto& m : models) out << m.title;
        return out;
    }

    // A page's worth of tasks, t0000 to t0999, stored.
    QStringList thousandTasks() {
        QStringList ids;
        for (int i = 0; i < 1000; ++i) {
            ids << QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
            await(tasks->upsertTask(taskRow(ids.back(), QStringLiteral("Task %1").arg(i))));
        }
        return ids;
    }

    // One more unread message from bob for each of the first `count` of `ids`, told to the
    // watchers as one insert; `message` numbers the messages across calls.
    void addUnreadMessages(const QStringList& ids, int count, int& message) {
        for (int i = 0; i < count; ++i) {
            exec(QStringLiteral("INSERT INTO messages (uuid, task_id, author_id, is_author_current_user, content, created_at, read, "
                                "message_type) VALUES ('m%1', '%2', 'bob', 0, 'hi', '2025-03-01T00:00:00.000Z', 0, 0)")
                     .arg(message++)
                     .arg(ids[i]));
        }
        database.sql().notify({{"messages", kit::TableChangeKind::insert}});
    }

    // Runs the event loop until done holds, at most ten seconds; whether it holds.
    static bool until(const std::function<bool()>& done) {
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
};

TEST_F(WatchModels, JoinsRowsCountsLabelsParentsAndLiveSources) {
    await(tasks->upsertTask(taskRow("a", "A")));
    await(tasks->upsertTask(taskRow("b", "B")));
    await(tasks->upsertTask(taskRow("p", "Parent")));
    await(tasks->addSubtask("p", "a", std::nullopt, zyn::UtcDateTime(2025, 3, 2)));
    await(tasks->addLabels({"x", "y"}, "a", {}, {}));
    exec("INSERT INTO documents (id, title, owner_id, owner_type, author_id, created_at, updated_at, emoji) "
         "VALUES ('d', 'List', 'alice', 'account', 'alice', '2025-03-01T00:00:00.000Z', '2025-03-01T00:00:00.000Z', '📋')");
    exec("INSERT INTO documents_tasks (document_id, task_id) VALUES ('d', 'a')");
    std::vector<std::vector<TaskItemModel>> seen;
    auto watch = here.call({"b", "a", "missing", "b"}).listen([&](const std::vector<TaskItemModel>& m) { seen.push_back(m); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(titles(seen[0]), (QStringList{"B", "A", "B"}));
    const auto& a = seen[0][1];
    EXPECT_EQ(a.labels, (QStringList{"x", "y"}));
    ASSERT_EQ(a.parents.size(), 2u);
    EXPECT_EQ(a.parents[0].identifier, DocumentIdentifier::task("p"));
    EXPECT_EQ(a.parents[1], (TaskParentModel{DocumentIdentifier::document("d"), "List", QStringLiteral("📋")}));

    // Events patch the models without reading again; each change is one emission.
    const struct {
        std::function<QCoro::Task<>()> write;
        std::function<void(const std::vector<TaskItemModel>&)> check;
    } steps[] = {
        {[&] { return tasks->addLabels({"y", "z"}, "a", {}, {}); },
         [](const auto& m) { EXPECT_EQ(m[1].labels, (QStringList{"x", "y", "z"})); }},
        {[&] { return tasks->removeLabels({"x"}, "a", {}, {}); }, [](const auto& m) { EXPECT_EQ(m[1].labels, (QStringList{"y", "z"})); }},
        {[&] { return tasks->updateTask("a", TaskRowUpdate{.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 4))}); },
         [](const auto& m) { EXPECT_TRUE(m[1].completedAt.has_value()); }},
        {[&] { return tasks->upsertTask(taskRow("missing", "Now here")); }, [](const auto& m) { EXPECT_EQ(m[2].title, "Now here"); }},
        {[&] { return tasks->deleteTask("b"); }, [](const auto& m) { EXPECT_EQ(titles(m), (QStringList{"A", "Now here"})); }},
    };
    for (const auto& step : steps) {
        const auto before = seen.size();
        await(step.write());
        pump();
        ASSERT_EQ(seen.size(), before + 1);
        step.check(seen.back());
    }
    // Unread messages and notes come from their live sources.
    exec("INSERT INTO messages (uuid, task_id, author_id, is_author_current_user, content, created_at, read, message_type) "
         "VALUES ('m1', 'a', 'bob', 0, 'hi', '2025-03-01T00:00:00.000Z', 0, 0)");
    exec("INSERT INTO delta_documents (parent_id, parent_type, version, contents) VALUES ('a', 'task', 1, '[{\"insert\":\"note\\n\"}]')");
    database.sql().notify({{"messages", kit::TableChangeKind::insert}, {"delta_documents", kit::TableChangeKind::insert}});
    pump();
    EXPECT_EQ(seen.back()[0].unreadMessages, 1);
    EXPECT_TRUE(seen.back()[0].hasDescription);
    // Notes written through the repository name their task: another task's leave the models be,
    // a watched one's show.
    const auto noted = seen.size();
    await(deltaDocuments->insert(DocumentIdentifier::task("elsewhere"), kit::Delta().insert("other\n"), std::nullopt, 1));
    pump();
    EXPECT_EQ(seen.size(), noted);
    ASSERT_FALSE(seen.back()[1].hasDescription);
    await(deltaDocuments->insert(DocumentIdentifier::task("missing"), kit::Delta().insert("mine\n"), std::nullopt, 1));
    pump();
    ASSERT_EQ(seen.size(), noted + 1);
    EXPECT_TRUE(seen.back()[0].hasDescription);
    EXPECT_TRUE(seen.back()[1].hasDescription);
    // An upsert of a task that is not watched emits nothing.
    const auto before = seen.size();
    await(tasks->upsertTask(taskRow("elsewhere")));
    pump();
    EXPECT_EQ(seen.size(), before);
}

TEST_F(WatchModels, EventsDuringTheStartAreInTheOneFirstValue) {
    await(tasks->upsertTask(taskRow("a", "A")));
    std::vector<std::vector<TaskItemModel>> seen;
    auto watch = here.call({"a"}).listen([&](const std::vector<TaskItemModel>& m) { seen.push_back(m); });
    // The start has subscribed and read; the live sources have not delivered yet.
    await(tasks->updateTask("a", TaskRowUpdate{.title = QStringLiteral("Renamed")}));
    await(tasks->addLabels({"l"}, "a", {}, {}));
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0][0].title, QStringLiteral("Renamed"));
    EXPECT_EQ(seen[0][0].labels, QStringList{"l"});
}

// The watch sends the models it keeps, not copies: an unchanged task's model is the same value
// from one send to the next, a change makes a new value for its task alone and leaves the one sent
// before as it was, and a write that changes no model sends nothing.
TEST_F(WatchModels, SendsTheModelsItKeepsAndChangesACopy) {
    await(tasks->upsertTask(taskRow("a", "A")));
    await(tasks->upsertTask(taskRow("b", "B")));
    await(tasks->upsertTask(taskRow("c", "C")));
    std::vector<SharedTaskItemModels> seen;
    auto watch = here.callShared({"a", "b", "c"}).listen([&](const SharedTaskItemModels& m) { seen.push_back(m); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].size(), 3u);

    await(tasks->updateTask("b", TaskRowUpdate{.title = QStringLiteral("Renamed")}));
    pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1][0].get(), seen[0][0].get());
    EXPECT_EQ(seen[1][2].get(), seen[0][2].get());
    EXPECT_NE(seen[1][1].get(), seen[0][1].get());
    EXPECT_EQ(seen[1][1]->title, QStringLiteral("Renamed"));
    EXPECT_EQ(seen[0][1]->title, QStringLiteral("B")) << "the value sent before is left as it was";

    await(tasks->addLabels({"l"}, "c", {}, {}));
    pump();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2][1].get(), seen[1][1].get());
    EXPECT_EQ(seen[2][2]->labels, QStringList{"l"});
    EXPECT_TRUE(seen[1][2]->labels.isEmpty());

    // The same labels again: no model changes.
    await(tasks->addLabels({"l"}, "c", {}, {}));
    pump();
    EXPECT_EQ(seen.size(), 3u);

    // The copies the other watches hand out are equal to the shared values.
    std::vector<std::vector<TaskItemModel>> copies;
    auto copied = here.call({"a", "b", "c"}).listen([&](const std::vector<TaskItemModel>& m) { copies.push_back(m); });
    pump();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], copiesOfTaskItemModels(seen.back()));
}

// A page of a thousand tasks or more, once its first value is sent (its rows made from it) and
// once it ends (its rows let go), leaves free space among the blocks still live: the memory goes
// back to the system half a second after the last such moment. A smaller watch asks for nothing.
TEST_F(WatchModels, AWatchOfAThousandTasksOrMoreHandsTheFreedMemoryBackOnceItHasItsModelsAndOnceItEnds) {
    const QStringList ids = thousandTasks();
    for (const auto& [count, releases] : std::vector<std::pair<int, bool>>{{999, false}, {1000, true}, {1, false}}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(until([] { return !freedMemoryReleaseDue(); }));
        const std::uint64_t beforeTheModels = freedMemoryReleases();
        std::vector<SharedTaskItemModels> seen;
        auto watch = here.callShared(ids.mid(0, count)).listen([&](const SharedTaskItemModels& m) { seen.push_back(m); });
        pump();
        ASSERT_FALSE(seen.empty());
        ASSERT_EQ(seen.back().size(), std::size_t(count));
        EXPECT_EQ(freedMemoryReleaseDue() || freedMemoryReleases() > beforeTheModels, releases);
        ASSERT_TRUE(until([] { return !freedMemoryReleaseDue(); }));
        const std::uint64_t before = freedMemoryReleases();
        seen.clear();
        watch.cancel();
        pump();
        EXPECT_EQ(freedMemoryReleaseDue(), releases);
        if (releases) {
            EXPECT_TRUE(until([&] { return freedMemoryReleases() == before + 1 && !freedMemoryReleaseDue(); }));
        } else {
            EXPECT_EQ(freedMemoryReleases(), before);
        }
    }
}

// A live source's value that changes a thousand models or more (its first answer, come after the
// rows were made from the reads) leaves as many replaced models freed among the live blocks once
// the rows take the new ones: it asks for the memory to go back too. A smaller change asks nothing.
TEST_F(WatchModels, ASourcesValueThatChangesAThousandModelsOrMoreHandsTheFreedMemoryBack) {
    const QStringList ids = thousandTasks();
    std::vector<SharedTaskItemModels> seen;
    auto watch = here.callShared(ids).listen([&](const SharedTaskItemModels& m) { seen.push_back(m); });
    pump();
    ASSERT_FALSE(seen.empty());
    // Each step gives the first `tasks` tasks one more unread message: their counts change.
    const struct {
        int tasks;
        std::int64_t firstCount;
        bool releases;
    } steps[] = {{999, 1, false}, {1000, 2, true}, {1, 3, false}};
    int message = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tasks);
        ASSERT_TRUE(until([] { return !freedMemoryReleaseDue(); }));
        const std::uint64_t before = freedMemoryReleases();
        const std::size_t values = seen.size();
        addUnreadMessages(ids, step.tasks, message);
        pump();
        ASSERT_GT(seen.size(), values);
        EXPECT_EQ(seen.back()[0]->unreadMessages, step.firstCount);
        EXPECT_EQ(freedMemoryReleaseDue() || freedMemoryReleases() > before, step.releases);
    }
}

// A page's long list: the first rows' models come first, each with its list, unread count, source
// app and notes, then all of them with theirs; rows beyond the first get theirs with all of them.
// Whether every model of `models` is owned with the first: held in the one block they share.
bool ownedTogether(const SharedTaskItemModels& models) {
    return std::all_of(models.begin(), models.end(), [&](const SharedTaskItemModel& model) {
        return !model.owner_before(models.front()) && !models.front().owner_before(model);
    });
}

// A page of a thousand tasks or more gets its models side by side in one block, as it reads them
// and again when a live source's value changes a thousand of them or more; a smaller page or
// change makes each model apart. A value sent keeps its models as they were.
TEST_F(WatchModels, AThousandModelsOrMoreMadeAtOnceAreHeldInOneBlock) {
    const QStringList ids = thousandTasks();
    for (const auto& [count, together] : std::vector<std::pair<int, bool>>{{999, false}, {1000, true}}) {
        SCOPED_TRACE(count);
        std::vector<SharedTaskItemModels> seen;
        auto watch = here.callShared(ids.mid(0, count)).listen([&](const SharedTaskItemModels& m) { seen.push_back(m); });
        pump();
        ASSERT_FALSE(seen.empty());
        ASSERT_EQ(seen.back().size(), std::size_t(count));
        EXPECT_EQ(ownedTogether(seen.back()), together);
        EXPECT_EQ(seen.back()[1]->id, ids[1]);
        EXPECT_EQ(seen.back()[1]->title, QStringLiteral("Task 1"));
        watch.cancel();
        pump();
    }
    // One more unread message for each of the first `tasks` tasks: as many models made again.
    std::vector<SharedTaskItemModels> seen;
    auto watch = here.callShared(ids).listen([&](const SharedTaskItemModels& m) { seen.push_back(m); });
    pump();
    ASSERT_FALSE(seen.empty());
    const SharedTaskItemModels first = seen.back();
    int message = 0;
    for (const auto& [tasks, together] : std::vector<std::pair<int, bool>>{{999, false}, {1000, true}}) {
        SCOPED_TRACE(tasks);
        const std::size_t values = seen.size();
        addUnreadMessages(ids, tasks, message);
        pump();
        ASSERT_GT(seen.size(), values);
        const SharedTaskItemModels changed(seen.back().begin(), seen.back().begin() + tasks);
        EXPECT_EQ(ownedTogether(changed), together);
        EXPECT_EQ(changed.front()->unreadMessages, together ? 2 : 1);
        EXPECT_EQ(changed.front()->title, QStringLiteral("Task 0"));
    }
    EXPECT_TRUE(ownedTogether(first));
    EXPECT_EQ(first[0]->unreadMessages, 0);
}

TEST_F(WatchModels, ALongListSendsItsFirstRowsFirstAndThenAllWithEveryMark) {
    constexpr int kFirst = WatchTaskItemModelsByIdsUseCase::kFirstRows;
    const int count = 2 * kFirst + 50;
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        ids << QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
        await(tasks->upsertTask(taskRow(ids.back(), QStringLiteral("Task %1").arg(i))));
    }
    exec("INSERT INTO documents (id, title, owner_id, owner_type, author_id, created_at, updated_at, emoji) "
         "VALUES ('d', 'List', 'alice', 'account', 'alice', '2025-03-01T00:00:00.000Z', '2025-03-01T00:00:00.000Z', '📋')");
    exec("INSERT INTO source_apps (id, app_icons, names, platforms) VALUES ('app', '[]', '[{\"locale\":\"default\",\"name\":\"Mail\"}]', '[]')");
    // One row of each mark among the first rows and one far below them.
    struct Marked {
        int list, unread, source, notes;
    };
    const std::vector<Marked> marks{{1, 2, 3, 4}, {count - 4, count - 3, count - 2, count - 1}};
    for (const Marked& at : marks) {
        exec(QStringLiteral("INSERT INTO documents_tasks (document_id, task_id) VALUES ('d', '%1')").arg(ids[at.list]));
        exec(QStringLiteral("INSERT INTO messages (uuid, task_id, author_id, is_author_current_user, content, created_at, read, "
                            "message_type) VALUES ('m%1', '%1', 'bob', 0, 'hi', '2025-03-01T00:00:00.000Z', 0, 0)")
                 .arg(ids[at.unread]));
        exec(QStringLiteral("UPDATE tasks SET external_source_source_app_id = 'app' WHERE id = '%1'").arg(ids[at.source]));
        exec(QStringLiteral("INSERT INTO delta_documents (parent_id, parent_type, version, contents) VALUES ('%1', 'task', 1, "
                            "'[{\"insert\":\"note\\n\"}]')")
                 .arg(ids[at.notes]));
    }
    // Each model has exactly the marks `marked` gives it.
    const auto checkMarks = [&](const std::vector<TaskItemModel>& models, const std::vector<Marked>& marked) {
        const auto has = [&](int i, int Marked::*field) {
            return std::any_of(marked.begin(), marked.end(), [&](const Marked& at) { return at.*field == i; });
        };
        for (int i = 0; i < int(models.size()); ++i) {
            const TaskItemModel& m = models[std::size_t(i)];
            SCOPED_TRACE(m.id.toStdString());
            EXPECT_EQ(m.parents.size(), has(i, &Marked::list) ? 1u : 0u);
            EXPECT_EQ(m.unreadMessages, has(i, &Marked::unread) ? 1 : 0);
            EXPECT_EQ(m.externalSourceTitle, has(i, &Marked::source) ? std::optional<QString>(QStringLiteral("Mail")) : std::nullopt);
            EXPECT_EQ(m.hasDescription, has(i, &Marked::notes));
        }
    };
    const auto idsOf = [](const std::vector<TaskItemModel>& models) {
        QStringList out;
        for (const auto& m : models) out << m.id;
        return out;
    };
    auto w = window();
    WatchTaskItemModelsByIdsUseCase inWindow(w.documents, w.tasks, w.messages, w.sourceApps, w.deltaDocuments);
    std::vector<std::vector<TaskItemModel>> seen;
    auto watch = inWindow.callFirstRowsFirst(ids).listen([&](const std::vector<TaskItemModel>& m) { seen.push_back(m); });
    pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(idsOf(seen[0]), ids.mid(0, kFirst));
    checkMarks(seen[0], {marks[0]});
    EXPECT_EQ(idsOf(seen[1]), ids);
    checkMarks(seen[1], marks);
    // From then on one watch of all of them: a change below the first rows is one value.
    await(tasks->updateTask(ids.back(), TaskRowUpdate{.title = QStringLiteral("Renamed")}));
    pump();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].back().title, QStringLiteral("Renamed"));

    // No row among the first ids: nothing is sent until all of them have come.
    QStringList laterOnly;
    for (int i = 0; i < kFirst; ++i) laterOnly << QStringLiteral("gone%1").arg(i);
    laterOnly += ids;
    std::vector<std::vector<TaskItemModel>> later;
    auto second = inWindow.callFirstRowsFirst(laterOnly).listen([&](const std::vector<TaskItemModel>& m) { later.push_back(m); });
    pump();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(idsOf(later[0]), ids);
}

// A page that draws the first rows before the reads of all of them starts those reads when its
// later call runs: until then the first rows' models are all it has, then all of them come. A
// list whose first ids have no rows asks for all of them at once, as there is nothing to draw.
// The shared models (a page's rows) and their copies (a list editor's lines) alike.
TEST_F(WatchModels, ALongListReadsAllOfThemWhenItsLaterCallRuns) {
    constexpr int kFirst = WatchTaskItemModelsByIdsUseCase::kFirstRows;
    QStringList ids;
    for (int i = 0; i < 2 * kFirst + 50; ++i) {
        ids << QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
        await(tasks->upsertTask(taskRow(ids.back(), QStringLiteral("Task %1").arg(i))));
    }
    QStringList gone;
    for (int i = 0; i < kFirst; ++i) gone << QStringLiteral("gone%1").arg(i);
    const struct {
        const char* what;
        QStringList ids;
        std::vector<qsizetype> sizesBefore;  // the values sent before the later call runs
        int laterCalls;
    } cases[] = {
        {"first rows drawn first", ids, {kFirst}, 1},
        {"no row among the first ids", gone + ids, {ids.size()}, 0},
    };
    auto w = window();
    WatchTaskItemModelsByIdsUseCase inWindow(w.documents, w.tasks, w.messages, w.sourceApps, w.deltaDocuments);
    for (const bool shared : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(shared ? "shared models" : "copies");
            std::vector<std::function<void()>> later;
            std::vector<qsizetype> sizes;
            const auto startLater = [&](std::function<void()> start) { later.push_back(std::move(start)); };
            auto watch = shared ? inWindow.callFirstRowsFirstShared(c.ids, startLater)
                                      .listen([&](const SharedTaskItemModels& m) { sizes.push_back(qsizetype(m.size())); })
                                : inWindow.callFirstRowsFirst(c.ids, startLater)
                                      .listen([&](const std::vector<TaskItemModel>& m) { sizes.push_back(qsizetype(m.size())); });
            pump();
            EXPECT_EQ(sizes, c.sizesBefore);
            ASSERT_EQ(int(later.size()), c.laterCalls);
            if (later.empty()) continue;
            later.front()();
            pump();
            EXPECT_EQ(sizes, (std::vector<qsizetype>{kFirst, ids.size()}));
            EXPECT_EQ(later.size(), 1u);
        }
    }
}

// The source apps of many tasks are read again for a write of one of them or of a source app,
// not for another task's add, change or removal.
TEST_F(WatchModels, SourceAppsOfManyTasksAreReadAgainOnlyForTheirOwnRows) {
    QStringList ids;
    for (int i = 0; i < 1500; ++i) ids << QStringLiteral("w%1").arg(i);
    await(tasks->upsertTask(taskRow("w7", "Watched")));
    exec("INSERT INTO source_apps (id, app_icons, names, platforms) VALUES ('app', '[]', '[{\"locale\":\"default\",\"name\":\"Mail\"}]', '[]')");
    std::vector<std::size_t> sizes;
    auto watch = sourceApps->watchSourceAppsByTaskIds(ids).listen([&](const BulkSourceAppData& data) { sizes.push_back(data.dataByTaskId.size()); });
    pump();
    ASSERT_EQ(sizes, std::vector<std::size_t>{0});
    const TaskRowUpdate fromMail{.source = ExternalSource{QStringLiteral("app"), {}, {}, {}}};
    const struct {
        const char* what;
        std::function<QCoro::Task<>()> write;
        std::optional<std::size_t> readAgainWith;
    } steps[] = {
        {"another task added", [&] { return tasks->upsertTask(taskRow("other")); }, std::nullopt},
        {"another task given the app", [&] { return tasks->updateTask("other", fromMail); }, std::nullopt},
        {"another task removed", [&] { return tasks->deleteTask("other"); }, std::nullopt},
        {"a watched task given the app", [&] { return tasks->updateTask("w7", fromMail); }, 1},
        {"a watched task added with it",
         [&] {
             Task added = taskRow("w8");
             added.externalSourceSourceAppId = QStringLiteral("app");
             return tasks->upsertTask(added);
         },
         2},
        {"a watched task removed", [&] { return tasks->deleteTask("w8"); }, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const auto before = sizes.size();
        await(step.write());
        pump();
        ASSERT_EQ(sizes.size(), before + (step.readAgainWith ? 1 : 0));
        if (step.readAgainWith) {
            EXPECT_EQ(sizes.back(), *step.readAgainWith);
        }
    }
    // A source app's own change reaches it.
    exec("UPDATE source_apps SET names = '[]'");
    database.sql().notify({{"source_apps", kit::TableChangeKind::update}});
    pump();
    EXPECT_EQ(sizes.size(), 5u);
}

TEST_F(WatchModels, AWindowSeesACompletionMadeAnywhere) {
    await(tasks->upsertTask(taskRow("t", "Road")));
    auto w = window();
    WatchTaskItemModelByIdUseCase watchOne(w.documents, w.tasks, w.messages, w.sourceApps, w.deltaDocuments);
    std::vector<std::optional<TaskItemModel>> seen;
    auto watch = watchOne.call("t").listen([&](const std::optional<TaskItemModel>& m) { seen.push_back(m); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen[0]);
    EXPECT_FALSE(seen[0]->completedAt.has_value());
    await(tasks->updateTask("t", TaskRowUpdate{.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 9))}));
    pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1]->completedAt, DateTime(zyn::UtcDateTime(2025, 3, 9)));
    await(tasks->deleteTask("t"));
    pump();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], std::nullopt);
    // Cancelled, the window's watch stops.
    watch.cancel();
    await(tasks->upsertTask(taskRow("t", "Back")));
    pump();
    EXPECT_EQ(seen.size(), 3u);
}

// The first sync into an empty tasks table writes around the repository in one transaction; the
// windows watching already see what it committed, and nothing of a commit that failed.
class FirstSyncWatched : public WatchModels {
protected:
    std::shared_ptr<ZynAccountRepository> account = [] {
        auto a = std::make_shared<ZynAccountRepository>(
            AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
        a->setAccountId(QStringLiteral("alice"));
        return a;
    }();
    std::shared_ptr<UpdateDeleter> updates = std::make_shared<UpdateDeleter>(std::make_shared<EventConsistencyChecker>(), &database);
    std::shared_ptr<TaskDeleter> deleter = std::make_shared<TaskDeleter>(
        std::make_shared<EventConsistencyChecker>(), tasks, std::make_shared<DeltaDocumentPersistence>(deltaDocuments, nullptr), updates);
    BatchedTaskEventHandlerFactory factory{&database, std::make_shared<RecordingErrorReportingService>(), deleter, account, updates, tasks};

    static DateTime at(int day) { return DateTime(zyn::UtcDateTime(2025, 3, day)); }
    static TaskEvent created(const QString& id, const QString& title) {
        return TaskEvent::created({.id = id, .sequenceId = 1, .actorId = "alice", .timestamp = at(2), .title = title});
    }
    // The list the first sync brings: p holds a and b, a completed and labelled.
    static std::vector<TaskEvent> firstList() {
        return {created("a", "A"), created("b", "B"), created("p", "Parent"),
                TaskEvent::labelAdded({.id = "a", .sequenceId = 2, .timestamp = at(3), .label = "work"}),
                TaskEvent::labelAdded({.id = "a", .sequenceId = 3, .timestamp = at(3), .label = "home"}),
                TaskEvent::subtaskAdded({.id = "p", .sequenceId = 2, .timestamp = at(3), .subtaskId = "a"}),
                TaskEvent::subtaskAdded({.id = "p", .sequenceId = 3, .timestamp = at(3), .subtaskId = "b"}),
                TaskEvent::completed({.id = "a", .sequenceId = 4, .timestamp = at(4)})};
    }
};

TEST_F(FirstSyncWatched, WindowsWatchingBeforeTheFirstSyncShowTheCommittedTasks) {
    auto w = window();
    WatchTaskItemModelsByIdsUseCase inWindow(w.documents, w.tasks, w.messages, w.sourceApps, w.deltaDocuments);
    std::vector<std::vector<TaskItemModel>> seen, seenHere;
    auto watch = inWindow.call({"a", "p"}).listen([&](const std::vector<TaskItemModel>& m) { seen.push_back(m); });
    auto watchHere = here.call({"a", "p"}).listen([&](const std::vector<TaskItemModel>& m) { seenHere.push_back(m); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].empty());

    auto handler = await(factory.create());
    ASSERT_TRUE(handler);
    await(handler->call(firstList()));
    pump();
    for (const auto* values : {&seen, &seenHere}) {
        ASSERT_FALSE(values->empty());
        const auto& last = values->back();
        ASSERT_EQ(titles(last), (QStringList{"A", "Parent"}));
        EXPECT_EQ(last[0].labels, (QStringList{"work", "home"}));
        EXPECT_EQ(last[0].completedAt, at(4));
        ASSERT_EQ(last[0].parents.size(), 1u);
        EXPECT_EQ(last[0].parents[0].identifier, DocumentIdentifier::task("p"));
        EXPECT_EQ(last[1].subtasksCount, 2);
        EXPECT_EQ(last[1].completedSubtasksCount, 1);
    }
    // What the window shows is what a watch started now reads.
    std::vector<std::vector<TaskItemModel>> fresh;
    auto later = inWindow.call({"a", "p"}).listen([&](const std::vector<TaskItemModel>& m) { fresh.push_back(m); });
    pump();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0], seen.back());
}

TEST_F(FirstSyncWatched, ACommitThatRollsBackShowsNothing) {
    auto w = window();
    WatchTaskItemModelsByIdsUseCase inWindow(w.documents, w.tasks, w.messages, w.sourceApps, w.deltaDocuments);
    std::vector<std::vector<TaskItemModel>> seen;
    auto watch = inWindow.call({"a", "b"}).listen([&](const std::vector<TaskItemModel>& m) { seen.push_back(m); });
    pump();
    auto handler = await(factory.create());
    ASSERT_TRUE(handler);
    // A row of b lands meanwhile: the commit's insert of b fails and its transaction rolls back.
    exec("INSERT INTO tasks (id, title, owner_id, author_id, inception_at, updated_at) VALUES "
         "('b', 'Stored', 'alice', 'alice', '2025-03-01T00:00:00.000Z', '2025-03-01T00:00:00.000Z')");
    EXPECT_ANY_THROW(await(handler->call(firstList())));
    pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().empty());
    EXPECT_EQ(await(tasks->getTaskById("a")), std::nullopt);
}

}  // namespace
}  // namespace quillane::testing
