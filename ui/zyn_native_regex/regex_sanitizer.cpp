/*
 * Rewrites a pattern in one left-to-right scan, copying text outside look-behinds unchanged and
 * bounding the repetitions inside them. The end of the text already written marks both where the
 * next copy starts and whether an opening lies inside a body already handled.
 */
#include "ui/zyn_native_regex/regex_sanitizer.h"

#include <stdexcept>

namespace zyn {

namespace {

constexpr qsizetype kOpeningLength = 4;  // "(?<=" or "(?<!"

bool isLookbehindOpening(const QString& pattern, qsizetype i) {
    return i + kOpeningLength <= pattern.size() && pattern[i] == u'(' && pattern[i + 1] == u'?' &&
           pattern[i + 2] == u'<' && (pattern[i + 3] == u'=' || pattern[i + 3] == u'!');
}

// The closing parenthesis of the group opened at `open`, by plain depth counting (escapes and
// classes are not considered); the pattern's length when it never closes.
qsizetype closingOf(const QString& pattern, qsizetype open) {
    int depth = 1;
    qsizetype i = open + 1;
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == u'(') {
            ++depth;
        } else if (pattern[i] == u')') {
            if (--depth == 0) {
                return i;
            }
        }
    }
    // Equals the pattern's length here, so an unclosed body runs to the end: "x(?<=a+" becomes
    // "x(?<=a{1,10}".
    return i;
}

void appendBoundedBody(QString& out, QStringView body) {
    bool escaped = false;
    for (QChar c : body) {
        if (c == u'\\') {
            // Toggles, because a backslash may itself be escaped: in "\\+" the second one clears
            // the flag and the plus is bounded, while in "\+" the plus stays literal.
            escaped = !escaped;
            out += c;
        } else if (c == u'+' && !escaped) {
            out += u"{1,10}";
        } else if (c == u'*' && !escaped) {
            out += u"{0,10}";
        } else {
            out += c;
            escaped = false;
        }
    }
}

}  // namespace

QString RegexSanitizer::makeSafeLookbehinds(const QString& pattern) {
    QString out;
    qsizetype copied = 0;  // end of the text already written
    bool any = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (!isLookbehindOpening(pattern, i)) {
            continue;
        }
        any = true;
        const qsizetype bodyStart = i + kOpeningLength;
        // In "(?<=a(?<!b)c)d" the outer body is written up to 12, and the inner one would start at
        // 9.
        if (bodyStart < copied) {
            throw std::out_of_range("look-behind nested inside another look-behind");
        }
        const qsizetype close = closingOf(pattern, i);
        out += QStringView(pattern).mid(copied, bodyStart - copied);
        appendBoundedBody(out, QStringView(pattern).mid(bodyStart, close - bodyStart));
        // The closing parenthesis itself is left for the next copy.
        copied = close;
    }
    if (!any) {
        return pattern;
    }
    out += QStringView(pattern).mid(copied);
    return out;
}

}  // namespace zyn
