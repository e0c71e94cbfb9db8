// The team lists tab's services from the dependency container: one use case each.
#include "ui/quillane/ui/teams/team_shared_lists_view_model.h"

#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"

namespace quillane {

// Sets every function of Services, so with this wiring none of the view model's checks for a
// missing service skips anything. A service added to the struct needs its line here as well: left
// empty, a checked one would silently do nothing.
TeamSharedListsViewModel::Services TeamSharedListsViewModel::fromContainer(DIContainer& container) {
    Services s;
    // The use cases are fetched now, and the functions below capture them by value instead of the
    // container, which is therefore not used after this returns.
    auto accountId = container.get<GetAccountIdUseCase>();
    auto forest = container.get<WatchDocumentsForestUseCase>();
    auto documents = container.get<WatchDocumentsOwnedByTeamUseCase>();
    auto starred = container.get<WatchStarredDocumentIdsUseCase>();
    auto users = container.get<WatchAllUsersUseCase>();
    auto subscribers = container.get<WatchAllDocumentUserSubscribersUseCase>();
    auto star = container.get<StarDocumentUseCase>();
    auto unstar = container.get<UnstarDocumentUseCase>();
    auto emoji = container.get<UpdateDocumentEmojiUseCase>();
    auto remove = container.get<DeleteDocumentUseCase>();
    auto leave = container.get<LeaveDocumentUseCase>();
    auto errors = container.get<ErrorReportingService>();
    // Nothing is read or watched yet: the account id and the streams are asked for when initialize
    // calls these functions, so each call gets the answer of that moment.
    s.accountId = [accountId] { return accountId->call(); };
    s.watchDocumentsForest = [forest] { return forest->call(); };
    s.watchDocumentsOwnedByTeam = [documents](QString id) { return documents->call(std::move(id)); };
    s.watchStarredIds = [starred] { return starred->call(); };
    s.watchUsers = [users] { return users->call(); };
    s.watchSubscriberIds = [subscribers](QString id) { return subscribers->call(std::move(id)); };
    s.star = [star](QString id) { return star->call(std::move(id)); };
    s.unstar = [unstar](QString id) { return unstar->call(std::move(id)); };
    s.updateEmoji = [emoji](QString id, QString value) { return emoji->call(std::move(id), std::move(value)); };
    // Both arguments are strings, so the compiler would not notice them swapped: the id comes
    // first, then the origin. The same goes for the id and emoji above.
    s.deleteDocument = [remove](QString id, QString origin) { return remove->call(std::move(id), std::move(origin)); };
    s.leaveDocument = [leave](QString id) { return leave->call(std::move(id)); };
    // Receives the errors of the watches and of the actions the view model detaches.
    s.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    return s;
}

}  // namespace quillane
