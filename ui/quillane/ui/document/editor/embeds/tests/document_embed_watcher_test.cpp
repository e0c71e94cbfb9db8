/*
 * Runs the watcher inside a real editor fixture, with a subject in place of the task source and a
 * recording handler in place of the title saver. Rig wires these together and starts the watcher
 * in its constructor, so each test begins with the first watch already asked for if its nodes hold
 * a task line. Tests then push task values or execute edits, and check the recorded watches,
 * titles, created tasks and transactions. The cases cover making and replacing the watch, drafts,
 * slash commands, stale lines and stopping.
 */
#include "ui/quillane/ui/document/editor/embeds/document_embed_watcher.h"

#include "kit/async/publish_subject.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "ui/quillane/ui/document/editor/commands/task_item_node_update_handler.h"
#include "ui/quillane/ui/document/editor/integrations/tests/task_line_rig.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tags_plugin.h"
#include "ui/quillane/ui/document/editor/task_item/task_commands.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <gtest/gtest.h>

namespace quillane {
namespace document_embed_watcher_test {

using namespace kit::editor;
using namespace kit::editor::testing;

// Microseconds since the epoch; kLate is 60 seconds after kEarly.
constexpr std::int64_t kEarly = 1'700'000'000'000'000;
constexpr std::int64_t kLate = kEarly + 60'000'000;

zyn::UtcDateTime at(std::int64_t micros) { return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(micros); }

using task_line_testing::Calls;
using task_line_testing::RecordingHandler;

// Each line is stamped kLate, which is also the default of task() below, so a task made with the
// defaults gives no reason to update through its time.
NodePtr line(const char* id, const char* title, const char* taskId, bool draft = false, QStringList labels = {}) {
    TaskItemFields fields;
    fields.taskId = QString::fromUtf8(taskId);
    fields.draft = draft;
    fields.labels = std::move(labels);
    fields.updatedAt = at(kLate);
    return std::make_shared<TaskItemNode>(QString::fromUtf8(id), fields, AttributedText(QString::fromUtf8(title)));
}

// An editor with the task-line commands and the watcher over its document; every watch asked
// for is kept with its ids.
struct Rig {
    // Handlers and callbacks are all in place before startWatching, because that call asks for a
    // watch at once when the nodes hold a task line.
    Rig(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection = std::nullopt) : fixture(std::move(nodes), selection) {
        TaskCommandsSetUp setUp;
        setUp.updateHandler = titles;
        fixture.editor->prependRequestHandlers(taskRequestHandlers(setUp));
        DocumentEmbedWatcher::Arguments arguments;
        arguments.document = fixture.document;
        arguments.watchTasksByIds = [this](QStringList ids) {
            // One entry per watch, its ids joined by commas; a watch for no ids adds an empty
            // string. Every watch gets the same subject, so a pushed value is not filtered by the
            // ids asked for.
            watches << ids.join(QLatin1Char(','));
            return tasks.stream();
        };
        // The suffix shows up if the copy still carries the draft flag, so a plain "task-1" in a
        // test also checks that the flag was cleared.
        arguments.onTaskItemCreated = [this](TaskItemNodePtr created) { this->created << created->taskId() + (created->draft() ? "(draft)" : ""); };
        arguments.execute = [this](const EditRequests& requests) { fixture.editor->execute(requests); };
        arguments.taskItemNodeUpdateHandler = titles;
        watcher = std::make_unique<DocumentEmbedWatcher>(std::move(arguments));
        watcher->startWatching();
    }
    void type(const QString& text) { fixture.editor->execute(EditRequests{std::make_shared<InsertPlainTextAtCaretRequest>(text)}); }
    // The id must name an existing task line: the lookup is dereferenced directly, and the cast
    // throws for another kind of node.
    const TaskItemNode& taskLine(const char* id) const {
        return dynamic_cast<const TaskItemNode&>(*fixture.document->nodeById(QString::fromUtf8(id)));
    }

