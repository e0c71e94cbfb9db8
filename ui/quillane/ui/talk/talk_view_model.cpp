/*
 * Runs a dictation: it opens a voice session, feeds it microphone audio, submits it and turns the
 * outcome into state changes. The base view model follows languages, account settings and the
 * connection and owns the state machine; the derived one does the work of each state. Control goes
 * in a circle: an event moves the machine, stateMachineListener starts a detached handler, and the
 * handler's result moves the machine again. As handlers wait, the view model may be disposed or
 * the state may change, so they check alive_ and the current state before going on. Reports from a
 * session count only while it is the active one.
 */
#include "ui/quillane/ui/talk/talk_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_failures.h"
#include "ui/quillane/business_logic/talk/talk_session.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"
#include "ui/quillane/ui/talk/talk_microphone_stream_delegate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace quillane::talk {

using namespace std::chrono_literals;

namespace {

QString fallbackLanguageCode() { return englishTalkLanguage().code.value_or(QStringLiteral("en")); }

// These are the kinds cancelStreaming may leave from. Callers use this test before cancelling, so
// a kind listed here but not in the machine's table would make the cancel throw.
bool isListeningKind(TalkState::Kind kind) {
    using K = TalkState::Kind;
    return kind == K::listening || kind == K::listeningPausing || kind == K::listeningPaused || kind == K::listeningResuming;
}

// The local time zone's offset now, in whole minutes.
std::int64_t timeOffsetInMinutes() { return QDateTime::currentDateTime().offsetFromUtc() / 60; }

}  // namespace

// ---- TalkBaseViewModel ---------------------------------------------------------------------

TalkBaseViewModel::TalkBaseViewModel(Collaborators collaborators)
    : base_(std::move(collaborators)), talkLanguageCode_(fallbackLanguageCode()), availableLanguageCodes_{fallbackLanguageCode()} {}

TalkBaseViewModel::~TalkBaseViewModel() = default;

// The machine is made on first use, and its listener forwards to stateMachineListener of this
// object.
TalkStateMachine& TalkBaseViewModel::stateMachine() {
    if (!stateMachine_)
        stateMachine_.emplace([this](const TalkState& previous, const TalkState& next) { stateMachineListener(previous, next); });
    return *stateMachine_;
}

QCoro::Task<> TalkBaseViewModel::initialize(bool, TalkTargetIdentifier, OnCancelled onCancelled, OnSuccess onSuccess,
                                            OnStateChanged onStateChanged, QString systemLanguageCode) {
    // The callback slots also mark that this has run. Missing callbacks are replaced by empty
    // functions below, so a second call fails here even if the first one passed none.
    if (onSuccess_)
        throw kit::StateError(QStringLiteral("onSuccess is already set"));
    if (onCancelled_)
        throw kit::StateError(QStringLiteral("onCancelled is already set"));
    if (onStateChanged_)
        throw kit::StateError(QStringLiteral("onTalkStateChanged is already set"));
    onSuccess_ = onSuccess ? std::move(onSuccess) : OnSuccess([](const TalkTargetStub&) {});
    onCancelled_ = onCancelled ? std::move(onCancelled) : OnCancelled([] {});
    onStateChanged_ = onStateChanged ? std::move(onStateChanged) : OnStateChanged([](const TalkState&) {});
    systemLanguageCode_ = std::move(systemLanguageCode);

    // dispose resets alive_, which expires this pointer. The listeners and the code after the wait
    // test it before they touch the object.
    const std::weak_ptr<bool> alive = alive_;
    if (base_.watchAvailableLanguages) {
        const auto codes = kit::distinct(kit::map(base_.watchAvailableLanguages(), [](const std::vector<ai_voice::SupportedLanguage>& languages) {
            QSet<QString> out;
            for (const auto& language : languages) {
                // Languages without a code are left out of the set, as a choice is matched by
                // code.
                if (language.code)
                    out.insert(*language.code);
            }
            return out;
        }));
        languages_ = codes.listen([this, alive](const QSet<QString>& c) {
            if (!alive.expired())
                onLanguages(c);
        });
    }
    if (base_.watchAccountSettings) {
        accountSettings_ = base_.watchAccountSettings().listen([this, alive](const std::optional<AccountSettings>& settings) {
            if (!alive.expired())
                onAccountSettings(settings);
        });
    }
    if (base_.watchConnection) {
        connection_ = kit::distinct(base_.watchConnection()).listen([this, alive](bool connected) {
            if (!alive.expired())
                onConnectionState(connected);
        });
    }

    DialogSet dialogs;
    if (base_.getDoNotShowAgainDialogs) {
        try {
            auto loading = base_.getDoNotShowAgainDialogs();
            dialogs = co_await std::move(loading);
        } catch (...) {
            // A failed load does not stop the dictation from starting.
            dialogs = {};  // the confirmation is then asked
        }
    }
    if (alive.expired())
        co_return;
    // The list holds the dialogs not to be shown again, so finding the type there means not
    // asking.
    askForLanguageChangeConfirmation_ =
        std::find(dialogs.begin(), dialogs.end(), DoNotShowAgainDialogType::talkLanguageChangeConfirmation) == dialogs.end();

    // The connection listener may have run during the wait above and moved the machine to the
    // no-connection error. Starting from there would throw, so the session is requested only if
    // nothing has moved yet.
    if (stateMachine().state().kind() == TalkState::Kind::initial)
        stateMachine().requestStartListening();
}

