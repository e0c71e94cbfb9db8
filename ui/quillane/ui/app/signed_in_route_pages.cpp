#include "ui/quillane/ui/app/signed_in_route_pages.h"

#include "ui/quillane/ui/document/page/view/document_cover_image_services.h"

#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"

#include "ui/quillane/ui/meeting_transcript/view/meeting_transcript_page.h"
#include "ui/quillane/ui/talk/talk_view_model.h"

#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"

#include "ui/quillane/ui/common/error_views/error_views.h"

#include "kit/async/detached.h"
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"
#include "kit/router/router.h"
#include "kit/engine/app_lifecycle.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/ui/document/page/view/list_editor.h"
#include "ui/quillane/business_logic/app_state/catch_up_use_cases.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/app_services/id_generator.h"
#include "ui/quillane/business_logic/app_services/support_messenger.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/app/quillane_app_view_model.h"
#include "ui/quillane/ui/all_lists/all_lists_page.h"
#include "ui/quillane/ui/task_details/view/task_details_page.h"
#include "ui/quillane/ui/teams/team_cover_image_delegates.h"
#include "ui/quillane/ui/teams/team_members_view_model.h"
#include "ui/quillane/ui/teams/team_members_list.h"
#include "ui/quillane/ui/teams/team_page.h"
#include "ui/quillane/ui/teams/team_shared_lists_view_model.h"
#include "ui/quillane/ui/teams/team_view_model.h"
#include "ui/quillane/ui/common/cover_image/cover_image_selector.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/app/inbox_wiring.h"
#include "ui/quillane/ui/tasks/task_notifications_scheduler.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/home/route_pages.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/authenticated/authenticated_view_model.h"
#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"
#include "ui/quillane/ui/home/home_page.h"
#include "ui/quillane/ui/document/page/view/document_page_settings.h"
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"
#include "ui/quillane/business_logic/app_services/cover_image_search.h"
#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/quillane/ui/tutorial/in_app_tutorial_view_model.h"
#include "ui/quillane/ui/navigation/navigation_operations.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover_view_model.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_page.h"
#include "ui/quillane/ui/settings/settings_page.h"
#include "ui/quillane/ui/settings/settings_profile_content.h"
#include "ui/quillane/ui/settings/settings_features_content.h"
#include "ui/zyn_hot_key/hot_key.h"
#include "ui/quillane/ui/settings/settings_integrations_content.h"
#include "ui/quillane/ui/settings/integration_detail_page.h"
#include "ui/quillane/ui/app/settings_wiring.h"
#include "ui/zyn_utils/widgets/view_blocks.h"
#include "ui/quillane/utils/held_call.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/account/watch_account_user_use_case.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "ui/quillane/ui/document/page/pending_title_sends.h"
#include "ui/quillane/ui/document/page/view/document_page.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/sublist_use_cases.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QApplication>
#include <QDBusConnection>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <QTimer>

#include <algorithm>

namespace quillane {

// Where the spaces menu's entries lead: the window's router, the URL handler, the help centre.
SidebarMenuActions sidebarMenuActions(DIContainer& container, kit::router::Router* router) {
    SidebarMenuActions actions;
    auto urls = container.maybeGet<UrlHandler>();
    actions.push = [router](const QString& path) {
        if (router) router->push(path);
    };
    actions.openUrl = [urls](const QString& url) {
        if (urls) urls->openUrl(url, UrlHandlerLaunchMode::externalApplication);
    };
    actions.createTeam = [router] {
        if (!router) return;
        // A team page in creation is replaced by a fresh one rather than stacked.
        const QString target = QLatin1Char('/') + Paths::team(IdGenerator::newUuidV4());
        const auto& location = router->location();
        const bool draft = std::any_of(location.query.begin(), location.query.end(), [](const auto& entry) { return entry.first == QStringLiteral("draft"); });
        if (location.path.startsWith(QStringLiteral("/team")) && draft)
            router->replace(target, {{QStringLiteral("draft"), QString()}});
        else router->push(target, {{QStringLiteral("draft"), QString()}});
    };
    auto help = container.maybeGet<GetHelpCenterUrlUseCase>();
    auto open = actions.openUrl;
    auto openHelp = [help, open](bool reportAnIssue) {
        if (!help) return;
        kit::startDetached([](std::shared_ptr<GetHelpCenterUrlUseCase> help, std::function<void(const QString&)> open, bool report) -> QCoro::Task<> {
            const QString url = co_await help->call(IntercomPlatform::web, report);
            open(url);
        }(help, open, reportAnIssue));
    };
    actions.openHelpCenter = [openHelp] { openHelp(false); };
    actions.openReportIssue = [openHelp] { openHelp(true); };
    if (auto endpoints = container.maybeGet<EndpointUrlConfig>()) {
        actions.downloadPageUrl = endpoints->downloadPageUrl;
        actions.productNewsUrl = endpoints->productNewsUrl;
    }
    return actions;
}

namespace {

// The home content around a page, none outside it.
HomePageContainer* homeContainerOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* home = dynamic_cast<const HomePageContainer*>(w)) return const_cast<HomePageContainer*>(home);
    return nullptr;
}

