#include "ui/quillane/ui/document/editor/commands/remote_update_commands.h"

#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/ui/document/editor/collaboration/document_position_to_delta_position_converter.h"
#include "ui/quillane/ui/document/editor/commands/editor_events.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/async/exception.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"

#include <QHash>
#include <QSet>

#include <typeinfo>
#include <variant>

namespace quillane {

namespace {

using kit::editor::DocumentPosition;
using kit::editor::NodePtr;

const TaskItemNode* asTask(const NodePtr& node) {
    return node && typeid(*node) == typeid(TaskItemNode) ? static_cast<const TaskItemNode*>(node.get()) : nullptr;
}

kit::editor::EditEventPtr tagged(std::shared_ptr<kit::editor::DocumentChange> change, const QString& origin) {
    change->setOrigin(origin);
    return kit::editor::documentEdit(std::move(change));
}

// A position moved into its node's text (a caret left past the end by a change it did not hear of).
DocumentPosition clamped(const kit::editor::Document& document, DocumentPosition position) {
    auto* offset = std::get_if<kit::editor::TextNodePosition>(&position.nodePosition);
    const auto* text = dynamic_cast<const kit::editor::TextNode*>(document.nodeById(position.nodeId).get());
    if (offset && text) offset->offset = std::clamp(offset->offset, 0, text->text().length());
    return position;
}

}  // namespace

QString shorterToStringForDocumentNodes(const kit::editor::Document& document) {
    QString out;
    for (int i = 0; i < document.nodeCount(); ++i) {
        const NodePtr node = document.nodeAt(i);
        if (const auto* task = asTask(node)) {
            // The title is user text: its length stands in for it.
            out += QStringLiteral("TaskItemNode{nodeId: %1, taskId: %2, title: (length %3)}").arg(task->id(), task->taskId()).arg(task->text().length());
        } else {
            out += node->describe();
        }
    }
    return out;
}

void UpdateDocumentCommand::reportDuplicates(const QStringList& duplicates, const kit::editor::Document& current) const {
    const QString set = QStringLiteral("{") + duplicates.join(QStringLiteral(", ")) + QStringLiteral("}");
    if (!errorReportingService_) return;
    errorReportingService_->leaveBreadcrumb(QStringLiteral("Duplicated task item node(s) found"), QStringLiteral("UpdateDocumentCommand"),
                                            kit::Json{{"duplicated task", kit::textToJsonString(set)},
                                                      {"old document", kit::textToJsonString(shorterToStringForDocumentNodes(current))},
                                                      {"new document", kit::textToJsonString(shorterToStringForDocumentNodes(*request_.newDocument))},
                                                      {"change", kit::textToJsonString(request_.change.toString())}});
    const kit::ArgumentError error(std::nullopt, QStringLiteral("newDocument"),
                                   QStringLiteral("Two or more TaskItemNodes found matching ") + set + QStringLiteral(" in document ") +
                                       request_.documentId.toString() + QStringLiteral(", but only a single one was expected."));
    errorReportingService_->report(std::make_exception_ptr(error));
}

void UpdateDocumentCommand::execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const {
    if (request_.change.isEmpty()) return;
    auto& document = context.document();
    auto& composer = context.composer();
    const kit::editor::Document& incoming = *request_.newDocument;

    // The tasks the new lines show, in order, and the ones shown twice.
    QSet<QString> newTaskIds;
    QStringList duplicates;
    for (int i = 0; i < incoming.nodeCount(); ++i) {
        if (const auto* task = asTask(incoming.nodeAt(i))) {
            if (newTaskIds.contains(task->taskId()) && !duplicates.contains(task->taskId())) duplicates << task->taskId();
            newTaskIds.insert(task->taskId());
        }
    }
    if (!duplicates.isEmpty()) reportDuplicates(duplicates, document);

    std::optional<kit::editor::DocumentSelection> selection;
    if (composer.selection() && request_.hadFocus) {
        const kit::editor::DocumentSelection current{clamped(document, composer.selection()->base), clamped(document, composer.selection()->extent)};
        selection = DocumentSelectionTransformer::transform(request_.change, incoming, document, current);
    }

    kit::editor::EditEvents changes;
    // Remove every line but those that show a task the new document still shows (unless their
    // node id belongs to another new line).
    std::vector<NodePtr> kept;
    for (const NodePtr& node : document.nodes()) {
        const auto* task = asTask(node);
        bool survives = task && newTaskIds.contains(task->taskId());
        if (survives) {
            // A new line with this node id must show the same task.
            const NodePtr sameId = incoming.nodeById(node->id());
            const auto* newTask = asTask(sameId);
            survives = !sameId || (newTask && newTask->taskId() == task->taskId());
        }
        if (survives) {
            kept.push_back(node);
            continue;
        }
        changes.push_back(tagged(std::make_shared<NodeRemovedWithoutSideEffectsEvent>(node->id(), node), kUpdateDocumentCommandOrigin));
    }

    // Place the new lines. A task's surviving line stands in for the new line that carries its
    // node id; a survivor whose id no new line carries stands in for its task's first new line
    // that has no survivor of its own (retitled). Node ids so stay unique when a task comes on
    // two lines, whichever of them keeps the old id. The document becomes the new lines in one
    // swap: line by line every removal and insertion would reindex the lines after it.
    QHash<QString, NodePtr> keptById;
    for (const NodePtr& node : kept) keptById.insert(node->id(), node);
    QSet<QString> incomingIds;
    for (int i = 0; i < incoming.nodeCount(); ++i) incomingIds.insert(incoming.nodeAt(i)->id());
    // Per task, its survivors that no new line names, the last one first (the one kept longest).
    QHash<QString, QStringList> freeByTask;
    for (const NodePtr& node : kept)
        if (!incomingIds.contains(node->id())) freeByTask[asTask(node)->taskId()].prepend(node->id());
    std::vector<NodePtr> placed;
    placed.reserve(std::size_t(incoming.nodeCount()));
    QSet<QString> used;
    for (int i = 0; i < incoming.nodeCount(); ++i) {
        const NodePtr node = incoming.nodeAt(i);
        const auto* task = asTask(node);
        QString survivor;
        if (task && keptById.contains(node->id())) {
            survivor = node->id();
        } else if (task) {
            QStringList& free = freeByTask[task->taskId()];
            if (!free.isEmpty()) survivor = free.takeFirst();
        }
        if (!survivor.isEmpty()) {
            const auto* existing = asTask(keptById.value(survivor));
            if (!existing) throw kit::StateError(QStringLiteral("Could not find node with ID: ") + survivor);
            // A title the change left as it was keeps its line as it is (its update time too:
            // nothing of it changed); another is the line's copy with the new title.
            if (existing->text() == task->text()) {
                placed.push_back(keptById.value(survivor));
            } else {
                TaskItemNodeChanges retitle;
                retitle.text = task->text();
                placed.push_back(existing->copyTaskItemNodeWith(retitle));
            }
            used.insert(survivor);
            changes.push_back(tagged(std::make_shared<kit::editor::NodeChangeEvent>(survivor), kUpdateDocumentCommandOrigin));
        } else {
            // A line the change left as it was keeps its object, so that what is built on it
            // (the view's component, the change converter's table) need not be made again.
            const NodePtr current = task ? nullptr : document.nodeById(node->id());
            const bool same = current && typeid(*current) == typeid(*node) && current->hasEquivalentContent(*node) &&
                              current->metadata() == node->metadata();
            placed.push_back(same ? current : node);
            changes.push_back(tagged(std::make_shared<kit::editor::NodeInsertedEvent>(node->id(), i), kUpdateDocumentCommandOrigin));
        }
    }
    // Lines left over past the new ones (a task the old document showed twice) go too, from the end.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (!used.contains((*it)->id()))
            changes.push_back(tagged(std::make_shared<NodeRemovedWithoutSideEffectsEvent>((*it)->id(), *it), kUpdateDocumentCommandOrigin));
    document.replaceAll(std::move(placed));
    executor.logChanges(changes);

    if (selection) {
        executor.executeCommand(std::make_shared<kit::editor::ChangeSelectionCommand>(*selection, kit::editor::SelectionChangeType::placeCaret,
                                                                                      kit::editor::SelectionReason::contentChange));
    }
}

void ReplaceDocumentCommand::execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const {
    auto& document = context.document();
    kit::editor::EditEvents changes;
    for (const NodePtr& node : document.nodes())
        changes.push_back(tagged(std::make_shared<NodeRemovedWithoutSideEffectsEvent>(node->id(), node), kReplaceDocumentCommandOrigin));
    for (std::size_t i = 0; i < request_.nodes.size(); ++i)
        changes.push_back(tagged(std::make_shared<kit::editor::NodeInsertedEvent>(request_.nodes[i]->id(), int(i)), kReplaceDocumentCommandOrigin));
    // One swap of the whole list (see UpdateDocumentCommand).
    document.replaceAll(request_.nodes);
    executor.logChanges(changes);
}

std::vector<kit::editor::EditRequestHandler> remoteUpdateRequestHandlers(std::shared_ptr<ErrorReportingService> errorReportingService) {
    return {kit::editor::handlerFor<UpdateDocumentRequest>([errorReportingService](kit::editor::Editor&, const UpdateDocumentRequest& request) {
                return std::make_shared<UpdateDocumentCommand>(request, errorReportingService);
            }),
            kit::editor::handlerFor<ReplaceDocumentRequest>([](kit::editor::Editor&, const ReplaceDocumentRequest& request) {
                return std::make_shared<ReplaceDocumentCommand>(request);
            })};
}

}  // namespace quillane
