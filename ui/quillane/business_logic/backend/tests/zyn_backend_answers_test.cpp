#include "ui/quillane/business_logic/backend/zyn_backend_answers.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace swagger;

template <class T>
RestResponse<T> answered(int status, std::optional<T> body = std::nullopt, QByteArray raw = {}) {
    RestResponse<T> response;
    response.base.status = status;
    response.base.body = raw;
    response.body = std::move(body);
    if (status < 200 || status > 299) response.error = QString::fromUtf8(raw);
    return response;
}

TEST(ZynBackendAnswers, TheAccountIdNamesEachFailure) {
    using Failure = AccountIdAnswer::Failure;
    const auto ok = accountIdOf(answered<AccountUUID>(200, AccountUUID{.uuid = "u1"}));
    EXPECT_EQ(ok.accountId, QStringLiteral("u1"));
    EXPECT_FALSE(ok.failure);
    const std::pair<int, Failure> failures[] = {
        {401, Failure::invalidToken}, {403, Failure::notOnAllowedList}, {404, Failure::noSuchUser}, {500, Failure::other}, {201, Failure::other}};
    for (const auto& [status, failure] : failures) {
        const auto answer = accountIdOf(answered<AccountUUID>(status, std::nullopt, R"({"error":"x"})"));
        EXPECT_FALSE(answer.accountId) << status;
        EXPECT_EQ(answer.failure, failure) << status;
    }
    EXPECT_EQ(accountIdOf(answered<AccountUUID>(500, std::nullopt, "down")).error, QStringLiteral("down"));
    // A 200 without the required id is an error, not a success.
    EXPECT_EQ(accountIdOf(answered<AccountUUID>(200, AccountUUID{})).failure, Failure::other);
    EXPECT_EQ(accountIdOf(answered<AccountUUID>(200)).failure, Failure::other);
}

TEST(ZynBackendAnswers, CreationsCountOnlyAsTwoHundredOne) {
    EXPECT_EQ(createdAccountOf(answered<AccountCreated>(201, AccountCreated{.uuid = "a"}))->uuid, QStringLiteral("a"));
    EXPECT_FALSE(createdAccountOf(answered<AccountCreated>(200, AccountCreated{.uuid = "a"})));
    EXPECT_EQ(invitedAccountIdOf(answered<UserInviteResponse>(201, UserInviteResponse{.uuid = "p"})), QStringLiteral("p"));
    EXPECT_FALSE(invitedAccountIdOf(answered<UserInviteResponse>(200, UserInviteResponse{.uuid = "p"})));
    EXPECT_TRUE(coverImageSelected(answered<TeamCoverImageChangedEvent>(201)));
    EXPECT_FALSE(coverImageSelected(answered<ListCoverImageChangedEvent>(200, ListCoverImageChangedEvent{})));
    EXPECT_FALSE(coverImageSelected(answered<ListCoverImageChangedEvent>(404)));
}

TEST(ZynBackendAnswers, AnInviteCheckNeedsItsMessageAndAKnownCode) {
    const auto body = [](std::optional<QString> message, std::optional<UserInviteCheckResponseResultCode> code) {
        return UserInviteCheckResponse{.displayMessage = std::move(message), .resultCode = code};
    };
    EXPECT_EQ(inviteCheckOf(answered<UserInviteCheckResponse>(200, body("Invited", UserInviteCheckResponseResultCode::alreadyInvited))),
              (InviteCheck{"Invited", UserInviteCheckResponseResultCode::alreadyInvited}));
    EXPECT_FALSE(inviteCheckOf(answered<UserInviteCheckResponse>(200)));
    EXPECT_FALSE(inviteCheckOf(answered<UserInviteCheckResponse>(201, body("m", UserInviteCheckResponseResultCode::ok))));
    EXPECT_THROW(inviteCheckOf(answered<UserInviteCheckResponse>(200, body(std::nullopt, UserInviteCheckResponseResultCode::ok))),
                 kit::FormatException);
    try {
        inviteCheckOf(answered<UserInviteCheckResponse>(200, body("m", std::nullopt), R"({"display_message":"m","result_code":"banned"})"));
        ADD_FAILURE() << "an unknown code was accepted";
    } catch (const kit::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unknown result code: banned"));
    }
}

