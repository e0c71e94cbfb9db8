#pragma once

// The root view of a main window: the theme, the app-wide snack bars, the window's router and
// the screen of the application state (splash, signed out, first-run survey, signed in).

#include "kit/json/json.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/app_state/application_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kit::router {
class Router;
class RouteObserver;
}  // namespace kit::router
namespace zyn {
class PlatformBrightness;
class WindowTheme;
class ZynSnackbarHost;
}  // namespace zyn

namespace quillane {

class AuthenticatedPageContainer;
class EngineContext;
class InAppTutorialViewModel;
class CoachmarkConductor;
class InterfaceThemeViewModel;
class QuillaneAppViewModel;
struct ShellServices;

class QuillaneApp final : public QWidget {
public:
    QuillaneApp(EngineContext& context, QWidget* parent = nullptr);
    ~QuillaneApp() override;

    // The engine's main window root, none before it is made or after it is gone.
    static QuillaneApp* of(EngineContext& context);

    kit::router::Router* router() const { return router_.get(); }
    // What the window shows, for the cross-process tests' probe: {"screen", "overlay", "menu", "home",
    // "sidebarWidth", "sidebar", "cards", "offline", "trafficLights", "snackbars", "popup",
    // "dark", "route", "window", "active"}.
    kit::Json describe() const;
    QWidget* screen() const { return screen_; }
    zyn::ZynSnackbarHost* snackbarHost() const { return snackbars_; }
    // The window's screen for the probe's "screen" method: {"route", "title", "dialogs" (the
    // names of the open modal dialogs, oldest first), "hero" (the shown cover's URL or null),
    // "screen": {}} that later screens fill per page.
    kit::Json probeScreen() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void launch();
    void showScreen();
    // Follows the modal routes of the window's overlay (and tells the probe of each).
    void followDialogs();
    ShellServices services();

    EngineContext& context_;
    zyn::PlatformBrightness* brightness_;
    zyn::WindowTheme* theme_;
    zyn::ZynSnackbarHost* snackbars_;
    QWidget* root_;
    QPointer<QWidget> screen_;
    std::optional<ApplicationState> shown_;
    std::shared_ptr<InterfaceThemeViewModel> themeViewModel_;
    std::shared_ptr<QuillaneAppViewModel> appViewModel_;
    // The window's tutorial state: the first-run survey asks for the tutorial there; the
    // conductor of its coachmarks lives on the window's root.
    std::shared_ptr<InAppTutorialViewModel> tutorial_;
    QPointer<CoachmarkConductor> conductor_;
    std::optional<kit::Subscription> deepLinks_;
    // The backend's page for a new account, followed by the survey before the signed-in home
    // followed its initial path: that home takes it instead (once).
    std::optional<QString> pendingRedirect_;
    std::unique_ptr<kit::router::Router> router_;
    std::vector<std::shared_ptr<kit::router::RouteObserver>> observers_;
    // The open modal dialogs: their route's content and name.
    std::vector<std::pair<const QWidget*, QString>> dialogs_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
