#pragma once

#include <QtCore/QString>

#include <optional>

namespace quillane {

// A locale as the UI toolkit hands it to the catalogue: a language code with an optional
// script and an optional region. A region may be present and empty, which is not the same as
// absent.
struct Locale {
  QString languageCode;
  std::optional<QString> scriptCode;
  std::optional<QString> countryCode;

  bool operator==(const Locale&) const = default;

  // The language code with deprecated codes replaced by their preferred values ("iw" -> "he").
  QString canonicalLanguageCode() const;
  // The region with deprecated codes replaced ("DD" -> "DE"), when present.
  std::optional<QString> canonicalCountryCode() const;

  // The locale's name for message lookup: the canonical language code alone when the region is
  // present but empty, otherwise language, then "_" and the script, then "_" and the region
  // where present, all canonical ("en", "en_US", "zh_Hant_TW").
  QString name() const;
};

}  // namespace quillane
