#pragma once

// What the integrations settings pages show: an entry of the stored catalogue, and the details
// of one integration as its page fetched them (never stored). Built from the stored row and the
// API's answer by IntegrationMapper and IntegrationDetailMapper.
#include "ui/quillane/business_logic/integrations/integration_models.h"
#include "ui/quillane/database/integration.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillane {

struct IntegrationModel {
    QString id;
    QString type;
    QString title;
    QString icon;
    QString description;
    std::int64_t connectedAccounts = 0;
    QString integrationUrl;  // where the details are fetched

    friend bool operator==(const IntegrationModel&, const IntegrationModel&) = default;
    std::size_t hash() const;
};

enum class IntegrationControlType { select, toggle };

struct IntegrationControlOption {
    QString id;
    QString title;
    friend bool operator==(const IntegrationControlOption&, const IntegrationControlOption&) = default;
};

struct IntegrationControl {
    std::optional<QString> value;  // "on"/"off" for a toggle, the chosen option's id for a select
    std::vector<IntegrationControlOption> options;
    std::optional<IntegrationControlType> type;  // none for a type this program does not know
    friend bool operator==(const IntegrationControl&, const IntegrationControl&) = default;
};

struct IntegrationSetting {
    QString id;  // the key a change is posted under
    QString title;
    std::optional<QString> icon;
    std::optional<QString> description;
    std::optional<QString> descriptionLink;
    std::optional<IntegrationControl> control;
    // One level deep: a nested setting has none (absent, not empty).
    std::optional<std::vector<IntegrationSetting>> nestedSettings;
    friend bool operator==(const IntegrationSetting&, const IntegrationSetting&) = default;
};

struct IntegrationSettingGroup {
    QString title;
    std::optional<QString> description;
    std::optional<QString> icon;
    std::vector<IntegrationSetting> settings;
    friend bool operator==(const IntegrationSettingGroup&, const IntegrationSettingGroup&) = default;
};

struct IntegrationAction {
    QString title;
    QString method;  // "GET", "POST" or "DELETE"
    QString url;
    friend bool operator==(const IntegrationAction&, const IntegrationAction&) = default;
};

struct ConnectedAccount {
    std::optional<IntegrationAction> action;
    std::optional<QString> apiKey;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> photoUrl;
    std::vector<IntegrationSettingGroup> settingGroups;
    friend bool operator==(const ConnectedAccount&, const ConnectedAccount&) = default;
};

struct Connected {
    std::vector<ConnectedAccount> accounts;
    std::optional<QString> description;
    std::optional<QString> title;
    // The description has characters besides white space.
    bool hasDescription() const { return !description.value_or(QString()).trimmed().isEmpty(); }
    friend bool operator==(const Connected&, const Connected&) = default;
};

struct IntegrationForm {
    std::optional<QString> buttonTitle;
    std::optional<QString> description;
    std::optional<QString> inputTitle;
    std::optional<QString> title;
    friend bool operator==(const IntegrationForm&, const IntegrationForm&) = default;
};

struct ConnectModel {
    std::optional<QString> button;  // "google": the Google-branded sign-in button
    std::optional<QString> method;
    std::optional<IntegrationForm> form;
    std::optional<QString> title;
    std::optional<QString> type;
    std::optional<QString> url;

    bool isUrl() const { return type == QStringLiteral("url"); }
    // Connecting is not possible now: the button shows and does nothing.
    bool isDisabled() const { return type == QStringLiteral("disabled"); }
    bool displayButton() const { return isUrl() || isDisabled(); }
    friend bool operator==(const ConnectModel&, const ConnectModel&) = default;
};

struct IntegrationEmptyStateImage {
    std::optional<QString> blackout;
    std::optional<QString> dark;
    std::optional<QString> defaultImage;  // when the appearance's own is absent
    std::optional<QString> light;
    friend bool operator==(const IntegrationEmptyStateImage&, const IntegrationEmptyStateImage&) = default;
    std::size_t hash() const;
};

struct IntegrationDetail {
    QString id;
    QString title;
    QString description;
    std::optional<QString> longDescription;
    std::optional<ConnectModel> connect;
    std::optional<Connected> connected;
    std::optional<QString> connectButton;
    std::optional<QString> icon;
    std::optional<QString> learnMoreUrl;
    std::vector<IntegrationSettingGroup> settingGroups;
    QString settingsUrl;  // where setting changes are posted
    std::optional<IntegrationEmptyStateImage> emptyStateImage;

    // The connected accounts, none while nothing is connected.
    std::vector<ConnectedAccount> accounts() const { return connected ? connected->accounts : std::vector<ConnectedAccount>{}; }
    // Over every field, the connect's url and the accounts among them.
    friend bool operator==(const IntegrationDetail&, const IntegrationDetail&) = default;
};

struct IntegrationMapper {
    static IntegrationModel localToCache(const Integration& row);
    // The stored row of a catalogue entry that has an id. "type", "title", "description", "icon",
    // "connected_accounts" and "integration_url" are required: a missing one fails with
    // kit::ArgumentError naming it.
    static Integration remoteToLocal(const integrations::Integration& entry);
};

// A required field that is missing fails the whole mapping with kit::ArgumentError naming it.
struct IntegrationDetailMapper {
    // None without an answer or for one without "id".
    static std::optional<IntegrationDetail> remoteToCache(const std::optional<integrations::IntegrationResponse>& response);

    static std::optional<ConnectModel> fromConnect(const std::optional<integrations::Connect>& connect);
    static std::optional<IntegrationForm> fromForm(const std::optional<integrations::Form>& form);
    static std::optional<Connected> fromConnected(const std::optional<integrations::Connected>& connected);
    static std::vector<ConnectedAccount> fromConnectedAccounts(const std::vector<integrations::ConnectedAccount>& accounts);
    static std::optional<IntegrationAction> fromAction(const std::optional<integrations::Action>& action);
    static std::vector<IntegrationSettingGroup> fromSettingsGroup(const std::vector<integrations::SettingsGroup>& groups);
    // `nested`: the settings are themselves nested, so theirs are not mapped.
    static std::vector<IntegrationSetting> fromSettings(const std::vector<integrations::Settings>& settings, bool nested = false);
    static std::optional<IntegrationControl> fromControl(const std::optional<integrations::Control>& control);
    // The type named exactly (case included); none for any other name.
    static std::optional<IntegrationControlType> getControlType(const std::optional<QString>& type);
    static std::vector<IntegrationControlOption> fromOptions(const std::vector<integrations::Options>& options);
    static std::optional<IntegrationEmptyStateImage> fromEmptyStateImage(const std::optional<integrations::EmptyStateImage>& image);
};

}  // namespace quillane
