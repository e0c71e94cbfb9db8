/*
 * Keeps one engine's message registry, translation layer and default locale name, and hands out
 * catalogues that read back through it. A load canonicalizes the locale name, registers a matching
 * table if there is one, then replaces the default name and the current catalogue. Lookups from a
 * catalogue come back through lookupMessage(), which adds the default locale name and asks the
 * translation layer.
 */
#include "ui/quillane/l10n/engine_localizations.h"

#include "ui/quillane/l10n/locale_matching.h"

namespace quillane {
namespace {

// The locales whose tables this build carries. Their loaders have nothing to fetch: the
// English table is compiled in.
constexpr QStringView kDeferredLibraries[] = {u"en"};

bool isDeferredLibrary(const QString& name) {
  for (QStringView library : kDeferredLibraries)
    if (library == name) return true;
  return false;
}

}  // namespace

EngineLocalizations::EngineLocalizations(const TranslationsFactory& translations)
    : translations_(translations ? translations(registry_) : std::make_unique<OverTheAirTranslations>(registry_)) {}

std::shared_ptr<const AppLocalizations> EngineLocalizations::load(const Locale& locale) {
  const QString localeName = canonicalizedLocale(locale.name());
  if (!translations_->hasMetadata()) translations_->setMetadata(AppLocalizations::metadataByName());
  // Without a table every message still shows its English text, so the load goes on.
  initializeMessages(localeName);
  // Set even when no table matched. Catalogues store no locale of their own, so those from earlier
  // loads also follow this name from now on.
  defaultLocaleName_ = localeName;
  current_ = std::make_shared<const AppLocalizations>(this);
  return current_;
}

bool EngineLocalizations::initializeMessages(const QString& localeName) {
  const std::optional<QString> library = matchLocale(localeName, isDeferredLibrary);
  if (!library) return false;
  // Registered under the matched library name, not the requested one, along with the function that
  // finds its table.
  registry_.addLocale(*library, findGeneratedMessagesFor);
  return true;
}

const AppLocalizations& EngineLocalizations::current() const {
  return current_ ? *current_ : AppLocalizations::english();
}

QString EngineLocalizations::defaultLocaleName() const {
  // Fills in the fallback on first read, hence the mutable member; a later load still overwrites
  // it.
  if (!defaultLocaleName_) defaultLocaleName_ = QStringLiteral("en_US");
  return *defaultLocaleName_;
}

std::optional<QString> EngineLocalizations::lookupMessage(QStringView name, const QVariantList& args,
                                                          const std::optional<QString>& ifAbsent) const {
  return translations_->lookupMessage(name, args, ifAbsent, defaultLocaleName());
}

const MessageLookup* EngineLocalizations::findExact(const QString& localeName) {
  return localeName == QLatin1String("en") ? &MessageLookup::english() : nullptr;
}

bool EngineLocalizations::messagesExistFor(const QString& localeName) { return findExact(localeName) != nullptr; }

const MessageLookup* EngineLocalizations::findGeneratedMessagesFor(const QString& localeName) {
  // Matching tests candidates with messagesExistFor(), so the name it returns is one that
  // findExact() knows.
  const std::optional<QString> match = matchLocale(localeName, messagesExistFor);
  return match ? findExact(*match) : nullptr;
}

}  // namespace quillane
