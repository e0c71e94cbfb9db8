/*
 * Builds the rows of the sidebar menu for one of three modes: the spaces and teams, the regular
 * entries, or both with a divider between them. Labels, switch states and addresses are read once,
 * while the list is built, so a later change in the model shows only after resolving again. The
 * rows carry their own copies of the callbacks and do not depend on the actions object afterwards.
 */
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_items.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/ownership/document_owner_selection_utils.h"
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover_view_model.h"

namespace quillane {

std::vector<SidebarMenuItem> resolveSidebarMenuItems(SidebarMenuPopoverMode mode, const SidebarMenuPopoverViewModel& model,
                                                     const SidebarMenuActions& actions) {
    const AppLocalizations& t = AppLocalizations::current();
    std::vector<SidebarMenuItem> items;
    auto entry = [](SidebarMenuItem::Leading leading, QString label, std::function<void()> onTap) {
        SidebarMenuItem item;
        item.leading = leading;
        item.label = std::move(label);
        item.onTap = std::move(onTap);
        return item;
    };
    // Written as "not the other mode" so that merged passes both this test and the one further
    // down.
    if (mode != SidebarMenuPopoverMode::regularItems) {
        const QString personal = QString::fromLatin1(kPersonalSpaceId);
        // Without teams there is no personal row, and the section holds just the entry for a new
        // team. The row has no tap action; it carries only the id of the space to toggle.
        if (!model.currentUserTeams().empty()) {
            auto row = entry(SidebarMenuItem::Leading::person, t.personalSpace(), {});
            row.toggleSpaceId = personal;
            // A space whose state is not known is shown as switched off.
            row.enabled = model.isSpaceActive(personal).value_or(false);
            items.push_back(std::move(row));
        }
        for (const auto& team : model.currentUserTeams()) {
            // Copied so that the tap, which comes after this function has returned, does not reach
            // into the caller's actions.
            auto push = actions.push;
            const QString path = QLatin1Char('/') + Paths::team(team.id);
            auto row = entry(SidebarMenuItem::Leading::team, team.name, [push, path] {
                if (push) push(path);
            });
            row.toggleSpaceId = team.id;
            row.avatarUrl = model.teamAvatarUrl(team.id);
            row.enabled = model.isSpaceActive(team.id).value_or(false);
            row.showNavigationIndicator = true;
            items.push_back(std::move(row));
        }
        items.push_back(entry(SidebarMenuItem::Leading::add, t.settingsMenuNewTeamLabel(), actions.createTeam));
    }
    if (mode != SidebarMenuPopoverMode::teamItems) {
        auto push = actions.push;
        auto open = actions.openUrl;
        // Returns a tap callback and navigates only when that is called. With no push given, the
        // tap does nothing.
        auto go = [push](QString path) {
            return [push, path] {
                if (push) push(path);
            };
        };
        // The same for web addresses: the address is fixed now and opened on the tap.
        auto visit = [open](QString url) {
            return [open, url] {
                if (open) open(url);
            };
        };
        // Needed only when the team section stands above; with regular items alone the list would
        // begin with a divider.
        if (mode == SidebarMenuPopoverMode::merged) items.push_back(SidebarMenuItem::divider());
        items.push_back(entry(SidebarMenuItem::Leading::settings, t.helpMenuSettingsLabel(), go(QStringLiteral("/settings/profile"))));
        items.push_back(entry(SidebarMenuItem::Leading::integrations, t.helpMenuIntegrationsLabel(), go(QStringLiteral("/settings/integrations"))));
        items.push_back(SidebarMenuItem::divider());
        // Handed over without a wrapper, unlike the rows made by go and visit: an empty callback
        // leaves the row's onTap empty.
        items.push_back(entry(SidebarMenuItem::Leading::info, t.helpMenuHelpCenterLabel(), actions.openHelpCenter));
        items.push_back(entry(SidebarMenuItem::Leading::megaphone, t.helpMenuReportIssueLabel(), actions.openReportIssue));
        items.push_back(SidebarMenuItem::divider());
        items.push_back(entry(SidebarMenuItem::Leading::phone, t.getMobileApp(), visit(actions.downloadPageUrl)));
        items.push_back(entry(SidebarMenuItem::Leading::bolt, t.seeWhatsNew(), visit(actions.productNewsUrl)));
        // The divider belongs to the debug entry and is added with it, so the list does not end in
        // a divider when the entry is hidden.
        if (model.showDebugMenuItems()) {
            items.push_back(SidebarMenuItem::divider());
            items.push_back(entry(SidebarMenuItem::Leading::bolt, QStringLiteral("Debug"), go(QStringLiteral("/debug"))));
        }
    }
    return items;
}

}  // namespace quillane
