/*
 * Turns each typed backend operation into a RestRequest and passes it to one shared RestClient,
 * whose task brings back the status with the decoded model. Three builders cover the request
 * shapes used here: a value in the path, a query, and a JSON body with or without a path value.
 * Statuses are not judged on the way, except by the icon adapter, which reduces one operation to a
 * success flag, a URL and an error. createZynBackend assembles the whole chain: services first,
 * then the REST client over them, then the backend over that client.
 */
#include "ui/quillane/business_logic/backend/zyn_backend.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/di/di_container.h"

namespace quillane {

namespace {

// The wire models this file names, each by itself: a directive for the whole namespace would
// reach its detail namespace into every file compiled after this one in a unit.
using swagger::Account;
using swagger::AccountCreated;
using swagger::AccountUUID;
using swagger::AnalyticsTrackRequest;
using swagger::AnalyticsTrackResponse;
using swagger::EMailAddress;
using swagger::EMailSignIn;
using swagger::FavIconResponse;
using swagger::FrillRedirectURL;
using swagger::ListCoverImageChangedEvent;
using swagger::NewAccount;
using swagger::PredefinedImage;
using swagger::SelectUnsplashCoverImage;
using swagger::ShortLinkResponse;
using swagger::SourceAppResponse;
using swagger::TeamCoverImageChangedEvent;
using swagger::UnsplashSearchResults;
using swagger::UpdateDeltaErrorRequest;
using swagger::UserHashResponse;
using swagger::UserInviteCheckResponse;
using swagger::UserInviteRequest;
using swagger::UserInviteResponse;

// The path value travels in a field of its own, neither joined to the prefix nor escaped here. A
// short link for task "t1" gives path "/short-link/tasks/" and pathParameter "t1"; callers pass
// the prefix with its closing slash.
RestRequest withParameter(QByteArray method, QString prefix, QString parameter) {
    return RestRequest{.method = std::move(method), .path = std::move(prefix), .pathParameter = std::move(parameter)};
}

// The method is fixed to GET. A parameter without a value stays in the list:
// accountsSearchGet(nullopt) hands on the pair "email" and nullopt, so leaving it out of the URL
// is not decided here. Endpoints without parameters pass an empty list.
RestRequest withQuery(QString path, std::vector<std::pair<QString, std::optional<QString>>> query) {
    return RestRequest{.method = "GET", .path = std::move(path), .query = std::move(query)};
}

// Works for a model with a toJson() member. The body is serialised before this returns, so the
// request holds its own JSON and does not refer to `body` afterwards. The optional last argument
// is the path value, needed by the PUT operations that send both.
template <class Model>
RestRequest withBody(QByteArray method, QString path, const Model& body, std::optional<QString> parameter = {}) {
    return RestRequest{.method = std::move(method), .path = std::move(path), .pathParameter = std::move(parameter), .body = body.toJson()};
}

// Keeps no state besides the REST client. The operations are plain functions, not coroutines: each
// builds its complete request and returns the task that RestClient gives, so a failure inside that
// task reaches whoever awaits it.
class ZynBackendImpl final : public ZynBackend {
public:
    explicit ZynBackendImpl(std::shared_ptr<RestClient> client) : client_(std::move(client)) {}

