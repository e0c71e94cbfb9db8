// What the repositories kept in the preferences store and what they answer on their channels,
// call by call: the stored texts, the replies, the refusals and the failures of a full disk.
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_repositories.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"

#include "kit/json/json.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane {
namespace {

// One raw call on a channel. `preset` is written under `key` before the call (nullptr: left as
// it is); `stored` is what `key` holds after it (nullptr: absent). `answer` is the reply as JSON,
// or "!<class>: <message>" for a refusal.
struct ChannelStep {
    const char* method;
    // A null pointer sends a null IpcValue, so a row can show how a method takes a missing
    // argument: removeTeamEntry without one is refused with "Expected text", but with 5 it is
    // refused with "Expected text or null".
    const char* argument;  // JSON; nullptr for none
    const char* answer;
    const char* key;
    const char* preset;
    const char* stored;
    // Rows that leave it out run against a working store; the flag covers the row's one call and
    // is taken back after it.
    bool failing = false;  // the store fails every change
};

// The steps run in order over one store and build on each other: a row without a preset starts
// from what the earlier rows left. Moving or dropping a row can therefore change what later rows
// must expect.
struct ChannelScript {
    const QString& channel;
    std::vector<ChannelStep> steps;
    // Compared whole with the answer, in the form answerOf() gives: "null" means that the channel
    // answers an unknown method with null instead of refusing it.
    const char* otherMethod;  // how another method is answered
    // Looked for inside the refusal, not compared whole; "<not refused>" stands for a channel
    // whose stream gives no refusal.
    const char* otherStream;  // how another stream is refused
};

// Serves the repositories of all the scripts on one server over a single store, so the tests can
// set and read the stored text behind the channels.
class PreferenceChannelsTest : public testing::IpcFixture {
protected:
    PreferenceChannelsTest() {
        // Whether a repository is built on preferences_ or store_ shows in its failures. Over
        // preferences_ a failed write comes back as false and the repository words the error
        // itself, as in "Could not store the disabled spaces"; over store_ the store's own "Could
        // not write the preferences" passes through to the window.
        handlers_.push_back(serveSpacesRepository(*server_, std::make_shared<SharedPreferencesSpacesRepository>(preferences_)));
        handlers_.push_back(std::make_shared<IpcInAppReviewRepositoryHandler>(*server_, std::make_shared<SharedPreferencesInAppReviewRepository>(store_)));
        handlers_.push_back(serveIntercomRepository(*server_, std::make_shared<SharedPreferencesIntercomRepository>(store_)));
        handlers_.push_back(serveRecentEmojiRepository(*server_, std::make_shared<SharedPreferencesRecentEmojiRepository>(store_)));
        handlers_.push_back(std::make_shared<IpcAppUpdateScheduleRepositoryHandler>(
            *server_, std::make_shared<SharedPreferencesAppUpdateScheduleRepository>(preferences_)));
        handlers_.push_back(std::make_shared<IpcAppVersionRepositoryHandler>(*server_, std::make_shared<SharedPreferencesAppVersionRepository>(store_)));
        handlers_.push_back(std::make_shared<IpcSettingsRepositoryHandler>(
            *server_, std::make_shared<LocalSettingsRepository>(std::make_shared<LocalSettings>(preferences_))));
    }

    QString answerOf(ClientMethodChannel& raw, const ChannelStep& step) {
        const IpcValue argument = step.argument ? jsonToIpcValue(kit::parseJson(std::string_view(step.argument))) : IpcValue();
        try {
            const IpcValue reply = await(raw.invokeMethod(QString::fromLatin1(step.method), argument));
            // The reply is turned back into JSON text so that one comparison covers lists,
            // numbers, texts and null: a text reply keeps its quotes, as in "hash-1", and a null
            // reply reads null.
            return kit::dumpJsonText(ipcValueToJson(reply));
        } catch (const RemoteException& e) {
            // The leading exclamation mark keeps a refusal apart from a reply, as no JSON text
            // begins with one. An ArgumentError with the message Expected text gives
            // !ArgumentError: Expected text.
            return QStringLiteral("!%1: %2").arg(e.originalExceptionClass(), e.message());
        }
    }

