#pragma once

#include "ui/quillane/l10n/message_lookup.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <functional>

namespace quillane {

// An engine's message lookup registry: locale name to message table. It remembers the last
// locale asked for and the table found for it, so that repeated lookups skip the matching.
class MessageRegistry {
public:
  using Finder = std::function<const MessageLookup*(const QString& localeName)>;

  // Files the table that `find` gives for the canonical form of `localeName` under both names.
  // A name that already has a table, or for which `find` gives none, changes nothing.
  void addLocale(const QString& localeName, const Finder& find);

  bool hasLocale(const QString& localeName) const;
  QStringList localeNames() const;
  // The number of distinct tables filed.
  qsizetype tableCount() const;

  // The message from the table of `locale` (found by locale matching), or `ifAbsent` when there
  // is no such table or it lacks the message.
  std::optional<QString> lookupMessage(QStringView name, const QVariantList& args,
                                       const std::optional<QString>& ifAbsent, const QString& locale) const;

private:
  const MessageLookup* tableFor(const QString& locale) const;

  QHash<QString, const MessageLookup*> available_;
  mutable std::optional<QString> lastLocale_;
  mutable const MessageLookup* lastLookup_ = nullptr;
};

}  // namespace quillane
