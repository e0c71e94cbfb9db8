#pragma once

#include <memory>

class QWidget;

namespace kit::router {
class Router;
}

namespace quillane {
class DIContainer;
class InAppTutorialViewModel;
class FeaturesViewModel;
class IntegrationsViewModel;
class IntegrationDetailViewModel;

// The settings' features tab state over this engine's account settings, talk languages and
// sounds; staff by the "QUILLANE_STAFF_EMAIL_DOMAIN" setting.
std::shared_ptr<FeaturesViewModel> makeFeaturesViewModel(DIContainer& c);
// The integrations tab's list over this engine's stored catalogue.
std::shared_ptr<IntegrationsViewModel> makeIntegrationsViewModel(DIContainer& c);
// One integration's page state over the stored row, the account's appearance and the requests to
// the addresses the integration's document names.
std::shared_ptr<IntegrationDetailViewModel> makeIntegrationDetailViewModel(DIContainer& c);

// The debug page over this engine's debug log and job queue: "Copy" to the clipboard, the log
// folder opened in the file manager.
QWidget* makeDebugPage(DIContainer& c, QWidget* parent);

// The staff's feature-flag list over this engine's stored flags, its state living as long as it.
QWidget* makeFeatureFlagsList(DIContainer& c, QWidget* parent);

// The staff's notification panel over this engine's notifications and its burst counter.
QWidget* makeNotificationsTestCenter(DIContainer& c, QWidget* parent);
// The staff's permission panel: the system-audio and microphone rows over this engine's
// services, each taken from the container on its row's first use.
QWidget* makePermissionsTestCenter(DIContainer& c, QWidget* parent);

// The staff's tools in the features tab: the feature-flag list; while the "inAppTutorial" flag
// is on, "start in-app tutorial", which closes every page above the first and starts the
// window's tutorial again; the permission panel and the notification panel.
QWidget* makeStaffTools(DIContainer& c, kit::router::Router* router, std::weak_ptr<InAppTutorialViewModel> tutorial, QWidget* parent);

}  // namespace quillane
