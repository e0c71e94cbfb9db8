/*
 * Builds the inside of the talk dialog, choosing between a set-up view and a capture view and
 * cross-fading from one to the other. The outer widget waits for the set-up's view model to
 * initialize and then follows its display mode. The capture view is driven by a view model of its
 * own: that one notifies, sync() reads the state again and writes it into the selector, the
 * waveform and the buttons, and presses go back to the view model. Callbacks that may come late
 * hold a weak flag, which the destructors drop before they do anything else.
 */
#include "ui/quillane/ui/talk/view/talk_container.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/engine/app_lifecycle.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/metadata_button/document_metadata_button.h"
#include "ui/quillane/ui/talk/meeting_view_model.h"
#include "ui/quillane/ui/talk/talk_content_presentation.h"
#include "ui/quillane/ui/talk/talk_view_model.h"
#include "ui/quillane/ui/talk/view/language_selection_button.h"
#include "ui/quillane/ui/talk/view/talk_setup.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/transform_effect.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_design/src/widgets/waveform/waveform.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <variant>

namespace quillane::talk {

namespace {

// Maps a dictation target to what the selector button can show. The inbox has no document, so it
// ends at nullopt; the selector's callback in syncTarget() does the reverse and turns a missing
// document back into the inbox.
std::optional<DocumentStub> documentStubFor(const TalkTargetStub& stub) {
    if (const auto* list = std::get_if<ListTargetStub>(&stub)) return DocumentStub{list->id, list->title, list->emoji};
    if (const auto* task = std::get_if<TaskTargetStub>(&stub)) return DocumentMetadataButton::taskStub(task->id, task->title);
    if (std::holds_alternative<TodayTargetStub>(stub)) return DocumentMetadataButton::todayStub();
    return std::nullopt;
}

// Whether the dialog holding `content` has begun to close: its route is no longer open in the
// window's overlay (its content fades out, taking no input, and the keyboard has gone back).
bool dialogClosing(const QWidget* content) {
    // Climbs to the nearest overlay host and lets that one decide. The walk starts at the parent
    // because the content itself is what the host is asked about.
    for (const QWidget* w = content->parentWidget(); w; w = w->parentWidget())
        if (const auto* host = qobject_cast<const kit::OverlayHost*>(w)) return !host->isRouteContent(content);
    // Without an overlay host above it the content is in no route, so it does not count as closing
    // and may take the keyboard.
    return false;
}

// The system preference is answered by the theme in force at the widget, so sync() works the
// result out again each time. An appearance that is neither light nor the system's counts as dark.
bool isLightAppearance(Appearance appearance, const QWidget* widget) {
    if (appearance == Appearance::light) return true;
    if (appearance == Appearance::systemPreference) return !zyn::QuillaneTheme::of(widget).isDark();
    return false;
}

}  // namespace

// The order of the steps matters: the view model comes first because the waveform takes its
// stream, the widgets come before sync() because it writes to them, and initialize() starts after
// that, when its callbacks have a finished view to reach. The factory for the chosen mode is
// called without a check and must be set, while track, openRoute and lifecycle may be empty.
TalkContent::TalkContent(TalkContainerServices services, TalkContainerOptions options, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), options_(std::move(options)) {
    setObjectName(QStringLiteral("talkContent"));
    setMinimumSize(100, 200);
    setFocusPolicy(Qt::StrongFocus);
    if (options_.mode == TalkMode::meeting) {
        std::shared_ptr<MeetingViewModel> meeting = services_.makeMeetingViewModel();
        // The transcript opens over the meeting's new list; the dialog stays above it.
        const auto openRoute = services_.openRoute;
        // The handler holds a copy of openRoute and not the content, so it does not depend on the
        // view still being there. For list a1 and meeting m2 the route is
        // /lists/a1/transcripts/m2.
        meeting->setMeetingStartedHandler([openRoute](const QString& listId, const QString& meetingId) {
            if (openRoute) openRoute(QStringLiteral("/lists/") + listId + QStringLiteral("/transcripts/") + meetingId);
        });
        vm_ = std::move(meeting);
    } else {
        vm_ = services_.makeViewModel();
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    targetRow_ = new QWidget(this);
    auto* targetLayout = new QHBoxLayout(targetRow_);
    targetLayout->setContentsMargins(16, 16, 16, 0);
    // Two stretches with nothing between them yet: syncTarget() inserts the selector at index 1,
    // which centres it. Deleting a selector also takes it out of the layout, so index 1 lies
    // between the stretches again for the next one.
    targetLayout->addStretch();
    targetLayout->addStretch();
    column->addWidget(targetRow_);

    waveform_ = new zyn::Waveform(zyn::Waveform::Props{zyn::WaveformState::inactive, vm_->waveformStream(), true}, this);
    waveform_->setObjectName(QStringLiteral("talkWaveform"));
    auto* waveRow = new QHBoxLayout;
    waveRow->setContentsMargins(24, 0, 24, 0);
    waveRow->addWidget(waveform_);
    column->addLayout(waveRow, 1);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("talkBottomBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(14, 0, 14, 14);
    barLayout->setSpacing(8);
    LanguageSelectionButton::Props language;
    language.makeViewModel = services_.makeLanguagesViewModel;
    language_ = new LanguageSelectionButton(std::move(language), bar);
    barLayout->addWidget(language_);
    barLayout->addStretch();
    // The pause and main buttons start with empty props. The first sync() gives them their look
    // and action, and each later one replaces the props as a whole.
    pause_ = new zyn::ZynButton(zyn::ZynButton::Props{}, bar);
    pause_->setObjectName(QStringLiteral("talkPauseButton"));
    barLayout->addWidget(pause_);
    main_ = new zyn::ZynButton(zyn::ZynButton::Props{}, bar);
    main_->setObjectName(QStringLiteral("talkMainButton"));
    // The keys that press a focused button run its action while it is enabled.
    main_->installEventFilter(this);
    barLayout->addWidget(main_);
    column->addWidget(bar);

    // A weak reference, so that the flag expires as soon as the destructor resets alive_. A shared
    // copy in the listener would keep the flag alive and the check would never stop a call.
    std::weak_ptr<bool> alive = alive_;
    listener_ = vm_->addListener([this, alive] {
        if (!alive.expired()) sync();
    });
    sync();

    // What the view model tells the view.
    QPointer<TalkContent> self(this);
    // Told while the content goes (closing the dialog disposes its view model): no view then.
    const auto trackCancelled = services_.track;
    const auto onCancelled = [trackCancelled] {
        if (trackCancelled) trackCancelled(AnalyticsEvent{QStringLiteral("Talk cancelled"), std::nullopt});
    };
    // Both checks are needed. The QPointer is cleared only when the QWidget part is destroyed, so
    // it still points here while ~TalkContent() disposes the view model; alive_ has been reset by
    // then and stops the call.
    const auto onSuccess = [self, alive](const TalkTargetStub& stub) {
        if (!alive.expired() && self) self->onSuccess(stub);
    };
    const auto onState = [self, alive](const TalkState&) {
        if (!alive.expired() && self) self->onStateChanged();
    };
    kit::startDetached(vm_->initialize(options_.fixedTarget, options_.initialTarget, onCancelled, onSuccess, onState,
                                       services_.systemLanguageCode));
    track(QStringLiteral("Talk started"));
    if (services_.lifecycle) {
        // Only paused counts as background; every other lifecycle state reaches the view model as
        // foreground. The lifecycle is a plain pointer that the destructor uses to remove this
        // listener, so it must outlive the content.
        lifecycleListener_ = services_.lifecycle->addListener([self, alive](kit::AppLifecycleState state) {
            if (alive.expired() || !self) return;
            if (state == kit::AppLifecycleState::paused)
                self->vm_->onAppBackgrounded();
            else
                self->vm_->onAppForegrounded();
        });
    }
}

// The order of the steps is fixed. The flag goes first so that calls made on the way no longer
// reach the view, and dispose() comes last because it may report the cancellation. That report
// goes through a copy of the track function and needs no view.
TalkContent::~TalkContent() {
    alive_.reset();
    if (services_.lifecycle) services_.lifecycle->removeListener(lifecycleListener_);
    // Empty until a snackbar has been shown, and empty again after an attempt that found no host.
    if (dismissSnackbar_) dismissSnackbar_();
    vm_->removeListener(listener_);
    // A running dictation is cancelled; a submitted one still writes its results.
    vm_->dispose();
}

void TalkContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the route has given the keyboard to its first control: the content holds it for the
    // main button, which takes no focus while disabled. Not once the dialog closes (an Escape
    // heard in the same turn as the set-up's hand-over to this content): the keyboard has gone
    // back to where the dialog took it from.
    QPointer<TalkContent> self(this);
    // A zero delay runs this once control is back in the event loop. The widget is the timer's
    // context, so Qt drops the call if the widget is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self && !dialogClosing(self)) self->setFocus(Qt::OtherFocusReason);
    });
}

