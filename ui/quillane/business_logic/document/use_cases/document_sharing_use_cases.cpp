/*
 * Each call builds one document event and awaits the documents sync engine, so an exception from
 * the engine normally ends the call and reaches whoever awaits it. The access request differs: it
 * looks for a stored list first and turns the engine's exceptions into result values. Sharing with
 * a user is the one call with further steps after the send. Arguments are taken by value because a
 * coroutine may resume after the caller's own variables are gone.
 */
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/app_services/marketing_use_cases.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/utils/token_generator.h"
#include "ui/quillane/utils/held_call.h"

namespace quillane {

using E = DocumentEvent;

// The order matters: the event copies `user.id` before `user` is moved into the repository, and a
// throw from the send skips both the local upsert and the tracking.
QCoro::Task<> ShareDocumentWithUserUseCase::call(QString documentId, User user) {
    auto event = E::accessGranted({.id = documentId, .subscriberId = user.id});
    co_await engine_->sendSynchronousEvent(std::move(event));
    co_await users_->upsert(std::move(user));
    if (trackShare_) startHeld(trackShare_, documentId);
}

// Only access is revoked; the user record that sharing stored locally is not removed here.
QCoro::Task<> UnshareDocumentWithUserUseCase::call(QString documentId, QString userToRemoveId) {
    auto event = E::accessRevoked({.id = documentId, .subscriberId = userToRemoveId});
    co_await engine_->sendSynchronousEvent(std::move(event));
}

QCoro::Task<> ShareDocumentWithTeamUseCase::call(QString documentId, QString teamId) {
    auto event = E::teamAccessGranted({.id = documentId, .teamId = teamId});
    co_await engine_->sendSynchronousEvent(std::move(event));
}

QCoro::Task<> UnshareDocumentWithTeamUseCase::call(QString documentId, QString teamId) {
    auto event = E::teamAccessRevoked({.id = documentId, .teamId = teamId});
    co_await engine_->sendSynchronousEvent(std::move(event));
}

// Whether `teamId` is set decides the owner type, not its content: "t1" gives a team owner with id
// "t1", and an empty string would still count as a team.
QCoro::Task<> ChangeDocumentOwnershipUseCase::call(QString id, std::optional<QString> teamId) {
    Owner owner{account_->accountId(), OwnerType::account};
    if (teamId) owner = Owner{*teamId, OwnerType::team};
    auto event = E::ownershipChanged({.id = id, .owner = owner});
    co_await engine_->sendSynchronousEvent(std::move(event));
}

// Enabling twice sends two events with different tokens. The token is not returned to the caller.
QCoro::Task<> EnableDocumentShareLinkUseCase::call(QString documentId) {
    auto event = E::shareLinkEnabled({.id = documentId, .token = TokenGenerator::base64Url()});
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> DisableDocumentShareLinkUseCase::call(QString documentId) {
    auto event = E::shareLinkDisabled({.id = documentId});
    co_await engine_->sendEvent(std::move(event));
}

// An absent `updatedAt` is passed on as an absent timestamp; no time is filled in here.
QCoro::Task<> UpdateDocumentTitleUseCase::call(QString documentId, QString title, std::optional<zyn::UtcDateTime> updatedAt) {
    auto event = E::titleChanged({.id = documentId, .timestamp = updatedAt, .title = title});
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> UpdateDocumentEmojiUseCase::call(QString documentId, QString emoji) {
    auto event = E::emojiChanged({.id = documentId, .emoji = emoji});
    co_await engine_->sendEvent(std::move(event));
}

// Sends just the id, without checking the upload. The cover reads keep giving none until that
// attachment has uploaded successfully and has an address.
QCoro::Task<> UpdateDocumentCoverImageUseCase::call(QString documentId, QString attachmentId) {
    auto event = E::coverImageChanged({.id = documentId, .attachmentId = attachmentId});
    co_await engine_->sendEvent(std::move(event));
}

// This is the flag WatchFilteredTaskIdsInDocumentUseCase follows: once the stored list has it
// true, that watch delivers an empty list.
QCoro::Task<> UpdateDocumentShowCompletedTasksUseCase::call(QString documentId, bool showCompletedTasks) {
    auto event = E::showCompletedTasksChanged({.id = documentId, .showCompletedTasks = showCompletedTasks});
    co_await engine_->sendEvent(std::move(event));
}

QString toString(RequestDocumentAccessResult result) {
    // There is no default branch, so compilers can warn about an unhandled enumerator.
    // errorUnknown leaves the switch and shares the final return with any value outside the enum.
    switch (result) {
        case RequestDocumentAccessResult::alreadyHasAccess:
            return QStringLiteral("RequestDocumentAccessResultAlreadyHasAccess");
        case RequestDocumentAccessResult::granted:
            return QStringLiteral("RequestDocumentAccessResultGranted");
        case RequestDocumentAccessResult::cannotReachServer:
            return QStringLiteral("RequestDocumentAccessResultCannotReachServer");
        case RequestDocumentAccessResult::deniedOnlyCollaborators:
            return QStringLiteral("RequestDocumentAccessResultDeniedOnlyCollaborators");
        case RequestDocumentAccessResult::deniedInvalidToken:
            return QStringLiteral("RequestDocumentAccessResultDeniedInvalidToken");
        case RequestDocumentAccessResult::errorUnknown:
            break;
    }
    return QStringLiteral("RequestDocumentAccessResultErrorUnknown");
}

QCoro::Task<RequestDocumentAccessResult> RequestDocumentAccessUseCase::call(QString documentId, QString token) {
    const auto stored = co_await documents_->getDocumentById(documentId);
    if (stored) co_return RequestDocumentAccessResult::alreadyHasAccess;
    auto event = E::requestAccessWithToken({.id = documentId, .token = token});
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and
    // reported after the try block.
    std::exception_ptr unexpected;
    try {
        co_await engine_->sendSynchronousEvent(std::move(event));
        co_return RequestDocumentAccessResult::granted;
    } catch (const CannotReachServerException&) {
        co_return RequestDocumentAccessResult::cannotReachServer;
    } catch (const ServerRejectedEventException& e) {
        // Two codes have results of their own. Any other rejection, for example 500, becomes
        // errorUnknown and returns at once, so it never reaches the error report below.
        if (e.errorCode() == 403) co_return RequestDocumentAccessResult::deniedOnlyCollaborators;
        if (e.errorCode() == 432) co_return RequestDocumentAccessResult::deniedInvalidToken;
        co_return RequestDocumentAccessResult::errorUnknown;
    } catch (...) {
        unexpected = std::current_exception();
    }
    // Reached only through the catch-all handler, since every other path has already returned;
    // `unexpected` is therefore set.
    co_await errors_->logException(unexpected, QString());
    co_return RequestDocumentAccessResult::errorUnknown;
}

}  // namespace quillane
