/*
 * Turns the account's appearance setting into an interface theme and notifies listeners only when
 * the appearance differs from the last one received. initialize() opens the stream made by the
 * stored factory, which fromContainer() can supply, and passes each new appearance through
 * themeOf().
 */
#include "ui/quillane/ui/interface_theme/interface_theme_view_model.h"

#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/di/di_container.h"

namespace quillane {

InterfaceThemeViewModel::WatchSettings InterfaceThemeViewModel::fromContainer(DIContainer& container) {
    auto watch = container.get<WatchAccountSettingsUseCase>();
    return [watch] { return watch->call(); };
}

zyn::InterfaceTheme InterfaceThemeViewModel::themeOf(const std::optional<Appearance>& appearance) {
    if (!appearance) return zyn::InterfaceTheme::systemPreference;
    switch (*appearance) {
    case Appearance::light: return zyn::InterfaceTheme::light;
    case Appearance::dark: return zyn::InterfaceTheme::dark;
    case Appearance::blackout: return zyn::InterfaceTheme::blackout;
    case Appearance::systemPreference: break;
    }
    return zyn::InterfaceTheme::systemPreference;
}

void InterfaceThemeViewModel::initialize() {
    subscription_.cancel();
    // Forgetting the last appearance lets the first value after a repeated initialize() notify
    // even if it equals the earlier one.
    last_.reset();
    subscription_ = watchSettings_().listen([this](const std::optional<AccountSettings>& settings) {
        const std::optional<Appearance> appearance = settings ? std::optional<Appearance>(settings->appearance) : std::nullopt;
        // The outer optional tells whether a value has come, the inner whether settings existed,
        // so a first nullopt still passes and gives systemPreference.
        if (last_ && *last_ == appearance) return;
        last_ = appearance;
        interfaceTheme_ = themeOf(appearance);
        notifyListeners();
    });
}

void InterfaceThemeViewModel::dispose() {
    subscription_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
