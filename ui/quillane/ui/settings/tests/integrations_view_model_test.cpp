// The integrations list and one integration's page over recording services: the list follows the
// table; the page's states, a setting shown at once and taken back when refused, actions (GET
// opens, others send and fetch again), and the empty state's picture by appearance.
#include "ui/quillane/ui/settings/integrations_view_model.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillane {
namespace {

// The id serves as the title too, and `value` is the state as the server writes it, on or off.
IntegrationSetting toggle(const QString& id, const QString& value) {
    IntegrationSetting s;
    s.id = id;
    s.title = id;
    s.control = IntegrationControl{value, {}, IntegrationControlType::toggle};
    return s;
}

// Puts the settings into a single group. The settingsUrl given here is the address that the tests
// later expect in `posted`.
IntegrationDetail detailWith(std::vector<IntegrationSetting> settings) {
    IntegrationDetail d;
    d.id = "mail";
    d.title = "Mail";
    d.settingsUrl = "http://127.0.0.1/settings";
    IntegrationSettingGroup group;
    group.title = "Sync";
    group.settings = std::move(settings);
    d.settingGroups = {group};
    return d;
}

// Lists the shown values in page order, with a dash where a setting has no control or no value.
// The details must be loaded, as they are dereferenced without a check.
QStringList values(const IntegrationDetailViewModel& model) {
    QStringList out;
    for (const auto& group : model.detail()->settingGroups)
        for (const auto& setting : group.settings) out << setting.control.value_or(IntegrationControl{}).value.value_or("-");
    return out;
}

// The services record each call and answer without suspending, so a test can check the outcome
// right after sending an address or starting a task. With `refuse` set, both sending services
// throw; fetching is not affected.
class IntegrationDetailViewModelTest : public ::testing::Test {
protected:
    kit::BehaviorSubject<std::optional<QString>> url;
    kit::BehaviorSubject<std::optional<AccountSettings>> settings;
    std::optional<IntegrationDetail> served;
    int fetches = 0;
    std::vector<QStringList> posted;
    bool refuse = false;
    QStringList opened, actions, errors;

