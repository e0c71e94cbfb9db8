/*
 * Turns a finished RestResponse into the value its caller works with. Most readers test the status
 * first, then the body, and give an empty result when either does not fit; which status counts
 * differs by endpoint, being exactly 200, exactly 201 or the whole success range. A few throw
 * instead, when an accepted answer lacks required content or when the list of source apps cannot
 * be had. The readers share no state, and links from a reply pass through openableOutsideUrl
 * before they are returned.
 */
#include "ui/quillane/business_logic/backend/zyn_backend_answers.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

namespace quillane {

namespace {

// The "result_code" as the backend wrote it, for the message of an unknown one.
QString rawResultCode(const kit::HttpResponse& base) {
    // The body is parsed a second time because the decoded model has only an empty code by now. A
    // string code "blocked" comes back without quotes and a number 7 as its JSON text. A missing
    // key or an unparsable body gives "null", so the caller's own error is still the one raised.
    try {
        const auto json = kit::parseJson(base.body);
        const auto found = json.find("result_code");
        if (found == json.end()) return QStringLiteral("null");
        return found->is_string() ? QString::fromStdString(found->get<std::string>()) : kit::dumpJsonText(*found);
    } catch (const kit::FormatException&) {
        return QStringLiteral("null");
    }
}

}  // namespace

std::optional<QUrl> openableOutsideUrl(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // Strict parsing makes malformed text an invalid URL, where Qt's default mode would try to
    // repair it and might yield an address the server did not write.
    const QUrl url(*text, QUrl::StrictMode);
    if (!isOpenableOutsideUrl(url)) return std::nullopt;
    return url;
}

// Every path sets exactly one of `accountId` and `failure`. A 200 without a "uuid" is therefore a
// failure with its own message, not an empty success.
AccountIdAnswer accountIdOf(const RestResponse<swagger::AccountUUID>& response) {
    using Failure = AccountIdAnswer::Failure;
    switch (response.statusCode()) {
    case 200:
        if (response.body && response.body->uuid) return {response.body->uuid, std::nullopt, {}};
        return {std::nullopt, Failure::other, QStringLiteral("The account answer has no \"uuid\"")};
    case 401: return {std::nullopt, Failure::invalidToken, {}};
    case 403: return {std::nullopt, Failure::notOnAllowedList, {}};
    case 404: return {std::nullopt, Failure::noSuchUser, {}};
    // Other success statuses land here too: a 204 is Failure::other, with an empty text if there
    // is no error body.
    default: return {std::nullopt, Failure::other, response.error.value_or(QString())};
    }
}

std::optional<swagger::AccountCreated> createdAccountOf(const RestResponse<swagger::AccountCreated>& response) {
    if (response.statusCode() != 201) return std::nullopt;
    return response.body;
}

std::optional<QString> invitedAccountIdOf(const RestResponse<swagger::UserInviteResponse>& response) {
    if (response.statusCode() != 201 || !response.body) return std::nullopt;
    return response.body->uuid;
}

std::optional<InviteCheck> inviteCheckOf(const RestResponse<swagger::UserInviteCheckResponse>& response) {
    if (response.statusCode() != 200 || !response.body) return std::nullopt;
    // The message is checked before the code, so a body lacking both fails with the
    // FormatException about "display_message".
    if (!response.body->displayMessage) {
        throw kit::FormatException(QStringLiteral("The invitation check has no \"display_message\""), QString());
    }
    if (!response.body->resultCode) throw kit::Exception(QString::fromLatin1(kUnknownResultCodeMessage) + rawResultCode(response.base));
    return InviteCheck{*response.body->displayMessage, *response.body->resultCode};
}

std::optional<swagger::Account> accountOf(const RestResponse<swagger::Account>& response) {
    if (response.statusCode() != 200) return std::nullopt;
    return response.body;
}

SignInEmailOutcome signInEmailOutcomeOf(const RestResponse<swagger::EMailAddress>& response) {
    if (response.statusCode() == 200) return SignInEmailOutcome::sent;
    if (response.statusCode() == 403) return SignInEmailOutcome::notOnAllowedList;
    return SignInEmailOutcome::failed;
}

// A success without a hash gives nothing and is not reported, while a failing status is reported
// but not thrown. The caller sees nullopt in both cases. The status is part of the fingerprint, so
// a 401 and a 500 carry different ones.
std::optional<QString> userHashOf(const RestResponse<swagger::UserHashResponse>& response, ErrorReportingService& errors) {
    if (response.isSuccessful()) return response.body ? response.body->userHash : std::nullopt;
    errors.report(std::make_exception_ptr(kit::Exception(response.error.value_or(QString()))),
                  {QStringLiteral("intercom"), QStringLiteral("get user hash"), QString::number(response.statusCode())});
    return std::nullopt;
}

std::optional<swagger::SourceAppResponse> sourceAppOf(const RestResponse<swagger::SourceAppResponse>& response) {
    if (response.statusCode() != 200) return std::nullopt;
    return response.body;
}

std::vector<swagger::SourceAppResponse> allSourceAppsOf(const RestResponse<kit::Json>& response) {
    if (response.statusCode() != 200) throw kit::Exception(QString::fromLatin1(kFailedToGetAllSourceAppsMessage));
    std::vector<swagger::SourceAppResponse> apps;
    // A 200 without a body counts as an empty list, but a body that is not an array fails. An
    // exception from one element below ends the whole read, and the apps already collected are
    // dropped.
    if (!response.body) return apps;
    if (!response.body->is_array()) throw kit::FormatException(QStringLiteral("Expected a JSON array of source apps"), kit::dumpJsonText(*response.body));
    for (const auto& element : *response.body) apps.push_back(swagger::SourceAppResponse::fromJson(element));
    return apps;
}

// A failed request and a backend without images look the same to the caller.
std::vector<swagger::PredefinedImage> predefinedImagesOf(const RestResponse<std::vector<swagger::PredefinedImage>>& response) {
    if (response.statusCode() != 200 || !response.body) return {};
    return *response.body;
}

std::optional<QUrl> shortLinkToOpen(const RestResponse<swagger::ShortLinkResponse>& response) {
    if (response.statusCode() != 200 || !response.body) return std::nullopt;
    return openableOutsideUrl(response.body->url);
}

std::optional<QUrl> frillUrlToOpen(const RestResponse<swagger::FrillRedirectURL>& response) {
    if (!response.body) return std::nullopt;
    return openableOutsideUrl(response.body->url);
}

std::optional<UnsplashSearchPage> unsplashSearchPageOf(QString term, std::int64_t page,
                                                      const RestResponse<swagger::UnsplashSearchResults>& response) {
    if (response.statusCode() != 200) return std::nullopt;
    // Term and page are the caller's own, not read from the answer, so the result can be matched
    // to its search. Page 3 answered by a 200 without a body gives page 3 of 1 with no photos,
    // which differs from the nullopt of a failed search.
    UnsplashSearchPage result{std::move(term), page, 1, {}};
    if (response.body) {
        result.totalPages = response.body->totalPages.value_or(1);
        result.photos = response.body->unsplashPhotosList;
    }
    return result;
}

bool deltaErrorContextAccepted(const RestResponse<kit::Json>& response) { return response.isSuccessful(); }

}  // namespace quillane
