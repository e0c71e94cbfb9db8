/*
 * Runs one dictation from the microphone's bytes to stored tasks and document lines. TalkSession
 * passes audio to its writer, while the calls createNode, append, updateTask and removeTasks build
 * up nodes_ in memory; nothing is stored until done, which hands a copy of the nodes and the
 * current target to SessionFinalizer. The order is start once, then audio, then end or abort. The
 * session does not keep the target itself: it asks for it through the callback given to start,
 * once in end and again in done.
 */
#include "ui/quillane/business_logic/talk/talk_session.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/boxes/box_values.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/drag_and_drop/drag_and_drop_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_failures.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_utils/local_date.h"

#include <QStringList>

namespace quillane::talk {

namespace {

QString textOrNull(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }

QString nodesText(const QList<TalkNode>& nodes) {
    QStringList parts;
    for (const TalkNode& node : nodes)
        parts.append(toString(node));
    return QStringLiteral("[%1]").arg(parts.join(QStringLiteral(", ")));
}

// The document line a non-task node becomes; dividers are drawn anew and ignore the content.
DeltaDocumentNode documentNodeOf(const StreamedNode& node, const TalkWriters& writers) {
    switch (node.type) {
    case TalkNodeType::heading1: return DeltaDocumentNode::header1(node.id, node.content);
    case TalkNodeType::heading2: return DeltaDocumentNode::header2(node.id, node.content);
    case TalkNodeType::heading3: return DeltaDocumentNode::header3(node.id, node.content);
    case TalkNodeType::bulletList: return DeltaDocumentNode::unorderedListItem(node.id, node.content);
    case TalkNodeType::numberedList: return DeltaDocumentNode::orderedListItem(node.id, node.content);
    case TalkNodeType::divider: return writers.newDivider(node.id);
    // A task shares the paragraph fallback only to complete the switch: createInDocument handles
    // tasks before it calls this function.
    case TalkNodeType::paragraph:
    case TalkNodeType::task: break;
    }
    return DeltaDocumentNode::paragraph(node.id, node.content);
}

}  // namespace

QString StreamedNode::toString() const {
    // The talk:: prefix is needed because this member hides the namespace's toString functions.
    // All values go in with one arg call, so a "%5" in dictated content is printed as it is.
    return QStringLiteral("StreamedNode{id: %1, type: %2, taskId: %3, content: %4, due: %5, nodes: %6}")
        .arg(id, talk::toString(type), textOrNull(taskId), content, due ? due->toString() : QStringLiteral("null"),
             nodesText(nodes));
}

std::pair<TalkLocation, std::optional<QString>> locationOf(const TalkTargetIdentifier& target) {
    // The index is left out: a list "abc" opened at 4 gives list and "abc". The empty optionals
    // are spelled out because std::visit needs the same return type from each lambda.
    return std::visit(Overloaded{
                          [](const InboxTargetIdentifier&) { return std::pair{TalkLocation::inbox, std::optional<QString>()}; },
                          [](const TodayTargetIdentifier&) { return std::pair{TalkLocation::today, std::optional<QString>()}; },
                          [](const ListTargetIdentifier& list) { return std::pair{TalkLocation::list, std::optional<QString>(list.id)}; },
                          [](const TaskTargetIdentifier& task) { return std::pair{TalkLocation::task, std::optional<QString>(task.id)}; },
                      },
                      target);
}

// Takes its arguments by value, so they live in the coroutine while create holds references to
// them across awaits. Nodes are written one after another; an exception ends the run and leaves
// the nodes already written in place.
QCoro::Task<> SessionFinalizer::finalize(TalkTargetIdentifier target, QList<StreamedNode> nodes) const {
    zyn::Logger& log = talkLogger();
    std::optional<int> index;
    if (const auto* list = std::get_if<ListTargetIdentifier>(&target))
        index = list->index;
    else if (const auto* task = std::get_if<TaskTargetIdentifier>(&target))
        index = task->index;

    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const StreamedNode& node = nodes[i];
        log.fine(QStringLiteral("Node[%1]: %2").arg(i).arg(node.toString()));
        const std::optional<QString> created = co_await create(target, node, index);
        if (!created) {
            log.warning(QStringLiteral("Failed to create node: %1").arg(node.toString()));
            continue;
        }
        log.fine(QStringLiteral("Created node: %1").arg(*created));
        // Moves on only after a success, which keeps the spoken order without gaps: with index 3
        // and a second node that fails, the first goes to 3 and the third to 4. An unset index
        // stays unset.
        if (index)
            ++*index;

        // The node's own notes, appended in order to the notes of what was just created.
        const TalkTargetIdentifier notes = TaskTargetIdentifier{*created, std::nullopt};
        for (qsizetype j = 0; j < node.nodes.size(); ++j) {
            const TalkNode& sub = node.nodes[j];
            log.fine(QStringLiteral("SubNode[%1]: %2").arg(j).arg(toString(sub)));
            StreamedNode streamed;
            streamed.id = w_.newId();
            streamed.type = sub.type;
            // createTask takes the task's id from taskId, so a task among the notes needs it set
            // to its fresh id.
            if (sub.type == TalkNodeType::task)
                streamed.taskId = streamed.id;
            if (sub.type != TalkNodeType::divider)
                streamed.content = sub.content;
            const std::optional<QString> subId = co_await create(notes, streamed, std::nullopt);
            log.fine(QStringLiteral("Created sub-node: %1").arg(subId ? *subId : QStringLiteral("null")));
        }
    }
}

