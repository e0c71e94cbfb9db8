#include "devserver/rest_api.h"

#include "devserver/meeting_stand_in.h"

#include "devserver/photo_catalogue.h"

#include "devserver/common.h"
#include "devserver/multipart_parser.h"

#include "devserver/account_store.h"
#include "devserver/data_dir.h"
#include "devserver/event_channel.h"
#include "devserver/event_store.h"
#include "devserver/feed_generator.h"
#include "devserver/json_limits.h"
#include "devserver/token_service.h"
#include "kit/async/clock.h"
#include "kit/json/json_parse.h"
#include "ui/zyn_proto/proto3_json.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;

// record() compares header names with this text by ==, so it must be spelled exactly as the parsed
// request spells its header names; otherwise the token would be recorded in full.
constexpr char kBearerHeader[] = "x-custom-bearer";
constexpr char kReleaseHeader[] = "x-custom-release-version";
constexpr char kOutboxFolder[] = "outbox";
// In seconds, because it is added to nowSeconds(): a mailed code can be redeemed for one hour.
constexpr std::int64_t kSignInCodeLifetime = 3600;
// These two are leading path segments that handle() strips before matching, so
// "/integrations/internal/integrations" reaches the same route as "/internal/integrations".
constexpr char kIntegrationsRoot[] = "integrations";
constexpr char kZynPowersRoot[] = "zynpowers";

// The one integration the stand-in offers, with one toggle setting.
constexpr char kIntegrationId[] = "standin-notes";
// Shown both as the integration's own title and as the title of its group of connected accounts.
constexpr char kIntegrationTitle[] = "Stand-in notes";
// The catalogue entry names its icon: the client stores only complete entries.
constexpr char kIntegrationIcon[] = "https://icons.invalid/standin-notes.png";
// The one "key" that changeIntegrationSetting() accepts; integrationDetails() lists the setting
// under the same id.
constexpr char kIntegrationSettingId[] = "two_way";
// The value reported for a user with no stored choice; it has to be one of the two values
// changeIntegrationSetting() accepts.
constexpr char kIntegrationSettingDefault[] = "off";

// The result is UTF-8, which is the encoding the JSON library expects of its strings.
std::string text(const QString& value) { return value.toStdString(); }

// An absent value becomes an explicit null, so the member stays in the answer instead of
// disappearing.
json optionalText(const std::optional<QString>& value) { return value ? json(text(*value)) : json(nullptr); }

// The JSON object of a request body; nothing for a body that is not one.
std::optional<json> bodyObject(const HttpRequest& request) {
    // An array or a bare string is valid JSON but is refused as well, so callers can look members
    // up by key without testing the type first.
    json body = parseBoundedJson(request.body);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    return body;
}

// Treats a missing member, a null and a value of another type alike: {"email": 5} yields nothing,
// not "5". An empty string does count as a value, so callers that need content test for that
// themselves.
std::optional<QString> textMember(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// The nil UUID parses but is refused too, since isNull() cannot tell it from a failed parse. Qt
// accepts the text with or without surrounding braces.
bool isUuid(const QString& text) { return !QUuid::fromString(text).isNull(); }

// Expects lower-case input; favicon() lowers the name before asking.
bool isDomainName(const QString& text) {
    // Static, so the pattern is built once. It wants 1 to 253 characters, at least one dot, labels
    // of up to 63 characters with no hyphen at either end, and a last label of letters:
    // "example.com" matches, while "localhost" and "-a.com" do not.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?=.{1,253}$)([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,63}$)"));
    return pattern.match(text).hasMatch();
}

// Labels and photo are fixed placeholders, not read from the account, so that the answer has its
// full set of members. Both accountById() and searchAccount() answer with this shape.
json accountJson(const Account& account) {
    return json{{"email", text(account.email)},          {"first_name", optionalText(account.firstName)},
                {"labels", json::array()},              {"last_name", optionalText(account.lastName)},
                {"photo_url", nullptr},                 {"status", text(account.status)},
                {"uuid", text(account.uuid)}};
}

// An entry either gives a sky and both hill colours or none of them: imageSvg() looks at the sky
// alone and then reads both hills without a further test.
struct PredefinedImage {
    const char* uuid;
    const char* name;
    const char* theme;
    const char* type;
    // An avatar's whole fill, or the lower end of a cover's sky gradient.
    const char* color;
    // A cover's landscape: the sky's upper colour and the two hills' colours.
    const char* sky = nullptr;
    // Null for the avatars, whose table entries stop after the main colour.
    const char* hills[2] = {nullptr, nullptr};
};

// Covers come for a light and for a dark appearance ("light" / "dark" themes).
constexpr PredefinedImage kPredefinedImages[] = {
    {"0b5c7a52-3f1e-4c49-9d7a-1a0e6f2c9b01", "Sunrise", "light", "cover", "#f4a261", "#fde2c4", {"#e9c46a", "#e76f51"}},
    {"0b5c7a52-3f1e-4c49-9d7a-1a0e6f2c9b02", "Lagoon", "light", "cover", "#2a9d8f", "#cdeff0", {"#8ecae6", "#2a9d8f"}},
    {"0b5c7a52-3f1e-4c49-9d7a-1a0e6f2c9b05", "Meadow", "light", "cover", "#90be6d", "#e8f4d9", {"#b5d99c", "#6a994e"}},
    {"0b5c7a52-3f1e-4c49-9d7a-1a0e6f2c9b06", "Blossom", "light", "cover", "#f7a1c4", "#fde4ef", {"#f6bdd1", "#c9719a"}},
    {"0b5c7a52-3f1e-4c49-9d7a-1a0e6f2c9b07", "Nightfall", "dark", "cover", "#22223b", "#4a4e69", {"#2b2d42", "#141423"}},
    {"0b5c7a52-3f1e-4c49-9d7a-1a0e6f2c9b08", "Abyss", "dark", "cover", "#0b3954", "#1d5c7a", {"#0e4d64", "#05243a"}},
    {"0b5c7a52-3f1e-4c49-9d7a-1a0e6f2c9b09", "Ember", "dark", "cover", "#5a189a", "#7b2d5b", {"#3c1642", "#1b0a24"}},
    {"0b5c7a52-3f1e-4c49-9d7a-1a0e6f2c9b03", "Fox", "warm", "avatar", "#e76f51"},
    {"0b5c7a52-3f1e-4c49-9d7a-1a0e6f2c9b04", "Owl", "cool", "avatar", "#264653"},
};

// Depends on nothing but the entry, so the size listed by predefinedImages() equals the number of
// bytes predefinedImageFile() serves for it.
QByteArray imageSvg(const PredefinedImage& image) {
    // A null sky marks an avatar: a plain 64 by 64 square. A cover fills the four places of the
    // template below in the order sky, main colour, first hill, second hill, so "Sunrise" fades
    // from #fde2c4 at the top to #f4a261 at the bottom.
    if (!image.sky) {
        return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill=")") +
               image.color + "\"/></svg>\n";
    }
    // A landscape: a sky fading down to the main colour, a sun, two rolling hills.
    return QString::fromLatin1(
               R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="1600" viewBox="0 0 1200 1600">)svg"
               R"svg(<defs><linearGradient id="s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%1"/>)svg"
               R"svg(<stop offset="1" stop-color="%2"/></linearGradient></defs>)svg"
               R"svg(<rect width="1200" height="1600" fill="url(#s)"/>)svg"
               R"svg(<circle cx="640" cy="560" r="140" fill="#ffffff" opacity="0.35"/>)svg"
               R"svg(<path d="M0 1050 C300 880 600 1000 1200 900 L1200 1600 L0 1600 Z" fill="%3"/>)svg"
               R"svg(<path d="M0 1250 C400 1120 800 1300 1200 1180 L1200 1600 L0 1600 Z" fill="%4"/></svg>)svg"
               "\n")
        .arg(QLatin1String(image.sky), QLatin1String(image.color), QLatin1String(image.hills[0]), QLatin1String(image.hills[1]))
        .toUtf8();
}

