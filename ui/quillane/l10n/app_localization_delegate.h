#pragma once

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/l10n/locale.h"

#include <QtCore/QList>

#include <memory>

namespace quillane {

class EngineLocalizations;

// What a window root lists to get its catalogue: one supported locale, English, loaded through
// the engine's localizations.
class AppLocalizationDelegate {
public:
  explicit AppLocalizationDelegate(EngineLocalizations& engine);

  static QList<Locale> supportedLocales();

  // True when the locale's canonical language code is that of a supported locale ("en").
  bool isSupported(const Locale& locale) const;
  std::shared_ptr<const AppLocalizations> load(const Locale& locale) const;
  // A loaded catalogue never needs reloading: every catalogue has the same texts.
  bool shouldReload(const AppLocalizationDelegate& old) const;

private:
  EngineLocalizations& engine_;
};

}  // namespace quillane