QCoro::Task<std::optional<QString>> SessionFinalizer::create(const TalkTargetIdentifier& target, const StreamedNode& node,
                                                             std::optional<int> index) const {
    if (const auto* list = std::get_if<ListTargetIdentifier>(&target))
        co_return co_await createInDocument(DocumentIdentifier::document(list->id), node, index);
    if (const auto* task = std::get_if<TaskTargetIdentifier>(&target))
        co_return co_await createInDocument(DocumentIdentifier::task(task->id), node, index);

    const bool today = std::holds_alternative<TodayTargetIdentifier>(target);
    // Inbox and today hold only tasks; the empty result makes finalize skip the node together with
    // its notes.
    if (node.type != TalkNodeType::task) {
        talkLogger().warning(QStringLiteral("%1 only accepts task nodes: %2")
                                 .arg(today ? QStringLiteral("Today") : QStringLiteral("Inbox"), node.toString()));
        co_return std::nullopt;
    }
    if (today) {
        // Today keeps a time only when it falls on today; anything else becomes today's date.
        const zyn::LocalDate todayDate = zyn::LocalDate::today();
        std::optional<TaskDue> due = node.due;
        // A node due today at 15:00 keeps its time; one due tomorrow at 09:00, or with no due,
        // gets today's date without a time.
        if (!due || due->isDate() || due->asLocalDate() != todayDate)
            due = TaskDue::date(todayDate);
        co_return co_await createTask(node, due);
    }
    // The task has to exist first, since the box is given the id that createTask returns.
    const QString id = co_await createTask(node, node.due);
    co_await w_.addTaskToBox->call(id, BoxIdentifier::inbox, ReasonInBox::explicitUserAction);
    co_return id;
}

QCoro::Task<QString> SessionFinalizer::createTask(const StreamedNode& node, std::optional<TaskDue> due) const {
    NewTask task;
    // The id the server used for the node becomes the task's id.
    task.id = node.taskId;
    task.title = node.content;
    if (due)
        task.dueDate = DueDate{*due, std::nullopt};
    task.scope = TaskCreationScope::talk;
    task.seen = false;
    co_return co_await w_.createTask->call(std::move(task));
}

