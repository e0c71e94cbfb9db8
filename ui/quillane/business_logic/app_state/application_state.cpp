/*
 * Decides which state the application is in from the sign-in and the presence of a stored account,
 * and carries that state over an IPC channel as short text. In ZynAppStateService the first
 * watchState queues initialize, which merges both sources; each changed pair goes to
 * onUpdatedCombinedExternalEvents, which calls setState and then starts the connection or cleans
 * up. IpcAppStateServiceHandler serves such a service to the windows, and IpcAppStateService is
 * the window's end, turning the text back into states. The connection start reads state_ again
 * after its wait, so the state has to be set before the start is asked for.
 */
#include "ui/quillane/business_logic/app_state/application_state.h"

#include "kit/async/detached.h"

#include <QCoreApplication>
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/utils/loggers.h"

namespace quillane {

QString toString(const ApplicationState& state) {
    if (std::holds_alternative<ApplicationInitializing>(state)) return QStringLiteral("ApplicationInitializing{}");
    if (const auto* onboarding = std::get_if<ApplicationOnboarding>(&state))
        return QStringLiteral("ApplicationOnboarding{singInMethodType: %1}").arg(toString(onboarding->singInMethodType));
    if (std::holds_alternative<ApplicationUnauthenticated>(state)) return QStringLiteral("ApplicationUnauthenticated{}");
    // The branches above leave one alternative, so std::get cannot fail here. A new alternative in
    // the variant needs its own branch, or this line throws std::bad_variant_access for it.
    return QStringLiteral("ApplicationAuthenticated{performedLogin: %1}")
        .arg(std::get<ApplicationAuthenticated>(state).performedLogin ? QStringLiteral("true") : QStringLiteral("false"));
}

// The handler sends this text and deserializeApplicationState reads it in the window, so the two
// have to change together. The flag survives the trip: ApplicationAuthenticated{false} becomes
// "authenticated:false" and is read back as an equal state.
QString serialize(const ApplicationState& state) {
    if (std::holds_alternative<ApplicationInitializing>(state)) return QStringLiteral("initializing");
    if (const auto* onboarding = std::get_if<ApplicationOnboarding>(&state))
        return QStringLiteral("onboarding:") + providerString(onboarding->singInMethodType);
    if (std::holds_alternative<ApplicationUnauthenticated>(state)) return QStringLiteral("unauthenticated");
    return std::get<ApplicationAuthenticated>(state).performedLogin ? QStringLiteral("authenticated:true") : QStringLiteral("authenticated:false");
}

ApplicationState deserializeApplicationState(const QString& text) {
    if (text == QLatin1String("initializing")) return ApplicationInitializing{};
    if (text == QLatin1String("unauthenticated")) return ApplicationUnauthenticated{};
    // Exactly two parts are accepted below: "onboarding:google.com" splits into "onboarding" and
    // "google.com", while a bare "authenticated" gives one part and "authenticated:true:x" three,
    // and both end at the unsupported error.
    const QStringList parts = text.split(u':');
    if (parts.size() == 2 && parts[0] == QLatin1String("onboarding")) {
        // The provider is read by the parser for authentication states, so its result may be
        // another alternative than Authenticated; that carries no sign-in method and is refused.
        const AuthenticationState read = deserializeAuthenticationState(parts[1]);
        if (const auto* signedIn = std::get_if<Authenticated>(&read)) return ApplicationOnboarding{signedIn->signInMethodType};
        throw kit::StateError(QStringLiteral("Inconsistent state: application unauthenticated in onboarding"));
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("authenticated")) {
        // Checked first because the comparison below would take any other text, "True" for
        // instance, as false.
        if (parts[1] != QLatin1String("true") && parts[1] != QLatin1String("false"))
            throw kit::StateError(QStringLiteral("Invalid performedLogin value: %1").arg(parts[1]));
        return ApplicationAuthenticated{parts[1] == QLatin1String("true")};
    }
    throw UnsupportedError(QStringLiteral("Unsupported application state: %1").arg(text));
}

kit::Stream<QString> WatchUserIdentifierUseCase::call() {
    // Both sides start with none because combineLatest gives nothing until each side has a value;
    // without that, a sign-in would wait for the first account event. If the sign-in gives "u1"
    // while no account is stored, "u1" goes out; when the account "u1" is stored later, distinct
    // drops the repeat.
    auto combined = kit::combineLatest(kit::startWith(accounts_->watchAccountId(), std::optional<QString>()),
                                       kit::startWith(auth_->watchAuthenticationUserIdentifier(), std::optional<QString>()),
                                       [](const std::optional<QString>& account, const std::optional<QString>& signedIn) {
                                           return account ? account : signedIn;
                                       });
    return kit::distinct(kit::map(kit::where(combined, [](const std::optional<QString>& id) { return id.has_value() && !id->isEmpty(); }),
                                  [](const std::optional<QString>& id) { return *id; }));
}

ZynAppStateService::ZynAppStateService(Collaborators collaborators) : c_(std::move(collaborators)) {}

kit::Stream<ApplicationState> ZynAppStateService::watchState() {
    // Only the first call queues the initialization; later calls just listen. The flag is set
    // before queueing, so two calls made before the event loop runs still start it once.
    if (!initialized_) {
        initialized_ = true;
        // From the event loop, once the caller has listened: its first state reaches it.
        const std::weak_ptr<ZynAppStateService> weak = weak_from_this();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak] {
                // The queued call holds no strong reference, so a service destroyed before the
                // event loop gets here is not initialized.
                if (const auto self = weak.lock()) kit::startDetached(self->initialize());
            },
            Qt::QueuedConnection);
    }
    // A publish subject passes on changes only, so a later listener does not get the present state
    // from here; currentStateThenChanges adds it for the windows.
    return kit::distinct(states_.stream());
}