    // The first values a stream of the channel gives, as JSON texts.
    std::vector<QString> valuesOf(const QString& channel, const char* method) {
        // Each call opens a client of its own, so the stream starts anew and its first value is
        // read from the store as it is now.
        ClientMethodChannel raw(startClient(), channel);
        std::vector<QString> seen;
        auto watching = raw.receiveBroadcastStream(QString::fromLatin1(method)).listen([&](const IpcValue& v) {
            seen.push_back(kit::dumpJsonText(ipcValueToJson(v)));
        });
        pump();
        return seen;
    }

    std::shared_ptr<testing::MemoryPreferencesStore> store_ = std::make_shared<testing::MemoryPreferencesStore>();
    // Shared by the spaces, schedule and settings repositories, so that a change made through one
    // is seen by the others. It is built from store_ and has to be declared after it.
    std::shared_ptr<StreamingPreferences> preferences_ = std::make_shared<StreamingPreferences>(store_);
    std::vector<std::shared_ptr<void>> handlers_;
};

// The keys are spelled out here and not taken from the repositories' constants, so a changed key
// fails the steps below; under a new key, values already stored under the old one would no longer
// be found. They are read with fromLatin1() and have to stay ASCII.
const char* const kSpacesKeyName = "disabledSpaces";
const char* const kReviewTimeKeyName = "inAppReview.lastReviewRequestedTime";
const char* const kAppOpensKeyName = "inAppReview.numberOfAppOpens";
const char* const kHashKeyName = "intercomUserHash";
const char* const kEmojiKeyName = "recentEmoji";
const char* const kNextCheckKeyName = "nextCheck";
const char* const kVersionKeyName = "lastSeenAppVersion";
const char* const kCountryKeyName = "country";
const char* const kInboxOrderingKeyName = "inbox_ordering_option";
const char* const kCoverImageKeyName = "show_cover_image";
const char* const kDialogsKeyName = "do_not_show_again_dialogs";

// Stored text of the wrong form is not reported as an error here: with {} stored,
// getDisabledSpaces answers [], and from ["a",2,null] it keeps "a" alone. The stored text stays as
// it was, since the read writes nothing back. A review time of 1.5 or "soon" likewise reads as
// null.
TEST_F(PreferenceChannelsTest, EachRepositoryKeepsItsTextAndAnswersInItsOwnWords) {
    // The clear rows differ by channel. Spaces, the user hash and recent emoji drop their key, and
    // the review channel drops both of its entries. Clearing the settings writes values instead:
    // the inbox ordering ends as "none", not absent. The version channel answers clear with null,
    // as it does an unknown method, and the stored [1] stays. getNextCheckTime is answered with
    // null in the same way although a time is stored.
    const std::vector<ChannelScript> scripts{
        {kSpacesRepositoryChannel,
         {
             {"getDisabledSpaces", nullptr, "[]", kSpacesKeyName, nullptr, nullptr},
             {"setDisabledSpaces", R"(["team-1","personal","team-1"])", "null", kSpacesKeyName, nullptr, R"(["team-1","personal","team-1"])"},
             {"removeTeamEntry", R"("team-1")", "null", kSpacesKeyName, nullptr, R"(["personal","team-1"])"},
             {"removeTeamEntry", R"("team-9")", "null", kSpacesKeyName, nullptr, R"(["personal","team-1"])"},
             {"removeTeamEntry", nullptr, "!ArgumentError: Expected text", kSpacesKeyName, nullptr, R"(["personal","team-1"])"},
             {"removeTeamEntry", "5", "!FormatException: Expected text or null", kSpacesKeyName, nullptr, R"(["personal","team-1"])"},
             {"setDisabledSpaces", R"("team-1")", "!ArgumentError: Expected a list of texts", kSpacesKeyName, nullptr, R"(["personal","team-1"])"},
             {"getDisabledSpaces", nullptr, R"(["personal","team-1"])", kSpacesKeyName, nullptr, R"(["personal","team-1"])"},
             {"getDisabledSpaces", nullptr, "[]", kSpacesKeyName, "{}", "{}"},
             {"getDisabledSpaces", nullptr, R"(["a"])", kSpacesKeyName, R"(["a",2,null])", R"(["a",2,null])"},
             {"setDisabledSpaces", R"(["x"])", "!StateError: Could not store the disabled spaces", kSpacesKeyName, "[]", "[]", true},
             {"clear", nullptr, "!StateError: Could not remove the disabled spaces", kSpacesKeyName, "[]", "[]", true},
             {"clear", nullptr, "null", kSpacesKeyName, nullptr, nullptr},
         },
         "!ArgumentError: Unsupported method",
         "Unsupported sink method"},
        {kInAppReviewRepositoryChannel,
         {
             {"getLastReviewRequestedTime", nullptr, "null", kReviewTimeKeyName, nullptr, nullptr},
             {"setLastReviewRequestedTime", "1700000000123", "null", kReviewTimeKeyName, nullptr, "1700000000123"},
             {"getLastReviewRequestedTime", nullptr, "1700000000123", kReviewTimeKeyName, nullptr, "1700000000123"},
             {"setLastReviewRequestedTime", R"("soon")", "!ArgumentError: Expected an integer", kReviewTimeKeyName, nullptr, "1700000000123"},
             {"getLastReviewRequestedTime", nullptr, "null", kReviewTimeKeyName, R"("soon")", R"("soon")"},
             {"getLastReviewRequestedTime", nullptr, "null", kReviewTimeKeyName, "1.5", "1.5"},
             {"setLastReviewRequestedTime", "2", "!StateError: Could not write the preferences", kReviewTimeKeyName, "1", "1", true},
             {"clear", nullptr, "null", kAppOpensKeyName, "4", nullptr},
             {"getLastReviewRequestedTime", nullptr, "null", kReviewTimeKeyName, nullptr, nullptr},
         },
         "!ArgumentError: Cannot handle method call!",
         "Cannot register event sink handler!"},
        {kIntercomRepositoryChannel,
         {
             {"getUserHash", nullptr, "null", kHashKeyName, nullptr, nullptr},
             {"setUserHash", R"("hash-1")", "null", kHashKeyName, nullptr, R"("hash-1")"},
             {"getUserHash", nullptr, R"("hash-1")", kHashKeyName, nullptr, R"("hash-1")"},
             {"setUserHash", nullptr, "!ArgumentError: Expected text", kHashKeyName, nullptr, R"("hash-1")"},
             {"setUserHash", "3", "!FormatException: Expected text or null", kHashKeyName, nullptr, R"("hash-1")"},
             {"getUserHash", nullptr, "null", kHashKeyName, "hash-1", "hash-1"},
             {"getUserHash", nullptr, "null", kHashKeyName, "7", "7"},
             {"setUserHash", R"("hash-2")", "!StateError: Could not write the preferences", kHashKeyName, "7", "7", true},
             {"clear", nullptr, "null", kHashKeyName, nullptr, nullptr},
         },
         "null",
         "<not refused>"},
        {kRecentEmojiRepositoryChannel,
         {
             {"getRecentEmoji", nullptr, "[]", kEmojiKeyName, nullptr, nullptr},
             {"setRecentEmoji", R"(["😀","🐶"])", "null", kEmojiKeyName, nullptr, R"(["😀","🐶"])"},
             {"getRecentEmoji", nullptr, R"(["😀","🐶"])", kEmojiKeyName, nullptr, R"(["😀","🐶"])"},
             {"setRecentEmoji", "1", "!ArgumentError: Expected a list of texts", kEmojiKeyName, nullptr, R"(["😀","🐶"])"},
             {"getRecentEmoji", nullptr, "[]", kEmojiKeyName, R"("😀")", R"("😀")"},
             {"setRecentEmoji", R"(["🙂"])", "!StateError: Could not write the preferences", kEmojiKeyName, "[]", "[]", true},
             {"clear", nullptr, "null", kEmojiKeyName, nullptr, nullptr},
         },
         "!ArgumentError: Cannot handle method call!",
         "<not refused>"},
        {kAppUpdateScheduleChannel,
         {
             {"setNextCheckTime", "1700000000123", "null", kNextCheckKeyName, nullptr, "1700000000123"},
             {"setNextCheckTime", R"("later")", "!ArgumentError: Expected milliseconds since the epoch", kNextCheckKeyName, nullptr, "1700000000123"},
             {"setNextCheckTime", "5", "!StateError: Could not store the next update check", kNextCheckKeyName, nullptr, "1700000000123", true},
             {"getNextCheckTime", nullptr, "null", kNextCheckKeyName, nullptr, "1700000000123"},
         },
         "null",
         "<not refused>"},
        {kAppVersionRepositoryChannel,
         {
             {"getLastSeenVersion", nullptr, "null", kVersionKeyName, nullptr, nullptr},
             {"setLastSeenVersion", R"("2.4.1+77")", "null", kVersionKeyName, nullptr, "2.4.1+77"},
             {"getLastSeenVersion", nullptr, R"("2.4.1+77")", kVersionKeyName, nullptr, "2.4.1+77"},
             {"setLastSeenVersion", "2", "!ArgumentError: Expected a version", kVersionKeyName, nullptr, "2.4.1+77"},
             {"setLastSeenVersion", nullptr, "!ArgumentError: Expected a version", kVersionKeyName, nullptr, "2.4.1+77"},
             {"getLastSeenVersion", nullptr, R"("[1]")", kVersionKeyName, "[1]", "[1]"},
             {"setLastSeenVersion", R"("3")", "!StateError: Could not write the preferences", kVersionKeyName, "[1]", "[1]", true},
             {"clear", nullptr, "null", kVersionKeyName, nullptr, "[1]"},
         },
         "null",
         "<not refused>"},
        {kSettingsRepositoryChannel,
         {
             {"setCountry", R"("de")", "null", kCountryKeyName, nullptr, "de"},
             {"setCountry", "5", "!ArgumentError: Expected text", kCountryKeyName, nullptr, "de"},
             {"setCountry", R"("at")", "!StateError: Could not store the setting country", kCountryKeyName, nullptr, "de", true},
             {"setPlatform", R"("linux")", "null", "platform", nullptr, "linux"},
             {"setDeviceUuid", R"("device-1")", "null", "deviceUuid", nullptr, "device-1"},
             {"updateInboxOrderingOption", R"("groupByLabel")", "null", kInboxOrderingKeyName, nullptr, R"("groupByLabel")"},
             {"updateInboxOrderingOption", R"("byMood")", "!ArgumentError: No member of that name", kInboxOrderingKeyName, nullptr, R"("groupByLabel")"},
             {"updateTodayOrderingOption", R"("none")", "null", "today_ordering_option", nullptr, R"("none")"},
             {"updateAllTasksOrderingOption", R"("groupByList")", "null", "all_tasks_ordering_option", nullptr, R"("groupByList")"},
             {"updateShowCoverImage", "false", "null", kCoverImageKeyName, nullptr, "false"},
             {"updateShowCoverImage", R"("no")", "!ArgumentError: Expected a bool", kCoverImageKeyName, nullptr, "false"},
             {"getDoNotShowAgainDialogs", nullptr, "[]", kDialogsKeyName, nullptr, nullptr},
             {"addDoNotShowAgainDialog", R"("talkTutorial")", "null", kDialogsKeyName, nullptr, R"(["talkTutorial"])"},
             {"addDoNotShowAgainDialog", R"("talkTutorial")", "null", kDialogsKeyName, nullptr, R"(["talkTutorial"])"},
             {"addDoNotShowAgainDialog", R"("neverAgain")", "!ArgumentError: No member of that name", kDialogsKeyName, nullptr, R"(["talkTutorial"])"},
             {"getDoNotShowAgainDialogs", nullptr, R"(["talkTutorial"])", kDialogsKeyName, R"(["talkTutorial","nothing",3])", R"(["talkTutorial","nothing",3])"},
             {"clear", nullptr, "null", kInboxOrderingKeyName, nullptr, R"("none")"},
             {"clear", nullptr, "null", kCountryKeyName, nullptr, ""},
         },
         "!ArgumentError: Cannot handle method call!",
         "Cannot register event sink handler!"},
    };

    // Each script gets a window of its own, while the server and the store stay the same
    // throughout. The scripts use different keys, so what one leaves behind does not reach the
    // next.
    for (const ChannelScript& script : scripts) {
        ClientMethodChannel raw(startClient(), script.channel);
        int index = 0;
        for (const ChannelStep& step : script.steps) {
            // Names the row, since all rows fail at the same EXPECT lines. Rows count from 0
            // within a script: step 3 of the spaces is the removal of team-9, which changes
            // nothing.
            SCOPED_TRACE(QStringLiteral("%1 step %2: %3").arg(script.channel).arg(index++).arg(QString::fromLatin1(step.method)).toStdString());
            const QString key = QString::fromLatin1(step.key);
            // Written straight into the hash, past the repositories and the `failing` check, so a
            // row can start from malformed text. No watcher is told of it.
            if (step.preset) store_->values.insert(key, QString::fromUtf8(step.preset));
            store_->failing = step.failing;
            EXPECT_EQ(answerOf(raw, step), QString::fromUtf8(step.answer));
            // Taken back at once, so that only this row's call fails and the next row can store
            // again.
            store_->failing = false;
            const auto stored = store_->getString(key);
            // An absent key and a stored text are kept apart: nullptr expects no entry at all,
            // while a text expects exactly that text. In a failing row the old text must still
            // stand: when storing 5 under nextCheck fails, 1700000000123 is kept.
            EXPECT_EQ(stored, step.stored ? std::optional<QString>(QString::fromUtf8(step.stored)) : std::nullopt);
        }
        SCOPED_TRACE(script.channel.toStdString());
        EXPECT_EQ(answerOf(raw, ChannelStep{"removeEverything", nullptr, "", "", nullptr, nullptr}), QString::fromUtf8(script.otherMethod));
        EXPECT_TRUE(streamRefusalOf(raw, "watchEverything").contains(QString::fromUtf8(script.otherStream))) << streamRefusalOf(raw, "watchEverything").toStdString();
    }
}

TEST_F(PreferenceChannelsTest, TheWatchedEntriesStartWithWhatIsStoredOrTheirDefault) {
    EXPECT_EQ(valuesOf(kSpacesRepositoryChannel, "watchDisabledSpaces"), (std::vector<QString>{QStringLiteral("[]")}));
    EXPECT_EQ(valuesOf(kAppUpdateScheduleChannel, "watchNextCheckTime"), (std::vector<QString>{QStringLiteral("0")}));
    // Put in without telling the watchers, which is enough here: valuesOf() opens a new stream,
    // and a new stream reads the store when it is listened to.
    store_->values.insert(QString::fromLatin1(kSpacesKeyName), QStringLiteral(R"(["team-2"])"));
    // Not a number, so the entry reads as its default and the stream begins with 0, the same as
    // with nothing stored.
    store_->values.insert(QString::fromLatin1(kNextCheckKeyName), QStringLiteral("soon"));
    EXPECT_EQ(valuesOf(kSpacesRepositoryChannel, "watchDisabledSpaces"), (std::vector<QString>{QStringLiteral(R"(["team-2"])")}));
    EXPECT_EQ(valuesOf(kAppUpdateScheduleChannel, "watchNextCheckTime"), (std::vector<QString>{QStringLiteral("0")}));
    store_->values.insert(QString::fromLatin1(kNextCheckKeyName), QStringLiteral("1700000000123"));
    EXPECT_EQ(valuesOf(kAppUpdateScheduleChannel, "watchNextCheckTime"), (std::vector<QString>{QStringLiteral("1700000000123")}));

    // The first value each of these settings streams gives while its key is absent. The defaults
    // are not all alike: today's ordering starts with groupByDueDate, the other two with none.
    const std::vector<std::pair<const char*, const char*>> settings{
        {"watchCountry", R"("")"}, {"watchPlatform", R"("macos")"}, {"watchInboxOrderingOption", R"("none")"},
        {"watchTodayOrderingOption", R"("groupByDueDate")"}, {"watchAllTasksOrderingOption", R"("none")"}, {"watchShowCoverImage", "true"},
    };
    for (const auto& [method, first] : settings)
        EXPECT_EQ(valuesOf(kSettingsRepositoryChannel, method), (std::vector<QString>{QString::fromUtf8(first)})) << method;
    // Stored plain, as device-2; the quotes in the expected text come from valuesOf(), which turns
    // each value into JSON.
    store_->values.insert(QStringLiteral("deviceUuid"), QStringLiteral("device-2"));
    EXPECT_EQ(valuesOf(kSettingsRepositoryChannel, "watchDeviceUuid"), (std::vector<QString>{QStringLiteral(R"("device-2")")}));
}

}  // namespace
}  // namespace quillane