QCoro::Task<QString> SessionFinalizer::createInDocument(DocumentIdentifier document, const StreamedNode& node,
                                                        std::optional<int> index) const {
    if (node.type == TalkNodeType::task) {
        const QString id = co_await createTask(node, node.due);
        co_await w_.addTaskToDocument->call(std::move(document), id, index);
        co_return id;
    }
    DeltaDocumentNode line = documentNodeOf(node, w_);
    co_await w_.addNodeToDocument->call(std::move(line), std::move(document), index);
    // A line has no id from a use case, so the node's own id tells finalize that it was created.
    co_return QString(node.id);
}

TalkSession::TalkSession(Collaborators collaborators) : c_(std::move(collaborators)) {}

// start gave the writer a plain pointer to this session, so the writer is disposed before the
// members go.
TalkSession::~TalkSession() {
    if (writer_)
        writer_->dispose();
}

QCoro::Task<> TalkSession::start(CurrentTarget getCurrentTarget, QString language, OnError onError, OnFinalized onFinalized,
                                 OnTargetSet onTargetSet, std::int64_t timeOffsetInMinutes) {
    if (started_)
        throw kit::StateError(QStringLiteral("TalkSession was already started"));
    // Set before the first await, so a second call fails even while the first is still waiting. It
    // is not reset, so each dictation needs a new session.
    started_ = true;
    traceId_ = c_.writers.newId();
    writer_ = c_.makeApi();
    // The callbacks and the finalizer are in place before the writer receives this session, so a
    // call that comes back early finds them.
    getCurrentTarget_ = std::move(getCurrentTarget);
    onError_ = std::move(onError);
    onFinalized_ = std::move(onFinalized);
    onTargetSet_ = std::move(onTargetSet);
    finalizer_.emplace(c_.writers);

    // The code after each await reads members, so the session must stay alive until this task has
    // finished.
    const TalkDeviceInfo device = co_await c_.deviceInfo->call();
    co_await writer_->start(this, device, language, timeOffsetInMinutes, traceId_);
    c_.breadcrumbs->sessionStarted(timeOffsetInMinutes, traceId_);
}

void TalkSession::writeAudioFragment(const QByteArray& bytes) {
    if (bytes.isEmpty() || !writer_)
        return;
    writer_->writeAudioFragment(bytes);
}

void TalkSession::end() {
    // Ending a session that was not started is an error, while abort and writeAudioFragment
    // quietly do nothing in that case.
    if (!writer_)
        throw kit::StateError(QStringLiteral("TalkSession was not started"));
    // getCurrentTarget_ is called without the null test the other callbacks get, so start must be
    // given a real one.
    const auto [location, resourceId] = locationOf(getCurrentTarget_());
    writer_->end(location, resourceId);
    c_.breadcrumbs->sessionSubmitted(location, resourceId, traceId_);
}

void TalkSession::abort() {
    if (!writer_)
        return;
    writer_->abort();
    c_.breadcrumbs->sessionCancelled(traceId_);
}

void TalkSession::createNode(TalkNodeType type, const std::optional<QString>& taskId) {
    zyn::Logger& log = talkLogger();
    log.fine(QStringLiteral("TalkSession.createNode(type: %1, taskId: %2)").arg(toString(type), textOrNull(taskId)));
    if (type == TalkNodeType::task) {
        if (!taskId) {
            log.warning(QStringLiteral("A task node requires a taskId"));
            return;
        }
        // Task ids are kept unique among tasks because updateTask stops at the first match; a
        // repeated create leaves the first node as it is.
        for (const StreamedNode& node : std::as_const(nodes_)) {
            if (node.taskId == taskId) {
                log.warning(QStringLiteral("A node with taskId already exists: %1").arg(*taskId));
                return;
            }
        }
    }
    StreamedNode node;
    // A node with a taskId uses it as its own id, so both names lead to the same item.
    node.id = taskId ? *taskId : c_.writers.newId();
    node.type = type;
    node.taskId = taskId;
    nodes_.append(std::move(node));
}

