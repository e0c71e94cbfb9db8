/*
 * Ties the integration models to their JSON form: each macro call names a type, repeats that name
 * as a string, and lists pairs of a JSON key and the member that belongs to it. The calls hold
 * just this mapping, with no logic of their own. Keys are written with underscores and members in
 * camel case, so "needs_reconnect" stands for needsReconnect. A key is part of the data format and
 * has to match the JSON, whereas a member can be renamed as long as its pointer here is changed
 * with it.
 */
#include "ui/quillane/business_logic/integrations/integration_models.h"

#include "ui/quillane/business_logic/backend/swagger_model_json.h"

namespace quillane::integrations {

// To add a field, declare the member and pair it with its key here. A misspelt member stops the
// build, but a misspelt key is a string like any other to the compiler. Similar keys are easily
// mixed up: this type has "connected_accounts", Connected has "accounts", and IntegrationResponse
// has both "accounts" and "connected". "settings_groups" is listed separately for
// IntegrationAccount, ConnectedAccount and IntegrationResponse, so a new spelling must be entered
// three times. EmptyStateImage pairs "default" with defaultImage, because default is a C++ keyword
// and cannot name a member.
QUILLANE_SWAGGER_MODEL_JSON(Integration, "Integration", field("connected_accounts", &Integration::connectedAccounts),
                            field("description", &Integration::description), field("icon", &Integration::icon),
                            field("id", &Integration::id), field("integration_url", &Integration::integrationUrl),
                            field("title", &Integration::title), field("type", &Integration::type))

QUILLANE_SWAGGER_MODEL_JSON(Options, "Options", field("id", &Options::id), field("title", &Options::title))

QUILLANE_SWAGGER_MODEL_JSON(Control, "Control", field("options", &Control::options), field("type", &Control::type),
                            field("value", &Control::value))

QUILLANE_SWAGGER_MODEL_JSON(Settings, "Settings", field("control", &Settings::control), field("description", &Settings::description),
                            field("description_link", &Settings::descriptionLink), field("icon", &Settings::icon),
                            field("id", &Settings::id), field("nested_settings", &Settings::nestedSettings),
                            field("title", &Settings::title))

QUILLANE_SWAGGER_MODEL_JSON(SettingsGroup, "SettingsGroup", field("description", &SettingsGroup::description),
                            field("icon", &SettingsGroup::icon), field("settings", &SettingsGroup::settings),
                            field("title", &SettingsGroup::title))

QUILLANE_SWAGGER_MODEL_JSON(IntegrationAccount, "IntegrationAccount", field("id", &IntegrationAccount::id),
                            field("name", &IntegrationAccount::name), field("needs_reconnect", &IntegrationAccount::needsReconnect),
                            field("photo_url", &IntegrationAccount::photoUrl),
                            field("settings_groups", &IntegrationAccount::settingsGroups))

QUILLANE_SWAGGER_MODEL_JSON(Form, "Form", field("button_title", &Form::buttonTitle), field("description", &Form::description),
                            field("input_title", &Form::inputTitle), field("title", &Form::title))

QUILLANE_SWAGGER_MODEL_JSON(Connect, "Connect", field("button", &Connect::button), field("method", &Connect::method),
                            field("form", &Connect::form), field("title", &Connect::title), field("type", &Connect::type),
                            field("url", &Connect::url))

QUILLANE_SWAGGER_MODEL_JSON(Action, "Action", field("method", &Action::method), field("title", &Action::title),
                            field("url", &Action::url))

QUILLANE_SWAGGER_MODEL_JSON(ConnectedAccount, "ConnectedAccount", field("action", &ConnectedAccount::action),
                            field("api_key", &ConnectedAccount::apiKey), field("id", &ConnectedAccount::id),
                            field("name", &ConnectedAccount::name), field("photo_url", &ConnectedAccount::photoUrl),
                            field("settings_groups", &ConnectedAccount::settingsGroups))

QUILLANE_SWAGGER_MODEL_JSON(Connected, "Connected", field("accounts", &Connected::accounts),
                            field("description", &Connected::description), field("title", &Connected::title))

QUILLANE_SWAGGER_MODEL_JSON(EmptyStateImage, "EmptyStateImage", field("blackout", &EmptyStateImage::blackout),
                            field("dark", &EmptyStateImage::dark), field("default", &EmptyStateImage::defaultImage),
                            field("light", &EmptyStateImage::light))

QUILLANE_SWAGGER_MODEL_JSON(IntegrationResponse, "IntegrationResponse", field("accounts", &IntegrationResponse::accounts),
                            field("connect", &IntegrationResponse::connect),
                            field("connect_button", &IntegrationResponse::connectButton),
                            field("connect_url", &IntegrationResponse::connectUrl),
                            field("connected", &IntegrationResponse::connected),
                            field("description", &IntegrationResponse::description),
                            field("empty_state_image", &IntegrationResponse::emptyStateImage),
                            field("icon", &IntegrationResponse::icon), field("id", &IntegrationResponse::id),
                            field("learn_more_url", &IntegrationResponse::learnMoreUrl),
                            field("long_description", &IntegrationResponse::longDescription),
                            field("settings_groups", &IntegrationResponse::settingsGroups),
                            field("settings_url", &IntegrationResponse::settingsUrl), field("title", &IntegrationResponse::title))

}  // namespace quillane::integrations