void TalkBaseViewModel::onLanguages(const QSet<QString>& codes) {
    availableLanguageCodes_ = codes;
    // A chosen code missing from the new set gives way to the fallback, which is used even if the
    // set lacks it too. With "de" chosen and only "fr" available, the result is the fallback code.
    const QString effective = codes.contains(talkLanguageCode_) ? talkLanguageCode_ : fallbackLanguageCode();
    if (effective != talkLanguageCode_) {
        talkLanguageCode_ = effective;
        notifyListeners();
    }
}

// Picks the language in the order account setting, system language if available, fallback. With no
// account code, a system code of "fr" and a set holding "fr", the result is "fr". The account's
// code is taken as it is, without a look at the available set.
void TalkBaseViewModel::onAccountSettings(const std::optional<AccountSettings>& settings) {
    appearance_ = settings ? settings->appearance : Appearance::systemPreference;
    QString effective;
    if (settings && settings->talkLanguageCode)
        effective = *settings->talkLanguageCode;
    else if (availableLanguageCodes_.contains(systemLanguageCode_))
        effective = systemLanguageCode_;
    else
        effective = fallbackLanguageCode();
    if (effective != talkLanguageCode_) {
        talkLanguageCode_ = effective;
        notifyListeners();
    }
}

void TalkBaseViewModel::onConnectionState(bool connected) {
    // Must be set before the machine moves: backOnline enters restart, and the listener asks there
    // whether the connection is missing. With the old value it would go straight back to the
    // error.
    isOffline_ = !connected;
    const TalkState::Kind kind = stateMachine().state().kind();
    if (!connected) {
        if (isListeningKind(kind)) {
            // A capture paused because the app went to the background is not cancelled by a lost
            // connection; only the offline flag changes and listeners are told.
            if (!pausedByAppLifecycle_)
                stateMachine().cancelStreaming();
            else
                notifyListeners();
        } else if (kind == TalkState::Kind::initial || kind == TalkState::Kind::restart) {
            // No capture runs in these two states, so there is no stream to cancel and the error
            // is entered directly.
            stateMachine().noConnection();
        } else {
            // Other states stay as they are; their own handlers or session reports move them on.
            notifyListeners();
        }
        return;
    }
    // Only the no-connection error ends by itself when the connection returns.
    if (stateMachine().state().isNoConnectionError())
        stateMachine().backOnline();
    else
        notifyListeners();
}

void TalkBaseViewModel::toggleWakelock(bool enable) {
    if (base_.toggleWakelock)
        kit::startDetached(base_.toggleWakelock(enable));
}

// The flag goes only to the breadcrumb; a pause by the user and one by the app make the same move.
void TalkBaseViewModel::pause(bool initiatedByUser) {
    if (base_.breadcrumbs)
        base_.breadcrumbs->sessionPaused(initiatedByUser);
    stateMachine().requestPause();
}

