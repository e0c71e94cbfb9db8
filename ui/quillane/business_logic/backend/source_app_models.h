#pragma once

#include "ui/quillane/business_logic/backend/swagger_model.h"

// The models of source apps (where captured items come from), favicons, short links, the
// feedback board's address, analytics events and the report of a rejected rich-text change.
namespace quillane::swagger {

struct SourceAppIcon {
    std::optional<QString> size;
    std::optional<QString> url;
    QUILLANE_SWAGGER_MODEL(SourceAppIcon);
};

struct SourceAppName {
    std::optional<QString> locale;
    std::optional<QString> name;
    QUILLANE_SWAGGER_MODEL(SourceAppName);
};

enum class SourceAppPlatformPlatform { swaggerGeneratedUnknown, macos, ios, android, windows };
std::span<const EnumJsonValue<SourceAppPlatformPlatform>> jsonValues(SourceAppPlatformPlatform);

struct SourceAppPlatform {
    std::vector<QString> ids;
    std::optional<SourceAppPlatformPlatform> platform;
    QUILLANE_SWAGGER_MODEL(SourceAppPlatform);
};

struct SourceAppResponse {
    std::vector<SourceAppIcon> appIcons;
    std::optional<QString> checksum;
    std::vector<SourceAppName> names;
    std::vector<SourceAppPlatform> platforms;
    std::optional<QString> uuid;
    QUILLANE_SWAGGER_MODEL(SourceAppResponse);
};

struct FavIconResponse {
    std::optional<QString> url;
    QUILLANE_SWAGGER_MODEL(FavIconResponse);
};

struct ShortLinkResponse {
    std::optional<QString> url;
    QUILLANE_SWAGGER_MODEL(ShortLinkResponse);
};

struct FrillRedirectURL {
    std::optional<QString> url;
    QUILLANE_SWAGGER_MODEL(FrillRedirectURL);
};

// One analytics event. The keys the app never fills (kit::Json members) are written as null.
struct AnalyticsTrackRequest {
    struct Context {
        struct App {
            kit::Json build;
            kit::Json name;
            kit::Json namespace_;
            std::optional<QString> version;
            QUILLANE_SWAGGER_MODEL(App);
        };
        struct Device {
            kit::Json adTrackingEnabled;
            kit::Json advertisingId;
            kit::Json id;
            kit::Json manufacturer;
            std::optional<QString> model;
            kit::Json name;
            kit::Json token;
            kit::Json type;
            kit::Json version;
            QUILLANE_SWAGGER_MODEL(Device);
        };
        struct Os {
            std::optional<QString> name;
            std::optional<QString> version;
            QUILLANE_SWAGGER_MODEL(Os);
        };
        std::optional<App> app;
        std::optional<Device> device;
        std::optional<Os> os;
        kit::Json userAgent;
        kit::Json userAgentData;
        QUILLANE_SWAGGER_MODEL(Context);
    };
    std::optional<QString> anonymousId;
    std::optional<Context> context;
    std::optional<QString> event;
    std::optional<kit::Json> properties;  // a JSON object
    QUILLANE_SWAGGER_MODEL(AnalyticsTrackRequest);
};

struct AnalyticsTrackResponse {
    std::optional<QString> event;
    QUILLANE_SWAGGER_MODEL(AnalyticsTrackResponse);
};

// The context of a rich-text change the backend rejected; the two objects are filled by the
// rich-text sync.
struct UpdateDeltaErrorRequest {
    std::optional<kit::Json> clientAttemptedUpdate;
    std::optional<kit::Json> clientState;
    std::optional<QString> errorId;
    QUILLANE_SWAGGER_MODEL(UpdateDeltaErrorRequest);
};

// What the rich-text sync knows of a rejected change. The JSON values are a delta's JSON form
// (the two optional ones JSON null when there is nothing) and the push's origins as it carried
// them.
struct DeltaErrorContext {
    QString topic;
    std::int64_t pushedVersion = 0;
    kit::Json origins;
    kit::Json change;
    std::int64_t storedVersion = 0;
    kit::Json documentBeforeChange;
    kit::Json currentDocument;
    kit::Json changesBeingCurrentlyPushed;
};

// The report of a rejected change: "client_attempted_update" {"topic", "version", "origins",
// "change"} and "client_state" {"version", "document_before_change", "current_document",
// "changes_being_currently_pushed"}, keys in that order.
UpdateDeltaErrorRequest updateDeltaErrorRequestOf(QString errorId, const DeltaErrorContext& context);

}  // namespace quillane::swagger
