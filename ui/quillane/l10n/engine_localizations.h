#pragma once

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/l10n/locale.h"
#include "ui/quillane/l10n/message_registry.h"
#include "ui/quillane/l10n/message_source.h"
#include "ui/quillane/l10n/over_the_air_translations.h"

#include <functional>
#include <memory>

namespace quillane {

// The catalogue state of one UI engine: its message registry behind the translation layer, the
// default locale name and the catalogue of the latest load. Created at engine start-up, before
// the first window root is built, and kept as long as the engine; catalogues it loads read
// through it and must not outlive it. Used on the engine's thread only.
class EngineLocalizations final : public MessageSource {
public:
  using TranslationsFactory = std::function<std::unique_ptr<OverTheAirTranslations>(const MessageRegistry&)>;

  // Start-up: an empty registry wrapped in the translation layer (the pass-through layer
  // unless `translations` makes another).
  explicit EngineLocalizations(const TranslationsFactory& translations = {});
  EngineLocalizations(const EngineLocalizations&) = delete;
  EngineLocalizations& operator=(const EngineLocalizations&) = delete;

  // Installs the messages for `locale`, sets the default locale name and returns a new
  // catalogue, which also becomes current(). The first load hands the message metadata to the
  // translation layer. Completes at once.
  std::shared_ptr<const AppLocalizations> load(const Locale& locale);

  // Installs the message table for `localeName`: true when one was installed (or already was),
  // false when the catalogue has none for the name.
  bool initializeMessages(const QString& localeName);

  // The catalogue of the latest load; before the first load, the English catalogue.
  const AppLocalizations& current() const;

  // The locale of message lookup, plurals and dates; "en_US" when no load has set it.
  QString defaultLocaleName() const;

  const MessageRegistry& registry() const { return registry_; }
  const OverTheAirTranslations& translations() const { return *translations_; }

  // MessageSource
  std::optional<QString> lookupMessage(QStringView name, const QVariantList& args,
                                       const std::optional<QString>& ifAbsent) const override;
  QString localeName() const override { return defaultLocaleName(); }

  // The table for exactly `localeName` ("en"), or nullptr.
  static const MessageLookup* findExact(const QString& localeName);
  static bool messagesExistFor(const QString& localeName);
  // The table for `localeName` found by locale matching, or nullptr.
  static const MessageLookup* findGeneratedMessagesFor(const QString& localeName);

private:
  MessageRegistry registry_;
  std::unique_ptr<OverTheAirTranslations> translations_;
  mutable std::optional<QString> defaultLocaleName_;
  std::shared_ptr<const AppLocalizations> current_;
};

}  // namespace quillane
