#pragma once

// What list pages read: forwarding reads of the documents repository, the page's loading
// state, the completed tasks a list hides, the list's star, its print page, and the analytics
// events of the AI writer.
#include "kit/async/stream.h"
#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/document/models/cover_image.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

class CollaboratorsService;
class SidebarRepository;
class UrlHandler;
class ZynBackend;

// One use case per read, each passing on what the repository delivers, errors included.
#define QUILLANE_DOCUMENT_FORWARDING_READS(X)                                                           \
    X(GetDocumentUseCase, QCoro::Task<std::optional<Document>>, getDocumentById, QString)               \
    X(WatchDocumentByIdUseCase, kit::Stream<std::optional<Document>>, watchDocumentById, QString)       \
    X(WatchDocumentsByIdsUseCase, kit::Stream<std::vector<Document>>, watchDocumentsByIds, QStringList) \
    X(WatchDocumentsOwnedByTeamUseCase, kit::Stream<std::vector<ShareableDocumentModel>>, watchDocumentsOwnedByTeam, QString) \
    X(WatchDocumentDirectUserSubscribersUseCase, kit::Stream<QStringList>, watchDocumentDirectUserSubscriberIds, QString) \
    X(WatchAllDocumentUserSubscribersUseCase, kit::Stream<QStringList>, watchAllDocumentUserSubscriberIds, QString) \
    X(WatchDocumentTeamSubscribersUseCase, kit::Stream<QStringList>, watchDocumentTeamSubscriberIds, QString) \
    X(WatchParentDocumentIdBySublistIdUseCase, kit::Stream<std::optional<QString>>, watchParentDocumentIdBySublistId, QString) \
    X(WatchSublistsByDocumentIdUseCase, kit::Stream<std::vector<Sublist>>, watchSublistsByDocumentId, QString) \
    X(WatchAttachmentsByDocumentIdUseCase, kit::Stream<std::vector<ZynAttachment>>, watchAttachmentsByDocumentId, QString)

#define QUILLANE_DECLARE_FORWARDING_READ(Name, R, operation, Argument)                                         \
    class Name {                                                                                               \
    public:                                                                                                    \
        explicit Name(std::shared_ptr<DocumentsRepository> documents) : documents_(std::move(documents)) {} \
        R call(Argument argument) const { return documents_->operation(std::move(argument)); }                \
                                                                                                               \
    private:                                                                                                   \
        std::shared_ptr<DocumentsRepository> documents_;                                                       \
    };
QUILLANE_DOCUMENT_FORWARDING_READS(QUILLANE_DECLARE_FORWARDING_READ)
#undef QUILLANE_DECLARE_FORWARDING_READ

class WatchAllDocumentsUseCase {
public:
    explicit WatchAllDocumentsUseCase(std::shared_ptr<DocumentsRepository> documents) : documents_(std::move(documents)) {}
    kit::Stream<std::vector<Document>> call() const { return documents_->watchAllDocuments(); }

private:
    std::shared_ptr<DocumentsRepository> documents_;
};

class WatchAllShareableDocumentsUseCase {
public:
    explicit WatchAllShareableDocumentsUseCase(std::shared_ptr<DocumentsRepository> documents) : documents_(std::move(documents)) {}
    kit::Stream<std::vector<ShareableDocumentModel>> call() const { return documents_->watchAllShareableDocuments(); }

private:
    std::shared_ptr<DocumentsRepository> documents_;
};

// The list's cover: its cover attachment once uploaded with an address; none while it uploads,
// after a failed upload, or without a cover.
class GetCoverImageByDocumentIdUseCase {
public:
    explicit GetCoverImageByDocumentIdUseCase(std::shared_ptr<DocumentsRepository> documents) : documents_(std::move(documents)) {}
    QCoro::Task<std::optional<CoverImage>> call(QString documentId) const;

private:
    std::shared_ptr<DocumentsRepository> documents_;
};

