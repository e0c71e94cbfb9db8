#include "ui/zyn_native_regex/native_regex.h"

#include "ui/zyn_native_regex/literal_prefilter.h"
#include "ui/zyn_native_regex/native_regex_memo.h"
#include "ui/zyn_native_regex/regex_sanitizer.h"

#include <pcre2.h>

#include <QLoggingCategory>

#include <atomic>

namespace zyn {

namespace {

Q_LOGGING_CATEGORY(lcNativeRegex, "zyn.native_regex")

// Room for 1,024 groups in the match data.
constexpr uint32_t kMatchDataPairs = 1024;
// Bounds on one search: patterns run on every keystroke, so a runaway backtrack must end as
// "no match" instead of blocking or failing the caller.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 100'000;

constexpr char kTooManyGroups[] = "The number of captured substrings is too large";

thread_local quint64 searchCount = 0;
std::atomic<quint64> compileCount{0};
thread_local PrefilterAuditScope* currentAudit = nullptr;

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// One match data block per thread, reused by every search on it: creating one per search cost
// more than most searches (the block and PCRE2's backtracking frames are allocated with it).
// A search copies the offsets out before it returns, so nothing of one search survives into the
// next.
pcre2_match_data* threadMatchData() {
    thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create(kMatchDataPairs, nullptr));
    return data.get();
}

QString pcreMessage(int code) {
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (n < 0) {
        return QStringLiteral("PCRE2 error %1").arg(code);
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n);
}

// True when nothing that matches text can follow position `from` inside the look-behind it lies in
// at parenthesis depth `depth`: only closing parentheses, quantifiers of the groups they close, and
// other alternatives of the enclosing groups stand between it and the look-behind's end.
bool endsLookbehind(const QString& pattern, qsizetype from, int depth) {
    qsizetype j = from;
    while (j < pattern.size()) {
        const QChar c = pattern[j];
        if (c == u')') {
            if (--depth == 0) {
                return true;
            }
            ++j;
            while (j < pattern.size() && (pattern[j] == u'?' || pattern[j] == u'*' || pattern[j] == u'+' ||
                                          pattern[j] == u'{')) {
                if (pattern[j] == u'{') {
                    const qsizetype close = pattern.indexOf(u'}', j);
                    j = close < 0 ? pattern.size() : close;
                }
                ++j;
            }
            continue;
        }
        if (c != u'|') {
            return false;
        }
        // Skip the other alternatives of this group up to its closing parenthesis.
        int nested = 0;
        bool inClass = false;
        for (++j; j < pattern.size(); ++j) {
            const QChar d = pattern[j];
            if (d == u'\\') {
                ++j;
            } else if (inClass) {
                inClass = d != u']';
            } else if (d == u'[') {
                inClass = true;
            } else if (d == u'(') {
                ++nested;
            } else if (d == u')' && nested-- == 0) {
                break;
            }
        }
    }
    return false;
}

// True when a look-behind that can match texts of different lengths (it holds an alternation or a
// repetition) ends a branch with a word-boundary test. PCRE2's JIT tests that boundary at the
// wrong place: "(?<=(\d|\b))t" finds "t" in "21st", "(?<=(\s|\d\d)\b)t" misses it in "x t".
// These patterns stay on the interpreter; everywhere else the two agree.
bool hasJitUnsafeLookbehind(const QString& pattern) {
    int lookbehindDepth = 0;  // parenthesis depth inside the outermost look-behind, 0 outside
    bool inClass = false;
    bool variable = false;
    bool boundary = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\') {
            if (lookbehindDepth > 0 && !inClass && i + 1 < pattern.size() &&
                (pattern[i + 1] == u'b' || pattern[i + 1] == u'B')) {
                boundary = boundary || endsLookbehind(pattern, i + 2, lookbehindDepth);
            }
            ++i;  // the escaped unit is literal
            continue;
        }
        if (inClass) {
            inClass = c != u']';
            continue;
        }
        if (c == u'[') {
            inClass = true;
            if (i + 1 < pattern.size() && pattern[i + 1] == u']') {
                ++i;  // a leading "]" is literal
            }
            continue;
        }
        if (c == u'(') {
            const bool lookbehind = i + 3 < pattern.size() && pattern[i + 1] == u'?' && pattern[i + 2] == u'<' &&
                                    (pattern[i + 3] == u'=' || pattern[i + 3] == u'!');
            if (lookbehindDepth > 0) {
                ++lookbehindDepth;
            } else if (lookbehind) {
                lookbehindDepth = 1;
                variable = false;
                boundary = false;
            }
            if (i + 1 < pattern.size() && pattern[i + 1] == u'?') {
                ++i;  // group syntax, not a quantifier
            }
            continue;
        }
        if (lookbehindDepth == 0) {
            continue;
        }
        if (c == u')') {
            if (--lookbehindDepth == 0 && variable && boundary) {
                return true;
            }
        } else if (c == u'|' || c == u'?' || c == u'*' || c == u'+' || c == u'{') {
            variable = true;
        }
    }
    return false;
}