// "Sunrise" becomes "sunrise.svg". The listing and the file route both call this, so renaming an
// image changes its URL on both sides at once.
QString imageFileName(const PredefinedImage& image) { return QString::fromLatin1(image.name).toLower() + ".svg"; }

// The source apps the stand-in knows, found by id or by their macOS bundle id.
struct SourceApp {
    // Compared as exact text in sourceApp(), so the lookup is case-sensitive.
    const char* uuid;
    const char* name;
    // Serves three ends: the second lookup key in sourceApp(), the id listed under "platforms",
    // and the file name in the icon's URL.
    const char* bundleId;
    const char* checksum;
};

// sourceApp() searches this table before the registered apps, and sourceApps() lists it first.
constexpr SourceApp kSourceApps[] = {
    {"5d2f8a40-7c1e-4b7a-9a51-3c2d9e0f1a01", "Mail", "com.apple.mail", "c1"},
    {"5d2f8a40-7c1e-4b7a-9a51-3c2d9e0f1a02", "Safari", "com.apple.Safari", "c2"},
};

// Has the same member layout as the objects createSourceApp() builds, so one list can hold fixed
// and registered apps side by side. Change both together.
json sourceAppJson(const SourceApp& app) {
    return json{{"app_icons", json::array({json{{"size", "64"}, {"url", std::string("https://icons.invalid/") + app.bundleId + ".png"}}})},
                {"checksum", app.checksum},
                {"names", json::array({json{{"locale", "en"}, {"name", app.name}}})},
                {"platforms", json::array({json{{"ids", json::array({app.bundleId})}, {"platform", "macos"}}})},
                {"uuid", app.uuid}};
}

}  // namespace

RestApi::RestApi(const DataDir& dir, AccountStore& accounts, EventStore& events, const TokenService& tokens)
    : dir_(dir), accounts_(accounts), events_(events), tokens_(tokens) {}

const std::vector<RestApi::Route>& RestApi::routes() {
    // Built once on the first call and not changed afterwards, so the Route pointer that handle()
    // keeps stays valid.
    static const std::vector<Route> all{
        {"GET", {"account"}, true, false, &RestApi::account},
        {"POST", {"account"}, true, false, &RestApi::createAccount},
        {"GET", {"account", "hash"}, true, false, &RestApi::accountHash},
        {"GET", {"accounts", "search"}, true, false, &RestApi::searchAccount},
        {"POST", {"accounts", "invite"}, true, false, &RestApi::invite},
        {"GET", {"accounts", "invite"}, true, false, &RestApi::checkInvite},
        {"GET", {"accounts", "*"}, true, false, &RestApi::accountById},
        {"POST", {"send-sign-in-email"}, false, false, &RestApi::sendSignInEmail},
        {"POST", {"sign-in", "email-link"}, false, false, &RestApi::redeemSignInLink},
        {"GET", {"sign-in", "email-link"}, false, true, &RestApi::openSignInLink},
        {"GET", {"website", "*"}, false, true, &RestApi::websitePage},
        {"POST", {"sign-in", "refresh"}, true, false, &RestApi::refreshToken},
        {"POST", {"sign-in", "password"}, false, false, &RestApi::passwordSignIn},
        {"POST", {"sign-in", "users"}, false, false, &RestApi::createPasswordUser},
        {"DELETE", {"sign-in", "users"}, true, false, &RestApi::deleteUser},
        {"GET", {"fav-icon", "*"}, false, false, &RestApi::favicon},
        {"GET", {"predefined-images"}, false, false, &RestApi::predefinedImages},
        {"GET", {"predefined-images", "*", "*"}, false, true, &RestApi::predefinedImageFile},
        {"GET", {"short-link", "tasks", "*"}, true, false, &RestApi::shortLink},
        {"GET", {"short-link", "list", "*"}, true, false, &RestApi::shortLink},
        {"PUT", {"teams", "unsplash-cover-image", "*"}, true, false, &RestApi::coverImage},
        {"PUT", {"lists", "unsplash-cover-image", "*"}, true, false, &RestApi::coverImage},
        {"GET", {"unsplash", "search"}, true, false, &RestApi::unsplashSearch},
        {"GET", {"unsplash", "photos", "*"}, false, true, &RestApi::unsplashPhoto},
        {"GET", {"frill"}, true, false, &RestApi::frill},
        {"POST", {"analytics", "track"}, false, false, &RestApi::analytics},
        {"PATCH", {"delta-documents", "error"}, true, false, &RestApi::deltaError},
        {"GET", {"source_apps"}, false, false, &RestApi::sourceApps},
        {"GET", {"source_apps", "*"}, false, false, &RestApi::sourceApp},
        {"POST", {"source_apps"}, true, false, &RestApi::createSourceApp},
        {"GET", {"internal", "integrations"}, true, false, &RestApi::integrations},
        {"GET", {"internal", "integrations", "*"}, true, false, &RestApi::integrationDetails},
        {"POST", {"internal", "integrations", "*", "settings"}, true, false, &RestApi::changeIntegrationSetting},
        {"POST", {"internal", "integrations", "*", "connect"}, true, false, &RestApi::connectIntegration},
        {"DELETE", {"internal", "integrations", "*", "accounts", "*"}, true, false, &RestApi::disconnectIntegrationAccount},
        {"GET", {"settings", "v1"}, true, false, &RestApi::talkSettings},
        {"GET", {"remote-config"}, false, false, &RestApi::remoteConfig},
        {"POST", {"meetings", "v1"}, true, false, &RestApi::createMeeting},
        {"PUT", {"meetings", "v1", "*", "end"}, true, false, &RestApi::endMeeting},
    };
    return all;
}

