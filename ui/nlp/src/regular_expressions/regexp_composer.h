#pragma once

// The recognizer's regular-expression layer. A compiled pattern (`NlpRegex`) serves two engines:
//  - the core engine (whole matches only: first, all, has-match and the edge tests of
//    `NlpRegExp`), which runs PCRE2 on the source with every repetition inside a look-behind
//    bounded, nested look-behinds included;
//  - the native engine (`RegExpComposer::getMatchesSimple` and friends, named groups), which runs
//    the source through the native package's own look-behind rewrite.
// Both are case-sensitive, not multi-line, without Unicode mode; matches are memoised per
// recognition call by the native package.

#include "ui/nlp/src/regular_expressions/nlp_match.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zyn {
class PreparedRegex;
}

namespace nlp {

class NlpRegex {
public:
    // Compiles the source for the core engine; throws zyn::NativeRegexPatternException when
    // PCRE2 refuses it. The native form is prepared at its first use.
    explicit NlpRegex(QString source);

    const QString& source() const { return source_; }

    std::optional<PlainMatch> firstMatch(const QString& text) const;
    std::vector<PlainMatch> allMatches(const QString& text) const;
    bool hasMatch(const QString& text) const { return firstMatch(text).has_value(); }

    // The pattern prepared for the native engine (throws its compile error on first use).
    const zyn::PreparedRegex& prepared() const;

    // The named groups of the native form as a match lists them: the names as written in the
    // pattern, each once, in order of first appearance (`names`), and for each native group in
    // group-number order its entry in `names` and the group number its span is read from.
    struct GroupLayout {
        struct Group {
            size_t slot = 0;
            int number = -1;
        };
        std::vector<QString> names;
        std::vector<Group> groups;
    };
    const GroupLayout& groupLayout() const;

private:
    void prepare() const;

    QString source_;
    std::shared_ptr<const zyn::PreparedRegex> core_;
    mutable std::once_flag preparedOnce_;
    mutable std::atomic<bool> preparedReady_{false};  // read first: call_once costs a call each time
    mutable std::shared_ptr<const zyn::PreparedRegex> prepared_;
    mutable GroupLayout groupLayout_;
};

using Regex = std::shared_ptr<const NlpRegex>;

// The core-engine form of a source: every unescaped "+" and "*" outside character classes inside
// any look-behind (nested ones too) becomes "{1,10}" or "{0,10}".
QString boundLookbehindsForCore(const QString& source);

namespace RegExpComposer {

// Makes every group name unique: "(?<name>" becomes "(?<name2iii<n>>" with "_" written "ii".
QString sanitizeGroups(const QString& source);
// The name as written in the pattern, from a sanitised one.
QString restoreGroupName(const QString& nativeName);
Regex sanitizeGroupsAndCompile(const QString& source);
// Compiles without renaming groups.
Regex compile(const QString& source);

std::vector<NlpMatch> getMatchesSimple(const NlpRegex& pattern, const QString& text);
std::optional<NlpMatch> firstMatch(const NlpRegex& pattern, const QString& text);
// First match, when only white space precedes it.
std::optional<NlpMatch> matchBegin(const NlpRegex& pattern, const QString& text);
// Last match, when only white space follows it.
std::optional<NlpMatch> matchEnd(const NlpRegex& pattern, const QString& text);
// First match, when only white space stands before and after it.
std::optional<NlpMatch> matchExact(const NlpRegex& pattern, const QString& text);

}  // namespace RegExpComposer

// Edge tests on the core engine.
namespace NlpRegExp {

std::optional<PlainMatch> matchBegin(const NlpRegex& pattern, const QString& text);
std::optional<PlainMatch> matchEnd(const NlpRegex& pattern, const QString& text);
std::optional<PlainMatch> matchExact(const NlpRegex& pattern, const QString& text, bool trim = false);

}  // namespace NlpRegExp

}  // namespace nlp