void TalkBaseViewModel::resume(bool initiatedByUser) {
    if (base_.breadcrumbs)
        base_.breadcrumbs->sessionResumed(initiatedByUser);
    stateMachine().requestResume();
}

void TalkBaseViewModel::setTalkLanguageCode(const QString& code) {
    if (code == talkLanguageCode_)
        return;
    // Stored before the redefine below, because the new session is started with
    // talkLanguageCode().
    talkLanguageCode_ = code;
    if (base_.changeTalkLanguage)
        kit::startDetached(base_.changeTalkLanguage(code));
    notifyListeners();
    const TalkState::Kind kind = stateMachine().state().kind();
    // A session gets its language when it starts, so a running one has to be replaced. These are
    // the two kinds requestRedefineStream accepts; in other states only the code is stored.
    if (kind == TalkState::Kind::listening || kind == TalkState::Kind::listeningPaused)
        stateMachine().requestRedefineStream();
}

// Works in one direction: true switches the question off for good, false changes nothing and never
// switches it back on.
void TalkBaseViewModel::setAskForLanguageChangeConfirmation(bool doNotAskAgain) {
    if (!doNotAskAgain)
        return;
    askForLanguageChangeConfirmation_ = false;
    if (base_.addDoNotShowAgainDialog)
        kit::startDetached(base_.addDoNotShowAgainDialog(DoNotShowAgainDialogType::talkLanguageChangeConfirmation));
    notifyListeners();
}

void TalkBaseViewModel::onAppBackgrounded() {
    // A capture the user has paused does not get the flag, so coming back to the foreground does
    // not resume it.
    if (stateMachine().state().kind() == TalkState::Kind::listening && !pausedByAppLifecycle_) {
        // Set before pausing, since pause runs the state listener before it returns.
        pausedByAppLifecycle_ = true;
        pause(false);
    }
}

void TalkBaseViewModel::onAppForegrounded() {
    if (!pausedByAppLifecycle_)
        return;
    pausedByAppLifecycle_ = false;
    // requestResume is allowed only from listeningPaused and throws elsewhere, for example after
    // the capture was cancelled.
    if (stateMachine().state().kind() == TalkState::Kind::listeningPaused)
        resume(false);
}

void TalkBaseViewModel::baseStateListener(const TalkState& previous, const TalkState& next) {
    previousState_ = previous;
    // Acts only on entering or leaving listening. Going from listening to listeningPausing
    // releases the wakelock; going on to listeningPaused makes no further call.
    if (next.kind() == TalkState::Kind::listening || previous.kind() == TalkState::Kind::listening)
        toggleWakelock(next.kind() == TalkState::Kind::listening);
    if (onStateChanged_)
        onStateChanged_(next);
}

void TalkBaseViewModel::dispose() {
    if (isDisposed())
        return;
    // Expired first, so that a callback still on its way finds the object gone while the rest is
    // taken down.
    alive_.reset();
    languages_.cancel();
    accountSettings_.cancel();
    connection_.cancel();
    toggleWakelock(false);
    DisposeAwareChangeNotifier::dispose();
}

// ---- TalkViewModel -------------------------------------------------------------------------

TalkViewModel::TalkViewModel(Collaborators collaborators, Dictation dictation)
    : TalkBaseViewModel(std::move(collaborators)), d_(std::move(dictation)), backFromErrorDebouncer_(2s) {}

TalkViewModel::~TalkViewModel() {
    // Done in this destructor because the members of this class are already destroyed when the
    // base destructor runs, and a virtual call from there would no longer reach this class's
    // dispose.
    if (!isDisposed())
        dispose();
}

// Made on first use; the callbacks in startSession test targets_ directly and so do not create it.
TalkTargetManager& TalkViewModel::targets() {
    if (!targets_)
        targets_.emplace(d_.documents, d_.tasks);
    return *targets_;
}

kit::Stream<zyn::WaveformSnapshot> TalkViewModel::waveformStream() {
    // The controller exists from the first request on, and snapshots before that are dropped. Each
    // returned stream begins with an empty snapshot, so a new listener has something to draw
    // before any sound arrives.
    if (!waveform_)
        waveform_.emplace(kit::StreamKind::Broadcast);
    return kit::startWith(waveform_->stream(), zyn::WaveformSnapshot::empty());
}

