#pragma once

#include "ui/quillane/business_logic/backend/account_models.h"
#include "ui/quillane/business_logic/backend/image_models.h"
#include "ui/quillane/business_logic/backend/rest_client.h"
#include "ui/quillane/business_logic/backend/source_app_models.h"
#include "ui/quillane/utils/fav_icon_api.h"

#include <memory>

namespace quillane {

class AuthTokenSource;
class DIContainer;
class ErrorReportingService;

// The client of the backend's REST API, one operation per endpoint. Each answers with the
// status, the decoded model for 200 to 299 and the raw error body otherwise; it raises only on
// transport failures (kit::HttpTransportException) and unreadable success bodies. Callers decide
// from the status what counts as success (most reads answer 200, creations 201).
class ZynBackend {
public:
    template <class T>
    using Response = QCoro::Task<RestResponse<T>>;

    virtual ~ZynBackend() = default;

    // The implementation over a configured REST client.
    static std::shared_ptr<ZynBackend> create(std::shared_ptr<RestClient> client);

    virtual Response<swagger::AnalyticsTrackResponse> analyticsTrackPost(swagger::AnalyticsTrackRequest body) = 0;
    virtual Response<swagger::FavIconResponse> favIconDomainGet(QString domain) = 0;
    virtual Response<swagger::SourceAppResponse> sourceAppsIdentifierGet(QString identifier) = 0;
    virtual Response<swagger::EMailAddress> sendSignInEmailPost(swagger::EMailSignIn body) = 0;
    virtual Response<swagger::UserInviteResponse> accountsInvitePost(swagger::UserInviteRequest body) = 0;
    virtual Response<swagger::UserInviteCheckResponse> accountsInviteGet(std::optional<QString> email) = 0;
    virtual Response<swagger::Account> accountsSearchGet(std::optional<QString> email) = 0;
    virtual Response<swagger::AccountUUID> accountGet() = 0;
    virtual Response<swagger::Account> accountsAccountUuidGet(QString accountUuid) = 0;
    virtual Response<swagger::AccountCreated> accountPost(swagger::NewAccount body) = 0;
    virtual Response<swagger::UserHashResponse> accountHashGet(std::optional<QString> platform) = 0;
    // Untyped: the JSON array of source-app objects; callers read each with
    // SourceAppResponse::fromJson.
    virtual Response<kit::Json> sourceAppsGet() = 0;
    virtual Response<std::vector<swagger::PredefinedImage>> predefinedImagesGet() = 0;
    virtual Response<swagger::ShortLinkResponse> shortLinkTasksTaskUuidGet(QString taskUuid) = 0;
    virtual Response<swagger::ShortLinkResponse> shortLinkListListUuidGet(QString listUuid) = 0;
    virtual Response<swagger::TeamCoverImageChangedEvent> teamsUnsplashCoverImageTeamUuidPut(swagger::SelectUnsplashCoverImage body,
                                                                                             QString teamUuid) = 0;
    virtual Response<swagger::ListCoverImageChangedEvent> listsUnsplashCoverImageListUuidPut(swagger::SelectUnsplashCoverImage body,
                                                                                             QString listUuid) = 0;
    // Always asks for kUnsplashResultsPerPage results a page.
    virtual Response<swagger::UnsplashSearchResults> unsplashSearchGet(std::optional<QString> term,
                                                                       std::optional<std::int64_t> page) = 0;
    virtual Response<swagger::FrillRedirectURL> frillGet(std::optional<QString> redirect) = 0;
    // Untyped; the answer is not read.
    virtual Response<kit::Json> deltaDocumentsErrorPatch(swagger::UpdateDeltaErrorRequest body) = 0;

    static constexpr std::int64_t kUnsplashResultsPerPage = 30;
};

// The services the backend client's interceptors use; an absent one is taken from the engine's
// registry (AuthTokenSource and ErrorReportingService rows).
struct ZynBackendServices {
    std::shared_ptr<AuthTokenSource> authService;
    std::shared_ptr<ErrorReportingService> errorReportingService;
};

// The backend client over `client` with base URL `baseUrl` (a setting, https or loopback http):
// AuthenticationInterceptor (the headers; the bearer only over https to the base URL's host, or
// to loopback) then LoggingResponseInterceptor, and a ModelJsonConverter over the engine's
// GeneratedMapping.
std::shared_ptr<ZynBackend> createZynBackend(DIContainer& registry, std::shared_ptr<kit::HttpClient> client, QUrl baseUrl,
                                             ZynBackendServices services = {});

// The icon lookup's view of the backend: successful for 200 to 299, with the body's "url"; any
// other status carries the error body as its error.
class ZynBackendFavIconApi final : public FavIconApi {
public:
    explicit ZynBackendFavIconApi(std::shared_ptr<ZynBackend> backend) : backend_(std::move(backend)) {}
    QCoro::Task<FavIconApiResponse> favIconDomainGet(QString domainSegment) override;

private:
    std::shared_ptr<ZynBackend> backend_;
};

}  // namespace quillane
