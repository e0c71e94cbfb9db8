/*
 * Builds the signed-out window menu and ties it to a page. An installer object, a child of the
 * page, waits for a show event, finds the window around the page, hands it the menu and keeps a
 * reference for the F10 popup. The menu is shared and may be held longer than the page lives, so
 * the close and page-shown callbacks test a guarded pointer first.
 */
#include "ui/quillane/ui/onboarding/signed_out_menu.h"

#include "kit/async/detached.h"
#include "ui/panecraft/menu.h"
#include "ui/panecraft/window_manager.h"
#include "ui/panecraft/window_widget.h"
#include "ui/quillane/l10n/app_localizations.h"

#include <QEvent>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace quillane {

// The items come from a function given to Menu::create, so the labels and the pageShown answer are
// read at each build. That function copies the actions but keeps a bare pointer to the engine,
// which must outlive the menu.
std::shared_ptr<panecraft::client::Menu> makeSignedOutMenu(kit::EngineInstance& engine, SignedOutMenuActions actions) {
    using panecraft::client::MenuItem;
    using panecraft::client::MenuItemRole;
    kit::EngineInstance* owner = &engine;
    return panecraft::client::Menu::create(engine, [owner, actions] {
        // An unset pageShown counts as shown; only a false answer empties the menu.
        if (actions.pageShown && !actions.pageShown()) return std::vector<MenuItem>{};
        const auto& l = AppLocalizations::current();
        std::vector<MenuItem> app{
            MenuItem::withRole(MenuItemRole::about, l.appMenuAboutQuillane()),
            MenuItem::item(l.appMenuCheckForUpdates(), actions.checkForUpdates),
            MenuItem::separatorItem(),
            MenuItem::withRole(MenuItemRole::hide),
            MenuItem::withRole(MenuItemRole::hideOtherApplications),
            MenuItem::withRole(MenuItemRole::showAll),
            MenuItem::separatorItem(),
            MenuItem::withRole(MenuItemRole::quitApplication),
        };
        std::vector<MenuItem> file{MenuItem::item(l.appMenuCloseWindow(), actions.requestClose, panecraft::client::cmdOrCtrl + QStringLiteral("w"))};
        std::vector<MenuItem> window{MenuItem::withRole(MenuItemRole::minimizeWindow), MenuItem::withRole(MenuItemRole::zoomWindow)};
        return std::vector<MenuItem>{
            MenuItem::children(*owner, l.appMenuApp(), std::move(app)),
            MenuItem::children(*owner, l.appMenuFile(), std::move(file)),
            MenuItem::children(*owner, l.appMenuWindow(), std::move(window), panecraft::client::MenuRole::window),
        };
    });
}

namespace {

// Watches the page for its first show in a window, then sets the menu there.
class MenuInstaller final : public QObject {
public:
    MenuInstaller(QWidget* page, kit::EngineInstance& engine, std::function<void()> checkForUpdates)
        : QObject(page), page_(page), engine_(engine), checkForUpdates_(std::move(checkForUpdates)) {
        // This object is the page's child and is deleted with it, which is why page_ can be a
        // plain pointer here. The engine reference must stay valid for as long as the page.
        page->installEventFilter(this);
        // GNOME's menu key, as on the signed-in page: the menu pops up at the window's top-left
        // corner (the desktop shows no menu bar of its own).
        auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), page);
        menuKey->setContext(Qt::WindowShortcut);
        connect(menuKey, &QShortcut::activated, this, [this] { showPopup(); });
    }

protected:
    // Once menu_ is set, later shows install nothing. Returning false lets the page still receive
    // the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == page_ && event->type() == QEvent::Show && !menu_) install();
        return false;
    }

private:
    void install() {
        panecraft::client::WindowState* state = panecraft::client::WindowState::maybeOf(page_);
        // With no window state around the page, menu_ stays null and the next show tries again.
        if (!state) return;
        const QPointer<QWidget> page(page_);
        SignedOutMenuActions actions;
        actions.checkForUpdates = checkForUpdates_;
        // The window is looked up when Close is chosen, so the request goes to the one that holds
        // the page at that moment.
        actions.requestClose = [page] {
            if (!page) return;
            if (panecraft::client::WindowState* shown = panecraft::client::WindowState::maybeOf(page))
                kit::startDetached(shown->windowCloseRequested());
        };
        actions.pageShown = [page] { return !page.isNull(); };
        menu_ = makeSignedOutMenu(engine_, std::move(actions));
        kit::startDetached(state->window().setWindowMenu(menu_));
    }

    void showPopup() {
        panecraft::client::WindowState* state = panecraft::client::WindowState::maybeOf(page_);
        // F10 does nothing until a show has installed the menu.
        if (!state || !menu_) return;
        kit::startDetached(state->window().showPopupMenu(menu_, QPointF(0, 0)));
    }

    QWidget* page_;
    kit::EngineInstance& engine_;
    std::function<void()> checkForUpdates_;
    std::shared_ptr<panecraft::client::Menu> menu_;
};

}  // namespace

// The page owns the installer as its QObject parent, so no pointer is kept. Call this once per
// page and before showing it: a page already visible gets its menu only at its next show, and a
// second call would add another F10 shortcut, which Qt treats as ambiguous.
void installSignedOutMenu(QWidget* page, kit::EngineInstance& engine, std::function<void()> checkForUpdates) {
    new MenuInstaller(page, engine, std::move(checkForUpdates));
}

}  // namespace quillane