void TalkContent::keepKeyboard() {
    // A button that had the keyboard lets it go when it is disabled or made again.
    if (isVisible() && !window()->focusWidget() && !dialogClosing(this)) setFocus(Qt::OtherFocusReason);
}

void TalkContent::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Serves the time when the keyboard is on the content and not on a button. Other keys, such as
    // Escape, go to QWidget, which leaves them unaccepted so that a parent can handle them.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && event->modifiers() == Qt::NoModifier) {
        runMainAction();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Writes the view anew from the view model on each notification, so it need not know what changed.
// It should only read the view model: a call from here that changes it could notify and enter this
// method again.
void TalkContent::sync() {
    const TalkState state = vm_->state();
    const bool waiting = vm_->isWaitingForSound();
    const bool offline = vm_->isOffline();
    syncTarget();

    // Starts from the props in place, which keeps the stream given at construction. They are
    // written back only if the state or the brightness differs, so notifications about other
    // things leave the waveform untouched.
    zyn::Waveform::Props wave = waveform_->props();
    wave.state = talkWaveformState(state, vm_->previousState(), vm_->isBackFromError(), waiting);
    wave.isLightAppearance = isLightAppearance(vm_->appearance(), this);
    if (wave.state != waveform_->props().state || wave.isLightAppearance != waveform_->props().isLightAppearance) waveform_->setProps(wave);

    LanguageSelectionButton::Props language = language_->props();
    language.languageCode = vm_->talkLanguageCode();
    language.enabled = talkLanguageButtonEnabled(state, offline);
    language.askForConfirmation = talkLanguageChangeAsks(state, vm_->askForLanguageChangeConfirmation());
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<TalkBaseViewModel> vm = vm_;
    // Holds the view model and the flag but not the content. The shared pointer alone would keep
    // the view model usable after dispose(), so the flag is what stops a late selection.
    language.onLanguageSelected = [vm, alive](const QString& code) {
        if (!alive.expired()) vm->setTalkLanguageCode(code);
    };
    language.onDoNotShowAgain = [vm, alive](bool doNotShowAgain) {
        if (!alive.expired()) vm->setAskForLanguageChangeConfirmation(doNotShowAgain);
    };
    language_->setProps(std::move(language));

    zyn::ZynButton::Props pause;
    pause.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
    const bool paused = state.kind() == TalkState::Kind::listeningPaused;
    pause.icon = paused ? zyn::QuillaneIcons::play : zyn::QuillaneIcons::pause;
    pause.minSize = QSizeF(36, 36);
    if (talkPauseEnabled(state)) {
        QPointer<TalkContent> self(this);
        // Left empty in states that allow no pause. paused is captured by value, so a press does
        // what the icon showed: resume under the play icon, pause under the pause icon.
        pause.onPressed = [self, paused] {
            if (!self) return;
            if (paused) {
                self->vm_->resume();
                self->track(QStringLiteral("Talk resumed"));
            } else {
                self->vm_->pause();
                self->track(QStringLiteral("Talk paused"));
            }
        };
    }
    pause_->setProps(std::move(pause));

    // Worked out from the same three inputs as in runMainAction(), so the label shown and the
    // action run follow one rule.
    const TalkMainButton shown = talkMainButton(state, waiting, offline);
    zyn::ZynButton::Props main;
    main.label = shown.label;
    main.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::highContrast);
    main.minSize = QSizeF(36, 36);
    main.animationScale = 0.95;
    main.labelChangeMs = 175;
    if (shown.enabled) {
        QPointer<TalkContent> self(this);
        main.onPressed = [self] {
            if (self) self->runMainAction();
        };
    }
    main_->setProps(std::move(main));
    // Comes last because the new props above may have disabled the button that held the keyboard.
    keepKeyboard();
}