void TalkSession::append(const QString& content) {
    talkLogger().fine(QStringLiteral("TalkSession.append(content: %1)").arg(content));
    if (nodes_.isEmpty()) {
        talkLogger().warning(QStringLiteral("No node to add content: %1").arg(content));
        return;
    }
    // Text goes to the last node: "Buy" and then " milk" give "Buy milk". No id is involved, so
    // the order of the server's messages matters.
    nodes_.last().content += content;
}

void TalkSession::updateTask(const UpdateTask& update) {
    talkLogger().fine(QStringLiteral("TalkSession.updateTask(taskId: %1, title: %2, due: %3, nodes: %4)")
                          .arg(update.taskId, update.title, update.due ? update.due->toString() : QStringLiteral("null"),
                               nodesText(update.nodes)));
    for (StreamedNode& node : nodes_) {
        // A node without a taskId does not match. The update replaces rather than merges: streamed
        // text "by milk" becomes the title "Buy milk", and an update without a due clears an
        // earlier one.
        if (node.taskId == update.taskId) {
            node.content = update.title;
            node.due = update.due;
            node.nodes = update.nodes;
            return;
        }
    }
    talkLogger().warning(QStringLiteral("No node found for taskId: %1").arg(update.taskId));
}

void TalkSession::removeTasks(const QList<QString>& taskIds) {
    talkLogger().fine(QStringLiteral("TalkSession.removeTasks(taskIds: [%1])").arg(taskIds.join(QStringLiteral(", "))));
    // Nodes without a taskId stay, and unknown ids have no effect. A later append goes to
    // whichever node is then last.
    nodes_.removeIf([&](const StreamedNode& node) { return node.taskId && taskIds.contains(*node.taskId); });
}

void TalkSession::setTarget(const TalkTargetIdentifier& target) {
    talkLogger().fine(QStringLiteral("TalkSession.setTarget(target: %1)").arg(toString(target)));
    // The target is only passed on; it counts for done if the caller then returns it from
    // getCurrentTarget_.
    if (onTargetSet_)
        onTargetSet_(target);
}

void TalkSession::error(std::exception_ptr error, QString stackTrace) {
    talkLogger().fine(QStringLiteral("TalkSession.error(e: %1, stackTrace: %2)").arg(kit::describeException(error), stackTrace));
    // The description above is made before the move, which empties the pointer. The collected
    // nodes are left alone and nothing is written.
    if (onError_)
        onError_(std::move(error), std::move(stackTrace));
}

QCoro::Task<> TalkSession::done() {
    talkLogger().fine(QStringLiteral("TalkSession.done()"));
    // Target and nodes are copied before the await, so changes made while the nodes are being
    // written affect neither the result nor the breadcrumb.
    const TalkTargetIdentifier target = getCurrentTarget_();
    const QList<StreamedNode> nodes = nodes_;
    std::exception_ptr failure;
    try {
        co_await finalizer_->finalize(target, nodes);
    } catch (...) {
        failure = std::current_exception();
    }
    // The report gets the original exception, the caller one wrapped in
    // TalkFinalizationFailedException with no stack trace. The return keeps onFinalized_ and the
    // breadcrumb for success alone.
    if (failure) {
        c_.errors->report(failure, {QStringLiteral("TalkSession"), QStringLiteral("finalization")});
        if (onError_)
            onError_(std::make_exception_ptr(TalkFinalizationFailedException(failure)), QString());
        co_return;
    }
    // The caller may let go of the session when told; the breadcrumb needs nothing of it.
    const std::shared_ptr<TalkBreadcrumbLogger> breadcrumbs = c_.breadcrumbs;
    const QString traceId = traceId_;
    if (onFinalized_)
        onFinalized_();
    const auto [location, resourceId] = locationOf(target);
    breadcrumbs->sessionFinalized(location, resourceId, traceId);
}

}  // namespace quillane::talk
