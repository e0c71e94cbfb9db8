/*
 * Tells the dependency container how to make the view models behind the screens, popovers and
 * dialogs, and the few objects they share for as long as the engine lives. Factories serve objects
 * that belong to one page or one opening; lazy singletons serve state that must outlast them. Most
 * rows look up their use cases when the object is asked for and wrap them in small closures, so
 * the view model depends on those calls and not on the container. The closures hold shared
 * pointers, which keeps the use cases alive as long as the view model.
 */
#include "ui/quillane/ui/app/container_rows.h"

#include "ui/quillane/ui/app/quick_command_wiring.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/app_state/storage_health.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/messages/audio_service.h"
#include "ui/quillane/business_logic/document/use_cases/task_title_use_cases.h"
#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/app/quillane_app_view_model.h"
#include "ui/quillane/ui/authenticated/authenticated_view_model.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"
#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_view_model.h"
#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/quillane/ui/dev/notifications_test_center_model.h"
#include "ui/quillane/ui/interface_theme/interface_theme_view_model.h"
#include "ui/quillane/ui/navigation/navigator_observers.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_parents_by_subtask_id_use_case.h"
#include "ui/quillane/ui/popovers/documents/document_selection_view_model.h"
#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"
#include "ui/quillane/ui/popovers/emoji/kept_recent_emoji.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/ui/popovers/due_date/due_date_selection_view_model.h"
#include "ui/quillane/ui/popovers/labels/label_selection_view_model.h"
#include "ui/quillane/ui/popovers/users/user_selection_view_model.h"
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover_view_model.h"
#include "ui/quillane/ui/search/document_search_view_model.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"
#include "ui/quillane/ui/task_details/task_title_saver.h"
#include "ui/quillane/ui/task_details/task_details_view_model.h"
#include "ui/quillane/ui/app/inbox_wiring.h"
#include "ui/quillane/ui/app/talk_wiring.h"
#include "ui/quillane/utils/held_call.h"
#include "ui/quillane/ui/talk/talk_setup_view_model.h"
#include "ui/quillane/ui/talk/talk_view_model.h"
#include "ui/quillane/ui/talk/meeting_view_model.h"
#include "ui/quillane/ui/meeting_transcript/meeting_transcript_view_model.h"
#include "ui/quillane/business_logic/meetings/meetings_repository.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_read_use_cases.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/home_widgets/home_widget_use_cases.h"
#include "ui/quillane/ui/home_widgets/home_widget_view_model.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/quillane/ui/tasks/task_sound_effects.h"

#include <QDir>
#include <QStandardPaths>
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_image_cache/dominant_color.h"
#include "ui/zyn_image_cache/image_cache_service.h"

