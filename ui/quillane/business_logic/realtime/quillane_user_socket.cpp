/*
 * Runs the user's single Phoenix connection: it builds the socket, signs it in through the query,
 * publishes the connection's status and hands out one channel per topic. The client is made on
 * first use by connect or channel, and disconnect throws it away together with its channels. Its
 * open, close and error events drive the status, the callers waiting in connect, and the handling
 * of refused tokens. The refusal record is shared with the query builder: an error event asks for
 * a fresh token there, the next query fetches it, and a second refusal ends the session.
 */
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"

#include "ui/quillane/business_logic/realtime/phoenix_quillane_channel.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/quillane/business_logic/realtime/get_quillane_user_socket_params_use_case.h"

#include <QHostAddress>

namespace quillane {

namespace {

// The names are indexed by the event kind's number, so their order must follow the enum's, and a
// new kind needs a name here. The text ends up in breadcrumbs and in the waiters' exceptions, so
// secrets are taken out at this one place.
QString eventText(const kit::PhoenixSocketEvent& event) {
    static const char* kinds[] = {"open", "close", "error"};
    return redactSecrets(QStringLiteral("PhoenixSocketEvent.%1(%2)")
                             .arg(QLatin1String(kinds[static_cast<int>(event.kind)]), event.reason));
}
}  // namespace

// The switch has no default, so a compiler can warn when a new status is left out; unknown leaves
// it and takes the return below.
QString socketConnectionStatusName(SocketConnectionStatus status) {
    switch (status) {
    case SocketConnectionStatus::connected: return QStringLiteral("connected");
    case SocketConnectionStatus::disconnected: return QStringLiteral("disconnected");
    case SocketConnectionStatus::unknown: break;
    }
    return QStringLiteral("unknown");
}

// Compares against socketConnectionStatusName and so needs no second table of names, but a new
// status must be added to this list to be found. The match is exact: "Connected" throws.
SocketConnectionStatus socketConnectionStatusByName(const QString& name) {
    for (auto status : {SocketConnectionStatus::unknown, SocketConnectionStatus::connected, SocketConnectionStatus::disconnected}) {
        if (socketConnectionStatusName(status) == name) return status;
    }
    throw kit::ArgumentError(name, QStringLiteral("name"), QStringLiteral("No SocketConnectionStatus of this name"));
}

// A list of pairs and not a map, so the parameters keep this order in the query. The flags share
// one value: "a" and "b" go out as "a,b".
QList<std::pair<QString, QString>> QuillaneUserSocketParams::toMap() const {
    return {{QStringLiteral("anonymous_id"), anonymousId},
            {QStringLiteral("app_version"), appVersion},
            {QStringLiteral("device_model"), deviceModel},
            {QStringLiteral("os_version"), osVersion},
            {QStringLiteral("platform"), platform},
            {QStringLiteral("token"), token},
            {QStringLiteral("active_feature_flags"), activeFeatureFlags.join(QLatin1Char(','))}};
}

// Encodes the values only, as the keys are plain words. A token "a+b" goes out as "a%2Bb", and the
// comma between two flags as "%2C".
QUrlQuery QuillaneUserSocketParams::toQuery() const {
    QUrlQuery query;
    for (const auto& [key, value] : toMap()) {
        // Left as it is, a "+" would read as a blank and "%41" as "A" on the server. A non-null
        // empty text keeps the "=" of an empty value.
        auto encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
        if (encoded.isNull()) encoded = QStringLiteral("");
        query.addQueryItem(key, encoded);
    }
    return query;
}

namespace {
// Takes both pointers by value, so the coroutine's frame keeps them alive while the token is
// fetched, even if the socket is destroyed meanwhile.
QCoro::Task<QUrlQuery> gatherQuery(std::shared_ptr<GetQuillaneUserSocketParamsUseCase> paramsUseCase,
                                   std::shared_ptr<RefusedCredentials> refusals) {
    const bool fresh = refusals && refusals->freshTokenNext;
    const auto params = co_await paramsUseCase->call(fresh);
    // Only an attempt that got its fresh token counts as one: a refresh that could not be made
    // (the identity service out of reach) is asked for again by the next attempt.
    if (fresh) {
        // Both flags change together: from here on a refusal counts against the fresh token, which
        // is how onRefusedCredentials tells the second refusal from the first.
        refusals->freshTokenNext = false;
        refusals->freshTokenSent = true;
    }
    co_return params.toQuery();
}

// For the constructor that takes a plain provider. A provider that throws is reported here and the
// exception passed on, so no query is made without its parameters.
QCoro::Task<QUrlQuery> queryOf(PhoenixQuillaneUserSocket::ParamsProvider params,
                               std::shared_ptr<ErrorReportingService> errorReporting) {
    try {
        co_return params().toQuery();
    } catch (...) {
        errorReporting->report(std::current_exception());
        throw;
    }
}
}  // namespace

std::unique_ptr<kit::PhoenixSocket> PhoenixSocketFactory::createSocket(const QUrl& endpoint,
                                                                       std::shared_ptr<GetQuillaneUserSocketParamsUseCase> paramsUseCase,
                                                                       std::shared_ptr<RefusedCredentials> refusals) const {
    if (!paramsUseCase) throw kit::ArgumentError(QStringLiteral("null"), QStringLiteral("paramsUseCase"), QStringLiteral("Must not be null"));
    // The endpoint may already have been through realtimeEndpoint; a second pass changes nothing,
    // since it sets the same path and clears the query again.
    return std::make_unique<kit::PhoenixSocket>(
        realtimeEndpoint(endpoint), kit::PhoenixSocket::AsyncParamsBuilder([paramsUseCase = std::move(paramsUseCase), refusals = std::move(refusals)] {
            return gatherQuery(paramsUseCase, refusals);
        }));
}

// Keeps the host and port but fixes the rest: a configured path and query such as "/foo?x=1"
// become "/socket/websocket" without query, as the parameters are added by the socket's builder. A
// missing scheme becomes wss; https, for example, throws.
QUrl realtimeEndpoint(const QUrl& configured) {
    QUrl url = configured;
    if (url.scheme().isEmpty()) url.setScheme(QStringLiteral("wss"));
    const auto scheme = url.scheme().toLower();
    // The token travels in the query, so an unencrypted ws connection is accepted only when it
    // stays on this machine.
    if (scheme != QStringLiteral("wss") && !(scheme == QStringLiteral("ws") && isLoopbackHost(url.host()))) {
        throw kit::ArgumentError(configured.toString(), QStringLiteral("endpoint"),
                                 QStringLiteral("The realtime endpoint must use wss (ws only on loopback)"));
    }
    url.setPath(QStringLiteral("/socket/websocket"));
    url.setQuery(QString());
    return url;
}

// The endpoint is checked while the members are set up, so a bad one throws here and not at the
// first connect.
PhoenixQuillaneUserSocket::PhoenixQuillaneUserSocket(QUrl endpoint, std::shared_ptr<GetQuillaneUserSocketParamsUseCase> paramsUseCase,
                                                     std::shared_ptr<ErrorReportingService> errorReporting, PhoenixSocketFactory factory)
    : endpoint_(realtimeEndpoint(endpoint)),
      paramsUseCase_(std::move(paramsUseCase)),
      factory_(factory),
      errorReporting_(std::move(errorReporting)) {
    // Looks at the member because the parameter has been moved from by now.
    if (!paramsUseCase_) throw kit::ArgumentError(QStringLiteral("null"), QStringLiteral("paramsUseCase"), QStringLiteral("Must not be null"));
}

PhoenixQuillaneUserSocket::PhoenixQuillaneUserSocket(QUrl endpoint, ParamsProvider params,
                                                     std::shared_ptr<ErrorReportingService> errorReporting)
    : endpoint_(realtimeEndpoint(endpoint)), params_(std::move(params)), errorReporting_(std::move(errorReporting)) {}

PhoenixQuillaneUserSocket::~PhoenixQuillaneUserSocket() = default;

void PhoenixQuillaneUserSocket::crumb(const QString& message) {
    errorReporting_->leaveBreadcrumb(redactSecrets(message), kWebsocketBreadcrumbCategory);
}

// Does nothing while a client exists, so connect and channel can both call it in either order.
// After disconnect it builds a new client and subscribes again.
void PhoenixQuillaneUserSocket::initialize() {
    if (client_) return;
    crumb(QStringLiteral("Initialize Phoenix websocket channel."));
    if (paramsUseCase_) {
        client_ = factory_.createSocket(endpoint_, paramsUseCase_, refusals_);
    } else {
        client_ = std::make_unique<kit::PhoenixSocket>(
            endpoint_, kit::PhoenixSocket::AsyncParamsBuilder([params = params_, reporting = errorReporting_] { return queryOf(params, reporting); }));
    }
    // Set before anything connects, so the first frames of these two events already keep their
    // payload as text for watchText.
    client_->readPayloadsAsText({kStreamBatchEvent, kStreamSnapshotEvent});
    // The callback holds a bare this, so the subscription must not outlive this object; disconnect
    // drops it before the client.
    clientEvents_ = client_->events().listen([this](const kit::PhoenixSocketEvent& event) {
        switch (event.kind) {
        // The record is overwritten in place, not replaced, because the query builder holds the
        // same object. A connection that opened proves the token good, so the count of refusals
        // starts over.
        case kit::PhoenixSocketEvent::Kind::open:
            *refusals_ = RefusedCredentials{};
            status_.add(SocketConnectionStatus::connected);
            crumb(QStringLiteral("Connected to Veltra.\n") + eventText(event));
            // The list is emptied before the first waiter is completed: one that resumes at once
            // may call connect again and add to openWaiters_, which would upset a loop over the
            // member itself.
            for (auto& waiter : std::exchange(openWaiters_, {})) waiter.complete();
            break;
        case kit::PhoenixSocketEvent::Kind::close:
            status_.add(SocketConnectionStatus::disconnected);
            crumb(QStringLiteral("Closed connection to Veltra.\n") + eventText(event));
            failOpenWaiters(event);
            break;
        case kit::PhoenixSocketEvent::Kind::error:
            status_.add(SocketConnectionStatus::disconnected);
            crumb(QStringLiteral("An error occurred with the connection to Veltra.\n") + eventText(event));
            // Comes before the waiters fail, so that a caller who reconnects straight away already
            // gets the fresh token asked for.
            onRefusedCredentials(event);
            failOpenWaiters(event);
            break;
        }
    });
}

// Allows one refresh before giving up. The first 401 or 403 sets freshTokenNext; further ones
// change nothing until gatherQuery has got a fresh token and set freshTokenSent; a refusal after
// that ends the session. Other statuses are left alone.
void PhoenixQuillaneUserSocket::onRefusedCredentials(const kit::PhoenixSocketEvent& event) {
    if (event.refusedStatus != 401 && event.refusedStatus != 403) return;
    if (!refusals_->freshTokenSent) {
        // The exchange returns the old value, so the breadcrumb is left once even if several
        // attempts are refused before a fresh token arrives.
        if (!std::exchange(refusals_->freshTokenNext, true)) {
            crumb(QStringLiteral("The server refused the socket's token (status %1); the next attempt asks for a fresh one.").arg(event.refusedStatus));
        }
        return;
    }
    // Cleared before the callback, so a connection started from there begins with a clean count.
    refusals_->freshTokenSent = false;
    crumb(QStringLiteral("The server refused a fresh token too (status %1): the session is over.").arg(event.refusedStatus));
    if (sessionRefused_) sessionRefused_();
}

void PhoenixQuillaneUserSocket::failOpenWaiters(const kit::PhoenixSocketEvent& event) {
    for (auto& waiter : std::exchange(openWaiters_, {})) {
        waiter.completeError(std::make_exception_ptr(kit::PhoenixException(eventText(event))));
    }
}

// Returns once the socket is open and throws if it closes or fails first. Callers that overlap
// each add a waiter, and one open event completes them all.
QCoro::Task<> PhoenixQuillaneUserSocket::connect() {
    crumb(QStringLiteral("Connect Phoenix websocket"));
    initialize();
    if (client_->isConnected()) co_return;
    kit::Completer<void> opened;
    // Registered before client_->connect(), or an event raised during that call would find no one
    // waiting.
    openWaiters_.push_back(opened);
    client_->connect();
    try {
        co_await opened.future();
    } catch (...) {
        // The event handler may have published this status already; connectionStateChanges drops
        // the repeat.
        status_.add(SocketConnectionStatus::disconnected);
        throw;
    }
}

// Publishes the status itself because the client's events are no longer heard once the
// subscription is dropped, which happens first so that its closing does not run the handler.
QCoro::Task<> PhoenixQuillaneUserSocket::disconnect() {
    crumb(QStringLiteral("Disconnect Phoenix websocket"));
    status_.add(SocketConnectionStatus::disconnected);
    if (client_) {
        clientEvents_ = {};
        client_->disconnect();
        // These channels belong to the client about to go; clearing them makes the next channel
        // call build new ones on the new client.
        channels_.clear();
        client_.reset();
    }
    // The close event that would have failed them is no longer heard, so callers still in connect
    // are released here.
    for (auto& waiter : std::exchange(openWaiters_, {})) {
        waiter.completeError(std::make_exception_ptr(kit::PhoenixException(QStringLiteral("Socket disconnected"))));
    }
    co_return;
}

bool PhoenixQuillaneUserSocket::isConnectedNow() const { return client_ && client_->isConnected(); }

QCoro::Task<bool> PhoenixQuillaneUserSocket::isConnected() { co_return isConnectedNow(); }

// Drops repeats of the same status, which several places here publish without checking the last
// one.
kit::Stream<SocketConnectionStatus> PhoenixQuillaneUserSocket::connectionStateChanges() {
    return kit::distinct(status_.stream());
}

// Gives the same channel for the same topic until disconnect, so params count only on the first
// call; later ones are ignored.
std::shared_ptr<QuillaneChannel> PhoenixQuillaneUserSocket::channel(const QString& topic, kit::Json params) {
    initialize();
    // Adds an empty slot for a new topic. If building the channel throws, the slot stays empty and
    // the next call tries again.
    auto& slot = channels_[topic];
    if (!slot) {
        auto channel = std::make_shared<PhoenixQuillaneChannel>(client_->channel(topic, std::move(params)), errorReporting_);
        // Held weakly because callers may keep a channel longer than this socket; refusals after
        // that go nowhere.
        const std::weak_ptr<kit::PublishSubject<QString>> refused = refused_;
        channel->setRefusalListener([refused](const QString& event) {
            if (const auto subject = refused.lock()) subject->add(event);
        });
        slot = std::move(channel);
    }
    return slot;
}

}  // namespace quillane
