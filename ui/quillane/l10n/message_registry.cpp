/*
 * Maps locale names to message tables and answers lookups from the matching table. addLocale files
 * tables; lookupMessage asks tableFor, which runs matchLocale over the filed names and keeps the
 * last answer in two fields. Those fields change even in const calls, and addLocale has to clear
 * them whenever it files a table. Tables are held as plain pointers, so they must outlive the
 * registry's use of them.
 */
#include "ui/quillane/l10n/message_registry.h"

#include "ui/quillane/l10n/locale_matching.h"

#include <QtCore/QSet>

namespace quillane {

void MessageRegistry::addLocale(const QString& localeName, const Finder& find) {
  if (available_.contains(localeName)) return;
  const QString canonical = canonicalizedLocale(localeName);
  const MessageLookup* table = find(canonical);
  if (!table) return;
  available_.insert(localeName, table);
  available_.insert(canonical, table);
  // A table filed under new names may be the better match for the remembered locale.
  lastLocale_.reset();
  lastLookup_ = nullptr;
}

bool MessageRegistry::hasLocale(const QString& localeName) const { return available_.contains(localeName); }

QStringList MessageRegistry::localeNames() const { return available_.keys(); }

qsizetype MessageRegistry::tableCount() const {
  QSet<const MessageLookup*> tables;
  // One table may be filed under two names; the set counts it once.
  for (const MessageLookup* table : available_) tables.insert(table);
  return tables.size();
}

const MessageLookup* MessageRegistry::tableFor(const QString& locale) const {
  // An unset lastLocale_ equals no name, so the first call runs the match. A miss is remembered as
  // well, as nullptr.
  if (lastLocale_ == locale) return lastLookup_;
  const std::optional<QString> match = matchLocale(locale, [this](const QString& name) { return hasLocale(name); });
  lastLocale_ = locale;
  lastLookup_ = match ? available_.value(*match) : nullptr;
  return lastLookup_;
}

std::optional<QString> MessageRegistry::lookupMessage(QStringView name, const QVariantList& args,
                                                      const std::optional<QString>& ifAbsent,
                                                      const QString& locale) const {
  const MessageLookup* table = tableFor(locale);
  if (!table) return ifAbsent;
  return table->lookupMessage(name, args, ifAbsent);
}

}  // namespace quillane
