/*
 * Finds a name that a caller's predicate accepts for a requested locale. matchLocale builds seven
 * candidates with the other functions, all before the first test, and returns the first accepted
 * one, so the requested name itself wins and "fallback" comes last. No state is kept.
 */
#include "ui/quillane/l10n/locale_matching.h"

namespace quillane {
namespace {

// Where the language part of a name ends: a separator at position 2 or 3, or -1.
qsizetype separatorPosition(const QString& name) {
  // "en-us" ends at 2 and "fil_PH" at 3; the size test keeps the index inside short names.
  for (qsizetype at : {2, 3})
    if (name.size() > at && (name[at] == QLatin1Char('-') || name[at] == QLatin1Char('_'))) return at;
  return -1;
}

}  // namespace

QString canonicalizedLocale(const QString& localeName) {
  if (localeName == QLatin1String("C")) return QStringLiteral("en_ISO");
  if (localeName.size() <= 4) return localeName;
  const qsizetype at = separatorPosition(localeName);
  if (at < 0) return localeName;
  QString rest = localeName.mid(at + 1);
  // A longer rest keeps its case, so "zh-Hant" gives "zh_Hant".
  if (rest.size() < 4) rest = rest.toUpper();
  return localeName.left(at) + QLatin1Char('_') + rest;
}

QString localeLanguagePart(const QString& localeName) {
  const qsizetype at = separatorPosition(localeName);
  return (at < 0 ? localeName : localeName.left(at)).toLower();
}

QString localeAlias(const QString& localeName) {
  static constexpr QStringView kPairs[][2] = {{u"iw", u"he"}, {u"fil", u"tl"}, {u"id", u"in"}, {u"no", u"nb"}};
  // Whole names are compared, so "iw_IL" has no alias here; matchLocale still reaches "he" through
  // the language part "iw".
  for (const auto& pair : kPairs) {
    if (pair[0] == localeName) return pair[1].toString();
    if (pair[1] == localeName) return pair[0].toString();
  }
  return localeName;
}

std::optional<QString> matchLocale(const QString& localeName, const std::function<bool(const QString&)>& exists) {
  const QString canonical = canonicalizedLocale(localeName);
  const QString language = localeLanguagePart(localeName);
  const QString candidates[] = {localeName,           canonical,           language,
                                localeAlias(localeName), localeAlias(language), localeAlias(canonical),
                                QStringLiteral("fallback")};
  for (const QString& candidate : candidates)
    if (exists(candidate)) return candidate;
  return std::nullopt;
}

}  // namespace quillane