    // The order of these fields matters. The initializer of titles uses calls, so calls comes
    // first; watcher comes after fixture and tasks, so it is destroyed, and its subscriptions
    // dropped, while both still exist.
    EditorFixture fixture;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<RecordingHandler> titles = std::make_shared<RecordingHandler>(calls);
    kit::PublishSubject<std::vector<TaskItemModel>> tasks;
    std::unique_ptr<DocumentEmbedWatcher> watcher;
    QStringList watches;
    QStringList created;
};

TaskItemModel task(const char* id, QStringList labels = {}, std::int64_t updatedAt = kLate, std::int64_t subtasks = 0) {
    TaskItemModel model;
    model.id = QString::fromUtf8(id);
    model.labels = std::move(labels);
    model.updatedAt = at(updatedAt);
    model.subtasksCount = subtasks;
    return model;
}

TEST(DocumentEmbedWatcherTest, WatchesOnlyOnceThereAreTaskLines) {
    Rig rig({paragraph("p", "text")}, caret("p", 4));
    // A paragraph alone gives no ids, and with no earlier watch to replace the source is not asked
    // at all.
    EXPECT_TRUE(rig.watches.isEmpty());
    rig.fixture.editor->execute(EditRequests{std::make_shared<InsertNodeAtIndexRequest>(1, line("t", "milk", "task-1"))});
    EXPECT_EQ(rig.watches, QStringList{"task-1"});
    // Typing in a line is no change of structure: the watch stays.
    rig.fixture.editor->execute(EditRequests{std::make_shared<ChangeSelectionRequest>(caret("t", 4), SelectionChangeType::placeCaret,
                                                                                       SelectionReason::userInteraction)});
    rig.type(QStringLiteral("s"));
    EXPECT_EQ(rig.watches, QStringList{"task-1"});
    EXPECT_EQ(rig.calls->list, QStringList{"title task-1 milks"});
    // Removing the line watches the ids left (none).
    rig.fixture.editor->execute(EditRequests{std::make_shared<DeleteNodeRequest>(QStringLiteral("t"))});
    // The second entry is the empty string that joining zero ids gives: the source was asked
    // again, this time for nothing.
    EXPECT_EQ(rig.watches, (QStringList{"task-1", ""}));
}

TEST(DocumentEmbedWatcherTest, FirstEditOfADraftCreatesItsTaskOnce) {
    Rig rig({line("t", "", "task-1", true)}, caret("t", 0));
    rig.type(QStringLiteral("b"));
    EXPECT_EQ(rig.created, QStringList{"task-1"});
    EXPECT_FALSE(rig.taskLine("t").draft());
    // The watcher returns after reporting the created task, so the first letter sends no title of
    // its own.
    EXPECT_TRUE(rig.calls->list.isEmpty());
    rig.type(QStringLiteral("u"));
    EXPECT_EQ(rig.created, QStringList{"task-1"});
    // With the flag cleared the second key takes the ordinary path, which sends the line's whole
    // text "bu" and not just the new letter.
    EXPECT_EQ(rig.calls->list, QStringList{"title task-1 bu"});
}

// The "/" command being typed in a task line is no part of its title: an empty line with only
// the command sends an empty title (a sublist made from it would otherwise be titled "/"), the
// text before a command goes alone, and a cancelled command's characters join the title again.
TEST(DocumentEmbedWatcherTest, TheSlashCommandBeingTypedIsNoPartOfTheTitle) {
    struct Delegate final : DocumentEditorTagsPluginDelegate {
        explicit Delegate(bool onlyTasks) : onlyTasks(onlyTasks) {}
        bool composesOnlyInTaskItems() const override { return onlyTasks; }
        bool onlyTasks;
    };
    struct Case {
        const char* name;
        const char* before;
        const char* typed;
        QString last;
    };
    // The recorded form is "title", the task id and the title, parted by spaces, so an empty title
    // leaves a trailing space. In the last case the space typed before the slash belongs to the
    // title and stays.
    const Case cases[] = {
        {"only the command", "", "/", QStringLiteral("title task-1 ")},
        {"the command's query", "", "/sub", QStringLiteral("title task-1 ")},
        {"after a title", "Pack bags", " /sub", QStringLiteral("title task-1 Pack bags ")},
    };
    for (const auto& c : cases) {
        // Counts bytes, which equals the caret offset here because the texts are plain ASCII.
        const int start = int(qstrlen(c.before));
        Rig rig({line("t", c.before, "task-1")}, caret("t", start));
        DocumentEditorTagsPlugin plugin({{tagRuleAt(), std::make_shared<Delegate>(true)},
                                         {tagRuleHash(), std::make_shared<Delegate>(true)},
                                         {tagRuleSlash(), std::make_shared<Delegate>(false)}});
        plugin.attach(*rig.fixture.editor);
        // One execution per character, as when typing, so the plugin meets the slash first and the
        // query after it.
        for (const QChar ch : QString::fromUtf8(c.typed)) rig.type(QString(ch));
        // The trigger's own insertion is heard before the mark is set; the title saves keep only
        // the newest title of a task, so the one sent once the mark is there is what counts.
        ASSERT_FALSE(rig.calls->list.isEmpty()) << c.name;
        EXPECT_EQ(rig.calls->list.last(), c.last) << c.name;
        // No text changes here, so the new title can come only from the watcher hearing the change
        // of the command's mark.
        rig.fixture.editor->execute(EditRequests{std::make_shared<CancelComposingZynActionTagRequest>(tagRuleSlash())});
        EXPECT_EQ(rig.calls->list.last(), QStringLiteral("title task-1 ") + QString::fromUtf8(c.before) + QString::fromUtf8(c.typed)) << c.name;
        plugin.detach(*rig.fixture.editor);
    }
}

TEST(DocumentEmbedWatcherTest, StaleLinesFollowTheirTasks) {
    struct Case {
        const char* name;
        TaskItemModel task;
        QStringList labels;
        bool updated;
    };
    // The line has no labels, no subtasks and the time kLate. The first three cases each change
    // one thing that calls for an update; one microsecond later is enough. An equal or earlier
    // time with the same facts is not.
    const Case cases[] = {
        {"new label", task("task-1", {"home"}), {"home"}, true},
        {"new subtask", task("task-1", {}, kLate, 1), {}, true},
        {"same facts, later update", task("task-1", {}, kLate + 1), {}, true},
        {"same facts, same update", task("task-1", {}, kLate), {}, false},
        {"older update and nothing else", task("task-1", {}, kEarly), {}, false},
    };
    for (const auto& c : cases) {
        Rig rig({line("t", "milk", "task-1")}, caret("t", 0));
        rig.tasks.add({c.task});
        EXPECT_EQ(rig.taskLine("t").labels(), c.labels) << c.name;
        // The number of transactions tells an update from none even where the labels look the same
        // before and after.
        EXPECT_EQ(rig.fixture.transactions.size(), c.updated ? 1u : 0u) << c.name;
        // The same value again is no news.
        rig.tasks.add({c.task});
        EXPECT_EQ(rig.fixture.transactions.size(), c.updated ? 1u : 0u) << c.name;
    }
    // A task shown on two lines is left alone, while the other tasks of the same value reach
    // their own lines, whatever order the value holds them in.
    Rig twice({line("a", "milk", "task-1"), line("b", "milk", "task-1"), line("c", "eggs", "task-2"), line("d", "tea", "task-3")},
              caret("a", 0));
    // The lines show tasks 1, 1, 2, 3 and the value holds 3, 1, 2, so matching by position would
    // put labels on the wrong lines. The label for task-1 would update a line if the task had only
    // one.
    twice.tasks.add({task("task-3", {"shop"}), task("task-1", {"home"}), task("task-2", {"farm"})});
    EXPECT_TRUE(twice.taskLine("a").labels().isEmpty());
    EXPECT_TRUE(twice.taskLine("b").labels().isEmpty());
    EXPECT_EQ(twice.taskLine("c").labels(), QStringList{QStringLiteral("farm")});
    EXPECT_EQ(twice.taskLine("d").labels(), QStringList{QStringLiteral("shop")});
}

TEST(DocumentEmbedWatcherTest, StoppedWatcherHearsNothing) {
    Rig rig({line("t", "milk", "task-1")}, caret("t", 4));
    // Ends both subscriptions, so the pushed label must not reach the line and the typed letter
    // must not reach the title handler.
    rig.watcher->stopWatching();
    rig.tasks.add({task("task-1", {"home"})});
    rig.type(QStringLiteral("s"));
    EXPECT_TRUE(rig.taskLine("t").labels().isEmpty());
    EXPECT_TRUE(rig.calls->list.isEmpty());
    EXPECT_FALSE(rig.watcher->watchedTaskIds());
}

}  // namespace document_embed_watcher_test
}  // namespace quillane