TEST(ZynBackendAnswers, ReadsThatAcceptOnlyTwoHundred) {
    EXPECT_EQ(accountOf(answered<Account>(200, Account{.uuid = "a"}))->uuid, QStringLiteral("a"));
    EXPECT_FALSE(accountOf(answered<Account>(404)));
    EXPECT_EQ(sourceAppOf(answered<SourceAppResponse>(200, SourceAppResponse{.uuid = "s"}))->uuid, QStringLiteral("s"));
    EXPECT_FALSE(sourceAppOf(answered<SourceAppResponse>(203, SourceAppResponse{.uuid = "s"})));
    EXPECT_EQ(predefinedImagesOf(answered<std::vector<PredefinedImage>>(200, std::vector<PredefinedImage>{{.uuid = "i"}})).size(), 1u);
    EXPECT_TRUE(predefinedImagesOf(answered<std::vector<PredefinedImage>>(500)).empty());

    const auto apps = allSourceAppsOf(answered<kit::Json>(200, kit::parseJson(std::string_view(R"([{"uuid":"a"},{"names":[{"name":"Mail"}]}])"))));
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].uuid, QStringLiteral("a"));
    EXPECT_EQ(apps[1].names.at(0).name, QStringLiteral("Mail"));
    try {
        allSourceAppsOf(answered<kit::Json>(502));
        ADD_FAILURE() << "a failed list was accepted";
    } catch (const kit::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failed to get all source apps"));
    }

    EXPECT_EQ(signInEmailOutcomeOf(answered<EMailAddress>(200)), SignInEmailOutcome::sent);
    EXPECT_EQ(signInEmailOutcomeOf(answered<EMailAddress>(403)), SignInEmailOutcome::notOnAllowedList);
    EXPECT_EQ(signInEmailOutcomeOf(answered<EMailAddress>(201)), SignInEmailOutcome::failed);
    EXPECT_TRUE(deltaErrorContextAccepted(answered<kit::Json>(204)));
    EXPECT_FALSE(deltaErrorContextAccepted(answered<kit::Json>(422)));
}

TEST(ZynBackendAnswers, TheUserHashReportsAFailedAnswer) {
    testing::RecordingErrorReporting errors;
    EXPECT_EQ(userHashOf(answered<UserHashResponse>(200, UserHashResponse{.userHash = "h"}), errors), QStringLiteral("h"));
    EXPECT_FALSE(userHashOf(answered<UserHashResponse>(403, std::nullopt, "forbidden"), errors));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].fingerprint, (QStringList{"intercom", "get user hash", "403"}));
}

TEST(ZynBackendAnswers, OnlyHttpAndHttpsLinksOpen) {
    EXPECT_EQ(shortLinkToOpen(answered<ShortLinkResponse>(200, ShortLinkResponse{.url = "https://q.example.com/s/t/1"})),
              QUrl(QStringLiteral("https://q.example.com/s/t/1")));
    EXPECT_FALSE(shortLinkToOpen(answered<ShortLinkResponse>(201, ShortLinkResponse{.url = "https://q.example.com/s/t/1"})));
    EXPECT_FALSE(shortLinkToOpen(answered<ShortLinkResponse>(200, ShortLinkResponse{})));
    // The feedback board's address opens whatever the status, when the body names one.
    EXPECT_EQ(frillUrlToOpen(answered<FrillRedirectURL>(302, FrillRedirectURL{.url = "http://board.example.com/sso"})),
              QUrl(QStringLiteral("http://board.example.com/sso")));
    EXPECT_FALSE(frillUrlToOpen(answered<FrillRedirectURL>(500)));
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "quillane://open", "/relative", "https://"}) {
        EXPECT_FALSE(shortLinkToOpen(answered<ShortLinkResponse>(200, ShortLinkResponse{.url = QString::fromLatin1(bad)}))) << bad;
        EXPECT_FALSE(frillUrlToOpen(answered<FrillRedirectURL>(200, FrillRedirectURL{.url = QString::fromLatin1(bad)}))) << bad;
    }
}

TEST(ZynBackendAnswers, APhotoSearchPageTakesOnePageWhenTheTotalIsMissing) {
    const UnsplashSearchResults results{.page = 3, .unsplashPhotosList = {UnsplashPhoto{.id = "p1"}}};
    const auto page = unsplashSearchPageOf(QStringLiteral("fox"), 3, answered<UnsplashSearchResults>(200, results));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->totalPages, 1);
    EXPECT_EQ(page->page, 3);
    EXPECT_EQ(page->photos.at(0).id, QStringLiteral("p1"));
    auto withTotal = results;
    withTotal.totalPages = 7;
    EXPECT_EQ(unsplashSearchPageOf(QStringLiteral("fox"), 3, answered<UnsplashSearchResults>(200, withTotal))->totalPages, 7);
    EXPECT_FALSE(unsplashSearchPageOf(QStringLiteral("fox"), 3, answered<UnsplashSearchResults>(500)));
}

}  // namespace
}  // namespace quillane