// Tells `onChange` each change of the home's view model (its connection among them); answers what
// stops telling (nothing without a home).
std::function<void()> listenHome(HomePageContainer* home, std::function<void()> onChange) {
    if (!home) return {};
    HomePageViewModel* model = &home->viewModel();
    const auto id = model->addListener(std::move(onChange));
    const QPointer<HomePageContainer> held(home);
    return [held, model, id] {
        if (held && !model->isDisposed()) model->removeListener(id);
    };
}

// "path?key=value&key" as the router's path and query.
void replaceLocation(kit::router::Router& router, const QString& location) {
    const kit::router::RouteLocation parsed = kit::router::RouteLocation::parse(location);
    router.replace(parsed.path, parsed.query);
}

}  // namespace

// The team page of a "team/:teamId" route: its view models made from the engine's domains; the
// draft page with "?draft". Its cover goes behind the card and its settings to the side pane.
QWidget* makeTeamRoutePage(DIContainer& container, kit::EngineInstance* engine, kit::router::Router* router, const kit::router::Page& page,
                           QWidget* parent) {
    auto* card = new zyn::PageCard(parent);
    card->setObjectName(QStringLiteral("routePage:") + page.name);
    const AppLocalizations& t = AppLocalizations::current();
    card->setTitle(t.appTitle());
    const QString teamId = page.data.pathParameter(QStringLiteral("teamId"));
    DIContainer* c = &container;
    TeamPage::Services services;
    services.viewModel = std::make_shared<TeamViewModel>(TeamViewModel::fromContainer(container, *engine));
    services.makeMembersViewModel = [c] { return std::make_shared<TeamMembersViewModel>(TeamMembersViewModel::fromContainer(*c)); };
    services.makeSharedListsViewModel = [c] { return std::make_shared<TeamSharedListsViewModel>(TeamSharedListsViewModel::fromContainer(*c)); };
    services.lists.engine = engine;
    services.lists.push = [router](const QString& path) {
        if (router) router->push(path);
    };
    services.lists.emojiCatalogue = EmojiCatalogue::processWide();
    services.lists.recentEmoji = container.get<RecentEmoji>();
    auto delegates = std::make_shared<CoverImageByIdDelegate::Services>(teamCoverImageServices(container));
    services.makeCoverDelegate = [delegates](const QString& id) { return std::make_shared<CoverImageByIdDelegate>(*delegates, id); };
    services.coverImageViewModel = [](QWidget* shown) { return coverImageViewModelOf(shown); };
    auto search = c->maybeGet<SearchImageUseCase>();
    auto listCover = c->maybeGet<SelectListCoverImageUseCase>();
    auto teamCover = c->maybeGet<SelectTeamCoverImageUseCase>();
    if (search && listCover && teamCover) {
        auto factory = std::make_shared<ImageSearchViewModelFactory>(search, listCover, teamCover);
        services.makeImageSearch = [factory](const QString& id) { return factory->create(TeamImageSearch{id}); };
    }
    services.showPageSettings = [](QWidget* shown, QWidget* settings) -> std::function<void()> {
        HomePageContainer* home = homeContainerOf(shown);
        if (!home) return {};
        return home->pageSettingsHost().setPageSettingsWidget(settings);
    };
    services.isOnline = [](QWidget* shown) {
        HomePageContainer* home = homeContainerOf(shown);
        return home && !home->viewModel().isOffline();
    };
    services.listenOnline = [](QWidget* shown, std::function<void()> onChange) {
        return listenHome(homeContainerOf(shown), std::move(onChange));
    };
    services.replace = [router](const QString& location) {
        if (router) replaceLocation(*router, location);
    };
    services.goBack = [router] {
        if (router) router->back();
    };
    services.canGoBack = [router] { return router && router->history().canGoBack(); };
    // Beside another page (not the main "/team/<id>") the page can be dismissed.
    services.showDismiss = router && !Routing::normalizePath(router->location().path).startsWith(QStringLiteral("/team/"));
    const QString name = page.name;
    services.dismiss = [router, name] {
        if (!router) return;
        if (router->history().index() < 1) popCurrentRoute(*router, name);
        else router->back();
    };
    const QPointer<zyn::PageCard> titled(card);
    const QString untitled = t.appTitle();
    services.setWindowTitle = [titled, untitled](const QString& title) {
        if (titled) titled->setTitle(title.isEmpty() ? untitled : AppLocalizations::current().appSubtitle(title));
    };
    const std::optional<TeamPageParameter> parameter = teamPageParameterOf(teamPageParameter(page.data));
    card->setContent(new TeamPage(teamId, parameter, std::move(services), card));
    return card;
}

