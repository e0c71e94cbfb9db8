#include "ui/quillane/ui/app/quillane_app.h"

#include "ui/quillane/ui/app/talk_wiring.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/ui/meeting_transcript/view/meeting_transcript_page.h"
#include "ui/quillane/ui/talk/talk_view_model.h"
#include "ui/quillane/ui/talk/view/anchored_talk_dialog.h"
#include "ui/quillane/ui/talk/view/talk_setup.h"
#include "ui/zyn_design/src/widgets/waveform/waveform.h"

#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"
#include "ui/zyn_native_extensions/desktop_menu.h"
#include "ui/zyn_native_extensions/long_press_session.h"

#include "ui/quillane/ui/common/context_menu/menu_probe.h"
#include "ui/quillane/ui/common/error_views/error_views.h"

#include "kit/async/detached.h"
#include "ui/quillane/ui/quick_command/quick_command_dialog.h"
#include "ui/quillane/ui/quick_command/quick_command_controller.h"
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"
#include "ui/quillane/ui/quick_command/quick_create_route_observer.h"
#include "kit/router/router.h"
#include "kit/engine/app_lifecycle.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/ui/document/make/view/make_toolbar.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/ui/document/page/view/list_editor.h"
#include "ui/quillane/business_logic/app_state/catch_up_use_cases.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/app_services/id_generator.h"
#include "ui/quillane/business_logic/app_services/support_messenger.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/panecraft/window_manager.h"
#include "ui/panecraft/window_widget.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/di/run_app/deep_link_route_info_provider.h"
#include "ui/quillane/di/run_app/e2e_probe_commands.h"
#include "ui/quillane/di/run_app/e2e_task_probe.h"
#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/app/quillane_app_view_model.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_notifiable_tasks_use_case.h"
#include "ui/quillane/ui/all_lists/all_lists_page.h"
#include "ui/quillane/ui/task_details/view/task_details_page.h"
#include "ui/quillane/ui/teams/team_cover_image_delegates.h"
#include "ui/quillane/ui/teams/team_members_view_model.h"
#include "ui/quillane/ui/teams/team_members_list.h"
#include "ui/quillane/ui/teams/team_name_field.h"
#include "ui/quillane/ui/teams/team_page.h"
#include "ui/quillane/ui/teams/team_page_dialogs.h"
#include "ui/quillane/ui/teams/team_shared_lists_view_model.h"
#include "ui/quillane/ui/teams/team_view_model.h"
#include "ui/quillane/ui/common/cover_image/cover_image_selector.h"
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/quillane/ui/app/inbox_wiring.h"
#include "ui/quillane/ui/app/updates_wiring.h"
#include "ui/quillane/ui/inbox/ordering_options_button.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/quillane/ui/tasks/task_notifications_scheduler.h"
#include "ui/quillane/ui/task_details/task_details_values.h"
#include "ui/quillane/utils/hour_cycle.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/home/route_pages.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/quillane/ui/authenticated/authenticated_page.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/app_layout/app_layout.h"
#include "ui/quillane/ui/app_layout/card_layout.h"
#include "ui/quillane/ui/authenticated/authenticated_view_model.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"
#include "ui/quillane/ui/common/cover_image/hero_image.h"
#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"
#include "ui/zyn_image_cache/image_cache_service.h"
#include "ui/quillane/ui/home/home_page.h"
#include "ui/quillane/ui/home/page_settings_host.h"
#include "ui/quillane/ui/document/page/view/document_page_settings.h"
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"
#include "ui/quillane/business_logic/app_services/cover_image_search.h"
#include "ui/quillane/ui/home/home_page_sidebar.h"
#include "ui/quillane/ui/home/offline_indicator.h"
#include "ui/quillane/ui/focus/global_shortcuts.h"
#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/quillane/ui/home/traffic_lights.h"
#include "ui/quillane/ui/app/tutorial_wiring.h"
#include "ui/quillane/ui/in_app_tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/in_app_tutorial/in_app_tutorial_view_model.h"
#include "ui/quillane/ui/interface_theme/interface_theme_view_model.h"
#include "ui/quillane/ui/navigation/back_button_handler.h"
#include "ui/quillane/ui/navigation/navigation_operations.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover.h"
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover_view_model.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_page.h"
#include "ui/quillane/ui/navigation/home_page_route_observer.h"
#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"
#include "ui/quillane/ui/common/drag_and_drop/view/drop_list.h"
#include "kit/engine/root_window.h"
#include "ui/quillane/ui/navigation/navigator_observers.h"
#include "ui/quillane/ui/onboarding/signed_out_screens.h"
#include "ui/quillane/ui/licenses/licenses_page.h"
#include "ui/quillane/ui/settings/settings_page.h"
#include "ui/quillane/ui/settings/settings_profile_content.h"
#include "ui/quillane/ui/settings/settings_features_content.h"
#include "ui/quillane/ui/settings/settings_integrations_content.h"
#include "ui/quillane/ui/settings/integration_detail_page.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/quillane/ui/app/settings_wiring.h"
#include "ui/quillane/utils/held_call.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/account/watch_account_user_use_case.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_design/src/theme/platform_brightness.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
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
#include "ui/zyn_logger/logger_registry.h"

#include <QPointer>
#include <QSet>
#include <QApplication>
#include <QDBusConnection>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <QTimer>

#include <algorithm>

namespace quillane {

SplashScreen::SplashScreen(zyn::PlatformBrightness* brightness, QWidget* parent) : QWidget(parent), brightness_(brightness) {
    setObjectName(QStringLiteral("splashScreen"));
    if (brightness_) connect(brightness_, &zyn::PlatformBrightness::brightnessChanged, this, [this] { update(); });
}

void SplashScreen::paintEvent(QPaintEvent*) {
    const bool dark = brightness_ && brightness_->brightness() == zyn::Brightness::dark;
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(dark ? 0xFF232233 : 0xFFFAFAFC));
}

