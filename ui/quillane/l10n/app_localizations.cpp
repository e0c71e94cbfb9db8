#include "ui/quillane/l10n/app_localizations.h"

#include "ui/quillane/l10n/message_definition.h"
#include "ui/quillane/l10n/message_format.h"
#include "ui/quillane/l10n/message_source.h"

#include <QtCore/QLoggingCategory>

namespace quillane {
namespace {

Q_LOGGING_CATEGORY(lcL10n, "quillane.l10n")

// The locale of a catalogue that reads no engine's state.
const QString& englishLocaleName() {
  static const QString name = QStringLiteral("en_US");
  return name;
}

// Dates go into English sentences, so they take English month and weekday names even when
// the engine's locale is one without a table of its own.
QLocale dateLocale(const QString& localeName) {
  const QLocale locale(localeName);
  return locale.language() == QLocale::English ? locale : QLocale(QLocale::English, QLocale::UnitedStates);
}

QStringList argumentNames(const MessageDefinition& definition) {
  QStringList names;
  for (QStringView name : definition.metadata) names.append(name.toString());
  return names;
}

}  // namespace

AppLocalizations::AppLocalizations(const MessageSource* source) : source_(source) {}

const AppLocalizations& AppLocalizations::english() {
  static const AppLocalizations catalogue;
  return catalogue;
}

const AppLocalizations& AppLocalizations::current() { return english(); }

bool AppLocalizations::contains(const QString& name) { return findEnglishMessage(name) != nullptr; }

std::optional<QStringList> AppLocalizations::metadata(const QString& name) {
  const MessageDefinition* definition = findEnglishMessage(name);
  if (!definition) return std::nullopt;
  return argumentNames(*definition);
}

QHash<QString, QStringList> AppLocalizations::metadataByName() {
  QHash<QString, QStringList> all;
  for (const MessageDefinition& definition : englishMessageDefinitions())
    all.insert(definition.name.toString(), argumentNames(definition));
  return all;
}

QString AppLocalizations::lookup(const QString& name, const QVariantList& args) const {
  const MessageDefinition* definition = findEnglishMessage(name);
  if (!definition) {
    qCWarning(lcL10n) << "No message named" << name;
    return {};
  }
  return message(*definition, args);
}

QString AppLocalizations::message(const MessageDefinition& definition, QVariantList args) const {
  const QLocale locale = dateLocale(source_ ? source_->localeName() : englishLocaleName());
  // Dates are formatted before the lookup: the formatted text is both inserted into the English
  // default and handed over as the argument.
  for (std::size_t a = 0; a < definition.arguments.size(); ++a) {
    const auto index = static_cast<qsizetype>(a);
    if (definition.arguments[a].type == MessageArgumentType::DateTime && index < args.size())
      args[index] = argumentText(args[index], definition.arguments[a], locale);
  }
  std::optional<QString> english;
  if (!definition.isPlural()) english = renderMessage(definition, args, locale);
  if (source_) {
    if (std::optional<QString> text = source_->lookupMessage(definition.name, args, english)) return *text;
  }
  return english ? *english : renderMessage(definition, args, locale);
}

}  // namespace quillane