namespace {

// `made` hears the new list's id once it is this list's sublist.
QCoro::Task<> createSublistOf(std::shared_ptr<CreateNewDocumentUseCase> create, std::shared_ptr<AddSublistToDocumentUseCase> add, QString listId,
                              QString sublistId, std::optional<DocumentOwner> owner, std::optional<QString> title,
                              std::function<void(const QString&)> made) {
    const QString id = co_await create->call(std::move(sublistId), std::move(owner), std::move(title));
    co_await add->call(std::move(listId), id);
    if (made) made(id);
}

// A task line turned into a sublist line; `untitled` hears the list's id when it came out with no
// title (the task line had no words besides its "/sublist").
QCoro::Task<> convertTaskToSublistOf(std::shared_ptr<ConvertTaskToSublistUseCase> convert, std::shared_ptr<DocumentsRepository> documents,
                                     QString listId, QString taskId, QString sublistId, QString origin, std::optional<DocumentOwner> owner,
                                     std::function<void(const QString&)> untitled) {
    co_await convert->call(std::move(listId), std::move(taskId), sublistId, std::move(origin), std::move(owner));
    const std::optional<Document> made = co_await documents->getDocumentById(sublistId);
    if (made && made->title.isEmpty() && untitled) untitled(sublistId);
}

// Opens the list of `id` 200 ms from now, while `page` still shows: an untitled sublist just made
// from a line, for the user to name it. Not while the tutorial shows a card: its last step makes
// such a sublist, and its final card belongs to this page (leaving it would strand the card and
// its scrim with the keyboard on another page).
std::function<void(const QString&)> openUntitledSublistLater(kit::router::Router* router, QPointer<QWidget> page) {
    return [router, page](const QString& id) {
        if (!page) return;
        QTimer::singleShot(200, page, [router, id, page] {
            if (page && CoachmarkConductor::activeCoachmark(page)) return;
            if (router) router->push(QStringLiteral("/lists/") + id);
        });
    };
}

}  // namespace