// Empty text stands for no stored account. Only the account is asked, not the sign-in's user id.
QCoro::Task<QString> ZynAppStateService::getUserIdentifier() { co_return c_.accounts->accountIdOrNull().value_or(QString()); }

QCoro::Task<> ZynAppStateService::initialize() {
    // Keeps the service alive across the wait below, after which its members are used again.
    const auto self = shared_from_this();
    inputs_ = kit::Subscription();
    const AuthenticationState authenticationState = co_await c_.checkAuthenticationState();
    const bool currentUserExists = c_.accounts->accountIdOrNull().has_value();
    // Each side is seeded with the value just read, so the first pair is there without waiting for
    // a change. Of the account only its existence counts: one id replaced by another makes no new
    // pair.
    auto combined = kit::combineLatest(kit::startWith(c_.watchAuthState(), authenticationState),
                                       kit::startWith(kit::distinct(kit::map(c_.accounts->watchAccountId(),
                                                                            [](const std::optional<QString>& id) { return id.has_value(); })),
                                                      currentUserExists),
                                       [](const AuthenticationState& state, const bool& exists) { return Inputs{state, exists}; });
    const std::weak_ptr<ZynAppStateService> weak = weak_from_this();
    auto evaluated = kit::asyncMap(kit::distinct(combined), [weak](const Inputs& inputs) -> QCoro::Task<bool> {
        // A coroutine's parameters are kept in its frame, while a lambda's captures stay in the
        // lambda object, which may be gone when the coroutine resumes. So the inner lambda
        // captures nothing and gets both values as arguments.
        return [](std::weak_ptr<ZynAppStateService> target, Inputs next) -> QCoro::Task<bool> {
            const auto service = target.lock();
            if (!service) co_return false;
            co_await service->onUpdatedCombinedExternalEvents(next);
            co_return true;
        }(weak, inputs);
    });
    // The work is done in the mapped task, and its bool has no further use; listening is what sets
    // the chain going.
    inputs_ = evaluated.listen([](const bool&) {});
}

void ZynAppStateService::startConnection(bool atStart) {
    // Marks this start. If start 1 is still waiting when start 2 is asked for, the counter reads 2
    // when start 1 wakes, and start 1 ends without touching the connection.
    const std::uint64_t start = ++connectionStarts_;
    std::function<QCoro::Task<>()> wait = atStart ? c_.untilWindowsAnswered : nullptr;
    // A start that a sign-out stops, or that an offline spell holds up past its bound, is no
    // failure of this service: the connection's own attempts go on (or ended on purpose).
    kit::startDetached([](std::weak_ptr<ZynAppStateService> weak, std::uint64_t start, std::function<QCoro::Task<>()> wait) -> QCoro::Task<> {
        if (wait) {
            auto waiting = wait();
            co_await std::move(waiting);
            // Locked only after the wait, so a waiting start does not keep the service alive.
            // Everything may have changed meanwhile, hence the three checks: the service is still
            // there, no newer start was asked for, and the user is still signed in.
            const auto self = weak.lock();
            if (!self || self->connectionStarts_ != start || !std::holds_alternative<ApplicationAuthenticated>(self->state_)) co_return;
        }
        const auto self = weak.lock();
        if (!self) co_return;
        const std::shared_ptr<AuthenticatedService> service = self->c_.authenticatedService;
        try {
            co_await service->startConnection();
        } catch (const ConnectionNotStartedException& notStarted) {
            // Only this exception counts as an expected outcome; any other leaves the detached
            // task.
            applicationStateLogger().info(notStarted.message());
        }
    }(weak_from_this(), start, std::move(wait)));
}

