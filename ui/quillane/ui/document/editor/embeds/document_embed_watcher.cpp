/*
 * Keeps two subscriptions: one on the document's change log and one on the stream of tasks for the
 * ids its task lines hold. Stream values pass through onTasksUpdated, which picks the stale lines
 * and sends their updates as one batch of edit requests. Document changes pass through
 * onDocumentChanged, which sends typed titles on through handleTitleChanges and, after a change of
 * structure, compares the ids again. watchedIds_ decides whether a new stream is needed, and
 * lastTasks_ drops repeated values. Both are reset together with the subscription they describe.
 */
#include "ui/quillane/ui/document/editor/embeds/document_embed_watcher.h"

#include "kit/editor/model/document_change.h"
#include "ui/quillane/ui/document/editor/commands/editor_events.h"
#include "ui/quillane/ui/document/editor/commands/open_slash_command.h"
#include "ui/quillane/ui/document/editor/commands/task_item_node_update_handler.h"
#include "ui/quillane/ui/document/editor/conversion/conversion_events.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"
#include "ui/zyn_utils/date_converters.h"

#include <QHash>

#include <typeinfo>
#include <utility>

namespace quillane {

using namespace kit::editor;

namespace {

// Brings both forms of a timestamp to UTC, so that shouldUpdateNode can compare instants. An
// absent value stays absent, which counts there as a reason to update.
std::optional<zyn::UtcDateTime> utc(const std::optional<zyn::Iso8601Value>& value) {
    if (!value) return std::nullopt;
    if (const auto* instant = std::get_if<zyn::UtcDateTime>(&*value)) return *instant;
    return std::get<zyn::LocalDateTime>(*value).toUtcDateTime();
}

// Changes that can add or take away task lines (lines inserted and removed, the commonest,
// asked first: a body put in whole is thousands of them).
bool changesStructure(const DocumentChange& change) {
    return dynamic_cast<const NodeInsertedEvent*>(&change) || dynamic_cast<const NodeRemovedEvent*>(&change) ||
           dynamic_cast<const SublistConvertedToTaskEvent*>(&change) || dynamic_cast<const TaskMovedToAnotherDocumentEvent*>(&change) ||
           dynamic_cast<const TaskConvertedToNodeEvent*>(&change) || dynamic_cast<const NodeConvertedToTaskEvent*>(&change) ||
           dynamic_cast<const TaskConvertedToSublistEvent*>(&change);
}

// A "/" command that starts or ends changes a task line's title without changing its text: the
// command's characters are no part of the title while it is being typed, and are again once it
// is cancelled.
bool marksSlashCommand(const DocumentChange& change) {
    const auto* marked = dynamic_cast<const AttributionChangeEvent*>(&change);
    if (!marked) return false;
    // The event can carry several attributions and null entries; one match is enough.
    for (const auto& attribution : marked->attributions())
        if (attribution && attribution->id() == kSlashTagComposingId) return true;
    return false;
}

}  // namespace

DocumentEmbedWatcher::DocumentEmbedWatcher(Arguments arguments) : args_(std::move(arguments)) {}

DocumentEmbedWatcher::~DocumentEmbedWatcher() {
    *alive_ = false;
    stopWatching();
}

// With no task line in the document this only listens; the first watch is then made by the change
// that brings a line in.
void DocumentEmbedWatcher::startWatching() {
    documentListening_ = args_.document->addListener([this](const DocumentChangeLog& changes) { onDocumentChanged(changes); });
    registerEmbedListeners();
}

// The ids are forgotten along with the watch: if they stayed, a later startWatching with the same
// lines would find them equal and return without listening.
void DocumentEmbedWatcher::stopWatching() {
    documentListening_ = {};
    watching_ = {};
    watchedIds_.reset();
    lastTasks_.reset();
}

std::optional<QStringList> DocumentEmbedWatcher::watchedTaskIds() const { return watchedIds_; }

std::vector<std::shared_ptr<const TaskItemNode>> DocumentEmbedWatcher::taskLines() const {
    std::vector<std::shared_ptr<const TaskItemNode>> lines;
    for (const auto& node : args_.document->nodes()) {
        // The exact type is asked for, so a type derived from TaskItemNode is not counted; the
        // match is also what makes the static cast valid.
        if (node && typeid(*node) == typeid(TaskItemNode)) lines.push_back(std::static_pointer_cast<const TaskItemNode>(node));
    }
    return lines;
}

void DocumentEmbedWatcher::registerEmbedListeners() {
    const auto lines = taskLines();
    // Once a watch exists, an empty list is passed on too: removing the last line of task-1
    // changes the ids from [task-1] to [], and the old watch must end.
    if (watchedIds_ || !lines.empty()) registerExternalUpdateListeners(lines);
}

void DocumentEmbedWatcher::registerExternalUpdateListeners(const std::vector<std::shared_ptr<const TaskItemNode>>& lines) {
    QStringList ids;
    for (const auto& line : lines) ids << line->taskId();
    // Order and repeats count in this comparison: swapping two lines makes a new watch, and a task
    // shown on two lines has its id in the list twice.
    if (watchedIds_ && *watchedIds_ == ids) return;
    watching_ = {};
    // Without this reset, a first value of the new watch that equals the last one of the old watch
    // would be dropped.
    lastTasks_.reset();
    // Set before the check for a stream source, so watchedTaskIds() reports the ids even when none
    // was given.
    watchedIds_ = ids;
    if (!args_.watchTasksByIds) return;
    // The callback looks at this weak pointer before it touches any member, so a value arriving
    // after the watcher is destroyed does nothing.
    std::weak_ptr<bool> alive = alive_;
    watching_ = args_.watchTasksByIds(ids).listen([this, alive](const std::vector<TaskItemModel>& tasks) {
        if (alive.expired()) return;
        // A value equal to the one before is no news.
        if (lastTasks_ && *lastTasks_ == tasks) return;
        lastTasks_ = tasks;
        onTasksUpdated(tasks);
    });
}

bool DocumentEmbedWatcher::shouldUpdateNode(const TaskItemNode& line, const TaskItemModel& task) {
    // Differing facts count whichever side is newer: a task with an earlier update time but other
    // labels still updates its line. The times decide only when all the facts agree.
    if (line.subtasksCount() != task.subtasksCount || line.completedSubtasksCount() != task.completedSubtasksCount) return true;
    if (line.labels() != task.labels) return true;
    if (line.hasContent() != task.hasDescription) return true;
    const auto taskUpdatedAt = utc(task.updatedAt);
    if (!line.updatedAt() || !taskUpdatedAt) return true;
    return *line.updatedAt() < *taskUpdatedAt;
}

void DocumentEmbedWatcher::onTasksUpdated(const std::vector<TaskItemModel>& tasks) {
    // Each task's line by its id, looked up once per task: a list of thousands of task lines
    // must not compare every task with every line.
    QHash<QString, std::pair<std::shared_ptr<const TaskItemNode>, int>> lineOfTask;
    const auto lines = taskLines();
    lineOfTask.reserve(qsizetype(lines.size()));
    for (const auto& line : lines) {
        // A new entry starts with a count of 0, so two lines for task-1 leave it at 2 and the loop
        // below passes that task over.
        auto& entry = lineOfTask[line->taskId()];
        entry.first = line;
        ++entry.second;
    }
    EditRequests requests;
    for (const auto& task : tasks) {
        const auto found = lineOfTask.constFind(task.id);
        // A task shown on two lines is never updated from here.
        if (found == lineOfTask.constEnd() || found->second != 1) continue;
        const auto& match = found->first;
        if (shouldUpdateNode(*match, task)) requests.push_back(std::make_shared<BatchTaskUpdateRequest>(match->id(), task));
    }
    // All stale lines go out in one execution, and none is made when every line is current.
    if (!requests.empty() && args_.execute) args_.execute(requests);
}

void DocumentEmbedWatcher::onDocumentChanged(const DocumentChangeLog& changes) {
    if (changes.empty()) return;
    bool structureChanged = false;
    QStringList edited;
    for (const auto& change : changes) {
        if (!change) continue;
        if (!structureChanged && changesStructure(*change)) {
            structureChanged = true;
        } else if (structureChanged && (dynamic_cast<const NodeInsertedEvent*>(change.get()) || dynamic_cast<const NodeRemovedEvent*>(change.get()))) {
            continue;
        } else if (dynamic_cast<const TextInsertionEvent*>(change.get()) || dynamic_cast<const TextDeletedEvent*>(change.get()) ||
                   marksSlashCommand(*change)) {
            // Each node is listed once, in the order of first edit: five insertions into one line
            // in the same log send one title.
            if (!edited.contains(change->nodeId())) edited << change->nodeId();
        }
    }
    // Runs after the whole log is read. The ids are then compared at most once per log, however
    // many lines came or went.
    handleTitleChanges(edited);
    if (structureChanged) registerEmbedListeners();
}

void DocumentEmbedWatcher::handleTitleChanges(const QStringList& nodeIds) {
    for (const QString& nodeId : nodeIds) {
        // The node is read as it stands now, not as the event described it; one edited and then
        // removed in the same log is no longer found and is skipped.
        const auto node = args_.document->nodeById(nodeId);
        if (!node || typeid(*node) != typeid(TaskItemNode)) continue;
        const auto line = std::static_pointer_cast<const TaskItemNode>(node);
        if (line->draft()) {
            // The copy handed out already has the flag cleared, while the document's own line
            // keeps it until the request below has run.
            TaskItemNodeChanges created;
            created.draft = false;
            if (args_.onTaskItemCreated) args_.onTaskItemCreated(line->copyTaskItemNodeWith(created));
            // Requests made while the document tells its listeners run once they all have heard.
            if (args_.execute) args_.execute(EditRequests{std::make_shared<ChangeTaskDraftStateRequest>(nodeId, false)});
            return;
        }
        if (args_.taskItemNodeUpdateHandler) args_.taskItemNodeUpdateHandler->onTitleChanged(line->taskId(), withoutOpenSlashCommand(line->text()));
    }
}

}  // namespace quillane
