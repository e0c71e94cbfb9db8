#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/ui/settings/settings_view_model.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

#include <functional>
#include <memory>

namespace zyn {
class ZynTabBar;
class ZynTabBarController;
class ZynButton;
}  // namespace zyn

namespace quillane {

// The settings tabs in display order.
enum class SettingsTab { profile, features, integrations };
// The tab's title ("Profile", "Features", "Integrations").
QString settingsTabTitle(SettingsTab tab);
// The tab a route's page kind opens; profile for any other kind.
SettingsTab settingsTabOfPageKind(const QString& kind);

// The page where a signed-in person changes their settings: the toolbar with "Sign out", the
// title, the three tabs and the selected tab's content. Clicking a tab changes only the shown
// content, never the route.
class SettingsPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<SettingsViewModel> model;
        // The content of a tab, built each time the tab is selected, in the page (so it reads the
        // page's theme as it builds); none: an empty area.
        std::function<QWidget*(SettingsTab tab, QWidget* parent)> makeTabContent;
    };
    SettingsPage(SettingsTab tab, Services services, QWidget* parent = nullptr);
    ~SettingsPage() override;

    // A route that keeps this page but names another tab selects it.
    void setTab(SettingsTab tab);
    SettingsTab shownTab() const;
    zyn::ZynTabBar* tabBar() const { return tabBar_; }
    zyn::ZynButton* signOutButton() const { return signOut_; }
    QWidget* tabContent() const { return content_; }

private:
    void showSelectedTab();

    Services services_;
    std::unique_ptr<zyn::ZynTabBarController> controller_;
    kit::Subscription listener_;
    zyn::ZynTabBar* tabBar_ = nullptr;
    zyn::ZynButton* signOut_ = nullptr;
    QPointer<QWidget> content_;
    // The scrolled column under the toolbar: the title, the tabs and the content.
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
};

// The sign-out confirmation over `context`: "Sign out" answers logout; "Cancel", the barrier
// and Escape answer cancel.
QCoro::Task<LogoutConfirmationResult> showLogoutConfirmationModal(QWidget* context);

}  // namespace quillane
