#pragma once
// What the settings tests share: a profile model over recording services, the person it shows,
// and the modal dialog open in a window.

#include "kit/async/behavior_subject.h"
#include "kit/async/completer.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/ui/settings/features_view_model.h"
#include "ui/quillane/ui/settings/profile_view_model.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace zyn {
class ModalDialog;
}

namespace quillane::testing {

using Names = std::pair<QString, QString>;

// The record a profile model receives, and what it sent.
struct RecordingProfile {
    kit::BehaviorSubject<std::optional<User>> user;
    std::vector<Names> saved;
    int deleted = 0;
    int avatarPicks = 0;
    // While set, a photo change waits for it.
    std::shared_ptr<kit::Completer<void>> picking;
    std::shared_ptr<kit::Debouncer> debouncer = ProfileViewModel::makeNamesDebouncer();

    ProfileViewModel::Services services() {
        ProfileViewModel::Services s;
        s.watchUser = [this] { return user.stream(); };
        s.changeProfile = [this](QString first, QString last) -> QCoro::Task<> {
            saved.emplace_back(first, last);
            co_return;
        };
        s.deleteAccount = [this]() -> QCoro::Task<> {
            ++deleted;
            co_return;
        };
        s.changeAvatar = [this](std::function<void(AttachmentUploadFailure)>) -> QCoro::Task<> {
            ++avatarPicks;
            if (!picking) co_return;
            auto waiting = picking->future();
            co_await std::move(waiting);
        };
        s.namesDebouncer = debouncer;
        return s;
    }
};

// The features tab's model over recording services: the account's settings and the languages
// given, what it sent, played and set; staff by the domain "staff.example.com".
struct RecordingFeatures {
    using Change = FeaturesViewModel::SettingsChange;
    using Language = FeaturesViewModel::SupportedLanguage;
    kit::BehaviorSubject<std::optional<AccountSettings>> settings;
    kit::BehaviorSubject<std::vector<Language>> languages;
    std::optional<QString> email;
    bool recording = false;
    std::vector<Change> sent;
    std::vector<bool> recordingSet;
    int played = 0;
    int fetched = 0;
    QuillaneEmployeeValidator validator{QStringLiteral("staff.example.com")};

    FeaturesViewModel::Services featuresServices() {
        FeaturesViewModel::Services s;
        s.watchSettings = [this] { return settings.stream(); };
        s.changeSettings = [this](Change change) -> QCoro::Task<> {
            sent.push_back(std::move(change));
            co_return;
        };
        s.accountEmail = [this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(email); };
        s.isStaff = [this](const std::optional<QString>& address) { return validator.call(address); };
        s.fetchLanguages = [this]() -> QCoro::Task<> {
            ++fetched;
            co_return;
        };
        s.watchLanguages = [this] { return languages.stream(); };
        s.talkRecordingEnabled = [this]() -> QCoro::Task<bool> { co_return bool(recording); };
        s.setTalkRecordingEnabled = [this](bool enabled) -> QCoro::Task<> {
            recordingSet.push_back(enabled);
            co_return;
        };
        s.playSoundEnabledSound = [this] { ++played; };
        return s;
    }
};

inline User alice() {
    User u;
    u.id = "u1";
    u.email = "alice@example.com";
    u.firstName = "Alice";
    u.lastName = "Liddell";
    return u;
}

// The modal dialog open in `window`, none while only a closing one (no longer taking the mouse) is left.
zyn::ModalDialog* openModalDialog(QWidget& window);

}  // namespace quillane::testing
