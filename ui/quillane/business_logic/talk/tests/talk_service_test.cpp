// The dictation languages from the voice backend's settings: usable entries only, in the server's
// order, refusals for a failed or empty answer, and the picker's order.
#include "ui/quillane/business_logic/talk/talk_service.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"

#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "kit/async/wait.h"

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

using quillane::testing::RecordedRequest;
using quillane::testing::ScriptedReply;

// Fetches the dictation languages over real HTTP from a local server with scripted replies, and
// follows them through filtering, sorting, storing and watching. The service keeps usable entries
// in the order received and throws when none are left, leaving a breadcrumb each time; the fetch
// use case then sorts the result and stores it, which wakes the watchers. Tests set the reply
// before they fetch, since the server reads it anew for each request. This helper turns languages
// into code:name texts for comparison.
QStringList names(const std::vector<SupportedLanguage>& languages) {
    QStringList out;
    for (const SupportedLanguage& l : languages)
        out.append(l.code.value_or(QStringLiteral("-")) + QLatin1Char(':') + l.displayName.value_or(QStringLiteral("-")));
    return out;
}

class TalkServiceTest : public ::testing::Test {
protected:
    // Shared by the test and the server's callback, which returns its current value, so assigning
    // it changes the next answer without building a new server.
    ScriptedReply reply{200, "{}"};
    quillane::testing::LoopbackHttpServer server{[this](const RecordedRequest&) { return reply; }};
    std::shared_ptr<quillane::testing::RecordingErrorReporting> errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
    // Declared last because its initialiser uses the server's address and the error reporter, both
    // of which must already exist.
    TalkService service{ai_voice::ZynPowers::create(createGeneratedRestClient(
                            server.url(QStringLiteral("/zynpowers")),
                            std::make_shared<HttpRequestHeadersGenerator>(
                                []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); },
                                QStringLiteral("1.0.0"), errors),
                            errors, std::make_shared<GeneratedMapping>())),
                        errors};
};

TEST_F(TalkServiceTest, UsableLanguagesInTheServersOrder) {
    // Klingon has no code and xx has no display name, so both are dropped, and the two entries
    // left keep their order, fr before de.
    reply = ScriptedReply{200, R"({"talk_supported_languages":[{"code":"fr","display_name":"Français"},
        {"display_name":"Klingon"},{"code":"de","display_name":"Deutsch"},{"code":"xx"}]})"};
    const auto languages = kit::testing::awaitNetwork(service.fetchSupportedLanguages());
    EXPECT_EQ(names(languages), (QStringList{QStringLiteral("fr:Français"), QStringLiteral("de:Deutsch")}));
    EXPECT_EQ(names(sortedByDisplayName(languages)), (QStringList{QStringLiteral("de:Deutsch"), QStringLiteral("fr:Français")}));
    // Code units, not collation: upper case before lower case.
    const std::vector<SupportedLanguage> mixed{{QStringLiteral("a"), QStringLiteral("español")},
                                               {QStringLiteral("b"), QStringLiteral("English")}};
    // Compared by code unit, E is 0x45 and e is 0x65, so English comes before español.
    EXPECT_EQ(names(sortedByDisplayName(mixed)), (QStringList{QStringLiteral("b:English"), QStringLiteral("a:español")}));
}