namespace quillane {

namespace {

// Collects what a cover image picker needs. The predefined covers are required, while the image
// cache and the attachment picker are looked up with maybeGet, and the picker works with less when
// they are absent.
CoverImageViewModel::Services coverImageServices(DIContainer& container) {
    CoverImageViewModel::Services s;
    auto predefined = container.get<WatchPredefinedCoverImagesUseCase>();
    s.watchPredefinedCoverImages = [predefined] { return predefined->call(); };
    auto images = container.maybeGet<zyn::ImageCacheService>();
    // The answer comes through `done`, and the timing differs: without an image cache it is called
    // with no colour before this function returns, otherwise once the lookup ends. A caller must
    // be ready for both.
    s.dominantColor = [images](const QString& url, std::function<void(std::optional<QColor>)> done) {
        if (!images) {
            done(std::nullopt);
            return;
        }
        // The coroutine takes its inputs as parameters and captures nothing. Parameters are copied
        // into the coroutine's own frame, whereas captures would live in `ask`, which is gone once
        // the enclosing function returns, possibly while the lookup is still waiting.
        auto ask = [](std::shared_ptr<zyn::ImageCacheService> images, QString url, std::function<void(std::optional<QColor>)> done) -> QCoro::Task<> {
            const std::optional<QColor> color = co_await images->dominantColors().getDominantColorForUrl(url);
            done(color);
        };
        // Nobody waits for this task and nothing here cancels it, so `done` may still be called
        // after the asker has closed. What it captures has to stay valid until then.
        kit::startDetached(ask(images, url, std::move(done)));
    };
    // Without the use case, pickImage is left unassigned instead of being given a call that does
    // nothing, so its absence can be seen from outside. When present, it is limited to images.
    if (auto pick = container.maybeGet<PickAttachmentUseCase>()) {
        s.pickImage = [pick](std::function<void(AttachmentUploadFailure)> onUploadFailed) {
            return pick->call(std::move(onUploadFailed), FileType::image);
        };
    }
    return s;
}

}  // namespace

// The lambdas below run when an object is asked for, not during registration. A row may therefore
// use types that are registered later or elsewhere, as long as they are there by the first
// request.
void registerScreenRows(EngineContext& context, DIContainer& container) {
    registerQuickCommandRows(context, container);
    // Where a class has fromContainer, it picks its own services and the row just wraps the
    // result. The other rows put the services together here.
    container.registerFactory<QuillaneAppViewModel>(
        [](DIContainer& c) { return std::make_shared<QuillaneAppViewModel>(QuillaneAppViewModel::fromContainer(c)); });
    container.registerFactory<InterfaceThemeViewModel>(
        [](DIContainer& c) { return std::make_shared<InterfaceThemeViewModel>(InterfaceThemeViewModel::fromContainer(c)); });
    container.registerFactory<AuthenticatedViewModel>(
        [](DIContainer& c) { return std::make_shared<AuthenticatedViewModel>(AuthenticatedViewModel::fromContainer(c)); });
    // Made once during registration, because it needs the engine context, which the factory
    // lambdas do not receive. The row below captures it, so the home pages made there share one
    // channel.
    const std::shared_ptr<ClientMethodChannel> storageHealth = storageHealthChannel(context);
    container.registerFactory<HomePageViewModel>([storageHealth](DIContainer& c) {
        // The collaborators found in the container are completed by hand: the storage channel is
        // not looked up there, so its watch has to be added before the view model is made.
        HomePageViewModel::Collaborators collaborators = HomePageViewModel::fromContainer(c);
        collaborators.watchStorageProblem = [storageHealth] { return watchStorageHealth(*storageHealth); };
        return std::make_shared<HomePageViewModel>(std::move(collaborators));
    });
    // One per engine: the numbers of the notification panel's bursts go on from one to the next.
    container.registerLazySingleton<NotificationBurstCounter>([](DIContainer&) { return std::make_shared<NotificationBurstCounter>(); });
    // One per engine: the recent emoji all its pickers show, kept in the preferences, the
    // signed-in person's.
    container.registerLazySingleton<RecentEmoji>([](DIContainer& c) {
        // Signed in again only once the sign-out's clearing has ended: the service takes its
        // inputs one after another.
        auto signedIn = kit::map(c.get<AppStateService>()->watchState(),
                                 [](const ApplicationState& state) { return std::holds_alternative<ApplicationAuthenticated>(state); });
        // The emoji store gets a plain yes or no: ApplicationAuthenticated gives true and any
        // other application state gives false. It needs to know no more about the states than
        // that.
        return keptRecentEmoji(c.get<RecentEmojiRepository>(), std::move(signedIn));
    });
    // One per engine: which dialogs are open in its windows.
    container.registerLazySingleton<DialogNavigatorObserver>([](DIContainer&) { return std::make_shared<DialogNavigatorObserver>(); });
    container.registerFactory<CoverImageViewModel>(
        [](DIContainer& c) { return std::make_shared<CoverImageViewModel>(coverImageServices(c)); });
    // The home-screen widgets' view model: one per engine, over the widget use cases and the
    // lists' stored bodies. Nothing starts it on this desktop, which has no widgets.
    container.registerLazySingleton<HomeWidgetViewModel>([](DIContainer& c) {
        HomeWidgetViewModel::Services s;
        // These are looked up once, when the singleton is first asked for, and are then kept for
        // its whole life.
        auto installed = c.get<RequestInstalledWidgetsInfo>();
        auto bodies = c.get<GetPersistedDeltaDocumentUseCase>();
        auto order = c.get<UpdateHomeWidgetTaskOrderUseCase>();
        auto ofKind = c.get<RequestUpdateWidgetsOfKindUseCase>();
        auto all = c.get<RequestUpdateAllWidgetsUseCase>();
        s.installedWidgets = [installed] { return installed->call(); };
        // Gives none when the list has no stored body, which is different from an empty list of
        // tasks. A none from taskIds() is passed on in the same way.
        s.listTaskIds = [bodies](QString listId) -> QCoro::Task<std::optional<QStringList>> {
            // The captured `bodies` is used before the first co_await and not after it. Keep it
            // so: captures belong to the lambda object, which may be gone when the coroutine
            // resumes, while `listId` and `reading` live in the coroutine's frame.
            auto reading = bodies->call(DocumentIdentifier::document(std::move(listId)));
            const std::optional<PersistedDeltaDocument> body = co_await std::move(reading);
            if (!body) co_return std::nullopt;
            // Validated as a stored body, then its tasks in order.
            const DeltaDocument document(body->contents);
            std::optional<QStringList> ids = document.taskIds();
            co_return ids;
        };
        s.saveTaskOrder = [order](std::map<QString, QStringList> taskOrder) { return order->call(std::move(taskOrder)); };
        s.updateWidgetsOfKind = [ofKind](HomeWidgetKind kind) { return ofKind->call(kind); };
        s.updateAllWidgets = [all] { return all->call(); };
        return std::make_shared<HomeWidgetViewModel>(std::move(s));
    });
    // The task pages' banners: their dismissal kept in the account, their articles on the help
    // centre the endpoints name.
    container.registerLazySingleton<EducationalBannerControllerFactory>([](DIContainer& c) {
        EducationalBannerControllerFactory::Services s;
        auto watch = c.get<WatchBannerIsDismissedUseCase>();
        auto dismiss = c.get<DismissBannerUseCase>();
        auto urls = c.get<UrlHandler>();
        auto track = c.get<TrackEventUseCase>();
        s.watchBannerIsDismissed = [watch](QString bannerId) { return watch->call(std::move(bannerId)); };
        s.dismissBanner = [dismiss](QString bannerId) { return dismiss->call(std::move(bannerId)); };
        s.openUrl = [urls](QString url) { urls->openUrl(url); };
        // Tracking is started and not waited for, so a slow or failed event does not hold up the
        // banner.
        s.track = [track](AnalyticsEvent event) { startHeld(track, std::move(event)); };
        // Read once, when the factory is first made; the banners it makes afterwards work with
        // that address.
        s.helpCenterUrl = c.get<EndpointUrlConfig>()->helpCenterUrl;
        return std::make_shared<EducationalBannerControllerFactory>(std::move(s));
    });
    // Titles typed in task details pages: one pending save per task id for the engine's lifetime,
    // so a page that closes never drops or cancels a save.
    container.registerLazySingleton<TaskTitleSaver>([](DIContainer& c) {
        // The saver gets the change as one call and knows nothing of the use case behind it. The
        // source document is optional and is passed through as it comes, set or not.
        std::shared_ptr<ChangeTaskTitleUseCase> title = c.get<ChangeTaskTitleUseCase>();
        return std::make_shared<TaskTitleSaver>([title](QString id, QString text, std::optional<DocumentIdentifier> source) {
            return title->call(std::move(id), std::move(text), std::move(source));
        });
    });
    // A new view model for every task details page.
    container.registerFactory<TaskDetailsViewModel>([](DIContainer& c) { return makeTaskDetailsViewModel(c); });
    // A new dictation view model each time the talk dialog shows its content.
    container.registerFactory<talk::TalkViewModel>([](DIContainer& c) { return makeTalkViewModel(c); });
    // A new meeting view model each time the talk dialog shows its content in meeting mode.
    container.registerFactory<talk::MeetingViewModel>([](DIContainer& c) { return makeMeetingViewModel(c); });
    // A new transcript view model for each transcript page.
    container.registerFactory<MeetingTranscriptViewModel>([](DIContainer& c) {
        // The services go straight to the constructor in its argument order, with no struct in
        // between.
        return std::make_shared<MeetingTranscriptViewModel>(c.get<ErrorReportingService>(), c.get<GetMeetingUseCase>(), c.get<WatchMeetingUtterancesUseCase>());
    });
    // A new set-up view model for each talk dialog.
    container.registerFactory<talk::TalkSetupViewModel>([](DIContainer& c) { return makeTalkSetupViewModel(c); });
    // The placeholder tasks typed into Today's and the Inbox's top rows outlive their pages.
    container.registerLazySingleton<PlaceholderTaskSlots>([](DIContainer&) { return std::make_shared<PlaceholderTaskSlots>(); });
    // Shared in the same way as the placeholders above: a factory here would give each page an
    // empty set of its own.
    container.registerLazySingleton<HeldTaskRows>([](DIContainer&) { return std::make_shared<HeldTaskRows>(); });
    // Task sounds: the synthesized assets written once below the cache folder, played through the
    // engine's own sound-effect player; the account's setting read at every sound.
    container.registerLazySingleton<TaskSoundEffects>([](DIContainer& c) {
        // The same folder goes to precacheSounds and to the audio service, so the two must not
        // drift apart: the player looks for the sounds where they were written. A cache folder of
        // "/c/app" gives "/c/app/assets".
        const QString assets = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("assets"));
        // Called before the player is created, so that the files are asked for ahead of any sound.
        // This happens on the first request for the row, not at registration.
        TaskSoundEffects::precacheSounds(assets);
        std::shared_ptr<AudioService> audio = AudioServiceFactory::create(assets);
        // Optional, so the sounds can be set up without an account repository.
        std::shared_ptr<AccountRepository> account = c.maybeGet<AccountRepository>();
        TaskSoundEffects::Services services;
        services.playSoundEffect = [audio](QString path) { return audio->playSoundEffect(std::move(path)); };
        // Asks the repository again on each call, so a changed setting counts from the next sound
        // on. Without a repository the answer is none, which is neither on nor off, and
        // TaskSoundEffects decides what that means.
        services.soundEnabled = [account]() -> std::optional<bool> {
            if (!account) return std::nullopt;
            return account->accountSettings().soundEnabled;
        };
        return std::make_shared<TaskSoundEffects>(std::move(services));
    });
    // The task metadata popovers: a fresh view model for each opening.
    container.registerFactory<DueDateSelectionViewModel>([](DIContainer&) { return std::make_shared<DueDateSelectionViewModel>(); });
    // A fresh view model per opening means that a query typed in one popover is not carried over
    // to the next. The use cases behind it still come from the container.
    container.registerFactory<LabelSelectionViewModel>([](DIContainer& c) {
        LabelSelectionViewModel::Services services;
        std::shared_ptr<WatchAvailableTaskLabelsUseCase> watch = c.get<WatchAvailableTaskLabelsUseCase>();
        std::shared_ptr<SearchTaskLabelsUseCase> search = c.get<SearchTaskLabelsUseCase>();
        services.watchLabels = [watch] { return watch->call(); };
        services.searchLabels = [search](QString query) { return search->call(std::move(query)); };
        return std::make_shared<LabelSelectionViewModel>(std::move(services));
    });
    container.registerFactory<UserSelectionViewModel>([](DIContainer& c) {
        UserSelectionViewModel::Services services;
        std::shared_ptr<WatchAllUsersUseCase> watch = c.get<WatchAllUsersUseCase>();
        std::shared_ptr<SortMeFirstUseCase> sort = c.get<SortMeFirstUseCase>();
        std::shared_ptr<SearchUsersUseCase> search = c.get<SearchUsersUseCase>();
        services.watchUsers = [watch] { return watch->call(); };
        // The list is taken by value and moved through, so the caller gets back a reordered list
        // and its own copy is not touched.
        services.sortMeFirst = [sort](std::vector<User> users) { return sort->call(std::move(users)); };
        services.searchUsers = [search](QString term) { return search->call(std::move(term)); };
        return std::make_shared<UserSelectionViewModel>(std::move(services));
    });
    container.registerFactory<DocumentSelectionViewModel>([](DIContainer& c) {
        DocumentSelectionViewModel::Services services;
        std::shared_ptr<WatchAllDocumentsUseCase> documents = c.get<WatchAllDocumentsUseCase>();
        std::shared_ptr<WatchTaskParentsBySubtaskIdUseCase> parents = c.get<WatchTaskParentsBySubtaskIdUseCase>();
        services.watchDocuments = [documents] { return documents->call(); };
        // Reduces each parent to its identifier, keeping order and duplicates: parents in list A
        // and task B give {A, B}, and no parents give an empty list. The identifiers are copied
        // out, because `list` is just borrowed for the duration of the call.
        services.watchTaskParents = [parents](QString taskId) {
            return kit::map(parents->call(std::move(taskId)), [](const std::vector<TaskParentModel>& list) {
                std::vector<DocumentIdentifier> identifiers;
                for (const TaskParentModel& parent : list) identifiers.push_back(parent.identifier);
                return identifiers;
            });
        };
        return std::make_shared<DocumentSelectionViewModel>(std::move(services));
    });
    container.registerFactory<SidebarViewModel>([](DIContainer& c) { return std::make_shared<SidebarViewModel>(SidebarViewModel::fromContainer(c)); });
    container.registerFactory<SidebarMenuPopoverViewModel>(
        [](DIContainer& c) { return std::make_shared<SidebarMenuPopoverViewModel>(SidebarMenuPopoverViewModel::fromContainer(c)); });
    // The lists a search finds, a view model per search page.
    container.registerFactory<DocumentSearchViewModel>([](DIContainer& c) {
        DocumentSearchViewModel::Services s;
        auto documents = c.get<WatchAllShareableDocumentsUseCase>();
        s.watchAllShareableDocuments = [documents] { return documents->call(); };
        auto forest = c.get<WatchDocumentsForestUseCase>();
        s.watchDocumentsForest = [forest] { return forest->call(); };
        auto starred = c.get<WatchStarredDocumentIdsUseCase>();
        s.watchStarredDocumentIds = [starred] { return starred->call(); };
        auto star = c.get<StarDocumentUseCase>();
        s.starDocument = [star](QString id) { return star->call(std::move(id)); };
        auto unstar = c.get<UnstarDocumentUseCase>();
        s.unstarDocument = [unstar](QString id) { return unstar->call(std::move(id)); };
        auto emoji = c.get<UpdateDocumentEmojiUseCase>();
        // Both arguments are strings, so the compiler would not notice a swap: the document's id
        // comes first, then the emoji.
        s.updateEmoji = [emoji](QString id, QString value) { return emoji->call(std::move(id), std::move(value)); };
        return std::make_shared<DocumentSearchViewModel>(std::move(s));
    });
    // Auto-styled texts: the patterns compiled once per engine, a view model per text.
    container.registerLazySingleton<AutoStyleTextPatterns>([](DIContainer&) { return std::make_shared<AutoStyleTextPatterns>(); });
    // The patterns come from the singleton above, so many texts on a page share one compiled set.
    // The stream of users is opened by the view model when it calls the closure, not while it is
    // being made.
    container.registerFactory<AutoStyleTextViewModel>([](DIContainer& c) {
        const auto watchUsers = c.get<WatchAllUsersUseCase>();
        auto patterns = c.get<AutoStyleTextPatterns>();
        return std::make_shared<AutoStyleTextViewModel>([watchUsers] { return watchUsers->call(); }, std::move(patterns));
    });
    // The choice is made at the first request and then kept: an error reporting service registered
    // after that would not replace the console observer. The return type is spelled out because
    // the two branches return pointers to different classes, from which the lambda could not
    // deduce one type.
    container.registerLazySingleton<ErrorReportingNavigatorObserver>([](DIContainer& c) -> std::shared_ptr<ErrorReportingNavigatorObserver> {
        if (auto errors = c.maybeGet<ErrorReportingService>()) return std::make_shared<SentryErrorReportingNavigatorObserver>(errors);
        return std::make_shared<ConsoleErrorReportingNavigatorObserver>(navigationLogger());
    });
}

}  // namespace quillane
