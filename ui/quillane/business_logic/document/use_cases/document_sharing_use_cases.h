#pragma once

// Who may see a list, who owns it, and the list's own properties: one event each through the
// documents sync engine. Sharing and ownership need the server's yes at once (synchronous send:
// a refusal or no connection reaches the caller and nothing is applied); property changes and
// the share link are applied at once and queued.
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/users/users_repository.h"

#include <functional>
#include <memory>

namespace quillane {

class TrackMarketingShareEventsUseCase;

using DocumentSyncEngine = SyncEngine<DocumentEvent>;

class ShareDocumentWithUserUseCase {
public:
    // `trackShare` is started with the list after a stored share, not awaited (none: nothing is
    // tracked).
    ShareDocumentWithUserUseCase(std::shared_ptr<UsersRepository> users, std::shared_ptr<DocumentSyncEngine> engine,
                                 std::shared_ptr<TrackMarketingShareEventsUseCase> trackShare = nullptr)
        : users_(std::move(users)), engine_(std::move(engine)), trackShare_(std::move(trackShare)) {}
    // The user becomes known locally only once the server took the share.
    QCoro::Task<> call(QString documentId, User user);

private:
    std::shared_ptr<UsersRepository> users_;
    std::shared_ptr<DocumentSyncEngine> engine_;
    std::shared_ptr<TrackMarketingShareEventsUseCase> trackShare_;
};

class UnshareDocumentWithUserUseCase {
public:
    explicit UnshareDocumentWithUserUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId, QString userToRemoveId);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class ShareDocumentWithTeamUseCase {
public:
    explicit ShareDocumentWithTeamUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId, QString teamId);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class UnshareDocumentWithTeamUseCase {
public:
    explicit UnshareDocumentWithTeamUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId, QString teamId);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class ChangeDocumentOwnershipUseCase {
public:
    ChangeDocumentOwnershipUseCase(std::shared_ptr<AccountRepository> account, std::shared_ptr<DocumentSyncEngine> engine)
        : account_(std::move(account)), engine_(std::move(engine)) {}
    // No team: the signed-in account becomes the owner.
    QCoro::Task<> call(QString id, std::optional<QString> teamId);

private:
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class EnableDocumentShareLinkUseCase {
public:
    explicit EnableDocumentShareLinkUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    // A fresh token each time (TokenGenerator::base64Url).
    QCoro::Task<> call(QString documentId);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class DisableDocumentShareLinkUseCase {
public:
    explicit DisableDocumentShareLinkUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class UpdateDocumentTitleUseCase {
public:
    explicit UpdateDocumentTitleUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    // `updatedAt`, when given, is the event's time.
    QCoro::Task<> call(QString documentId, QString title, std::optional<zyn::UtcDateTime> updatedAt = std::nullopt);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class UpdateDocumentEmojiUseCase {
public:
    explicit UpdateDocumentEmojiUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId, QString emoji);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class UpdateDocumentCoverImageUseCase {
public:
    explicit UpdateDocumentCoverImageUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId, QString attachmentId);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class UpdateDocumentShowCompletedTasksUseCase {
public:
    explicit UpdateDocumentShowCompletedTasksUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId, bool showCompletedTasks);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

// What became of a request for access with a share link's token.
enum class RequestDocumentAccessResult {
    alreadyHasAccess,
    granted,
    cannotReachServer,
    deniedOnlyCollaborators,
    deniedInvalidToken,
    errorUnknown,
};
// "RequestDocumentAccessResultGranted", ...
QString toString(RequestDocumentAccessResult result);
inline bool isError(RequestDocumentAccessResult result) {
    return result != RequestDocumentAccessResult::alreadyHasAccess && result != RequestDocumentAccessResult::granted;
}

class RequestDocumentAccessUseCase {
public:
    RequestDocumentAccessUseCase(std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<DocumentSyncEngine> engine,
                                 std::shared_ptr<ErrorReportingService> errors)
        : documents_(std::move(documents)), engine_(std::move(engine)), errors_(std::move(errors)) {}
    // A list already stored sends nothing. Every outcome of the send becomes a result; only a
    // failure of the local read reaches the caller. An unexpected failure is also reported.
    QCoro::Task<RequestDocumentAccessResult> call(QString documentId, QString token);

private:
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<DocumentSyncEngine> engine_;
    std::shared_ptr<ErrorReportingService> errors_;
};

}  // namespace quillane
