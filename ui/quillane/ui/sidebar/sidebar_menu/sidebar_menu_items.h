#pragma once

// The rows of the sidebar's spaces menu by mode, without widgets: the spaces with their
// switches, "New team", and the general entries (the staff-only "Debug" last).

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

class SidebarMenuPopoverViewModel;

enum class SidebarMenuPopoverMode { merged, teamItems, regularItems };

struct SidebarMenuItem {
    enum class Leading { none, person, team, add, settings, integrations, info, megaphone, phone, bolt };
    Leading leading = Leading::none;
    QString label;
    // The space whose switch the row shows at its end.
    std::optional<QString> toggleSpaceId;
    std::optional<QString> avatarUrl;
    bool enabled = true;
    bool showNavigationIndicator = false;
    bool isDivider = false;
    bool closesPopover = true;
    std::function<void()> onTap;

    static SidebarMenuItem divider() {
        SidebarMenuItem item;
        item.isDivider = true;
        item.enabled = false;
        item.closesPopover = false;
        return item;
    }
};

// Where the entries lead.
struct SidebarMenuActions {
    std::function<void(const QString& path)> push;
    std::function<void(const QString& url)> openUrl;
    std::function<void()> createTeam;
    std::function<void()> openHelpCenter;
    std::function<void()> openReportIssue;
    QString downloadPageUrl;
    QString productNewsUrl;
};

std::vector<SidebarMenuItem> resolveSidebarMenuItems(SidebarMenuPopoverMode mode, const SidebarMenuPopoverViewModel& model,
                                                     const SidebarMenuActions& actions);

}  // namespace quillane
