#pragma once

// What the signed-in area of a main window reaches beyond its own views: the window's router,
// the engine's menus, observers and lifecycle, and the makers of its view models.

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kit {
class AppLifecycle;
class EngineInstance;
}  // namespace kit
namespace kit::router {
class Router;
struct Page;
}

class QWidget;

namespace quillane {

class AuthenticatedViewModel;
class CoverImageViewModel;
class HomePageRouteObserver;
class HomePageViewModel;

struct ShellServices {
    kit::router::Router* router = nullptr;
    // The engine whose menus the window shows (none: no menu bar).
    kit::EngineInstance* engine = nullptr;
    HomePageRouteObserver* routeObserver = nullptr;
    kit::AppLifecycle* lifecycle = nullptr;
    std::function<std::shared_ptr<AuthenticatedViewModel>()> makeAuthenticatedViewModel;
    std::function<std::shared_ptr<HomePageViewModel>()> makeHomePageViewModel;
    // The cover picture behind the home cards (none: the home shows no cover).
    std::function<std::shared_ptr<CoverImageViewModel>()> makeCoverImageViewModel;
    // The sidebar's column for the home page's pane (none: the pane stays empty).
    std::function<QWidget*(QWidget* parent)> makeSidebarPage;
    // The view of a route's page in its card (none, or null from it: the page's least form).
    std::function<QWidget*(const kit::router::Page& page, QWidget* parent)> makeRoutePage;
    // Starts what the home page keeps running while it lives (the reminders' scheduler); what it
    // returns goes with the home page.
    std::function<std::shared_ptr<void>()> startHomeServices;
    // An error-reporting breadcrumb with a message only.
    std::function<void(const QString& message)> breadcrumb;
    // Brings the window to the front.
    std::function<void()> activateWindow;
    // Opens an outside address (the help centre).
    std::function<void(const QUrl& url)> openUrl;
    // Records an analytics event by name without waiting.
    std::function<void(const QString& name)> track;
    // Opens the quick command dialog in the window of `context` (Ctrl+K, the sidebar's button);
    // none: neither is offered.
    std::function<void(QWidget* context, bool openedUsingShortcut)> openQuickCommand;
    // While the in-app tutorial runs, the initial path is not followed.
    std::function<bool()> tutorialRunning;
    // The page the backend named for a new account, when its survey followed it already: the
    // initial path gives way to it (none: the initial path holds).
    std::function<std::optional<QString>()> takeRedirect;
};

}  // namespace quillane
