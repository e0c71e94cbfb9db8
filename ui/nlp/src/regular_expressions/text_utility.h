#pragma once

#include <QString>
#include <QStringView>

namespace nlp {

// White space as the recognizer understands it (ASCII controls 9-13, blanks and the Unicode
// space separators, line and paragraph separators, the byte-order mark).
bool isWhitespace(QChar c);
// The digits 0-9 (no other script's digits).
inline bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isBlank(QStringView text);  // empty or white space only
QString trimmed(QStringView text);
QString trimmedStart(QStringView text);
QString trimmedEnd(QStringView text);
// Lower case per UTF-16 code unit, so that offsets and lengths stay those of the input. A text
// that is lower case already comes back as itself (shared, not copied).
QString lowerCase(QStringView text);
QString lowerCase(const QString& text);
// The text from `start` over `length` units, clamped to the text.
QString cut(const QString& text, qsizetype start, qsizetype length = -1);

}  // namespace nlp
