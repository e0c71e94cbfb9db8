// A window's talk settings through the helper over the in-process relay: the opt-in and the
// language lists read and written on the helper's preferences, the lists watched from the window;
// malformed arguments and unknown methods are refused with nothing stored.
#include "ui/quillane/business_logic/talk/talk_repository.h"

#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"
#include "kit/json/json.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

// Runs a window's talk repository against the helper's real one, with an in-memory store beneath
// it, so each call crosses the relay before it reaches the preferences. One test goes through the
// typed window repository in both directions, and the others send raw method calls to reach
// refusals that typed calls could not cause. The store is inspected directly to see what was
// written. This function turns languages into short texts such as fr:Français, with a hyphen for a
// missing part, so that lists compare and print easily.
QStringList namesOf(const std::vector<SupportedLanguage>& languages) {
    QStringList names;
    for (const SupportedLanguage& l : languages) names.push_back(l.code.value_or(QStringLiteral("-")) + QLatin1Char(':') + l.displayName.value_or(QStringLiteral("-")));
    return names;
}

class TalkRepositoryIpcTest : public quillane::testing::IpcFixture {
protected:
    // The order of these three members matters: the helper is built from the store, and the
    // handler from the helper. The handler also needs the fixture's server to exist by the time
    // members are initialised.
    std::shared_ptr<quillane::testing::MemoryPreferencesStore> store = std::make_shared<quillane::testing::MemoryPreferencesStore>();
    std::shared_ptr<ZynTalkRepository> helper = std::make_shared<ZynTalkRepository>(std::make_shared<StreamingPreferences>(store));
    IpcTalkRepositoryHandler served{*server_, helper};
};

TEST_F(TalkRepositoryIpcTest, AWindowReadsWritesAndWatchesTheHelpersSettings) {
    IpcTalkRepository window(startClient());

    EXPECT_FALSE(await(window.getRecordingEnabled()));
    await(window.setRecordingEnabled(true));
    EXPECT_EQ(store->values.value(QStringLiteral("recordingEnabled")), QStringLiteral("true"));
    EXPECT_TRUE(await(window.getRecordingEnabled()));
    // This write goes past the window, so the read that follows shows that the window asks the
    // helper each time and does not answer from the value it wrote itself.
    await(helper->setRecordingEnabled(false));
    EXPECT_FALSE(await(window.getRecordingEnabled()));

    std::vector<QStringList> seen;
    const kit::Subscription watching = window.watchSupportedLanguages().listen([&](const auto& list) { seen.push_back(namesOf(list)); });
    // Values of a watch arrive through the event loop, so it has to run before they are counted.
    // The first value is the current list, which is empty as nothing has been stored yet.
    pump();
    ASSERT_EQ(seen.size(), std::size_t{1});
    EXPECT_EQ(seen.front(), QStringList());

    // Written from the window, in the given order, a nameless entry kept as it is.
    const std::vector<SupportedLanguage> offered{{QStringLiteral("fr"), QStringLiteral("Français")},
                                                 {QStringLiteral("de"), QStringLiteral("Deutsch")},
                                                 {std::nullopt, QStringLiteral("Nameless")}};
    await(window.setSupportedLanguages(offered));
    EXPECT_EQ(store->values.value(QStringLiteral("supportedLanguages")), serializeTalkLanguages(offered));
    pump();
    // Exactly one new value per write is expected. The last entry has no code and reads as
    // -:Nameless, which shows that the repository neither filters nor sorts what it is given.
    ASSERT_EQ(seen.size(), std::size_t{2});
    EXPECT_EQ(seen.back(), namesOf(offered));

    // Written in the helper, the window's watch follows.
    await(helper->setSupportedLanguages({englishTalkLanguage()}));
    pump();
    ASSERT_EQ(seen.size(), std::size_t{3});
    EXPECT_EQ(seen.back(), QStringList{QStringLiteral("en:English")});
}

TEST_F(TalkRepositoryIpcTest, RefusesWhatItDoesNotServeAndStoresNothingMalformed) {
    // A raw channel is used because the typed repository would not let a wrong argument type or an
    // unknown method name through.
    ClientMethodChannel raw(startClient(), kTalkRepositoryChannel);
    struct Refusal {
        const char* method;
        IpcValue argument;
        const char* says;
    };
    // Arguments are not converted: the text "true" is no Boolean and the text "[]" is no list. In
    // the mixed list one bad element, the number 3, refuses the whole call, so the valid German
    // entry must not be stored either.
    const Refusal refusals[] = {
        {"setRecordingEnabled", IpcValue(std::string("true")), "Expected a Boolean"},
        {"setRecordingEnabled", IpcValue(), "Expected a Boolean"},
        {"setSupportedLanguages", IpcValue(std::string("[]")), "Expected a list of language objects"},
        {"setSupportedLanguages", jsonToIpcValue(kit::parseJson(std::string_view(R"([{"code":"de","display_name":"Deutsch"},3])"))),
         "Expected a list of language objects"},
        {"removeEverything", IpcValue(), "Cannot handle method call!"},
    };
    for (const Refusal& r : refusals) {
        const QString refusal = refusalOf(raw, r.method, r.argument);
        EXPECT_TRUE(refusal.contains(QString::fromLatin1(r.says))) << r.method << ": " << refusal.toStdString();
    }
    EXPECT_FALSE(store->values.contains(QStringLiteral("recordingEnabled")));
    EXPECT_FALSE(store->values.contains(QStringLiteral("supportedLanguages")));
    const QString streamRefusal = streamRefusalOf(raw, "watchEverything");
    EXPECT_TRUE(streamRefusal.contains(QStringLiteral("Cannot register event sink handler!"))) << streamRefusal.toStdString();
}

TEST_F(TalkRepositoryIpcTest, AWriteTheStoreRefusesFailsInItsOwnWordsAndChangesNothing) {
    ClientMethodChannel raw(startClient(), kTalkRepositoryChannel);
    store->failing = true;
    const QString recording = refusalOf(raw, "setRecordingEnabled", IpcValue(true));
    // An empty list is a well-formed argument, so this call gets beyond the argument check and
    // fails at the store.
    const QString languages = refusalOf(raw, "setSupportedLanguages", IpcValue(IpcValue::List{}));
    EXPECT_EQ(recording, QStringLiteral("Could not store the recording setting"));
    EXPECT_EQ(languages, QStringLiteral("Could not store the talk languages"));
    EXPECT_TRUE(store->values.isEmpty());
    store->failing = false;
    // Reading works again once the store does; the marker <answered> stands for a call that was
    // not refused. The languages have no get method, since a window receives them through the
    // watch.
    EXPECT_EQ(refusalOf(raw, "getRecordingEnabled", IpcValue()), QStringLiteral("<answered>"));
    EXPECT_EQ(refusalOf(raw, "getSupportedLanguages", IpcValue()), QStringLiteral("Cannot handle method call!"));
}

}  // namespace
}  // namespace quillane::talk
