// The sidebar view model's collaborators from the dependency container: one use case each.
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/account/watch_account_user_use_case.h"
#include "ui/quillane/business_logic/app_services/id_generator.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_read_use_cases.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/sublist_use_cases.h"
#include "ui/quillane/business_logic/drag_and_drop/drag_and_drop_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/updates/feed_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"

#include <algorithm>

namespace quillane {

// Resolves the use cases and services once from the container and wraps them in lambdas that hold
// their handles by value. The container reference is captured nowhere, so the returned struct
// works without coming back to it, and repeated calls through one struct reach the same use case
// objects. Wiring only builds the lambdas: a stream is asked for, or a task started, when the view
// model invokes the entry. Lambda arguments arrive by value and are mostly moved on, so a caller's
// own copy is untouched.
SidebarViewModel::Collaborators SidebarViewModel::fromContainer(DIContainer& container) {
    Collaborators c;
    auto accountId = container.get<GetAccountIdOrNullUseCase>();
    auto forest = container.get<WatchDocumentsForestUseCase>();
    auto groups = container.get<WatchSidebarGroupsUseCase>();
    auto collapsed = container.get<WatchCollapsedSidebarItemsUseCase>();
    auto settings = container.get<WatchAccountSettingsUseCase>();
    auto spaces = container.get<WatchDisabledSpacesUseCase>();
    auto teams = container.get<WatchTeamsForCurrentUserUseCase>();
    auto user = container.get<WatchAccountUserUseCase>();
    auto autoHide = container.get<WatchAutoHideSidebarEnabledUseCase>();
    auto updates = container.get<WatchUpdatesUseCase>();
    auto documents = container.get<DocumentsRepository>();
    // Asked anew on each call; this wiring keeps no account id of its own, so a caller that needs
    // a stable one has to store it.
    c.getAccountIdOrNull = [accountId] { return accountId->call(); };
    c.watchDocumentsForest = [forest] { return forest->call(); };
    c.watchSidebarGroups = [groups] { return groups->call(); };
    c.watchCollapsedSidebarItems = [collapsed] { return collapsed->call(); };
    c.watchAccountSettings = [settings] { return settings->call(); };
    c.watchDisabledSpaces = [spaces] { return spaces->call(); };
    c.watchTeamsForCurrentUser = [teams] { return teams->call(); };
    // Narrows the full user row to what an avatar needs, so views never depend on the stored user
    // type.
    c.watchAccountUser = [user] {
        return kit::map(user->call(), [](const std::optional<User>& row) -> std::optional<UserStub> {
            // A null row stays null instead of becoming a stub with empty fields, so the view
            // model can tell "no user yet" from a user without a name.
            if (!row) return std::nullopt;
            // The row marks a missing photo with an empty string, the stub with nullopt. Without
            // this conversion an avatar would be handed an empty URL as if there were a photo to
            // load.
            return UserStub{.userId = row->id, .displayName = displayName(*row), .photoUrl = row->photoUrl.isEmpty() ? std::nullopt : std::optional<QString>(row->photoUrl)};
        });
    };
    c.watchAutoHideSidebarEnabled = [autoHide] { return autoHide->call(); };
    // Reduces the feed to one flag. The distinct step sits outside the map, so it compares the
    // derived booleans and not the update lists: with two unread entries, reading one maps to true
    // again, a repeat that need not rebuild the sidebar.
    c.watchHasUnreadUpdates = [updates] {
        return kit::distinct(kit::map(updates->call(), [](const std::vector<UpdateModel>& entries) {
            // An empty feed gives false, since any_of finds nothing in an empty range; one unread
            // entry is enough for true.
            return std::any_of(entries.begin(), entries.end(), [](const UpdateModel& entry) { return !entry.read; });
        }));
    };
    // The ids belong to this one call, so a changed set of lists needs a new call and a new
    // subscription in place of the old one.
    c.watchDocumentsByIds = [documents](QStringList ids) { return documents->watchDocumentsByIds(std::move(ids)); };

    auto lastViewed = container.get<AddDocumentToLastViewedGroupUseCase>();
    auto create = container.get<CreateNewDocumentUseCase>();
    auto star = container.get<StarDocumentUseCase>();
    auto unstar = container.get<UnstarDocumentUseCase>();
    auto leave = container.get<LeaveDocumentUseCase>();
    auto remove = container.get<DeleteDocumentUseCase>();
    auto createGroup = container.get<CreateSidebarGroupUseCase>();
    auto moveItem = container.get<MoveOrCopySidebarItemUseCase>();
    auto movePage = container.get<MoveSidebarPageUseCase>();
    auto moveGroup = container.get<MoveSidebarGroupUseCase>();
    auto deleteGroup = container.get<DeleteSidebarGroupUseCase>();
    auto renameGroup = container.get<RenameSidebarGroupUseCase>();
    auto expand = container.get<ToggleExpandedSidebarGroupUseCase>();
    auto collapse = container.get<ToggleSidebarItemCollapsedUseCase>();
    auto changeSettings = container.get<ChangeAccountSettingsUseCase>();
    // Built here over the document event engine rather than resolved ready-made. The rename lambda
    // below owns this instance, so renames through one Collaborators share it.
    auto title = std::make_shared<UpdateDocumentTitleUseCase>(container.get<SyncEngine<DocumentEvent>>());
    auto emoji = container.get<UpdateDocumentEmojiUseCase>();
    auto moveSublist = container.get<MoveSublistUseCase>();
    auto forceHide = container.get<UpdateForceHideSidebarUseCase>();
    auto toggle = container.get<ToggleSidebarVisibilityUseCase>();
    c.addDocumentToLastViewedGroup = [lastViewed](QString id) { return lastViewed->call(std::move(id)); };
    // The first argument is fixed to nullopt, so only the owner can be chosen through this entry.
    c.createNewDocument = [create](DocumentOwner owner) { return create->call(std::nullopt, std::move(owner)); };
    c.starDocument = [star](QString id, std::optional<SidebarGroupIdentifier> group) { return star->call(std::move(id), std::move(group)); };
    c.unstarDocument = [unstar](QString id, std::optional<SidebarGroupIdentifier> group) { return unstar->call(std::move(id), std::move(group)); };
    c.leaveDocument = [leave](QString id) { return leave->call(std::move(id)); };
    c.deleteDocument = [remove](QString id, QString origin) { return remove->call(std::move(id), std::move(origin)); };
    c.createSidebarGroup = [createGroup](QString id) { return createGroup->call(std::move(id)); };
    // The destination group comes before the origin. Both have the same type, so swapping them
    // would still compile and would reverse the move; the task and node moves further down take
    // source first.
    c.moveOrCopySidebarItem = [moveItem](SidebarItem item, std::optional<SidebarGroupIdentifier> to, std::optional<SidebarGroupIdentifier> from,
                                         std::optional<SidebarItem> afterItem, std::optional<QString> afterGroupId) {
        return moveItem->call(std::move(item), std::move(to), std::move(from), std::move(afterItem), std::move(afterGroupId));
    };
    // Carries the origin group and the page to land after, but no destination group, unlike the
    // item move above.
    c.moveSidebarPage = [movePage](SidebarPageType page, SidebarGroupIdentifier from, std::optional<SidebarPageType> after) {
        return movePage->call(page, std::move(from), after);
    };
    c.moveSidebarGroup = [moveGroup](QString id, std::optional<QString> after) { return moveGroup->call(std::move(id), std::move(after)); };
    c.deleteSidebarGroup = [deleteGroup](QString id) { return deleteGroup->call(std::move(id)); };
    c.renameSidebarGroup = [renameGroup](QString id, QString text) { return renameGroup->call(std::move(id), std::move(text)); };
    c.toggleExpandedSidebarGroup = [expand](SidebarGroupIdentifier group, bool expanded) { return expand->call(std::move(group), expanded); };
    // Returns void, so the caller gets no task to await here, unlike the group expansion entry
    // above.
    c.toggleSidebarItemCollapsed = [collapse](SidebarItem item, bool collapsedNow) { collapse->call(std::move(item), collapsedNow); };
    // Assigns just this one setting; the other fields of the arguments keep their
    // default-constructed values.
    c.changeLastViewedListsEnabled = [changeSettings](bool enabled) {
        ChangeAccountSettingsUseCase::Arguments arguments;
        arguments.lastViewedListsEnabled = enabled;
        return changeSettings->call(arguments);
    };
    // The time is read when the rename is requested, not when this lambda is made, so two renames
    // of one list each carry their own moment.
    c.updateDocumentTitle = [title](QString id, QString text) { return title->call(std::move(id), std::move(text), zyn::UtcDateTime::now()); };
    c.updateDocumentEmoji = [emoji](QString id, QString value) { return emoji->call(std::move(id), std::move(value)); };
    c.moveSublist = [moveSublist](QString id, std::optional<QString> parent, std::optional<AddSublistAnchor> anchor) {
        return moveSublist->call(std::move(id), std::move(parent), std::move(anchor));
    };
    c.updateForceHideSidebar = [forceHide] { forceHide->call(); };
    c.toggleSidebarVisibility = [toggle] { toggle->call(); };

    auto toToday = container.get<AddTaskToQuillaneUseCase>();
    auto boxToToday = container.get<MoveTaskFromBoxToQuillaneUseCase>();
    auto toBox = container.get<MaybeAddTaskToBoxUseCase>();
    auto betweenDocuments = container.get<MoveTaskBetweenDocumentsUseCase>();
    auto toDocument = container.get<AddTaskToDocumentUseCase>();
    auto boxToDocument = container.get<MoveTaskFromBoxToDocumentUseCase>();
    auto node = container.get<MoveNodeBetweenDocumentsUseCase>();
    auto attachment = container.get<MoveAttachmentBetweenDocumentsUseCase>();
    // The target is fixed to today here, which lets the view model pass a bare task id and know
    // nothing of the other types.
    c.addTaskToToday = [toToday](QString taskId) { return toToday->call(QuillaneType::today, std::move(taskId)); };
    c.moveTaskFromBoxToToday = [boxToToday](BoxIdentifier box, QString taskId) {
        return boxToToday->call(std::move(box), QuillaneType::today, std::move(taskId));
    };
    // Fixes both the box and the reason, so a task sent through this entry is always recorded as
    // an explicit user action. The task id goes first here, while the box moves around it take the
    // box first.
    c.addTaskToInbox = [toBox](QString taskId) { return toBox->call(std::move(taskId), BoxIdentifier::inbox, ReasonInBox::explicitUserAction); };
    // Source and target share a type, so their order is the only thing that tells a move from its
    // reverse.
    c.moveTaskBetweenDocuments = [betweenDocuments](DocumentIdentifier source, DocumentIdentifier target, QString taskId) {
        return betweenDocuments->call(std::move(source), std::move(target), std::move(taskId));
    };
    c.addTaskToDocument = [toDocument](DocumentIdentifier target, QString taskId) { return toDocument->call(std::move(target), std::move(taskId)); };
    c.moveTaskFromBoxToDocument = [boxToDocument](BoxIdentifier box, DocumentIdentifier target, QString taskId) {
        return boxToDocument->call(std::move(box), std::move(target), std::move(taskId));
    };
    // Has the same signature as the attachment entry below, so assigning one use case to the
    // other's entry would compile unnoticed.
    c.moveNodeBetweenDocuments = [node](DraggedDocumentNode dragged, DocumentIdentifier source, DocumentIdentifier target) {
        return node->call(std::move(dragged), std::move(source), std::move(target));
    };
    c.moveAttachmentBetweenDocuments = [attachment](DraggedDocumentNode dragged, DocumentIdentifier source, DocumentIdentifier target) {
        return attachment->call(std::move(dragged), std::move(source), std::move(target));
    };
    // A new id on each call. createSidebarGroup takes the id as an argument instead of returning
    // one, so the caller already knows it before the group's task completes.
    c.newId = [] { return IdGenerator::newUuidV4(); };
    auto errors = container.get<ErrorReportingService>();
    c.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    return c;
}

}  // namespace quillane
