#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <optional>

namespace quillane {

// Where a catalogue's accessors look a message up: the engine's translation layer in front of
// its message registry.
class MessageSource {
public:
  virtual ~MessageSource() = default;

  // The text of message `name` for `args` (dates already formatted), `ifAbsent` when no table
  // has the message. A plural message passes no `ifAbsent`, so that the caller selects among
  // its own forms.
  virtual std::optional<QString> lookupMessage(QStringView name, const QVariantList& args,
                                               const std::optional<QString>& ifAbsent) const = 0;

  // The locale that message lookup, plural rules and date formatting use.
  virtual QString localeName() const = 0;
};

}  // namespace quillane