QCoro::Task<> ZynAppStateService::onUpdatedCombinedExternalEvents(Inputs inputs) {
    const auto self = shared_from_this();
    applicationStateLogger().info(QStringLiteral("Account state changed: authenticationState: %1, currentUserExists: %2")
                                      .arg(toString(inputs.authenticationState), inputs.currentUserExists ? QStringLiteral("true") : QStringLiteral("false")));
    // Read before any setState below, since it decides afterwards whether this event is a way into
    // or out of the signed-in state.
    const bool signedInNow = std::holds_alternative<ApplicationAuthenticated>(state_);
    if (std::holds_alternative<AuthenticationStateUnknown>(inputs.authenticationState)) {
        // At the start a stored account is enough to go on while the sign-in is unknown. When the
        // pair {Authenticated, true} follows, the flag turns from false to true, but signedInNow
        // already holds and no second connection is started.
        if (inputs.currentUserExists && std::holds_alternative<ApplicationInitializing>(state_)) {
            setState(ApplicationAuthenticated{false});
            startConnection(true);
            co_return;
        }
        // An unreachable sign-in service while signed in is an offline spell, not a sign-out:
        // the account, its data and its unsent jobs stay, and so does the connection.
        if (inputs.currentUserExists && signedInNow) co_return;
        // Only a way out of the signed-in state cleans up: before it (half-way through a sign-in
        // with an e-mail link, say) there is no connection to stop, and what the sign-in keeps
        // (the login e-mail) must stay.
        setState(ApplicationUnauthenticated{});
        // The state goes out before the clean-up is awaited, so listeners need not wait for it,
        // and a connection start still waiting finds the user signed out.
        if (signedInNow) co_await onUnauthenticated();
        co_return;
    }
    if (std::holds_alternative<Unauthenticated>(inputs.authenticationState)) {
        setState(ApplicationUnauthenticated{});
        if (signedInNow) co_await onUnauthenticated();
        co_return;
    }
    const auto method = std::get<Authenticated>(inputs.authenticationState).signInMethodType;
    // True means another user's kept data was to be cleared. The inputs were taken before that and
    // may still report an account, so this goes to onboarding without looking at
    // currentUserExists.
    if (!signedInNow && co_await settleRefusedSession()) {
        setState(ApplicationOnboarding{method});
        co_return;
    }
    if (!inputs.currentUserExists) {
        setState(ApplicationOnboarding{method});
        co_return;
    }
    // Has to be read before setState replaces the initializing state. It is true only for a user
    // found signed in at the start, whose connection waits for the windows.
    const bool atStart = std::holds_alternative<ApplicationInitializing>(state_);
    setState(ApplicationAuthenticated{true});
    if (!signedInNow) startConnection(atStart);
}

QCoro::Task<> ZynAppStateService::onUnauthenticated() {
    // The connection is stopped first, whether the data is then kept or cleared. A failure to stop
    // is reported by runReported and does not keep the account from being cleared.
    auto stopping = runReported(c_.authenticatedService->stopConnection());
    co_await std::move(stopping);
    if (c_.refusedUserId && c_.refusedUserId()) {
        applicationStateLogger().info(
            QStringLiteral("The backend no longer accepts the sign-in: the local data and the unsent changes are kept for the next sign-in"));
        co_return;
    }
    if (!c_.clearAccount) co_return;
    auto clearing = runReported(c_.clearAccount());
    co_await std::move(clearing);
}