// The list page of a "lists/:listId" route: its view model made from the engine's domains,
// initialised with the route's id and share-link token.
QWidget* makeDocumentRoutePage(DIContainer& container, kit::EngineInstance* engine, kit::router::Router* router, kit::AppLifecycle* lifecycle,
                               const std::shared_ptr<PendingTitleSends>& titleSends, const kit::router::Page& page, QWidget* parent) {
    auto* card = new zyn::PageCard(parent);
    card->setObjectName(QStringLiteral("routePage:") + page.name);
    card->setTitle(routePageTitle(page));
    // The list's completed tasks to hide, as the view model last read them, handed to each body
    // the page's editor opens (a new theme makes the editor again).
    struct HiddenTasks {
        QSet<QString> ids;
        std::weak_ptr<ForegroundDeltaDocument> body;
    };
    auto hidden = std::make_shared<HiddenTasks>();
    DocumentViewModel::Collaborators collaborators = DocumentViewModel::fromContainer(container, titleSends);
    collaborators.setActiveFilter = [hidden](const QStringList& ids) {
        hidden->ids = QSet<QString>(ids.begin(), ids.end());
        if (const auto body = hidden->body.lock()) body->setActiveDocumentFilter(hidden->ids);
    };
    auto model = std::make_shared<DocumentViewModel>(std::move(collaborators));
    DocumentPage::Services services;
    services.push = [router](const QString& path) { router->push(path); };
    services.replace = [router](const QString& path) { router->replace(path); };
    // The window's title follows the list's: "Quillane | <title>" once it has one.
    const QPointer<zyn::PageCard> titled(card);
    const QString untitled = routePageTitle(page);
    services.setWindowTitle = [titled, untitled](const QString& title) {
        if (titled) titled->setTitle(title.isEmpty() ? untitled : AppLocalizations::current().appSubtitle(title));
    };
    const auto listIt = page.data.pathParameters.find(QStringLiteral("listId"));
    const QString listId = listIt == page.data.pathParameters.end() ? QString() : listIt->second;
    // An id of no list's form (from a link, or another user's content) names no list: its page is
    // the not-found one, and nothing reads, stores or sends the id.
    if (!isWellFormedId(listId)) {
        const QString name = page.name;
        ErrorPage::Navigation navigation{[router] { return router && router->history().canGoBack(); },
                                         [router] { return router ? router->location().path : QString(); },
                                         [router, name] {
                                             if (router) popCurrentRoute(*router, name);
                                         }};
        auto* notFound = makeResourceNotFoundPage(ResourceKind::list, std::move(navigation), card);
        notFound->setObjectName(QStringLiteral("documentNotFound"));
        notFound->indicator()->setObjectName(QStringLiteral("documentNotFoundIndicator"));
        card->setContent(notFound);
        return card;
    }
    DIContainer* c = &container;
    // New attachments take the list's owner as the page knows it at each upload; a failed upload
    // shows the page's error snackbar.
    const std::weak_ptr<DocumentViewModel> ownerOf = model;
    ListUploads uploads;
    uploads.owner = [ownerOf]() -> std::optional<Owner> {
        const auto m = ownerOf.lock();
        const auto owner = m ? m->determineOwner() : std::nullopt;
        if (!owner) return std::nullopt;
        return owner->owner();
    };
    services.makeEditor = [c, engine, router, lifecycle, listId, uploads, hidden, ownerOf](QWidget* parent, bool dark, DocumentPage::Services::EditorHooks hooks) -> QWidget* {
        ListUploads forPage = uploads;
        const QPointer<QWidget> host(parent);
        forPage.onFailed = [host](AttachmentUploadFailure failure) {
            if (!host) return;
            ShowAttachmentUploadFailedSnackbar{}(
                [host](zyn::SnackbarType type, const QString& message, std::vector<zyn::ZynSnackbarAction> actions) {
                    if (host) zyn::showSnackbar(host, message, type, std::move(actions));
                },
                failure);
        };
        ListEditor::Services body = listEditorServices(*c, router, lifecycle, listId, std::move(forPage), engine);
        body.makeBody = [make = std::move(body.makeBody), hidden]() -> std::shared_ptr<ForegroundDeltaDocument> {
            auto opened = make ? make() : nullptr;
            if (opened) {
                opened->setActiveDocumentFilter(hidden->ids);
                hidden->body = opened;
            }
            return opened;
        };
        // A sublist line's list: made in this list's space, then added to it; one level too
        // deep is refused with the page's message.
        auto createList = c->get<CreateNewDocumentUseCase>();
        auto addSublist = c->get<AddSublistToDocumentUseCase>();
        // An untitled one (a line's "/sublist" with no words) is opened 200 ms after it exists,
        // while this page still shows, for the user to name it.
        body.createSublist = [createList, addSublist, listId, ownerOf, router, host](QString sublistId, std::optional<QString> title) {
            const auto m = ownerOf.lock();
            std::function<void(const QString&)> open;
            if (!title || title->isEmpty()) open = openUntitledSublistLater(router, host);
            kit::startDetached(createSublistOf(createList, addSublist, listId, std::move(sublistId), m ? m->determineOwner() : std::nullopt,
                                               std::move(title), std::move(open)));
        };
        // A task line turned into a sublist line makes its list (in this list's space, titled as
        // the task) and takes the task's subtasks and notes; the way back revives the task. An untitled
        // one opens, as a new untitled sublist does.
        auto toSublist = c->get<ConvertTaskToSublistUseCase>();
        auto sublistRows = c->get<DocumentsRepository>();
        body.convertTaskToSublist = [toSublist, sublistRows, listId, ownerOf, router, host](QString origin, QString sublistId, QString taskId) {
            const auto m = ownerOf.lock();
            kit::startDetached(convertTaskToSublistOf(toSublist, sublistRows, listId, std::move(taskId), std::move(sublistId), std::move(origin),
                                                      m ? m->determineOwner() : std::nullopt, openUntitledSublistLater(router, host)));
        };
        // "Remove from this list" on a sublist line: the line leaves this list's body and the
        // sublist leaves the list; the sublist itself stays.
        auto disconnect = c->get<DisconnectSublistFromDocumentUseCase>();
        body.disconnectSublist = [disconnect, listId](QString nodeId, QString sublistId) {
            kit::startDetached(disconnect->call(listId, std::move(nodeId), std::move(sublistId)));
        };
        auto toTask = c->get<ConvertSublistToTaskUseCase>();
        body.convertSublistToTask = [toTask, listId](QString origin, QString sublistId, QString taskId) {
            kit::startDetached(toTask->call(listId, std::move(taskId), std::move(sublistId), std::move(origin)));
        };
        body.mayAddSublist = [ownerOf](std::optional<QString> sublistId) {
            const auto m = ownerOf.lock();
            return m && !m->isDisposed() && m->validateAddingSublist(sublistId);
        };
        auto documents = c->get<DocumentsRepository>();
        body.watchSublist = [documents](QString sublistId) {
            return kit::map(documents->watchDocumentById(std::move(sublistId)), [](const std::optional<Document>& row) -> std::optional<Sublist> {
                if (!row) return std::nullopt;
                return Sublist{row->id, row->title, row->emoji};
            });
        };
        body.openList = [router](QString id) {
            if (router) router->push(QStringLiteral("/lists/") + id);
        };
        body.focusTitle = std::move(hooks.focusTitle);
        body.completedTasksShown = [ownerOf] {
            const auto m = ownerOf.lock();
            return !m || m->completedTasksAreShown();
        };
        body.onPushRejected = std::move(hooks.onPushRejected);
        body.presentUsersChanged = [present = std::move(hooks.onPresentUsersChanged)](const std::vector<User>& users) {
            QStringList ids;
            for (const User& user : users) ids << user.id;
            if (present) present(ids);
        };
        return new ListEditor(std::move(body), dark, parent);
    };
    services.makeSharePopover = sharePopoverMaker(container, router, listId, card);
    // The meeting's card shows with "meetingSummaries" on; it opens the transcript over the list.
    if (auto flags = container.maybeGet<FeatureFlagsCache>()) services.showMeetingCard = flags->getValue(feature_flags::meetingSummaries);
    // The list's emoji and cover in the home's side pane; the home's view model knows the open
    // list's emoji and sends a new one.
    const auto homeOf = homeContainerOf;
    const QPointer<QWidget> shownCard(card);
    services.makePageSettings = [c, listId, homeOf, shownCard]() -> QWidget* {
        HomePageContainer* home = shownCard ? homeOf(shownCard) : nullptr;
        if (!home) return nullptr;
        DocumentPageSettings::Services settings;
        HomePageViewModel* homeModel = &home->viewModel();
        settings.emoji = homeModel->emoji();
        const QPointer<HomePageContainer> shownHome(home);
        settings.onEmojiSelected = [shownHome, homeModel](const QString& emoji) {
            if (shownHome) homeModel->updateDocumentEmoji(emoji);
        };
        // The cover offers the photo search while the home is connected.
        settings.isOnline = [shownHome, homeModel] { return shownHome && !homeModel->isOffline(); };
        settings.listenOnline = [shownHome](std::function<void()> onChange) { return listenHome(shownHome.data(), std::move(onChange)); };
        std::shared_ptr<RecentEmoji> recent = c->get<RecentEmoji>();
        settings.openPicker = [recent](QWidget* opener, std::function<void(const QString&)> onPicked) {
            kit::startDetached([](QPointer<QWidget> opener, std::shared_ptr<RecentEmoji> recent, std::function<void(const QString&)> onPicked) -> QCoro::Task<> {
                if (!opener) co_return;
                QCoro::Task<std::optional<QString>> picking = pickEmoji(opener, EmojiCatalogue::processWide(), std::move(recent));
                const std::optional<QString> emoji = co_await std::move(picking);
                if (emoji && opener) onPicked(*emoji);
            }(opener, recent, std::move(onPicked)));
        };
        auto search = c->maybeGet<SearchImageUseCase>();
        auto listCover = c->maybeGet<SelectListCoverImageUseCase>();
        auto teamCover = c->maybeGet<SelectTeamCoverImageUseCase>();
        if (search && listCover && teamCover) {
            auto factory = std::make_shared<ImageSearchViewModelFactory>(search, listCover, teamCover);
            settings.makeImageSearch = [factory, listId] { return factory->create(ListImageSearch{listId}); };
        }
        return new DocumentPageSettings(listId, std::move(settings));
    };
    services.showPageSettings = [homeOf](QWidget* page, QWidget* settings) -> std::function<void()> {
        HomePageContainer* home = homeOf(page);
        if (!home) return {};
        return home->pageSettingsHost().setPageSettingsWidget(settings);
    };
    auto covers = std::make_shared<CoverImageByIdDelegate::Services>(documentCoverImageServices(container));
    services.makeCoverDelegate = [covers, listId] { return std::make_shared<CoverImageByIdDelegate>(*covers, listId); };
    services.coverImageViewModel = [](QWidget* shown) { return coverImageViewModelOf(shown); };
    auto* view = new DocumentPage(model, std::move(services), card);
    card->setContent(new ActionBarOverlay(view));
    const QPointer<DocumentPage> shown(view);
    const auto snackbar = [shown](const QString& message, zyn::SnackbarType type) {
        if (shown) zyn::showSnackbar(shown, message, type);
    };
    const auto it = page.data.pathParameters.find(QStringLiteral("listId"));
    const QString id = it == page.data.pathParameters.end() ? QString() : it->second;
    kit::startDetached(model->initialize(
        id,
        [snackbar] { snackbar(AppLocalizations::current().sublistNestingLimitReachedError(), zyn::SnackbarType::error); },
        page.data.queryValue(QStringLiteral("token")),
        [snackbar](DocumentSnackbarKind kind, const QString& message) {
            snackbar(message, kind == DocumentSnackbarKind::error ? zyn::SnackbarType::error : zyn::SnackbarType::success);
        }));
    return card;
}