TEST_F(TalkServiceTest, FailedOrEmptyAnswersAreRefused) {
    struct Case {
        ScriptedReply reply;
        QString error;
        const char* breadcrumb;
    };
    // A failed request reports the response body as its error, while an answer without usable
    // languages gets a fixed text. An empty list, a list of incomplete entries and a missing key
    // all end the same way.
    const Case cases[] = {
        {ScriptedReply{500, R"({"message":"down"})"}, QStringLiteral(R"({"message":"down"})"), "Fetching zynpowers settings failed"},
        {ScriptedReply{200, R"({"talk_supported_languages":[]})"}, QStringLiteral("No supported languages available"),
         "No supported languages available"},
        {ScriptedReply{200, R"({"talk_supported_languages":[{"code":"en"},{"display_name":"English"}]})"},
         QStringLiteral("No supported languages available"), "No supported languages available"},
        {ScriptedReply{200, R"({})"}, QStringLiteral("No supported languages available"), "No supported languages available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breadcrumb);
        reply = c.reply;
        try {
            kit::testing::awaitNetwork(service.fetchSupportedLanguages());
            ADD_FAILURE() << "fetched";
        } catch (const TalkFetchSettingsException& error) {
            // The exception gives the bare error here, while its printed form on the next line
            // wraps the same text in the type's name.
            EXPECT_EQ(error.error(), c.error);
            EXPECT_EQ(error.toString(), QStringLiteral("TalkFetchSettingsException{error: %1}").arg(c.error));
        }
        // The reporter is shared by all cases and keeps earlier breadcrumbs, so the last one is
        // the one to compare; the assertion keeps back() from being called on an empty list.
        ASSERT_FALSE(errors->breadcrumbs.empty());
        EXPECT_EQ(errors->breadcrumbs.back().message, QString::fromUtf8(c.breadcrumb));
        EXPECT_EQ(errors->breadcrumbs.back().category, QStringLiteral("zynpowers_settings"));
    }
}

TEST_F(TalkServiceTest, FetchedLanguagesAreSortedStoredAndWatchedAndAFailureStoresNothing) {
    auto store = std::make_shared<quillane::testing::MemoryPreferencesStore>();
    auto repository = std::make_shared<ZynTalkRepository>(std::make_shared<StreamingPreferences>(store));
    GetTalkRecordingEnabledUseCase getRecording(repository);
    EXPECT_FALSE(kit::runPostedUntilDone(getRecording.call()));
    // The temporary use case lives until the end of the full expression, so it is still there
    // while the wait runs its task to the end.
    kit::runPostedUntilDone(SetTalkRecordingEnabledUseCase(repository).call(true));
    EXPECT_TRUE(kit::runPostedUntilDone(getRecording.call()));
    EXPECT_EQ(store->values.value(QStringLiteral("recordingEnabled")), QStringLiteral("true"));
    kit::runPostedUntilDone(SetTalkRecordingEnabledUseCase(repository).call(false));
    EXPECT_FALSE(kit::runPostedUntilDone(getRecording.call()));

    std::vector<QStringList> first;
    std::vector<QStringList> second;
    const kit::Subscription a = repository->watchSupportedLanguages().listen([&](const auto& list) { first.push_back(names(list)); });
    const kit::Subscription b = WatchAvailableTalkLanguagesUseCase(repository).call().listen([&](const auto& list) { second.push_back(names(list)); });
    // The current list is delivered during listen itself, with no event loop run in between,
    // unlike a watch across the relay.
    EXPECT_EQ(first, std::vector<QStringList>{QStringList()});

    // The service belongs to the fixture, so the shared pointer gets a deleter that does nothing;
    // the default one would delete a member. The use case must therefore not outlive the fixture.
    FetchAvailableTalkLanguagesUseCase fetch(std::shared_ptr<TalkService>(&service, [](TalkService*) {}), repository);
    reply = ScriptedReply{200, R"({"talk_supported_languages":[{"code":"fr","display_name":"Français"},{"display_name":"x"},
        {"code":"de","display_name":"Deutsch"}]})"};
    const auto fetched = kit::testing::awaitNetwork(fetch.call());
    const QStringList sorted{QStringLiteral("de:Deutsch"), QStringLiteral("fr:Français")};
    EXPECT_EQ(names(fetched), sorted);
    // The watcher sees the empty list and then the finished one, sorted and without the entry that
    // has no code; no unsorted list is sent in between.
    EXPECT_EQ(first, (std::vector<QStringList>{QStringList(), sorted}));
    EXPECT_EQ(second, first);

    // A copy taken before the failing fetch, so the comparison below covers every stored key and
    // not just the languages.
    const auto storedBefore = store->values;
    reply = ScriptedReply{503, "busy"};
    EXPECT_THROW(kit::testing::awaitNetwork(fetch.call()), TalkFetchSettingsException);
    EXPECT_EQ(store->values, storedBefore);
    // A failed fetch must not notify the watchers either: the count stays at the two values seen
    // before.
    EXPECT_EQ(first.size(), 2u);
}

}  // namespace
}  // namespace quillane::talk
