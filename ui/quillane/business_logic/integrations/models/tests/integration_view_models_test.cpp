// The pages' models from the API's JSON as it arrives: required fields, the one level of
// nesting, control types, connect flags and equality.
#include "ui/quillane/business_logic/integrations/models/integration_view_models.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using Json = kit::Json;

// Runs both stages at once: fromJson reads the body into the API's model, and remoteToCache turns
// that into the page's model. Nothing comes back for a body without an id, while a missing title,
// description or settings_url throws, so callers expect either nullopt or kit::ArgumentError.
std::optional<IntegrationDetail> mapped(const Json& json) {
    return IntegrationDetailMapper::remoteToCache(integrations::IntegrationResponse::fromJson(json));
}

// Builds a new object on each call, so a test can erase or add keys without touching another case.
Json minimal() { return {{"id", "slack"}, {"title", "Slack"}, {"description", "Chat"}, {"settings_url", "https://i.example/slack/settings"}}; }

TEST(IntegrationDetailMapping, TheFourRequiredKeysGiveABareDetailAndNoIdGivesNone) {
    const auto detail = mapped(minimal());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->id, "slack");
    EXPECT_EQ(detail->settingsUrl, "https://i.example/slack/settings");
    EXPECT_TRUE(detail->settingGroups.empty());
    EXPECT_FALSE(detail->connect);
    EXPECT_FALSE(detail->connected);
    EXPECT_TRUE(detail->accounts().empty());
    EXPECT_FALSE(detail->emptyStateImage);

    // Only the id is gone here; the other required keys are still present and a connect block is
    // added. The result is still no detail rather than an exception, which sets a missing id apart
    // from the other required fields.
    Json noId = minimal();
    noId.erase("id");
    noId["connect"] = {{"type", "url"}};
    EXPECT_EQ(mapped(noId), std::nullopt);
    EXPECT_EQ(IntegrationDetailMapper::remoteToCache(std::nullopt), std::nullopt);
}

TEST(IntegrationDetailMapping, AMissingRequiredFieldAnywhereFailsTheWholeDetail) {
    // Each row breaks one thing in an otherwise valid body. In these literals a list of name and
    // value pairs is an object, and one more pair of braces around it makes an array, so the brace
    // count decides which shape the mapper sees. The description row sets null instead of erasing
    // the key, as null counts as missing too.
    const struct {
        const char* what;
        std::function<void(Json&)> change;
    } cases[] = {
        {"settings_url", [](Json& j) { j.erase("settings_url"); }},
        {"title", [](Json& j) { j.erase("title"); }},
        {"description", [](Json& j) { j["description"] = nullptr; }},
        {"action url", [](Json& j) { j["connected"] = {{"accounts", {{{"id", "a"}, {"action", {{"title", "Remove"}, {"method", "DELETE"}}}}}}}; }},
        {"group title", [](Json& j) { j["settings_groups"] = {{{"settings", Json::array()}}}; }},
        {"setting id", [](Json& j) { j["settings_groups"] = {{{"title", "G"}, {"settings", {{{"title", "S"}}}}}}; }},
        {"option title", [](Json& j) {
             // The deepest required field: group, setting and control are all valid, and one
             // option without a title is still enough to fail the whole detail.
             j["settings_groups"] = {{{"title", "G"}, {"settings", {{{"id", "s"}, {"title", "S"}, {"control", {{"options", {{{"id", "o"}}}}}}}}}}};
         }},
    };
    for (const auto& c : cases) {
        // Starting from a fresh body leaves the row's own change as the only possible cause of the
        // exception.
        Json json = minimal();
        c.change(json);
        EXPECT_THROW(mapped(json), kit::ArgumentError) << c.what;
    }
    // An account without an action maps, with none.
    Json json = minimal();
    // The accounts sit inside "connected", and accounts() reads them from there; without that
    // block it gives an empty list.
    json["connected"] = {{"title", "Connected"}, {"accounts", {{{"id", "a"}, {"name", "Team"}}}}};
    const auto detail = mapped(json);
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->accounts().size(), 1u);
    // The action is optional as a whole, but once it is present its url is required, as the
    // "action url" row above shows.
    EXPECT_FALSE(detail->accounts()[0].action);
    EXPECT_EQ(detail->accounts()[0].name, "Team");
}

