#pragma once

// The interface theme the account's appearance setting asks for.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/account/account_settings.h"
#include "ui/quillane/utils/change_notifier.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <optional>

namespace quillane {

class DIContainer;

class InterfaceThemeViewModel final : public DisposeAwareChangeNotifier {
public:
    using WatchSettings = std::function<kit::Stream<std::optional<AccountSettings>>()>;
    explicit InterfaceThemeViewModel(WatchSettings watchSettings) : watchSettings_(std::move(watchSettings)) {}
    static WatchSettings fromContainer(DIContainer& container);

    // Follows the settings' appearance (absent settings: the system's preference), changes only.
    void initialize();
    // None until the first settings arrive.
    const std::optional<zyn::InterfaceTheme>& interfaceTheme() const { return interfaceTheme_; }
    void dispose() override;

    static zyn::InterfaceTheme themeOf(const std::optional<Appearance>& appearance);

private:
    WatchSettings watchSettings_;
    std::optional<zyn::InterfaceTheme> interfaceTheme_;
    std::optional<std::optional<Appearance>> last_;
    kit::Subscription subscription_;
};

}  // namespace quillane