namespace {

// The integrations tab: the tiles open their page below the settings page's route; the tile of the
// integration whose page is open is marked, again at each route change.
QWidget* makeSettingsIntegrationsContent(std::shared_ptr<IntegrationsViewModel> model, kit::router::Router* router, std::shared_ptr<UrlHandler> urls,
                                         const QString& helpCenter, const QString& pageName, QWidget* parent) {
    SettingsIntegrationsContent::Services services;
    services.model = std::move(model);
    services.selectedId = [router]() -> QString {
        if (!router) return {};
        for (const kit::router::Page& shown : router->pages())
            if (shown.kind == page_kind::integration) return shown.data.pathParameter(QStringLiteral("integrationId"));
        return {};
    };
    services.open = [router, pageName](const QString& id) {
        if (router) router->push(id, {}, pageName);
    };
    services.learnMore = [urls, helpCenter] {
        if (!urls || helpCenter.isEmpty()) return;
        QUrl address(helpCenter);
        address.setPath(QStringLiteral("/en/collections/2736-set-up-and-configure-integrations"));
        address.setQuery(QString());
        urls->openUrl(address.toString());
    };
    auto* content = new SettingsIntegrationsContent(std::move(services), parent);
    if (router) {
        const QPointer<SettingsIntegrationsContent> shown(content);
        const auto id = router->addListener([shown] {
            if (shown) shown->showSelection();
        });
        // The window's router outlives the pages it shows.
        QObject::connect(content, &QObject::destroyed, [router, id] { router->removeListener(id); });
    }
    return content;
}

// Escape on a page that keeps the keyboard below it: one step back in the window's history.
std::function<void()> escapeGoesBack(kit::router::Router* router) {
    return [router] {
        if (router) router->back();
    };
}

}  // namespace

