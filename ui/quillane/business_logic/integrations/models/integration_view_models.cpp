/*
 * Carries integration data from the API's structs, whose fields may be absent, to the models the
 * pages show. A catalogue entry gets there in two steps, remoteToLocal to a row and localToCache
 * from a row, while a details answer goes straight through IntegrationDetailMapper::remoteToCache.
 * That function starts at the top of the answer, and each helper maps one level and calls the
 * helpers for the level below. Nothing here catches what required() throws, so one gap deep in the
 * tree discards the whole result. The functions keep no state between calls.
 */
#include "ui/quillane/business_logic/integrations/models/integration_view_models.h"

#include "kit/async/exception.h"

#include <QHash>

namespace quillane {

namespace {

// The value of a field the page cannot do without.
QString required(const std::optional<QString>& value, const char* type, const char* key) {
    // Only absence is refused; an empty string counts as present and is returned. A group without
    // its title gives the message SettingsGroup needs "title".
    if (!value) throw kit::ArgumentError(QStringLiteral("null"), QString::fromLatin1(key), QStringLiteral("%1 needs \"%2\"").arg(QLatin1String(type), QLatin1String(key)));
    return *value;
}

}  // namespace

// Covers the same seven fields as the defaulted operator==, so equal models hash alike. A field
// added to the struct joins the comparison by itself but has to be added here by hand.
std::size_t IntegrationModel::hash() const {
    return qHashMulti(0, id, title, type, icon, description, connectedAccounts, integrationUrl);
}

// Hashes presence beside each value because operator== tells an absent image from an empty one: an
// absent `dark` enters as "" and false, an empty one as "" and true.
std::size_t IntegrationEmptyStateImage::hash() const {
    return qHashMulti(0, blackout.value_or(QString()), blackout.has_value(), dark.value_or(QString()), dark.has_value(),
                      defaultImage.value_or(QString()), defaultImage.has_value(), light.value_or(QString()), light.has_value());
}

// Initialises by position, and six of the seven fields are QString, so a swapped pair would still
// compile; keep the struct's order.
IntegrationModel IntegrationMapper::localToCache(const Integration& row) {
    return IntegrationModel{row.id, row.type, row.title, row.icon, row.description, row.connectedAccounts, row.integrationUrl};
}

Integration IntegrationMapper::remoteToLocal(const integrations::Integration& entry) {
    Integration row;
    row.id = required(entry.id, "Integration", "id");
    row.type = required(entry.type, "Integration", "type");
    row.title = required(entry.title, "Integration", "title");
    row.description = required(entry.description, "Integration", "description");
    row.icon = required(entry.icon, "Integration", "icon");
    // A count does not fit required(), which takes strings, so the same error is raised here. Zero
    // is present and passes.
    if (!entry.connectedAccounts)
        throw kit::ArgumentError(QStringLiteral("null"), QStringLiteral("connected_accounts"),
                                 QStringLiteral("Integration needs \"connected_accounts\""));
    row.connectedAccounts = *entry.connectedAccounts;
    row.integrationUrl = required(entry.integrationUrl, "Integration", "integration_url");
    return row;
}

// Looks at the id first: an answer lacking both id and title gives none, while one with only the
// id throws for the title.
std::optional<IntegrationDetail> IntegrationDetailMapper::remoteToCache(const std::optional<integrations::IntegrationResponse>& response) {
    if (!response || !response->id) return std::nullopt;
    IntegrationDetail detail;
    detail.id = *response->id;
    detail.title = required(response->title, "IntegrationResponse", "title");
    detail.description = required(response->description, "IntegrationResponse", "description");
    detail.settingsUrl = required(response->settingsUrl, "IntegrationResponse", "settings_url");
    detail.longDescription = response->longDescription;
    detail.icon = response->icon;
    detail.connectButton = response->connectButton;
    detail.learnMoreUrl = response->learnMoreUrl;
    detail.connect = fromConnect(response->connect);
    detail.connected = fromConnected(response->connected);
    detail.settingGroups = fromSettingsGroup(response->settingsGroups);
    detail.emptyStateImage = fromEmptyStateImage(response->emptyStateImage);
    return detail;
}

std::optional<ConnectModel> IntegrationDetailMapper::fromConnect(const std::optional<integrations::Connect>& connect) {
    if (!connect) return std::nullopt;
    return ConnectModel{connect->button, connect->method, fromForm(connect->form), connect->title, connect->type, connect->url};
}

std::optional<IntegrationForm> IntegrationDetailMapper::fromForm(const std::optional<integrations::Form>& form) {
    if (!form) return std::nullopt;
    return IntegrationForm{form->buttonTitle, form->description, form->inputTitle, form->title};
}

std::optional<Connected> IntegrationDetailMapper::fromConnected(const std::optional<integrations::Connected>& connected) {
    if (!connected) return std::nullopt;
    return Connected{fromConnectedAccounts(connected->accounts), connected->description, connected->title};
}

std::vector<ConnectedAccount> IntegrationDetailMapper::fromConnectedAccounts(const std::vector<integrations::ConnectedAccount>& accounts) {
    std::vector<ConnectedAccount> out;
    out.reserve(accounts.size());
    for (const auto& a : accounts)
        out.push_back(ConnectedAccount{fromAction(a.action), a.apiKey, a.id, a.name, a.photoUrl, fromSettingsGroup(a.settingsGroups)});
    return out;
}

// No action at all is fine, but one that is present must have all three parts.
std::optional<IntegrationAction> IntegrationDetailMapper::fromAction(const std::optional<integrations::Action>& action) {
    if (!action) return std::nullopt;
    return IntegrationAction{required(action->title, "Action", "title"), required(action->method, "Action", "method"),
                             required(action->url, "Action", "url")};
}

std::vector<IntegrationSettingGroup> IntegrationDetailMapper::fromSettingsGroup(const std::vector<integrations::SettingsGroup>& groups) {
    std::vector<IntegrationSettingGroup> out;
    out.reserve(groups.size());
    for (const auto& g : groups)
        out.push_back(IntegrationSettingGroup{required(g.title, "SettingsGroup", "title"), g.description, g.icon, fromSettings(g.settings)});
    return out;
}

// Calls itself at most one level deep. If setting a holds b and b holds c, a gets b as nested, b
// gets none, and c is never looked at, so even a missing id in c does not fail the mapping.
std::vector<IntegrationSetting> IntegrationDetailMapper::fromSettings(const std::vector<integrations::Settings>& settings, bool nested) {
    std::vector<IntegrationSetting> out;
    out.reserve(settings.size());
    for (const auto& s : settings) {
        IntegrationSetting setting;
        setting.id = required(s.id, "Settings", "id");
        setting.title = required(s.title, "Settings", "title");
        setting.icon = s.icon;
        setting.description = s.description;
        setting.descriptionLink = s.descriptionLink;
        setting.control = fromControl(s.control);
        if (!nested) setting.nestedSettings = fromSettings(s.nestedSettings, true);
        out.push_back(std::move(setting));
    }
    return out;
}

std::optional<IntegrationControl> IntegrationDetailMapper::fromControl(const std::optional<integrations::Control>& control) {
    if (!control) return std::nullopt;
    return IntegrationControl{control->value, fromOptions(control->options), getControlType(control->type)};
}

std::optional<IntegrationControlType> IntegrationDetailMapper::getControlType(const std::optional<QString>& type) {
    // An absent type equals neither name, so it needs no check of its own before falling through
    // to none.
    if (type == QStringLiteral("select")) return IntegrationControlType::select;
    if (type == QStringLiteral("toggle")) return IntegrationControlType::toggle;
    return std::nullopt;
}

std::vector<IntegrationControlOption> IntegrationDetailMapper::fromOptions(const std::vector<integrations::Options>& options) {
    std::vector<IntegrationControlOption> out;
    out.reserve(options.size());
    for (const auto& o : options) out.push_back(IntegrationControlOption{required(o.id, "Options", "id"), required(o.title, "Options", "title")});
    return out;
}

std::optional<IntegrationEmptyStateImage> IntegrationDetailMapper::fromEmptyStateImage(const std::optional<integrations::EmptyStateImage>& image) {
    if (!image) return std::nullopt;
    return IntegrationEmptyStateImage{image->blackout, image->dark, image->defaultImage, image->light};
}

}  // namespace quillane
