#pragma once

// Regular expressions run by PCRE2 (16-bit code units) instead of Qt's engine.
//
// Offsets are UTF-16 code-unit offsets into the searched text: start inclusive, end exclusive.
// Patterns are compiled case-sensitively, without Unicode mode; \b \d \s \w are ASCII.

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zyn {

// Option names of the package. No preparation takes options; callers only name them.
enum class NativeRegexOption { caseInsensitive, unicodeCase };

struct NativeSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const NativeSpan&) const = default;
};

// PCRE2 refused a pattern. what(): "NativeRegexPatternException: <message> at <offset>".
class NativeRegexPatternException : public std::runtime_error {
public:
    NativeRegexPatternException(const QString& message, qsizetype offset);
    const QString& message() const { return message_; }
    qsizetype offset() const { return offset_; }

private:
    QString message_;
    qsizetype offset_;
};

// A search failed for another reason than "no match". what(): "NativeRegexException: <message>".
class NativeRegexException : public std::runtime_error {
public:
    explicit NativeRegexException(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One match of a prepared pattern.
class NativeMatch {
public:
    virtual ~NativeMatch() = default;
    // The text that was searched (the whole text, also for matches found by matchAll).
    virtual const QString& text() const = 0;
    // The names of the named groups, in group-number order.
    virtual const std::vector<QString>& groupNames() const = 0;
    // One entry per group from 0 to the highest group that took part; none for a group that did
    // not take part. Span 0 is the whole match.
    virtual const std::vector<std::optional<NativeSpan>>& spans() const = 0;
    // The span of the lowest-numbered group with that name; none when there is no such group,
    // it did not take part, or it lies beyond the groups of this match.
    virtual std::optional<NativeSpan> span(const QString& name) const = 0;
};

using NativeMatchList = std::vector<std::shared_ptr<const NativeMatch>>;

// Always owned by a shared_ptr (prepareRegex, compileRegexVerbatim): the memo keeps the patterns
// it holds results of alive for its lifetime.
class PreparedRegex : public std::enable_shared_from_this<PreparedRegex> {
public:
    virtual ~PreparedRegex() = default;
    // The pattern as given, before the look-behind rewrite (the memo key).
    virtual const QString& pattern() const = 0;
    // qHash of pattern(), computed once.
    virtual size_t patternHash() const = 0;
    // The names of the named groups in group-number order (as each match's groupNames()), and the
    // number of the lowest-numbered group with a name (the group NativeMatch::span(name) reads),
    // or -1 when there is none.
    virtual const std::vector<QString>& groupNames() const = 0;
    virtual int groupNumber(const QString& name) const = 0;
    // False only when no match can lie in `text`: it lacks what every match of the pattern must
    // contain. Searches ask this first; callers may too, to skip a search altogether.
    virtual bool mayMatch(const QString& text) const = 0;
    // Searches without the memo.
    virtual std::shared_ptr<const NativeMatch> matchFirst(const QString& text) const = 0;
    virtual NativeMatchList matchAll(const QString& text) const = 0;
    // All matches, each search starting where the previous match ended but seeing the whole
    // text (anchors and look-behinds look before the start offset). An empty match moves the
    // next search on by one code unit.
    virtual NativeMatchList matchAllInWholeText(const QString& text) const = 0;
};

// Which groups of a pattern capture. With namedOnly, unnamed groups only group (as "(?:"), so a
// match's spans are the whole match and the named groups, numbered among themselves; what
// matches is the same. Patterns with many unnamed groups search much faster that way, since the
// engine carries every capture through each backtracking step.
enum class RegexCaptures { all, namedOnly };

// Compiles `pattern` after makeSafeLookbehinds. Throws NativeRegexPatternException, or
// std::out_of_range for a look-behind nested in another one.
std::shared_ptr<const PreparedRegex> prepareRegex(const QString& pattern, RegexCaptures captures = RegexCaptures::all);

// Compiles `pattern` exactly as given (no look-behind rewrite), for callers that bound their
// look-behinds themselves. Throws NativeRegexPatternException.
std::shared_ptr<const PreparedRegex> compileRegexVerbatim(const QString& pattern,
                                                          RegexCaptures captures = RegexCaptures::all);

// Memoised searches: inside a NativeRegexMemoScope each (compiled pattern, text) is searched at
// most once per kind; outside any scope every call searches.
std::shared_ptr<const NativeMatch> matchFirst(const PreparedRegex& regex, const QString& text);
NativeMatchList matchAll(const PreparedRegex& regex, const QString& text);
NativeMatchList matchAllInWholeText(const PreparedRegex& regex, const QString& text);
// The same without copying a memoised list: the memo's own list (valid while its scope lasts),
// or outside any scope the list searched into `storage`.
const NativeMatchList& matchAll(const PreparedRegex& regex, const QString& text, NativeMatchList& storage);
const NativeMatchList& matchAllInWholeText(const PreparedRegex& regex, const QString& text, NativeMatchList& storage);

// While one is active on the thread, each text that PreparedRegex::mayMatch rules out is
// searched all the same, and each one that does hold a match is noted: tests hold the
// prefilter to the engine over real workloads.
class PrefilterAuditScope {
public:
    struct Miss {
        QString pattern;
        QString text;
    };
    PrefilterAuditScope();
    ~PrefilterAuditScope();
    PrefilterAuditScope(const PrefilterAuditScope&) = delete;
    PrefilterAuditScope& operator=(const PrefilterAuditScope&) = delete;

    // The innermost active audit of this thread, or null.
    static PrefilterAuditScope* current();
    // Searches the prefilter answered, and those of them that the engine matched.
    quint64 ruledOut() const { return ruledOut_; }
    const std::vector<Miss>& misses() const { return misses_; }
    void note(const QString& pattern, const QString& text, bool found);

private:
    PrefilterAuditScope* outer_;
    quint64 ruledOut_ = 0;
    std::vector<Miss> misses_;
};

// How many patterns this process has compiled, on every thread (diagnostics and tests of
// compiling ahead).
quint64 compiledRegexCount();

// How many native searches this thread has run (searches the prefilter answers included) (diagnostics and tests of the memo).
quint64 nativeSearchCount();

}  // namespace zyn
