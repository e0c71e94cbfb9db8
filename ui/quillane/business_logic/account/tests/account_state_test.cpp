// The stored form of the account state and its settings.
#include "ui/quillane/business_logic/account/account_device.h"
#include "ui/quillane/business_logic/account/account_state.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Every field differs from its default. The banner ids are out of alphabetical order, so a form
// that sorted them would be noticed, and sound is false, not absent, which keeps false and null
// apart.
AccountState fullState() {
    AccountState state;
    state.sequenceId = 12;
    state.accountId = QStringLiteral("a-1");
    state.accountSettings = AccountSettings{Appearance::dark, true, false, QStringLiteral("de")};
    state.dismissedBannerIds = QStringList{QStringLiteral("b2"), QStringLiteral("b1")};
    state.initialSyncDone = true;
    return state;
}

TEST(AccountStateTest, WritesEveryKeyInOrderWithAbsentValuesAsNull) {
    // The text is compared as a whole, so the order of the keys counts as much as their values.
    // Absent values are written as null and not left out.
    EXPECT_EQ(kit::dumpJson(AccountState().toJson()),
              R"({"sequenceId":0,"accountId":null,"accountSettings":null,"dismissedBannerIds":null,"initialSyncDone":false})");
    EXPECT_EQ(kit::dumpJson(fullState().toJson()),
              R"({"sequenceId":12,"accountId":"a-1","accountSettings":{"appearance":"dark","lastViewedListsEnabled":true,)"
              R"("soundEnabled":false,"talkLanguageCode":"de"},"dismissedBannerIds":["b2","b1"],"initialSyncDone":true})");
    EXPECT_EQ(kit::dumpJson(AccountSettings::defaults().toJson()),
              R"({"appearance":"systemPreference","lastViewedListsEnabled":false,"soundEnabled":null,"talkLanguageCode":null})");
    // Reading back what was written must give an equal state, both with everything set and with
    // nothing set.
    EXPECT_EQ(AccountState::fromJson(fullState().toJson()), fullState());
    EXPECT_EQ(AccountState::fromJson(AccountState().toJson()), AccountState());
}

TEST(AccountStateTest, ReadsLenientlyWhereTheFormAllows) {
    // A fractional sequence id is cut toward zero, so 7.9 reads as 7 and -2.5 as -2, not -3. A
    // missing or null initialSyncDone reads as false, and unknown keys are passed over.
    const struct {
        const char* json;
        std::int64_t sequenceId;
        bool initialSyncDone;
    } cases[] = {
        {R"({"sequenceId":7.9})", 7, false},
        {R"({"sequenceId":3,"initialSyncDone":null,"extra":{"a":1}})", 3, false},
        {R"({"sequenceId":-2.5,"initialSyncDone":true,"accountId":null})", -2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const AccountState state = AccountState::fromJson(kit::parseJson(std::string_view(c.json)));
        EXPECT_EQ(state.sequenceId, c.sequenceId);
        EXPECT_EQ(state.initialSyncDone, c.initialSyncDone);
        // The third case writes accountId as null and the others leave it out; both must read as
        // absent.
        EXPECT_EQ(state.accountId, std::nullopt);
        EXPECT_EQ(state.accountSettings, std::nullopt);
        EXPECT_EQ(state.dismissedBannerIds, std::nullopt);
    }
}

TEST(AccountStateTest, RefusesWhatIsNoState) {
    // The inputs are well-formed JSON, so the exception comes from reading the state. The sequence
    // id is required and must be a number. Settings may be absent, but once present they need a
    // known appearance and a real boolean; 1 does not pass for true.
    for (const char* json : {R"({})", R"({"sequenceId":"1"})", R"([1])",
                             R"({"sequenceId":1,"accountSettings":{"appearance":"sepia","lastViewedListsEnabled":true}})",
                             R"({"sequenceId":1,"accountSettings":{"appearance":"dark"}})",
                             R"({"sequenceId":1,"accountSettings":{"appearance":"dark","lastViewedListsEnabled":1}})",
                             R"({"sequenceId":1,"dismissedBannerIds":[1]})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(AccountState::fromJson(kit::parseJson(std::string_view(json))), kit::FormatException);
    }
}

TEST(AccountStateTest, BannerIdsCompareAsSetsAndTextFormsReadAsDocumented) {
    AccountState reordered = fullState();
    reordered.dismissedBannerIds = QStringList{QStringLiteral("b1"), QStringLiteral("b2")};
    EXPECT_EQ(reordered, fullState());
    reordered.dismissedBannerIds = QStringList{QStringLiteral("b1")};
    EXPECT_NE(reordered, fullState());
    AccountState empty;
    // An empty list is not the same as an absent one.
    empty.dismissedBannerIds = QStringList();
    EXPECT_NE(empty, AccountState());

    // Although order does not matter for equality, the text keeps the stored order, b2 before b1.
    EXPECT_EQ(fullState().toString(),
              "AccountState(sequenceId: 12, accountId: a-1, accountSettings: AccountSettings(appearance: Appearance.dark, "
              "lastViewedListsEnabled: true, soundEnabled: false, talkLanguageCode: de), dismissedBannerIds: {b2, b1}, "
              "initialSyncDone: true)");
    EXPECT_EQ(toString(Appearance::systemPreference), "Appearance.systemPreference");
    EXPECT_EQ(appearanceNamed(QStringLiteral("blackout")), Appearance::blackout);
    // Names match by exact case, and an unknown one gives an empty result here, whereas reading a
    // state with such a name throws.
    EXPECT_EQ(appearanceNamed(QStringLiteral("Dark")), std::nullopt);
}

TEST(AccountStateTest, DevicesCompareByAllFields) {
    // This is the account's own value type, not the test device of the same name in the sync
    // engine's test.
    const AccountDevice device{QStringLiteral("token"), zyn::UtcDateTime(2026, 12, 17, 4, 5, 6, 7), QStringLiteral("macos")};
    AccountDevice other = device;
    EXPECT_EQ(other, device);
    // Equal devices must have equal hashes. Differing ones may still collide, so no hash is
    // compared after the change below.
    EXPECT_EQ(other.hash(), device.hash());
    other.deviceId.reset();
    EXPECT_NE(other, device);
    // Milliseconds are padded to three digits, so 7 is written as .007.
    EXPECT_EQ(device.toString(), "AccountDevice{deviceId: token, lastUsed: 2026-12-17T04:05:06.007Z, platform: macos}");
}

}  // namespace
}  // namespace quillane