// One integration's page ("settings/integrations/<id>") in its card: a new state from the engine's
// domains, its failures as error snackbars; the dismiss button closes it back to the list.
QWidget* makeIntegrationRoutePage(DIContainer& c, kit::router::Router* router, const kit::router::Page& page, QWidget* parent) {
    auto* card = new zyn::PageCard(parent);
    card->setObjectName(QStringLiteral("routePage:") + page.name);
    const AppLocalizations& t = AppLocalizations::current();
    card->setTitle(t.appSubtitle(t.settingsIntegrationsTitle()));
    auto model = makeIntegrationDetailViewModel(c);
    IntegrationDetailPage::Services services;
    services.model = model;
    const QString name = page.name;
    services.dismiss = [router, name] {
        if (router) popCurrentRoute(*router, name);
    };
    auto urls = c.maybeGet<UrlHandler>();
    services.openUrl = [urls](const QString& url) {
        if (urls) urls->openUrl(url);
    };
    auto* view = new IntegrationDetailPage(std::move(services), card);
    card->setContent(new zyn::NavigateBackOnEscapeKey(view, escapeGoesBack(router), card));
    const QPointer<QWidget> shown(view);
    model->initialize(page.data.pathParameter(QStringLiteral("integrationId")), [shown](QString message) {
        if (shown) zyn::showSnackbar(shown, message, zyn::SnackbarType::error);
    });
    // The page's state lives as long as its view.
    QObject::connect(view, &QObject::destroyed, [model] { model->dispose(); });
    return card;
}

