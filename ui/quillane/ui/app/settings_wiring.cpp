#include "ui/quillane/ui/app/settings_wiring.h"

#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/integrations/models/integration_use_cases.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/settings/features_view_model.h"
#include "ui/quillane/ui/settings/integrations_view_model.h"
#include "ui/quillane/ui/tasks/task_sound_effects.h"

#include <QtGlobal>

namespace quillane {

std::shared_ptr<FeaturesViewModel> makeFeaturesViewModel(DIContainer& c) {
    auto watchSettings = c.get<WatchAccountSettingsUseCase>();
    auto changeSettings = c.get<ChangeAccountSettingsUseCase>();
    auto email = c.get<GetAccountEmailUseCase>();
    auto staff = std::make_shared<QuillaneEmployeeValidator>(qEnvironmentVariable("QUILLANE_STAFF_EMAIL_DOMAIN"));
    auto fetch = c.get<talk::FetchAvailableTalkLanguagesUseCase>();
    auto languages = c.get<talk::WatchAvailableTalkLanguagesUseCase>();
    auto getRecording = c.get<talk::GetTalkRecordingEnabledUseCase>();
    auto setRecording = c.get<talk::SetTalkRecordingEnabledUseCase>();
    auto sounds = c.maybeGet<TaskSoundEffects>();
    FeaturesViewModel::Services s;
    s.watchSettings = [watchSettings] { return watchSettings->call(); };
    s.changeSettings = [changeSettings](FeaturesViewModel::SettingsChange change) {
        ChangeAccountSettingsUseCase::Arguments arguments;
        arguments.appearance = change.appearance;
        arguments.lastViewedListsEnabled = change.lastViewedListsEnabled;
        arguments.soundEnabled = change.soundEnabled;
        arguments.talkLanguageCode = std::move(change.talkLanguageCode);
        return changeSettings->call(std::move(arguments));
    };
    s.accountEmail = [email] { return email->call(); };
    s.isStaff = [staff](const std::optional<QString>& address) { return staff->call(address); };
    s.fetchLanguages = [fetch]() -> QCoro::Task<> {
        // The fetch stores the languages, which come back through the watch.
        return [](std::shared_ptr<talk::FetchAvailableTalkLanguagesUseCase> use) -> QCoro::Task<> { co_await use->call(); }(fetch);
    };
    s.watchLanguages = [languages] { return languages->call(); };
    s.talkRecordingEnabled = [getRecording] { return getRecording->call(); };
    s.setTalkRecordingEnabled = [setRecording](bool enabled) { return setRecording->call(enabled); };
    if (sounds) s.playSoundEnabledSound = [sounds] { sounds->playSoundEnabledSound(); };
    return std::make_shared<FeaturesViewModel>(std::move(s));
}

std::shared_ptr<IntegrationsViewModel> makeIntegrationsViewModel(DIContainer& c) {
    auto watch = c.get<WatchIntegrationsUseCase>();
    return std::make_shared<IntegrationsViewModel>([watch] { return watch->call(); });
}

}  // namespace quillane
