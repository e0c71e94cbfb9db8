#pragma once

#include "ui/quillane/business_logic/backend/swagger_model.h"

#include <cstdint>

// The models of the integrations API: the list of integrations a user can connect and the
// details of one, with its connection flow, connected accounts, actions and settings. Every key
// is optional when read (a missing list is empty) and every key is written, in the order below.
namespace quillane::integrations {

// An item of the list (not the stored row of the same name).
struct Integration {
    std::optional<std::int64_t> connectedAccounts;
    std::optional<QString> description;
    std::optional<QString> icon;
    std::optional<QString> id;
    std::optional<QString> integrationUrl;  // absolute URL of the details
    std::optional<QString> title;
    std::optional<QString> type;
    QUILLANE_SWAGGER_MODEL(Integration);
};

// One choice of a select control.
struct Options {
    std::optional<QString> id;
    std::optional<QString> title;
    QUILLANE_SWAGGER_MODEL(Options);
};

// The input of a setting: "select" or "toggle", with its current value.
struct Control {
    std::vector<Options> options;
    std::optional<QString> type;
    std::optional<QString> value;
    QUILLANE_SWAGGER_MODEL(Control);
};

// One setting; nested settings may go to any depth.
struct Settings {
    std::optional<Control> control;
    std::optional<QString> description;
    std::optional<QString> descriptionLink;
    std::optional<QString> icon;
    std::optional<QString> id;
    std::vector<Settings> nestedSettings;
    std::optional<QString> title;
    QUILLANE_SWAGGER_MODEL(Settings);
};

struct SettingsGroup {
    std::optional<QString> description;
    std::optional<QString> icon;
    std::vector<Settings> settings;
    std::optional<QString> title;
    QUILLANE_SWAGGER_MODEL(SettingsGroup);
};

struct IntegrationAccount {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<bool> needsReconnect;
    std::optional<QString> photoUrl;
    std::vector<SettingsGroup> settingsGroups;
    QUILLANE_SWAGGER_MODEL(IntegrationAccount);
};

// The one-field input form of a connection flow.
struct Form {
    std::optional<QString> buttonTitle;
    std::optional<QString> description;
    std::optional<QString> inputTitle;
    std::optional<QString> title;
    QUILLANE_SWAGGER_MODEL(Form);
};

// How a new account is connected.
struct Connect {
    std::optional<QString> button;
    std::optional<QString> method;
    std::optional<Form> form;
    std::optional<QString> title;
    std::optional<QString> type;
    std::optional<QString> url;
    QUILLANE_SWAGGER_MODEL(Connect);
};

// What a button of a connected account does: "GET" opens `url` in the browser, "POST" and
// "DELETE" send a request to it.
struct Action {
    std::optional<QString> method;
    std::optional<QString> title;
    std::optional<QString> url;
    QUILLANE_SWAGGER_MODEL(Action);
};

struct ConnectedAccount {
    std::optional<Action> action;
    std::optional<QString> apiKey;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> photoUrl;
    std::vector<SettingsGroup> settingsGroups;
    QUILLANE_SWAGGER_MODEL(ConnectedAccount);
};

struct Connected {
    std::vector<ConnectedAccount> accounts;
    std::optional<QString> description;
    std::optional<QString> title;
    QUILLANE_SWAGGER_MODEL(Connected);
};

// One image URL per appearance.
struct EmptyStateImage {
    std::optional<QString> blackout;
    std::optional<QString> dark;
    std::optional<QString> defaultImage;  // "default"
    std::optional<QString> light;
    QUILLANE_SWAGGER_MODEL(EmptyStateImage);
};

// The details of one integration.
struct IntegrationResponse {
    std::vector<IntegrationAccount> accounts;
    std::optional<Connect> connect;
    std::optional<QString> connectButton;
    std::optional<QString> connectUrl;
    std::optional<Connected> connected;
    std::optional<QString> description;
    std::optional<EmptyStateImage> emptyStateImage;
    std::optional<QString> icon;
    std::optional<QString> id;
    std::optional<QString> learnMoreUrl;
    std::optional<QString> longDescription;
    std::vector<SettingsGroup> settingsGroups;
    std::optional<QString> settingsUrl;  // where setting changes are posted
    std::optional<QString> title;
    QUILLANE_SWAGGER_MODEL(IntegrationResponse);
};

}  // namespace quillane::integrations
