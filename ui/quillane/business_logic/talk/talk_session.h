#pragma once

// One dictation from the first audio fragment to the written content: starts a TalkApi, forwards
// the microphone's audio to it, keeps the nodes the voice backend builds while it listens, and
// when the backend is done writes them, in order, into the current target (a list, a task's
// notes, Today or the Inbox). Single-threaded on the engine's loop; one session per dictation.

#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"
#include "ui/quillane/business_logic/talk/talk_api.h"
#include "ui/quillane/business_logic/talk/talk_messages.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillane {
class AddNodeToDocumentUseCase;
class AddTaskToBoxUseCase;
class AddTaskToDocumentUseCase;
class CreateTaskUseCase;
class ErrorReportingService;
}  // namespace quillane

namespace quillane::talk {

class GetTalkDeviceInfoUseCase;

// One node under construction. A task node's id is its task id; other nodes get a new UUID.
struct StreamedNode {
    QString id;
    TalkNodeType type = TalkNodeType::paragraph;
    std::optional<QString> taskId;
    QString content;
    std::optional<TaskDue> due;
    // A task's notes.
    QList<TalkNode> nodes;

    // "StreamedNode{id: <id>, type: <t>, taskId: <tid>, content: <c>, due: <d>, nodes: <n>}"
    QString toString() const;
    friend bool operator==(const StreamedNode&, const StreamedNode&) = default;
};

// Where a target's content goes, as the end message and the breadcrumbs name it.
std::pair<TalkLocation, std::optional<QString>> locationOf(const TalkTargetIdentifier& target);

// What writing needs: ids, dividers and the four use cases.
struct TalkWriters {
    std::function<QString()> newId;
    std::function<DeltaDocumentNode(const QString& nodeId)> newDivider;
    std::shared_ptr<CreateTaskUseCase> createTask;
    std::shared_ptr<AddTaskToBoxUseCase> addTaskToBox;
    std::shared_ptr<AddTaskToDocumentUseCase> addTaskToDocument;
    std::shared_ptr<AddNodeToDocumentUseCase> addNodeToDocument;
};

// Writes a finished dictation's nodes into a target, each creation awaited before the next so
// the nodes land in order and each index is final before the next one is computed.
class SessionFinalizer {
public:
    explicit SessionFinalizer(TalkWriters writers) : w_(std::move(writers)) {}
    QCoro::Task<> finalize(TalkTargetIdentifier target, QList<StreamedNode> nodes) const;

private:
    // The created node's id, or none when the target does not take this kind of node.
    QCoro::Task<std::optional<QString>> create(const TalkTargetIdentifier& target, const StreamedNode& node,
                                               std::optional<int> index) const;
    QCoro::Task<QString> createTask(const StreamedNode& node, std::optional<TaskDue> due) const;
    QCoro::Task<QString> createInDocument(DocumentIdentifier document, const StreamedNode& node, std::optional<int> index) const;

    TalkWriters w_;
};

class TalkSession final : public TalkWriterDelegate {
public:
    struct Collaborators {
        std::shared_ptr<ErrorReportingService> errors;
        std::shared_ptr<TalkBreadcrumbLogger> breadcrumbs;
        // A fresh API for each session.
        std::function<std::shared_ptr<TalkApi>()> makeApi;
        std::shared_ptr<GetTalkDeviceInfoUseCase> deviceInfo;
        TalkWriters writers;
    };
    using CurrentTarget = std::function<TalkTargetIdentifier()>;
    using OnError = std::function<void(std::exception_ptr error, QString stackTrace)>;
    using OnFinalized = std::function<void()>;
    using OnTargetSet = std::function<void(const TalkTargetIdentifier& target)>;

    explicit TalkSession(Collaborators collaborators);
    ~TalkSession() override;
    TalkSession(const TalkSession&) = delete;
    TalkSession& operator=(const TalkSession&) = delete;

    // Connects and sends Start; fails with the API's start failures, a second start with
    // StateError. The session must outlive the returned task.
    QCoro::Task<> start(CurrentTarget getCurrentTarget, QString language, OnError onError, OnFinalized onFinalized,
                        OnTargetSet onTargetSet, std::int64_t timeOffsetInMinutes);
    // An empty fragment is ignored.
    void writeAudioFragment(const QByteArray& bytes);
    // Asks the backend to finish, for the target current now.
    void end();
    void abort();
    QList<StreamedNode> nodes() const { return nodes_; }
    const QString& traceId() const { return traceId_; }

    // What the API hands over.
    QCoro::Task<> done() override;
    void error(std::exception_ptr error, QString stackTrace) override;
    void setTarget(const TalkTargetIdentifier& target) override;
    void removeTasks(const QList<QString>& taskIds) override;
    void updateTask(const UpdateTask& update) override;
    void append(const QString& content) override;
    void createNode(TalkNodeType type, const std::optional<QString>& taskId) override;

private:
    Collaborators c_;
    bool started_ = false;
    QString traceId_;
    std::shared_ptr<TalkApi> writer_;
    CurrentTarget getCurrentTarget_;
    OnError onError_;
    OnFinalized onFinalized_;
    OnTargetSet onTargetSet_;
    std::optional<SessionFinalizer> finalizer_;
    QList<StreamedNode> nodes_;
};

}  // namespace quillane::talk