void TalkContent::syncTarget() {
    // A meeting shows the inbox with a locked selector, whatever target its view model holds.
    const TalkTargetStub stub = options_.mode == TalkMode::meeting ? TalkTargetStub(InboxTargetStub{}) : vm_->targetStub();
    const bool enabled = options_.mode == TalkMode::talk && talkTargetSelectable(vm_->state(), vm_->isTargetFixed());
    // The button is replaced and not updated, so without this guard each notification would
    // destroy a button that may be in use. Target and enabled are compared together: the same list
    // still gets a new button when it becomes locked. On the first call shownTarget_ is empty and
    // the button is built.
    if (shownTarget_ && shownTarget_->first == stub && shownTarget_->second == enabled) return;
    shownTarget_ = std::make_pair(stub, enabled);
    // The keyboard stays inside the dialog when the button that had it goes.
    if (target_ && (target_ == QApplication::focusWidget() || target_->isAncestorOf(QApplication::focusWidget()))) setFocus(Qt::OtherFocusReason);
    delete target_;
    DocumentMetadataButton::Props props;
    props.document = documentStubFor(stub);
    props.enabled = enabled;
    props.makeViewModel = services_.makeDocumentsViewModel;
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<TalkBaseViewModel> vm = vm_;
    props.onDocumentSelected = [vm, alive](const std::optional<DocumentStub>& document) {
        if (alive.expired()) return;
        // A pick while submitting is refused by the view model; the selector is locked then.
        try {
            if (document)
                vm->onTargetSetByUser(ListTargetStub{document->id, document->title, document->emoji});
            else
                vm->onTargetSetByUser(InboxTargetStub{});
        } catch (const kit::Exception&) {
        }
    };
    target_ = new DocumentMetadataButton(std::move(props), targetRow_);
    target_->setObjectName(QStringLiteral("talkTargetButton"));
    static_cast<QHBoxLayout*>(targetRow_->layout())->insertWidget(1, target_);
}

