#pragma once

#include "ui/quillane/business_logic/delta_documents/realtime_document_service.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/offline/job.h"
#include "ui/quillane/database/persisted_delta_document.h"

#include <memory>

namespace quillane {

class DeltaDocumentPersistence;
class ErrorReportingService;
class PersistentDeltaDocumentChannel;

inline const QString kPushDeltaDocumentChangeToServerJob = QStringLiteral("PushDeltaDocumentChangeToServerJob");
inline const QString kSendDeltaErrorContextToServerJob = QStringLiteral("SendDeltaErrorContextToServerJob");

// The services a push job works with.
struct DeltaDocumentPushServices {
    std::shared_ptr<ErrorReportingService> errorReporting;
    std::shared_ptr<DeltaDocumentPersistence> persistence;
    std::shared_ptr<PersistentDeltaDocumentChannel> channel;
    std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine;
    std::shared_ptr<RealtimeDocumentService> documents;
};

// Sends one local change of one body and settles the stored body on the reply.
class PushDeltaDocumentChangeToServerJob final : public Job {
public:
    PushDeltaDocumentChangeToServerJob(DeltaDocumentPush push, DeltaDocumentPushServices services)
        : push_(std::move(push)), services_(std::move(services)) {}

    QString name() const override { return kPushDeltaDocumentChangeToServerJob; }
    kit::Json serializedArguments() const override;
    QCoro::Task<JobResult> execute(RecoveringPersistentJobQueue& queue, QString jobId) override;
    QString toString() const override;

    const DeltaDocumentPush& push() const { return push_; }
    static DeltaDocumentPush pushFromArguments(const kit::Json& arguments);

private:
    // Makes the queued changes the change in flight and gives their push (none queued: none).
    std::optional<DeltaDocumentPush> promoteQueued(std::int64_t version, std::optional<kit::Delta> documentBeforeChange);
    // Stores the answer with the job's removal and the next push (see
    // ZynRealtimeDocumentSyncEngine::storeAnswer); the job, run again, then ends with `result`.
    QCoro::Task<> storeAnswer(RecoveringPersistentJobQueue& queue, QString jobId, std::shared_ptr<void> hold,
                              std::optional<DeltaDocumentPush> next, JobResult result);
    void queueErrorContext(RecoveringPersistentJobQueue& queue, const PersistedDeltaDocument& stored, const QString& errorId);

    DeltaDocumentPush push_;
    DeltaDocumentPushServices services_;
    bool groupWaited_ = false;
    std::optional<JobResult> answer_;
};

// Uploads what the client tried and held when the server refused a change.
class SendDeltaErrorContextToServerJob final : public Job {
public:
    SendDeltaErrorContextToServerJob(QString errorId, kit::Json clientAttemptedUpdate, kit::Json clientState,
                                     std::shared_ptr<ErrorReportingService> errorReporting, std::shared_ptr<RealtimeDocumentService> documents)
        : errorId_(std::move(errorId)),
          clientAttemptedUpdate_(std::move(clientAttemptedUpdate)),
          clientState_(std::move(clientState)),
          errorReporting_(std::move(errorReporting)),
          documents_(std::move(documents)) {}

    QString name() const override { return kSendDeltaErrorContextToServerJob; }
    kit::Json serializedArguments() const override;
    QCoro::Task<JobResult> execute(RecoveringPersistentJobQueue& queue, QString jobId) override;

private:
    QString errorId_;
    kit::Json clientAttemptedUpdate_;
    kit::Json clientState_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<RealtimeDocumentService> documents_;
};

// The revivers of both jobs, in that order.
JobReviver::Function pushDeltaDocumentChangeJobReviver(std::function<DeltaDocumentPushServices()> services);
JobReviver::Function sendDeltaErrorContextJobReviver(std::function<DeltaDocumentPushServices()> services);

}  // namespace quillane
