#pragma once

#include "ui/nlp/src/core/extract_result.h"
#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <QString>

#include <optional>
#include <vector>

namespace nlp {

// A candidate span of one text; `end` is exclusive.
struct Token {
    QString source;
    qsizetype start = 0;
    qsizetype end = 0;
    std::optional<Metadata> metadata;

    qsizetype length() const { return end < start ? 0 : end - start; }
    QString text() const { return source.mid(start, length()); }
    // Without leading white space (and without white space after the last line break).
    Token trimmed() const;
    QString toString() const;

    // One token per core match of the pattern, left to right.
    static std::vector<Token> getTokenFromRegex(const NlpRegex& pattern, const QString& text);
    // Keeps, for each stretch, the token that starts first and is longest, and turns the
    // survivors into results of `type`.
    static ExtractResults mergeAllTokens(std::vector<Token> tokens, const QString& text, const QString& type);
};

// Appends the tokens of `from` to `to`.
inline void appendTokens(std::vector<Token>& to, const std::vector<Token>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace nlp
