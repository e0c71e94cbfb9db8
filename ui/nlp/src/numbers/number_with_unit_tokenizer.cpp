/*
 * Scans the text once and ends the open token at white space, at any character other than an ASCII
 * letter, an ASCII digit or "$", and where a digit meets a letter or "$".
 */
#include "ui/nlp/src/numbers/number_with_unit_tokenizer.h"

#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

bool isLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

// A letter next to "$" is no boundary, so "US$5" becomes "US$" and "5".
bool NumberWithUnitTokenizer::isSplittableUnit(QChar current, QChar previous) {
    return (isLetter(current) && isAsciiDigit(previous)) || (isAsciiDigit(current) && isLetter(previous)) ||
           (isAsciiDigit(current) && previous == u'$') || (current == u'$' && isAsciiDigit(previous));
}

std::vector<Token> NumberWithUnitTokenizer::tokenize(const QString& text) const {
    std::vector<Token> tokens;
    bool open = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isWhitespace(c)) {
            if (open) {
                tokens.push_back(Token{text, start, i, std::nullopt});
                open = false;
            }
        } else if (c != u'$' && !isLetter(c) && !isAsciiDigit(c)) {
            // The open token goes out before the sign's own token, which keeps the tokens in text
            // order: "5km," gives "5", "km" and ",".
            if (open) {
                tokens.push_back(Token{text, start, i, std::nullopt});
                open = false;
            }
            tokens.push_back(Token{text, i, i + 1, std::nullopt});
        } else if (open && i > 0 && isSplittableUnit(c, text[i - 1])) {
            // open stays true, since the current character already begins the next token.
            tokens.push_back(Token{text, start, i, std::nullopt});
            start = i;
        } else if (!open) {
            start = i;
            open = true;
        }
    }
    if (open) {
        tokens.push_back(Token{text, start, text.size(), std::nullopt});
    }
    return tokens;
}

}  // namespace nlp
