/*
 * Pins how the backend's models read and write JSON: which input is tolerated, which is a decoding
 * error, and the exact text of request bodies. Tables of JSON texts are parsed, passed through a
 * model's fromJson and toJson, and compared as dumped strings, so key order and explicit nulls
 * count as much as values. Further tests look at typed members, at the class and key named by an
 * exception, and at equality and hashing.
 */
#include "ui/quillane/business_logic/backend/account_models.h"
#include "ui/quillane/business_logic/backend/image_models.h"
#include "ui/quillane/business_logic/backend/source_app_models.h"

#include "kit/json/checked_from_json_exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

namespace quillane::swagger {
namespace {

using ReadWrite = std::function<kit::Json(const kit::Json&)>;

// Gives models of different types one common signature, so that a single table can hold them all.
// The model exists only between the two calls, and what it did not keep is missing from the
// result.
template <class M>
kit::Json readThenWrite(const kit::Json& json) {
    return M::fromJson(json).toJson();
}

// One row: the text to read and the exact text expected back. The first member is printed when the
// row fails.
struct RoundTrip {
    const char* what;
    ReadWrite readWrite;
    const char* input;
    const char* written;
};

// Reading keeps what it knows, leaves out what it does not, and writing puts every key back in
// the model's order with null for the absent ones.
TEST(SwaggerModels, ReadEveryKeyAsOptionalAndWriteEveryKey) {
    // Absent texts are written as null, but absent lists as an empty array. An unknown enumeration
    // value such as suspended becomes null without spoiling its neighbours, and so does a numeric
    // result code. Fractions are cut off: a width of 640.9 is written as 640. Dates come back in
    // UTC with milliseconds. The two cover events differ in one key: the list event keeps url and
    // drops photoUrl, the team event the reverse. Free-form properties keep their own keys, order
    // and number types, b before a.
    const RoundTrip cases[] = {
        {"account without labels, unknown status", readThenWrite<Account>,
         R"({"uuid":"u1","status":"suspended","email":"a@example.com"})",
         R"({"email":"a@example.com","first_name":null,"labels":[],"last_name":null,"photo_url":null,"status":null,"uuid":"u1"})"},
        {"account with labels and a known status", readThenWrite<Account>,
         R"({"labels":["beta","staff"],"status":"pending","extra":1})",
         R"({"email":null,"first_name":null,"labels":["beta","staff"],"last_name":null,"photo_url":null,"status":"pending","uuid":null})"},
        {"invite check already invited", readThenWrite<UserInviteCheckResponse>,
         R"({"result_code":"already_invited","display_message":"Invited"})",
         R"({"display_message":"Invited","result_code":"already_invited"})"},
        {"invite check with null or numeric code", readThenWrite<UserInviteCheckResponse>, R"({"result_code":3})",
         R"({"display_message":null,"result_code":null})"},
        {"predefined image with a float size and no dates", readThenWrite<PredefinedImage>,
         R"({"size":2048.0,"updated_at":"2024-01-02T03:04:05Z","uuid":"i"})",
         R"({"created_at":null,"file_name":null,"mime_type":null,"name":null,"size":2048,"theme":null,"type":null,)"
         R"("updated_at":"2024-01-02T03:04:05.000Z","url":null,"uuid":"i"})"},
        {"search results without photos or total", readThenWrite<UnsplashSearchResults>, R"({"page":2})",
         R"({"page":2,"totalPages":null,"unsplashPhotosList":[]})"},
        {"photo without photographer", readThenWrite<UnsplashPhoto>,
         R"({"id":"p","user":null,"urls":{"thumb":"t"},"links":{"download_location":"d"}})",
         R"({"height":null,"id":"p","links":{"download_location":"d"},"urls":{"raw":null,"thumb":"t"},"user":null,"width":null})"},
        {"photo with nested photographer links", readThenWrite<UnsplashPhoto>,
         R"({"user":{"username":"ann","links":{"html":"h"}},"width":640.9})",
         R"({"height":null,"id":null,"links":null,"urls":null,"user":{"links":{"html":"h","portfolio":null},"username":"ann"},"width":640})"},
        {"list cover reads url, not photoUrl", readThenWrite<ListCoverImageChangedEvent>,
         R"({"coverImageChanged":{"photoUrl":"x","url":"y","coverImageUuid":"c"},"sequenceId":7})",
         R"({"actorUuid":null,"coverImageChanged":{"coverImageUuid":"c","url":"y"},"processedAt":null,"proxyUuid":null,)"
         R"("sequenceId":7,"ulid":null,"uuid":null})"},
        {"team cover reads photoUrl", readThenWrite<TeamCoverImageChangedEvent>,
         R"({"coverImageChanged":{"photoUrl":"x","url":"y"}})",
         R"({"actorUuid":null,"coverImageChanged":{"coverImageUuid":null,"photoUrl":"x"},"processedAt":null,)"
         R"("proxyUuid":null,"sequenceId":null,"ulid":null,"uuid":null})"},
        {"source app platform unknown to the app keeps its ids", readThenWrite<SourceAppPlatform>,
         R"({"platform":"linux","ids":["org.gnome.Nautilus"]})", R"({"ids":["org.gnome.Nautilus"],"platform":null})"},
        {"source app without uuid or lists", readThenWrite<SourceAppResponse>,
         R"({"platforms":[{"platform":"macos"}],"checksum":"c"})",
         R"({"app_icons":[],"checksum":"c","names":[],"platforms":[{"ids":[],"platform":"macos"}],"uuid":null})"},
        {"analytics properties pass through", readThenWrite<AnalyticsTrackRequest>,
         R"({"properties":{"b":[1,2.5],"a":{"x":null}},"context":{"user_agent":"ua"}})",
         R"({"anonymous_id":null,"context":{"app":null,"device":null,"os":null,"user_agent":"ua","user_agent_data":null},)"
         R"("event":null,"properties":{"b":[1,2.5],"a":{"x":null}}})"},
    };
    for (const auto& c : cases) {
        // Compares the dumped text rather than JSON values, so a key written in the wrong place
        // fails too.
        EXPECT_EQ(kit::dumpJson(c.readWrite(kit::parseJson(std::string_view(c.input)))), c.written) << c.what;
    }
}

TEST(SwaggerModels, ReadValuesAreTyped) {
    const auto account = Account::fromJson(kit::parseJson(std::string_view(R"({"status":"deleted","labels":["x"]})")));
    EXPECT_EQ(account.status, AccountStatus::deleted);
    EXPECT_EQ(account.labels, std::vector<QString>{"x"});
    EXPECT_FALSE(account.uuid);
    const auto check = UserInviteCheckResponse::fromJson(kit::parseJson(std::string_view(R"({"result_code":"limit_exceeded"})")));
    EXPECT_EQ(check.resultCode, UserInviteCheckResponseResultCode::limitExceeded);
    // The size is cut towards zero, so -3.7 gives -3 and not -4. The date's offset is taken off:
    // 12:00 at +02:00 is 10:00 UTC.
    const auto image = PredefinedImage::fromJson(kit::parseJson(std::string_view(R"({"size":-3.7,"created_at":"2024-05-01T12:00:00+02:00"})")));
    EXPECT_EQ(image.size, -3);
    EXPECT_EQ(image.createdAt, zyn::UtcDateTime(2024, 5, 1, 10));
    EXPECT_EQ(enumJsonValue(MarketingUseCase::personalOrCollaborate), "PERSONAL_OR_COLLABORATE");
    // The unknown member has no JSON text. An empty optional here fits the null written for an
    // unknown status in the round trips.
    EXPECT_EQ(enumJsonValue(AccountStatus::swaggerGeneratedUnknown), std::nullopt);
}

// One row: input that must fail, with the class and key the exception has to name.
struct DecodingError {
    const char* what;
    std::function<void(const kit::Json&)> read;
    const char* input;
    const char* model;
    const char* key;
};

TEST(SwaggerModels, ValuesOfAnotherJsonTypeAreDecodingErrors) {
    // Leniency ends at the JSON type: a text field does not accept a number, nor an integer field
    // the string 2048. A bad or null list element is blamed on the list's key. An error in a
    // nested model names the innermost model and its key, whereas a nested value that is no object
    // at all is blamed on the outer one. Input that is not an object has no key to name, so the
    // key is empty. The last size is 2^64 - 1, which fits an unsigned 64-bit integer but not a
    // signed one.
    const DecodingError cases[] = {
        {"number for a text", [](const kit::Json& j) { Account::fromJson(j); }, R"({"email":5})", "Account", "email"},
        {"object for a list", [](const kit::Json& j) { Account::fromJson(j); }, R"({"labels":{}})", "Account", "labels"},
        {"number in a list of text", [](const kit::Json& j) { Account::fromJson(j); }, R"({"labels":["a",1]})", "Account", "labels"},
        {"null in a list", [](const kit::Json& j) { SourceAppPlatform::fromJson(j); }, R"({"ids":[null]})", "SourceAppPlatform", "ids"},
        {"string for an integer", [](const kit::Json& j) { PredefinedImage::fromJson(j); }, R"({"size":"2048"})", "PredefinedImage", "size"},
        {"text that is no date", [](const kit::Json& j) { Device::fromJson(j); }, R"({"last_used":"yesterday"})", "Device", "last_used"},
        {"text for a nested model", [](const kit::Json& j) { UnsplashPhoto::fromJson(j); }, R"({"user":"ann"})", "UnsplashPhoto", "user"},
        {"error inside a nested model", [](const kit::Json& j) { UnsplashPhoto::fromJson(j); }, R"({"user":{"links":{"html":1}}})",
         "UnsplashPhoto$User$Links", "html"},
        {"array for an object", [](const kit::Json& j) { AnalyticsTrackRequest::fromJson(j); }, R"({"properties":[]})",
         "AnalyticsTrackRequest", "properties"},
        {"string for a boolean", [](const kit::Json& j) { NewAccount::fromJson(j); }, R"({"receive_marketing_emails":"yes"})",
         "NewAccount", "receive_marketing_emails"},
        {"not an object", [](const kit::Json& j) { AccountUUID::fromJson(j); }, R"(["uuid"])", "AccountUUID", ""},
        {"a number beyond 64 bits", [](const kit::Json& j) { PredefinedImage::fromJson(j); }, R"({"size":1e300})", "PredefinedImage", "size"},
        {"an integer beyond 64 bits", [](const kit::Json& j) { PredefinedImage::fromJson(j); }, R"({"size":18446744073709551615})",
         "PredefinedImage", "size"},
    };
    for (const auto& c : cases) {
        try {
            c.read(kit::parseJson(std::string_view(c.input)));
            // Reached only when reading did not throw. Without it such a row would pass unnoticed,
            // since the checks sit in the handler.
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const kit::CheckedFromJsonException& e) {
            EXPECT_EQ(e.className(), c.model) << c.what;
            EXPECT_EQ(e.key(), c.key) << c.what;
        }
    }
}

TEST(SwaggerModels, RequestBodiesAreWrittenAsTheBackendExpects) {
    // The flag was not set, yet it is written as false and not as null: it has a default instead
    // of being optional.
    EXPECT_EQ(kit::dumpJson(UserInviteRequest{.email = "b@example.com", .scope = "list"}.toJson()),
              R"({"email":"b@example.com","scope":"list","send_email":false})");
    // Members left unset show three kinds of default: empty lists, null names and a fixed platform
    // text.
    EXPECT_EQ(kit::dumpJson(NewAccount{.receiveMarketingEmails = true}.toJson()),
              R"({"devices":[],"first_name":null,"last_name":null,"marketing_use_cases":[],"platform":"macOS","receive_marketing_emails":true})");
    // Device takes any platform text, unlike the source app's platform, where linux is read as
    // unknown. The use cases are plain texts, so the enumeration value is turned into its JSON
    // text first. Dereferencing is valid because this member has one.
    const NewAccount withDevice{
        .devices = {Device{.deviceId = "tok", .lastUsed = zyn::UtcDateTime(2026, 12, 16, 20, 5, 1, 250), .platform = "linux"}},
        .marketingUseCases = {*enumJsonValue(MarketingUseCase::personal)}};
    // The 250 milliseconds appear as three digits before the Z.
    EXPECT_EQ(kit::dumpJson(withDevice.toJson()["devices"]),
              R"([{"device_id":"tok","last_used":"2026-12-16T20:05:01.250Z","platform":"linux"}])");
    EXPECT_EQ(kit::dumpJson(withDevice.toJson()["marketing_use_cases"]), R"(["PERSONAL"])");
    EXPECT_EQ(kit::dumpJson(EMailSignIn{.email = "c@example.com"}.toJson()),
              R"({"api_key":null,"continue_url":null,"email":"c@example.com","environment":"macOS"})");
    EXPECT_EQ(kit::dumpJson(SelectUnsplashCoverImage{.photoId = "abc"}.toJson()), R"({"photo_id":"abc"})");

    using Context = AnalyticsTrackRequest::Context;
    // Nesting decides how much is written: an App that is present writes all its keys, with null
    // for the unset ones, while user_agent_data as a whole is one null. The unset properties are
    // null too, not an empty object.
    const AnalyticsTrackRequest track{
        .anonymousId = "anon",
        .context = Context{.app = Context::App{.version = "2.1.0+345"},
                           .device = Context::Device{.model = "ThinkPad"},
                           .os = Context::Os{.name = "macOS", .version = "6.1"}},
        .event = "App Opened"};
    EXPECT_EQ(kit::dumpJson(track.toJson()),
              R"({"anonymous_id":"anon","context":{"app":{"build":null,"name":null,"namespace":null,"version":"2.1.0+345"},)"
              R"("device":{"ad_tracking_enabled":null,"advertising_id":null,"id":null,"manufacturer":null,"model":"ThinkPad",)"
              R"("name":null,"token":null,"type":null,"version":null},"os":{"name":"macOS","version":"6.1"},)"
              R"("user_agent":null,"user_agent_data":null},"event":"App Opened","properties":null})");

    // The previous document and the changes in flight are left unset, to show that they still
    // appear as null in the request.
    const DeltaErrorContext context{.topic = "delta-documents:l1",
                                    .pushedVersion = 4,
                                    .origins = kit::Json::array({"editor"}),
                                    .change = kit::parseJson(std::string_view(R"([{"insert":"x"}])")),
                                    .storedVersion = 4,
                                    .currentDocument = kit::parseJson(std::string_view(R"([{"insert":"a\n"}])"))};
    // The flat context is split in two: topic, pushed version, origins and change go under the
    // attempted update, stored version and documents under the client state. The error id comes
    // from the separate argument.
    EXPECT_EQ(kit::dumpJson(updateDeltaErrorRequestOf("e2", context).toJson()),
              R"({"client_attempted_update":{"topic":"delta-documents:l1","version":4,"origins":["editor"],"change":[{"insert":"x"}]},)"
              R"("client_state":{"version":4,"document_before_change":null,"current_document":[{"insert":"a\n"}],)"
              R"("changes_being_currently_pushed":null},"error_id":"e2"})");

    // Here the two parts are built by hand and must pass through as they are. Keys keep the order
    // in which they were assigned, and the request adds none: document_before_change does not
    // appear, unlike above.
    kit::Json attempted = kit::Json::object();
    attempted["topic"] = "delta-documents:u";
    attempted["version"] = 3;
    kit::Json state = kit::Json::object();
    state["version"] = 3;
    state["changes_being_currently_pushed"] = nullptr;
    EXPECT_EQ(kit::dumpJson(UpdateDeltaErrorRequest{.clientAttemptedUpdate = attempted, .clientState = state, .errorId = "e1"}.toJson()),
              R"({"client_attempted_update":{"topic":"delta-documents:u","version":3},)"
              R"("client_state":{"version":3,"changes_being_currently_pushed":null},"error_id":"e1"})");
}

TEST(SwaggerModels, EqualityAndHashCoverEveryMemberAndTheType) {
    // Puts the difference three levels down, in the photographer's links. Equality and hash must
    // descend through both nested models to notice it.
    const auto photo = [](QString html) {
        return UnsplashPhoto{.id = "p", .user = UnsplashPhoto::User{.links = UnsplashPhoto::User::Links{.html = html}}};
    };
    EXPECT_EQ(photo("a"), photo("a"));
    EXPECT_EQ(photo("a").hash(), photo("a").hash());
    EXPECT_NE(photo("a"), photo("b"));
    EXPECT_NE(photo("a").hash(), photo("b").hash());
    // The labels are the same but in another order, so lists compare by position, not as sets.
    EXPECT_NE((Account{.labels = {"x", "y"}}), (Account{.labels = {"y", "x"}}));
    // Both models hold the same single text, so only the type can tell their hashes apart. The
    // events at the end of this test make the same point with a shared base of members.
    EXPECT_NE(FavIconResponse{.url = "u"}.hash(), ShortLinkResponse{.url = "u"}.hash());
    // Needs ModelHash and equality to agree: the second, equal entry must land on the first and be
    // dropped.
    std::unordered_set<SourceAppName, ModelHash> names{{.locale = "en", .name = "Mail"}, {.locale = "en", .name = "Mail"}};
    EXPECT_EQ(names.size(), 1u);
    // Nested models join the names of their enclosing models with a dollar sign. This is the form
    // in which decoding errors name the class.
    EXPECT_EQ(UnsplashPhoto::User::Links::typeName(), "UnsplashPhoto$User$Links");
    EXPECT_EQ(ListCoverImageChangedEvent::typeName(), "ListCoverImageChangedEvent");
    EXPECT_NE(TeamCoverImageChangedEvent{.uuid = "t"}.hash(), ListCoverImageChangedEvent{.uuid = "t"}.hash());
}

}  // namespace
}  // namespace quillane::swagger
