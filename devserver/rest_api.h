#pragma once

#include "devserver/http_message.h"
#include "devserver/token_service.h"

#include "kit/sql/sql_database.h"

#include <QSet>
#include <QString>

#include <deque>
#include <map>
#include <set>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace devserver {

class AccountStore;
class MeetingStandIn;
struct Account;
class DataDir;
class EventStore;
class TokenService;
struct Domain;
struct StoreOutcome;

// The REST endpoints the client calls: the backend API, the integrations API, the AI and voice
// API, and the sign-in stand-in. Every call must carry "accept: application/json" and
// "X-Custom-Release-Version"; an "X-Custom-Bearer" token is verified whenever one is sent, and
// the calls that act for a user require one.
class RestApi {
public:
    RestApi(const DataDir& dir, AccountStore& accounts, EventStore& events, const TokenService& tokens);

    // The address of this server as links point back to it ("http://127.0.0.1:1234").
    void setBaseUrl(QString baseUrl) { baseUrl_ = std::move(baseUrl); }
    const QString& baseUrl() const { return baseUrl_; }
    // The lifetime of the ID tokens the sign-in endpoints issue (24 h unless set).
    void setTokenLifetime(std::chrono::seconds lifetime) { tokenLifetime_ = lifetime; }
    // Handles the request, or nothing when no endpoint has its path.
    std::optional<HttpResponse> handle(const HttpRequest& request);

    // A scripted answer: the next `remaining` calls of `method` (any when empty) to `path` get
    // `status` with {"error": message}, or with `body` exactly when given, instead of their real
    // answer.
    // An upload route's fault may instead act on the transfer: "drop-after" closes the
    // connection once `bytes` of the body arrived, "stall" reads none of it, "slow-read" reads
    // `bytesPerSecond`.
    struct Fault {
        QByteArray method;
        QString path;
        int status = 500;
        QString message;
        std::optional<QByteArray> body;
        int remaining = 1;
        QString action;  // empty: answer with the status
        qint64 bytes = 0;
        qint64 bytesPerSecond = 0;
    };
    // The checks of a streamed upload's head, as handle() makes them for every call: recorded,
    // scripted faults (a transfer fault is handed out in `transferFault`), the API headers and
    // the bearer. The verified user, or the answer that refuses the call.
    std::variant<QString, HttpResponse> admitUpload(const HttpRequest& head, std::optional<Fault>& transferFault);
    void addFault(Fault fault) { faults_.push_back(std::move(fault)); }
    // What creates and ends meetings ("/meetings/v1").
    void setMeetings(MeetingStandIn* meetings) { meetings_ = meetings; }
    // The remote configuration "/remote-config" answers: {key: "true" | "false"}, empty at start.
    void setRemoteConfig(nlohmann::ordered_json entries) { remoteConfig_ = std::move(entries); }
    void clearFaults() { faults_.clear(); }
    // Called with the user's id after each change of that user's integrations (a setting,
    // a connection, a disconnection).
    void setIntegrationsChanged(std::function<void(const QString& userId)> changed) { integrationsChanged_ = std::move(changed); }
    // Called with each event a call stored (the events of a chosen cover image), so that it
    // reaches the sockets of everyone who may see its resource.
    void setEventStored(std::function<void(const Domain& domain, const StoreOutcome& outcome)> stored) { eventStored_ = std::move(stored); }
    // The addresses "/send-sign-in-email" sends links to (compared as normalised addresses);
    // others are refused with 403. None: every address.
    void setSignInAllowList(std::optional<QSet<QString>> emails) { signInAllowList_ = std::move(emails); }
    // A disabled address's link sign-ins are refused with "user-disabled".
    void disableUser(const QString& email) { disabledUsers_.insert(email); }
    // The path POST "/account" answers as "redirect_user_to" (none: null).
    void setAccountRedirect(std::optional<QString> path) { accountRedirect_ = std::move(path); }

