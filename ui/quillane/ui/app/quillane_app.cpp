#include "ui/quillane/ui/app/quillane_app.h"

#include "ui/quillane/ui/app/talk_wiring.h"
#include "ui/zyn_design/src/widgets/waveform/waveform.h"

#include "ui/zyn_native_extensions/desktop_menu.h"

#include "ui/quillane/ui/common/context_menu/menu_probe.h"

#include "kit/async/detached.h"
#include "kit/router/router.h"
#include "kit/engine/app_lifecycle.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/panecraft/window_widget.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/di/run_app/deep_link_route_info_provider.h"
#include "ui/quillane/di/run_app/e2e_probe_commands.h"
#include "ui/quillane/di/run_app/e2e_task_probe.h"
#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ui/app/quillane_app_view_model.h"
#include "ui/quillane/ui/teams/team_name_field.h"
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/authenticated/authenticated_page.h"
#include "ui/quillane/ui/app_layout/app_layout.h"
#include "ui/quillane/ui/app_layout/card_layout.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"
#include "ui/zyn_image_cache/image_cache_service.h"
#include "ui/quillane/ui/document/page/view/document_page_settings.h"
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"
#include "ui/quillane/ui/home/home_page.h"
#include "ui/quillane/ui/home/home_page_sidebar.h"
#include "ui/quillane/ui/focus/global_shortcuts.h"
#include "ui/quillane/ui/home/traffic_lights.h"
#include "ui/quillane/ui/app/tutorial_wiring.h"
#include "ui/quillane/ui/tutorial/in_app_tutorial_view_model.h"
#include "ui/quillane/ui/interface_theme/interface_theme_view_model.h"
#include "ui/quillane/ui/navigation/back_button_handler.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_page.h"
#include "ui/quillane/ui/navigation/home_page_route_observer.h"
#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"
#include "ui/quillane/ui/common/drag_and_drop/view/drop_list.h"
#include "kit/engine/root_window.h"
#include "ui/quillane/ui/navigation/navigator_observers.h"
#include "ui/quillane/ui/onboarding/signed_out_screens.h"
#include "ui/quillane/ui/settings/settings_integrations_content.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_design/src/theme/platform_brightness.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "kit/async/stream_operators.h"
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

#include "ui/quillane/ui/app/splash_screen.h"
#include "kit/widgets/frame_scheduler.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"

namespace quillane {

namespace {

struct QuillaneAppSlot {
    QPointer<QuillaneApp> app;
};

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
    if (e2eMenuLinesEnabled()) followOpenMenus(this, printTaskProbe);
    if (probe) {
        connect(snackbars_, &zyn::ZynSnackbarHost::snackbarShown, this,
                [](const QString& message) { printTaskProbe(kit::Json::object({{"snackbar", message.toStdString()}})); });
    }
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
    // The messages at the bottom left leave the sidebar's controls ("Create new", the account)
    // uncovered while it shows.
    snackbars_->setKeepClear([this]() -> QRect {
        const auto* container = dynamic_cast<const AuthenticatedPageContainer*>(screen_.data());
        const HomePageContainer* home = container && container->page() ? container->page()->home() : nullptr;
        const QWidget* sidebar = home && home->isVisible() ? home->sidebar() : nullptr;
        if (!sidebar || !sidebar->isVisible()) return {};
        return QRect(sidebar->mapTo(snackbars_, QPoint(0, 0)), sidebar->size());
    });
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
    // The window that takes a link (a deep link the helper hands out, a notification's, the
    // sign-in's) comes to the front: shown when hidden, restored when minimised, activated.
    const auto bringForward = [this, alive] {
        if (alive.expired()) return;
        if (panecraft::client::WindowState* state = panecraft::client::WindowState::maybeOf(this))
            kit::startDetached([](panecraft::client::WindowState* shown) -> QCoro::Task<> {
                auto showing = shown->window().show();
                co_await std::move(showing);
                auto activating = shown->window().activate();
                co_await std::move(activating);
            }(state));
    };
    EngineStartState::of(context_).showAndActivateWindow = bringForward;
    if (auto links = container.maybeGet<WatchDeepLinksUseCase>()) {
        deepLinks_ = links->call().listen([bringForward](const QUrl&) { bringForward(); });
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

void QuillaneApp::showScreen() {
    const ApplicationState& state = appViewModel_->applicationState();
    // The signed-in page lives as long as the state stays signed in; other screens follow it.
    const bool sameKind = shown_ && shown_->index() == state.index();
    if (sameKind && !std::holds_alternative<ApplicationOnboarding>(state)) return;
    shown_ = state;
    // A new account's page from the backend holds for the signed-in home that follows its survey.
    if (!std::holds_alternative<ApplicationAuthenticated>(state)) pendingRedirect_.reset();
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
            // The signed-in home may follow its initial path (the sign-in link's) after this: the
            // backend's page is taken there instead.
            pendingRedirect_ = router_->location().toString();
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
