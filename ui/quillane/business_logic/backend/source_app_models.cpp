/*
 * Gives the source-app, link, analytics and change-report models their JSON form. Each macro call
 * pairs JSON keys with member pointers, and that one table drives fromJson, toJson and hash, so a
 * key is spelled once for reading and writing. The member's type selects the conversion, and
 * nested models and lists recurse through their own tables. The last function fills a report model
 * from what the rich-text sync knows.
 */
#include "ui/quillane/business_logic/backend/source_app_models.h"

#include "ui/quillane/business_logic/backend/swagger_model_json.h"

namespace quillane::swagger {

// The argument serves only to pick the overload for the enum type; its value is ignored, so
// readers can pass a default-constructed member.
std::span<const EnumJsonValue<SourceAppPlatformPlatform>> jsonValues(SourceAppPlatformPlatform) {
    using enum SourceAppPlatformPlatform;
    // Static storage keeps the array alive behind the returned span. The null entry is skipped
    // when reading, so "linux" gives an absent platform rather than swaggerGeneratedUnknown, while
    // writing swaggerGeneratedUnknown gives JSON null.
    static constexpr EnumJsonValue<SourceAppPlatformPlatform> values[] = {
        {swaggerGeneratedUnknown, nullptr}, {macos, "macos"}, {ios, "ios"}, {android, "android"}, {windows, "windows"}};
    return values;
}

// The bare name field resolves because the macro expands the table inside member functions that
// open the detail namespace. Both keys may be missing or null, but a number under "url" throws.
QUILLANE_SWAGGER_MODEL_JSON(SourceAppIcon, "SourceAppIcon", field("size", &SourceAppIcon::size),
                            field("url", &SourceAppIcon::url))

QUILLANE_SWAGGER_MODEL_JSON(SourceAppName, "SourceAppName", field("locale", &SourceAppName::locale),
                            field("name", &SourceAppName::name))

QUILLANE_SWAGGER_MODEL_JSON(SourceAppPlatform, "SourceAppPlatform", field("ids", &SourceAppPlatform::ids),
                            field("platform", &SourceAppPlatform::platform))

QUILLANE_SWAGGER_MODEL_JSON(SourceAppResponse, "SourceAppResponse",
                            field("app_icons", &SourceAppResponse::appIcons),
                            field("checksum", &SourceAppResponse::checksum),
                            field("names", &SourceAppResponse::names),
                            field("platforms", &SourceAppResponse::platforms),
                            field("uuid", &SourceAppResponse::uuid))

// Three responses made of one "url".
template <class Response>
constexpr auto urlFields() {
    // Qualified with detail because this function lies outside the macro bodies that open that
    // namespace.
    return std::tuple{detail::field("url", &Response::url)};
}
// The _TABLE form takes a finished tuple, where the plain form builds one from the fields listed.
QUILLANE_SWAGGER_MODEL_JSON_TABLE(FavIconResponse, "FavIconResponse", urlFields<FavIconResponse>())
QUILLANE_SWAGGER_MODEL_JSON_TABLE(ShortLinkResponse, "ShortLinkResponse", urlFields<ShortLinkResponse>())
QUILLANE_SWAGGER_MODEL_JSON_TABLE(FrillRedirectURL, "FrillRedirectURL", urlFields<FrillRedirectURL>())

using Track = AnalyticsTrackRequest;
using Context = AnalyticsTrackRequest::Context;

// The member is namespace_ because the key is a C++ keyword. The plain kit::Json members accept
// any value on reading and stay null unless set.
QUILLANE_SWAGGER_MODEL_JSON(Context::App, "AnalyticsTrackRequest$Context$App",
                            field("build", &Context::App::build),
                            field("name", &Context::App::name),
                            field("namespace", &Context::App::namespace_),
                            field("version", &Context::App::version))

QUILLANE_SWAGGER_MODEL_JSON(Context::Device, "AnalyticsTrackRequest$Context$Device",
                            field("ad_tracking_enabled", &Context::Device::adTrackingEnabled),
                            field("advertising_id", &Context::Device::advertisingId),
                            field("id", &Context::Device::id),
                            field("manufacturer", &Context::Device::manufacturer),
                            field("model", &Context::Device::model),
                            field("name", &Context::Device::name),
                            field("token", &Context::Device::token),
                            field("type", &Context::Device::type),
                            field("version", &Context::Device::version))

QUILLANE_SWAGGER_MODEL_JSON(Context::Os, "AnalyticsTrackRequest$Context$Os", field("name", &Context::Os::name),
                            field("version", &Context::Os::version))

QUILLANE_SWAGGER_MODEL_JSON(Context, "AnalyticsTrackRequest$Context",
                            field("app", &Context::app),
                            field("device", &Context::device),
                            field("os", &Context::os),
                            field("user_agent", &Context::userAgent),
                            field("user_agent_data", &Context::userAgentData))

QUILLANE_SWAGGER_MODEL_JSON(Track, "AnalyticsTrackRequest",
                            field("anonymous_id", &Track::anonymousId),
                            field("context", &Track::context),
                            field("event", &Track::event),
                            field("properties", &Track::properties))

QUILLANE_SWAGGER_MODEL_JSON(AnalyticsTrackResponse, "AnalyticsTrackResponse", field("event", &AnalyticsTrackResponse::event))

QUILLANE_SWAGGER_MODEL_JSON(UpdateDeltaErrorRequest, "UpdateDeltaErrorRequest",
                            field("client_attempted_update", &UpdateDeltaErrorRequest::clientAttemptedUpdate),
                            field("client_state", &UpdateDeltaErrorRequest::clientState),
                            field("error_id", &UpdateDeltaErrorRequest::errorId))

UpdateDeltaErrorRequest updateDeltaErrorRequestOf(QString errorId, const DeltaErrorContext& context) {
    // Starting from an object, not null, means the report carries both parts even if every
    // document in them is null.
    kit::Json attempted = kit::Json::object();
    attempted["topic"] = context.topic;
    attempted["version"] = context.pushedVersion;
    attempted["origins"] = context.origins;
    attempted["change"] = context.change;
    kit::Json state = kit::Json::object();
    // Both objects use the key "version" for different numbers: with pushedVersion 7 and
    // storedVersion 5, the attempted update says 7 and the state says 5.
    state["version"] = context.storedVersion;
    state["document_before_change"] = context.documentBeforeChange;
    state["current_document"] = context.currentDocument;
    state["changes_being_currently_pushed"] = context.changesBeingCurrentlyPushed;
    // Designated initializers must follow the declaration order of the struct's members. The
    // context was only copied from, so the caller's values stay intact.
    return {.clientAttemptedUpdate = std::move(attempted), .clientState = std::move(state), .errorId = std::move(errorId)};
}

}  // namespace quillane::swagger