bool TalkViewModel::hasRunningStream() const { return delegate_ && !delegate_->isDone(); }

QCoro::Task<> TalkViewModel::initialize(bool fixedTarget, TalkTargetIdentifier initialTarget, OnCancelled onCancelled,
                                        OnSuccess onSuccess, OnStateChanged onStateChanged, QString systemLanguageCode) {
    const std::weak_ptr<bool> alive = alive_;
    const std::function<void()> onChanged = [this, alive] {
        if (!alive.expired())
            notifyListeners();
    };
    // The target comes first because the base initialize ends by requesting the session. If the
    // lookup fails, the error leaves here before any callback is set or a session is opened.
    auto settingTarget = targets().initialize(fixedTarget, initialTarget, onChanged);
    co_await std::move(settingTarget);
    if (alive.expired())
        co_return;
    auto base = TalkBaseViewModel::initialize(fixedTarget, std::move(initialTarget), std::move(onCancelled), std::move(onSuccess),
                                              std::move(onStateChanged), std::move(systemLanguageCode));
    co_await std::move(base);
}

void TalkViewModel::onTargetSetByUser(const TalkTargetStub& stub) {
    // While submitting, the target belongs to the server; onTargetSetByServer holds the opposite
    // rule.
    if (isIn(TalkState::Kind::submitting))
        throw kit::StateError(QStringLiteral("User cannot change the target while submitting"));
    targets().onSetByUser(stub);
}

void TalkViewModel::stateMachineListener(const TalkState& previous, const TalkState& next) {
    if (isDisposed())
        return;
    // Comes before the handlers below, so the state callback hears of this move before a handler
    // can cause the next one.
    baseStateListener(previous, next);

    // The flag marks a restart that follows an error. It falls after two seconds, or at once when
    // the machine moves again, which the other branch handles.
    if (next.kind() == TalkState::Kind::restart && previous.isError()) {
        isBackFromError_ = true;
        const std::weak_ptr<bool> alive = alive_;
        backFromErrorDebouncer_.call([this, alive] {
            if (alive.expired())
                return;
            isBackFromError_ = false;
            notifyListeners();
        });
    } else if (backFromErrorDebouncer_.isActive()) {
        backFromErrorDebouncer_.cancel();
        isBackFromError_ = false;
    }

    switch (next.kind()) {
    case TalkState::Kind::startingSession:
        // A QCoro task runs at once up to its first real wait, so a handler may move the machine
        // on before this switch is left.
        kit::startDetached(handleStartingSession());
        break;
    case TalkState::Kind::listeningPausing:
        kit::startDetached(handlePauseOrResume(true));
        break;
    case TalkState::Kind::listeningResuming:
        kit::startDetached(handlePauseOrResume(false));
        break;
    case TalkState::Kind::redefiningStream:
        kit::startDetached(handleRedefiningStream());
        break;
    case TalkState::Kind::submitting:
        kit::startDetached(handleSubmitting());
        break;
    case TalkState::Kind::cancellingStreaming:
        // The handler takes the reason by value, since next lives only as long as the machine's
        // call to this listener.
        kit::startDetached(handleCancelListening(next.reason()));
        break;
    case TalkState::Kind::restart:
        // Without a connection, restart is only passed through. The nested move also ends the
        // back-from-error mark set above, as it finds the debouncer active.
        if (isOffline()) {
            stateMachine().noConnection();
            return;  // that move notified already
        }
        if (waveform_)
            waveform_->add(zyn::WaveformSnapshot::empty());
        isWaitingForSpeech_ = true;
        break;
    default:
        break;
    }
    notifyListeners();
}

std::shared_ptr<TalkSession> TalkViewModel::newSession() { return d_.createSession(); }

