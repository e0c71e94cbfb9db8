#pragma once

#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <QStringList>

#include <algorithm>
#include <string>

namespace nlp {

// The English pattern definitions of the recognizer, composed from their templates once.
struct EnglishDateTime {
    // The composed pattern text of a definition; throws std::out_of_range for an unknown name.
    static const QString& definition(const QString& name);
    // The definition compiled through RegExpComposer::sanitizeGroupsAndCompile, once.
    static const Regex& regex(const QString& name);
    // Every definition name of the table (for the test that compiles them all).
    static QStringList definitionNames();
};

// The compiled definition of that name. The name is looked up in place (raw data, no copy):
// patterns are fetched by name on every step of a recognition.
inline const NlpRegex& datePattern(const char16_t* name) {
    return *EnglishDateTime::regex(
        QString::fromRawData(reinterpret_cast<const QChar*>(name), qsizetype(std::char_traits<char16_t>::length(name))));
}

// Whether the definition of that name matches somewhere in the text.
inline bool datePatternFound(const char16_t* name, const QString& text) { return datePattern(name).hasMatch(text); }

// A definition name written in the code, as a template argument.
template <size_t N>
struct PatternName {
    char16_t text[N];
    constexpr PatternName(const char16_t (&name)[N]) { std::copy_n(name, N, text); }
};

// The compiled definition of a name written in the code (`datePattern<u"WeekDayRegex">()`): looked
// up once per process and name, not on every step of a recognition. The table is immutable,
// so is the reference kept.
template <PatternName Name>
const NlpRegex& datePattern() {
    static const NlpRegex& regex = datePattern(Name.text);
    return regex;
}

}  // namespace nlp
