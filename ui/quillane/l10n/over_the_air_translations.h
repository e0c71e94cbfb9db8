#pragma once

#include "ui/quillane/l10n/message_registry.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace quillane {

// The over-the-air translation layer that sits in front of an engine's message registry. It
// keeps the message metadata (argument names by message) that the first catalogue load hands
// it, and passes every lookup on to the registry unchanged: no service delivers translations
// here. translationFor() is the seam where one would.
class OverTheAirTranslations {
public:
  explicit OverTheAirTranslations(const MessageRegistry& registry);
  virtual ~OverTheAirTranslations() = default;

  bool hasMetadata() const;
  void setMetadata(QHash<QString, QStringList> metadata);
  // The argument names of message `name`, when metadata has been handed over and lists it.
  std::optional<QStringList> metadataFor(const QString& name) const;

  std::optional<QString> lookupMessage(QStringView name, const QVariantList& args,
                                       const std::optional<QString>& ifAbsent, const QString& locale) const;

protected:
  // A delivered translation of message `name` for `locale`; this layer has none.
  virtual std::optional<QString> translationFor(QStringView name, const QStringList& argumentNames,
                                                const QVariantList& args, const QString& locale) const;

private:
  const MessageRegistry& registry_;
  std::optional<QHash<QString, QStringList>> metadata_;
};

}  // namespace quillane
