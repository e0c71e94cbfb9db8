/*
 * Answers which locales are supported by language alone and passes loading on to the engine's
 * localizations, which keep all the state.
 */
#include "ui/quillane/l10n/app_localization_delegate.h"

#include "ui/quillane/l10n/engine_localizations.h"

namespace quillane {

AppLocalizationDelegate::AppLocalizationDelegate(EngineLocalizations& engine) : engine_(engine) {}

QList<Locale> AppLocalizationDelegate::supportedLocales() { return {Locale{QStringLiteral("en"), {}, {}}}; }

bool AppLocalizationDelegate::isSupported(const Locale& locale) const {
  // Script and country play no part, so English with any country passes.
  const QString language = locale.canonicalLanguageCode();
  for (const Locale& supported : supportedLocales())
    if (supported.canonicalLanguageCode() == language) return true;
  return false;
}

// Does not consult isSupported(): any locale given here reaches the engine.
std::shared_ptr<const AppLocalizations> AppLocalizationDelegate::load(const Locale& locale) const {
  return engine_.load(locale);
}

bool AppLocalizationDelegate::shouldReload(const AppLocalizationDelegate&) const { return false; }

}  // namespace quillane
