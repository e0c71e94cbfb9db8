#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quillane {

// The canonical form of a locale name: "C" is "en_ISO"; a name of at most four characters stays;
// otherwise a "-" or "_" at position 2 or 3 separates the language from the rest, which is
// upper-cased when shorter than four characters ("en-us" -> "en_US").
QString canonicalizedLocale(const QString& localeName);

// The language part of a name (before a separator at position 2 or 3), lower-cased.
QString localeLanguagePart(const QString& localeName);

// The other code of a language that has two ("iw"/"he", "fil"/"tl", "id"/"in", "no"/"nb"), or
// the name unchanged.
QString localeAlias(const QString& localeName);

// The first of the name, its canonical form, its language part, the aliases of those three and
// "fallback" for which `exists` holds; nothing when none does.
std::optional<QString> matchLocale(const QString& localeName, const std::function<bool(const QString&)>& exists);

}  // namespace quillane