    // The REST calls received (the last kMaxRecorded), oldest first, for tests to check what a
    // client sent: {"method", "path", "query": [[name, value]...], "headers": [[name, value]...],
    // "body", "bearer_user"}. The bearer's value is recorded as "Bearer <redacted>" and
    // "bearer_user" names the user its token verified as (null without a valid one). A body
    // longer than kMaxRecordedBody bytes is recorded as {"truncated": true, "size", "start"}
    // with its first kMaxRecordedBody bytes, and the oldest calls go once all together pass
    // kMaxRecordedBytes.
    nlohmann::ordered_json receivedRequests(bool clear);
    static constexpr std::size_t kMaxRecorded = 200;
    static constexpr std::size_t kMaxRecordedBody = 4096;
    static constexpr std::size_t kMaxRecordedBytes = 4 * 1024 * 1024;

private:
    struct Call {
        const HttpRequest& request;
        QStringList segments;  // the path below the API's root split at "/", without the empty first one
        QString userId;        // the verified bearer's user, empty without one
        QString apiRoot;       // the root the API was reached under: "", "/integrations" or "/zynpowers"
    };
    struct Route {
        QByteArray method;
        QStringList pattern;  // "*" matches one segment
        bool needsUser;
        bool plain;  // a file download: no API headers expected
        std::function<HttpResponse(RestApi&, const Call&)> handler;
    };
    static const std::vector<Route>& routes();
    void record(const HttpRequest& request, const QString& bearerUser);
    std::optional<HttpResponse> takeFault(const HttpRequest& request, std::optional<Fault>* transferFault = nullptr);
    // The user of the request's bearer: none without the header, empty for a bad token.
    std::optional<QString> bearerUser(const HttpRequest& request) const;
    std::optional<HttpResponse> checkApiHeaders(const HttpRequest& request) const;

    HttpResponse account(const Call& call);
    HttpResponse accountById(const Call& call);
    HttpResponse createAccount(const Call& call);
    HttpResponse accountHash(const Call& call);
    HttpResponse searchAccount(const Call& call);
    HttpResponse invite(const Call& call);
    HttpResponse checkInvite(const Call& call);
    HttpResponse sendSignInEmail(const Call& call);
    HttpResponse redeemSignInLink(const Call& call);
    HttpResponse openSignInLink(const Call& call);
    HttpResponse websitePage(const Call& call);
    HttpResponse refreshToken(const Call& call);
    HttpResponse passwordSignIn(const Call& call);
    HttpResponse createPasswordUser(const Call& call);
    HttpResponse deleteUser(const Call& call);
    HttpResponse signedIn(const Account& account);
    HttpResponse favicon(const Call& call);
    HttpResponse predefinedImages(const Call& call);
    HttpResponse predefinedImageFile(const Call& call);
    HttpResponse shortLink(const Call& call);
    HttpResponse coverImage(const Call& call);
    HttpResponse unsplashSearch(const Call& call);
    HttpResponse unsplashPhoto(const Call& call);
    HttpResponse frill(const Call& call);
    HttpResponse analytics(const Call& call);
    HttpResponse sourceApps(const Call& call);
    HttpResponse sourceApp(const Call& call);
    HttpResponse createSourceApp(const Call& call);
    HttpResponse deltaError(const Call& call);
    HttpResponse integrations(const Call& call);
    HttpResponse integrationDetails(const Call& call);
    HttpResponse changeIntegrationSetting(const Call& call);
    HttpResponse disconnectIntegrationAccount(const Call& call);
    HttpResponse connectIntegration(const Call& call);
    HttpResponse talkSettings(const Call& call);
    HttpResponse remoteConfig(const Call& call);
    HttpResponse createMeeting(const Call& call);
    HttpResponse endMeeting(const Call& call);

    const DataDir& dir_;
    AccountStore& accounts_;
    EventStore& events_;
    const TokenService& tokens_;
    std::chrono::seconds tokenLifetime_ = kDefaultTokenLifetime;
    QString baseUrl_;
    std::vector<Fault> faults_;
    nlohmann::ordered_json remoteConfig_ = nlohmann::ordered_json::object();
    // The source apps registered through POST "/source_apps", in the backend's form, oldest first.
    std::vector<nlohmann::ordered_json> registeredSourceApps_;
    // The stand-in integration's state per user: the value of its one setting, and whether
    // the user's account is connected (users start connected).
    std::map<QString, QString> integrationSettings_;
    std::set<QString> disconnectedIntegrationUsers_;
    std::function<void(const QString&)> integrationsChanged_;
    std::function<void(const Domain&, const StoreOutcome&)> eventStored_;
    void eventStored(const Domain& domain, const StoreOutcome& outcome) {
        if (eventStored_) eventStored_(domain, outcome);
    }
    void integrationsChanged(const QString& userId) {
        if (integrationsChanged_) integrationsChanged_(userId);
    }
    struct Recorded {
        nlohmann::ordered_json call;
        std::size_t size;  // of its JSON text
    };
    std::deque<Recorded> received_;
    std::size_t receivedBytes_ = 0;
    std::optional<QSet<QString>> signInAllowList_;
    MeetingStandIn* meetings_ = nullptr;
    QSet<QString> disabledUsers_;
    std::optional<QString> accountRedirect_;
};

}  // namespace devserver
