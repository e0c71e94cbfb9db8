/*
 * Ties the account models to their JSON form. For an enum, a jsonValues overload returns a table
 * that pairs enumerators with their JSON text; for a struct, a QUILLANE_SWAGGER_MODEL_JSON entry
 * pairs JSON keys with members. Both are plain lists written by hand, so a new enumerator or
 * member has no JSON counterpart until it is added here.
 */
#include "ui/quillane/business_logic/backend/account_models.h"

#include "ui/quillane/business_logic/backend/swagger_model_json.h"

namespace quillane::swagger {

// The argument serves to pick the overload by its type and its value is ignored: active and
// deleted both give the same five entries.
std::span<const EnumJsonValue<AccountStatus>> jsonValues(AccountStatus) {
    using enum AccountStatus;
    // Static, because the returned span just points at the array; an ordinary local would be gone
    // by the time the caller reads it. The entry for swaggerGeneratedUnknown has a null text, so
    // code that walks the table must test for null before it uses the text as a string.
    static constexpr EnumJsonValue<AccountStatus> values[] = {
        {swaggerGeneratedUnknown, nullptr}, {active, "active"}, {inactive, "inactive"}, {pending, "pending"}, {deleted, "deleted"}};
    return values;
}

std::span<const EnumJsonValue<MarketingUseCase>> jsonValues(MarketingUseCase) {
    using enum MarketingUseCase;
    // This table has no entry for an unknown value, unlike the one above, so a text outside these
    // three matches nothing here. Having both uses is a value of its own,
    // "PERSONAL_OR_COLLABORATE", and not a combination of the other two.
    static constexpr EnumJsonValue<MarketingUseCase> values[] = {
        {personal, "PERSONAL"}, {collaborate, "COLLABORATE"}, {personalOrCollaborate, "PERSONAL_OR_COLLABORATE"}};
    return values;
}

std::span<const EnumJsonValue<UserInviteCheckResponseResultCode>> jsonValues(UserInviteCheckResponseResultCode) {
    using enum UserInviteCheckResponseResultCode;
    // The JSON texts are spelled out because they differ from the enumerator names:
    // alreadyRegistered stands for "already_registered". Seven result codes have a text; the
    // unknown entry has none.
    static constexpr EnumJsonValue<UserInviteCheckResponseResultCode> values[] = {
        {swaggerGeneratedUnknown, nullptr}, {ok, "ok"},
        {disabled, "disabled"},             {alreadyRegistered, "already_registered"},
        {alreadyInvited, "already_invited"}, {limitExceeded, "limit_exceeded"},
        {unsupportedEmail, "unsupported_email"}, {invalidEmail, "invalid_email"}};
    return values;
}

std::span<const EnumJsonValue<EMailSignInEnvironment>> jsonValues(EMailSignInEnvironment) {
    // The text keeps its capitals, "macOS", although the enumerator is macos. The sign-in test
    // compares the sent body with exactly this spelling.
    static constexpr EnumJsonValue<EMailSignInEnvironment> values[] = {{EMailSignInEnvironment::macos, "macOS"}};
    return values;
}

// The compiler checks the member pointers but not the key texts, so a misspelt key still builds
// and shows up only in the JSON. The keys of an entry are in alphabetical order; where a body is
// compared as ordered JSON, as the sign-in test does for EMailSignIn, moving a field can break the
// comparison.
QUILLANE_SWAGGER_MODEL_JSON(Account, "Account",
                            field("email", &Account::email),
                            field("first_name", &Account::firstName),
                            field("labels", &Account::labels),
                            field("last_name", &Account::lastName),
                            field("photo_url", &Account::photoUrl),
                            field("status", &Account::status),
                            field("uuid", &Account::uuid))

QUILLANE_SWAGGER_MODEL_JSON(AccountUUID, "AccountUUID", field("uuid", &AccountUUID::uuid))

QUILLANE_SWAGGER_MODEL_JSON(Device, "Device",
                            field("device_id", &Device::deviceId),
                            field("last_used", &Device::lastUsed),
                            field("platform", &Device::platform))

QUILLANE_SWAGGER_MODEL_JSON(NewAccount, "NewAccount",
                            field("devices", &NewAccount::devices),
                            field("first_name", &NewAccount::firstName),
                            field("last_name", &NewAccount::lastName),
                            field("marketing_use_cases", &NewAccount::marketingUseCases),
                            field("platform", &NewAccount::platform),
                            field("receive_marketing_emails", &NewAccount::receiveMarketingEmails))

QUILLANE_SWAGGER_MODEL_JSON(AccountCreated, "AccountCreated",
                            field("redirect_user_to", &AccountCreated::redirectUserTo),
                            field("uuid", &AccountCreated::uuid))

QUILLANE_SWAGGER_MODEL_JSON(UserHashResponse, "UserHashResponse",
                            field("platform", &UserHashResponse::platform),
                            field("user_hash", &UserHashResponse::userHash))

QUILLANE_SWAGGER_MODEL_JSON(UserInviteRequest, "UserInviteRequest",
                            field("email", &UserInviteRequest::email),
                            field("scope", &UserInviteRequest::scope),
                            field("send_email", &UserInviteRequest::sendEmail))

QUILLANE_SWAGGER_MODEL_JSON(UserInviteResponse, "UserInviteResponse", field("uuid", &UserInviteResponse::uuid))

QUILLANE_SWAGGER_MODEL_JSON(UserInviteCheckResponse, "UserInviteCheckResponse",
                            field("display_message", &UserInviteCheckResponse::displayMessage),
                            field("result_code", &UserInviteCheckResponse::resultCode))

QUILLANE_SWAGGER_MODEL_JSON(EMailSignIn, "EMailSignIn",
                            field("api_key", &EMailSignIn::apiKey),
                            field("continue_url", &EMailSignIn::continueUrl),
                            field("email", &EMailSignIn::email),
                            field("environment", &EMailSignIn::environment))

QUILLANE_SWAGGER_MODEL_JSON(EMailAddress, "EMailAddress", field("email", &EMailAddress::email))

}  // namespace quillane::swagger