QCoro::Task<> ZynAppStateService::runReported(QCoro::Task<> step) {
    // C++ does not allow co_await inside a catch handler, so the exception is carried out of it
    // and reported afterwards.
    std::exception_ptr failure;
    try {
        co_await std::move(step);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_await c_.errorReporting->logException(failure, QString());
}

QCoro::Task<bool> ZynAppStateService::settleRefusedSession() {
    const auto refused = c_.refusedUserId ? c_.refusedUserId() : std::nullopt;
    // After an ordinary sign-out there is nothing to settle, and the kept-data steps below are
    // skipped.
    if (!refused) co_return false;
    const auto current = c_.signedInUserId ? c_.signedInUserId() : std::nullopt;
    // refused holds a value here, so a missing current id compares as different: with "u1" refused
    // and no id known now, the data is treated as another user's and cleared.
    const bool sameUser = current == refused;
    if (sameUser) {
        applicationStateLogger().info(QStringLiteral("The refused sign-in's user signed in again: the kept data and unsent changes go on"));
    } else {
        applicationStateLogger().info(QStringLiteral("Another user signed in: the data kept of the refused sign-in is cleared"));
        if (c_.clearAccount) {
            auto clearing = runReported(c_.clearAccount());
            co_await std::move(clearing);
        }
    }
    if (c_.forgetRefusedSession) {
        // Forgotten in both cases and after the clearing, so that the next sign-in is not settled
        // against the same refusal again.
        auto forgetting = runReported(c_.forgetRefusedSession());
        co_await std::move(forgetting);
    }
    co_return !sameUser;
}

void ZynAppStateService::setState(ApplicationState state) {
    // Equal states stop here, so listeners, log and breadcrumbs see real changes only.
    // ApplicationAuthenticated{false} and ApplicationAuthenticated{true} differ and count as a
    // change.
    if (state == state_) return;
    // Stored before it is sent, so a listener that calls getState during the notification reads
    // the new state.
    state_ = state;
    states_.add(state);
    const QString message = QStringLiteral("Application state changed to %1").arg(toString(state));
    applicationStateLogger().info(message);
    c_.errorReporting->leaveBreadcrumb(message, QStringLiteral("AppStateService"));
}

namespace {

QString identifierTextOf(const IpcValue& value) {
    const auto* text = value.as_string();
    // A null answer or any other value that is not text fails here instead of passing for an empty
    // identifier or state.
    if (!text) throw kit::FormatException(QStringLiteral("Expected text"), QString::fromStdString(value.debug()));
    return QString::fromStdString(*text);
}

}  // namespace

IpcAppStateService::IpcAppStateService(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kAppStateServiceChannel)) {}

QCoro::Task<ApplicationState> IpcAppStateService::getState() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getState"));
    co_return deserializeApplicationState(identifierTextOf(answer));
}

kit::Stream<ApplicationState> IpcAppStateService::watchState() {
    const auto channel = channel_;
    auto pushed = kit::Stream<ApplicationState>::create(false, [channel](const std::shared_ptr<kit::StreamSink<ApplicationState>>& sink) {
        const std::weak_ptr<kit::StreamSink<ApplicationState>> weak = sink;
        // While the helper is away the window is initializing. The helper's stream starts with
        // its state at the listen, and it is listened to again once the helper is back: a helper
        // that restarted and settled (signed in, say) brings the window along without a change.
        auto& connection = channel->connectionState();
        // Only the disconnect is acted on; the way back needs nothing here, as the stream below
        // brings the state again. The sink is held weakly, so this listener does not keep a
        // finished stream alive.
        const int listener = connection.addListener([weak, channel] {
            const auto live = weak.lock();
            if (live && channel->connectionState().value() == IpcConnectionState::disconnected) live->add(ApplicationInitializing{});
        });
        sink->addResource(kit::Subscription([channel, listener] { channel->connectionState().removeListener(listener); }));
        sink->addResource(channel->receiveBroadcastStream(QStringLiteral("watchState"))
                              .listen(
                                  [weak](const IpcValue& value) {
                                      const auto live = weak.lock();
                                      if (!live) return;
                                      std::optional<ApplicationState> state;
                                      // Unreadable text becomes an error on the stream instead of
                                      // an exception thrown into the channel. The optional then
                                      // stays empty, so no state follows for that value.
                                      try {
                                          state = deserializeApplicationState(identifierTextOf(value));
                                      } catch (...) {
                                          live->addError(std::current_exception());
                                      }
                                      if (state) live->add(*state);
                                  },
                                  [weak](std::exception_ptr error) {
                                      if (const auto live = weak.lock()) live->addError(std::move(error));
                                  },
                                  [weak] {
                                      if (const auto live = weak.lock()) live->close();
                                  }));
    });
    // Repeats are dropped, yet a reconnect still shows: authenticated, initializing, authenticated
    // are three values, because the middle one separates the equal two.
    return kit::distinct(pushed);
}

