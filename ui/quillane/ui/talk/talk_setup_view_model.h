#pragma once

// What stands before a dictation or a meeting recording: the short tutorial, shown until the
// user has dismissed it once, and the permissions the mode needs (the microphone; for meetings
// also the system's audio), each counted as done only when the user confirms it with the
// set-up's button once it is granted.

#include "kit/async/subscription.h"
#include "ui/zyn_permissions/permissions.h"
#include "ui/zyn_utils/change_notifier.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quillane {
class AddDoNotShowAgainDialogUseCase;
class CheckMicrophonePermissionUseCase;
class CheckSystemAudioPermissionUseCase;
class GetDoNotShowAgainDialogsUseCase;
class OpenMicrophoneAppSettingsUseCase;
class OpenSystemAudioAppSettingsUseCase;
class RequestMicrophonePermissionUseCase;
class RequestSystemAudioPermissionUseCase;
class TrackEventUseCase;
class WatchSystemAudioPermissionUseCase;
}  // namespace quillane

namespace quillane::talk {

class TalkBreadcrumbLogger;

enum class TalkMode { talk, meeting };
enum class TalkSetupPermission { microphone, systemAudio };
enum class TalkDisplayMode { setup, feature };

class TalkSetupViewModel : public zyn::DisposeAwareChangeNotifier {
public:
    struct Collaborators {
        std::shared_ptr<TalkBreadcrumbLogger> breadcrumbs;
        std::shared_ptr<TrackEventUseCase> trackEvent;
        std::shared_ptr<CheckMicrophonePermissionUseCase> checkMicrophone;
        std::shared_ptr<RequestMicrophonePermissionUseCase> requestMicrophone;
        std::shared_ptr<OpenMicrophoneAppSettingsUseCase> openMicrophoneSettings;
        std::shared_ptr<CheckSystemAudioPermissionUseCase> checkSystemAudio;
        std::shared_ptr<RequestSystemAudioPermissionUseCase> requestSystemAudio;
        std::shared_ptr<OpenSystemAudioAppSettingsUseCase> openSystemAudioSettings;
        std::shared_ptr<WatchSystemAudioPermissionUseCase> watchSystemAudio;
        std::shared_ptr<GetDoNotShowAgainDialogsUseCase> getDoNotShowAgainDialogs;
        std::shared_ptr<AddDoNotShowAgainDialogUseCase> addDoNotShowAgainDialog;
    };

    explicit TalkSetupViewModel(Collaborators collaborators);
    ~TalkSetupViewModel() override;

    // Once per container. Reads the tutorial's choice (a failed read shows it), then checks the
    // mode's permissions in their order.
    QCoro::Task<> initialize(TalkMode mode);

    TalkDisplayMode displayMode() const;
    std::vector<TalkSetupPermission> missingPermissions() const;
    bool showTutorial() const { return showTutorial_; }
    const std::vector<TalkSetupPermission>& necessaryPermissions() const { return necessary_; }
    const std::vector<TalkSetupPermission>& grantedPermissions() const { return granted_; }
    int initiallyMissingPermissionsCount() const { return initiallyMissing_; }
    std::optional<zyn::MicrophonePermissionStatus> microphonePermissionStatus() const { return microphone_; }
    std::optional<zyn::SystemAudioPermissionStatus> systemAudioPermissionStatus() const { return systemAudio_; }
    bool isWatchingSystemAudio() const { return watch_.isActive(); }

    // Hides the tutorial now and for every later dialog.
    QCoro::Task<> dismissTutorial();
    QCoro::Task<> requestMicrophonePermission();
    void openMicrophoneSettings();
    QCoro::Task<> requestSystemAudioPermission();
    // Opens the settings page, then follows the permission until it is granted there.
    void openSystemAudioSettings();
    // Confirms the first missing permission once it is granted; StateError "No element" when
    // none is missing.
    void validatePermission();

    void dispose() override;

private:
    bool isMissing(TalkSetupPermission permission) const;
    void grant(TalkSetupPermission permission);

    Collaborators c_;
    bool showTutorial_ = true;
    std::vector<TalkSetupPermission> necessary_;
    std::vector<TalkSetupPermission> granted_;
    int initiallyMissing_ = 0;
    std::optional<zyn::MicrophonePermissionStatus> microphone_;
    std::optional<zyn::SystemAudioPermissionStatus> systemAudio_;
    kit::Subscription watch_;
    // Resumptions after the view model has gone touch nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What the set-up screen shows for its first missing permission.
struct TalkPermissionButton {
    enum class Look { highContrast, bright };
    bool usesIcon = true;  // the permission's icon (microphone or sound), else `emoji`
    QString emoji;          // "❌" or "✅"
    QString label;
    Look look = Look::highContrast;
    bool enabled = true;  // until granted
    // Pressing asks the system (from canAsk), else opens the permission's settings page.
    bool requests = true;
    friend bool operator==(const TalkPermissionButton&, const TalkPermissionButton&) = default;
};
TalkPermissionButton talkPermissionButton(TalkSetupPermission permission, const TalkSetupViewModel& vm);
// "<current> of <total>" while more than one permission was missing at first, else "".
QString talkSetupStepCounter(const TalkSetupViewModel& vm);
// "Done" with one permission left, else "Continue".
QString talkSetupContinueLabel(const TalkSetupViewModel& vm);
// Whether the shown permission's status is granted.
bool talkSetupContinueEnabled(const TalkSetupViewModel& vm);

}  // namespace quillane::talk
