#pragma once

#include <memory>

namespace quillane {
class DIContainer;
class FeaturesViewModel;
class IntegrationsViewModel;

// The settings' features tab state over this engine's account settings, talk languages and
// sounds; staff by the "QUILLANE_STAFF_EMAIL_DOMAIN" setting.
std::shared_ptr<FeaturesViewModel> makeFeaturesViewModel(DIContainer& c);
// The integrations tab's list over this engine's stored catalogue.
std::shared_ptr<IntegrationsViewModel> makeIntegrationsViewModel(DIContainer& c);

}  // namespace quillane
