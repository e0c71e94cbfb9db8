/*
 * Exercises the AI voice client in three settings: its JSON models alone, the client against a
 * loopback server with scripted replies, and the client against a dev server process. In the
 * loopback tests a call goes through the generated REST client and its header generator, the
 * server records the request, and the test's reply function picks the answer. Helpers such as
 * talkSettingsOf and startedMeetingOf then decide whether a response counts as a success. A test
 * must set reply before its first request, since calling an empty std::function throws.
 */
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"

#include <gtest/gtest.h>

namespace quillane::ai_voice {
namespace {

using namespace std::chrono_literals;
using kit::testing::awaitNetwork;
using quillane::testing::LoopbackHttpServer;
using quillane::testing::RecordedRequest;
using quillane::testing::ScriptedReply;

kit::Json json(std::string_view text) { return kit::parseJson(text); }

TEST(ZynPowersModels, ReadAndWriteEveryKey) {
    // A missing key reads as an empty list and does not fail.
    EXPECT_TRUE(SettingsResponse::fromJson(json("{}")).talkSupportedLanguages.empty());
    const auto settings = SettingsResponse::fromJson(json(R"({"talk_supported_languages":[{"code":"de"},{"code":"en","display_name":"English"}]})"));
    ASSERT_EQ(settings.talkSupportedLanguages.size(), 2u);
    EXPECT_FALSE(settings.talkSupportedLanguages[0].displayName);
    // An absent display name is written as an explicit null, so writing does not reproduce the
    // input text exactly.
    EXPECT_EQ(kit::dumpJson(settings.talkSupportedLanguages[0].toJson()), R"({"code":"de","display_name":null})");
    EXPECT_EQ(settings.talkSupportedLanguages[1].displayName, QStringLiteral("English"));

    EXPECT_EQ((StreamProperties{.channels = 1, .sampleRate = 16000}), (StreamProperties{.channels = 1, .sampleRate = 16000}));
    EXPECT_NE((StreamProperties{.channels = 1, .sampleRate = 16000}), (StreamProperties{.channels = 2, .sampleRate = 16000}));
    // Comparing the dumped text fixes the key order as well as the values, and shows that an unset
    // name is still written.
    EXPECT_EQ(kit::dumpJson(CreateMeetingRequest::forRecording().toJson()),
              R"({"name":null,"microphone_audio":{"channels":1,"sample_rate":16000},"system_audio":{"channels":1,"sample_rate":16000}})");
}

TEST(ZynPowersModels, UtcOffsetIsWholeMinutesTruncatedTowardsZero) {
    // The cases with leftover seconds show the rounding: -90s is one and a half minutes and gives
    // -1, not -2, while 59s and -59s both give a plain 0 without a sign.
    const std::pair<std::chrono::seconds, const char*> cases[] = {
        {0s, "0"}, {2h, "120"}, {-(5h + 30min), "-330"}, {5h + 45min, "345"}, {-90s, "-1"}, {59s, "0"}, {-59s, "0"}};
    for (const auto& [offset, text] : cases) EXPECT_EQ(utcOffsetHeaderValue(offset), QString::fromLatin1(text)) << offset.count();
}

class ZynPowersTest : public ::testing::Test {
protected:
    // Looked up on every request, so a test can replace it between calls. It is declared before
    // the server, whose handler uses it, and so outlives it.
    std::function<ScriptedReply(const RecordedRequest&)> reply;
    LoopbackHttpServer server{[this](const RecordedRequest& r) { return reply(r); }};
    std::shared_ptr<quillane::testing::RecordingErrorReporting> errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
    // Kept as a member so that tests can check which response types the client has registered for
    // decoding.
    std::shared_ptr<GeneratedMapping> mapping = std::make_shared<GeneratedMapping>();
    std::shared_ptr<ZynPowers> powers = ZynPowers::create(createGeneratedRestClient(
        server.url(QStringLiteral("/powers")),
        std::make_shared<HttpRequestHeadersGenerator>([]() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); },
                                                      QStringLiteral("3.1.0+77"), errors),
        errors, mapping));
    // Needs at least one recorded request, because back() on an empty list is undefined.
    const RecordedRequest& last() const { return server.requests().back(); }
};

