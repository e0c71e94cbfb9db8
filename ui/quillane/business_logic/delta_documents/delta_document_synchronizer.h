#pragma once

#include "kit/async/exception.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_update.h"

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quillane {

class AddDebugLogEntryUseCase;
class DeltaDocumentPersistence;
class ErrorReportingService;
class PersistentDeltaDocumentChannel;
class ZynRealtimeDocumentSyncEngine;

// A change streamed at start-up could not be applied to a body.
class FailedToApplyRemoteChangeException : public kit::Exception {
public:
    FailedToApplyRemoteChangeException(const QString& error, const DocumentIdentifier& identifier, std::int64_t version,
                                       const std::optional<kit::Delta>& clientDocument);
    QString typeName() const override { return QStringLiteral("FailedToApplyRemoteChangeException"); }
};

// Brings every body of the server engine up to date with the server and keeps it so: joins the
// delta-documents channel, streams in what changed since the newest stored change, applies live
// updates and whole bodies through the sync engine, and fetches missing stretches of history.
// Live events are applied one after another in arrival order, and only once the start-up sync
// of the run that subscribed them is set up.
class DeltaDocumentSynchronizer {
public:
    using ChannelProvider = std::function<std::shared_ptr<PersistentDeltaDocumentChannel>()>;

    DeltaDocumentSynchronizer(std::shared_ptr<DeltaDocumentPersistence> persistence, ChannelProvider channel,
                              std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine, std::shared_ptr<AddDebugLogEntryUseCase> debugLog,
                              std::shared_ptr<ErrorReportingService> errorReporting);
    ~DeltaDocumentSynchronizer();

    QCoro::Task<> join();
    QCoro::Task<> startSynchronizing();
    QCoro::Task<> stopSynchronizing();
    bool isRunning() const { return running_; }

    // Applies a batch of updates of one body, fetching the history the body lacks first.
    QCoro::Task<> applyRemoteChanges(std::vector<DeltaDocumentUpdate> batch);

private:
    // A start-up batch of one body; a body with a change in flight takes the same versions from
    // the history instead, which names the job of each change.
    QCoro::Task<> applyStreamedChanges(std::shared_ptr<PersistentDeltaDocumentChannel> channel, std::vector<DeltaDocumentUpdate> batch);
    struct Gate;
    using LiveEvent = std::variant<DeltaDocumentUpdate, DeltaDocumentReadModel>;

    // Steps 3 to 9 of the start-up sync; false when the run stopped on the way.
    QCoro::Task<bool> streamStartUpSync(std::shared_ptr<PersistentDeltaDocumentChannel> channel, std::shared_ptr<Gate> gate, QString groupId);
    void scheduleDrain();
    QCoro::Task<> drainLiveEvents();
    QCoro::Task<> handleLive(DeltaDocumentUpdate update, std::shared_ptr<Gate> gate);
    QCoro::Task<> handleLive(DeltaDocumentReadModel model, std::shared_ptr<Gate> gate);
    // Logs a whole body and hands it to the engine, which stores it and tells its observers.
    QCoro::Task<> storeReadModel(const DeltaDocumentReadModel& model, std::optional<QString> groupId, QString title);
    void addDebugLogEntry(std::optional<QString> groupId, QString title, kit::Json payload, bool sync, bool send = false);

    std::shared_ptr<DeltaDocumentPersistence> persistence_;
    ChannelProvider channelProvider_;
    std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine_;
    std::shared_ptr<AddDebugLogEntryUseCase> debugLog_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    bool running_ = false;
    std::shared_ptr<PersistentDeltaDocumentChannel> channel_;
    kit::Subscription updates_;
    kit::Subscription readModels_;
    // The setup-done signal of the current run.
    std::shared_ptr<Gate> gate_;
    std::deque<std::pair<LiveEvent, std::shared_ptr<Gate>>> live_;
    bool draining_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