    std::unique_ptr<IntegrationDetailViewModel> make() {
        IntegrationDetailViewModel::Services s;
        s.watchIntegrationUrl = [this](QString) { return url.stream(); };
        s.watchSettings = [this] { return settings.stream(); };
        // Returns what `served` holds at the time of the call; an empty `served` plays a fetch
        // that gives nothing.
        s.getDetails = [this](QString) -> QCoro::Task<std::optional<IntegrationDetail>> {
            ++fetches;
            co_return std::optional<IntegrationDetail>(served);
        };
        s.performAction = [this](QString method, QString endpoint) -> QCoro::Task<> {
            actions << method + " " + endpoint;
            if (refuse) throw kit::StateError(QStringLiteral("500"));
            co_return;
        };
        s.updateSetting = [this](QString settingUrl, QString key, QString value) -> QCoro::Task<> {
            // Recorded before the refusal is thrown, so a refused change still counts as sent.
            posted.push_back({settingUrl, key, value});
            if (refuse) throw kit::StateError(QStringLiteral("500"));
            co_return;
        };
        s.openUrl = [this](QString address) { opened << address; };
        auto model = std::make_unique<IntegrationDetailViewModel>(std::move(s));
        model->initialize("mail", [this](QString message) { errors << message; });
        return model;
    }
};

TEST_F(IntegrationDetailViewModelTest, LoadingUntilTheRowThenLoadedOrTheErrorPage) {
    auto model = make();
    EXPECT_EQ(model->state(), IntegrationDetailState::loading);
    // A row without an address ends the loading state, but there is nothing to fetch from, so the
    // count stays at 0.
    url.add(std::nullopt);
    EXPECT_EQ(model->state(), IntegrationDetailState::error) << "no row, no details";
    EXPECT_EQ(fetches, 0);
    served = detailWith({toggle("two_way", "off")});
    url.add("http://127.0.0.1/integrations/mail");
    EXPECT_EQ(model->state(), IntegrationDetailState::loaded);
    // A later row without an address keeps the details it has.
    url.add(std::nullopt);
    EXPECT_EQ(model->state(), IntegrationDetailState::loaded);
    // From here a fetch returns no details. The new address sets one off, and its empty answer
    // replaces the loaded page with the error, unlike the absent address before it.
    served.reset();
    url.add("http://127.0.0.1/integrations/mail2");
    EXPECT_EQ(model->state(), IntegrationDetailState::error) << "a fetch that gives nothing";
}

TEST_F(IntegrationDetailViewModelTest, ASettingShowsAtOnceAndGoesBackWhenRefused) {
    const QString failed = "It was not possible to perform this action. Please try again later.";
    // `after` lists the two settings named two_way first and labels last, in the order they are
    // served below.
    struct Case {
        const char* name;
        bool refuse;
        QStringList after;
        QStringList errors;
    } cases[] = {
        {"accepted", false, {"on", "on", "off"}, {}},
        {"refused", true, {"off", "off", "off"}, {failed}},
    };
    for (const auto& c : cases) {
        // Two settings of the same id are both written; another id stays.
        served = detailWith({toggle("two_way", "off"), toggle("two_way", "off"), toggle("labels", "off")});
        posted.clear();
        errors.clear();
        refuse = c.refuse;
        auto model = make();
        url.add("http://127.0.0.1/integrations/mail");
        // `fetches` runs on through the cases, so the check below compares with the count just
        // before the change.
        const int fetched = fetches;
        // The service answers at once, so when this returns a refused change has already been
        // taken back.
        kit::startDetached(model->updateIntegrationSettingToggle("two_way", true));
        EXPECT_EQ(values(*model), c.after) << c.name;
        // One post although two settings share the id, with true sent as the text on.
        EXPECT_EQ(posted, (std::vector<QStringList>{{"http://127.0.0.1/settings", "two_way", "on"}})) << c.name;
        EXPECT_EQ(errors, c.errors) << c.name;
        EXPECT_EQ(fetches, fetched) << "not fetched again: " << c.name;
    }
    // A select sends the option's id; an unknown id changes nothing shown but is still sent.
    refuse = false;
    posted.clear();
    // No address is sent here: the stream still holds the one from the loop, so the model loads on
    // its own, with the three values off again because the earlier changes were made to another
    // model's copy.
    auto model = make();
    kit::startDetached(model->updateIntegrationSettingSelect("labels", "opt-2"));
    EXPECT_EQ(values(*model), (QStringList{"off", "off", "opt-2"}));
    kit::startDetached(model->updateIntegrationSettingSelect("nothing", "x"));
    // Only the last post is compared, as the select of opt-2 was recorded before it.
    EXPECT_EQ(posted.back(), (QStringList{"http://127.0.0.1/settings", "nothing", "x"}));
}

TEST_F(IntegrationDetailViewModelTest, GetOpensTheAddressOtherMethodsSendAndFetchAgain) {
    served = detailWith({});
    auto model = make();
    url.add("http://127.0.0.1/integrations/mail");
    ASSERT_EQ(fetches, 1);
    // GET goes to openUrl instead of the sending service and leaves the details alone, so
    // `fetches` stays at 1.
    kit::startDetached(model->performAction("GET", QString("https://example.com/connect")));
    EXPECT_EQ(opened, QStringList{"https://example.com/connect"});
    EXPECT_EQ(fetches, 1);
    kit::startDetached(model->performAction("DELETE", QString("http://127.0.0.1/accounts/1")));
    EXPECT_EQ(actions, QStringList{"DELETE http://127.0.0.1/accounts/1"});
    EXPECT_EQ(fetches, 2);
    EXPECT_TRUE(errors.isEmpty());
    // The refused POST is recorded before it throws, shows the message and still brings `fetches`
    // from 2 to 3.
    refuse = true;
    kit::startDetached(model->performAction("POST", QString("http://127.0.0.1/accounts")));
    EXPECT_EQ(errors, QStringList{"It was not possible to perform this action. Please try again later."});
    EXPECT_EQ(fetches, 3) << "fetched again after a failure too";
    // Without an endpoint nothing is sent: `actions` still holds just the DELETE and the refused
    // POST.
    kit::startDetached(model->performAction("POST", std::nullopt));
    EXPECT_EQ(actions.size(), 2);
}

TEST_F(IntegrationDetailViewModelTest, TheEmptyStatePictureFollowsTheAppearance) {
    // With four pictures given, blackout takes b and light takes l, while the system preference
    // and an absent appearance take x. Dark without its own picture falls back to x, and when
    // there are no pictures the result is empty.
    struct Case {
        std::optional<Appearance> appearance;
        std::optional<IntegrationEmptyStateImage> images;
        std::optional<QString> expected;
    } cases[] = {
        {Appearance::systemPreference, IntegrationEmptyStateImage{"b", "d", "x", "l"}, QString("x")},
        {std::nullopt, IntegrationEmptyStateImage{"b", "d", "x", "l"}, QString("x")},
        {Appearance::blackout, IntegrationEmptyStateImage{"b", "d", "x", "l"}, QString("b")},
        {Appearance::dark, IntegrationEmptyStateImage{"b", std::nullopt, "x", "l"}, QString("x")},
        {Appearance::light, IntegrationEmptyStateImage{"b", "d", "x", "l"}, QString("l")},
        {Appearance::dark, IntegrationEmptyStateImage{}, std::nullopt},
        {Appearance::dark, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        IntegrationDetail d = detailWith({});
        d.emptyStateImage = c.images;
        // Set before make(): from the second case on, the stream already holds an address, so a
        // model can fetch as soon as it starts.
        served = d;
        auto model = make();
        url.add("http://127.0.0.1/integrations/mail");
        if (c.appearance) {
            AccountSettings s;
            s.appearance = *c.appearance;
            settings.add(s);
        } else {
            // Has to be sent explicitly, because the stream would otherwise still hold the
            // appearance of the case before.
            settings.add(std::nullopt);
        }
        EXPECT_EQ(model->integrationEmptyStateImage(), c.expected) << (c.appearance ? toString(*c.appearance).toStdString() : "absent");
    }
}

TEST(IntegrationsViewModelTest, TheListFollowsTheTableUntilDisposed) {
    // Declared before the model, whose service captures it by reference, so it is destroyed after
    // the model.
    kit::BehaviorSubject<std::vector<IntegrationModel>> rows;
    IntegrationsViewModel model([&rows] { return rows.stream(); });
    model.watchIntegrations();
    EXPECT_TRUE(model.integrations().empty());
    IntegrationModel mail;
    mail.id = "mail";
    rows.add({mail});
    ASSERT_EQ(model.integrations().size(), 1u);
    model.dispose();
    // Two rows, so a model that still followed the table would show 2 instead of 1.
    rows.add({mail, mail});
    EXPECT_EQ(model.integrations().size(), 1u);
}

}  // namespace
}  // namespace quillane
