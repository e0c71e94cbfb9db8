/*
 * Offers each lookup first to translationFor, together with the argument names on record, and
 * falls back to the registry when that returns nothing. The version here returns nothing, so the
 * registry then decides the result. Until setMetadata is called there is no metadata at all, which
 * hasMetadata tells apart from an empty set.
 */
#include "ui/quillane/l10n/over_the_air_translations.h"

namespace quillane {

// Only a reference is kept, so the registry must outlive this object.
OverTheAirTranslations::OverTheAirTranslations(const MessageRegistry& registry) : registry_(registry) {}

bool OverTheAirTranslations::hasMetadata() const { return metadata_.has_value(); }

void OverTheAirTranslations::setMetadata(QHash<QString, QStringList> metadata) { metadata_ = std::move(metadata); }

std::optional<QStringList> OverTheAirTranslations::metadataFor(const QString& name) const {
  if (!metadata_) return std::nullopt;
  const auto it = metadata_->constFind(name);
  if (it == metadata_->cend()) return std::nullopt;
  return *it;
}

std::optional<QString> OverTheAirTranslations::lookupMessage(QStringView name, const QVariantList& args,
                                                             const std::optional<QString>& ifAbsent,
                                                             const QString& locale) const {
  // An unlisted message goes on with an empty list of names.
  const QStringList argumentNames = metadataFor(name.toString()).value_or(QStringList());
  if (std::optional<QString> translated = translationFor(name, argumentNames, args, locale)) return translated;
  return registry_.lookupMessage(name, args, ifAbsent, locale);
}

std::optional<QString> OverTheAirTranslations::translationFor(QStringView, const QStringList&, const QVariantList&,
                                                              const QString&) const {
  return std::nullopt;
}

}  // namespace quillane
