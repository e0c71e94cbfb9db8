/*
 * Holds the feature settings a page shows and sends the user's edits on. initialize() starts two
 * one-time lookups and subscribes to the settings and language streams; their emissions replace
 * the held values and notify listeners. Edits travel the other way, as a SettingsChange with just
 * the edited field set, or through the recording service. Each service is optional and is tested
 * before it is called.
 */
#include "ui/quillane/ui/settings/features_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"
#include "ui/quillane/l10n/app_localizations.h"

#include <algorithm>

namespace quillane {

namespace {

// The options are offered in this order, and appearanceOfOption searches the same table, so a
// value missing here could be neither offered nor recognized.
constexpr Appearance kAppearances[] = {Appearance::light, Appearance::dark, Appearance::blackout, Appearance::systemPreference};

// These texts also serve as keys when an option is read back, so the options and the lookup have
// to use the same current language, and no two texts may be equal.
QString optionText(Appearance appearance) {
    const AppLocalizations& t = AppLocalizations::current();
    switch (appearance) {
    case Appearance::light: return t.settingsFeaturesInterfaceThemeOptionLight();
    case Appearance::dark: return t.settingsFeaturesInterfaceThemeOptionDark();
    case Appearance::blackout: return t.settingsFeaturesInterfaceThemeOptionBlackout();
    case Appearance::systemPreference: return t.settingsFeaturesInterfaceThemeOptionSystemPreference();
    }
    return {};
}

}  // namespace

// English is there from the start, so the list has an entry before the language stream first
// emits.
FeaturesViewModel::FeaturesViewModel(Services services)
    : services_(std::move(services)), supportedLanguages_{talk::englishTalkLanguage()} {}

FeaturesViewModel::~FeaturesViewModel() {
    *alive_ = false;
    settingsSubscription_ = {};
    languagesSubscription_ = {};
}

void FeaturesViewModel::initialize() {
    std::weak_ptr<bool> alive = alive_;
    // The staff check and the recording value show from the next rebuild: neither notifies.
    if (services_.accountEmail && services_.isStaff) {
        // The lambda captures nothing and takes all it needs as parameters, which a coroutine
        // copies into its frame. Captures would live in the temporary lambda object, which is gone
        // once the coroutine has suspended and control returns here.
        kit::startDetached([](FeaturesViewModel* self, std::weak_ptr<bool> alive, Services services) -> QCoro::Task<> {
            const std::optional<QString> email = co_await services.accountEmail();
            // The view model may have been destroyed during the wait, so self must not be touched
            // before this check. The services are a copy and outlive it.
            if (alive.expired()) co_return;
            self->isStaff_ = services.isStaff(email);
        }(this, alive, services_));
    }
    if (services_.talkRecordingEnabled) {
        kit::startDetached([](FeaturesViewModel* self, std::weak_ptr<bool> alive, Services services) -> QCoro::Task<> {
            const bool enabled = co_await services.talkRecordingEnabled();
            if (alive.expired()) co_return;
            self->talkRecordingEnabled_ = enabled;
        }(this, alive, services_));
    }
    // Ends an earlier subscription first, so that calling initialize() again does not leave two
    // listeners.
    settingsSubscription_ = {};
    if (services_.watchSettings) {
        settingsSubscription_ = kit::distinct(services_.watchSettings()).listen([this](const std::optional<AccountSettings>& settings) {
            if (isDisposed()) return;
            // Absent settings clear all four values instead of keeping the previous ones.
            lastViewedListsEnabled_ = settings ? std::optional<bool>(settings->lastViewedListsEnabled) : std::nullopt;
            soundEnabled_ = settings ? settings->soundEnabled : std::nullopt;
            appearance_ = settings ? std::optional<Appearance>(settings->appearance) : std::nullopt;
            talkLanguageCode_ = settings ? settings->talkLanguageCode : std::nullopt;
            notifyListeners();
        });
    }
    // A failed fetch keeps the stored list; its failure goes to the error hook.
    if (services_.fetchLanguages) kit::startDetached(services_.fetchLanguages());
    languagesSubscription_ = {};
    if (services_.watchLanguages) {
        languagesSubscription_ = kit::distinct(services_.watchLanguages()).listen([this](const std::vector<SupportedLanguage>& languages) {
            if (isDisposed()) return;
            // An ordered set: a language listed twice keeps its first place.
            std::vector<SupportedLanguage> unique;
            for (const SupportedLanguage& language : languages)
                if (std::find(unique.begin(), unique.end(), language) == unique.end()) unique.push_back(language);
            // Replaces the whole list, the initial English entry included. If the new list is
            // empty, selectedTalkLanguage() still answers English.
            supportedLanguages_ = std::move(unique);
            notifyListeners();
        });
    }
}

void FeaturesViewModel::dispose() {
    // The subscriptions end before the base class disposes, so no emission can ask a disposed
    // notifier to notify.
    settingsSubscription_ = {};
    languagesSubscription_ = {};
    DisposeAwareChangeNotifier::dispose();
}

// Answers English when no code is set and also when the code is not in the list, for instance
// before the languages have arrived. The stored code is left alone, so the right language is found
// once the list contains it.
FeaturesViewModel::SupportedLanguage FeaturesViewModel::selectedTalkLanguage() const {
    if (talkLanguageCode_) {
        for (const SupportedLanguage& language : supportedLanguages_)
            if (language.code == talkLanguageCode_) return language;
    }
    return talk::englishTalkLanguage();
}

std::vector<std::pair<QString, QString>> FeaturesViewModel::supportedLanguageNames() const {
    std::vector<std::pair<QString, QString>> names;
    // The display name comes first and the code second; a missing one becomes an empty string, so
    // every language keeps its entry.
    for (const SupportedLanguage& language : supportedLanguages_)
        names.emplace_back(language.displayName.value_or(QString()), language.code.value_or(QString()));
    return names;
}

QStringList FeaturesViewModel::appearanceOptions() {
    QStringList options;
    for (Appearance appearance : kAppearances) options << optionText(appearance);
    return options;
}

QString FeaturesViewModel::appearanceOption(const std::optional<Appearance>& appearance) {
    return optionText(appearance.value_or(Appearance::systemPreference));
}

// The reverse of optionText: compares the text with each option's and falls back to the system
// preference when none matches.
Appearance FeaturesViewModel::appearanceOfOption(const QString& option) {
    for (Appearance appearance : kAppearances)
        if (optionText(appearance) == option) return appearance;
    return Appearance::systemPreference;
}

// Started without being awaited, so callers go on at once and a value they have already set does
// not wait for the outcome.
void FeaturesViewModel::send(SettingsChange change) {
    if (services_.changeSettings) kit::startDetached(services_.changeSettings(std::move(change)));
}

void FeaturesViewModel::updateAppearance(const QString& option) {
    const Appearance appearance = appearanceOfOption(option);
    // Held at once, ahead of the settings stream; this method itself does not notify.
    appearance_ = appearance;
    SettingsChange change;
    change.appearance = appearance;
    send(std::move(change));
}

void FeaturesViewModel::toggleLastViewedDocuments() {
    SettingsChange change;
    // The held value is not touched here: it changes when the settings stream brings the new one.
    change.lastViewedListsEnabled = !lastViewedListsShown();
    send(std::move(change));
}

void FeaturesViewModel::toggleSound() {
    const bool enabled = !soundShown();
    // Set before the change is sent, so a second toggle can start from the new value without
    // waiting for the stream. The sound plays only when switching on.
    soundEnabled_ = enabled;
    if (enabled && services_.playSoundEnabledSound) services_.playSoundEnabledSound();
    SettingsChange change;
    change.soundEnabled = enabled;
    send(std::move(change));
}

void FeaturesViewModel::updateTalkLanguage(const QString& displayName) {
    const auto found = std::find_if(supportedLanguages_.begin(), supportedLanguages_.end(),
                                    [&displayName](const SupportedLanguage& language) { return language.displayName == displayName; });
    // A name that is not in the list clears the code, which makes selectedTalkLanguage() answer
    // English. Nothing is sent in that case, but listeners are notified either way.
    talkLanguageCode_ = found == supportedLanguages_.end() ? std::nullopt : found->code;
    if (found != supportedLanguages_.end()) {
        SettingsChange change;
        change.talkLanguageCode = found->code;
        send(std::move(change));
    }
    notifyListeners();
}

void FeaturesViewModel::toggleTalkRecordingEnabled() {
    // Worked out once, so the value sent to the service and the one held here cannot differ.
    // Recording has its own service and does not go through SettingsChange.
    const bool enabled = !talkRecordingEnabled_;
    if (services_.setTalkRecordingEnabled) kit::startDetached(services_.setTalkRecordingEnabled(enabled));
    talkRecordingEnabled_ = enabled;
    notifyListeners();
}

}  // namespace quillane