// The features tab's command for the quick command's key, once the engine's native side says
// that nothing registers global keys in this session.
QCoro::Task<> showQuickCommandKeyHelp(kit::EngineInstance& engine, QPointer<SettingsFeaturesContent> content) {
    auto asking = zyn::HotKey::support(engine);
    const QString support = co_await std::move(asking);
    if (!content || support != QLatin1String("none")) co_return;
    content->showQuickCommandCommand(
        quickCreateCommand(QCoreApplication::applicationFilePath(), QStandardPaths::findExecutable(QStringLiteral("quillane"))));
}

// The settings page in its card; the sign-out goes through the helper's authentication service
// ("Logout" tracked first, not awaited). The profile's state lives as long as the page; its name
// saves go through the engine's names debouncer. Where the session lets no app register the quick
// command's global key, the features tab tells the command to bind to a key instead.
QWidget* makeSettingsRoutePage(DIContainer& c, kit::EngineInstance* engine, kit::router::Router* router,
                               const std::shared_ptr<kit::Debouncer>& namesDebouncer, std::weak_ptr<InAppTutorialViewModel> tutorial,
                               const kit::router::Page& page, QWidget* parent) {
    auto jobs = c.get<JobQueueHasPendingJobsUseCase>();
    auto auth = c.get<AuthService>();
    auto track = c.maybeGet<TrackEventUseCase>();
    auto logout = std::make_shared<TrackedLogoutUseCase>(
        [track] {
            if (track) startHeld(track, AnalyticsEvent{QStringLiteral("Logout"), std::nullopt});
        },
        [auth] { return auth->logout(); });
    SettingsViewModel::Services model;
    model.hasPendingJobs = [jobs] { return jobs->call(); };
    model.logout = [logout] { return logout->call(); };
    SettingsPage::Services services;
    services.model = std::make_shared<SettingsViewModel>(std::move(model));
    auto watchUser = c.get<WatchAccountUserUseCase>();
    auto changeProfile = c.get<ChangeAccountProfileUseCase>();
    auto deleteAccount = c.get<DeleteAccountUseCase>();
    ProfileViewModel::Services profileServices;
    profileServices.watchUser = [watchUser] { return watchUser->call(); };
    profileServices.changeProfile = [changeProfile](QString first, QString last) { return changeProfile->call(std::move(first), std::move(last)); };
    profileServices.deleteAccount = [deleteAccount] { return deleteAccount->call(); };
    profileServices.namesDebouncer = namesDebouncer;
    auto changeAvatar = c.get<ChangeAvatarUseCase>();
    profileServices.changeAvatar = [changeAvatar](std::function<void(AttachmentUploadFailure)> onFailed) {
        return changeAvatar->call(AvatarUploadDelegate::account(), std::move(onFailed));
    };
    // The page's snackbar: an error at the bottom left for 4 s.
    auto shownCard = std::make_shared<QPointer<QWidget>>();
    profileServices.showUploadFailure = [shownCard](AttachmentUploadFailure failure) {
        ShowAttachmentUploadFailedSnackbar{}(
            [shownCard](zyn::SnackbarType type, const QString& message, std::vector<zyn::ZynSnackbarAction>) {
                if (*shownCard) zyn::showSnackbar(*shownCard, message, type);
            },
            failure);
    };
    auto profile = std::make_shared<ProfileViewModel>(std::move(profileServices));
    profile->initialize([] {});
    auto features = makeFeaturesViewModel(c);
    features->initialize();
    // The list follows the table while any tab shows.
    auto integrations = makeIntegrationsViewModel(c);
    integrations->watchIntegrations();
    auto urls = c.maybeGet<UrlHandler>();
    QString helpCenter;
    if (auto endpoints = c.maybeGet<EndpointUrlConfig>()) helpCenter = endpoints->helpCenterUrl;
    const QString pageName = page.name;
    // The staff's developer tools in the features tab.
    DIContainer* container = &c;
    const SettingsFeaturesContent::MakeStaffTools staffTools = [container, router, tutorial](QWidget* parent) {
        return makeStaffTools(*container, router, tutorial, parent);
    };
    services.makeTabContent = [profile, features, integrations, router, urls, helpCenter, pageName, staffTools, engine](SettingsTab tab, QWidget* parent) -> QWidget* {
        if (tab == SettingsTab::profile) return new SettingsProfileContent(profile, parent);
        if (tab == SettingsTab::features) {
            auto* content = new SettingsFeaturesContent(features, staffTools, parent);
            if (engine) kit::startDetached(showQuickCommandKeyHelp(*engine, content));
            return content;
        }
        return makeSettingsIntegrationsContent(integrations, router, urls, helpCenter, pageName, parent);
    };
    auto* card = new zyn::PageCard(parent);
    *shownCard = card;
    card->setObjectName(QStringLiteral("routePage:") + page.name);
    card->setTitle(routeCardTitle(page));
    auto* settings = new SettingsPage(settingsTabOfPageKind(page.kind), std::move(services), card);
    card->setContent(new zyn::NavigateBackOnEscapeKey(settings, escapeGoesBack(router), card));
    return card;
}