    Response<AnalyticsTrackResponse> analyticsTrackPost(AnalyticsTrackRequest body) override {
        return send<AnalyticsTrackResponse>(withBody("POST", "/analytics/track", body));
    }
    Response<FavIconResponse> favIconDomainGet(QString domain) override {
        return send<FavIconResponse>(withParameter("GET", "/fav-icon/", std::move(domain)));
    }
    Response<SourceAppResponse> sourceAppsIdentifierGet(QString identifier) override {
        return send<SourceAppResponse>(withParameter("GET", "/source_apps/", std::move(identifier)));
    }
    Response<EMailAddress> sendSignInEmailPost(EMailSignIn body) override {
        return send<EMailAddress>(withBody("POST", "/send-sign-in-email", body));
    }
    Response<UserInviteResponse> accountsInvitePost(UserInviteRequest body) override {
        return send<UserInviteResponse>(withBody("POST", "/accounts/invite", body));
    }
    Response<UserInviteCheckResponse> accountsInviteGet(std::optional<QString> email) override {
        return send<UserInviteCheckResponse>(withQuery("/accounts/invite", {{"email", std::move(email)}}));
    }
    Response<Account> accountsSearchGet(std::optional<QString> email) override {
        return send<Account>(withQuery("/accounts/search", {{"email", std::move(email)}}));
    }
    Response<AccountUUID> accountGet() override { return send<AccountUUID>(withQuery("/account", {})); }
    Response<Account> accountsAccountUuidGet(QString accountUuid) override {
        return send<Account>(withParameter("GET", "/accounts/", std::move(accountUuid)));
    }
    Response<AccountCreated> accountPost(NewAccount body) override { return send<AccountCreated>(withBody("POST", "/account", body)); }
    Response<UserHashResponse> accountHashGet(std::optional<QString> platform) override {
        return send<UserHashResponse>(withQuery("/account/hash", {{"platform", std::move(platform)}}));
    }
    // "expand" is sent as a fixed true, which callers cannot change. The answer stays raw JSON
    // because kit::Json is the requested type; allSourceAppsOf turns its elements into models.
    Response<kit::Json> sourceAppsGet() override { return send<kit::Json>(withQuery("/source_apps", {{"expand", queryValue(true)}})); }
    Response<std::vector<PredefinedImage>> predefinedImagesGet() override {
        return send<std::vector<PredefinedImage>>(withQuery("/predefined-images", {}));
    }
    Response<ShortLinkResponse> shortLinkTasksTaskUuidGet(QString taskUuid) override {
        return send<ShortLinkResponse>(withParameter("GET", "/short-link/tasks/", std::move(taskUuid)));
    }
    Response<ShortLinkResponse> shortLinkListListUuidGet(QString listUuid) override {
        return send<ShortLinkResponse>(withParameter("GET", "/short-link/list/", std::move(listUuid)));
    }
    Response<TeamCoverImageChangedEvent> teamsUnsplashCoverImageTeamUuidPut(SelectUnsplashCoverImage body, QString teamUuid) override {
        return send<TeamCoverImageChangedEvent>(withBody("PUT", "/teams/unsplash-cover-image/", body, std::move(teamUuid)));
    }
    Response<ListCoverImageChangedEvent> listsUnsplashCoverImageListUuidPut(SelectUnsplashCoverImage body, QString listUuid) override {
        return send<ListCoverImageChangedEvent>(withBody("PUT", "/lists/unsplash-cover-image/", body, std::move(listUuid)));
    }
    // A search for "sea" on page 2 sends term "sea", page 2 and per_page 30. The page size is not
    // a parameter, so a page number means the same slice size for every caller.
    Response<UnsplashSearchResults> unsplashSearchGet(std::optional<QString> term, std::optional<std::int64_t> page) override {
        return send<UnsplashSearchResults>(withQuery(
            "/unsplash/search",
            {{"term", std::move(term)}, {"page", queryValue(page)}, {"per_page", queryValue(std::optional(kUnsplashResultsPerPage))}}));
    }
    Response<FrillRedirectURL> frillGet(std::optional<QString> redirect) override {
        return send<FrillRedirectURL>(withQuery("/frill", {{"redirect", std::move(redirect)}}));
    }
    Response<kit::Json> deltaDocumentsErrorPatch(UpdateDeltaErrorRequest body) override {
        return send<kit::Json>(withBody("PATCH", "/delta-documents/error", body));
    }

private:
    // T cannot be deduced from the request, so each operation names the model it expects. It has
    // to match the operation's declared Response type, otherwise the return does not compile.
    template <class T>
    Response<T> send(RestRequest request) {
        return client_->call<T>(std::move(request));
    }

    std::shared_ptr<RestClient> client_;
};

}  // namespace

QCoro::Task<FavIconApiResponse> ZynBackendFavIconApi::favIconDomainGet(QString domainSegment) {
    // The coroutine frame takes its own share of the backend, because this adapter may be
    // destroyed while the request is pending. Nothing below the co_await touches a member.
    auto backend = backend_;
    auto asking = backend->favIconDomainGet(std::move(domainSegment));
    auto response = co_await std::move(asking);
    FavIconApiResponse answer;
    answer.success = response.isSuccessful();
    // A successful answer without a body leaves `url` at its default, so success alone does not
    // promise an icon address.
    if (response.body) answer.url = response.body->url;
    // An error status is stored as an exception, not thrown, and its text is empty when there was
    // no error body. Transport failures and unreadable success bodies are different: they leave
    // through the co_await above as real exceptions.
    if (!answer.success) answer.error = std::make_exception_ptr(kit::Exception(response.error.value_or(QString())));
    co_return answer;
}

std::shared_ptr<ZynBackend> ZynBackend::create(std::shared_ptr<RestClient> client) {
    return std::make_shared<ZynBackendImpl>(std::move(client));
}

std::shared_ptr<ZynBackend> createZynBackend(DIContainer& registry, std::shared_ptr<kit::HttpClient> client, QUrl baseUrl,
                                             ZynBackendServices services) {
    // The registry is asked only for a service the caller left null, so passing both avoids these
    // two lookups. The registry is still needed below for the generated mapping.
    auto auth = services.authService ? services.authService : registry.get<AuthTokenSource>();
    auto errors = services.errorReportingService ? services.errorReportingService : registry.get<ErrorReportingService>();
    // `errors` goes both to the headers generator and to the client, and the order in which
    // arguments are evaluated is unspecified. It is therefore copied each time, since a move could
    // leave the other use with null; `auth` has a single use and can be moved.
    return ZynBackend::create(createGeneratedRestClient(baseUrl, headersGeneratorOf(std::move(auth), errors), errors,
                                                        engineGeneratedMapping(registry), std::move(client)));
}

}  // namespace quillane
