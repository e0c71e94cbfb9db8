/*
 * Builds the menu bar in two steps. The first turns a snapshot of the page's state and callbacks
 * into plain entries, and the second turns those entries into the window shell's items, choosing
 * separator, role or ordinary item for each. An empty callback carries the disabled state all the
 * way through, so availability is decided while the model is built. Nothing here watches for
 * changes: a new state needs both steps run again.
 */
#include "ui/quillane/ui/authenticated/app_menu.h"

#include "ui/quillane/l10n/app_localizations.h"

namespace quillane {

using panecraft::client::Accelerator;
using panecraft::client::cmdOrCtrl;
using panecraft::client::MenuItem;
using panecraft::client::MenuItemRole;
using panecraft::client::MenuRole;

namespace {

// An empty action is allowed and makes the entry read as disabled through enabled(); the
// accelerator is kept either way.
AppMenuEntry item(QString title, std::function<void()> action, std::optional<Accelerator> accelerator = std::nullopt) {
    AppMenuEntry entry;
    entry.title = std::move(title);
    entry.action = std::move(action);
    entry.accelerator = std::move(accelerator);
    return entry;
}

AppMenuEntry separator() {
    AppMenuEntry entry;
    entry.separator = true;
    return entry;
}

// The title stays empty, which toMenuItems passes on as no title; a caller that wants its own
// wording sets it afterwards, as the About entry does.
AppMenuEntry role(MenuItemRole role) {
    AppMenuEntry entry;
    entry.role = role;
    return entry;
}

// Disabling works by dropping the action: with enabled false the result is an empty function,
// whatever was passed in.
std::function<void()> when(bool enabled, std::function<void()> action) { return enabled ? std::move(action) : std::function<void()>(); }

// An empty inputs.goTo must give an empty result here, since a lambda wrapped around it would
// count as an enabled action and throw when called. The callback and path are copied, so the entry
// can outlive the inputs.
std::function<void()> goTo(const AppMenuInputs& inputs, const char* path) {
    if (!inputs.goTo) return {};
    return [goTo = inputs.goTo, path = QString::fromLatin1(path)] { goTo(path); };
}

}  // namespace

std::vector<AppMenu> buildAppMenuModel(const AppMenuInputs& in) {
    const AppLocalizations& t = AppLocalizations::current();
    const Accelerator cmd = cmdOrCtrl;
    std::vector<AppMenu> menus;

    menus.push_back(AppMenu{t.appMenuApp(),
                            {[&] {
                                 AppMenuEntry about = role(MenuItemRole::about);
                                 about.title = t.appMenuAboutQuillane();
                                 return about;
                             }(),
                             item(t.appMenuCheckForUpdates(), in.checkForUpdates), separator(),
                             item(t.appMenuPreferences(), when(in.ok, goTo(in, "settings")), cmd + QStringLiteral(",")), separator(),
                             role(MenuItemRole::hide), role(MenuItemRole::hideOtherApplications), role(MenuItemRole::showAll), separator(),
                             role(MenuItemRole::quitApplication)},
                            std::nullopt});
    menus.push_back(AppMenu{t.appMenuFile(), {item(t.appMenuCloseWindow(), in.closeWindow, cmd + QStringLiteral("w"))}, std::nullopt});
    menus.push_back(AppMenu{t.appMenuEdit(), {}, std::nullopt});
    menus.push_back(AppMenu{t.appMenuView(),
                            {item(t.appMenuBack(), when(in.canGoBack, in.back), cmd + QStringLiteral("[")),
                             item(t.appMenuForward(), when(in.canGoForward, in.forward), cmd + QStringLiteral("]")), separator(),
                             item(t.inboxPageTitle(), when(in.ok, goTo(in, "inbox")), cmd + 1),
                             item(t.todayPageTitle(), when(in.ok, goTo(in, "today")), cmd + 2),
                             item(t.updatesPageTitle(), when(in.ok, goTo(in, "updates")), cmd + 3),
                             item(t.allTasksPageTitle(), when(in.ok, goTo(in, "all-tasks")), cmd + 4),
                             item(t.allListsPageHeaderText(), when(in.ok, goTo(in, "all-lists")), cmd + 5), separator()},
                            std::nullopt});
    menus.push_back(AppMenu{t.appMenuWindow(), {role(MenuItemRole::minimizeWindow), role(MenuItemRole::zoomWindow)}, MenuRole::window});
    // Dev goes in before Help, so Help is at index 5 without it and 6 with it; code that looks
    // menus up by position has to allow for that.
    if (in.isQuillaneEmployee) {
        Accelerator devKeys = cmd;
        devKeys.alt = true;
        devKeys.shift = true;
        menus.push_back(AppMenu{t.appMenuDev(),
                                {item(t.appMenuDevFeatureFlags(), in.openFeatureFlags, devKeys + QStringLiteral("f")),
                                 item(t.appMenuDevNotifications(), in.openNotifications, devKeys + QStringLiteral("n")),
                                 item(t.appMenuDevShowcase(), in.openShowcase)},
                                std::nullopt});
    }
    // Licenses is not wrapped in when(), so unlike the View pages it stays available while the
    // signed-in state is not ok.
    menus.push_back(AppMenu{t.appMenuHelp(),
                            {item(t.appMenuOpenHelpCenter(), in.openHelpCenter), item(t.helpMenuReportIssueLabel(), in.reportIssue),
                             item(t.licensesPageTitle(), goTo(in, "licenses"))},
                            std::nullopt});
    return menus;
}

// The order of the checks matters: a separator wins over a role, and a role wins over the action
// and accelerator, which are then ignored. Menu and entry order is kept, and a menu without
// entries still becomes a top-level item.
std::vector<MenuItem> toMenuItems(kit::EngineInstance& engine, const std::vector<AppMenu>& menus) {
    std::vector<MenuItem> top;
    for (const AppMenu& menu : menus) {
        std::vector<MenuItem> items;
        for (const AppMenuEntry& entry : menu.entries) {
            if (entry.separator) {
                items.push_back(MenuItem::separatorItem());
            } else if (entry.role) {
                items.push_back(MenuItem::withRole(*entry.role, entry.title.isEmpty() ? std::nullopt : std::optional<QString>(entry.title)));
            } else {
                items.push_back(MenuItem::item(entry.title, entry.action, entry.accelerator));
            }
        }
        top.push_back(MenuItem::children(engine, menu.title, std::move(items), menu.role));
    }
    return top;
}

}  // namespace quillane
