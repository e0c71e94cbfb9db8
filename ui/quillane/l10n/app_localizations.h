#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

namespace quillane {

class MessageSource;
struct MessageDefinition;

// The message catalogue of the UI program: every user-visible text by message name, one
// accessor per message. Every catalogue yields the same (English) texts; a catalogue made by an
// engine's load reads through that engine's translation layer, english() reads the English
// table directly.
class AppLocalizations {
public:
  // Reads through `source`, which must outlive the catalogue; nullptr reads the English table.
  explicit AppLocalizations(const MessageSource* source = nullptr);

  // The English catalogue; immutable and available before any load.
  static const AppLocalizations& english();
  // The catalogue for code without a view context. It is the English catalogue from the very
  // start, so reading it early is never an error.
  static const AppLocalizations& current();

  // The text of message `name`, with `args` in the message's argument order: texts, whole
  // numbers, numbers (plural counts), QDateTime or QDate for date arguments. Missing arguments
  // count as empty. An unknown name yields an empty text (see contains()).
  QString lookup(const QString& name, const QVariantList& args = {}) const;
  static bool contains(const QString& name);

  // The message's argument names as handed to the translation layer, or nothing for an
  // unknown name.
  static std::optional<QStringList> metadata(const QString& name);
  // Every message's metadata, by name.
  static QHash<QString, QStringList> metadataByName();

#include "ui/quillane/l10n/app_localizations_messages.inc"

private:
  QString message(const MessageDefinition& definition, QVariantList args) const;

  const MessageSource* source_;
};

}  // namespace quillane