TEST_F(ZynPowersTest, TalkSettingsCountOnlyFromATwoHundred) {
    int status = 200;
    // Captures status by reference, so assigning to it changes the next answer while the body
    // stays the same.
    reply = [&](const RecordedRequest&) { return ScriptedReply{status, R"({"talk_supported_languages":[{"code":"en","display_name":"English"}]})"}; };
    const auto ok = awaitNetwork(powers->settingsV1Get());
    EXPECT_EQ(last().method, QByteArray("GET"));
    EXPECT_EQ(last().path, QStringLiteral("/powers/settings/v1"));
    EXPECT_EQ(last().header("X-Custom-Bearer"), QByteArray("Bearer tok"));
    ASSERT_TRUE(talkSettingsOf(ok));
    EXPECT_EQ(talkSettingsOf(ok)->talkSupportedLanguages.at(0).code, QStringLiteral("en"));

    // Both answers carry the same readable settings, so it is the status alone that rules them
    // out; even 201 is not accepted.
    for (int other : {201, 500}) {
        status = other;
        const auto response = awaitNetwork(powers->settingsV1Get());
        EXPECT_FALSE(talkSettingsOf(response)) << other;
    }
    EXPECT_TRUE(mapping->contains<SettingsResponse>());
    // The loop left status at 500, and the body of such an answer is kept as raw text in error.
    const auto failed = awaitNetwork(powers->settingsV1Get());
    EXPECT_EQ(failed.error, QStringLiteral(R"({"talk_supported_languages":[{"code":"en","display_name":"English"}]})"));
}