// Returns nothing when no route has the path, which leaves the request to the caller. Such a
// request, and one refused with 405, is neither recorded nor able to use up a fault.
std::optional<HttpResponse> RestApi::handle(const HttpRequest& request) {
    // Requests read off a socket carry their segments decoded one by one.
    QStringList segments = request.segments.isEmpty() ? request.path.split(u'/', Qt::SkipEmptyParts) : request.segments;
    // The integrations and AI/voice APIs answer at the root and below the roots the app's
    // endpoint settings name for them by default.
    QString apiRoot;
    // The root is stripped only if something follows it, so a lone "/integrations" stays as it is.
    // Handlers index their segments from after the root: for "/zynpowers/meetings/v1/abc/end" the
    // meeting id "abc" is segment 2, the same as without the root.
    if (segments.size() > 1 && (segments[0] == QLatin1String(kIntegrationsRoot) || segments[0] == QLatin1String(kZynPowersRoot))) {
        apiRoot = u'/' + segments.takeFirst();
    }
    // Below an API's root only that API's routes answer.
    const auto underRoot = [&](const Route& route) {
        // With no root in front, the whole table may answer, the integrations and meeting routes
        // included.
        if (apiRoot.isEmpty()) return true;
        // So "/integrations/internal/integrations" is found, but "/integrations/account" is not.
        if (apiRoot == u'/' + QLatin1String(kIntegrationsRoot)) return route.pattern[0] == QLatin1String("internal");
        // The other root reaches the settings and meeting routes: "/zynpowers/settings/v1" is
        // found, "/zynpowers/account" is not.
        return route.pattern[0] == QLatin1String("settings") || route.pattern[0] == QLatin1String("meetings");
    };
    const auto matches = [&](const Route& route) {
        // The sizes must agree before the loop, which indexes both lists with the same i. It also
        // means that "*" cannot swallow several segments.
        if (route.pattern.size() != segments.size() || !underRoot(route)) return false;
        for (qsizetype i = 0; i < segments.size(); ++i)
            if (route.pattern[i] != u'*' && route.pattern[i] != segments[i]) return false;
        return true;
    };
    const Route* route = nullptr;
    // Kept apart from the route itself to tell a known path called with the wrong method (405)
    // from an unknown path (no answer here).
    bool pathKnown = false;
    for (const auto& candidate : routes()) {
        if (!matches(candidate)) continue;
        pathKnown = true;
        // A row with the right path and another method does not end the search: POST "/account"
        // passes the GET row first and is found in the next one.
        if (candidate.method == request.method) {
            route = &candidate;
            break;
        }
    }
    if (!route) {
        if (pathKnown) return HttpResponse::error(405, QStringLiteral("method not allowed"));
        return std::nullopt;
    }
    // Three outcomes matter below: no value means no bearer header, an empty text means a header
    // that was refused, and other text is the user's id.
    const std::optional<QString> bearer = bearerUser(request);
    // Recorded ahead of the fault, header and token checks, so that calls which those refuse can
    // be seen in the record too.
    record(request, bearer.value_or(QString()));
    // A fault wins over the checks below and is used up even by a call they would have refused.
    // With no place passed for a transfer fault, faults of that sort are skipped here.
    if (auto fault = takeFault(request)) return fault;
    // Plain routes answer with a page, an image or a redirect, so they can be fetched without a
    // JSON Accept header or a release version.
    if (!route->plain) {
        if (auto refusal = checkApiHeaders(request)) return refusal;
    }
    // The user id stays empty until the token has been judged below, and remains so on an open
    // route called without a token.
    Call call{request, segments, {}, apiRoot};
    if (bearer) {
        // A refused token ends the call even on a route that needs no user: "/remote-config"
        // answers without a token but gives 401 with an expired one.
        if (bearer->isEmpty()) return HttpResponse::error(401, QStringLiteral("invalid or expired ID token"));
        call.userId = *bearer;
    }
    // Past this point a handler marked as needing a user has the id of an account that
    // bearerUser() has just found. deleteUser() and refreshToken() rely on that when they
    // dereference their lookup.
    if (route->needsUser && call.userId.isEmpty())
        return HttpResponse::error(401, QStringLiteral("this call needs X-Custom-Bearer with an ID token"));
    return route->handler(*this, call);
}

// Gives no value without the header and an empty text for a header that does not lead to a known
// account; handle() treats the two differently, so they must not be merged.
std::optional<QString> RestApi::bearerUser(const HttpRequest& request) const {
    if (!request.hasHeader(kBearerHeader)) return std::nullopt;
    const QByteArray value = request.header(kBearerHeader);
    std::optional<TokenClaims> claims;
    // "Bearer " is seven characters long, and what follows is the token. The prefix is matched
    // with its exact case; with another scheme verify() is not called and the claims stay empty.
    if (value.startsWith("Bearer ")) claims = tokens_.verify(QString::fromLatin1(value.mid(7)), nowSeconds());
    // A token that verifies is still refused when its account can no longer be found.
    if (claims && !accounts_.byId(claims->userId)) claims.reset();
    return claims ? claims->userId : QString();
}

// Returns the refusal, or nothing when the headers will do.
std::optional<HttpResponse> RestApi::checkApiHeaders(const HttpRequest& request) const {
    if (!request.header("accept").contains("application/json"))
        return HttpResponse::error(400, QStringLiteral("the request must accept application/json"));
    // Whatever is not blank will do; the version itself is not looked at.
    if (request.header(kReleaseHeader).trimmed().isEmpty())
        return HttpResponse::error(400, QStringLiteral("missing X-Custom-Release-Version"));
    return std::nullopt;
}

// Yields either the uploading user's id or the response to send instead. Unlike handle(), it
// checks the API headers without exception and always demands a user.
std::variant<QString, HttpResponse> RestApi::admitUpload(const HttpRequest& head, std::optional<Fault>& transferFault) {
    const std::optional<QString> bearer = bearerUser(head);
    record(head, bearer.value_or(QString()));
    // A fault with an action does not stop the admission: it is placed in transferFault for the
    // caller to apply while the body streams, and the checks below still run.
    if (auto fault = takeFault(head, &transferFault)) return *fault;
    if (auto refusal = checkApiHeaders(head)) return *refusal;
    // A missing and a refused token get the same answer here, since an upload cannot go on without
    // a user in either case.
    if (!bearer || bearer->isEmpty()) return HttpResponse::error(401, QStringLiteral("this call needs X-Custom-Bearer with an ID token"));
    return *bearer;
}

void RestApi::record(const HttpRequest& request, const QString& bearerUser) {
    // A list of name and value pairs instead of an object, so that repeated names and their order
    // survive. The headers are kept in the same way.
    json query = json::array();
    for (const auto& [name, value] : request.query.queryItems(QUrl::FullyDecoded)) query.push_back(json::array({text(name), text(value)}));
    json headers = json::array();
    for (const auto& [name, value] : request.headers) {
        // The token is replaced but the scheme is kept: "Bearer abc" is recorded as "Bearer
        // <redacted>" and "Basic abc" as "<redacted>", which still shows whether the prefix was
        // the expected one.
        const bool bearer = name == kBearerHeader;
        const QByteArray shown = !bearer ? value : value.startsWith("Bearer ") ? QByteArray("Bearer <redacted>") : QByteArray("<redacted>");
        headers.push_back(json::array({name.toStdString(), shown.toStdString()}));
    }
    // A body past kMaxRecordedBody is kept as the text of its start, so that the record stays
    // small whatever a client sends; text that is not valid UTF-8 is kept with replacements.
    json body;
    // A body of exactly kMaxRecordedBody bytes is still kept whole; one byte more turns it into
    // the object with "truncated", "size" and "start". An empty body stays null.
    if (request.body.size() > static_cast<qsizetype>(kMaxRecordedBody)) {
        body = json{{"truncated", true},
                    {"size", request.body.size()},
                    {"start", QString::fromUtf8(request.body.left(static_cast<qsizetype>(kMaxRecordedBody))).toStdString()}};
    } else if (!request.body.isEmpty()) {
        // A body that parses is recorded as a JSON tree, and one that does not as its text, so a
        // reader must be ready for both.
        body = parseBoundedJson(request.body);
        if (body.is_discarded()) body = QString::fromUtf8(request.body).toStdString();
    }
    // "bearer_user" is null both without a token and with a refused one; the recorded headers tell
    // the two apart.
    json entry{{"method", request.method.toStdString()},
               {"path", text(request.path)},
               {"query", std::move(query)},
               {"headers", std::move(headers)},
               {"body", std::move(body)},
               {"bearer_user", bearerUser.isEmpty() ? json() : json(text(bearerUser))}};
    // Header values may hold bytes that are not UTF-8, on which a default dump() would throw; with
    // "replace" they are only substituted. The size is stored beside the entry so that trimming
    // later subtracts exactly what was added here.
    const std::size_t size = entry.dump(-1, ' ', false, json::error_handler_t::replace).size();
    received_.push_back({std::move(entry), size});
    receivedBytes_ += size;
    // Drops the oldest calls first. The byte limit spares the last entry: a single call larger
    // than kMaxRecordedBytes pushes out those before it but stays itself, so the newest call can
    // be read back.
    while (received_.size() > kMaxRecorded || (receivedBytes_ > kMaxRecordedBytes && received_.size() > 1)) {
        receivedBytes_ -= received_.front().size;
        received_.pop_front();
    }
}

