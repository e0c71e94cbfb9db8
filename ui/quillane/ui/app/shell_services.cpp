/*
 * Fills the bundle of callbacks through which the shell opens one window's pages, dialogs and
 * background services. `services()` mostly captures: the widgets and view models are built later,
 * when the shell calls back, so the raw container, router and engine pointers must outlive the
 * bundle. State that has to be common to several calls, such as the dialog flag, the quick create
 * claim and the pending title sends, is created once here and captured by shared pointer.
 * `makeRoutePage` is the largest part and chooses a page by the route's kind.
 */
#include "ui/quillane/ui/app/quillane_app.h"

#include "ui/quillane/ui/app/signed_in_route_pages.h"
#include "ui/quillane/ui/authenticated/shell_services.h"

#include "ui/quillane/ui/app/talk_wiring.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/ui/meeting_transcript/view/meeting_transcript_page.h"
#include "ui/zyn_design/src/widgets/waveform/waveform.h"

#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"

#include "kit/async/detached.h"
#include "ui/quillane/ui/quick_command/quick_command_dialog.h"
#include "ui/quillane/ui/quick_command/quick_command_controller.h"
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"
#include "ui/quillane/ui/quick_command/quick_create_route_observer.h"
#include "kit/router/router.h"
#include "kit/engine/app_lifecycle.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/ui/document/make/view/make_toolbar.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/ui/document/page/view/list_editor.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_notifiable_tasks_use_case.h"
#include "ui/quillane/business_logic/updates/task_reminder_update_watcher.h"
#include "ui/quillane/ui/all_lists/all_lists_page.h"
#include "ui/quillane/ui/task_details/view/task_details_page.h"
#include "ui/quillane/ui/teams/team_cover_image_delegates.h"
#include "ui/quillane/ui/teams/team_members_view_model.h"
#include "ui/quillane/ui/teams/team_members_list.h"
#include "ui/quillane/ui/teams/team_name_field.h"
#include "ui/quillane/ui/teams/team_page.h"
#include "ui/quillane/ui/teams/team_shared_lists_view_model.h"
#include "ui/quillane/ui/teams/team_view_model.h"
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/quillane/ui/app/inbox_wiring.h"
#include "ui/quillane/ui/app/updates_wiring.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/quillane/ui/tasks/task_notifications_scheduler.h"
#include "ui/quillane/ui/task_details/task_details_values.h"
#include "ui/quillane/utils/hour_cycle.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/home/route_pages.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/app_layout/app_layout.h"
#include "ui/quillane/ui/app_layout/card_layout.h"
#include "ui/quillane/ui/authenticated/authenticated_view_model.h"
#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"
#include "ui/quillane/ui/document/page/view/document_page_settings.h"
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"
#include "ui/quillane/ui/home/home_page_sidebar.h"
#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/tutorial/in_app_tutorial_view_model.h"
#include "ui/quillane/ui/navigation/navigation_operations.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover.h"
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover_view_model.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_page.h"
#include "ui/quillane/ui/navigation/home_page_route_observer.h"
#include "ui/quillane/ui/licenses/licenses_page.h"
#include "ui/quillane/ui/settings/settings_page.h"
#include "ui/quillane/ui/settings/settings_integrations_content.h"
#include "ui/quillane/ui/settings/integration_detail_page.h"
#include "ui/quillane/ui/app/settings_wiring.h"
#include "ui/quillane/utils/held_call.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "ui/quillane/ui/document/page/pending_title_sends.h"
#include "ui/quillane/ui/document/page/view/document_page.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/ui/settings/profile_view_model.h"
#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"

#include <functional>
#include <QPointer>
#include <QSet>
#include <QApplication>
#include <QDBusConnection>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace quillane {

