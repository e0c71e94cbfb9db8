#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace quillane {

// The English message table: every message by name, applied to its arguments in order.
class MessageLookup {
public:
  static const MessageLookup& english();

  QString localeName() const;
  bool contains(QStringView name) const;

  // The entry `name` applied to `args` (dates already formatted; a plural entry selects its own
  // form), or `ifAbsent` when the table has no such entry.
  std::optional<QString> lookupMessage(QStringView name, const QVariantList& args,
                                       const std::optional<QString>& ifAbsent) const;

private:
  MessageLookup() = default;
};

}  // namespace quillane