TEST_F(ZynPowersTest, AMeetingStartsOnlyWithBothIdsAndEndsWithoutAnError) {
    struct Case {
        int status;
        const char* body;
        bool started;
    };
    // Success needs a good status and both ids: 201 with both starts a meeting, 200 with one id or
    // an empty body does not, and neither does 422 with both.
    for (const auto& c : std::vector<Case>{{201, R"({"list_uuid":"l1","meeting_uuid":"m1"})", true},
                                           {200, R"({"list_uuid":"l1"})", false},
                                           {200, "", false},
                                           {422, R"({"list_uuid":"l1","meeting_uuid":"m1"})", false}}) {
        reply = [&](const RecordedRequest&) { return ScriptedReply{c.status, c.body}; };
        const auto response = awaitNetwork(powers->meetingsV1Post(QStringLiteral("de"), utcOffsetHeaderValue(-(3h + 30min)),
                                                                  CreateMeetingRequest::forRecording()));
        const auto started = startedMeetingOf(response);
        EXPECT_EQ(started.has_value(), c.started) << c.status << " " << c.body;
        // The rejected cases yield no value, so the id may be read only here.
        if (started) {
            EXPECT_EQ(started->meetingUuid, QStringLiteral("m1"));
        }
    }
    // This is the request of the loop's last round. The earlier rounds sent the same one, as only
    // the replies differ.
    EXPECT_EQ(last().method, QByteArray("POST"));
    EXPECT_EQ(last().path, QStringLiteral("/powers/meetings/v1"));
    EXPECT_EQ(last().header("Accept-Language"), QByteArray("de"));
    // Three and a half hours behind UTC is -(3 * 60 + 30) = -210 minutes.
    EXPECT_EQ(last().header("UTC-Offset"), QByteArray("-210"));
    EXPECT_EQ(last().header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(last().body, QByteArray(R"({"name":null,"microphone_audio":{"channels":1,"sample_rate":16000},)"
                                      R"("system_audio":{"channels":1,"sample_rate":16000}})"));

    EXPECT_TRUE(mapping->contains<CreateMeetingResponse>());
    int status = 204;
    // Replaces the loop's reply, which refers to the loop variable c and must not run once the
    // loop is over.
    reply = [&](const RecordedRequest&) { return ScriptedReply{status, {}}; };
    // An empty 204 answer is enough here, as ending a meeting returns nothing to decode.
    EXPECT_TRUE(meetingSubmitted(awaitNetwork(powers->meetingsV1MeetingUuidEndPut(QStringLiteral("m1")))));
    EXPECT_EQ(last().method, QByteArray("PUT"));
    EXPECT_EQ(last().path, QStringLiteral("/powers/meetings/v1/m1/end"));
    EXPECT_TRUE(last().body.isEmpty());
    status = 404;
    EXPECT_FALSE(meetingSubmitted(awaitNetwork(powers->meetingsV1MeetingUuidEndPut(QStringLiteral("m1")))));
    // A uuid stays one path segment.
    awaitNetwork(powers->meetingsV1MeetingUuidEndPut(QStringLiteral("../../account?x=1")));
    // The slashes, the question mark and the equals sign are percent-encoded. Left as they were,
    // they would lead the request out of the meetings path and start a query.
    EXPECT_EQ(last().path, QStringLiteral("/powers/meetings/v1/..%2F..%2Faccount%3Fx%3D1/end"));
    EXPECT_EQ(last().query, QString());
    // The end request decodes nothing, so it registers no factory.
    EXPECT_EQ(mapping->size(), 1u);
}

// The stand-in backend's AI and voice endpoints: the settings, a meeting started with the
// headers it needs, ended once.
TEST(ZynPowersAgainstDevServer, StartsAndEndsAMeeting) {
    // Declared first so that the server process outlives the client that talks to it.
    devserver::testing::DevServerProcess server;
    // Asserted because the token and all later requests need a running server.
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
    ASSERT_TRUE(alice);
    auto errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
    // A copy of its own, which the lambda below captures by value, so the header generator does
    // not depend on the minted token object.
    const QString token = alice->token;
    auto powers = ZynPowers::create(createGeneratedRestClient(
        QUrl(server.baseUrl()),
        std::make_shared<HttpRequestHeadersGenerator>([token]() -> QCoro::Task<std::optional<QString>> { co_return std::optional(token); },
                                                      QStringLiteral("3.1.0+77"), errors),
        errors, std::make_shared<GeneratedMapping>()));

    const auto settings = talkSettingsOf(awaitNetwork(powers->settingsV1Get()));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->talkSupportedLanguages.at(0), (SupportedLanguage{.code = "en", .displayName = "English"}));

    // The offset of -5 hours is sent as "-300".
    const auto started = awaitNetwork(powers->meetingsV1Post(QStringLiteral("en"), utcOffsetHeaderValue(std::chrono::hours(-5)),
                                                             CreateMeetingRequest::forRecording()));
    EXPECT_EQ(started.statusCode(), 201);
    const auto meeting = startedMeetingOf(started);
    ASSERT_TRUE(meeting);
    EXPECT_TRUE(meetingSubmitted(awaitNetwork(powers->meetingsV1MeetingUuidEndPut(*meeting->meetingUuid))));
    // A meeting can be ended once: the second request for the same id gets 404, which does not
    // count as submitted.
    const auto again = awaitNetwork(powers->meetingsV1MeetingUuidEndPut(*meeting->meetingUuid));
    EXPECT_EQ(again.statusCode(), 404);
    EXPECT_FALSE(meetingSubmitted(again));
    // Without its headers the start is refused, and the refusal is an answer.
    const auto refused = awaitNetwork(powers->meetingsV1Post(QString(), QStringLiteral("x"), CreateMeetingRequest::forRecording()));
    // The refusal comes back as an ordinary response with its status, so the caller checks the
    // response and needs no catch.
    EXPECT_EQ(refused.statusCode(), 400);
    EXPECT_FALSE(startedMeetingOf(refused));
    // The two reports belong to the 404 of the repeated end and the 400 of the refused start; the
    // successful calls add none.
    EXPECT_EQ(errors->reports.size(), 2u);
}

}  // namespace
}  // namespace quillane::ai_voice
