#pragma once

// The talk dialog's view models. `TalkBaseViewModel` holds what a dictation and a meeting
// recording share: the capture state machine, the dictation language, the backend connection,
// the application's lifecycle, the language-change confirmation and the view's callbacks.
// `TalkViewModel` is the dictation: it carries out every state the machine enters (start the
// microphone and a session, pause, resume, replace the session for a new language, submit,
// cancel), publishes waveform snapshots and keeps the target the results go to.
//
// The outside world comes in as functions (the container wires the use cases), so the view
// model runs against any microphone and any source of settings, connection and languages.

#include "kit/async/debouncer.h"
#include "kit/async/stream.h"
#include "kit/async/stream_controller.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/account/account_settings.h"
#include "ui/quillane/business_logic/ai_voice/zyn_powers_models.h"
#include "ui/quillane/business_logic/settings/local_settings.h"
#include "ui/quillane/business_logic/talk/talk_messages.h"
#include "ui/quillane/ui/talk/talk_microphone_stream_delegate.h"
#include "ui/quillane/ui/talk/talk_state_machine.h"
#include "ui/quillane/ui/talk/talk_target_manager.h"
#include "ui/zyn_design/src/widgets/waveform/waveform_snapshot.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {
class ErrorReportingService;
}  // namespace quillane

namespace quillane::talk {

class TalkBreadcrumbLogger;
class TalkSession;

class TalkBaseViewModel : public zyn::DisposeAwareChangeNotifier {
public:
    struct Collaborators {
        std::shared_ptr<TalkBreadcrumbLogger> breadcrumbs;
        std::function<QCoro::Task<DialogSet>()> getDoNotShowAgainDialogs;
        std::function<QCoro::Task<>(DoNotShowAgainDialogType)> addDoNotShowAgainDialog;
        std::function<QCoro::Task<>(bool enable)> toggleWakelock;
        std::function<kit::Stream<std::optional<AccountSettings>>()> watchAccountSettings;
        // Saves the account's talk language.
        std::function<QCoro::Task<>(QString code)> changeTalkLanguage;
        // True while the backend connection is up (or not known to be down).
        std::function<kit::Stream<bool>()> watchConnection;
        std::function<kit::Stream<std::vector<ai_voice::SupportedLanguage>>()> watchAvailableLanguages;
    };
    using OnSuccess = std::function<void(const TalkTargetStub& stub)>;
    using OnCancelled = std::function<void()>;
    using OnStateChanged = std::function<void(const TalkState& state)>;

    explicit TalkBaseViewModel(Collaborators collaborators);
    ~TalkBaseViewModel() override;

    // Once (StateError "<callback> is already set" on a second call): wires the view, follows the
    // languages, the account settings and the connection, loads the confirmation setting and
    // starts the first session unless a connection event moved the machine already.
    virtual QCoro::Task<> initialize(bool fixedTarget, TalkTargetIdentifier initialTarget, OnCancelled onCancelled,
                                     OnSuccess onSuccess, OnStateChanged onStateChanged, QString systemLanguageCode);

    const TalkState& state() { return stateMachine().state(); }
    void pause(bool initiatedByUser = true);
    void resume(bool initiatedByUser = true);
    void submit() { stateMachine().requestSubmit(); }
    void startOver() { stateMachine().recoverFromError(); }
    void restartListening() { stateMachine().requestStartListening(); }
    void setTalkLanguageCode(const QString& code);
    void setAskForLanguageChangeConfirmation(bool doNotAskAgain);
    virtual void onAppBackgrounded();
    virtual void onAppForegrounded();

    virtual kit::Stream<zyn::WaveformSnapshot> waveformStream() = 0;
    virtual void onTargetSetByUser(const TalkTargetStub& stub) = 0;
    // While listening: no sound above the silence threshold yet ("Done" waits for it).
    virtual bool isWaitingForSound() const = 0;
    // Set for a moment after coming back from the no-connection error.
    virtual bool isBackFromError() const { return false; }
    // What the target row shows, and whether it may change.
    virtual TalkTargetStub targetStub() { return InboxTargetStub{}; }
    virtual bool isTargetFixed() { return true; }

    Appearance appearance() const { return appearance_; }
    const QString& talkLanguageCode() const { return talkLanguageCode_; }
    const QSet<QString>& availableLanguageCodes() const { return availableLanguageCodes_; }
    bool askForLanguageChangeConfirmation() const { return askForLanguageChangeConfirmation_; }
    bool pausedByAppLifecycle() const { return pausedByAppLifecycle_; }
    bool isOffline() const { return isOffline_; }
    const TalkState& previousState() const { return previousState_; }

    void dispose() override;

protected:
    TalkStateMachine& stateMachine();
    // The subclass's work for each move; it first calls baseStateListener.
    virtual void stateMachineListener(const TalkState& previous, const TalkState& next) = 0;
    void baseStateListener(const TalkState& previous, const TalkState& next);

    Collaborators base_;
    OnSuccess onSuccess_;
    OnCancelled onCancelled_;
    // Cleared by dispose, so a handler that resumes after it sees the view model gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

private:
    void onLanguages(const QSet<QString>& codes);
    void onAccountSettings(const std::optional<AccountSettings>& settings);
    void onConnectionState(bool connected);
    void toggleWakelock(bool enable);