TEST(IntegrationDetailMapping, SettingsNestOneLevelAndOnlyTheTwoExactControlTypesAreKnown) {
    Json json = minimal();
    // The third level. It hangs below "b", which itself hangs below "two_way", so it lies one step
    // past the nesting that the mapper keeps.
    const Json deepest = {{"id", "c"}, {"title", "C"}};
    // "Toggle" differs from the known "toggle" only in its capital letter, which is enough to
    // leave the type unset.
    const Json nested = {{"id", "b"}, {"title", "B"}, {"nested_settings", {deepest}}, {"control", {{"type", "Toggle"}, {"value", "on"}}}};
    json["settings_groups"] = {{{"title", "Sync"},
                                {"settings",
                                 {{{"id", "two_way"},
                                   {"title", "Two-way"},
                                   {"description_link", "https://i.example/help"},
                                   {"control", {{"type", "toggle"}, {"value", "off"}}},
                                   {"nested_settings", {nested}}},
                                  {{"id", "list"},
                                   {"title", "List"},
                                   {"control", {{"type", "select"}, {"value", "o2"}, {"options", {{{"id", "o1"}, {"title", "One"}}, {{"id", "o2"}, {"title", "Two"}}}}}}},
                                  {{"id", "odd"}, {"title", "Odd"}, {"control", {{"type", "slider"}}}}}}}};
    const auto detail = mapped(json);
    ASSERT_TRUE(detail);
    const auto& settings = detail->settingGroups.at(0).settings;
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0].control->type, IntegrationControlType::toggle);
    EXPECT_EQ(settings[0].descriptionLink, "https://i.example/help");
    ASSERT_TRUE(settings[0].nestedSettings);
    ASSERT_EQ(settings[0].nestedSettings->size(), 1u);
    const auto& inner = settings[0].nestedSettings->front();
    EXPECT_EQ(inner.id, "b");
    // The JSON does give "b" a nested list holding "c", but mapping stops after one level and
    // drops it. A nullopt marks a setting at the last level, while a top-level setting has a list
    // even when nothing is in it.
    EXPECT_EQ(inner.nestedSettings, std::nullopt);  // absent, not empty
    EXPECT_EQ(inner.control->type, std::nullopt);   // "Toggle" is no known type
    // The value is kept although the type was not recognised, so the two are read independently.
    EXPECT_EQ(inner.control->value, "on");
    EXPECT_EQ(settings[1].control->type, IntegrationControlType::select);
    // Options keep the order in which the body lists them.
    EXPECT_EQ(settings[1].control->options, (std::vector<IntegrationControlOption>{{"o1", "One"}, {"o2", "Two"}}));
    // An unknown type keeps the setting and its control.
    EXPECT_EQ(settings[2].id, "odd");
    ASSERT_TRUE(settings[2].control);
    EXPECT_EQ(settings[2].control->type, std::nullopt);
    // A top-level setting without nested ones has an empty list.
    EXPECT_EQ(settings[1].nestedSettings, std::vector<IntegrationSetting>{});
}

TEST(IntegrationDetailMapping, ConnectFlagsAndEqualityOverTheConnectsUrl) {
    // The button shows for "url" and for "disabled", the two types that have a flag of their own.
    // Another type, or none, leaves all three answers false.
    const struct {
        std::optional<QString> type;
        bool isUrl, isDisabled, displayButton;
    } cases[] = {{QStringLiteral("url"), true, false, true},
                 {QStringLiteral("disabled"), false, true, true},
                 {QStringLiteral("form"), false, false, false},
                 {std::nullopt, false, false, false}};
    for (const auto& c : cases) {
        ConnectModel connect;
        connect.type = c.type;
        EXPECT_EQ(connect.isUrl(), c.isUrl) << c.type.value_or("none").toStdString();
        EXPECT_EQ(connect.isDisabled(), c.isDisabled);
        EXPECT_EQ(connect.displayButton(), c.displayButton);
    }

    Json a = minimal();
    a["connect"] = {{"type", "url"}, {"url", "https://i.example/connect/1"}, {"form", {{"title", "Key"}, {"button_title", "Save"}}}};
    a["empty_state_image"] = {{"default", "https://i.example/e.png"}, {"dark", "https://i.example/d.png"}};
    Json b = a;
    // The connect url is the only difference between the two bodies, so the inequality below shows
    // that comparison reaches into the connect block.
    b["connect"]["url"] = "https://i.example/connect/2";
    // The two sides are mapped separately, so they are equal by value and not because they are the
    // same object.
    EXPECT_EQ(mapped(a), mapped(a));
    EXPECT_NE(mapped(a), mapped(b));
    EXPECT_EQ(mapped(a)->connect->form->buttonTitle, "Save");
    EXPECT_EQ(mapped(a)->emptyStateImage->defaultImage, "https://i.example/e.png");
    EXPECT_EQ(mapped(a)->emptyStateImage->hash(), mapped(a)->emptyStateImage->hash());

    Connected connected;
    EXPECT_FALSE(connected.hasDescription());
    // Space, newline and tab alone count as no description, just like an absent one; " x " below
    // counts because something remains besides the blanks.
    connected.description = QStringLiteral(" \n\t");
    EXPECT_FALSE(connected.hasDescription());
    connected.description = QStringLiteral(" x ");
    EXPECT_TRUE(connected.hasDescription());
}

TEST(IntegrationMapping, TheStoredRowCopiesItsSevenFields) {
    Integration row;
    row.id = QStringLiteral("slack");
    row.title = QStringLiteral("Slack");
    row.type = QStringLiteral("chat");
    row.icon = QStringLiteral("https://i.example/icon.png");
    row.description = QStringLiteral("Chat");
    row.connectedAccounts = 2;
    row.integrationUrl = QStringLiteral("https://i.example/slack");
    const IntegrationModel model = IntegrationMapper::localToCache(row);
    // The model is filled by position, with the type before the title: "chat" and then "Slack".
    // Swapping the two would still compile, as both are strings.
    EXPECT_EQ(model, (IntegrationModel{"slack", "chat", "Slack", "https://i.example/icon.png", "Chat", 2, "https://i.example/slack"}));
    IntegrationModel other = model;
    other.connectedAccounts = 3;
    EXPECT_NE(model, other);
    // Unequal values may share a hash in general. This check pins that the count takes part in it,
    // with 2 and 3 giving different results.
    EXPECT_NE(model.hash(), other.hash());
}

}  // namespace
}  // namespace quillane
