/*
 * Classifies, trims, lower-cases and cuts text by UTF-16 code unit. isWhitespace is the one
 * definition of white space behind the blank test and the trims. Lower-casing maps one unit to one
 * unit, so offsets in the lowered text also fit the original.
 */
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <algorithm>

namespace nlp {

bool isWhitespace(QChar c) {
    // The list is spelled out because it differs from QChar::isSpace, for example by including
    // U+FEFF.
    const char16_t u = c.unicode();
    return (u >= 9 && u <= 13) || u == 32 || u == 0x85 || u == 0xA0 || u == 0x1680 || u == 0x180E ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
           u == 0x3000 || u == 0xFEFF;
}

// Empty text counts as blank, so the edge tests accept a match that touches the edge.
bool isBlank(QStringView text) {
    for (QChar c : text) {
        if (!isWhitespace(c)) {
            return false;
        }
    }
    return true;
}

QString trimmedStart(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && isWhitespace(text[i])) {
        ++i;
    }
    return text.mid(i).toString();
}

QString trimmedEnd(QStringView text) {
    qsizetype n = text.size();
    while (n > 0 && isWhitespace(text[n - 1])) {
        --n;
    }
    return text.left(n).toString();
}

QString trimmed(QStringView text) {
    return trimmedEnd(trimmedStart(text));
}

namespace {

QChar lowered(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
        return u >= 'A' && u <= 'Z' ? QChar(char16_t(u + ('a' - 'A'))) : c;
    }
    // Surrogate halves stay unchanged, so characters outside the Basic Multilingual Plane are not
    // lowered.
    return c.isSurrogate() ? c : c.toLower();
}

// The first unit that lower-casing changes, or the text's size.
qsizetype firstUpper(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && lowered(text[i]) == text[i]) {
        ++i;
    }
    return i;
}

// The units before from must already be lower case, as they are copied unchanged.
QString loweredFrom(QStringView text, qsizetype from) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* units = out.data();
    std::copy_n(text.data(), from, units);
    for (qsizetype i = from; i < text.size(); ++i) {
        units[i] = lowered(text[i]);
    }
    return out;
}

}  // namespace

QString lowerCase(QStringView text) {
    return loweredFrom(text, firstUpper(text));
}

QString lowerCase(const QString& text) {
    const qsizetype from = firstUpper(text);
    // Returns the same string, sharing its data, when nothing would change.
    return from == text.size() ? text : loweredFrom(text, from);
}

QString cut(const QString& text, qsizetype start, qsizetype length) {
    // A start outside the text moves to the nearer end, and a negative or overlong length means up
    // to the end: on "abc", start 1 with length -1 gives "bc", and start 5 gives "".
    start = std::clamp<qsizetype>(start, 0, text.size());
    if (length < 0 || start + length > text.size()) {
        length = text.size() - start;
    }
    return text.mid(start, length);
}

}  // namespace nlp