// Opens the session with callbacks that stay valid after this object is gone. keep is a slot
// shared with them: it is empty while the stream holds the session, and handleSubmitting fills it
// so that the session outlives the stream.
QCoro::Task<> TalkViewModel::startSession(const std::shared_ptr<TalkSession>& session,
                                          std::shared_ptr<std::shared_ptr<TalkSession>> keep) {
    const std::weak_ptr<bool> alive = alive_;
    // Used only for comparison, never followed, so the callbacks do not keep the session alive
    // through it.
    const TalkSession* self = session.get();
    // Lets go of a finished session once its report has returned.
    const auto release = [keep] {
        // The exchange empties the slot at once, so a second report releases nothing. The timer's
        // lambda carries the reference into the next turn of the event loop, where it is dropped.
        if (*keep)
            QTimer::singleShot(0, QCoreApplication::instance(), [held = std::exchange(*keep, nullptr)] {});
    };
    // A report counts only while the view model lives and the session is still the active one, so
    // a replaced session cannot move the machine.
    const auto counts = [this, alive, self] { return !alive.expired() && activeSession_ == self; };
    // Passed as a function, not a value, so whoever asks gets the target of that moment, including
    // a change made after the start. After disposal the answer is the Inbox.
    const auto target = [this, alive]() -> TalkTargetIdentifier {
        if (alive.expired() || !targets_)
            return InboxTargetIdentifier{};
        return targets_->currentTarget();
    };
    const auto onError = [this, counts, release](std::exception_ptr error, QString) {
        if (counts())
            onSessionError(std::move(error));
        // Runs even when the report does not count, because the slot may be what still holds the
        // session.
        release();
    };
    const auto onFinalized = [this, counts, release] {
        if (counts())
            onSessionSuccess();
        release();
    };
    const auto onTarget = [this, alive, counts](const TalkTargetIdentifier& t) {
        if (!counts())
            return;
        // The move runs detached and its failure is only reported; the dictation goes on with the
        // target it had.
        kit::startDetached(onTargetSetByServer(t), [this, alive](std::exception_ptr error) {
            if (!alive.expired() && d_.errors)
                d_.errors->report(std::move(error), {QStringLiteral("talk"), QStringLiteral("session"), QStringLiteral("target")});
        });
    };
    auto starting = session->start(target, talkLanguageCode(), onError, onFinalized, onTarget, timeOffsetInMinutes());
    co_await std::move(starting);
}

// Ties a session to the current recording_, which must exist. A redefined stream calls this again
// with the same controller, so the microphone keeps running while the session behind it changes.
std::unique_ptr<TalkMicrophoneStreamDelegate> TalkViewModel::makeDelegate(std::shared_ptr<TalkSession> session) {
    const std::weak_ptr<bool> alive = alive_;
    const kit::Stream<QByteArray> chunks = recording_->stream();
    // The drawing takes the first chunk of each 100 ms, which a short word can fall between; the
    // wait for speech hears every chunk until one is loud.
    speech_ = chunks.listen([this, alive](const QByteArray& chunk) {
        // The flag is tested before the chunk is analysed, so once speech was heard the remaining
        // chunks cost almost nothing here.
        if (alive.expired() || !isWaitingForSpeech_ || zyn::WaveformSnapshot::fromAudioByteData(chunk).isSilence)
            return;
        isWaitingForSpeech_ = false;
        notifyListeners();
    });
        // The delegate gets the full stream and a thinned one for drawing. With chunks every 20
        // ms, about one in five reaches onWaveformChunk.
        return std::make_unique<TalkMicrophoneStreamDelegate>(
        d_.microphone.controls, chunks, kit::throttleFirst(chunks, 100ms), std::move(session),
        [this, alive](const QByteArray& chunk) {
            if (!alive.expired())
                onWaveformChunk(chunk);
        },
        [this, alive](std::exception_ptr error) {
            if (!alive.expired())
                onMicStreamError(std::move(error));
        });
}

void TalkViewModel::onWaveformChunk(const QByteArray& chunk) {
    const zyn::WaveformSnapshot snapshot = zyn::WaveformSnapshot::fromAudioByteData(chunk);
    // Shares the flag with the speech_ listener; the first of the two to hear sound clears it, so
    // listeners are told once.
    if (isWaitingForSpeech_ && !snapshot.isSilence) {
        isWaitingForSpeech_ = false;
        notifyListeners();
    }
    if (waveform_)
        waveform_->add(snapshot);
}

