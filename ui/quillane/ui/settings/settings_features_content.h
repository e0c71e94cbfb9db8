#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/ui/settings/features_view_model.h"

#include <QString>
#include <QWidget>

class QLabel;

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
// model whenever it changes, and the whole tab is made again on a theme change. Where the desktop
// lets no app register global keys, a section tells the command to bind to one instead.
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
    // Where the desktop lets no app register the quick command's global key: the section that
    // tells the command to bind to a key in the desktop's own keyboard settings.
    void showQuickCommandCommand(const QString& command);
    QLabel* quickCommandCommand() const { return quickCommandCommand_; }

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
    QString command_;
    QLabel* quickCommandCommand_ = nullptr;
    QWidget* column_ = nullptr;
    bool staffShown_ = false;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

// The command that opens the quick command from a key the user binds in the desktop's settings:
// `program` (the running executable) handed the quick-create link of the quick command dialog
// ("quillane://quick-create?mode=task", which a running window takes over), named by its bare name when
// the command search path finds that same program as `onPath`, else by its path, quoted for a
// shell where it needs to be.
QString quickCreateCommand(const QString& program, const QString& onPath);

}  // namespace quillane
