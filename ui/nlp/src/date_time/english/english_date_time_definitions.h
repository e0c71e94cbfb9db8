#pragma once

#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <QStringList>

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

// The compiled definition of that name.
inline const NlpRegex& datePattern(const char16_t* name) {
    return *EnglishDateTime::regex(QString::fromUtf16(name));
}

}  // namespace nlp