namespace {

// Waits until the dialog has closed and then clears `open`, which the caller set before starting.
// The exception is stored and rethrown only after the flag is cleared, so a dialog that fails does
// not block the ones after it. `open` is shared, because the coroutine may outlast the callback
// that started it.
QCoro::Task<> openQuickCommandDialog(QWidget* context, bool openedUsingShortcut, QuickCommandDialogParts parts,
                                     std::shared_ptr<bool> open) {
    std::exception_ptr failure;
    try {
        // Both the call and the wait are inside the try block, so a failure to build the dialog
        // clears the flag just like a failure while it is shown.
        auto shown = showQuickCommandDialog(context, openedUsingShortcut, std::move(parts));
        co_await std::move(shown);
    } catch (...) {
        failure = std::current_exception();
    }
    *open = false;
    if (failure) std::rethrow_exception(failure);
}

// Each later visit of a page the router's stack keeps (pushed again, or the top once the pages
// above it went): `visited` runs while it is the top page. Each visit counts once: the location
// and its place in the history.
void onEachVisitWhileShown(kit::router::Router* router, QObject* page, const QString& name, std::function<void()> visited) {
    if (!router) return;
    // For example, `/search` at history index 3 gives `/search#3`. The same location pushed again
    // at index 4 gives `/search#4` and counts as a new visit, which the location alone would not
    // show.
    const auto visit = [router] { return router->location().toString() + QLatin1Char('#') + QString::number(router->history().index()); };
    // Starts with the visit during which the page is made, so the first showing does not run
    // `visited`. The string is shared so that the listener can update it from one call to the
    // next.
    auto last = std::make_shared<QString>(visit());
    const auto id = router->addListener([router, name, last, visit, visited = std::move(visited)] {
        const QString now = visit();
        // The router also tells its listeners of changes that leave location and index alone;
        // those are not visits.
        if (now == *last) return;
        *last = now;
        // The new visit is recorded before this test, also when another page is on top. Going from
        // `/search#3` to a task at index 4 and back gives two changes, and the second runs
        // `visited`, although the text equals the first one.
        if (router->pages().empty() || router->pages().back().name != name) return;
        visited();
    });
    // The window's router outlives the pages it shows.
    QObject::connect(page, &QObject::destroyed, [router, id] { router->removeListener(id); });
}

}  // namespace