void TalkViewModel::onMicStreamError(std::exception_ptr error) {
    // Errors in other states are dropped: a paused or already cancelled stream must not start
    // another cancel.
    if (!isIn(TalkState::Kind::listening))
        return;
    stateMachine().cancelStreaming();
    report(std::move(error), QStringLiteral("microphone stream"), QStringLiteral("error"));
}

void TalkViewModel::report(std::exception_ptr error, const QString& step, const QString& what) {
    if (d_.errors)
        d_.errors->report(std::move(error), {QStringLiteral("talk"), step, what});
}

// False means the view model went away during the wait, and the caller must return without
// touching a member. True means the stream is dropped.
QCoro::Task<bool> TalkViewModel::cancelStream() {
    const std::weak_ptr<bool> alive = alive_;
    if (delegate_) {
        auto cancelling = delegate_->cancel();
        co_await std::move(cancelling);
        if (alive.expired())
            co_return false;
    }
    // Reached also without a delegate, which clears a feed left over from a start that did not
    // complete.
    dropStream();
    co_return true;
}

void TalkViewModel::dropStream() {
    // The stream is dropped also from inside its own session's report (the backend's error while
    // listening cancels it, on the stack of the session's socket): the delegate, and the session
    // it holds, go once that report has returned.
    if (delegate_)
        QTimer::singleShot(0, QCoreApplication::instance(), [held = std::shared_ptr<TalkMicrophoneStreamDelegate>(std::move(delegate_))] {});
    // The delegate is already moved out, so hasRunningStream answers false from here on. The
    // microphone's callbacks hold recording_ weakly, so a late chunk finds no controller and is
    // discarded.
    microphone_.cancel();
    speech_.cancel();
    recording_.reset();
}

QCoro::Task<> TalkViewModel::handleStartingSession() {
    const std::weak_ptr<bool> alive = alive_;
    // A named task: g++ 12 mishandles a temporary task inside a co_await expression, and the
    // handler resumed into a freed frame once the cancel really waited (the window's microphone
    // stops over the IPC).
    QCoro::Task<bool> cancelling = cancelStream();
    if (!co_await std::move(cancelling))
        co_return;

    std::shared_ptr<TalkSession> session = newSession();
    // Each session gets a new slot. The callbacks of an earlier one keep theirs, so a late report
    // cannot release this session.
    finishing_ = std::make_shared<std::shared_ptr<TalkSession>>();
    activeSession_ = session.get();
    // Decides whether the catch block has to abort: a session whose start threw is not aborted,
    // one that opened before the microphone failed is.
    bool sessionStarted = false;
    try {
        QCoro::Task<> opening = startSession(session, finishing_);
        co_await std::move(opening);
        sessionStarted = true;
        // The dialog closed while the session opened (its view model went with it, the socket's
        // answer resuming this): let go of the session, and start no microphone.
        if (alive.expired()) {
            session->abort();
            co_return;
        }
        auto starting = d_.microphone.start();
        kit::Stream<QByteArray> chunks = co_await std::move(starting);
        // The dialog closed meanwhile: let go of what just started.
        if (alive.expired()) {
            session->abort();
            // The microphone has started by now, so it has to be stopped along with the session.
            // The stop runs detached, as nothing here waits for it.
            kit::startDetached(d_.microphone.controls.stop());
            co_return;
        }
        // A broadcast stream, because the delegate and the speech listener hear the same chunks,
        // and because a later delegate can attach without restarting the microphone.
        recording_ = std::make_shared<kit::StreamController<QByteArray>>(kit::StreamKind::Broadcast);
        const std::weak_ptr<kit::StreamController<QByteArray>> recording = recording_;
        // Chunks, errors and the end are all passed on, so listeners of recording_ see the stream
        // as the microphone gave it.
        microphone_ = chunks.listen(
            [recording](const QByteArray& chunk) {
                if (auto r = recording.lock())
                    r->add(chunk);
            },
            [recording](std::exception_ptr error) {
                if (auto r = recording.lock())
                    r->addError(std::move(error));
            },
            [recording] {
                if (auto r = recording.lock())
                    r->close();
            });
        // The delegate must be in place before the move to listening, since submitting and
        // redefining fail without one.
        delegate_ = makeDelegate(session);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (sessionStarted)
            session->abort();
        if (alive.expired())
            co_return;
        report(error, QStringLiteral("microphone stream"), QStringLiteral("starting error"));
        if (isIn(TalkState::Kind::startingSession))
            stateMachine().connectingError();
        co_return;
    }
    // The machine moves only after session, microphone and delegate are all ready.
    if (isIn(TalkState::Kind::startingSession))
        stateMachine().finishStartListening();
}

