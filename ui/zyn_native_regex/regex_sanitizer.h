#pragma once

#include <QString>

namespace zyn {

// Bounds the repetitions inside look-behinds so that PCRE2 accepts them: within every "(?<=" or
// "(?<!" up to its closing parenthesis an unescaped "+" becomes "{1,10}" and an unescaped "*"
// becomes "{0,10}". A look-behind nested inside another one throws std::out_of_range.
class RegexSanitizer {
public:
    static QString makeSafeLookbehinds(const QString& pattern);
};

}  // namespace zyn