namespace {

struct QuillaneAppSlot {
    QPointer<QuillaneApp> app;
};

kit::Json box(const QWidget* widget, const QWidget* window) {
    const QRect r(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return kit::Json::object({{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
}

// The probe's screen line of a team page.
kit::Json describeTeamPage(const TeamPage& page) {
    static const char* const states[] = {"ok", "loading", "teamNotFound", "userNotMember", "spaceDisabled"};
    static const char* const tabs[] = {"search", "sharedLists", "members"};
    const TeamViewModel& model = page.viewModel();
    const auto at = [](const QWidget* w) -> kit::Json {
        if (!w || !w->isVisible()) return kit::Json();
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        return kit::Json::object({{"x", origin.x()}, {"y", origin.y()}, {"width", w->width()}, {"height", w->height()}});
    };
    kit::Json screen = kit::Json::object();
    const bool draft = page.isDraftPage() && model.isDraft();
    screen["page"] = draft ? "DraftTeamPage" : "TeamPage";
    screen["state"] = states[static_cast<int>(model.teamState())];
    screen["view"] = page.stateView() ? page.stateView()->objectName().toStdString() : std::string();
    screen["name"] = model.name().toStdString();
    screen["teamId"] = model.teamId().value_or(QString()).toStdString();
    const auto tab = page.selectedTab();
    screen["tab"] = tab ? kit::Json(tabs[static_cast<int>(*tab)]) : kit::Json();
    kit::Json members = kit::Json::array();
    const TeamMembersViewModel* membersModel = page.membersViewModel();
    if (membersModel)
        for (const TeamMemberDisplayModel& member : membersModel->filteredMembers()) {
            kit::Json row = kit::Json::object({{"id", member.id.toStdString()},
                                               {"displayName", member.displayName.toStdString()},
                                               {"active", member.isActiveMember},
                                               {"currentUser", member.isCurrentUser}});
            if (const TeamMembersList* list = page.membersList(); list && list->isVisible()) {
                const auto inList = [list](const std::optional<QRect>& r) -> kit::Json {
                    if (!r) return kit::Json();
                    const QPoint origin = list->mapToGlobal(r->topLeft());
                    return kit::Json::object({{"x", origin.x()}, {"y", origin.y()}, {"width", r->width()}, {"height", r->height()}});
                };
                row["rect"] = inList(list->rowRect(member.id));
                row["remove"] = inList(list->removeButtonRect(member.id));
            }
            members.push_back(row);
        }
    screen["members"] = members;
    kit::Json lists = kit::Json::array();
    if (const TeamSharedLists* shared = page.sharedLists())
        for (const TeamSharedListModel& row : shared->rows()) {
            kit::Json entry = kit::Json::object({{"id", row.id.toStdString()}, {"level", row.level}, {"expansion", treeNodeExpansionName(row.expansion)}});
            if (const DocumentListTile* tile = shared->tileOf(row.id); tile && tile->isVisible()) entry["rect"] = at(tile);
            lists.push_back(entry);
        }
    screen["lists"] = lists;
    screen["canCreate"] = model.canCreateTeam();
    screen["canLeave"] = membersModel && membersModel->canLeaveTeam();
    screen["canDelete"] = model.canDeleteTeam();
    screen["welcome"] = page.welcomeShown();
    // The team's own cover (its watch), or null.
    screen["cover"] = model.coverImage() ? kit::Json(model.coverImage()->url.toStdString()) : kit::Json();
    screen["search"] = membersModel ? kit::Json::object({{"term", membersModel->searchTerm().toStdString()},
                                                         {"results", static_cast<int>(membersModel->userSearchResults().size())},
                                                         {"check", membersModel->inviteCheckResult() ? kit::Json(membersModel->inviteCheckResult()->message.toStdString()) : kit::Json()}})
                                    : kit::Json();
    kit::Json controls = kit::Json::object();
    controls["more"] = at(page.moreButton());
    controls["createList"] = at(page.createListButton());
    controls["createTeam"] = at(page.createTeamButton());
    controls["cancel"] = at(page.cancelButton());
    controls["avatar"] = at(page.avatarView());
    controls["dismiss"] = at(page.dismissButton());
    controls["name"] = at(page.nameField());
    controls["pencil"] = page.nameField() && page.nameField()->pencil() ? at(page.nameField()->pencil()) : kit::Json();
    controls["invite"] = at(page.membersList() ? page.membersList()->inviteRow() : nullptr);
    if (const zyn::ZynTabBar* bar = page.tabBar()) {
        kit::Json rects = kit::Json::array();
        for (const zyn::TabTileContainer* tile : bar->tiles()) rects.push_back(at(tile));
        controls["tabs"] = rects;
    }
    screen["controls"] = controls;
    // The settings panel while it shows: its title, whether it searches photos, the photos shown.
    if (const auto* settings = dynamic_cast<const TeamPageSettings*>(page.settingsPanel()); settings && settings->isVisible()) {
        kit::Json photos = kit::Json::array();
        for (const QWidget* photo : settings->findChildren<QWidget*>())
            if (photo->isVisible() && photo->objectName().startsWith(QStringLiteral("photo-")))
                photos.push_back(kit::Json::object({{"id", photo->objectName().mid(6).toStdString()}, {"rect", at(photo)}}));
        screen["settings"] = kit::Json::object({{"title", settings->title().toStdString()}, {"search", settings->showsImageSearch()}, {"photos", photos}});
    }
    screen["editing"] = page.nameField() && page.nameField()->isEditing();
    return screen;
}

}  // namespace

QuillaneApp* QuillaneApp::of(EngineContext& context) {
    const QuillaneAppSlot* slot = context.findObject<QuillaneAppSlot>();
    return slot ? slot->app.data() : nullptr;
}

namespace {

void printTaskProbe(const kit::Json& line) {
    printProbeLine("", QStringLiteral("TASK-PROBE ") + QString::fromStdString(line.dump()));
}

}  // namespace

void QuillaneApp::followDialogs() {
    const bool probe = e2eTaskProbeEnabled();
    std::weak_ptr<bool> alive = alive_;
    kit::WindowContext::of(this).overlay().addRouteListener(
        [this, alive, probe](kit::OverlayHost::RouteEvent event, QWidget* content, const void* settings) {
            if (alive.expired()) return;
            using Event = kit::OverlayHost::RouteEvent;
            if (event == Event::pushed) {
                const QString name = DialogNavigatorObserver::dialogNameOf(content, settings);
                if (name.isEmpty()) return;
                dialogs_.emplace_back(content, name);
                if (probe) printTaskProbe(kit::Json::object({{"dialog", name.toStdString()}, {"open", true}}));
                return;
            }
            auto leaving = [&](const std::pair<const QWidget*, QString>& open) { return event == Event::hostEnded || open.first == content; };
            for (auto it = dialogs_.begin(); it != dialogs_.end();) {
                if (!leaving(*it)) {
                    ++it;
                    continue;
                }
                if (probe) printTaskProbe(kit::Json::object({{"dialog", it->second.toStdString()}, {"open", false}}));
                it = dialogs_.erase(it);
            }
        });
    if (probe) {
        followOpenMenus(this, printTaskProbe);
        connect(snackbars_, &zyn::ZynSnackbarHost::snackbarShown, this,
                [](const QString& message) { printTaskProbe(kit::Json::object({{"snackbar", message.toStdString()}})); });
    }
}

namespace {

// The open talk dialog for the probe: its capture state, the waveform's look, the target, the
// language, the last snackbar and its main button (label, enabled, screen rectangle); null
// while none is open.
kit::Json talkButtonProbe(const zyn::ZynButton* button, const QString& label) {
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    return kit::Json{{"label", label.toStdString()},
                     {"enabled", bool(button->props().onPressed)},
                     {"rect", kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", button->width()}, {"height", button->height()}}}};
}

// The set-up while it shows: the tutorial or the shown permission's step.
kit::Json talkSetupProbe(const talk::TalkContainer& container) {
    const talk::TalkSetup* setup = container.setup();
    if (!setup) return kit::Json();
    const talk::TalkSetupViewModel& vm = container.setupViewModel();
    kit::Json out = kit::Json::object();
    out["tutorial"] = vm.showTutorial();
    out["title"] = setup->title().toStdString();
    out["description"] = setup->description().toStdString();
    out["step"] = setup->stepCounter().toStdString();
    out["submit"] = talkButtonProbe(setup->tutorialButton(), setup->tutorialButton()->props().label);
    const std::vector<talk::TalkSetupPermission> missing = vm.missingPermissions();
    if (!vm.showTutorial() && !missing.empty()) {
        const talk::TalkPermissionButton shown = talk::talkPermissionButton(missing.front(), vm);
        out["permission"] = talkButtonProbe(setup->permissionButton(), (shown.usesIcon ? QString() : shown.emoji + QLatin1Char(' ')) + shown.label);
        out["continue"] = talkButtonProbe(setup->continueButton(), setup->continueButton()->props().label);
    }
    return out;
}

kit::Json talkProbe(QWidget* window) {
    const talk::TalkContainer* container = talk::openTalkContainer(window);
    if (!container) return kit::Json();
    if (!container->content()) return kit::Json{{"state", ""}, {"setup", talkSetupProbe(*container)}};
    const talk::TalkContent* content = container->content();
    const zyn::ZynButton* main = content->mainButton();
    kit::Json out = kit::Json::object();
    out["state"] = content->viewModel().state().toString().toStdString();
    out["waveform"] = zyn::toString(content->waveform()->props().state).toStdString();
    out["target"] = talk::toString(content->viewModel().targetStub()).toStdString();
    out["language"] = content->viewModel().talkLanguageCode().toStdString();
    out["snackbar"] = content->lastSnackbar().toStdString();
    out["main"] = talkButtonProbe(main, main->props().label);
    return out;
}

// The transcript page on display: its metadata line, whether it has the dismiss button, and its
// built items (speaker, time, text) in order.
kit::Json transcriptProbe(const QWidget* window) {
    for (const MeetingTranscriptPage* page : window->findChildren<MeetingTranscriptPage*>()) {
        if (!page->isVisible()) continue;
        kit::Json out{{"ready", page->isReady()}, {"metadata", page->metadataText().toStdString()}, {"dismiss", page->dismissButton() != nullptr}};
        kit::Json items = kit::Json::array();
        for (int i = 0; i < page->itemCount(); ++i)
            if (const MeetingTranscriptTimelineItem* item = page->itemAt(i))
                items.push_back(kit::Json{{"speaker", item->speakerName().toStdString()}, {"time", item->time().toStdString()},
                                          {"text", item->utterance().transcript.toStdString()}});
        out["items"] = items;
        return out;
    }
    return kit::Json();
}

}  // namespace

kit::Json QuillaneApp::probeScreen() const {
    kit::Json out = kit::Json::object();
    out["route"] = router_ ? redactSecrets(router_->location().toString()).toStdString() : std::string();
    out["title"] = window()->windowTitle().toStdString();
    kit::Json dialogs = kit::Json::array();
    for (const auto& [content, name] : dialogs_) dialogs.push_back(name.toStdString());
    out["dialogs"] = dialogs;
    const kit::Json shown = describe();
    out["hero"] = shown.contains("hero") ? shown["hero"] : kit::Json();
    // The context menus open over the window, bottom first.
    out["menus"] = probeOpenMenus(window());
    out["menuHeld"] = probeContextMenuHeld(window());
    // A touch interaction still running (its menu shown or its overlay fading out): a long press
    // starts none until it has ended.
    kit::EngineInstance* engine = EngineStartState::of(context_).engine;
    out["touchInteraction"] = engine && zyn::LongPressSession::of(*engine).depth() > 0;
    out["screen"] = kit::Json::object();
    out["talk"] = talkProbe(const_cast<QuillaneApp*>(this));
    out["transcript"] = transcriptProbe(window());
    // A task page: its ordering (with its button and, while open, the popover's rows by option
    // name, in screen coordinates) and its sections.
    auto screenRect = [](const QWidget* widget) {
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        return kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", widget->width()}, {"height", widget->height()}};
    };
    for (const QWidget* top : QApplication::topLevelWidgets())
        for (const InboxPage* page : top->findChildren<InboxPage*>()) {
            if (!page->isVisible()) continue;
            kit::Json screen = kit::Json::object();
            screen["page"] = page->objectName() == "allTasksPage" ? "allTasks" : page->model().isInbox() ? "inbox" : "today";
            screen["ordering"] = orderingOptionName(page->model().orderingOption()).toStdString();
            static const char* tabNames[] = {"search", "me", "others", "upcoming", "done"};
            screen["tab"] = page->tabBar() ? kit::Json(tabNames[int(page->model().selectedTab())]) : kit::Json();
            // The banner: whether it shows (fully, once its expansion has ended) and where its
            // dismiss button is.
            screen["banner"] = false;
            if (const EducationalBanner* banner = page->banner()) {
                const EducationalBannerController* controller = page->model().bannerController();
                kit::Json b = kit::Json::object();
                b["id"] = page->model().bannerId().toStdString();
                b["dismissed"] = !controller || controller->bannerIsDismissed();
                b["visibility"] = banner->visibility();
                b["shown"] = banner->isVisible() && banner->visibility() >= 1.0;
                // Whether the account has answered, and whether the banner is at rest (not
                // expanding or collapsing, so the rows below stay where they are).
                const double target = !controller || controller->bannerIsDismissed() ? 0.0 : 1.0;
                b["known"] = controller && controller->known();
                b["settled"] = banner->visibility() == target;
                for (const zyn::ZynButton* button : banner->findChildren<zyn::ZynButton*>())
                    if (button->isVisible() && button->props().tooltip == QStringLiteral("Dismiss")) b["dismiss"] = screenRect(button);
                screen["banner"] = b;
            }
            kit::Json sections = kit::Json::array();
            for (const Section& section : page->model().getSections()) {
                kit::Json ids = kit::Json::array();
                for (const QString& id : page->model().getTasksForSection(section.id)) ids.push_back(id.toStdString());
                sections.push_back(kit::Json{{"id", section.id.id.toStdString()}, {"name", section.name.toStdString()}, {"taskIds", ids}});
            }
            screen["sections"] = sections;
            screen["headers"] = page->model().sectionHeadersEnabled();
            // The tab bar's tabs from left to right, the search tab first.
            if (const QWidget* bar = page->tabBar()) {
                std::vector<const QWidget*> tiles;
                for (const zyn::TabTileContainer* tile : bar->findChildren<zyn::TabTileContainer*>())
                    if (tile->isVisible()) tiles.push_back(tile);
                std::sort(tiles.begin(), tiles.end(), [](const QWidget* l, const QWidget* r) { return l->mapToGlobal(QPoint()).x() < r->mapToGlobal(QPoint()).x(); });
                kit::Json rects = kit::Json::array();
                for (const QWidget* tile : tiles) rects.push_back(screenRect(tile));
                screen["tabs"] = rects;
            }
            if (const OrderingOptionsButton* button = page->orderingButton()) {
                screen["orderingButton"] = screenRect(button);
                kit::Json rows = kit::Json::object();
                for (const QWidget* popoverTop : QApplication::topLevelWidgets())
                    for (const QWidget* popover : popoverTop->findChildren<QWidget*>(QStringLiteral("orderingOptionsPopover"))) {
                        if (!popover->isVisible()) continue;
                        const auto tiles = popover->findChildren<zyn::PopoverTile*>();
                        for (const zyn::PopoverTile* tile : tiles)
                            if (tile->isVisible()) rows[tile->props().title.toStdString()] = screenRect(tile);
                    }
                screen["orderingPopover"] = rows;
            }
            out["screen"] = screen;
            return out;
        }
    for (const QWidget* top : QApplication::topLevelWidgets())
        for (const QWidget* page : top->findChildren<QWidget*>()) {
            if (!page->isVisible()) continue;
            if (const auto* feed = qobject_cast<const UpdatesPage*>(page)) out["screen"] = feed->describe();
            else if (const auto* shared = qobject_cast<const SharedContentPage*>(page)) out["screen"] = shared->describe();
            else continue;
            return out;
        }
    // A team page: its state, name, tab, members and lists, and where its controls are.
    for (const QWidget* widget : findChildren<QWidget*>()) {
        const auto* team = dynamic_cast<const TeamPage*>(widget);
        if (!team || !team->isVisibleTo(window())) continue;
        out["screen"] = describeTeamPage(*team);
        return out;
    }
    // The page on display adds its own lines: the All lists page its rows.
    for (const QWidget* widget : findChildren<QWidget*>()) {
        const auto* lists = dynamic_cast<const AllListsPage*>(widget);
        if (!lists || !lists->isVisibleTo(window())) continue;
        kit::Json rows = kit::Json::array();
        for (const AllListsDocumentModel& row : lists->rows()) {
            rows.push_back(kit::Json::object({{"id", row.id.toStdString()},
                                              {"level", row.level},
                                              {"expansion", treeNodeExpansionName(row.expansion)},
                                              {"starred", lists->viewModel().documentIsPinned(row.id)},
                                              {"author", row.author ? kit::Json(row.author->displayName.value_or(QString()).toStdString()) : kit::Json()}}));
            // Where a hand reaches the row, its star and its chevron, in screen coordinates.
            if (const DocumentListTile* tile = lists->tileOf(row.id)) {
                const auto at = [](const QWidget* w, QRect r) {
                    r.moveTopLeft(w->mapToGlobal(r.topLeft()));
                    return kit::Json::object({{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
                };
                // What the row shows: its star filled or not.
                rows.back()["starred"] = tile->showsStarred();
                rows.back()["rect"] = at(tile, tile->rect());
                rows.back()["star"] = at(tile->star(), tile->star()->rect());
                const int chevronRight = int(tile->leadingWidth());
                rows.back()["chevron"] = at(tile, QRect(chevronRight - 24, 4, 24, 32));
            }
        }
        out["screen"] = kit::Json::object({{"page", "AllListsPage"}, {"rows", rows}});
    }
    return out;
}

kit::Json QuillaneApp::describe() const {
    const QWidget* top = window();
    kit::Json out = kit::Json::object();
    out["screen"] = screen_ ? screen_->objectName().toStdString() : std::string();
    out["dark"] = zyn::QuillaneTheme::of(this).brightness() == zyn::Brightness::dark;
    // Which of the palettes the window paints with.
    const zyn::ColorScheme& colors = zyn::QuillaneTheme::of(this).colorScheme();
    out["palette"] = colors == zyn::ColorScheme::blackout() ? "blackout" : colors == zyn::ColorScheme::dark() ? "dark" : "light";
    out["window"] = kit::Json::object({{"width", top->width()}, {"height", top->height()}});
    out["route"] = router_ ? redactSecrets(router_->location().toString()).toStdString() : std::string();
    out["historyEntries"] = router_ ? static_cast<int>(router_->history().entries().size()) : 0;
    out["popup"] = QApplication::activePopupWidget() != nullptr;
    out["active"] = top->isActiveWindow();
    kit::Json snackbars = kit::Json::array();
    for (zyn::SnackbarPlacement placement : {zyn::SnackbarPlacement::bottomLeft, zyn::SnackbarPlacement::topRight, zyn::SnackbarPlacement::bottomCenter})
        for (auto* entry : snackbars_->entries(placement))
            if (entry->snackbar()) snackbars.push_back(entry->snackbar()->objectName().toStdString());
    out["snackbars"] = snackbars;
    // The tutorial's coachmarks: on or off, the current key and the one shown.
    if (conductor_) {
        CoachmarkOverlayState& coachmarks = conductor_->state();
        const auto pending = coachmarks.activeOrPendingCoachmark();
        const auto active = coachmarks.activeCoachmark();
        out["coachmarks"] = kit::Json::object({{"enabled", coachmarks.enabled()},
                                               {"current", pending ? kit::Json(pending->toStdString()) : kit::Json()},
                                               {"active", active ? kit::Json(active->toStdString()) : kit::Json()}});
    }
    // The widgets here carry no meta-object of their own: found by their type, not by qobject_cast.
    for (const QWidget* widget : findChildren<QWidget*>())
        if (const auto* lights = dynamic_cast<const TrafficLights*>(widget); lights && lights->isVisibleTo(top)) out["trafficLights"] = box(lights, top);
    out["home"] = false;
    if (auto* container = qobject_cast<const QWidget*>(screen_.data()); container && dynamic_cast<const AuthenticatedPageContainer*>(container)) {
        const AuthenticatedPage* page = static_cast<const AuthenticatedPageContainer*>(container)->page();
        out["overlay"] = page->overlay() ? page->overlay()->objectName().toStdString() : std::string();
        out["menu"] = page->menuReady();
        // A layer still on its way in or out.
        out["switching"] = page->isSwitching();
        out["developerWindows"] = page->developerWindowsShown();
        out["staff"] = static_cast<const AuthenticatedPageContainer*>(container)->viewModel().isQuillaneEmployee();
        if (const HomePageContainer* home = page->home(); home && home->isVisibleTo(top)) {
            out["home"] = true;
            out["sidebarWidth"] = home->appLayout()->dimensions().sidebarWidth;
            out["sidebar"] = home->sidebar()->isVisibleTo(top) ? box(home->sidebar(), top) : kit::Json();
            kit::Json cards = kit::Json::array();
            for (const CardLayout::Card& card : home->cardLayout()->cards()) {
                if (!card.widget) continue;
                kit::Json entry = box(card.widget, top);
                entry["key"] = card.key.toStdString();
                cards.push_back(entry);
            }
            out["cards"] = cards;
            out["cardsMoving"] = home->cardLayout()->isMoving();
            out["offline"] = home->offlineBadge()->isVisibleTo(top);
            // The cover shown behind the cards (its URL), or null.
            out["hero"] = kit::Json();
            if (const HeroImage* hero = home->heroImage(); hero && hero->url()) out["hero"] = hero->url()->toStdString();
            out["heroShown"] = home->heroImage() && home->heroImage()->isVisibleTo(top) && !home->heroImage()->image().isNull();
            out["heroSwitching"] = home->heroImage() && home->heroImage()->isSwitching();
        }
    }
    return out;
}

QuillaneApp::QuillaneApp(EngineContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    // Drawn menus tell a quick click from a held press by the presses' times.
    zyn::desktop_menu::recordPointerPresses();
    setObjectName(QStringLiteral("quillaneApp"));
    tutorial_ = std::make_shared<InAppTutorialViewModel>();
    context_.object<QuillaneAppSlot>([] { return std::make_shared<QuillaneAppSlot>(); }).app = this;
    brightness_ = new zyn::PlatformBrightness(QDBusConnection::sessionBus(), this);
    // The theme's scope is the whole window: its overlay (popovers, modals) is the window's
    // child beside this root, and took the default light theme in a dark window.
    theme_ = new zyn::WindowTheme(parent ? parent->window() : this, brightness_, std::nullopt);
    theme_->setParent(this);
    snackbars_ = new zyn::ZynSnackbarHost(zyn::ZynSnackbarHost::Props{}, this);
    root_ = new QWidget;
    root_->setObjectName(QStringLiteral("rootScreen"));
    auto* layout = new QVBoxLayout(root_);
    layout->setContentsMargins(0, 0, 0, 0);
    // A window engine's root watches every drag over the window (its data reaches the lists'
    // fades); engines without a window of their own have no drags to watch.
    kit::EngineInstance* engine = EngineStartState::of(context_).engine;
    if (engine && kit::rootWindowOf(*engine).widget) {
        auto* monitor = new ZynDropMonitor(*engine, root_);
        monitor->setObjectName(QStringLiteral("dropMonitor"));
        snackbars_->setChild(monitor);
    } else {
        snackbars_->setChild(root_);
    }
    screen_ = new SplashScreen(brightness_, root_);
    layout->addWidget(screen_);
    std::weak_ptr<bool> alive = alive_;
    // The window's shortcuts: the quick command's controller of a window engine is the no-op one
    // until the quick command exists (its key does nothing), talk opens the dictation on the
    // route's target while signed in, search opens "/search".
    GlobalShortcuts::Actions actions;
    actions.openTalk = [this, alive] {
        if (alive.expired() || !router_ || !appViewModel_) return;
        if (!std::holds_alternative<ApplicationAuthenticated>(appViewModel_->applicationState())) return;
        kit::EngineInstance* shown = EngineStartState::of(context_).engine;
        openTalkFromShell(this, DIContainer::of(context_), router_.get(), shown ? &kit::AppLifecycle::of(*shown) : nullptr,
                          talk::TalkOpenedSource::shortcuts);
    };
    actions.openSearch = [this, alive] {
        if (!alive.expired() && router_) router_->push(QStringLiteral("/search"));
    };
    new GlobalShortcuts(this, std::move(actions));
    EngineStartState::of(context_).whenLaunched([this, alive] {
        if (!alive.expired()) launch();
    });
}

QuillaneApp::~QuillaneApp() {
    *alive_ = false;
    // The screens go before the router they read.
    delete snackbars_;
    if (appViewModel_) appViewModel_->dispose();
    if (themeViewModel_) themeViewModel_->dispose();
}

void QuillaneApp::launch() {
    DIContainer& container = DIContainer::of(context_);
    std::weak_ptr<bool> alive = alive_;
    // The engine's image cache for every picture the window shows (covers, avatars).
    if (auto images = container.maybeGet<zyn::ImageCacheService>()) provideImageCache(this, std::move(images));
    // The engine's dialog observer follows this window's routes.
    if (auto dialogs = container.maybeGet<DialogNavigatorObserver>()) dialogs->attach(kit::WindowContext::of(this).overlay());

    followDialogs();

    themeViewModel_ = container.get<InterfaceThemeViewModel>();
    themeViewModel_->addListener([this, alive] {
        if (!alive.expired()) theme_->setSetting(themeViewModel_->interfaceTheme());
    });
    themeViewModel_->initialize();

    // The window's router: its first route is the launch path, later ones the deep links.
    EngineStartState& start = EngineStartState::of(context_);
    const QString first = start.routeInfo ? start.routeInfo->routeInformation().toString() : QStringLiteral("/");
    RouteTableHooks hooks;
    zyn::LoggerRegistry* loggers = context_.findObject<zyn::LoggerRegistry>();
    hooks.routingLogger = &routingLogger(loggers ? *loggers : zyn::LoggerRegistry::current());
    auto errors = container.get<ErrorReportingService>();
    hooks.reportInvalidDocumentId = [errors](const QString& message) {
        errors->report(std::make_exception_ptr(kit::Exception(message)), {QStringLiteral("routing"), QStringLiteral("invalid document uuid")});
    };
    kit::router::RouteLocation initial = kit::router::RouteLocation::parse(first);
    router_ = std::make_unique<kit::router::Router>(routesBuilder(hooks), initial);
    if (auto observer = container.maybeGet<ErrorReportingNavigatorObserver>()) {
        observers_.push_back(observer);
        router_->addObserver(observer.get());
    }
    router_->addObserver(&HomePageRouteObserver::of(context_));
    BackButtonHandler* back = &BackButtonHandler::of(context_);
    router_->setPopRouteHook([back] { return back->handlePopRoute(); });
    // The tutorial's coachmarks over the whole window, its dialogs and popovers included.
    conductor_ = installInAppTutorial(window(), container, tutorial_, *back);
    if (start.routeInfo) {
        std::shared_ptr<DeepLinkRouteInfoProvider> provider = start.routeInfo;
        provider->addListener([this, alive, provider] {
            if (!alive.expired() && router_) router_->pushLocation(provider->routeInformation().toString());
        });
    }
    // The window that takes a link the helper hands out comes to the front.
    if (auto links = container.maybeGet<WatchDeepLinksUseCase>()) {
        deepLinks_ = links->call().listen([this, alive](const QUrl&) {
            if (alive.expired()) return;
            if (panecraft::client::WindowState* state = panecraft::client::WindowState::maybeOf(this))
                kit::startDetached([](panecraft::client::WindowState* shown) -> QCoro::Task<> {
                    auto activating = shown->window().activate();
                    co_await std::move(activating);
                }(state));
        });
    }
    if (e2eTaskProbeEnabled()) {
        kit::router::Router* router = router_.get();
        router_->addListener([router] {
            printProbeLine("", QStringLiteral("TASK-PROBE ") +
                                   QString::fromStdString(kit::Json::object({{"route", redactSecrets(router->location().toString()).toStdString()}}).dump()));
        });
    }

    appViewModel_ = container.get<QuillaneAppViewModel>();
    appViewModel_->addListener([this, alive] {
        if (!alive.expired()) showScreen();
    });
    QPointer<QWidget> anchor = root_;
    kit::startDetached(appViewModel_->initialize([anchor](const QString& message) {
        if (!anchor) return;
        zyn::ZynSnackbarProps props;
        props.badgeColor = QColor::fromRgba(0xFFF84F39);
        props.message = message;
        zyn::ZynSnackbarHost::showZynSnackbar(anchor, zyn::makeZynSnackbar(props, anchor), zyn::ZynSnackbarHost::ShowOptions{});
    }));
}

namespace {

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
    auto delegates = std::make_shared<TeamCoverImageDelegate::Services>(TeamCoverImageDelegate::fromContainer(container));
    services.makeCoverDelegate = [delegates](const QString& id) { return std::make_shared<TeamCoverImageDelegate>(*delegates, id); };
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

QCoro::Task<> createSublistOf(std::shared_ptr<CreateNewDocumentUseCase> create, std::shared_ptr<AddSublistToDocumentUseCase> add, QString listId,
                              QString sublistId, std::optional<DocumentOwner> owner, std::optional<QString> title) {
    QString made = co_await create->call(std::move(sublistId), std::move(owner), std::move(title));
    co_await add->call(std::move(listId), std::move(made));
}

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
        ListEditor::Services body = listEditorServices(*c, router, lifecycle, listId, std::move(forPage));
        body.engine = engine;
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
        body.createSublist = [createList, addSublist, listId, ownerOf](QString sublistId, std::optional<QString> title) {
            const auto m = ownerOf.lock();
            kit::startDetached(createSublistOf(createList, addSublist, listId, std::move(sublistId), m ? m->determineOwner() : std::nullopt,
                                               std::move(title)));
        };
        // A task line turned into a sublist line makes its list (in this list's space, titled as
        // the task) and takes the task's subtasks and notes; the way back revives the task.
        auto toSublist = c->get<ConvertTaskToSublistUseCase>();
        body.convertTaskToSublist = [toSublist, listId, ownerOf](QString origin, QString sublistId, QString taskId) {
            const auto m = ownerOf.lock();
            kit::startDetached(toSublist->call(listId, std::move(taskId), std::move(sublistId), std::move(origin), m ? m->determineOwner() : std::nullopt));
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
    card->setContent(view);
    const QPointer<QWidget> shown(view);
    model->initialize(page.data.pathParameter(QStringLiteral("integrationId")), [shown](QString message) {
        if (shown) zyn::showSnackbar(shown, message, zyn::SnackbarType::error);
    });
    // The page's state lives as long as its view.
    QObject::connect(view, &QObject::destroyed, [model] { model->dispose(); });
    return card;
}

// The settings page in its card; the sign-out goes through the helper's authentication service
// ("Logout" tracked first, not awaited). The profile's state lives as long as the page; its name
// saves go through the engine's names debouncer.
QWidget* makeSettingsRoutePage(DIContainer& c, kit::router::Router* router, const std::shared_ptr<kit::Debouncer>& namesDebouncer,
                               std::weak_ptr<InAppTutorialViewModel> tutorial, const kit::router::Page& page, QWidget* parent) {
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
    services.makeTabContent = [profile, features, integrations, router, urls, helpCenter, pageName, staffTools](SettingsTab tab, QWidget* parent) -> QWidget* {
        if (tab == SettingsTab::profile) return new SettingsProfileContent(profile, parent);
        if (tab == SettingsTab::features) return new SettingsFeaturesContent(features, staffTools, parent);
        return makeSettingsIntegrationsContent(integrations, router, urls, helpCenter, pageName, parent);
    };
    auto* card = new zyn::PageCard(parent);
    *shownCard = card;
    card->setObjectName(QStringLiteral("routePage:") + page.name);
    card->setTitle(routeCardTitle(page));
    card->setContent(new SettingsPage(settingsTabOfPageKind(page.kind), std::move(services), card));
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

}  // namespace

namespace {

QCoro::Task<> openQuickCommandDialog(QWidget* context, bool openedUsingShortcut, QuickCommandDialogParts parts,
                                     std::shared_ptr<bool> open) {
    std::exception_ptr failure;
    try {
        auto shown = showQuickCommandDialog(context, openedUsingShortcut, std::move(parts));
        co_await std::move(shown);
    } catch (...) {
        failure = std::current_exception();
    }
    *open = false;
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

ShellServices QuillaneApp::services() {
    DIContainer& container = DIContainer::of(context_);
    ShellServices s;
    s.router = router_.get();
    s.engine = EngineStartState::of(context_).engine;
    s.routeObserver = &HomePageRouteObserver::of(context_);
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
        if (*dialogOpen) return;
        QuickCommandDialogParts parts;
        parts.viewModel = c->get<QuickCommandViewModel>();
        parts.recognizers = DateTimeRecognizers::of(*engine);
        parts.openList = [router](const QString& id) { router->push(QStringLiteral("/") + Paths::list(id)); };
        auto errors = c->get<ErrorReportingService>();
        parts.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
        // "Talk" opens the dictation on the route's target, as the talk shortcut does.
        kit::EngineInstance* shown = EngineStartState::of(*engine).engine;
        kit::AppLifecycle* lifecycle = shown ? &kit::AppLifecycle::of(*shown) : nullptr;
        QPointer<QWidget> window(context);
        parts.openTalk = [c, router, lifecycle, window] {
            if (window) openTalkFromShell(window, *c, router, lifecycle, talk::TalkOpenedSource::quickCommand);
        };
        // "Summarize a meeting" records a meeting, while "meetingSummaries" is on.
        parts.openMeetingSummaries = [c, router, lifecycle, window] {
            if (window) openTalkFromShell(window, *c, router, lifecycle, talk::TalkOpenedSource::quickCommand, talk::TalkMode::meeting);
        };
        if (auto flags = c->maybeGet<FeatureFlagsCache>()) parts.meetingSummariesFlag = flags->getValue(feature_flags::meetingSummaries);
        *dialogOpen = true;
        kit::startDetached(openQuickCommandDialog(context, openedUsingShortcut, std::move(parts), dialogOpen));
    };
    // One quick create request is acted on once in this window, by whichever sidebar page hears it first.
    auto quickCreateClaim = std::make_shared<QuickCreateClaim>();
    s.makeSidebarPage = [c, router, observer, openQuickCommand = s.openQuickCommand, quickCreateClaim, engine = s.engine](QWidget* parent) -> QWidget* {
        SidebarPageContainer::Services services{router, observer, c->maybeGet<SidebarItemHighlightService>().get()};
        SidebarPage::Props props;
        props.engine = engine;
        auto sidebar = c->get<SidebarViewModel>();
        props.bottomBar = makeSidebarBottomBar([c] { return c->get<SidebarMenuPopoverViewModel>(); }, sidebarMenuActions(*c, router), nullptr, sidebar);
        auto* page = new SidebarPageContainer(sidebar, services, props, parent);
        // "quick-create" links: a new list, or the quick command dialog.
        QuickCreateRouteHandler::Services quickCreate;
        quickCreate.quickCommandSupported = c->get<QuickCommandController>()->dialogEnabled();
        // After the route change that is being told now.
        quickCreate.replaceRoute = [router, page](kit::router::RouteLocation location) {
            QTimer::singleShot(0, page, [router, location] { router->replace(location.path, location.query); });
        };
        quickCreate.createNewDocument = [sidebar] { return sidebar->createNewDocument(); };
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
    std::weak_ptr<InAppTutorialViewModel> tutorial = tutorial_;
    s.makeRoutePage = [c, router, engine, titleSends, shellEngine, namesDebouncer, tutorial](const kit::router::Page& page, QWidget* parent) -> QWidget* {
        kit::AppLifecycle* lifecycle = shellEngine ? &kit::AppLifecycle::of(*shellEngine) : nullptr;
        if (page.kind == page_kind::list) return makeDocumentRoutePage(*c, shellEngine, router, lifecycle, titleSends, page, parent);
        if (page.kind == page_kind::allLists) return makeAllListsRoutePage(*c, shellEngine, router, page, parent);
        if (page.kind == page_kind::team && shellEngine) return makeTeamRoutePage(*c, shellEngine, router, page, parent);
        if (page.kind == page_kind::settingsProfile || page.kind == page_kind::settingsFeatures || page.kind == page_kind::settingsIntegrations)
            return makeSettingsRoutePage(*c, router, namesDebouncer, tutorial, page, parent);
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
            services.createNewTask = page.data.queryValue(QStringLiteral("createNewTask")) == QStringLiteral("true");
            card->setContent(new ActionBarOverlay(new InboxPage(std::move(services), card)));
        } else if (page.kind == page_kind::allTasks) {
            card->setContent(new ActionBarOverlay(new InboxPage(allTasksPageServices(*c, *engine, router), card)));
        } else if (page.kind == page_kind::sharedContent) {
            // The shared-content link carries its text ("quillane://shared-content?text=...").
            if (const std::optional<QString> text = page.data.queryValue(QStringLiteral("text"))) takeSharedText(*c, *text);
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
            const QString beneath = name.endsWith(tail) && name.size() > tail.size() ? name.left(name.size() - tail.size()) : QStringLiteral("/");
            services.openParent = [router, beneath, taskId](const TaskParentModel& parent) {
                if (router) openTaskParent(*router, beneath, taskId, TaskParent{parent.identifier.isDocument(), parent.identifier.id()});
            };
            QPointer<zyn::PageCard> titled(card);
            services.onTitleShown = [titled](const QString& title) {
                if (titled) titled->setTitle(AppLocalizations::current().appSubtitle(title));
            };
            services.showError = [titled](const QString& message) {
                if (titled) zyn::showSnackbar(titled, message, zyn::SnackbarType::error);
            };
            // The notes' slot leaves room for the list editor's gutter.
            static_assert(TaskDetailsPage::kNotesGutter == kListEditorGutter);
            services.makeNotes = [c, shellEngine, router, lifecycle, taskId, name](QWidget* parent, bool dark, std::function<void()> onPushRejected,
                                                                      std::function<void(kit::editor::DocumentEditorView*)> onViewShown) -> QWidget* {
                ListEditor::Services notes = taskNotesEditorServices(*c, router, lifecycle, taskId, name);
                notes.engine = shellEngine;
                notes.onPushRejected = std::move(onPushRejected);
                notes.onEditorShown = [onViewShown](ZynDocumentEditor* editor) {
                    if (onViewShown && editor) onViewShown(editor->view());
                };
                return new ListEditor(std::move(notes), dark, parent);
            };
            services.restyleNotes = [](QWidget* notes, bool dark) {
                auto* editor = qobject_cast<ListEditor*>(notes);
                if (editor) editor->setDark(dark);
                return editor != nullptr;
            };
            services.focusNotesEnd = [](QWidget* notes) {
                if (auto* editor = qobject_cast<ListEditor*>(notes)) editor->focusEnd();
            };
            // The compact layout's bottom bar puts new lines at the top of the notes.
            services.bottomBarPath = page.data.path;
            services.addNotesLine = [](QWidget* notes, BlockType type) {
                if (auto* editor = qobject_cast<ListEditor*>(notes))
                    if (ZynDocumentEditor* view = editor->editorView()) view->addLineAtTop(type);
            };
            // The AI writer of the notes, from the page's toolbar.
            auto track = c->maybeGet<TrackEventUseCase>();
            services.makeWriterButtons = [track](QWidget* notes) -> QWidget* {
                auto* editor = qobject_cast<ListEditor*>(notes);
                if (!editor || !editor->makeContext()) return nullptr;
                return new MakeToolbar(editor->makeContext(), [track](AnalyticsEvent event) {
                    if (track) startHeld(track, std::move(event));
                });
            };
            card->setContent(new ActionBarOverlay(new TaskDetailsPage(std::move(services), card)));
        }
        else
            card->setContent(new ActionBarOverlay(new SearchPage(searchPageServices(*c, *engine, router), card)));
        return card;
    };
    s.startHomeServices = [c]() -> std::shared_ptr<void> {
        auto notifications = c->maybeGet<LocalNotificationsService>();
        auto tasks = c->maybeGet<TasksRepository>();
        if (!notifications || !tasks) return nullptr;
        auto watch = std::make_shared<WatchNotifiableTasksUseCase>(tasks);
        TaskNotificationsScheduler::Services services;
        services.watchNotifiableTasks = [watch](int limit) { return watch->call(limit); };
        services.notifications = notifications;
        auto scheduler = TaskNotificationsScheduler::create(std::move(services));
        scheduler->initialize(HourCycle::of() == HourCycle::twentyFour);
        return scheduler;
    };
    auto errors = container.get<ErrorReportingService>();
    s.breadcrumb = [errors](const QString& message) {
        Breadcrumb breadcrumb;
        breadcrumb.message = message;
        kit::startDetached(errors->addBreadcrumb(std::move(breadcrumb)));
    };
    EngineStartState* start = &EngineStartState::of(context_);
    s.activateWindow = [start] {
        if (start->showAndActivateWindow) start->showAndActivateWindow();
    };
    auto urls = container.maybeGet<UrlHandler>();
    s.openUrl = [urls](const QUrl& url) {
        if (urls) urls->openUrl(url.toString(), UrlHandlerLaunchMode::externalApplication);
    };
    QPointer<CoachmarkConductor> conductor = conductor_;
    s.tutorialRunning = [conductor] { return conductor && conductor->state().enabled(); };
    auto track = container.maybeGet<TrackEventUseCase>();
    s.track = [track](const QString& name) {
        if (track) startHeld(track, AnalyticsEvent{name, std::nullopt});
    };
    return s;
}

void QuillaneApp::showScreen() {
    const ApplicationState& state = appViewModel_->applicationState();
    // The signed-in page lives as long as the state stays signed in; other screens follow it.
    const bool sameKind = shown_ && shown_->index() == state.index();
    if (sameKind && !std::holds_alternative<ApplicationOnboarding>(state)) return;
    shown_ = state;
    if (screen_) delete screen_.data();
    if (std::holds_alternative<ApplicationInitializing>(state)) {
        screen_ = new SplashScreen(brightness_, root_);
    } else if (std::holds_alternative<ApplicationUnauthenticated>(state)) {
        DIContainer& container = DIContainer::of(context_);
        auto* page = new ScreenWithTrafficLights(makeIntroFlowPage(container, EngineStartState::of(context_).engine, nullptr), root_);
        page->setObjectName(QStringLiteral("introFlowScreen"));
        screen_ = page;
        // Once the intro's first frame is drawn, nothing stays behind it: the history goes and
        // the route is "/" (a launch link's path included), while the intro is still the screen.
        std::weak_ptr<bool> alive = alive_;
        const QPointer<QWidget> intro(page);
        kit::WindowContext::of(this).scheduler().addPostFrameCallback([this, alive, intro] {
            if (alive.expired() || !intro || screen_ != intro || !router_) return;
            router_->clearHistory();
            router_->replace(QStringLiteral("/"));
        });
    } else if (const auto* onboarding = std::get_if<ApplicationOnboarding>(&state)) {
        DIContainer& container = DIContainer::of(context_);
        std::weak_ptr<bool> alive = alive_;
        // The backend's path for a new account, on this window's router.
        auto redirect = [this, alive](const QString& path, const std::optional<QMap<QString, QString>>& query) {
            if (alive.expired() || !router_) return;
            kit::router::QueryParameters parameters;
            if (query)
                for (auto it = query->begin(); it != query->end(); ++it) parameters.emplace_back(it.key(), it.value());
            router_->push(path, std::move(parameters));
        };
        auto* survey = makeIntroFlowSurveyPage(container, EngineStartState::of(context_).engine,
                                               onboarding->singInMethodType == SignInMethodType::emailLink, tutorial_.get(),
                                               std::move(redirect), nullptr);
        auto* page = new ScreenWithTrafficLights(survey, root_);
        page->setObjectName(QStringLiteral("introFlowSurveyScreen"));
        screen_ = page;
    } else {
        const bool performedLogin = std::get<ApplicationAuthenticated>(state).performedLogin;
        screen_ = new AuthenticatedPageContainer(performedLogin, services(), root_);
        installInnerCoachmarkStage(screen_);
    }
    root_->layout()->addWidget(screen_);
    screen_->show();
}

void QuillaneApp::resizeEvent(QResizeEvent*) {
    snackbars_->setGeometry(rect());
    // A view of exactly 1 x 1 shows no screen at all.
    root_->setVisible(size() != QSize(1, 1));
}

}  // namespace quillane