PCRE2_SPTR units(const QString& text, qsizetype offset = 0) {
    return reinterpret_cast<PCRE2_SPTR>(text.utf16()) + offset;
}

class PcreNativeMatch final : public NativeMatch {
public:
    PcreNativeMatch(QString text, std::shared_ptr<const std::vector<std::optional<QString>>> captureNames,
                    std::shared_ptr<const std::vector<QString>> groupNames,
                    std::vector<std::optional<NativeSpan>> spans)
        : text_(std::move(text)),
          captureNames_(std::move(captureNames)),
          groupNames_(std::move(groupNames)),
          spans_(std::move(spans)) {}

    const QString& text() const override { return text_; }
    const std::vector<QString>& groupNames() const override { return *groupNames_; }
    const std::vector<std::optional<NativeSpan>>& spans() const override { return spans_; }
    std::optional<NativeSpan> span(const QString& name) const override {
        for (size_t i = 0; i < captureNames_->size(); ++i) {
            if ((*captureNames_)[i] == name) {
                return i < spans_.size() ? spans_[i] : std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    QString text_;
    std::shared_ptr<const std::vector<std::optional<QString>>> captureNames_;
    std::shared_ptr<const std::vector<QString>> groupNames_;
    std::vector<std::optional<NativeSpan>> spans_;
};

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

class PcrePreparedRegex final : public PreparedRegex {
public:
    PcrePreparedRegex(const QString& pattern, bool rewriteLookbehinds, RegexCaptures captures)
        : pattern_(pattern), patternHash_(qHash(pattern)) {
        const QString rewritten = rewriteLookbehinds ? RegexSanitizer::makeSafeLookbehinds(pattern) : pattern;
        std::unique_ptr<pcre2_compile_context, CompileContextDeleter> compileContext(
            pcre2_compile_context_create(nullptr));
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        // A QString's code units are zero-terminated.
        const uint32_t options = captures == RegexCaptures::namedOnly ? PCRE2_NO_AUTO_CAPTURE : 0;
        code_.reset(pcre2_compile(units(rewritten), PCRE2_ZERO_TERMINATED, options, &errorCode, &errorOffset,
                                  compileContext.get()));
        compileCount.fetch_add(1, std::memory_order_relaxed);
        if (!code_) {
            throw NativeRegexPatternException(pcreMessage(errorCode), static_cast<qsizetype>(errorOffset));
        }
        // Machine code where the platform has it; a pattern the JIT refuses or gets wrong runs on
        // the interpreter.
        jit_ = !hasJitUnsafeLookbehind(rewritten) && pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0;
        // Read from what PCRE2 compiled, without options, as the prefilter expects.
        prefilter_ = LiteralPrefilter::derive(rewritten);
        matchContext_.reset(pcre2_match_context_create(nullptr));
        pcre2_set_match_limit(matchContext_.get(), kMatchLimit);
        pcre2_set_depth_limit(matchContext_.get(), kDepthLimit);
        readCaptureNames();
    }

    const QString& pattern() const override { return pattern_; }
    size_t patternHash() const override { return patternHash_; }
    const std::vector<QString>& groupNames() const override { return *groupNames_; }
    int groupNumber(const QString& name) const override {
        for (size_t i = 0; i < captureNames_->size(); ++i) {
            if ((*captureNames_)[i] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    bool mayMatch(const QString& text) const override {
        if (!prefilter_.restricts()) {
            return true;
        }
        NativeRegexMemo* memo = NativeRegexMemoScope::current();
        if (memo ? prefilter_.admits(text, memo->textUnits(text)) : prefilter_.admits(text)) {
            return true;
        }
        if (PrefilterAuditScope* audit = PrefilterAuditScope::current()) {
            const bool found = run(text, 0, 0, threadMatchData()) >= 0;
            audit->note(pattern_, text, found);
        }
        return false;
    }

    std::shared_ptr<const NativeMatch> matchFirst(const QString& text) const override {
        auto spans = search(text, 0);
        if (!spans) {
            return nullptr;
        }
        return makeMatch(text, std::move(*spans));
    }

    NativeMatchList matchAll(const QString& text) const override { return scan(text, true); }

    NativeMatchList matchAllInWholeText(const QString& text) const override { return scan(text, false); }

private:
    NativeMatchList scan(const QString& text, bool restAsOwnText) const {
        NativeMatchList result;
        qsizetype offset = 0;
        while (offset < text.size()) {
            auto spans = restAsOwnText ? search(text, offset) : search(text, 0, offset);
            if (!spans) {
                break;
            }
            const NativeSpan whole = *(*spans)[0];
            result.push_back(makeMatch(text, std::move(*spans)));
            // After an empty match move on by one unit so that the same offset is never searched twice.
            offset = whole.end > offset ? whole.end : offset + 1;
        }
        return result;
    }

    void readCaptureNames() {
        uint32_t captureCount = 0;
        uint32_t nameCount = 0;
        uint32_t entrySize = 0;
        PCRE2_SPTR table = nullptr;
        pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &captureCount);
        pcre2_pattern_info(code_.get(), PCRE2_INFO_NAMECOUNT, &nameCount);
        pcre2_pattern_info(code_.get(), PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
        pcre2_pattern_info(code_.get(), PCRE2_INFO_NAMETABLE, &table);
        std::vector<std::optional<QString>> names(captureCount + 1);
        for (uint32_t i = 0; i < nameCount; ++i) {
            PCRE2_SPTR entry = table + i * entrySize;
            const uint32_t number = entry[0];
            if (number < names.size()) {
                names[number] = QString::fromUtf16(reinterpret_cast<const char16_t*>(entry + 1));
            }
        }
        std::vector<QString> groupNames;
        for (const auto& name : names) {
            if (name) {
                groupNames.push_back(*name);
            }
        }
        captureNames_ = std::make_shared<const std::vector<std::optional<QString>>>(std::move(names));
        groupNames_ = std::make_shared<const std::vector<QString>>(std::move(groupNames));
    }

    // The spans of the first match in text[offset..] searched as a text of its own, shifted back
    // to offsets of the whole text; none for no match or a search that hit its limits.
    // With a start offset the subject stays the whole text from `offset` on.
    std::optional<std::vector<std::optional<NativeSpan>>> search(const QString& text, qsizetype offset,
                                                                 qsizetype startOffset = 0) const {
        ++searchCount;
        // The first search of a call sees the whole text: one lacking what every match needs
        // has none (later searches of a call follow a match, so the text passed).
        if (offset == 0 && startOffset == 0 && !mayMatch(text)) {
            return std::nullopt;
        }
        pcre2_match_data* data = threadMatchData();
        const int rc = run(text, offset, startOffset, data);
        if (rc == PCRE2_ERROR_NOMATCH) {
            return std::nullopt;
        }
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) {
            if (!limitLogged_.exchange(true)) {
                qCWarning(lcNativeRegex) << "search limit reached, treated as no match:" << pcreMessage(rc);
            }
            return std::nullopt;
        }
        if (rc == 0) {
            throw NativeRegexException(QString::fromLatin1(kTooManyGroups));
        }
        if (rc < 0) {
            throw NativeRegexException(pcreMessage(rc));
        }
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
        std::vector<std::optional<NativeSpan>> spans(static_cast<size_t>(rc));
        for (int i = 0; i < rc; ++i) {
            if (vector[2 * i] != PCRE2_UNSET) {
                spans[i] = NativeSpan{static_cast<qsizetype>(vector[2 * i]) + offset,
                                      static_cast<qsizetype>(vector[2 * i + 1]) + offset};
            }
        }
        return spans;
    }

    int run(const QString& text, qsizetype offset, qsizetype startOffset, pcre2_match_data* data) const {
        const PCRE2_SPTR subject = units(text, offset);
        const auto length = static_cast<PCRE2_SIZE>(text.size() - offset);
        const auto start = static_cast<PCRE2_SIZE>(startOffset);
        int rc = pcre2_match(code_.get(), subject, length, start, 0, data, matchContext_.get());
        if (jit_ && rc == PCRE2_ERROR_JIT_STACKLIMIT) {
            // The machine code ran out of its stack: the interpreter has its own limits.
            rc = pcre2_match(code_.get(), subject, length, start, PCRE2_NO_JIT, data, matchContext_.get());
        }
        return rc;
    }

    std::shared_ptr<const NativeMatch> makeMatch(const QString& text, std::vector<std::optional<NativeSpan>> spans) const {
        return std::make_shared<PcreNativeMatch>(text, captureNames_, groupNames_, std::move(spans));
    }

    QString pattern_;
    size_t patternHash_;
    std::unique_ptr<pcre2_code, CodeDeleter> code_;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> matchContext_;
    bool jit_ = false;
    LiteralPrefilter prefilter_;
    std::shared_ptr<const std::vector<std::optional<QString>>> captureNames_;
    std::shared_ptr<const std::vector<QString>> groupNames_;
    mutable std::atomic<bool> limitLogged_{false};
};

}  // namespace

NativeRegexPatternException::NativeRegexPatternException(const QString& message, qsizetype offset)
    : std::runtime_error(
          QStringLiteral("NativeRegexPatternException: %1 at %2").arg(message).arg(offset).toStdString()),
      message_(message),
      offset_(offset) {}

NativeRegexException::NativeRegexException(const QString& message)
    : std::runtime_error(QStringLiteral("NativeRegexException: %1").arg(message).toStdString()), message_(message) {}

std::shared_ptr<const PreparedRegex> prepareRegex(const QString& pattern, RegexCaptures captures) {
    return std::make_shared<PcrePreparedRegex>(pattern, true, captures);
}

std::shared_ptr<const PreparedRegex> compileRegexVerbatim(const QString& pattern, RegexCaptures captures) {
    return std::make_shared<PcrePreparedRegex>(pattern, false, captures);
}

std::shared_ptr<const NativeMatch> matchFirst(const PreparedRegex& regex, const QString& text) {
    if (NativeRegexMemo* memo = NativeRegexMemoScope::current()) {
        return memo->matchFirst(regex, text);
    }
    return regex.matchFirst(text);
}

const NativeMatchList& matchAll(const PreparedRegex& regex, const QString& text, NativeMatchList& storage) {
    if (NativeRegexMemo* memo = NativeRegexMemoScope::current()) {
        return memo->matchAll(regex, text);
    }
    storage = regex.matchAll(text);
    return storage;
}

const NativeMatchList& matchAllInWholeText(const PreparedRegex& regex, const QString& text, NativeMatchList& storage) {
    if (NativeRegexMemo* memo = NativeRegexMemoScope::current()) {
        return memo->matchAllInWholeText(regex, text);
    }
    storage = regex.matchAllInWholeText(text);
    return storage;
}

NativeMatchList matchAll(const PreparedRegex& regex, const QString& text) {
    NativeMatchList storage;
    return matchAll(regex, text, storage);
}

NativeMatchList matchAllInWholeText(const PreparedRegex& regex, const QString& text) {
    NativeMatchList storage;
    return matchAllInWholeText(regex, text, storage);
}

PrefilterAuditScope::PrefilterAuditScope() : outer_(currentAudit) {
    currentAudit = this;
}

PrefilterAuditScope::~PrefilterAuditScope() {
    currentAudit = outer_;
}

PrefilterAuditScope* PrefilterAuditScope::current() {
    return currentAudit;
}

void PrefilterAuditScope::note(const QString& pattern, const QString& text, bool found) {
    ++ruledOut_;
    if (found) {
        misses_.push_back({pattern, text});
    }
}

quint64 nativeSearchCount() {
    return searchCount;
}

quint64 compiledRegexCount() {
    return compileCount.load(std::memory_order_relaxed);
}

}  // namespace zyn
