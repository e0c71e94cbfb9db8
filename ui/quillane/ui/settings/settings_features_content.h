#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/ui/settings/features_view_model.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace zyn {
class FormInputDropdown;
class ZynToggleButton;
}  // namespace zyn

namespace quillane {

// The features tab: the theme chosen from a dropdown, the recently-viewed-lists and sound
// toggles, the talk language and the talk-recording toggle, then (for staff only) the developer
// tools the caller makes. Only the toggles and dropdowns take clicks; the controls follow the
// model whenever it changes, and the whole tab is made again on a theme change.
class SettingsFeaturesContent final : public QWidget {
    Q_OBJECT
public:
    // The developer tools' block, made while the person is staff; none: no block.
    using MakeStaffTools = std::function<QWidget*(QWidget* parent)>;
    explicit SettingsFeaturesContent(std::shared_ptr<FeaturesViewModel> model, MakeStaffTools makeStaffTools = {},
                                     QWidget* parent = nullptr);
    ~SettingsFeaturesContent() override;

    zyn::FormInputDropdown* themeDropdown() const { return theme_; }
    zyn::FormInputDropdown* languageDropdown() const { return language_; }
    zyn::ZynToggleButton* lastViewedToggle() const { return lastViewed_; }
    zyn::ZynToggleButton* soundToggle() const { return sound_; }
    zyn::ZynToggleButton* talkRecordingToggle() const { return recording_; }
    QWidget* staffTools() const { return staff_; }

private:
    void build();
    void clear();
    void showModel();

    std::shared_ptr<FeaturesViewModel> model_;
    MakeStaffTools makeStaffTools_;
    zyn::FormInputDropdown* theme_ = nullptr;
    zyn::FormInputDropdown* language_ = nullptr;
    zyn::ZynToggleButton* lastViewed_ = nullptr;
    zyn::ZynToggleButton* sound_ = nullptr;
    zyn::ZynToggleButton* recording_ = nullptr;
    QWidget* staff_ = nullptr;
    QWidget* column_ = nullptr;
    bool staffShown_ = false;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

}  // namespace quillane
