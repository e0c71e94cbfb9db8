/*
 * Decides whether the set-up or the feature shows, keeping two separate facts per permission: the
 * last known system status, and whether it is in granted_. initialize() fills both from the system
 * checks. After that, requests and the settings watch update only the status, and
 * validatePermission() moves the first missing permission into granted_. The free functions at the
 * end derive the set-up screen's buttons and step counter from this state. Coroutines that write
 * members after an await test the alive token first.
 */
#include "ui/quillane/ui/talk/talk_setup_view_model.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/analytics/microphone_analytics_event.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/business_logic/microphone/microphone_use_cases.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/utils/held_call.h"

#include <algorithm>

namespace quillane::talk {

TalkSetupViewModel::TalkSetupViewModel(Collaborators collaborators) : c_(std::move(collaborators)) {}

TalkSetupViewModel::~TalkSetupViewModel() {
    // Expired before the cancel, so a handler or coroutine that still runs finds the token gone
    // and leaves the members alone.
    alive_.reset();
    watch_.cancel();
}

QCoro::Task<> TalkSetupViewModel::initialize(TalkMode mode) {
    const std::weak_ptr<bool> alive = alive_;
    // The use cases are held by this frame through each await.
    const auto getDialogs = c_.getDoNotShowAgainDialogs;
    DialogSet dialogs;
    try {
        auto reading = getDialogs->call();
        dialogs = co_await std::move(reading);
    } catch (...) {
        dialogs = {};  // the tutorial shows
    }
    if (alive.expired()) co_return;
    showTutorial_ = std::find(dialogs.begin(), dialogs.end(), DoNotShowAgainDialogType::talkTutorial) == dialogs.end();
    // The order matters: missingPermissions() keeps it, and its front is the permission that gets
    // confirmed next, so the microphone comes before system audio.
    necessary_ = {TalkSetupPermission::microphone};
    if (mode == TalkMode::meeting) necessary_.push_back(TalkSetupPermission::systemAudio);

    const auto checkMicrophone = c_.checkMicrophone;
    auto checkingMicrophone = checkMicrophone->call();
    const zyn::MicrophonePermissionStatus microphone = co_await std::move(checkingMicrophone);
    if (alive.expired()) co_return;
    microphone_ = microphone;
    // A permission the system has already granted counts as confirmed at once, so the user gets no
    // step for it.
    if (microphone == zyn::MicrophonePermissionStatus::granted) granted_.push_back(TalkSetupPermission::microphone);

    if (mode == TalkMode::meeting) {
        const auto checkSystemAudio = c_.checkSystemAudio;
        auto checkingSystemAudio = checkSystemAudio->call();
        const zyn::SystemAudioPermissionStatus systemAudio = co_await std::move(checkingSystemAudio);
        if (alive.expired()) co_return;
        systemAudio_ = systemAudio;
        if (systemAudio == zyn::SystemAudioPermissionStatus::granted) granted_.push_back(TalkSetupPermission::systemAudio);
    }
    // Taken once, after the checks, and left alone when permissions are confirmed later, so the
    // step counter keeps a fixed total.
    initiallyMissing_ = static_cast<int>(missingPermissions().size());
    notifyListeners();
}

bool TalkSetupViewModel::isMissing(TalkSetupPermission permission) const {
    return std::find(granted_.begin(), granted_.end(), permission) == granted_.end();
}

std::vector<TalkSetupPermission> TalkSetupViewModel::missingPermissions() const {
    std::vector<TalkSetupPermission> missing;
    for (const TalkSetupPermission permission : necessary_)
        if (isMissing(permission)) missing.push_back(permission);
    return missing;
}

TalkDisplayMode TalkSetupViewModel::displayMode() const {
    // This also reads as setup before and during initialize(): showTutorial_ starts true, and a
    // necessary permission counts as missing until its check has put it in granted_.
    return showTutorial_ || !missingPermissions().empty() ? TalkDisplayMode::setup : TalkDisplayMode::feature;
}

QCoro::Task<> TalkSetupViewModel::dismissTutorial() {
    // Hidden and announced before the choice is stored, so the screen does not wait for the write.
    // No member is touched after the await, so no alive test is needed.
    showTutorial_ = false;
    notifyListeners();
    const auto add = c_.addDoNotShowAgainDialog;
    auto adding = add->call(DoNotShowAgainDialogType::talkTutorial);
    co_await std::move(adding);
}

QCoro::Task<> TalkSetupViewModel::requestMicrophonePermission() {
    const std::weak_ptr<bool> alive = alive_;
    const auto request = c_.requestMicrophone;
    auto requesting = request->call();
    const zyn::MicrophonePermissionStatus status = co_await std::move(requesting);
    if (alive.expired()) co_return;
    // Only the status changes here. The microphone stays in missingPermissions() even when
    // granted, until validatePermission() confirms it.
    microphone_ = status;
    notifyListeners();
    const bool granted = status == zyn::MicrophonePermissionStatus::granted;
    // Logging and tracking are optional, and a null collaborator skips its step. Every status
    // other than granted is reported as false.
    if (c_.breadcrumbs) c_.breadcrumbs->microphonePermissionRequested(granted);
    if (c_.trackEvent) startHeld(c_.trackEvent, MicrophoneAnalyticsEvent::permissionRequested(granted));
}

void TalkSetupViewModel::openMicrophoneSettings() { startHeld(c_.openMicrophoneSettings); }

QCoro::Task<> TalkSetupViewModel::requestSystemAudioPermission() {
    const std::weak_ptr<bool> alive = alive_;
    const auto request = c_.requestSystemAudio;
    auto requesting = request->call();
    const zyn::SystemAudioPermissionStatus status = co_await std::move(requesting);
    if (alive.expired()) co_return;
    systemAudio_ = status;
    notifyListeners();
}

void TalkSetupViewModel::openSystemAudioSettings() {
    startHeld(c_.openSystemAudioSettings);
    // Ends the watch of an earlier press, so opening the settings repeatedly leaves a single watch
    // running.
    watch_.cancel();
    const std::weak_ptr<bool> alive = alive_;
    watch_ = c_.watchSystemAudio->call().listen(
        [this, alive](const zyn::SystemAudioPermissionStatus& status) {
            // Only a grant is acted on. Any other status leaves the shown one as it is and the
            // watch running.
            if (alive.expired() || isDisposed() || status != zyn::SystemAudioPermissionStatus::granted) return;
            systemAudio_ = status;
            notifyListeners();
            watch_.cancel();
        },
        [](std::exception_ptr) {
            // A failed check: the next one comes a second later.
        });
}

void TalkSetupViewModel::validatePermission() {
    const std::vector<TalkSetupPermission> missing = missingPermissions();
    if (missing.empty()) throw kit::StateError(QStringLiteral("No element"));
    // Only the front is considered, and nothing happens while its status is not granted. In a
    // meeting with both missing, the first successful call confirms the microphone and system
    // audio becomes the front; it needs a call of its own, even if its status is already granted.
    switch (missing.front()) {
    case TalkSetupPermission::microphone:
        if (microphone_ == zyn::MicrophonePermissionStatus::granted) grant(TalkSetupPermission::microphone);
        break;
    case TalkSetupPermission::systemAudio:
        if (systemAudio_ == zyn::SystemAudioPermissionStatus::granted) grant(TalkSetupPermission::systemAudio);
        break;
    }
}

void TalkSetupViewModel::grant(TalkSetupPermission permission) {
    // validatePermission() passes only a permission that is still missing, so this adds no
    // duplicate.
    granted_.push_back(permission);
    notifyListeners();
}

void TalkSetupViewModel::dispose() {
    watch_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

TalkPermissionButton talkPermissionButton(TalkSetupPermission permission, const TalkSetupViewModel& vm) {
    const AppLocalizations& l10n = AppLocalizations::current();
    const QString denied = QStringLiteral("❌");
    const QString granted = QStringLiteral("✅");
    using Look = TalkPermissionButton::Look;
    if (permission == TalkSetupPermission::microphone) {
        // A status that has not been read yet is treated as canAsk, so the button offers the
        // system request.
        switch (vm.microphonePermissionStatus().value_or(zyn::MicrophonePermissionStatus::canAsk)) {
        // The braces fill usesIcon, emoji, label, look, enabled and requests, in that order.
        case zyn::MicrophonePermissionStatus::canAsk: return {true, {}, l10n.talkMicrophoneAsk(), Look::highContrast, true, true};
        // The button stays enabled but no longer requests, so a press leads to the settings page.
        case zyn::MicrophonePermissionStatus::denied: return {false, denied, l10n.talkMicrophoneDenied(), Look::bright, true, false};
        case zyn::MicrophonePermissionStatus::restricted:
            return {false, denied, l10n.talkMicrophoneRestricted(), Look::bright, true, false};
        case zyn::MicrophonePermissionStatus::granted: return {false, granted, l10n.talkMicrophoneEnabled(), Look::bright, false, false};
        }
    }
    switch (vm.systemAudioPermissionStatus().value_or(zyn::SystemAudioPermissionStatus::canAsk)) {
    case zyn::SystemAudioPermissionStatus::canAsk: return {true, {}, l10n.talkSystemAudioAsk(), Look::highContrast, true, true};
    case zyn::SystemAudioPermissionStatus::denied: return {false, denied, l10n.talkSystemAudioDenied(), Look::bright, true, false};
    case zyn::SystemAudioPermissionStatus::granted: break;
    }
    return {false, granted, l10n.talkSystemAudioEnabled(), Look::bright, false, false};
}

QString talkSetupStepCounter(const TalkSetupViewModel& vm) {
    const int total = vm.initiallyMissingPermissionsCount();
    if (total <= 1) return QString();
    const int missing = static_cast<int>(vm.missingPermissions().size());
    // With a total of 2, two missing gives step 1 and one missing gives step 2. With none missing
    // the clamp holds it at 2 instead of 3. The early return above keeps the upper bound at 1 or
    // more, so the clamp's range is valid.
    const int current = std::clamp(total - missing, 0, total - 1) + 1;
    return AppLocalizations::current().generalStepCounter(QString::number(current), QString::number(total));
}

QString talkSetupContinueLabel(const TalkSetupViewModel& vm) {
    const AppLocalizations& l10n = AppLocalizations::current();
    // With none missing the label is the continue one, though talkSetupContinueEnabled() then
    // returns false.
    return vm.missingPermissions().size() == 1 ? l10n.generalDone() : l10n.continueLabel();
}

bool talkSetupContinueEnabled(const TalkSetupViewModel& vm) {
    const std::vector<TalkSetupPermission> missing = vm.missingPermissions();
    // The result is true exactly when validatePermission() would confirm something. Returning here
    // keeps front() off an empty vector and the button off the call that would throw.
    if (missing.empty()) return false;
    // A status not read yet is an empty optional, which never equals granted, so the button stays
    // disabled.
    if (missing.front() == TalkSetupPermission::microphone) return vm.microphonePermissionStatus() == zyn::MicrophonePermissionStatus::granted;
    return vm.systemAudioPermissionStatus() == zyn::SystemAudioPermissionStatus::granted;
}

}  // namespace quillane::talk