ShellServices QuillaneApp::services() {
    DIContainer& container = DIContainer::of(context_);
    ShellServices s;
    s.router = router_.get();
    s.engine = EngineStartState::of(context_).engine;
    s.routeObserver = &HomePageRouteObserver::of(context_);
    // Without an engine instance there is no lifecycle either, and a null one is passed on to the
    // callbacks below.
    s.lifecycle = s.engine ? &kit::AppLifecycle::of(*s.engine) : nullptr;
    DIContainer* c = &container;
    s.makeAuthenticatedViewModel = [c] { return c->get<AuthenticatedViewModel>(); };
    s.makeHomePageViewModel = [c] { return c->get<HomePageViewModel>(); };
    s.makeCoverImageViewModel = [c] { return c->maybeGet<CoverImageViewModel>(); };
    kit::router::Router* router = router_.get();
    HomePageRouteObserver* observer = s.routeObserver;
    EngineContext* engine = &context_;
    // One quick command dialog at a time; a list made there opens beside the pages.
    auto dialogOpen = std::make_shared<bool>(false);
    s.openQuickCommand = [c, engine, router, dialogOpen](QWidget* context, bool openedUsingShortcut) {
        // The flag belongs to this bundle, so a second request, by shortcut or by button, is
        // ignored until the open dialog has closed.
        if (*dialogOpen) return;
        QuickCommandDialogParts parts;
        parts.viewModel = c->get<QuickCommandViewModel>();
        parts.recognizers = DateTimeRecognizers::of(*engine);
        parts.openList = [router](const QString& id) { router->push(QStringLiteral("/") + Paths::list(id)); };
        auto errors = c->get<ErrorReportingService>();
        parts.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
        // "Talk" opens the dictation on the route's target, as the talk shortcut does.
        kit::EngineInstance* shown = EngineStartState::of(*engine).engine;
        // The engine is looked up as each dialog opens, so this callback does not depend on the
        // value stored in `s.engine`.
        kit::AppLifecycle* lifecycle = shown ? &kit::AppLifecycle::of(*shown) : nullptr;
        // Talk is opened from a callback that may run after the window has been destroyed; the
        // guarded pointer then turns the request into nothing.
        QPointer<QWidget> window(context);
        parts.openTalk = [c, router, lifecycle, window] {
            if (window) openTalkFromShell(window, *c, router, lifecycle, talk::TalkOpenedSource::quickCommand);
        };
        // "Summarize a meeting" records a meeting, while "meetingSummaries" is on.
        parts.openMeetingSummaries = [c, router, lifecycle, window] {
            if (window) openTalkFromShell(window, *c, router, lifecycle, talk::TalkOpenedSource::quickCommand, talk::TalkMode::meeting);
        };
        // Read once for each dialog. A flag changed while the dialog is up counts from the next
        // opening, and without a cache the field keeps its default.
        if (auto flags = c->maybeGet<FeatureFlagsCache>()) parts.meetingSummariesFlag = flags->getValue(feature_flags::meetingSummaries);
        *dialogOpen = true;
        // The flag is raised only after the container lookups, so a lookup that throws leaves it
        // down. From here on, `openQuickCommandDialog` is responsible for lowering it.
        kit::startDetached(openQuickCommandDialog(context, openedUsingShortcut, std::move(parts), dialogOpen));
    };
    // One quick create request is acted on once in this window, by whichever sidebar page hears it first.
    auto quickCreateClaim = std::make_shared<QuickCreateClaim>();
    // The capture copies `s.openQuickCommand` at this point, so that member has to be assigned
    // before this statement. If the two were swapped, the copy would be an empty function and the
    // sidebar could not open the dialog.
    s.makeSidebarPage = [c, router, observer, openQuickCommand = s.openQuickCommand, quickCreateClaim, engine = s.engine](QWidget* parent) -> QWidget* {
        SidebarPageContainer::Services services{router, observer, c->maybeGet<SidebarItemHighlightService>().get()};
        SidebarPage::Props props;
        props.engine = engine;
        // One view model serves the bottom bar, the page and the quick create handler, so a list
        // created through a link goes through the same state that the sidebar shows.
        auto sidebar = c->get<SidebarViewModel>();
        props.bottomBar = makeSidebarBottomBar([c] { return c->get<SidebarMenuPopoverViewModel>(); }, sidebarMenuActions(*c, router), nullptr, sidebar);
        auto* page = new SidebarPageContainer(sidebar, services, props, parent);
        // "quick-create" links: a new list, or the quick command dialog.
        QuickCreateRouteHandler::Services quickCreate;
        quickCreate.quickCommandSupported = c->get<QuickCommandController>()->dialogEnabled();
        // After the route change that is being told now.
        quickCreate.replaceRoute = [router, page](kit::router::RouteLocation location) {
            // Replacing the route while the observer is being told of a change would nest one
            // route change in another, so it waits for the event loop. With `page` as the timer's
            // context, the call is dropped if the page is destroyed first.
            QTimer::singleShot(0, page, [router, location] { router->replace(location.path, location.query); });
        };
        quickCreate.createNewDocument = [sidebar] { return sidebar->createNewDocument(); };
        // Routes must start with a slash: `lists/7` is pushed as `/lists/7`, while `/lists/7` goes
        // through unchanged.
        quickCreate.pushRoute = [router](const QString& path) { router->push(path.startsWith('/') ? path : QStringLiteral("/") + path); };
        quickCreate.showDialog = [openQuickCommand, page] { openQuickCommand(page->window(), false); };
        new QuickCreateRouteObserver(page, *observer, *router, std::move(quickCreate), quickCreateClaim);
        return page;
    };
    // One window's pending list titles, sent after the pages that typed them have closed.
    auto titleSends = std::make_shared<PendingTitleSends>();
    // The engine's one debouncer of profile name saves, shared by its settings pages.
    auto namesDebouncer = ProfileViewModel::makeNamesDebouncer();
    kit::EngineInstance* shellEngine = s.engine;
    // Held weakly, so the page callback does not keep the tutorial alive. The pointer is taken
    // now, and a tutorial set on the app later is not seen by this bundle.
    std::weak_ptr<InAppTutorialViewModel> tutorial = tutorial_;
    // Chooses the widget for a route by `page.kind` and returns null for a kind it does not build.
    // The first kinds return early with their own page; the remaining ones share a card made
    // further down. Cards built here are named `routePage:` plus the page's name, and `parent`
    // owns them.
    s.makeRoutePage = [c, router, engine, titleSends, shellEngine, namesDebouncer, tutorial](const kit::router::Page& page, QWidget* parent) -> QWidget* {
        kit::AppLifecycle* lifecycle = shellEngine ? &kit::AppLifecycle::of(*shellEngine) : nullptr;
        if (page.kind == page_kind::list) return makeDocumentRoutePage(*c, shellEngine, router, lifecycle, titleSends, page, parent);
        if (page.kind == page_kind::allLists) return makeAllListsRoutePage(*c, shellEngine, router, page, parent);
        // A team route without an engine is not built here. It falls through to the kind test
        // below, which does not list it, and the answer is null.
        if (page.kind == page_kind::team && shellEngine) return makeTeamRoutePage(*c, shellEngine, router, page, parent);
        if (page.kind == page_kind::settingsProfile || page.kind == page_kind::settingsFeatures || page.kind == page_kind::settingsIntegrations)
            return makeSettingsRoutePage(*c, shellEngine, router, namesDebouncer, tutorial, page, parent);
        if (page.kind == page_kind::integration) return makeIntegrationRoutePage(*c, router, page, parent);
        if (page.kind == page_kind::debug) {
            auto* card = new zyn::PageCard(parent);
            card->setObjectName(QStringLiteral("routePage:") + page.name);
            card->setTitle(routeCardTitle(page));
            card->setContent(makeDebugPage(*c, card));
            return card;
        }
        if (page.kind == page_kind::transcript) {
            auto* card = new zyn::PageCard(parent);
            card->setObjectName(QStringLiteral("routePage:") + page.name);
            card->setTitle(routeCardTitle(page));
            MeetingTranscriptPage::Services services;
            services.makeViewModel = [c] { return c->get<MeetingTranscriptViewModel>(); };
            services.pop = [router] {
                if (router) router->pop();
            };
            services.hourCycle = HourCycle::of();
            card->setContent(new MeetingTranscriptPage(std::move(services), page.data.pathParameter(QStringLiteral("meetingId")),
                                                       router ? router->location().path : QString(), card));
            return card;
        }
        if (page.kind == page_kind::licenses) {
            // A fresh read of the registry each time the page opens.
            auto* card = new zyn::PageCard(parent);
            card->setObjectName(QStringLiteral("routePage:") + page.name);
            card->setTitle(routeCardTitle(page));
            card->setContent(new LicensesPage(bundledLicenses(), card));
            return card;
        }
        // The gate for the shared card. The chain below ends in a bare else that builds the search
        // page, so a new kind must be added both here and to the chain. Added only here, it would
        // show the search page; added only to the chain, it would never be reached.
        if (page.kind != page_kind::inbox && page.kind != page_kind::today && page.kind != page_kind::allTasks && page.kind != page_kind::search &&
            page.kind != page_kind::task && page.kind != page_kind::updates && page.kind != page_kind::sharedContent)
            return nullptr;
        auto* card = new zyn::PageCard(parent);
        card->setObjectName(QStringLiteral("routePage:") + page.name);
        card->setTitle(routeCardTitle(page));
        // Each in an action-bar overlay, which the views inside find.
        if (page.kind == page_kind::inbox || page.kind == page_kind::today) {
            InboxPage::Services services =
                page.kind == page_kind::inbox ? inboxPageServices(*c, *engine, router) : todayPageServices(*c, *engine, router);
            // Only the exact value `true` counts: `?createNewTask=1`, or the parameter without a
            // value, opens the page without a new row.
            services.createNewTask = page.data.queryValue(QStringLiteral("createNewTask")) == QStringLiteral("true");
            auto* inboxPage = new InboxPage(std::move(services), card);
            card->setContent(new ActionBarOverlay(inboxPage));
            // The link asking for a new task again while the page shows (the stack keeps the
            // page): its top row takes the typing all the same.
            const QPointer<InboxPage> shown(inboxPage);
            // The callback runs only when the stack is not empty and its top page has this page's
            // name, so `back()` exists and carries the query of the present visit, not the one the
            // page was built with.
            onEachVisitWhileShown(router, inboxPage, page.name, [shown, router] {
                if (shown && router->pages().back().data.queryValue(QStringLiteral("createNewTask")) == QStringLiteral("true")) shown->requestNewTask();
            });
        } else if (page.kind == page_kind::allTasks) {
            card->setContent(new ActionBarOverlay(new InboxPage(allTasksPageServices(*c, *engine, router), card)));
        } else if (page.kind == page_kind::sharedContent) {
            // The shared-content link carries its text ("quillane://shared-content?text=...").
            if (const std::optional<QString> text = page.data.queryValue(QStringLiteral("text"))) takeSharedText(*c, *text);
            // The link's text has been handled by now. If it was accepted, the page's services
            // read it; if it was refused, they find the content that was there before.
            card->setContent(new ActionBarOverlay(new SharedContentPage(sharedContentPageServices(*c, *engine, router), card)));
        } else if (page.kind == page_kind::updates) {
            card->setContent(new ActionBarOverlay(new UpdatesPage(updatesPageServices(*c, router, page.name, shellEngine), card)));
        }
        else if (page.kind == page_kind::task) {
            const QString taskId = page.data.pathParameter(QStringLiteral("taskId"));
            TaskDetailsPage::Services services = taskDetailsPageServices(*c, *engine, router, taskId);
            // The compact layout's bar: talk into the task's notes from its button.
            services.openTalk = [c, router, lifecycle, taskId](QWidget* context, QRectF button) {
                openTalkOnBody(context, *c, router, lifecycle, DocumentIdentifier::task(taskId), std::nullopt, button, BodyTalkOpener::barButton);
            };
            services.autofocus = taskDetailsAutofocusNamed(page.data.queryValue(QStringLiteral("autofocus")));
            // On its own ("/tasks/<id>") the page has nothing to close back to.
            services.showClose = page.name != QStringLiteral("/") + Paths::task(taskId);
            const QString name = page.name;
            services.close = [router, name] {
                if (router) popCurrentRoute(*router, name);
            };
            // A parent task opens from the page beneath the details, which stay open beside it.
            const QString tail = QStringLiteral("/") + Paths::task(taskId);
            // The page beneath is found by cutting the task's own part off the name.
            // `/inbox/tasks/42` ends with `/tasks/42`, which leaves `/inbox`. `/tasks/42` alone is
            // no longer than the tail and gives `/`, since cutting it would leave an empty path; a
            // name without the tail gives `/` too.
            const QString beneath = name.endsWith(tail) && name.size() > tail.size() ? name.left(name.size() - tail.size()) : QStringLiteral("/");
            services.openParent = [router, beneath, taskId](const TaskParentModel& parent) {
                if (router) openTaskParent(*router, beneath, taskId, TaskParent{parent.identifier.isDocument(), parent.identifier.id()});
            };
            // The callbacks are held by the details page inside this card and can be called late,
            // for instance when a title arrives. The guarded pointer makes them do nothing once
            // the card is gone.
            QPointer<zyn::PageCard> titled(card);
            services.onTitleShown = [titled](const QString& title) {
                if (titled) titled->setTitle(AppLocalizations::current().appSubtitle(title));
            };
            services.showError = [titled](const QString& message) {
                if (titled) zyn::showSnackbar(titled, message, zyn::SnackbarType::error);
            };
            // The notes' slot leaves room for the list editor's gutter.
            static_assert(TaskDetailsPage::kNotesGutter == kListEditorGutter);
            // The callbacks further down receive this widget back as a plain `QWidget` and find
            // the editor with `qobject_cast`. It must therefore stay the `ListEditor` itself:
            // inside a wrapper the casts would give null, and restyling, focusing and adding lines
            // would quietly stop working.
            services.makeNotes = [c, shellEngine, router, lifecycle, taskId, name](QWidget* parent, bool dark, std::function<void()> onPushRejected,
                                                                      std::function<void(kit::editor::DocumentEditorView*)> onViewShown) -> QWidget* {
                ListEditor::Services notes = taskNotesEditorServices(*c, router, lifecycle, taskId, name);
                notes.engine = shellEngine;
                notes.onPushRejected = std::move(onPushRejected);
                // The page wants the inner editor view, while the list editor reports its own
                // document editor, so this adapter passes `view()` on. A null editor is not
                // reported.
                notes.onEditorShown = [onViewShown](ZynDocumentEditor* editor) {
                    if (onViewShown && editor) onViewShown(editor->view());
                };
                return new ListEditor(std::move(notes), dark, parent);
            };
            services.restyleNotes = [](QWidget* notes, bool dark) {
                auto* editor = qobject_cast<ListEditor*>(notes);
                if (editor) editor->setDark(dark);
                // The answer tells the page whether the widget could be restyled in place; false
                // means that it was not a list editor and nothing changed.
                return editor != nullptr;
            };
            services.focusNotesEnd = [](QWidget* notes) {
                if (auto* editor = qobject_cast<ListEditor*>(notes)) editor->focusEnd();
            };
            // The compact layout's bottom bar puts new lines at the top of the notes.
            services.bottomBarPath = page.data.path;
            // The editor view is checked separately, because a list editor may have none to offer;
            // the request for a line is then dropped.
            services.addNotesLine = [](QWidget* notes, BlockType type) {
                if (auto* editor = qobject_cast<ListEditor*>(notes))
                    if (ZynDocumentEditor* view = editor->editorView()) view->addLineAtTop(type);
            };
            // The AI writer of the notes, from the page's toolbar.
            auto track = c->maybeGet<TrackEventUseCase>();
            services.makeWriterButtons = [track](QWidget* notes) -> QWidget* {
                auto* editor = qobject_cast<ListEditor*>(notes);
                // Null means that there are no writer buttons: either the widget is not a list
                // editor or it has no make context to work with.
                if (!editor || !editor->makeContext()) return nullptr;
                return new MakeToolbar(editor->makeContext(), [track](AnalyticsEvent event) {
                    if (track) startHeld(track, std::move(event));
                });
            };
            card->setContent(new ActionBarOverlay(new TaskDetailsPage(std::move(services), card)));
        }
        else {
            // The remaining kind is search, which the gate above guarantees.
            auto* searchPage = new SearchPage(searchPageServices(*c, *engine, router), card);
            card->setContent(new ActionBarOverlay(searchPage));
            // Ctrl+F or a closed task's card coming back to the search the stack kept: the term
            // takes the keyboard again, as on the page's first visit.
            const QPointer<SearchPage> shown(searchPage);
            onEachVisitWhileShown(router, searchPage, page.name, [shown] {
                if (shown) shown->focusTerm();
            });
        }
        return card;
    };
    // The result is a `shared_ptr<void>`, so the shell can only hold it or let it go. The pointer
    // remembers how to delete the real type, so releasing the last copy still runs
    // `~HomeServices`.
    s.startHomeServices = [c]() -> std::shared_ptr<void> {
        // What runs while the home page is up: the desktop reminders of tasks, and the watch that
        // lets the feed show a task's reminder entry once its time has come (at once for a time
        // already past, else when it is reached). Both stop when the home page goes.
        struct HomeServices {
            std::shared_ptr<TaskNotificationsScheduler> scheduler;
            std::shared_ptr<TaskReminderUpdateWatcher> reminders;
            // The watcher comes from the container, which may hold it as well, so dropping this
            // pointer alone might not end its work; it is disposed of explicitly. The scheduler is
            // created for this object and is simply released with it.
            ~HomeServices() {
                if (reminders) reminders->dispose();
            }
        };
        auto running = std::make_shared<HomeServices>();
        running->reminders = c->maybeGet<TaskReminderUpdateWatcher>();
        if (running->reminders) running->reminders->initialize();
        auto notifications = c->maybeGet<LocalNotificationsService>();
        auto tasks = c->maybeGet<TasksRepository>();
        // Desktop reminders need both a way to notify and a source of tasks. If either is missing,
        // the scheduler is left out and the reminder watcher runs alone.
        if (notifications && tasks) {
            auto watch = std::make_shared<WatchNotifiableTasksUseCase>(tasks);
            TaskNotificationsScheduler::Services services;
            services.watchNotifiableTasks = [watch](int limit) { return watch->call(limit); };
            services.notifications = notifications;
            running->scheduler = TaskNotificationsScheduler::create(std::move(services));
            // The hour cycle is read once at the start, so a later change of the clock setting
            // does not reach this scheduler.
            running->scheduler->initialize(HourCycle::of() == HourCycle::twentyFour);
        }
        // With neither service available, null tells the shell that nothing is running, and the
        // empty holder is dropped.
        if (!running->reminders && !running->scheduler) return nullptr;
        return running;
    };
    auto errors = container.get<ErrorReportingService>();
    s.breadcrumb = [errors](const QString& message) {
        Breadcrumb breadcrumb;
        breadcrumb.message = message;
        kit::startDetached(errors->addBreadcrumb(std::move(breadcrumb)));
    };
    EngineStartState* start = &EngineStartState::of(context_);
    // The function is tested at the time of the call, so it may be set after this bundle was made;
    // until then a request does nothing.
    s.activateWindow = [start] {
        if (start->showAndActivateWindow) start->showAndActivateWindow();
    };
    auto urls = container.maybeGet<UrlHandler>();
    s.openUrl = [urls](const QUrl& url) {
        if (urls) urls->openUrl(url.toString(), UrlHandlerLaunchMode::externalApplication);
    };
    // Copied at this point, so a conductor created after this call is not seen. A null or
    // destroyed one reads as no tutorial running.
    QPointer<CoachmarkConductor> conductor = conductor_;
    s.tutorialRunning = [conductor] { return conductor && conductor->state().enabled(); };
    // Captures `this`, so the weak `alive` is tested before any member is touched: once the app
    // has let go of `alive_`, the answer is empty and `pendingRedirect_` is not read.
    s.takeRedirect = [this, alive = std::weak_ptr<bool>(alive_)]() -> std::optional<QString> {
        if (alive.expired()) return std::nullopt;
        // Taking the redirect also clears it, so it is followed once: the first call returns the
        // stored path, the next returns nothing until another is set.
        return std::exchange(pendingRedirect_, std::nullopt);
    };
    auto track = container.maybeGet<TrackEventUseCase>();
    // The event carries its name alone, without properties. Where no tracking use case is
    // registered, the call does nothing.
    s.track = [track](const QString& name) {
        if (track) startHeld(track, AnalyticsEvent{name, std::nullopt});
    };
    return s;
}

}  // namespace quillane
