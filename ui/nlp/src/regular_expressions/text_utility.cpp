#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

bool isWhitespace(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 9 && u <= 13) || u == 32 || u == 0x85 || u == 0xA0 || u == 0x1680 || u == 0x180E ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
           u == 0x3000 || u == 0xFEFF;
}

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

QString lowerCase(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        out[i] = c.isSurrogate() ? c : c.toLower();
    }
    return out;
}

QString cut(const QString& text, qsizetype start, qsizetype length) {
    start = std::clamp<qsizetype>(start, 0, text.size());
    if (length < 0 || start + length > text.size()) {
        length = text.size() - start;
    }
    return text.mid(start, length);
}

}  // namespace nlp
