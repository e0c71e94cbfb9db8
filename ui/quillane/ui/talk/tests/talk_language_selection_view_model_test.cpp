// The talk-language picker's state over the real settings store and the voice backend's settings
// answer on loopback: English until the list arrives, the selected languages first, the query
// over names and codes, and Enter's choice.
#include "ui/quillane/ui/talk/talk_language_selection_view_model.h"

#include "kit/async/exception.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/business_logic/talk/talk_service.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

using quillane::testing::RecordedRequest;
using quillane::testing::ScriptedReply;

QString codes(const std::vector<SupportedLanguage>& languages) {
    QStringList out;
    for (const SupportedLanguage& l : languages)
        out.append(l.code.value_or(QStringLiteral("-")));
    return out.join(QLatin1Char(','));
}

class TalkLanguageSelection : public ::testing::Test {
protected:
    std::unique_ptr<TalkLanguageSelectionViewModel> viewModel() {
        auto service = std::make_shared<TalkService>(
            ai_voice::ZynPowers::create(createGeneratedRestClient(
                server.url(QStringLiteral("/zynpowers")),
                std::make_shared<HttpRequestHeadersGenerator>([]() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); },
                                                              QStringLiteral("1.0.0"), errors),
                errors, std::make_shared<GeneratedMapping>())),
            errors);
        auto vm = std::make_unique<TalkLanguageSelectionViewModel>(std::make_shared<FetchAvailableTalkLanguagesUseCase>(service, repository),
                                                                   std::make_shared<WatchAvailableTalkLanguagesUseCase>(repository));
        vm->addListener([this] { ++notified; });
        return vm;
    }
    QString shown(const TalkLanguageSelectionViewModel& vm) const {
        return codes(vm.filteredLanguages().preamble) + QStringLiteral(" | ") + codes(vm.filteredLanguages().results);
    }

    // The backend holds its answer until the test lets it go.
    bool answer = false;
    quillane::testing::LoopbackHttpServer server{[this](const RecordedRequest&) {
        ++requests;
        return ScriptedReply{200, R"({"talk_supported_languages":[{"code":"fr","display_name":"Français"},
            {"code":"en","display_name":"English"},{"code":"sl","display_name":"Slovenščina"},{"code":"de","display_name":"Deutsch"},
            {"code":"nl","display_name":"Nederlands"}]})"};
    }};
    int requests = 0;
    int notified = 0;
    std::shared_ptr<quillane::testing::RecordingErrorReporting> errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
    std::shared_ptr<quillane::testing::MemoryPreferencesStore> store = std::make_shared<quillane::testing::MemoryPreferencesStore>();
    std::shared_ptr<ZynTalkRepository> repository = std::make_shared<ZynTalkRepository>(std::make_shared<StreamingPreferences>(store));
};

TEST_F(TalkLanguageSelection, EnglishUntilTheListArrivesThenTheSelectedFirst) {
    auto vm = viewModel();
    EXPECT_EQ(shown(*vm), " | en");
    QStringList chosen;
    vm->initialize([&](const SupportedLanguage& l) { chosen.append(*l.code); }, {QStringLiteral("en")});
    EXPECT_EQ(shown(*vm), "en | ");
    EXPECT_THROW(vm->initialize([](const SupportedLanguage&) {}, {}), kit::StateError);

    // The fetch stores the list sorted by name; the watch brings it.
    ASSERT_TRUE(kit::testing::networkUntil([&] { return shown(*vm) == "en | de,fr,nl,sl"; })) << shown(*vm).toStdString();
    EXPECT_EQ(requests, 1);
    EXPECT_GE(notified, 1);

    const int before = notified;
    vm->setSelectedCodes({QStringLiteral("fr"), QStringLiteral("nl")});
    EXPECT_EQ(shown(*vm), "fr,nl | de,en,sl");
    EXPECT_EQ(notified, before + 1);
    // An empty stored list changes nothing.
    kit::runPostedUntilDone(repository->setSupportedLanguages({}));
    EXPECT_EQ(shown(*vm), "fr,nl | de,en,sl");

    vm->selectLanguage(SupportedLanguage{QStringLiteral("de"), QStringLiteral("Deutsch")});
    EXPECT_EQ(chosen, QStringList{"de"});
    vm->dispose();
    kit::runPostedUntilDone(repository->setSupportedLanguages({SupportedLanguage{QStringLiteral("it"), QStringLiteral("Italiano")}}));
    EXPECT_EQ(shown(*vm), "fr,nl | de,en,sl");
}

// The query over names and codes, letter case and accents ignored, without the preamble; Enter
// chooses the first listed language only while something is typed.
TEST_F(TalkLanguageSelection, TheQueryListsNamesOrCodesThatMatch) {
    auto vm = viewModel();
    vm->initialize([](const SupportedLanguage&) {}, {QStringLiteral("fr")});
    ASSERT_TRUE(kit::testing::networkUntil([&] { return shown(*vm) == "fr | de,en,nl,sl"; })) << shown(*vm).toStdString();
    EXPECT_EQ(vm->enterChoice(), std::nullopt);
    struct Case {
        std::optional<QString> query;
        const char* shown;
        std::optional<const char*> enter;
    };
    const Case cases[] = {
        {QStringLiteral("EN"), " | en,sl", "en"},             // English by name and code, Slovenščina by name
        {QStringLiteral("ÇAIS"), " | fr", "fr"},              // an accent matches its plain letter, any case
        {QStringLiteral("nl"), " | nl", "nl"},                // by code only
        {QStringLiteral("  "), " | de,en,fr,nl,sl", "de"},    // blanks: everything, no preamble
        {QStringLiteral("xyz"), " | ", std::nullopt},
        {std::nullopt, "fr | de,en,nl,sl", std::nullopt},     // cleared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.value_or("(none)").toStdString());
        vm->search(c.query);
        EXPECT_EQ(shown(*vm), QString::fromUtf8(c.shown));
        const auto enter = vm->enterChoice();
        EXPECT_EQ(enter ? std::optional<QString>(*enter->code) : std::nullopt,
                  c.enter ? std::optional<QString>(QString::fromUtf8(*c.enter)) : std::nullopt);
    }
    const int before = notified;
    vm->setQuery(QString());
    EXPECT_EQ(notified, before);  // the same query: nothing
}

}  // namespace
}  // namespace quillane::talk