// Hands out copies of the recorded calls, oldest first, without the sizes kept for trimming.
json RestApi::receivedRequests(bool clear) {
    json all = json::array();
    for (const auto& entry : received_) all.push_back(entry.call);
    // List and byte total are reset together, as receivedBytes_ has to equal the sum of the listed
    // sizes; a stale total would make record() drop calls too early.
    if (clear) {
        received_.clear();
        receivedBytes_ = 0;
    }
    return all;
}

// Finds the first fault for this path and method and spends one of its uses. The result is the
// response to send; a transfer fault goes out through the pointer instead.
std::optional<HttpResponse> RestApi::takeFault(const HttpRequest& request, std::optional<Fault>* transferFault) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        // The path is compared as requested, with any API root still on it and without wildcards,
        // so a fault for a rooted call must name the root. An empty method in the fault fits every
        // method.
        if (it->path != request.path || (!it->method.isEmpty() && it->method != request.method)) continue;
        // Transfer faults act only where a body is streamed.
        if (!it->action.isEmpty()) {
            // An ordinary call passes over a transfer fault without spending it, and a later entry
            // for the same path may still apply.
            if (!transferFault) continue;
            *transferFault = *it;
            // The fault has been copied out by now, as erasing it makes the iterator invalid. The
            // copy still counts the present use in its "remaining".
            if (--it->remaining <= 0) faults_.erase(it);
            // No response here means that the request goes on, not that no fault was found.
            return std::nullopt;
        }
        // Built before the erase below, since it reads from the entry. A fault with a body of its
        // own sends that text as JSON; one without gets the usual error form around its message.
        HttpResponse response =
            it->body ? HttpResponse{it->status, "application/json", *it->body} : HttpResponse::error(it->status, it->message);
        // A fault with "remaining" 2 answers two calls and is erased with the second.
        if (--it->remaining <= 0) faults_.erase(it);
        return response;
    }
    return std::nullopt;
}

// An account can exist without being registered, for instance after an invitation, and gets the
// same 404 as an unknown one.
HttpResponse RestApi::account(const Call& call) {
    const auto account = accounts_.byId(call.userId);
    if (!account || !account->registered) return HttpResponse::error(404, QStringLiteral("no account for this identity"));
    return HttpResponse::json(200, json{{"uuid", text(account->uuid)}});
}

HttpResponse RestApi::createAccount(const Call& call) {
    const auto body = bodyObject(call.request);
    if (!body) return HttpResponse::error(400, QStringLiteral("the body must be a JSON object"));
    const std::optional<QString> firstName = textMember(*body, "first_name"), lastName = textMember(*body, "last_name");
    // Comes before the event below, so a repeated sign-up ends with 409 and does not store the
    // names a second time.
    if (!accounts_.registerAccount(call.userId, firstName, lastName))
        return HttpResponse::error(409, QStringLiteral("the account exists already"));
    // The names given are the account's first event, so a device's first sync, which gets the
    // account as one snapshot, moves it past the start, and its later catch-ups bring events.
    if (firstName || lastName) {
        // Dereferenced without a test because the kind is a fixed name; the lookup must keep
        // knowing "account".
        const Domain& domain = *domainByKind(QStringLiteral("account"));
        // The event's JSON uses camelCase names while the request uses snake_case. A name that was
        // not given is left out, so the event does not claim it was set to empty.
        json names = json::object();
        if (firstName) names["firstName"] = text(*firstName);
        if (lastName) names["lastName"] = text(*lastName);
        auto event = newMessage(domain.event);
        zyn::Proto3Json::merge(json{{"ulid", text(newUlid())}, {"profileChanged", names}}, *event,
                               zyn::JsonReadMode::Strict);
        const StoreOutcome stored =
            events_.store(domain, call.userId, EventStore::resourceKey(domain, call.userId, QString()), *event, processingTime());
        // Nothing but "stored" may go on to eventStored(), which announces an event the store now
        // holds.
        if (stored.kind != StoreOutcome::Kind::stored) return HttpResponse::error(500, QStringLiteral("the account's names could not be stored"));
        eventStored(domain, stored);
    }
    // "redirect_user_to" is null unless a redirect has been configured.
    return HttpResponse::json(201, json{{"redirect_user_to", accountRedirect_ ? json(text(*accountRedirect_)) : json(nullptr)},
                                        {"uuid", text(call.userId)}});
}

// The platform is echoed as received and has no part in the hash, so one user gets the same hash
// for each platform.
HttpResponse RestApi::accountHash(const Call& call) {
    const QString platform = call.request.query.queryItemValue(QStringLiteral("platform"));
    return HttpResponse::json(200, json{{"platform", text(platform)}, {"user_hash", text(tokens_.keyedHash(call.userId))}});
}

// Also finds accounts that are not registered yet, unlike account().
HttpResponse RestApi::accountById(const Call& call) {
    const auto account = accounts_.byId(call.segments[1]);
    if (!account) return HttpResponse::error(404, QStringLiteral("no such account"));
    return HttpResponse::json(200, accountJson(*account));
}

