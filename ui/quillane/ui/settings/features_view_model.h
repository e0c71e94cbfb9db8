#pragma once

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/account/account_settings.h"
#include "ui/quillane/business_logic/ai_voice/zyn_powers_models.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

// The features tab's state: the account's theme, recently-viewed-lists and sound settings and its
// talk language, this installation's talk-recording choice, the talk languages offered and
// whether the signed-in person is staff. No widgets.
//
// Choices are sent as account settings and show once they come back (the theme and sound keep
// the choice meanwhile); nothing the tab shows waits for the server.
class FeaturesViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    using SupportedLanguage = ai_voice::SupportedLanguage;
    // What one choice changes; absent fields stay as they are.
    struct SettingsChange {
        std::optional<Appearance> appearance;
        std::optional<bool> lastViewedListsEnabled;
        std::optional<bool> soundEnabled;
        std::optional<QString> talkLanguageCode;
        friend bool operator==(const SettingsChange&, const SettingsChange&) = default;
    };
    struct Services {
        std::function<kit::Stream<std::optional<AccountSettings>>()> watchSettings;
        std::function<QCoro::Task<>(SettingsChange)> changeSettings;
        std::function<QCoro::Task<std::optional<QString>>()> accountEmail;
        std::function<bool(const std::optional<QString>& email)> isStaff;
        // Fetches the offered languages and stores them (they then reach watchLanguages).
        std::function<QCoro::Task<>()> fetchLanguages;
        std::function<kit::Stream<std::vector<SupportedLanguage>>()> watchLanguages;
        std::function<QCoro::Task<bool>()> talkRecordingEnabled;
        std::function<QCoro::Task<>(bool)> setTalkRecordingEnabled;
        std::function<void()> playSoundEnabledSound;
    };

    explicit FeaturesViewModel(Services services);
    ~FeaturesViewModel() override;

    // Starts, none awaited: the staff check, the talk-recording read, the settings watch, the
    // languages' fetch and their watch.
    void initialize();
    void dispose() override;

    const std::optional<Appearance>& appearance() const { return appearance_; }
    // Absent counts as on.
    bool lastViewedListsShown() const { return lastViewedListsEnabled_.value_or(true); }
    bool soundShown() const { return soundEnabled_.value_or(true); }
    const std::optional<QString>& talkLanguageCode() const { return talkLanguageCode_; }
    bool talkRecordingEnabled() const { return talkRecordingEnabled_; }
    bool isStaff() const { return isStaff_; }
    const std::vector<SupportedLanguage>& supportedLanguages() const { return supportedLanguages_; }

    // The offered language whose code is the account's, else English.
    SupportedLanguage selectedTalkLanguage() const;
    // (display name, code) of each offered language, in order.
    std::vector<std::pair<QString, QString>> supportedLanguageNames() const;
    // "Light theme", "Dark theme", "Blackout theme", "System preference".
    static QStringList appearanceOptions();
    // The option's text of an appearance (absent: "System preference"), and back (a text that is
    // no option: system preference).
    static QString appearanceOption(const std::optional<Appearance>& appearance);
    static Appearance appearanceOfOption(const QString& option);

    void updateAppearance(const QString& option);
    void toggleLastViewedDocuments();
    void toggleSound();
    // The first offered language of that name; none: the shown code is cleared and nothing sent.
    void updateTalkLanguage(const QString& displayName);
    void toggleTalkRecordingEnabled();

private:
    void send(SettingsChange change);

    Services services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<Appearance> appearance_;
    std::optional<bool> lastViewedListsEnabled_;
    std::optional<bool> soundEnabled_;
    std::optional<QString> talkLanguageCode_;
    bool talkRecordingEnabled_ = false;
    bool isStaff_ = false;
    std::vector<SupportedLanguage> supportedLanguages_;
    kit::Subscription settingsSubscription_;
    kit::Subscription languagesSubscription_;
};

}  // namespace quillane