QCoro::Task<> TalkViewModel::handlePauseOrResume(bool pausing) {
    const std::weak_ptr<bool> alive = alive_;
    const auto& step = pausing ? d_.microphone.controls.pause : d_.microphone.controls.resume;
    auto running = step();
    co_await std::move(running);
    if (alive.expired())
        co_return;
    // The state may have changed while the microphone was answering: a lost connection during the
    // pause moves it to cancellingStreaming, and finishPause would throw there.
    if (pausing && isIn(TalkState::Kind::listeningPausing))
        stateMachine().finishPause();
    else if (!pausing && isIn(TalkState::Kind::listeningResuming))
        stateMachine().finishResume();
}

// Swaps the session under a running microphone. The new session is opened first and the old one
// retired afterwards, so a failed opening is found before the old stream is given up.
QCoro::Task<> TalkViewModel::handleRedefiningStream() {
    const std::weak_ptr<bool> alive = alive_;
    try {
        if (!delegate_ || !recording_)
            throw kit::StateError(QStringLiteral("Cannot redefine stream without a stream"));
        std::shared_ptr<TalkSession> session = newSession();
        // A slot of its own until the swap, as finishing_ still belongs to the old session. Until
        // then activeSession_ names the old one too, so reports of the new one are ignored.
        auto keep = std::make_shared<std::shared_ptr<TalkSession>>();
        QCoro::Task<> opening = startSession(session, keep);
        co_await std::move(opening);
        if (alive.expired()) {
            session->abort();
            co_return;
        }
        try {
            // Tested again because the opening waited and delegate_ may have been dropped in the
            // meantime.
            if (!delegate_)
                throw kit::StateError(QStringLiteral("Cannot redefine stream without a stream"));
            auto retiring = delegate_->retire();
            co_await std::move(retiring);
        } catch (...) {
            // If retiring fails, neither session can go on with this stream: the microphone is
            // stopped, the new session aborted, and the rethrow lets the outer block report it and
            // move to the error.
            kit::startDetached(d_.microphone.controls.stop());
            session->abort();
            throw;
        }
        if (alive.expired()) {
            session->abort();
            co_return;
        }
        // Slot, active session and delegate change together with no wait between them. From here
        // on reports of the old session no longer count.
        finishing_ = std::move(keep);
        activeSession_ = session.get();
        delegate_ = makeDelegate(std::move(session));
    } catch (...) {
        if (alive.expired())
            co_return;
        report(std::current_exception(), QStringLiteral("microphone stream"), QStringLiteral("redefining error"));
        if (isIn(TalkState::Kind::redefiningStream))
            stateMachine().connectingError();
        co_return;
    }
    if (isIn(TalkState::Kind::redefiningStream)) {
        // The new session waits for speech anew; set before the move, so the notification it
        // causes already shows it.
        isWaitingForSpeech_ = true;
        stateMachine().finishRedefineStream();
    }
}

QCoro::Task<> TalkViewModel::handleSubmitting() {
    const std::weak_ptr<bool> alive = alive_;
    try {
        // Without a running stream there is nothing the backend could finish: waiting here would
        // leave the dialog submitting for good.
        if (!delegate_ || delegate_->isDone())
            throw kit::StateError(QStringLiteral("Cannot submit without a running stream"));
        auto submitting = delegate_->submit();
        co_await std::move(submitting);
    } catch (...) {
        if (alive.expired())
            co_return;
        report(std::current_exception(), QStringLiteral("session"), QStringLiteral("submitting error"));
        // The session's own report may have moved the machine during the wait, and submittingError
        // is refused outside submitting.
        if (isIn(TalkState::Kind::submitting))
            stateMachine().submittingError();
        co_return;
    }
    if (alive.expired())
        co_return;
    if (isIn(TalkState::Kind::submitting)) {
        // The session lives on by itself until the backend answers.
        if (finishing_)
            *finishing_ = delegate_->session();
        // The state stays submitting after this; onSessionSuccess or onSessionError moves it on.
        dropStream();
    }
}