    std::optional<TalkStateMachine> stateMachine_;
    OnStateChanged onStateChanged_;
    kit::Subscription accountSettings_;
    kit::Subscription connection_;
    kit::Subscription languages_;
    QString systemLanguageCode_;
    Appearance appearance_ = Appearance::systemPreference;
    QString talkLanguageCode_;
    QSet<QString> availableLanguageCodes_;
    bool askForLanguageChangeConfirmation_ = true;
    bool pausedByAppLifecycle_ = false;
    bool isOffline_ = false;
    std::optional<bool> lastConnected_;
    TalkState previousState_ = TalkState::initial();
};

class TalkViewModel final : public TalkBaseViewModel {
public:
    struct Microphone {
        std::function<QCoro::Task<kit::Stream<QByteArray>>()> start;
        TalkMicrophoneStreamDelegate::Microphone controls;
    };
    struct Dictation {
        std::shared_ptr<ErrorReportingService> errors;
        // A new session each time.
        std::function<std::shared_ptr<TalkSession>()> createSession;
        Microphone microphone;
        std::shared_ptr<GetDocumentUseCase> documents;
        std::shared_ptr<GetTaskByIdUseCase> tasks;
    };

    TalkViewModel(Collaborators collaborators, Dictation dictation);
    ~TalkViewModel() override;

    // Sets the target first (a task target must be fixed), then runs the base's initialisation.
    QCoro::Task<> initialize(bool fixedTarget, TalkTargetIdentifier initialTarget, OnCancelled onCancelled, OnSuccess onSuccess,
                             OnStateChanged onStateChanged, QString systemLanguageCode) override;

    // Starts with the empty snapshot; many listeners.
    kit::Stream<zyn::WaveformSnapshot> waveformStream() override;
    // StateError "User cannot change the target while submitting" while submitting.
    void onTargetSetByUser(const TalkTargetStub& stub) override;

    const TalkTargetIdentifier& currentTarget() { return targets().currentTarget(); }
    const TalkTargetStub& currentStub() { return targets().currentStub(); }
    TalkTargetStub targetStub() override { return currentStub(); }
    bool isTargetFixed() override { return targets().isFixed(); }
    bool isWaitingForSpeech() const { return isWaitingForSpeech_; }
    bool isWaitingForSound() const override { return isWaitingForSpeech_; }
    bool isBackFromError() const override { return isBackFromError_; }
    bool hasRunningStream() const;

    // What the running session tells.
    void onSessionError(std::exception_ptr error);
    void onSessionSuccess();
    // StateError "Server can only change the target while submitting" outside submitting.
    QCoro::Task<> onTargetSetByServer(TalkTargetIdentifier target);

    void dispose() override;

protected:
    void stateMachineListener(const TalkState& previous, const TalkState& next) override;

private:
    TalkTargetManager& targets();
    std::shared_ptr<TalkSession> newSession();
    // Holds the session through `keep` from submit until it reports.
    QCoro::Task<> startSession(const std::shared_ptr<TalkSession>& session, std::shared_ptr<std::shared_ptr<TalkSession>> keep);
    std::unique_ptr<TalkMicrophoneStreamDelegate> makeDelegate(std::shared_ptr<TalkSession> session);
    void onWaveformChunk(const QByteArray& chunk);
    void onMicStreamError(std::exception_ptr error);
    void report(std::exception_ptr error, const QString& step, const QString& what);

    // Cancels the running stream (its cancel does nothing once done) and lets go of it; false
    // when the view model went away meanwhile.
    QCoro::Task<bool> cancelStream();
    void dropStream();
    QCoro::Task<> handleStartingSession();
    QCoro::Task<> handlePauseOrResume(bool pausing);
    QCoro::Task<> handleRedefiningStream();
    QCoro::Task<> handleSubmitting();
    QCoro::Task<> handleCancelListening(std::optional<QString> message);
    bool isIn(TalkState::Kind kind) { return stateMachine().state().kind() == kind; }

    Dictation d_;
    bool isWaitingForSpeech_ = true;
    bool isBackFromError_ = false;
    kit::Debouncer backFromErrorDebouncer_;
    std::optional<kit::StreamController<zyn::WaveformSnapshot>> waveform_;
    std::optional<TalkTargetManager> targets_;
    // The running microphone recording, shared by every delegate of it.
    std::shared_ptr<kit::StreamController<QByteArray>> recording_;
    kit::Subscription microphone_;
    // Hears the recording's chunks while the dialog waits for the first loud one.
    kit::Subscription speech_;
    std::unique_ptr<TalkMicrophoneStreamDelegate> delegate_;
    // The session whose reports count: the one streaming or, after submit, the one finishing.
    // Reports of a replaced session are ignored.
    const TalkSession* activeSession_ = nullptr;
    // A submitted session keeps itself through this slot until it reports, also when the
    // dialog closes meanwhile (its results are still written).
    std::shared_ptr<std::shared_ptr<TalkSession>> finishing_;
};

}  // namespace quillane::talk