QCoro::Task<QString> IpcAppStateService::getUserIdentifier() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getUserIdentifier"));
    co_return identifierTextOf(answer);
}

kit::Stream<QString> IpcAppStateService::watchUserIdentifier() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchUserIdentifier")), identifierTextOf);
}

namespace {

using StateSink = std::weak_ptr<kit::StreamSink<ApplicationState>>;

QCoro::Task<> sendCurrentThenChanges(std::shared_ptr<AppStateService> service, StateSink target,
                                     std::shared_ptr<std::vector<ApplicationState>> changes, std::shared_ptr<bool> ready) {
    std::optional<ApplicationState> current;
    // A failed read is kept until the flag is set; otherwise the changes would go on being queued
    // and the window would never see them.
    std::exception_ptr failure;
    try {
        current = co_await service->getState();
    } catch (...) {
        failure = std::current_exception();
    }
    *ready = true;
    const auto live = target.lock();
    if (!live) co_return;
    if (current) live->add(*current);
    if (failure) live->addError(failure);
    // Nothing is awaited between setting the flag and this loop, so the queue goes out before the
    // coroutine can be suspended again. A change that the read had already seen is sent twice
    // here; the window's distinct drops a direct repeat.
    for (const ApplicationState& change : std::exchange(*changes, {})) live->add(change);
}

// What a window's listen gets: the state at the listen, then each change. A window back after
// the helper restarted asks for the state before it listens again; a helper that settled in
// between would otherwise give it no change to see, and the window would stay initializing.
// Changes made while the state is read follow it, so the last value is always the newest.
kit::Stream<ApplicationState> currentStateThenChanges(std::shared_ptr<AppStateService> service) {
    return kit::Stream<ApplicationState>::create(true, [service](const std::shared_ptr<kit::StreamSink<ApplicationState>>& sink) {
        const StateSink weak = sink;
        // The queue and the flag are shared by the listener and the detached read, which both go
        // on after this function has returned.
        auto changes = std::make_shared<std::vector<ApplicationState>>();
        auto ready = std::make_shared<bool>(false);
        // Listened to before the state is read: in the other order a change falling between the
        // two would be lost. The listener queues until the read is done, then passes changes
        // straight on.
        sink->addResource(service->watchState().listen(
            [weak, changes, ready](const ApplicationState& state) {
                const auto live = weak.lock();
                if (!live) return;
                if (*ready) live->add(state);
                else changes->push_back(state);
            },
            [weak](std::exception_ptr error) {
                if (const auto live = weak.lock()) live->addError(std::move(error));
            },
            [weak] {
                if (const auto live = weak.lock()) live->close();
            }));
        kit::startDetached(sendCurrentThenChanges(service, weak, changes, ready));
    });
}

}  // namespace

IpcAppStateServiceHandler::IpcAppStateServiceHandler(EngineContext& context, std::function<std::shared_ptr<AppStateService>()> service) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    // The service is asked for at each request, not when the handler is made. It is passed to the
    // inner coroutine as an argument, so the coroutine's own frame keeps it alive until the answer
    // is there.
    std::map<QString, Answer> answers{
        {QStringLiteral("getState"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             return [](std::shared_ptr<AppStateService> s) -> QCoro::Task<IpcValue> {
                 co_return IpcValue(serialize(co_await s->getState()).toStdString());
             }(service());
         }},
        {QStringLiteral("getUserIdentifier"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             return [](std::shared_ptr<AppStateService> s) -> QCoro::Task<IpcValue> {
                 co_return IpcValue((co_await s->getUserIdentifier()).toStdString());
             }(service());
         }},
    };
    // Both streams send plain text, as the method answers do, which is the one form
    // identifierTextOf accepts at the window's end.
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams{
        {QStringLiteral("watchState"),
         [service](const IpcValue&) {
             return kit::map(currentStateThenChanges(service()), [](const ApplicationState& state) { return IpcValue(serialize(state).toStdString()); });
         }},
        {QStringLiteral("watchUserIdentifier"),
         [service](const IpcValue&) {
             return kit::map(service()->watchUserIdentifier(), [](const QString& id) { return IpcValue(id.toStdString()); });
         }},
    };
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kAppStateServiceChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::answerNull, std::move(answers),
                                                         IpcStreamChannelHandler::OtherStreams::ignore);
}

}  // namespace quillane