// The shared end of a click, a key on the focused button and a key on the content. It asks the
// view model again instead of relying on the button as drawn, so a press that arrives after the
// state has moved on does what is valid now, or nothing if the action is disabled.
void TalkContent::runMainAction() {
    const TalkMainButton shown = talkMainButton(vm_->state(), vm_->isWaitingForSound(), vm_->isOffline());
    if (!shown.enabled) return;
    switch (shown.action) {
    case TalkMainButton::Action::startOver: vm_->startOver(); break;
    case TalkMainButton::Action::submit:
        vm_->submit();
        track(QStringLiteral("Talk submitted"));
        break;
    case TalkMainButton::Action::restartListening: vm_->restartListening(); break;
    case TalkMainButton::Action::none: break;
    }
}

bool TalkContent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == main_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            runMainAction();
            // Ends the key press here. Passed on, it could also press the button and run the
            // action a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TalkContent::mousePressEvent(QMouseEvent* event) {
    // A tap on the content in the restart state listens again.
    if (vm_->state().kind() == TalkState::Kind::restart && !vm_->isOffline()) {
        vm_->restartListening();
        track(QStringLiteral("Talk started"));
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TalkContent::onStateChanged() {
    const TalkState& state = vm_->state();
    // An error state without a kind has no text and shows nothing. The null argument gives a
    // snackbar without the open action.
    if (state.isError() && state.errorKind()) showSnackbar(talkErrorText(*state.errorKind()), zyn::SnackbarType::error, nullptr);
}

void TalkContent::onSuccess(const TalkTargetStub& stub) {
    // With this behaviour the dialog closes at once and no message or route follows.
    if (options_.successBehavior == TalkSuccessBehavior::closeDialog) {
        if (options_.closeDialog) options_.closeDialog();
        return;
    }
    const QString message = talkSuccessMessage(stub);
    const QString route = talkTargetRoute(stub);
    auto close = options_.closeDialog;
    auto openRoute = services_.openRoute;
    auto trackOpened = services_.track;
    // Works on copies because close() runs first and may destroy this content. Opening the route
    // and tracking then need nothing from it.
    showSnackbar(message, zyn::SnackbarType::success, [close, openRoute, trackOpened, route] {
        if (close) close();
        if (openRoute) openRoute(route);
        if (trackOpened) trackOpened(AnalyticsEvent{QStringLiteral("Talk result opened"), std::nullopt});
    });
}

// Shows one snackbar at a time by dismissing the one before. The message is recorded before the
// attempt, so lastSnackbar() returns it even if no host could show it.
void TalkContent::showSnackbar(const QString& message, zyn::SnackbarType type, std::function<void()> open) {
    if (dismissSnackbar_) dismissSnackbar_();
    lastSnackbar_ = message;
    std::vector<zyn::ZynSnackbarAction> actions;
    // Tested before it is moved from; an empty function leaves the list empty and the snackbar has
    // no action.
    if (open) actions.push_back(zyn::ZynSnackbarAction{AppLocalizations::current().talkSnackbarActionOpen(), std::nullopt, std::move(open)});
    try {
        dismissSnackbar_ = zyn::showSnackbar(this, message, type, std::move(actions), 4000, false, 4, options_.snackbarPlacement);
    } catch (const kit::Exception&) {
        // No snackbar host around the dialog: nothing to show it in.
        dismissSnackbar_ = nullptr;
    }
}

void TalkContent::track(const QString& event) {
    if (services_.track) services_.track(AnalyticsEvent{event, std::nullopt});
}

// The parameters have been moved from when source_ and breadcrumbs_ are set, so both read the
// members instead. This relies on services_ and options_ being declared before them in the class.
TalkContainer::TalkContainer(TalkContainerServices services, TalkContainerOptions options, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), options_(std::move(options)), source_(options_.source),
      breadcrumbs_(services_.breadcrumbs) {
    setObjectName(QStringLiteral("talkContainer"));
    if (breadcrumbs_) breadcrumbs_->opened(source_);
    if (services_.track) services_.track(TalkAnalyticsEvent::opened(source_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fadeIn_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{175});
    fadeIn_->setValue(1);
    // Until the set-up has finished: an empty area that fills the dialog.
    show(new QWidget(this));

    setup_ = services_.makeSetupViewModel();
    std::weak_ptr<bool> alive = alive_;
    // Notifications during initialization are ignored, as the display mode may not be settled yet.
    // The coroutine below calls follow() once when it has finished, and from then on this listener
    // does.
    setupListener_ = setup_->addListener([this, alive] {
        if (!alive.expired() && initialized_) follow();
    });
    // The data comes in as parameters because a coroutine copies those into its frame. Captures
    // would stay in the lambda object, which is gone once the constructor returns while the
    // coroutine may still be waiting.
    const auto initialize = [](std::shared_ptr<TalkSetupViewModel> setup, TalkMode mode, std::shared_ptr<ErrorReportingService> errors,
                               std::weak_ptr<bool> alive, QPointer<TalkContainer> self) -> QCoro::Task<> {
        try {
            auto initializing = setup->initialize(mode);
            co_await std::move(initializing);
        } catch (...) {
            // Reported; the container goes on with what the set-up knows.
            if (errors) errors->report(std::current_exception(), {QStringLiteral("talk"), QStringLiteral("setup init")});
        }
        // The container may have been closed during the wait, so this check has to come after the
        // co_await and before self is used. It is reached after a failure too.
        if (alive.expired() || !self) co_return;
        self->initialized_ = true;
        self->follow();
    };
    kit::startDetached(initialize(setup_, options_.mode, services_.errors, alive, QPointer<TalkContainer>(this)));
}

// Keeps at most one of content_ and setupView_ set; a call that brings no change of mode does
// nothing. The pointer to the leaving view is only cleared here, because show() still needs that
// widget for the fade and deletes it later.
void TalkContainer::follow() {
    const bool feature = setup_->displayMode() == TalkDisplayMode::feature;
    if (feature && !content_) {
        setupView_ = nullptr;
        // Services and options are copied, so a capture shown again after a return to the set-up
        // starts from the same options with a new view model.
        content_ = new TalkContent(services_, options_, this);
        show(content_);
    } else if (!feature && !setupView_) {
        content_ = nullptr;
        setupView_ = new TalkSetup(setup_, this);
        show(setupView_);
    }
}

// Holds at most two views, shown_ and outgoing_. If a switch comes during a fade, the view already
// fading out is deleted at once and the one fading in becomes the outgoing view.
void TalkContainer::show(QWidget* view) {
    // The view before fades out where it stood while the new one fades in, sliding up by 4. Both
    // views hold parts that fade through effects of their own (the set-up's two steps): an
    // effect that drew them straight at full opacity would begin a second painter on the
    // window's surface, and those parts would paint nothing in that frame.
    if (outgoing_) delete outgoing_.data();
    QPointer<kit::TransformEffect> fading;
    if (shown_) {
        outgoing_ = shown_;
        // Out of the layout the old view keeps its geometry, while the new one is laid out in its
        // place.
        layout()->removeWidget(outgoing_);
        fading = new kit::TransformEffect(outgoing_);
        // Setting an effect deletes the one the view had, which exists if it was still fading in.
        // That is why the effects are held by QPointer.
        outgoing_->setGraphicsEffect(fading);
        outgoing_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    shown_ = view;
    layout()->addWidget(view);
    QPointer<kit::TransformEffect> opacity = new kit::TransformEffect(view);
    view->setGraphicsEffect(opacity);
    fadeIn_->stop();
    fadeIn_->setValue(0);
    QPointer<QWidget> incoming(view);
    auto* box = static_cast<QVBoxLayout*>(layout());
    const auto apply = [this, incoming, opacity, fading, box] {
        // A listener left from an earlier switch finds another view in shown_ and does nothing.
        if (!incoming || shown_ != incoming) return;
        const double v = kit::curves::easeOut().transform(fadeIn_->value());
        if (opacity) opacity->setOpacity(v);
        if (fading) fading->setOpacity(1 - v);
        // The top margin carries the slide: 4 at v 0, 2 at v 0.5 and 0 at v 1.
        box->setContentsMargins(0, static_cast<int>(std::lround(4 * (1 - v))), 0, 0);
        if (fadeIn_->value() < 1) return;
        // Fully shown, the view paints without the effect, and the one before goes.
        incoming->setGraphicsEffect(nullptr);
        if (outgoing_) {
            outgoing_->hide();
            // Deleted from the event loop, so that the view is not destroyed inside the
            // animation's own callback.
            outgoing_->deleteLater();
            outgoing_ = nullptr;
        }
    };
    if (fadeListener_) fadeIn_->removeListener(fadeListener_);
    fadeListener_ = fadeIn_->addListener(apply);
    // Sets opacity 0 and the margin of 4 before the view is shown; otherwise its first frame could
    // appear at full strength.
    apply();
    view->show();
    if (outgoing_) outgoing_->raise();
    fadeIn_->forward();
}

// The content is deleted by hand because, as a child widget, it would otherwise go in ~QWidget,
// after the set-up was disposed and the closing breadcrumb written. With the flag reset first, an
// initialization still waiting ends without touching the container.
TalkContainer::~TalkContainer() {
    alive_.reset();
    setup_->removeListener(setupListener_);
    // The content goes first: its view model's cancellation reports through the services.
    delete content_;
    content_ = nullptr;
    setup_->dispose();
    if (breadcrumbs_) breadcrumbs_->closed(source_);
}

}  // namespace quillane::talk

#include "moc_talk_container.cpp"
