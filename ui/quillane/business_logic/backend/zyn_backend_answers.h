#pragma once

#include "ui/quillane/business_logic/backend/account_models.h"
#include "ui/quillane/business_logic/backend/image_models.h"
#include "ui/quillane/business_logic/backend/rest_client.h"
#include "ui/quillane/business_logic/backend/source_app_models.h"

#include <QUrl>

#include <optional>
#include <vector>

// How the services that call the backend read its answers: which statuses count as success and
// what they give. An error status is never an exception of the backend client; these readers
// turn it into "no result" or into the failure the caller reports.
namespace quillane {

class ErrorReportingService;

inline constexpr char kUnknownResultCodeMessage[] = "Unknown result code: ";
inline constexpr char kFailedToGetAllSourceAppsMessage[] = "Failed to get all source apps";

// A URL named by a server reply that may be opened: absolute http or https only.
std::optional<QUrl> openableOutsideUrl(const std::optional<QString>& text);

// `accountGet`: 200 gives the account id (required); 401, 403 and 404 name their failure; any
// other status fails with the error body.
struct AccountIdAnswer {
    enum class Failure { invalidToken, notOnAllowedList, noSuchUser, other };
    std::optional<QString> accountId;
    std::optional<Failure> failure;
    QString error;  // the error body, or what was missing, for Failure::other
};
AccountIdAnswer accountIdOf(const RestResponse<swagger::AccountUUID>& response);

// `accountPost`: the created account only for 201.
std::optional<swagger::AccountCreated> createdAccountOf(const RestResponse<swagger::AccountCreated>& response);

// `accountsInvitePost`: the invited account's id only for 201.
std::optional<QString> invitedAccountIdOf(const RestResponse<swagger::UserInviteResponse>& response);

// `accountsInviteGet`: for 200 with a body, the message (required, else kit::FormatException)
// and the code; a code that no member has fails with "Unknown result code: <code>". Nothing for
// any other answer.
struct InviteCheck {
    QString displayMessage;
    swagger::UserInviteCheckResponseResultCode resultCode;
    bool operator==(const InviteCheck&) const = default;
};
std::optional<InviteCheck> inviteCheckOf(const RestResponse<swagger::UserInviteCheckResponse>& response);

// `accountsSearchGet`, `accountsAccountUuidGet`: the account only for 200.
std::optional<swagger::Account> accountOf(const RestResponse<swagger::Account>& response);

// `sendSignInEmailPost`: 200 sent, 403 not on the allowed list, anything else failed (the
// caller raises with the error body).
enum class SignInEmailOutcome { sent, notOnAllowedList, failed };
SignInEmailOutcome signInEmailOutcomeOf(const RestResponse<swagger::EMailAddress>& response);

// `accountHashGet`: the user hash for 200 to 299; otherwise nothing, and the error body is
// reported with the fingerprint ["intercom", "get user hash", <status>].
std::optional<QString> userHashOf(const RestResponse<swagger::UserHashResponse>& response, ErrorReportingService& errors);

// `sourceAppsIdentifierGet`: the source app only for 200.
std::optional<swagger::SourceAppResponse> sourceAppOf(const RestResponse<swagger::SourceAppResponse>& response);
// `sourceAppsGet`: for 200 every element read as a SourceAppResponse; any other answer fails
// with "Failed to get all source apps".
std::vector<swagger::SourceAppResponse> allSourceAppsOf(const RestResponse<kit::Json>& response);

// `predefinedImagesGet`: the list for 200, else an empty one.
std::vector<swagger::PredefinedImage> predefinedImagesOf(const RestResponse<std::vector<swagger::PredefinedImage>>& response);

// `shortLinkTasksTaskUuidGet`, `shortLinkListListUuidGet`: the link to open for 200 with an
// openable "url"; nothing otherwise (the caller shows its print error).
std::optional<QUrl> shortLinkToOpen(const RestResponse<swagger::ShortLinkResponse>& response);

// `frillGet`: whatever the status, the body's "url" when it is openable.
std::optional<QUrl> frillUrlToOpen(const RestResponse<swagger::FrillRedirectURL>& response);

// `teamsUnsplashCoverImageTeamUuidPut`, `listsUnsplashCoverImageListUuidPut`: done only for 201.
template <class Event>
bool coverImageSelected(const RestResponse<Event>& response) {
    return response.statusCode() == 201;
}

// `unsplashSearchGet`: for 200, the page asked for with its photos and the total page count (1
// when absent); nothing otherwise.
struct UnsplashSearchPage {
    QString term;
    std::int64_t page = 1;
    std::int64_t totalPages = 1;
    std::vector<swagger::UnsplashPhoto> photos;
    bool operator==(const UnsplashSearchPage&) const = default;
};
std::optional<UnsplashSearchPage> unsplashSearchPageOf(QString term, std::int64_t page,
                                                      const RestResponse<swagger::UnsplashSearchResults>& response);

// `deltaDocumentsErrorPatch`: accepted for 200 to 299.
bool deltaErrorContextAccepted(const RestResponse<kit::Json>& response);

}  // namespace quillane