// The same for every value the repository delivers (repeats are passed on).
class WatchCoverImageByDocumentIdUseCase {
public:
    explicit WatchCoverImageByDocumentIdUseCase(std::shared_ptr<DocumentsRepository> documents) : documents_(std::move(documents)) {}
    kit::Stream<std::optional<CoverImage>> call(QString documentId) const;

private:
    std::shared_ptr<DocumentsRepository> documents_;
};

// True while the tasks, lists, account or collaborators still load (initial or syncing), then
// false once, and the stream ends; repeats are dropped. Everything synced already: one false.
class WatchDocumentLoadingStateUseCase {
public:
    WatchDocumentLoadingStateUseCase(std::shared_ptr<SyncEngine<TaskEvent>> tasks, std::shared_ptr<SyncEngine<DocumentEvent>> documents,
                                     std::shared_ptr<SyncEngine<AccountEvent>> account, std::shared_ptr<CollaboratorsService> collaborators)
        : tasks_(std::move(tasks)), documents_(std::move(documents)), account_(std::move(account)), collaborators_(std::move(collaborators)) {}
    kit::Stream<bool> call() const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> tasks_;
    std::shared_ptr<SyncEngine<DocumentEvent>> documents_;
    std::shared_ptr<SyncEngine<AccountEvent>> account_;
    std::shared_ptr<CollaboratorsService> collaborators_;
};

// The ids of the tasks a list hides: its live completed tasks while it does not show completed
// tasks (a missing list or an unset flag does not show them), else none.
class WatchFilteredTaskIdsInDocumentUseCase {
public:
    explicit WatchFilteredTaskIdsInDocumentUseCase(std::shared_ptr<DocumentsRepository> documents) : documents_(std::move(documents)) {}
    kit::Stream<QStringList> call(QString documentId) const;

private:
    std::shared_ptr<DocumentsRepository> documents_;
};

// Starred while the list is an item of a sidebar group other than the last viewed one.
class WatchDocumentStarStateUseCase {
public:
    explicit WatchDocumentStarStateUseCase(std::shared_ptr<SidebarRepository> sidebar) : sidebar_(std::move(sidebar)) {}
    kit::Stream<DocumentStarState> call(QString documentId) const;

private:
    std::shared_ptr<SidebarRepository> sidebar_;
};

// Opens a list's print page through its short link (only an address that is safe to open);
// every failure shows the error snackbar "Unable to fetch the print page!" instead, and nothing
// reaches the caller.
class PrintDocumentUseCase {
public:
    using ShowErrorSnackbar = std::function<void(const QString& message)>;
    PrintDocumentUseCase(std::shared_ptr<ZynBackend> backend, std::shared_ptr<UrlHandler> urlHandler)
        : backend_(std::move(backend)), urlHandler_(std::move(urlHandler)) {}
    QCoro::Task<> call(QString documentId, ShowErrorSnackbar showSnackbar) const;

private:
    std::shared_ptr<ZynBackend> backend_;
    std::shared_ptr<UrlHandler> urlHandler_;
};

// Where the AI writer runs and what started its command.
enum class MakeLocation { list, task };
enum class MakeTrigger { bottomNavigationBar, button };
// "list", "button", ...
QString nameOf(MakeLocation location);
QString nameOf(MakeTrigger trigger);
// "MakeLocation.list", "MakeTrigger.button", ...
QString toString(MakeLocation location);
QString toString(MakeTrigger trigger);

struct MakeAnalyticsEvent {
    // "Make Command Initialized" with "trigger", then "location".
    static AnalyticsEvent commandInitialized(MakeLocation location, MakeTrigger trigger);
    static AnalyticsEvent makeSubmitted(MakeLocation location);
    static AnalyticsEvent makeAborted(MakeLocation location);
    static AnalyticsEvent makeUndone(MakeLocation location);
};

}  // namespace quillane
