/*
 * Serves the English messages through one shared object, made on first use, that holds no data
 * itself: both queries go to findEnglishMessage, and a hit is rendered by renderMessage.
 */
#include "ui/quillane/l10n/message_lookup.h"

#include "ui/quillane/l10n/message_definition.h"
#include "ui/quillane/l10n/message_format.h"

namespace quillane {

const MessageLookup& MessageLookup::english() {
  static const MessageLookup table;
  return table;
}

QString MessageLookup::localeName() const { return QStringLiteral("en"); }

bool MessageLookup::contains(QStringView name) const { return findEnglishMessage(name) != nullptr; }

std::optional<QString> MessageLookup::lookupMessage(QStringView name, const QVariantList& args,
                                                    const std::optional<QString>& ifAbsent) const {
  const MessageDefinition* definition = findEnglishMessage(name);
  if (!definition) return ifAbsent;
  // The locale is fixed, so dates take the English patterns whatever the caller asked for.
  return renderMessage(*definition, args, QLocale(QLocale::English, QLocale::UnitedStates));
}

}  // namespace quillane
