// The All lists view model's services from the dependency container: one use case each.
#include "ui/quillane/ui/all_lists/all_lists_view_model.h"

#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"

namespace quillane {

// Looks up every use case once, here, and lets each lambda capture its own by value. Nothing in
// the returned Services refers back to the container or to a local of this function.
AllListsViewModel::Services AllListsViewModel::fromContainer(DIContainer& container) {
    Services s;
    auto accountId = container.get<GetAccountIdUseCase>();
    auto forest = container.get<WatchDocumentsForestUseCase>();
    auto users = container.get<WatchAllUsersUseCase>();
    auto documents = container.get<WatchAllShareableDocumentsUseCase>();
    auto starred = container.get<WatchStarredDocumentIdsUseCase>();
    auto spaces = container.get<WatchDisabledSpacesUseCase>();
    auto teams = container.get<WatchTeamsForCurrentUserUseCase>();
    auto user = container.get<GetUserByIdUseCase>();
    auto star = container.get<StarDocumentUseCase>();
    auto unstar = container.get<UnstarDocumentUseCase>();
    auto emoji = container.get<UpdateDocumentEmojiUseCase>();
    auto remove = container.get<DeleteDocumentUseCase>();
    auto leave = container.get<LeaveDocumentUseCase>();
    auto create = container.get<CreateNewDocumentUseCase>();
    // Runs when initialize() asks for it, not now, so each initialize() reads the account id
    // current at that time.
    s.accountId = [accountId] { return accountId->call(); };
    // The watch lambdas call their use case each time they are invoked: a view model that
    // subscribes again makes a new call for its stream instead of sharing an old one.
    s.watchDocumentsForest = [forest] { return forest->call(); };
    s.watchUsers = [users] { return users->call(); };
    s.watchDocuments = [documents] { return documents->call(); };
    s.watchStarredIds = [starred] { return starred->call(); };
    s.watchDisabledSpaces = [spaces] { return spaces->call(); };
    s.watchTeams = [teams] { return teams->call(); };
    s.getUserById = [user](QString id) { return user->call(std::move(id)); };
    s.star = [star](QString id) { return star->call(std::move(id)); };
    s.unstar = [unstar](QString id) { return unstar->call(std::move(id)); };
    // The second parameter is the new emoji; the name emoji is taken by the captured use case.
    s.updateEmoji = [emoji](QString id, QString value) { return emoji->call(std::move(id), std::move(value)); };
    // The origin is passed through from the caller; the view model sends kDeleteOrigin.
    s.deleteDocument = [remove](QString id, QString origin) { return remove->call(std::move(id), std::move(origin)); };
    s.leaveDocument = [leave](QString id) { return leave->call(std::move(id)); };
    // The use case's first argument is left unset, so a new list is described by its owner alone.
    s.createNewDocument = [create](DocumentOwner owner) { return create->call(std::nullopt, std::move(owner)); };
    // The banner factory is the one optional entry. Without it makeBannerController stays empty,
    // initialize() skips the banner and bannerController() returns null.
    if (auto banners = container.maybeGet<EducationalBannerControllerFactory>())
        s.makeBannerController = [banners] { return banners->create(QStringLiteral("alllists-introduction")); };
    auto errors = container.get<ErrorReportingService>();
    // Receives the errors of the streams and of detached work such as author fetches and emoji
    // updates, which have no awaiter to throw to.
    s.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    return s;
}

}  // namespace quillane
