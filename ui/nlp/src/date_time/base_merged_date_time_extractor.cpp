/*
 * Gathers spans from the sub-extractors one after another into a shared list, in which a later
 * span replaces earlier ones only if it covers them and is longer. The list then gains further
 * times found behind existing ones, loses spans with unspecific wording and is widened over
 * modifier words. The order of these steps matters: the search for endings reads the times already
 * collected, and widening can create new overlaps that are left to the last merge. All offsets
 * refer to the same unchanged text.
 */
#include "ui/nlp/src/date_time/base_merged_date_time_extractor.h"

#include "ui/nlp/src/core/nlp_log.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/token.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <algorithm>

namespace nlp {

namespace {

// Keeps the metadata already present and starts from a default record when there is none.
Metadata withMod(const std::optional<Metadata>& metadata) {
    Metadata m = metadata.value_or(Metadata{});
    m.hasMod = true;
    return m;
}

// The start of the token when its first match ends the text.
std::optional<qsizetype> hasTokenIndex(const QString& text, const NlpRegex& token) {
    // Only the first match is tested, so an earlier occurrence can hide one at the end: for a
    // plain pattern "x", the text "x a x" gives nothing, because the first match ends at 1 and not
    // at 5.
    auto m = token.firstMatch(text);
    if (m && m->end == text.size()) {
        return m->start;
    }
    return std::nullopt;
}

}  // namespace

// True when the pattern finds nothing in the text, which lets extractDateTime return an empty list
// without running a sub-extractor.
bool BaseMergedDateTimeExtractor::IsFailFastCase(const QString& text) {
    return !datePattern<u"FailFastRegex">().hasMatch(text);
}

ExtractResults BaseMergedDateTimeExtractor::extractDateTime(const QString& text, const QDateTime& reference) const {
    ExtractResults results;
    if (options_.match(DateTimeOptions::FailFast) && IsFailFastCase(text)) {
        return results;
    }
    // The order settles ties: AddTo keeps the span already in the list when a new one has the same
    // bounds, so a date wins over a holiday with an identical span.
    const std::pair<const char*, const DateTimeExtractor*> extractors[] = {
        {"dateExtractor", extractors_.dateExtractor},
        {"timeExtractor", extractors_.timeExtractor},
        {"datePeriodExtractor", extractors_.datePeriodExtractor},
        {"durationExtractor", extractors_.durationExtractor},
        {"timePeriodExtractor", extractors_.timePeriodExtractor},
        {"dateTimePeriodExtractor", extractors_.dateTimePeriodExtractor},
        {"dateTimeExtractor", extractors_.dateTimeExtractor},
        {"setExtractor", extractors_.setExtractor},
        {"holidayExtractor", extractors_.holidayExtractor},
    };
    for (const auto& entry : extractors) {
        const char* const name = entry.first;
        const DateTimeExtractor* const extractor = entry.second;
        if (extractor) {
            const ExtractResults found = extractor->extractDateTime(text, reference);
            logFine("BaseMergedDateTimeExtractor",
                    [&] { return QStringLiteral("%1 extracted %2 results").arg(QLatin1String(name)).arg(found.size()); });
            AddTo(results, found);
        }
    }
    // Has to follow the loop, because it searches behind the times gathered there. Its own finds
    // pass through the same overlap rules.
    AddTo(results, NumberEndingRegexMatch(text, results));
    // Runs before AddMod, so the pattern is tested on the extracted words alone and not on text
    // widened by a modifier.
    std::erase_if(results, [](const ExtractResult& r) { return datePattern<u"UnspecificDatePeriodRegex">().hasMatch(r.text); });
    AddMod(results, text);
    if (options_.match(DateTimeOptions::CalendarMode)) {
        ExtractResults kept;
        for (auto it = results.rbegin(); it != results.rend(); ++it) {
            if (!datePattern<u"TermFilterOneOnOne">().hasMatch(it->text) && !datePattern<u"TermFilterBareUnit">().hasMatch(it->text)) {
                kept.push_back(*it);
            }
        }
        results = std::move(kept);
    }
    // The calendar filter leaves the list back to front and AddMod may have moved starts to the
    // left, so the order is restored here.
    sortByStart(results);
    return MergeAllResults(results);
}

void BaseMergedDateTimeExtractor::AddTo(ExtractResults& destination, const ExtractResults& source) const {
    for (const ExtractResult& r : source) {
        if (options_.match(DateTimeOptions::SkipFromToMerge) && datePattern<u"FromToRegex">().hasMatch(r.text)) {
            continue;
        }
        if (options_.match(DateTimeOptions::TasksMode)) {
            // The year has to span the whole result; a year inside a longer result does not drop
            // it.
            auto year = datePattern<u"YearRegex">().firstMatch(r.text);
            if (year && year->start == 0 && year->end == r.text.size()) {
                continue;
            }
        }
        bool found = false;
        std::vector<size_t> covered;
        for (size_t i = 0; i < destination.size(); ++i) {
            const ExtractResult& d = destination[i];
            // Ends are exclusive, so spans that only touch do not overlap: [0,5) and [5,9) can
            // both stay.
            if (d.start >= r.end() || r.start >= d.end()) {
                continue;
            }
            found = true;
            // The new span must cover the old one and reach further on at least one side. Against
            // [3,8), a new [3,12) qualifies, while [3,8) and [5,12) do not.
            const bool larger = (r.start < d.start && r.end() >= d.end()) || (r.start <= d.start && r.end() > d.end());
            // The search stops at the first overlap that is not covered. If nothing was covered
            // before it, the new span is dropped.
            if (!larger) {
                break;
            }
            covered.push_back(i);
        }
        if (!found) {
            destination.push_back(r);
        } else if (!covered.empty()) {
            ExtractResults rebuilt;
            for (size_t i = 0; i < destination.size(); ++i) {
                if (std::find(covered.begin(), covered.end(), i) == covered.end()) {
                    rebuilt.push_back(destination[i]);
                }
            }
            // Everything in front of the first covered span survives, so its index still marks the
            // same place in the shortened list.
            const size_t at = std::min(covered.front(), rebuilt.size());
            rebuilt.insert(rebuilt.begin() + static_cast<qsizetype>(at), r);
            destination = std::move(rebuilt);
        }
        sortByStart(destination);
    }
}

// Looks behind each time or datetime for a number that the ending pattern accepts as another time,
// and returns those numbers as results of type time.
ExtractResults BaseMergedDateTimeExtractor::NumberEndingRegexMatch(const QString& text,
                                                                  const ExtractResults& results) const {
    std::vector<Token> tokens;
    for (const ExtractResult& r : results) {
        if (r.type != u"time" && r.type != u"datetime") {
            continue;
        }
        const QString after = text.mid(r.end());
        auto m = RegExpComposer::firstMatch(datePattern<u"NumberEndingRegex">(), after);
        if (!m) {
            continue;
        }
        const NlpMatchGroup newTime = m->getGroup(u"newTime"_qs);
        // The captured text must also contain an integer for the number extractor, or the ending
        // is ignored.
        if (IntegerExtractor::getInstance().extract(newTime.value).empty()) {
            continue;
        }
        // The group index counts from the end of the result, so that end is added back: a result
        // ending at 12 with a group of length 1 at index 4 gives [16,17).
        tokens.push_back(Token{text, r.end() + newTime.index, r.end() + newTime.index + newTime.length, std::nullopt});
    }
    return Token::mergeAllTokens(std::move(tokens), text, u"time"_qs);
}

// Widens each result in place, first to the left and then, for some types, to the right. The
// around pattern is tried on its own, and after it the before, after, since and equal patterns
// until one merges, so a result can take in two modifiers on its left.
void BaseMergedDateTimeExtractor::AddMod(ExtractResults& results, const QString& text) const {
    for (size_t i = 0; i < results.size(); ++i) {
        ExtractResult& r = results[i];
        TryMergeModifierToken(r, datePattern<u"AroundRegex">(), text);
        if (!TryMergeModifierToken(r, datePattern<u"BeforeRegex">(), text, true) &&
            !TryMergeModifierToken(r, datePattern<u"AfterRegex">(), text) &&
            !TryMergeModifierToken(r, datePattern<u"SinceRegex">(), text, true)) {
            TryMergeModifierToken(r, datePattern<u"EqualRegex">(), text);
        }
        if (r.type != u"daterange" && r.type != u"date" && r.type != u"time") {
            continue;
        }
        const QString after = text.mid(r.end());
        if (after.size() < 2) {
            continue;
        }
        const QString lead = trimmedStart(after);
        auto m = datePattern<u"SuffixAfterRegex">().firstMatch(lead);
        // Only blanks may stand between the result and the modifier, and a match that is just a
        // full stop does not count.
        if (!m || !isBlank(QStringView(lead).left(m->start)) || m->value == u".") {
            continue;
        }
        const QString afterTrimmed = trimmed(after);
        // With more text behind the modifier, the modifier is left alone if the next result
        // follows it directly, so a word between two results is not taken by the left one.
        if (m->length() != afterTrimmed.size()) {
            const QString rest = trimmed(QStringView(afterTrimmed).mid(m->length()));
            auto next = std::find_if(results.begin(), results.end(),
                                     [&](const ExtractResult& o) { return o.start > r.start; });
            if (next != results.end() && rest.startsWith(next->text)) {
                continue;
            }
        }
        // Adds both the gap and the modifier: a result of length 6, one blank and a match of 5
        // letters give 6 + 1 + 5 = 12.
        r.length = r.length + after.indexOf(m->value) + m->length();
        r.text = text.mid(r.start, r.length);
        r.metadata = withMod(r.metadata);
    }
}

// Extends the result to the left if the pattern's first match ends exactly where the text before
// the result ends, trailing blanks aside. The return value tells AddMod whether to go on to its
// next pattern.
bool BaseMergedDateTimeExtractor::TryMergeModifierToken(ExtractResult& r, const NlpRegex& token, const QString& text,
                                                        bool potentialAmbiguity) const {
    const QString before = text.left(r.start);
    auto index = hasTokenIndex(trimmedEnd(before), token);
    if (!index) {
        return false;
    }
    // An ambiguous prefix may be part of a from-to range, so a range that overlaps the result, at
    // its bounds before widening, blocks the merge.
    if (potentialAmbiguity && datePattern<u"AmbiguousRangeModifierPrefix">().hasMatch(before.mid(*index))) {
        for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"FromToRegex">(), text)) {
            const bool overlaps = !(m.end() <= r.start || m.index >= r.end());
            if (overlaps) {
                return false;  // the group "ambiguous" is never present, so any overlap counts
            }
        }
    }
    // Measured on the untrimmed text so that the blanks are included: in "before monday", a match
    // at 0 and a result at 7 give 7. The end stays fixed, as start falls by what length gains.
    const qsizetype modLength = before.size() - *index;
    const qsizetype end = r.end();
    r.start -= modLength;
    r.length += modLength;
    r.text = text.mid(r.start, end - r.start);
    r.metadata = withMod(r.metadata);
    return true;
}

ExtractResults BaseMergedDateTimeExtractor::MergeAllResults(const ExtractResults& results) {
    ExtractResults copy = results;
    sortByStart(copy);
    // The longest spans come first, and the stable sort keeps equal lengths in text order. The
    // output follows this order, not the position in the text.
    std::stable_sort(copy.begin(), copy.end(),
                     [](const ExtractResult& a, const ExtractResult& b) { return a.length > b.length; });
    ExtractResults output;
    for (const ExtractResult& x : copy) {
        bool add = true;
        const size_t count = output.size();
        for (size_t i = 0; i < count && add; ++i) {
            ExtractResult& y = output[i];
            if (x.start >= y.start && x.end() <= y.end()) {
                add = false;
            }
            // A span that starts inside a kept one is dropped even if it runs past its end, as
            // [5,9) is against [0,7).
            if (y.start < x.start && x.start < y.end()) {
                add = false;
            }
            // No kept span is shorter than x, so this holds only for equal bounds, where the later
            // duplicate takes over the slot.
            if (x.start <= y.start && x.end() >= y.end()) {
                y = x;
                add = false;
            }
        }
        if (add) {
            output.push_back(x);
        }
    }
    return output;
}

}  // namespace nlp
