#pragma once

#include "ui/quillane/business_logic/delta_documents/delta_document_update.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ErrorReportingService;
class QuillaneChannel;

inline const QString kMissingDeltaDocumentHistoryFetcherOrigin = QStringLiteral("MissingDeltaDocumentHistoryFetcher");

class DeltaDocumentStartSyncTimeoutException : public SyncWithServerTimeoutException {
public:
    DeltaDocumentStartSyncTimeoutException();
    QString typeName() const override { return QStringLiteral("DeltaDocumentStartSyncTimeoutException"); }
};

class DeltaDocumentStartSyncServerTimedOutException : public SyncWithServerTimeoutException {
public:
    DeltaDocumentStartSyncServerTimedOutException();
    QString typeName() const override { return QStringLiteral("DeltaDocumentStartSyncServerTimedOutException"); }
};

class DeltaDocumentSyncStreamTimeoutException : public SyncWithServerTimeoutException {
public:
    // Received counts are batches; expected ones those the end markers announced, if any.
    DeltaDocumentSyncStreamTimeoutException(int receivedUpdates, std::optional<std::int64_t> expectedUpdates, int receivedReadModels,
                                            std::optional<std::int64_t> expectedReadModels);
    QString typeName() const override { return QStringLiteral("DeltaDocumentSyncStreamTimeoutException"); }
};

struct MissingDeltaDocumentHistory {
    std::vector<DeltaDocumentReadModelChunk> readModels;
    std::vector<DeltaDocumentUpdateChunk> updates;
};

// Runs the start-up sync stream of the bodies on the joined delta-documents channel: one
// "StartSyncStream" request, answered with the stream's ref, then batches of updates and of
// whole bodies and two end markers that count them. 10 s without the reply, or without a batch
// once the stream runs, fail it.
class MissingDeltaDocumentHistoryFetcher {
public:
    static constexpr std::chrono::seconds kTimeout{10};

    MissingDeltaDocumentHistoryFetcher(std::shared_ptr<QuillaneChannel> channel, std::shared_ptr<ErrorReportingService> errorReporting);

    // Everything the server has for the ids changed after `since`, and the bodies it holds that
    // the ids do not name, each list in arrival order. Use once.
    QCoro::Task<MissingDeltaDocumentHistory> perform(QStringList ids, zyn::UtcDateTime since);

private:
    struct State;

    std::shared_ptr<QuillaneChannel> channel_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
};

}  // namespace quillane
