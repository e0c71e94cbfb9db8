#pragma once

// The main window's menu bar while the signed-in area is shown: App, File, Edit, View, Window,
// Dev (staff accounts only) and Help, as a model first (testable without a shell) and then as
// the window shell's menu items.

#include "ui/panecraft/menu.h"

#include <functional>
#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace quillane {

struct AppMenuInputs {
    bool ok = false;  // the signed-in state is ok: navigation and preferences enabled
    bool isQuillaneEmployee = false;
    bool canGoBack = false;
    bool canGoForward = false;
    // Actions; an item whose action is empty is shown disabled.
    std::function<void()> checkForUpdates;
    std::function<void(const QString& relativePath)> goTo;
    std::function<void()> closeWindow;
    std::function<void()> back;
    std::function<void()> forward;
    std::function<void()> openFeatureFlags;
    std::function<void()> openNotifications;
    std::function<void()> openShowcase;
    std::function<void()> openHelpCenter;
    std::function<void()> reportIssue;
};

struct AppMenuEntry {
    bool separator = false;
    QString title;
    std::optional<panecraft::client::MenuItemRole> role;
    std::optional<panecraft::client::Accelerator> accelerator;
    std::function<void()> action;  // empty: disabled
    bool enabled() const { return static_cast<bool>(action) || role.has_value(); }
};

struct AppMenu {
    QString title;
    std::vector<AppMenuEntry> entries;
    std::optional<panecraft::client::MenuRole> role;
};

std::vector<AppMenu> buildAppMenuModel(const AppMenuInputs& inputs);
std::vector<panecraft::client::MenuItem> toMenuItems(kit::EngineInstance& engine, const std::vector<AppMenu>& menus);

}  // namespace quillane
