#pragma once

#include "kit/async/stream.h"
#include "kit/delta/delta.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_update.h"
#include "ui/quillane/business_logic/delta_documents/missing_delta_document_history_fetcher.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace quillane {

class ErrorReportingService;
class QuillaneChannel;
class QuillaneUserSocket;

struct PushDocumentChangeResponseSuccess {
    bool operator==(const PushDocumentChangeResponseSuccess&) const = default;
};
struct PushDocumentChangeResponseChangeAlreadyProcessed {
    bool operator==(const PushDocumentChangeResponseChangeAlreadyProcessed&) const = default;
};
struct PushDocumentChangeResponseChangeRejected {
    QString errorId;
    DateTime timestamp = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::int64_t version = 0;
    kit::Delta contents;
    bool operator==(const PushDocumentChangeResponseChangeRejected&) const = default;
    // "PushDocumentChangeResponseChangeRejected{errorId: <e>, timestamp: <t>, version: <v>, contents: <c>}".
    QString toString() const;
};
struct PushDocumentChangeResponseTimeout {
    bool operator==(const PushDocumentChangeResponseTimeout&) const = default;
};
// The change is larger than the backend takes in one message: it was never sent.
struct PushDocumentChangeResponseTooLarge {
    bool operator==(const PushDocumentChangeResponseTooLarge&) const = default;
};
struct PushDocumentChangeResponseException {
    bool operator==(const PushDocumentChangeResponseException&) const = default;
};

using PushDocumentChangeResponse =
    std::variant<PushDocumentChangeResponseSuccess, PushDocumentChangeResponseChangeAlreadyProcessed, PushDocumentChangeResponseChangeRejected,
                 PushDocumentChangeResponseTimeout, PushDocumentChangeResponseException, PushDocumentChangeResponseTooLarge>;

// The client of "delta-documents:<user id>" in the server engine: pushes one local change at a
// time, asks for missing history, and reads the channel's updates and read models.
class PersistentDeltaDocumentChannel {
public:
    PersistentDeltaDocumentChannel(std::shared_ptr<QuillaneUserSocket> socket, std::function<QString()> userId,
                                   std::shared_ptr<ErrorReportingService> errorReporting = nullptr);
    virtual ~PersistentDeltaDocumentChannel() = default;

    // One join until the next completed leave; repeated calls share it.
    QCoro::Task<kit::Json> join();
    QCoro::Task<> leave();
    virtual QCoro::Task<PushDocumentChangeResponse> pushDocumentChange(kit::Delta change, DocumentIdentifier identifier, QString jobId,
                                                                       std::int64_t version);
    // Versions from..to, both inclusive; anything but a success is a kit::StateError
    // "Could not request history.".
    virtual QCoro::Task<std::vector<DeltaDocumentUpdate>> requestHistoryRange(DocumentIdentifier identifier, std::int64_t from,
                                                                              std::int64_t to);
    // The start-up sync stream (one MissingDeltaDocumentHistoryFetcher run) on the joined channel.
    virtual QCoro::Task<MissingDeltaDocumentHistory> requestMissingReadModelsAndUpdates(QStringList ids, zyn::UtcDateTime since);
    kit::Stream<DeltaDocumentUpdate> watchUpdates();
    kit::Stream<DeltaDocumentReadModel> watchReadModels();

    std::shared_ptr<QuillaneChannel> channel() const { return channel_; }

private:
    struct JoinState;
    std::shared_ptr<QuillaneChannel> joined() const;
    static QCoro::Task<> runJoin(std::shared_ptr<QuillaneChannel> channel, std::shared_ptr<JoinState> state);

    std::shared_ptr<QuillaneUserSocket> socket_;
    std::function<QString()> userId_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<QuillaneChannel> channel_;
    // The shared outcome of the current join, kept until a leave completes.
    std::shared_ptr<JoinState> join_;
    std::shared_ptr<JoinState> leave_;
};

}  // namespace quillane