QCoro::Task<> TalkViewModel::handleCancelListening(std::optional<QString> message) {
    QCoro::Task<bool> cancelling = cancelStream();
    if (!co_await std::move(cancelling))
        co_return;
    // Both exits below are checked against the table, so they are tried only while the cancel is
    // still the current state.
    if (!isIn(TalkState::Kind::cancellingStreaming))
        co_return;
    // A message from the backend becomes the error text; without one the error is the general
    // streaming error.
    if (message)
        stateMachine().customError(*message);
    else
        stateMachine().finishCancelStreaming();
}

void TalkViewModel::onSessionSuccess() {
    // Copied, so the callback gets a stub that does not change even if it causes the target to
    // move.
    const TalkTargetStub stub = targets().currentStub();
    if (onSuccess_)
        onSuccess_(stub);
    // The callback runs first, while the state is still submitting; restart follows after it has
    // returned.
    if (isIn(TalkState::Kind::submitting))
        stateMachine().finishSubmit();
}

void TalkViewModel::onSessionError(std::exception_ptr error) {
    const TalkState::Kind kind = stateMachine().state().kind();
    const bool submitting = kind == TalkState::Kind::submitting;
    // Reports in other states are dropped. While a session is opening, for example, the handler
    // that waits for it deals with the failure.
    if (!submitting && !isListeningKind(kind))
        return;
    std::optional<QString> serverMessage;
    bool finalization = false;
    try {
        // An exception_ptr shows its type only by being thrown again, so the catch blocks do the
        // sorting. Any other type leaves both marks unset.
        std::rethrow_exception(error);
    } catch (const TalkApiResponseException& e) {
        serverMessage = e.message();
    } catch (const TalkFinalizationFailedException&) {
        finalization = true;
    } catch (...) {
    }
    // Nothing is streaming any more, so the error is entered directly: the server's message if
    // there is one, else processing for a failed finalization, else submitting.
    if (submitting) {
        if (serverMessage)
            stateMachine().customError(*serverMessage);
        else if (finalization)
            stateMachine().processingError();
        else
            stateMachine().submittingError();
        return;
    }
    // While listening, the stream has to be cancelled first. A server message "Limit reached"
    // travels as the cancel's reason, and handleCancelListening then turns it into a custom error
    // with that text.
    stateMachine().cancelStreaming(serverMessage);
}

QCoro::Task<> TalkViewModel::onTargetSetByServer(TalkTargetIdentifier target) {
    // The throw ends up in the task, and the error callback in startSession reports it.
    if (!isIn(TalkState::Kind::submitting))
        throw kit::StateError(QStringLiteral("Server can only change the target while submitting"));
    auto moving = targets().onSetByServer(std::move(target));
    co_await std::move(moving);
}

void TalkViewModel::dispose() {
    if (isDisposed())
        return;
    backFromErrorDebouncer_.dispose();
    if (waveform_)
        waveform_->close();
    // True only when a stream was still running, so closing the dialog after a finished submit
    // does not count as cancelling.
    if (delegate_ && !delegate_->isDone()) {
        // Abort and stop the microphone; the delegate must live until its cancel has run.
        std::shared_ptr<TalkMicrophoneStreamDelegate> running(std::move(delegate_));
        // The delegate is passed as a parameter, which the coroutine keeps in its own frame. A
        // capture would live in the lambda object, which is gone at the end of this statement.
        kit::startDetached([](std::shared_ptr<TalkMicrophoneStreamDelegate> d) -> QCoro::Task<> { co_await d->cancel(); }(running));
        if (onCancelled_)
            onCancelled_();
    }
    // A running delegate has already been moved out, so this then just ends the feed; a finished
    // one is released here.
    dropStream();
    // Comes last because it expires alive_ and marks the object disposed.
    TalkBaseViewModel::dispose();
}

}  // namespace quillane::talk