// The All lists page of the "all-lists" route: a new view model from the engine's domains; rows
// open their list on this window's router, and a removed list closes the page that shows it.
QWidget* makeAllListsRoutePage(DIContainer& container, kit::EngineInstance* engine, kit::router::Router* router, const kit::router::Page& page,
                               QWidget* parent) {
    auto* card = new zyn::PageCard(parent);
    card->setObjectName(QStringLiteral("routePage:") + page.name);
    const AppLocalizations& t = AppLocalizations::current();
    card->setTitle(t.appSubtitle(t.allListsPageHeaderText()));
    AllListsPage::Services services;
    services.viewModel = std::make_shared<AllListsViewModel>(AllListsViewModel::fromContainer(container));
    services.engine = engine;
    services.push = [router](const QString& path) {
        if (router) router->push(path);
    };
    services.onRemoved = [router](const QString& id) {
        if (router) maybeDeselectDocumentBeingRemoved(id, *router);
    };
    // One catalogue for the process, read from the system's Unicode data the first time a page
    // needs it; the recent emoji are the engine's.
    services.emojiCatalogue = EmojiCatalogue::processWide();
    services.recentEmoji = container.get<RecentEmoji>();
    card->setContent(new AllListsPage(std::move(services), card));
    return card;
}

}  // namespace quillane
