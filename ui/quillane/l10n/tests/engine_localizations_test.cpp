/*
 * Checks how locale names are built and matched, and how a text is found through an engine. A load
 * sets the default locale name, files a message table if one fits the locale, and replaces the
 * current catalogue; an accessor of that catalogue asks the translation layer first, then the
 * table, and falls back to its own English text. Tests that need an engine or a registry build
 * their own, so loads in one test do not show in another. Several checks compare addresses,
 * because they ask for the same object and not for equal texts.
 */
#include "ui/quillane/l10n/engine_localizations.h"

#include "ui/quillane/l10n/app_localization_delegate.h"
#include "ui/quillane/l10n/locale_matching.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

namespace quillane {
namespace {

// The parameters run language, country, script, since most calls give no script, while Locale
// itself is filled as language, script, country: locale("zh", "TW", "Hant") becomes Locale{"zh",
// "Hant", "TW"}.
Locale locale(const char* language, std::optional<QString> country = std::nullopt,
              std::optional<QString> script = std::nullopt) {
  return Locale{QString::fromLatin1(language), std::move(script), std::move(country)};
}

TEST(LocaleTest, NamesUseCanonicalSubtagsAndDropAnEmptyRegion) {
  EXPECT_EQ(locale("en").name(), QStringLiteral("en"));
  // QString() makes a country that is present but empty, which is not the same as std::nullopt;
  // both must leave no trailing underscore. With an empty country the next case expects the bare
  // language even though a script is given.
  EXPECT_EQ(locale("en", QString()).name(), QStringLiteral("en"));
  EXPECT_EQ(locale("en", QString(), QStringLiteral("Latn")).name(), QStringLiteral("en"));
  EXPECT_EQ(locale("en", QStringLiteral("US")).name(), QStringLiteral("en_US"));
  // Retired subtags are replaced in the name: the languages iw and in become he and id, the
  // regions DD and BU become DE and MM.
  EXPECT_EQ(locale("iw", QStringLiteral("IL")).name(), QStringLiteral("he_IL"));
  EXPECT_EQ(locale("in").name(), QStringLiteral("id"));
  EXPECT_EQ(locale("de", QStringLiteral("DD")).name(), QStringLiteral("de_DE"));
  EXPECT_EQ(locale("my", QStringLiteral("BU")).name(), QStringLiteral("my_MM"));
  EXPECT_EQ(locale("zh", QStringLiteral("TW"), QStringLiteral("Hant")).name(), QStringLiteral("zh_Hant_TW"));
}

TEST(LocaleMatchingTest, CanonicalisesNames) {
  // A two-letter region after a two- or three-letter language is put in capitals and joined with
  // an underscore. Names with a longer or shorter tail, such as "zh_hant" and "en-u", and names
  // with no separator come back as they were.
  const std::pair<const char*, const char*> cases[] = {
      {"C", "en_ISO"},      {"en", "en"},           {"en-us", "en_US"}, {"en_US", "en_US"},
      {"fil-ph", "fil_PH"}, {"zh_hant", "zh_hant"}, {"english", "english"}, {"en-u", "en-u"},
      {"sr_Latn_RS", "sr_Latn_RS"},
  };
  for (const auto& [name, canonical] : cases)
    EXPECT_EQ(canonicalizedLocale(QString::fromLatin1(name)), QString::fromLatin1(canonical)) << name;
}

TEST(LocaleMatchingTest, TriesNameCanonicalFormLanguageAliasesThenFallback) {
  // The returned predicate holds its own copy of the set, because the local one is gone once the
  // helper returns.
  const auto existing = [](std::initializer_list<const char*> names) {
    QSet<QString> set;
    for (const char* n : names) set.insert(QString::fromLatin1(n));
    return [set](const QString& name) { return set.contains(name); };
  };
  const auto english = existing({"en"});
  EXPECT_EQ(matchLocale(QStringLiteral("en"), english), QStringLiteral("en"));
  EXPECT_EQ(matchLocale(QStringLiteral("en_US"), english), QStringLiteral("en"));
  // Neither "EN-gb" nor its canonical form is in the set, so the match comes from the language
  // alone, which is compared in lower case.
  EXPECT_EQ(matchLocale(QStringLiteral("EN-gb"), english), QStringLiteral("en"));
  EXPECT_EQ(matchLocale(QStringLiteral("fr"), english), std::nullopt);
  EXPECT_EQ(matchLocale(QStringLiteral("de_DE"), english), std::nullopt);
  // The canonical form is tried before the bare language, so "en_US" wins although "en" exists
  // too.
  EXPECT_EQ(matchLocale(QStringLiteral("en-us"), existing({"en_US", "en"})), QStringLiteral("en_US"));
  // Old language codes reach their successors (iw to he, tl to fil), also when a region follows.
  // The literal name "fallback" is the last resort and counts only if the predicate accepts it;
  // otherwise the result is std::nullopt, as for "fr" above.
  EXPECT_EQ(matchLocale(QStringLiteral("iw"), existing({"he"})), QStringLiteral("he"));
  EXPECT_EQ(matchLocale(QStringLiteral("tl_PH"), existing({"fil"})), QStringLiteral("fil"));
  EXPECT_EQ(matchLocale(QStringLiteral("xx"), existing({"fallback"})), QStringLiteral("fallback"));
}

TEST(AppLocalizationDelegateTest, SupportsEnglishLocalesOnlyAndNeverReloads) {
  EngineLocalizations engine;
  const AppLocalizationDelegate delegate(engine);
  EXPECT_TRUE(delegate.isSupported(locale("en")));
  EXPECT_TRUE(delegate.isSupported(locale("en", QStringLiteral("US"))));
  // The language decides: en_GB is supported although the list of supported locales holds plain
  // "en" alone.
  EXPECT_TRUE(delegate.isSupported(locale("en", QStringLiteral("GB"))));
  EXPECT_FALSE(delegate.isSupported(locale("fr")));
  EXPECT_FALSE(delegate.isSupported(locale("de", QStringLiteral("DE"))));
  EXPECT_FALSE(delegate.shouldReload(AppLocalizationDelegate(engine)));
  EXPECT_EQ(AppLocalizationDelegate::supportedLocales(), QList<Locale>{locale("en")});

  const auto catalogue = delegate.load(locale("en"));
  // Loading through the delegate changes the engine it was given: the catalogue returned is the
  // very object the engine now holds as current.
  EXPECT_EQ(&engine.current(), catalogue.get());
}

TEST(EngineLocalizationsTest, BeforeTheFirstLoadCurrentIsEnglish) {
  const EngineLocalizations engine;
  EXPECT_EQ(&engine.current(), &AppLocalizations::english());
  // The default name is already "en_US" before any load, while no table is filed and no metadata
  // is known.
  EXPECT_EQ(engine.defaultLocaleName(), QStringLiteral("en_US"));
  EXPECT_FALSE(engine.translations().hasMetadata());
  EXPECT_EQ(engine.registry().tableCount(), 0);
}

TEST(EngineLocalizationsTest, LoadsInstallTheEnglishTableOnceAndReplaceCurrent) {
  EngineLocalizations engine;
  const auto first = engine.load(locale("en"));
  EXPECT_EQ(engine.defaultLocaleName(), QStringLiteral("en"));
  EXPECT_EQ(&engine.current(), first.get());
  EXPECT_TRUE(engine.registry().hasLocale(QStringLiteral("en")));
  EXPECT_EQ(engine.translations().metadataFor(QStringLiteral("taskDetailsAccess3")), QStringList{QStringLiteral("name3")});
  EXPECT_EQ(first->appTitle(), QStringLiteral("Quillane"));

  const auto second = engine.load(locale("en", QStringLiteral("US")));
  EXPECT_EQ(engine.defaultLocaleName(), QStringLiteral("en_US"));
  EXPECT_EQ(&engine.current(), second.get());
  // first is still in scope here, so different addresses mean that the second load made a new
  // catalogue.
  EXPECT_NE(first.get(), second.get());
  // "en" and "en_US" share the one table filed under "en", so the second load adds none.
  EXPECT_EQ(engine.registry().tableCount(), 1);
  EXPECT_EQ(second->generalMetadataSubtaskCountTooltip(3), QStringLiteral("3 subtasks"));
  EXPECT_EQ(second->dueDateChangedSnackbarHintLong(QDateTime(QDate(2026, 6, 5), QTime(12, 0))),
            QStringLiteral("Next occurence: June 5, 2026"));
}

TEST(EngineLocalizationsTest, InstallsTablesOnlyForEnglishNames) {
  EngineLocalizations engine;
  EXPECT_FALSE(engine.initializeMessages(QStringLiteral("fr")));
  EXPECT_EQ(engine.registry().tableCount(), 0);
  // The result tells whether a table fits the name, not whether one was added: both English names
  // give true, yet one table is filed.
  EXPECT_TRUE(engine.initializeMessages(QStringLiteral("en_GB")));
  EXPECT_TRUE(engine.initializeMessages(QStringLiteral("en")));
  EXPECT_EQ(engine.registry().tableCount(), 1);
  // findExact does not shorten the name, so "en_US" finds nothing; findGeneratedMessagesFor goes
  // on to "en" and finds the English table.
  EXPECT_EQ(EngineLocalizations::findExact(QStringLiteral("en_US")), nullptr);
  EXPECT_EQ(EngineLocalizations::findGeneratedMessagesFor(QStringLiteral("en_US")), &MessageLookup::english());
  EXPECT_EQ(EngineLocalizations::findGeneratedMessagesFor(QStringLiteral("fr_FR")), nullptr);
}

TEST(EngineLocalizationsTest, ALocaleWithoutTableStillShowsEnglish) {
  EngineLocalizations engine;
  const auto catalogue = engine.load(locale("fr"));
  EXPECT_EQ(engine.registry().tableCount(), 0);
  EXPECT_EQ(catalogue->cancel(), QStringLiteral("Cancel"));
  EXPECT_EQ(catalogue->messageTimeInDays(0), QString());
  EXPECT_EQ(catalogue->messageTimeInDays(4), QStringLiteral("4 days ago"));
  EXPECT_EQ(catalogue->lookup(QStringLiteral("minute"), {1}), QStringLiteral("Minute"));
  // The default name follows the request even when no table fits, yet the texts and the weekday
  // below stay English; 14 December 2026 is a Monday.
  EXPECT_EQ(engine.defaultLocaleName(), QStringLiteral("fr"));
  EXPECT_EQ(catalogue->taskRepetitionWeeklyHint(QDateTime(QDate(2026, 12, 14), QTime(8, 0))), QStringLiteral("on Monday"));
}

TEST(MessageRegistryTest, ForgetsTheRememberedMissWhenATableArrives) {
  MessageRegistry registry;
  const std::optional<QString> fallback = QStringLiteral("default");
  // This first lookup must come before addLocale: it makes the registry meet "en_US" without a
  // table. If that miss were still remembered after "en" is filed, the same call below would go on
  // giving the fallback.
  EXPECT_EQ(registry.lookupMessage(u"cancel", {}, fallback, QStringLiteral("en_US")), fallback);
  registry.addLocale(QStringLiteral("en"), EngineLocalizations::findGeneratedMessagesFor);
  EXPECT_EQ(registry.lookupMessage(u"cancel", {}, fallback, QStringLiteral("en_US")), QStringLiteral("Cancel"));
  EXPECT_EQ(registry.lookupMessage(u"noSuchMessage", {}, fallback, QStringLiteral("en_US")), fallback);
  EXPECT_EQ(registry.lookupMessage(u"noSuchMessage", {}, std::nullopt, QStringLiteral("en")), std::nullopt);
  // A finder that has no table for the name files nothing.
  registry.addLocale(QStringLiteral("fr"), [](const QString&) { return nullptr; });
  EXPECT_FALSE(registry.hasLocale(QStringLiteral("fr")));
}

// A translation layer that delivers one text, to show where delivered translations enter.
class OneTranslation : public OverTheAirTranslations {
public:
  using OverTheAirTranslations::OverTheAirTranslations;
  // Mutable because translationFor is const and still has to record what it was handed.
  mutable QStringList seenArgumentNames;

protected:
  std::optional<QString> translationFor(QStringView name, const QStringList& argumentNames, const QVariantList& args,
                                        const QString& locale) const override {
    // std::nullopt means that this layer has no text, and the lookup goes on to the table;
    // generalToday() in the test below takes that way.
    if (name != u"dateFormatDateAtTime") return std::nullopt;
    seenArgumentNames = argumentNames;
    // The arg call with several strings replaces all places in one pass, so a "%2" inside the
    // first argument would stay as text. value(i) gives an empty QVariant when an argument is
    // absent, where an index operator would need it to exist.
    return QStringLiteral("%1 um %2 (%3)").arg(args.value(0).toString(), args.value(1).toString(), locale);
  }
};

TEST(EngineLocalizationsTest, TranslationLayerSitsBetweenAccessorsAndTable) {
  // The engine calls this factory with its own registry, so the layer stands on the same tables
  // that the engine's loads fill.
  EngineLocalizations engine(
      [](const MessageRegistry& registry) { return std::make_unique<OneTranslation>(registry); });
  const auto catalogue = engine.load(locale("en"));
  EXPECT_EQ(catalogue->dateFormatDateAtTime(QStringLiteral("Heute"), QStringLiteral("9:00")),
            QStringLiteral("Heute um 9:00 (en)"));
  // The cast holds because the factory above makes a OneTranslation. The names arrive in the order
  // of the arguments, date before time.
  EXPECT_EQ(static_cast<const OneTranslation&>(engine.translations()).seenArgumentNames,
            (QStringList{QStringLiteral("date"), QStringLiteral("time")}));
  EXPECT_EQ(catalogue->generalToday(), QStringLiteral("Today"));
  // The shared English catalogue does not go through this engine's layer, so the same accessor
  // gives the plain English text.
  EXPECT_EQ(AppLocalizations::english().dateFormatDateAtTime(QStringLiteral("Today"), QStringLiteral("9:00")),
            QStringLiteral("Today at 9:00"));
}

}  // namespace
}  // namespace quillane