// FullyDecoded turns percent escapes into their characters, so "%40" is "@" before the address is
// normalized. A text that is no address normalizes to empty, skips the lookup and ends in the same
// 404 as an unknown one.
HttpResponse RestApi::searchAccount(const Call& call) {
    const QString email = normalizedEmail(call.request.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
    const auto account = email.isEmpty() ? std::nullopt : accounts_.byEmail(email);
    if (!account) return HttpResponse::error(404, QStringLiteral("no account with this address"));
    return HttpResponse::json(200, accountJson(*account));
}

// There is no conflict case: inviting an address that already has an account also answers 201 with
// a uuid. checkInvite() is the call that tells those cases apart.
HttpResponse RestApi::invite(const Call& call) {
    const auto body = bodyObject(call.request);
    const QString email = body ? normalizedEmail(textMember(*body, "email").value_or(QString())) : QString();
    if (email.isEmpty()) return HttpResponse::error(422, QStringLiteral("\"email\" must be an e-mail address"));
    const Account invited = accounts_.ensure(email, false);
    return HttpResponse::json(201, json{{"uuid", text(invited.uuid)}});
}

// Reads without creating an account. The outcome is in "result_code", and the status is 200 even
// for a malformed address.
HttpResponse RestApi::checkInvite(const Call& call) {
    const QString email = normalizedEmail(call.request.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
    const auto answer = [](const char* code, const char* message) {
        return HttpResponse::json(200, json{{"display_message", message}, {"result_code", code}});
    };
    if (email.isEmpty()) return answer("invalid_email", "This is not a valid e-mail address.");
    const auto account = accounts_.byEmail(email);
    // Must be asked before the plain existence test below, or a registered person would be
    // reported as merely invited.
    if (account && account->registered) return answer("already_registered", "This person already uses Quillane.");
    if (account) return answer("already_invited", "This person has been invited already.");
    return answer("ok", "An invitation can be sent.");
}

namespace {

// A refused sign-in, answered with the identity service's code.
HttpResponse signInRefused(const char* code) { return HttpResponse::json(400, json{{"code", code}}); }

}  // namespace

// Writes the message into the outbox folder instead of sending it, so the link is picked up from
// there; the answer carries just the address.
HttpResponse RestApi::sendSignInEmail(const Call& call) {
    const auto body = bodyObject(call.request);
    const QString email = body ? normalizedEmail(textMember(*body, "email").value_or(QString())) : QString();
    if (email.isEmpty()) return HttpResponse::error(422, QStringLiteral("\"email\" must be an e-mail address"));
    // Without a list every address may sign in. The comparison uses the normalized address, so the
    // list has to hold normalized ones.
    if (signInAllowList_ && !signInAllowList_->contains(email))
        return HttpResponse::error(403, QStringLiteral("the address is not on the allow list"));
    // The code is tied to this address and to a moment of expiry, which redeemSignInCode() checks
    // against the address and time it is given.
    const QString code = accounts_.createSignInCode(email, nowSeconds() + kSignInCodeLifetime);
    QUrl link(baseUrl_ + QStringLiteral("/sign-in/email-link"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("email"), email);
    query.addQueryItem(QStringLiteral("mode"), QStringLiteral("signIn"));
    // The code goes into the link under two names; openSignInLink() reads this one.
    query.addQueryItem(QStringLiteral("oobCode"), code);
    query.addQueryItem(QStringLiteral("code"), code);
    // The body is certain to hold a value here, because without one the address would have been
    // empty and refused above.
    if (const auto continueUrl = textMember(*body, "continue_url")) query.addQueryItem(QStringLiteral("continue_url"), *continueUrl);
    link.setQuery(query);

    QDir outbox(dir_.file(QString::fromLatin1(kOutboxFolder)));
    if (!outbox.mkpath(QStringLiteral(".")))
        return HttpResponse::error(500, QStringLiteral("cannot write the outbox"));
    // The time in microseconds comes first, so that names sort in the order of sending; the id
    // keeps two messages of the same microsecond apart.
    const QString name = QStringLiteral("%1-%2.eml").arg(kit::currentClock().nowMicros()).arg(newId());
    QFile file(outbox.filePath(name));
    // NewOnly makes an existing file an error instead of overwriting an earlier message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return HttpResponse::error(500, QStringLiteral("cannot write the outbox"));
    // The link lets its holder sign in, so access is narrowed to the owner while the file is still
    // empty, before the link is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // One header per line, an empty line, then the link as the whole body. Full encoding keeps
    // spaces and other special characters from breaking the link apart.
    file.write("To: " + email.toUtf8() + "\nSubject: Sign in to Quillane\n\n" +
               link.toString(QUrl::FullyEncoded).toUtf8() + "\n");
    return HttpResponse::json(200, json{{"email", text(email)}});
}

// The refusals are told apart by "code" in the body, while the status is 400 for each of them.
HttpResponse RestApi::redeemSignInLink(const Call& call) {
    const auto body = bodyObject(call.request);
    const QString email = body ? normalizedEmail(textMember(*body, "email").value_or(QString())) : QString();
    const QString code = body ? textMember(*body, "code").value_or(QString()) : QString();
    if (email.isEmpty()) return signInRefused("invalid-email");
    // Asked before the code is touched, so a disabled user's attempt does not reach
    // redeemSignInCode().
    if (disabledUsers_.contains(email)) return signInRefused("user-disabled");
    // An empty code does not go to the store; it counts as unknown and ends in
    // "invalid-action-code".
    switch (code.isEmpty() ? AccountStore::SignInCodeCheck::unknown : accounts_.redeemSignInCode(code, email, nowSeconds())) {
        case AccountStore::SignInCodeCheck::unknown:
            return signInRefused("invalid-action-code");
        case AccountStore::SignInCodeCheck::expired:
            return signInRefused("expired-action-code");
        // A code issued for another address is reported as a wrong address, not as a wrong code.
        case AccountStore::SignInCodeCheck::otherEmail:
            return signInRefused("invalid-email");
        case AccountStore::SignInCodeCheck::ok:
            break;
    }
    // Reached only after the code was accepted, so a refused attempt does not create an account.
    return signedIn(accounts_.ensure(email, false));
}

HttpResponse RestApi::openSignInLink(const Call& call) {
    // What a browser's click on the mailed link gets: the application's own link, carrying the
    // sign-in mode and the code (never the address), for the desktop to hand to the app.
    const QString code = call.request.query.queryItemValue(QStringLiteral("oobCode"), QUrl::FullyDecoded);
    // Checks just that a code is there. It is not redeemed here, so opening the link does not
    // spend it before the app calls redeemSignInLink().
    if (code.isEmpty()) return HttpResponse::error(400, QStringLiteral("the link carries no code"));
    QUrl target(QStringLiteral("quillane://sign-in"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mode"), QStringLiteral("signIn"));
    query.addQueryItem(QStringLiteral("oobCode"), code);
    target.setQuery(query);
    // A browser follows the Location header to the app's own scheme; the short text is what shows
    // where that does not happen.
    HttpResponse response{302, "text/plain; charset=utf-8", "Opening Quillane\n", {}};
    response.headers.append({"Location", target.toString(QUrl::FullyEncoded).toUtf8()});
    return response;
}

// The page name from the path only selects one of two fixed titles and is not copied into the
// HTML.
HttpResponse RestApi::websitePage(const Call& call) {
    const QString page = call.segments[1];
    if (page != QLatin1String("terms") && page != QLatin1String("privacy-policy"))
        return HttpResponse::error(404, QStringLiteral("no such page"));
    const QByteArray title = page == QLatin1String("terms") ? "Quillane Terms of Use" : "Privacy Policy";
    return HttpResponse{200, "text/html; charset=utf-8", "<!doctype html><title>" + title + "</title><h1>" + title + "</h1>\n", {}};
}

// The common end of the link, password, new-user and refresh calls. The lifetime runs from now, so
// each of them hands out a full one.
HttpResponse RestApi::signedIn(const Account& account) {
    return HttpResponse::json(200, json{{"token", text(tokens_.mint(account.uuid, account.email, tokenLifetime_, nowSeconds()))},
                                        {"userId", text(account.uuid)}});
}

HttpResponse RestApi::passwordSignIn(const Call& call) {
    const auto body = bodyObject(call.request);
    const QString email = body ? normalizedEmail(textMember(*body, "email").value_or(QString())) : QString();
    const auto password = body ? textMember(*body, "password") : std::nullopt;
    if (email.isEmpty()) return signInRefused("invalid-email");
    // A missing password, or one that is not a string, is reported like a wrong one.
    if (!password) return signInRefused("wrong-password");
    switch (accounts_.checkPassword(email, *password)) {
        case AccountStore::PasswordCheck::userNotFound:
            return signInRefused("user-not-found");
        case AccountStore::PasswordCheck::wrongPassword:
            return signInRefused("wrong-password");
        case AccountStore::PasswordCheck::ok:
            break;
    }
    return signedIn(accounts_.ensure(email, false));
}

// Creates the password user and signs it in with one call, so the client needs no second request.
HttpResponse RestApi::createPasswordUser(const Call& call) {
    const auto body = bodyObject(call.request);
    const QString email = body ? normalizedEmail(textMember(*body, "email").value_or(QString())) : QString();
    const auto password = body ? textMember(*body, "password") : std::nullopt;
    if (email.isEmpty()) return signInRefused("invalid-email");
    // Five characters are refused and six are accepted, counted in the UTF-16 units of QString. An
    // absent password is reported as weak.
    if (!password || password->size() < 6) return signInRefused("weak-password");
    if (!accounts_.createPasswordUser(email, *password)) return signInRefused("email-already-in-use");
    return signedIn(accounts_.ensure(email, false));
}

// Needs no test of the lookup, since handle() lets a call get here only with the id of an account
// it has found. The password user is stored by address, hence the detour through the account.
HttpResponse RestApi::deleteUser(const Call& call) {
    const auto account = accounts_.byId(call.userId);
    accounts_.deletePasswordUser(account->email);
    return HttpResponse::json(200, json::object());
}

// Needs a token that is still valid: handle() has already refused an expired one with 401, and the
// user then has to sign in again.
HttpResponse RestApi::refreshToken(const Call& call) {
    const auto account = accounts_.byId(call.userId);
    return signedIn(*account);
}

HttpResponse RestApi::favicon(const Call& call) {
    // Host names ignore case, so "Example.COM" is looked up as "example.com"; the check below
    // would refuse the capitals.
    const QString domain = call.segments[1].toLower();
    if (!isDomainName(domain)) return HttpResponse::error(400, QStringLiteral("not a domain name"));
    const auto url = accounts_.favicon(domain);
    if (!url) return HttpResponse::error(404, QStringLiteral("no favicon known for %1").arg(domain));
    return HttpResponse::json(200, json{{"url", text(*url)}});
}

// The URL of each entry ends in uuid and file name, the two parts that predefinedImageFile()
// compares.
HttpResponse RestApi::predefinedImages(const Call&) {
    json images = json::array();
    for (const auto& image : kPredefinedImages) {
        const QString file = imageFileName(image);
        images.push_back(json{{"created_at", "2024-01-01T00:00:00.000Z"},
                              {"file_name", text(file)},
                              {"mime_type", "image/svg+xml"},
                              {"name", image.name},
                              {"size", imageSvg(image).size()},
                              {"theme", image.theme},
                              {"type", image.type},
                              {"updated_at", "2024-01-01T00:00:00.000Z"},
                              {"url", text(baseUrl_ + QStringLiteral("/predefined-images/%1/%2")
                                                           .arg(QString::fromLatin1(image.uuid), file))},
                              {"uuid", image.uuid}});
    }
    return HttpResponse::json(200, images);
}

HttpResponse RestApi::predefinedImageFile(const Call& call) {
    for (const auto& image : kPredefinedImages) {
        // Both parts must fit: a known uuid with another file name gives 404.
        if (call.segments[1] == QLatin1String(image.uuid) && call.segments[2] == imageFileName(image))
            return HttpResponse{200, "image/svg+xml", imageSvg(image)};
    }
    return HttpResponse::error(404, QStringLiteral("no such image"));
}

// Serves both short-link routes. The path says "list" where the domain is "lists", so the word
// from the path cannot be used as the kind.
HttpResponse RestApi::shortLink(const Call& call) {
    const bool task = call.segments[1] == QLatin1String("tasks");
    const QString id = call.segments[2];
    const Domain& domain = *domainByKind(task ? QStringLiteral("tasks") : QStringLiteral("lists"));
    // The form of the id is tested first, so a malformed one does not reach the store. A missing
    // resource and one the user may not see get the same 404, which does not reveal that the
    // latter exists.
    if (!isUuid(id) || !events_.exists(domain, id) || !events_.hasAccess(domain, id, call.userId))
        return HttpResponse::error(404, QStringLiteral("no such %1").arg(task ? "task" : "list"));
    // A task gives "/s/t/<id>" and a list "/s/l/<id>".
    return HttpResponse::json(200, json{{"url", text(baseUrl_ + QStringLiteral("/s/%1/%2").arg(task ? "t" : "l", id))}});
}

// Serves teams and lists. Everything that can be refused on the input is refused before the first
// write, so a bad id or photo leaves nothing behind.
HttpResponse RestApi::coverImage(const Call& call) {
    const bool team = call.segments[0] == QLatin1String("teams");
    const QString id = call.segments[2];
    const Domain& domain = *domainByKind(team ? QStringLiteral("teams") : QStringLiteral("lists"));
    const auto body = bodyObject(call.request);
    const auto photo = body ? textMember(*body, "photo_id") : std::nullopt;
    if (!photo || photo->isEmpty()) return HttpResponse::error(422, QStringLiteral("\"photo_id\" is required"));
    const QString key = EventStore::resourceKey(domain, call.userId, id);
    if (!isUuid(id) || !events_.exists(domain, key) || !events_.hasAccess(domain, key, call.userId))
        return HttpResponse::error(404, QStringLiteral("no such %1").arg(team ? "team" : "list"));
    // The picture is needed for more than the test: its byte count becomes the size in the
    // attachment event.
    const auto picture = cataloguePhotoSvg(*photo);
    if (!picture) return HttpResponse::error(404, QStringLiteral("no such photo"));

    // The chosen photo becomes a cover-image attachment of the chooser's, held by the list or
    // team and served from the photo library, and the list's or team's cover event names that
    // attachment; both are stored and sent as pushed events are, since clients learn the new
    // cover from the realtime events.
    const QString url = baseUrl_ + QStringLiteral("/unsplash/photos/") + *photo;
    // Taken once and used for both events, so attachment and cover change carry the same time.
    const QString processedAt = processingTime();
    const Domain& attachments = *domainByKind(QStringLiteral("attachments"));
    const QString attachmentId = newId();
    auto attachment = newMessage(attachments.event);
    zyn::Proto3Json::merge(json{{"uuid", text(attachmentId)},
                                {"ulid", text(newUlid())},
                                {"actorUuid", text(call.userId)},
                                {"created", {{"url", text(url)},
                                             {"fileName", text(*photo + QStringLiteral(".svg"))},
                                             {"mimeType", "image/svg+xml"},
                                             {"size", picture->size()},
                                             {"coverImage", true}}}},
                           *attachment, zyn::JsonReadMode::Strict);
    // The attachment is tied to the list or team before its event is stored, so it is already
    // visible to the right people when it is announced.
    const QString attachmentKey = EventStore::resourceKey(attachments, call.userId, attachmentId);
    // Everyone who sees the list or team sees its cover.
    events_.holdIn(attachments, attachmentKey, domain, key);
    // Stored and announced ahead of the cover event that names it, so a client taking the events
    // in order knows the attachment by the time the cover refers to it.
    const StoreOutcome stored = events_.store(attachments, call.userId, attachmentKey, *attachment, processedAt);
    if (stored.kind != StoreOutcome::Kind::stored) return HttpResponse::error(500, QStringLiteral("the cover image could not be stored"));
    eventStored(attachments, stored);

    // The two event types differ: a team's change names just the attachment, while a list's also
    // carries the picture's URL.
    json change = team ? json{{"coverImageUuid", text(attachmentId)}} : json{{"attachmentUuid", text(attachmentId)}, {"url", text(url)}};
    auto event = newMessage(domain.event);
    zyn::Proto3Json::merge(json{{"uuid", text(id)}, {"ulid", text(newUlid())}, {"actorUuid", text(call.userId)}, {"coverImageChanged", change}},
                           *event, zyn::JsonReadMode::Strict);
    const StoreOutcome outcome = events_.store(domain, call.userId, key, *event, processedAt);
    // Answered like a missing resource, in line with the access test above.
    if (outcome.kind == StoreOutcome::Kind::forbidden)
        return HttpResponse::error(404, QStringLiteral("no such %1").arg(team ? "team" : "list"));
    if (outcome.kind != StoreOutcome::Kind::stored) return HttpResponse::error(500, QStringLiteral("the cover image could not be stored"));
    eventStored(domain, outcome);

    // Read back from the stored event, so the answer tells the ulid, time and sequence number that
    // the event has in the store.
    const json recorded = kit::parseJson(outcome.event.payload);
    // The answer does not mirror the event: the attachment is "coverImageUuid" for both, and the
    // URL is "photoUrl" for a team but "url" for a list.
    json changed{{"coverImageUuid", text(attachmentId)}, {team ? "photoUrl" : "url", text(url)}};
    return HttpResponse::json(201, json{{"actorUuid", text(call.userId)},
                                        {"coverImageChanged", changed},
                                        {"processedAt", text(outcome.event.processedAt)},
                                        {"proxyUuid", nullptr},
                                        {"sequenceId", outcome.event.sequenceId},
                                        {"ulid", recorded.value("ulid", std::string())},
                                        {"uuid", text(id)}});
}

HttpResponse RestApi::unsplashSearch(const Call& call) {
    bool ok = false;
    int page = call.request.query.queryItemValue(QStringLiteral("page")).toInt(&ok);
    // "0", "-3", "abc" and a missing page all become page 1; none of them is an error.
    if (!ok || page < 1) page = 1;
    bool perOk = false;
    int perPage = call.request.query.queryItemValue(QStringLiteral("per_page")).toInt(&perOk);
    // A value out of range falls back to 30 and is not cut to the nearest limit: 101 gives 30, not
    // 100.
    if (!perOk || perPage < 1 || perPage > 100) perPage = 30;
    const QString term = call.request.query.queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded);
    const CataloguePage found = searchCatalogue(term, page, perPage);
    json photos = json::array();
    for (const CataloguePhoto* photo : found.photos) {
        // Used for both the raw picture and the thumbnail, as one SVG serves at either size.
        const QString picture = baseUrl_ + QStringLiteral("/unsplash/photos/") + photo->id;
        photos.push_back(json{{"height", photo->height},
                              {"id", text(photo->id)},
                              {"links", {{"download_location", text(picture + QStringLiteral("/download"))}}},
                              {"urls", {{"raw", text(picture)}, {"thumb", text(picture)}}},
                              {"user", {{"links", {{"html", text(baseUrl_ + QStringLiteral("/@") + photo->username)}}}, {"username", text(photo->username)}}},
                              {"width", photo->width}});
    }
    // Reports the page after correction, so a request for page 0 is told that it got page 1.
    return HttpResponse::json(200, json{{"page", page}, {"totalPages", found.totalPages}, {"unsplashPhotosList", std::move(photos)}});
}

// The same address that coverImage() writes into its events, so a cover stays loadable by the
// photo's id. The route is plain, as an image loader sends no API headers.
HttpResponse RestApi::unsplashPhoto(const Call& call) {
    const auto svg = cataloguePhotoSvg(call.segments[2]);
    if (!svg) return HttpResponse::error(404, QStringLiteral("no such photo"));
    return HttpResponse{200, "image/svg+xml", *svg};
}

// The "redirect" is decoded and then encoded again as part of the new URL, so its own "&" or "?"
// does not break up the query. Leaving it out is no error.
HttpResponse RestApi::frill(const Call& call) {
    QUrl url(baseUrl_ + QStringLiteral("/feedback"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("redirect"), call.request.query.queryItemValue(QStringLiteral("redirect"), QUrl::FullyDecoded));
    url.setQuery(query);
    return HttpResponse::json(200, json{{"url", text(url.toString(QUrl::FullyEncoded))}});
}

// Checks the form and echoes the event's name. The event is not stored here, but handle() has
// already put the whole call into the record.
HttpResponse RestApi::analytics(const Call& call) {
    const auto body = bodyObject(call.request);
    if (!body) return HttpResponse::error(400, QStringLiteral("the body must be a JSON object"));
    if (!textMember(*body, "anonymous_id") || !textMember(*body, "event"))
        return HttpResponse::error(422, QStringLiteral("\"anonymous_id\" and \"event\" are required"));
    return HttpResponse::json(200, json{{"event", optionalText(textMember(*body, "event"))}});
}

// The fixed apps come first, then the registered ones in the order of their registration.
HttpResponse RestApi::sourceApps(const Call&) {
    json apps = json::array();
    for (const auto& app : kSourceApps) apps.push_back(sourceAppJson(app));
    for (const auto& app : registeredSourceApps_) apps.push_back(app);
    return HttpResponse::json(200, apps);
}

HttpResponse RestApi::sourceApp(const Call& call) {
    const QString& wanted = call.segments[1];
    // Searched first, so registering an app under the platform id "com.apple.mail" does not hide
    // the fixed one; the new app is still found by its uuid.
    for (const auto& app : kSourceApps) {
        if (wanted == QLatin1String(app.uuid) || wanted == QLatin1String(app.bundleId)) return HttpResponse::json(200, sourceAppJson(app));
    }
    const std::string key = wanted.toStdString();
    for (const auto& app : registeredSourceApps_) {
        // Relies on the shape createSourceApp() gives an entry: one platform with one id. On a
        // const object the index operator needs its key to exist, as it cannot add one.
        if (app["uuid"] == key || app["platforms"][0]["ids"][0] == key) return HttpResponse::json(200, app);
    }
    return HttpResponse::error(404, QStringLiteral("no such source app"));
}

// A registration: the fields "app_icon" ("@<file name>"), "name", "platform" and "platform_id"
// in this order, then the icon as the file part "app_icon".
HttpResponse RestApi::createSourceApp(const Call& call) {
    const auto boundary = MultipartParser::boundaryOf(call.request.header("content-type"));
    if (!boundary) return HttpResponse::error(400, QStringLiteral("expected a multipart/form-data body"));
    MultipartParser parser(*boundary, MultipartParser::Limits{8, 8 * 1024, 1024 * 1024, 1024});
    std::vector<std::pair<MultipartPart, QByteArray>> parts;
    // Opens an entry for each part, which the data callback then appends to; it always writes to
    // the last one, so a part has to be announced before its data.
    parser.onPart = [&](const MultipartPart& part) {
        parts.emplace_back(part, QByteArray());
        return true;
    };
    parser.onData = [&](const char* data, qsizetype size) { parts.back().second.append(data, size); };
    // The request body is complete at this point, so one feed() is enough; finish() is what tells
    // whether the message ended properly.
    if (!parser.feed(call.request.body.constData(), call.request.body.size()) || !parser.finish())
        return HttpResponse::error(400, QStringLiteral("malformed multipart body: %1").arg(parser.errorText()));
    const QStringList order{"app_icon", "name", "platform", "platform_id", "app_icon"};
    QStringList names;
    for (const auto& [part, content] : parts) names.push_back(part.name);
    // The name list is compared first, and only when it fits are there certain to be five parts to
    // index. "app_icon" occurs twice, so the file name tells the text field at the start from the
    // file at the end.
    if (names != order || parts[0].first.fileName || parts[3].first.fileName || !parts[4].first.fileName)
        return HttpResponse::error(422, QStringLiteral("expected the fields app_icon, name, platform, platform_id and the file app_icon"));
    // With a file named "icon.png" the text field must read "@icon.png".
    if (parts[0].second != "@" + parts[4].first.fileName->toUtf8())
        return HttpResponse::error(422, QStringLiteral("the field app_icon must name the file part"));
    const std::string platform = parts[2].second.toStdString();
    // Exact lower-case names are expected; "macOS" is refused.
    if (platform != "macos" && platform != "ios" && platform != "android" && platform != "windows")
        return HttpResponse::error(422, QStringLiteral("unknown platform"));
    const QString id = newId();
    // The checksum is the icon's length in bytes written as a decimal, so an icon of 2048 bytes
    // gives "2048", and two icons of equal length share a checksum.
    json app{{"app_icons", json::array({json{{"size", "64x64"}, {"url", (baseUrl_ + QStringLiteral("/source-app-icons/") + id).toStdString()}}})},
             {"checksum", QString::number(parts[4].second.size()).toStdString()},
             {"names", json::array({json{{"locale", "default"}, {"name", parts[1].second.toStdString()}}})},
             {"platforms", json::array({json{{"ids", json::array({parts[3].second.toStdString()})}, {"platform", platform}}})},
             {"uuid", id.toStdString()}};
    registeredSourceApps_.push_back(app);
    return HttpResponse::json(201, app);
}

// Wants nothing but the id of the error; the report as a whole is found in the record that
// handle() made.
HttpResponse RestApi::deltaError(const Call& call) {
    const auto body = bodyObject(call.request);
    if (!body || !textMember(*body, "error_id")) return HttpResponse::error(422, QStringLiteral("\"error_id\" is required"));
    return HttpResponse::json(200, json::object());
}

namespace {

// The length is tested before the index. Segment 2 is the id, as the segments begin with
// "internal" and "integrations" once the API root is gone.
bool isIntegrationCall(const QStringList& segments) { return segments.size() > 2 && segments[2] == QLatin1String(kIntegrationId); }

}  // namespace

HttpResponse RestApi::integrations(const Call& call) {
    // The root the client came through is put back into the links, so a client that called below
    // "/integrations" stays below it with its next request.
    const QString root = baseUrl_ + call.apiRoot + QStringLiteral("/internal/integrations/");
    // The set holds those who have disconnected, so a user who has done nothing yet counts as
    // connected.
    const bool connected = !disconnectedIntegrationUsers_.contains(call.userId);
    return HttpResponse::json(200, json::array({json{{"connected_accounts", connected ? 1 : 0},
                                                     {"description", "Notes kept beside your tasks"},
                                                     {"icon", kIntegrationIcon},
                                                     {"id", kIntegrationId},
                                                     {"integration_url", text(root + QLatin1String(kIntegrationId))},
                                                     {"title", kIntegrationTitle},
                                                     {"type", "notes"}}}));
}

HttpResponse RestApi::integrationDetails(const Call& call) {
    if (!isIntegrationCall(call.segments)) return HttpResponse::error(404, QStringLiteral("no such integration"));
    const std::string root = text(baseUrl_ + call.apiRoot + QStringLiteral("/internal/integrations/") + QLatin1String(kIntegrationId));
    // A lookup with find() leaves the map as it is, where indexing would add an empty value for
    // each user who merely looks.
    const auto stored = integrationSettings_.find(call.userId);
    const std::string value = stored == integrationSettings_.end() ? std::string(kIntegrationSettingDefault) : text(stored->second);
    json accounts = json::array();
    if (!disconnectedIntegrationUsers_.contains(call.userId)) {
        // The user's own id doubles as the id of the connected account, and the URL given here is
        // the one disconnectIntegrationAccount() answers.
        accounts.push_back(json{{"action", json{{"method", "DELETE"}, {"title", "Disconnect"}, {"url", root + "/accounts/" + text(call.userId)}}},
                                {"api_key", nullptr},
                                {"id", text(call.userId)},
                                {"name", "Stand-in account"},
                                {"photo_url", nullptr},
                                {"settings_groups", json::array()}});
    }
    // Only "value" depends on the user; the rest of the setting is fixed.
    json setting{{"control", json{{"options", json::array()}, {"type", "toggle"}, {"value", value}}},
                 {"description", "Sync notes both ways"},
                 {"description_link", nullptr},
                 {"icon", nullptr},
                 {"id", kIntegrationSettingId},
                 {"nested_settings", json::array()},
                 {"title", "Two-way sync"}};
    // Connected accounts are listed under "connected", while the outer "accounts" is always empty.
    // The connect and settings URLs lead to the POST routes of the same integration.
    return HttpResponse::json(
        200, json{{"accounts", json::array()},
                  {"connect", json{{"button", "Connect"}, {"method", "POST"}, {"form", nullptr}, {"title", "Connect notes"}, {"type", "oauth"},
                                   {"url", root + "/connect"}}},
                  {"connect_button", "Connect"},
                  {"connect_url", root + "/connect"},
                  {"connected", json{{"accounts", std::move(accounts)}, {"description", "Connected"}, {"title", kIntegrationTitle}}},
                  {"description", "Notes kept beside your tasks"},
                  {"empty_state_image", nullptr},
                  {"icon", nullptr},
                  {"id", kIntegrationId},
                  {"learn_more_url", nullptr},
                  {"long_description", nullptr},
                  {"settings_groups", json::array({json{{"description", nullptr}, {"icon", nullptr}, {"settings", json::array({setting})},
                                                        {"title", "Sync"}}})},
                  {"settings_url", root + "/settings"},
                  {"title", kIntegrationTitle}});
}

HttpResponse RestApi::changeIntegrationSetting(const Call& call) {
    if (!isIntegrationCall(call.segments)) return HttpResponse::error(404, QStringLiteral("no such integration"));
    const auto body = bodyObject(call.request);
    const auto key = body ? textMember(*body, "key") : std::nullopt;
    const auto value = body ? textMember(*body, "value") : std::nullopt;
    // A missing key compares as unequal, so it is refused here too, and both values can be
    // dereferenced below. "ON" or true is refused; the value must be one of the two texts.
    if (key != QLatin1String(kIntegrationSettingId) || !value || (*value != QLatin1String("on") && *value != QLatin1String("off")))
        return HttpResponse::error(422, QStringLiteral("\"key\" must be \"%1\" and \"value\" \"on\" or \"off\"").arg(kIntegrationSettingId));
    integrationSettings_[call.userId] = *value;
    // Announced after the new value is in place, so a client that asks again at once gets that
    // value.
    integrationsChanged(call.userId);
    return HttpResponse::json(200, json{{"key", text(*key)}, {"value", text(*value)}});
}

HttpResponse RestApi::connectIntegration(const Call& call) {
    if (!isIntegrationCall(call.segments)) return HttpResponse::error(404, QStringLiteral("no such integration"));
    // Erasing does nothing for a user who is connected already; the change is announced and 201
    // answered all the same.
    disconnectedIntegrationUsers_.erase(call.userId);
    integrationsChanged(call.userId);
    return HttpResponse::json(201, json{{"id", text(call.userId)}});
}

HttpResponse RestApi::disconnectIntegrationAccount(const Call& call) {
    // The route's pattern has five segments, so index 4 exists. Since account id and user id are
    // the same, users can disconnect only themselves, and a second attempt gives 404 because
    // nothing is connected any more.
    if (!isIntegrationCall(call.segments) || call.segments[4] != call.userId || disconnectedIntegrationUsers_.contains(call.userId))
        return HttpResponse::error(404, QStringLiteral("no such connected account"));
    disconnectedIntegrationUsers_.insert(call.userId);
    integrationsChanged(call.userId);
    // Status 204 means an answer without content, so the body stays empty.
    return HttpResponse{204, "application/json", QByteArray()};
}

HttpResponse RestApi::remoteConfig(const Call&) { return HttpResponse::json(200, json{{"entries", remoteConfig_}}); }

// The JSON library takes its strings as UTF-8, so this source must stay in that encoding for the
// "ç" to arrive intact.
HttpResponse RestApi::talkSettings(const Call&) {
    return HttpResponse::json(200, json{{"talk_supported_languages",
                                         json::array({json{{"code", "en"}, {"display_name", "English"}},
                                                      json{{"code", "de"}, {"display_name", "Deutsch"}},
                                                      json{{"code", "fr"}, {"display_name", "Français"}}})}});
}

HttpResponse RestApi::createMeeting(const Call& call) {
    if (call.request.header("accept-language").trimmed().isEmpty())
        return HttpResponse::error(400, QStringLiteral("missing Accept-Language"));
    bool ok = false;
    // A missing header is an empty text, which fails to convert and is refused like "1.5" or
    // "+2h". Offsets of up to a day either way are accepted: "-90" and "1440" pass, "1441" does
    // not.
    const int offset = call.request.header("utc-offset").toInt(&ok);
    if (!ok || offset < -24 * 60 || offset > 24 * 60)
        return HttpResponse::error(400, QStringLiteral("UTC-Offset must be whole minutes"));
    // The body must be an object, but its members are not read here; the backend is given just the
    // user's id.
    if (!bodyObject(call.request)) return HttpResponse::error(400, QStringLiteral("the body must be a JSON object"));
    // Asked last, so a malformed request gets its 400 whether or not a backend is set.
    if (!meetings_) return HttpResponse::error(503, QStringLiteral("no meeting backend"));
    return meetings_->create(call.userId);
}

HttpResponse RestApi::endMeeting(const Call& call) {
    if (!meetings_) return HttpResponse::error(503, QStringLiteral("no meeting backend"));
    // Passes on the caller as well as the meeting's id, and leaves it to the backend to decide
    // what that user may end.
    return meetings_->end(call.userId, call.segments[2]);
}

}  // namespace devserver
