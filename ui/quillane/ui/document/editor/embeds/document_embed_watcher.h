#pragma once

// Keeps the task lines of an open list or notes in step with their tasks, and carries their
// typed titles to the tasks.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/mutable_document.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class TaskItemNodeUpdateHandler;

// Watches the tasks of the document's task lines (one watch for the ids in document order, made
// again only when a change of structure changes them) and brings a line whose task moved on up
// to date. A title typed into a task line goes to the page's handler; the first edit of a draft
// line creates its task instead and then clears the line's draft flag (the rest of that change
// is not looked at).
class DocumentEmbedWatcher {
public:
    struct Arguments {
        std::shared_ptr<kit::editor::MutableDocument> document;
        std::function<kit::Stream<std::vector<TaskItemModel>>(QStringList taskIds)> watchTasksByIds;
        std::function<void(TaskItemNodePtr line)> onTaskItemCreated;
        std::function<void(const kit::editor::EditRequests&)> execute;
        std::shared_ptr<TaskItemNodeUpdateHandler> taskItemNodeUpdateHandler;
    };

    explicit DocumentEmbedWatcher(Arguments arguments);
    ~DocumentEmbedWatcher();
    DocumentEmbedWatcher(const DocumentEmbedWatcher&) = delete;
    DocumentEmbedWatcher& operator=(const DocumentEmbedWatcher&) = delete;

    void startWatching();
    // No value of the watch reaches the document after this.
    void stopWatching();

    // The ids the current watch is for; none without one.
    std::optional<QStringList> watchedTaskIds() const;

    // Whether the line shows older facts than the task: subtask counts, labels, the notes'
    // presence, or an update time that is missing or earlier than the task's.
    static bool shouldUpdateNode(const TaskItemNode& line, const TaskItemModel& task);

private:
    void registerEmbedListeners();
    void registerExternalUpdateListeners(const std::vector<std::shared_ptr<const TaskItemNode>>& lines);
    void onTasksUpdated(const std::vector<TaskItemModel>& tasks);
    void onDocumentChanged(const kit::editor::DocumentChangeLog& changes);
    void handleTitleChanges(const QStringList& nodeIds);
    std::vector<std::shared_ptr<const TaskItemNode>> taskLines() const;

    Arguments args_;
    kit::Subscription documentListening_;
    kit::Subscription watching_;
    std::optional<QStringList> watchedIds_;
    std::optional<std::vector<TaskItemModel>> lastTasks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
