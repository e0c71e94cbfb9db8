#pragma once

#include "ui/quillane/business_logic/backend/swagger_model.h"

// The models of the account endpoints, the support messenger's identity hash and the sign-in
// e-mail. Members are declared in the order the keys are written (alphabetical).
namespace quillane::swagger {

enum class AccountStatus { swaggerGeneratedUnknown, active, inactive, pending, deleted };
std::span<const EnumJsonValue<AccountStatus>> jsonValues(AccountStatus);

// A user as the backend describes it.
struct Account {
    std::optional<QString> email;
    std::optional<QString> firstName;
    std::vector<QString> labels;
    std::optional<QString> lastName;
    std::optional<QString> photoUrl;
    std::optional<AccountStatus> status;
    std::optional<QString> uuid;
    QUILLANE_SWAGGER_MODEL(Account);
};

// The account id of the signed-in identity.
struct AccountUUID {
    std::optional<QString> uuid;
    QUILLANE_SWAGGER_MODEL(AccountUUID);
};

// One device of a new account.
struct Device {
    std::optional<QString> deviceId;
    std::optional<zyn::UtcDateTime> lastUsed;
    std::optional<QString> platform;
    QUILLANE_SWAGGER_MODEL(Device);
};

// The marketing use cases the user can pick when creating the account; "marketing_use_cases"
// carries their JSON values.
enum class MarketingUseCase { personal, collaborate, personalOrCollaborate };
std::span<const EnumJsonValue<MarketingUseCase>> jsonValues(MarketingUseCase);

// The platform every new account is created for.
inline constexpr char kNewAccountPlatform[] = "macOS";

// The body that creates the account of the signed-in identity.
struct NewAccount {
    std::vector<Device> devices;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::vector<QString> marketingUseCases;
    std::optional<QString> platform = QString::fromLatin1(kNewAccountPlatform);
    std::optional<bool> receiveMarketingEmails;
    QUILLANE_SWAGGER_MODEL(NewAccount);
};

struct AccountCreated {
    std::optional<QString> redirectUserTo;
    std::optional<QString> uuid;
    QUILLANE_SWAGGER_MODEL(AccountCreated);
};

struct UserHashResponse {
    std::optional<QString> platform;
    std::optional<QString> userHash;
    QUILLANE_SWAGGER_MODEL(UserHashResponse);
};

// An invitation by e-mail; "scope" is "team" or "list" and the app never asks the backend to
// send the e-mail itself.
struct UserInviteRequest {
    std::optional<QString> email;
    std::optional<QString> scope;
    std::optional<bool> sendEmail = false;
    QUILLANE_SWAGGER_MODEL(UserInviteRequest);
};

struct UserInviteResponse {
    std::optional<QString> uuid;
    QUILLANE_SWAGGER_MODEL(UserInviteResponse);
};

enum class UserInviteCheckResponseResultCode {
    swaggerGeneratedUnknown,
    ok,
    disabled,
    alreadyRegistered,
    alreadyInvited,
    limitExceeded,
    unsupportedEmail,
    invalidEmail,
};
std::span<const EnumJsonValue<UserInviteCheckResponseResultCode>> jsonValues(UserInviteCheckResponseResultCode);

// Whether an e-mail address can be invited.
struct UserInviteCheckResponse {
    std::optional<QString> displayMessage;
    std::optional<UserInviteCheckResponseResultCode> resultCode;
    QUILLANE_SWAGGER_MODEL(UserInviteCheckResponse);
};

enum class EMailSignInEnvironment { macos };
std::span<const EnumJsonValue<EMailSignInEnvironment>> jsonValues(EMailSignInEnvironment);

// Asks the backend to e-mail a sign-in link. "api_key" and "continue_url" are settings.
struct EMailSignIn {
    std::optional<QString> apiKey;
    std::optional<QString> continueUrl;
    std::optional<QString> email;
    std::optional<EMailSignInEnvironment> environment = EMailSignInEnvironment::macos;
    QUILLANE_SWAGGER_MODEL(EMailSignIn);
};

struct EMailAddress {
    std::optional<QString> email;
    QUILLANE_SWAGGER_MODEL(EMailAddress);
};

}  // namespace quillane::swagger
