/*
 * Checks how the integration models are read from the API's JSON and written back. Text is parsed,
 * fromJson builds the model, and toJson with dumpJson gives the text or the JSON that the tests
 * compare or read again. A missing single value stays absent and is written as null, while a
 * missing list becomes an empty one and is written as []. Values of the wrong type throw, and
 * unknown keys are dropped. Equality and hashing have to agree through the nested settings, since
 * the models are also used as keys of a hash set.
 */
#include "ui/quillane/business_logic/integrations/integration_models.h"

#include "kit/json/checked_from_json_exception.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quillane::integrations {
namespace {

kit::Json json(std::string_view text) { return kit::parseJson(text); }

TEST(IntegrationModels, ListItemsReadAnyNumberAsTheCountAndMissingKeysAsAbsent) {
    // The count arrives as 2.0 and is read as the integer 2, so a whole number written with a
    // fraction is accepted. The unknown "extra" key does no harm.
    const auto withCount = Integration::fromJson(json(R"({"connected_accounts":2.0,"id":"linear","title":"Linear","extra":[1]})"));
    EXPECT_EQ(withCount.connectedAccounts, 2);
    EXPECT_EQ(withCount.id, QStringLiteral("linear"));
    const auto without = Integration::fromJson(json(R"({"id":"github"})"));
    EXPECT_FALSE(without.connectedAccounts);
    // Only the id was in the body, yet all seven keys are written, in alphabetical order and with
    // null for what is absent. The comparison is on exact text, so a change of order or a left out
    // null fails it.
    EXPECT_EQ(kit::dumpJson(without.toJson()),
              R"({"connected_accounts":null,"description":null,"icon":null,"id":"github","integration_url":null,"title":null,"type":null})");
    // Numbers are read leniently, but text is not turned into a number: "2" in quotes throws, as
    // does a boolean where a title belongs.
    EXPECT_THROW(Integration::fromJson(json(R"({"connected_accounts":"2"})")), kit::CheckedFromJsonException);
    EXPECT_THROW(Integration::fromJson(json(R"({"title":false})")), kit::CheckedFromJsonException);
}

TEST(IntegrationModels, DetailsWithoutListsHaveEmptyListsAndWriteThem) {
    const auto details = IntegrationResponse::fromJson(json(R"({"id":"linear","settings_url":"https://i.example.com/s"})"));
    EXPECT_TRUE(details.accounts.empty());
    EXPECT_TRUE(details.settingsGroups.empty());
    // The lists directly in the details come out as [], but "connected" is a single object and
    // comes out as null, although it has accounts of its own.
    EXPECT_EQ(kit::dumpJson(details.toJson()),
              R"({"accounts":[],"connect":null,"connect_button":null,"connect_url":null,"connected":null,"description":null,)"
              R"("empty_state_image":null,"icon":null,"id":"linear","learn_more_url":null,"long_description":null,)"
              R"("settings_groups":[],"settings_url":"https://i.example.com/s","title":null})");
}

TEST(IntegrationModels, AFullDetailsBodyReadsBackEqualAfterWriting) {
    const auto body = json(R"({
      "accounts":[{"id":"a1","name":"Alice","needs_reconnect":true,"photo_url":"https://p/a.png","settings_groups":[]}],
      "connect":{"button":"Connect","method":"POST","form":{"button_title":"Save","description":"d","input_title":"Key","title":"t"},
                 "title":"Connect Linear","type":"form","url":"https://i.example.com/connect"},
      "connected":{"accounts":[{"action":{"method":"DELETE","title":"Disconnect","url":"https://i.example.com/a1"},
                   "api_key":"sk-1","id":"a1","name":"Alice","photo_url":null,
                   "settings_groups":[{"description":null,"icon":null,"title":"Sync","settings":[
                     {"id":"s1","title":"Two-way","control":{"type":"toggle","value":"on","options":[]},
                      "nested_settings":[{"id":"s1.1","title":"Labels","nested_settings":[{"id":"s1.1.1","title":"Deep"}]}]}]}]}],
                   "description":"Connected","title":"Linear"},
      "empty_state_image":{"blackout":"b","dark":"d","default":"x","light":"l"},
      "id":"linear","unknown_key":{"a":1}
    })");
    const auto details = IntegrationResponse::fromJson(body);
    // Both optionals are checked before the lines below dereference them.
    ASSERT_TRUE(details.connect && details.connect->form);
    EXPECT_EQ(details.connect->form->inputTitle, QStringLiteral("Key"));
    ASSERT_EQ(details.connected->accounts.size(), 1u);
    const auto& account = details.connected->accounts[0];
    EXPECT_EQ(account.action->method, QStringLiteral("DELETE"));
    // These models keep the nesting as deep as the body goes, here s1, then s1.1, then s1.1.1. The
    // limit of one level belongs to the mapping into the page's model.
    EXPECT_EQ(account.settingsGroups[0].settings[0].nestedSettings[0].nestedSettings[0].title, QStringLiteral("Deep"));
    EXPECT_EQ(details.emptyStateImage->defaultImage, QStringLiteral("x"));
    EXPECT_EQ(details.accounts[0].needsReconnect, true);
    // The written JSON is not compared with the body, because writing adds nulls and leaves out
    // unknown keys. Reading it again and comparing the models shows that no known field was lost.
    EXPECT_EQ(IntegrationResponse::fromJson(details.toJson()), details);
    EXPECT_FALSE(details.toJson().contains("unknown_key"));
}

TEST(IntegrationModels, EqualityAndHashReachNestedSettings) {
    // Builds the same setting each time apart from the title of its nested one, so a difference
    // can come only from one level down.
    const auto read = [](const char* nestedTitle) {
        return Settings::fromJson(json(std::string(R"({"id":"s","nested_settings":[{"id":"n","title":")") + nestedTitle + R"("}]})"));
    };
    const auto a = read("Labels"), b = read("Labels"), c = read("Tags");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_NE(a, c);
    // Three values go in and two stay: a and b fall together because both their hash and their
    // equality match, and c stays apart.
    std::unordered_set<Settings, swagger::ModelHash> set{a, b, c};
    EXPECT_EQ(set.size(), 2u);
    // Same fields, different classes: Options and a Form are never equal, and their hashes
    // include the type.
    EXPECT_NE(Options{}.hash(), Form{}.hash());
}

TEST(IntegrationModels, ASelectControlRoundTrips) {
    // Designated initialisers have to follow the order in which the members are declared, so
    // options comes first here.
    Control control{.options = {{QStringLiteral("1"), QStringLiteral("One")},
                                {QStringLiteral("2"), QStringLiteral("Two")},
                                {QStringLiteral("3"), QStringLiteral("Three")}},
                    .type = QStringLiteral("select"),
                    .value = QStringLiteral("2")};
    EXPECT_EQ(Control::fromJson(control.toJson()), control);
    // Inside the list the options keep their order 1, 2, 3, while the keys of each object are
    // written alphabetically.
    EXPECT_EQ(kit::dumpJson(control.toJson()),
              R"({"options":[{"id":"1","title":"One"},{"id":"2","title":"Two"},{"id":"3","title":"Three"}],"type":"select","value":"2"})");
}

}  // namespace
}  // namespace quillane::integrations
