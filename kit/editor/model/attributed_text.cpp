/*
 * Holds a text together with its attribution spans and its placeholders, and keeps the three in
 * step through edits. Insertion, removal and copying return a new value and leave the original
 * alone, while adding and removing attributions change the object itself. Span ends are inclusive,
 * but removeRegion and copyText take an exclusive end, so a 1 is added or subtracted where the two
 * meet. Spans that may merge are joined when they touch, and the list is sorted again after
 * additions and merges; runs, hasAttributionThroughout and the comparison build on that form.
 */
#include "kit/editor/model/attributed_text.h"

#include "kit/async/exception.h"

#include <algorithm>
#include <set>

namespace kit::editor {

namespace {

// Both ends are inclusive: 2..4 and 4..6 overlap, 2..4 and 5..6 do not.
bool overlaps(const AttributionSpan& s, int start, int end) { return s.start <= end && s.end >= start; }

// Also true for direct neighbours: 2..4 and 5..6 leave no character between them, so they can
// become one span.
bool touchesOrOverlaps(const AttributionSpan& s, int start, int end) {
    return s.start <= end + 1 && s.end + 1 >= start;
}

// Spans over the same range keep the order they had, because the sort is stable.
void sortSpans(std::vector<AttributionSpan>& spans) {
    std::stable_sort(spans.begin(), spans.end(), [](const AttributionSpan& a, const AttributionSpan& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.end < b.end;
    });
}

}  // namespace

AttributedText::AttributedText(QString text, std::vector<AttributionSpan> spans, QMap<int, PlaceholderPtr> placeholders)
    : text_(std::move(text)) {
    for (auto it = placeholders.begin(); it != placeholders.end(); ++it) {
        // The bounds are checked before the character is read, so a bad key ends in the error and
        // not in an access outside the text.
        if (it.key() < 0 || it.key() >= text_.size() || text_[it.key()] != kPlaceholderCharacter)
            throw ArgumentError(QString::number(it.key()), QStringLiteral("placeholders"),
                                QStringLiteral("A placeholder must sit on a U+FFFC of the text"));
        placeholders_.insert(it.key(), it.value());
    }
    // Going through addAttribution applies the range check, merging and sorting to the caller's
    // spans. text_ must be set by then, as the check reads its length.
    for (const auto& span : spans) addAttribution(span.attribution, span.start, span.end);
}

// The end is inclusive and must be a real character, so every range on an empty text throws.
void AttributedText::checkRange(int start, int end, const char* name) const {
    if (start < 0 || end < start || end >= text_.size())
        throw ArgumentError(QStringLiteral("%1..%2").arg(start).arg(end), QString::fromLatin1(name),
                            QStringLiteral("Range outside the text of length %1").arg(text_.size()));
}

void AttributedText::cut(std::size_t index, int start, int end) {
    const AttributionSpan span = spans_[index];
    spans_.erase(spans_.begin() + std::ptrdiff_t(index));
    if (span.end > end) spans_.insert(spans_.begin() + std::ptrdiff_t(index), {span.attribution, end + 1, span.end});
    if (span.start < start) spans_.insert(spans_.begin() + std::ptrdiff_t(index), {span.attribution, span.start, start - 1});
}

// The new attribution wins over its range. Spans with the same id that cannot merge with it are
// cut away there, and those that can are absorbed into one larger span.
void AttributedText::addAttribution(const AttributionPtr& attribution, int start, int end) {
    if (!attribution) throw ArgumentError(std::nullopt, QStringLiteral("attribution"), QStringLiteral("Must not be null"));
    checkRange(start, end, "range");
    const QString id = attribution->id();
    // Going downwards matters: cut replaces entry i with up to two pieces at i and i + 1, which
    // leaves the indexes still to visit unchanged.
    for (std::size_t i = spans_.size(); i-- > 0;) {
        const auto& s = spans_[i];
        if (overlaps(s, start, end) && s.attribution->id() == id && !attribution->canMergeWith(*s.attribution))
            cut(i, start, end);
    }
    int newStart = start;
    int newEnd = end;
    // Adding 3..4 between mergeable spans 0..2 and 5..7 touches both, removes them and stores
    // 0..7. The test uses the range as given, not the grown one.
    for (std::size_t i = spans_.size(); i-- > 0;) {
        const auto& s = spans_[i];
        if (touchesOrOverlaps(s, start, end) && attribution->canMergeWith(*s.attribution)) {
            newStart = std::min(newStart, s.start);
            newEnd = std::max(newEnd, s.end);
            spans_.erase(spans_.begin() + std::ptrdiff_t(i));
        }
    }
    spans_.push_back({attribution, newStart, newEnd});
    sortSpans(spans_);
}

void AttributedText::removeAttribution(const Attribution& attribution, int start, int end) {
    // An empty text has nothing to remove, and without this return the range check would throw for
    // it.
    if (text_.isEmpty()) return;
    checkRange(start, end, "range");
    // Only the given part is cut, so a span reaching past it survives in pieces. The loop runs
    // downwards because cut can make the list longer.
    for (std::size_t i = spans_.size(); i-- > 0;)
        if (overlaps(spans_[i], start, end) && spans_[i].attribution->equals(attribution)) cut(i, start, end);
}

void AttributedText::removeAllAttributions(const Attribution& attribution) {
    std::erase_if(spans_, [&](const AttributionSpan& s) { return s.attribution->equals(attribution); });
}

bool AttributedText::hasAttributionAt(int offset, const Attribution& attribution) const {
    return std::any_of(spans_.begin(), spans_.end(), [&](const AttributionSpan& s) {
        return s.start <= offset && offset <= s.end && s.attribution->equals(attribution);
    });
}

bool AttributedText::hasAttributionThroughout(const Attribution& attribution, int start, int end) const {
    // Spans of one attribution never touch, so one span must hold the whole range.
    return std::any_of(spans_.begin(), spans_.end(), [&](const AttributionSpan& s) {
        return s.start <= start && end <= s.end && s.attribution->equals(attribution);
    });
}

AttributionSet AttributedText::attributionsAt(int offset) const {
    AttributionSet out;
    for (const auto& s : spans_)
        if (s.start <= offset && offset <= s.end) out.insert(s.attribution);
    return out;
}

std::vector<AttributionSpan> AttributedText::spansOverlapping(int start, int end) const {
    std::vector<AttributionSpan> out;
    for (const auto& s : spans_)
        if (overlaps(s, start, end)) out.push_back(s);
    return out;
}

// Splits the text into consecutive stretches with one attribution set each, stretches with no
// attribution included. For length 6 and a span 2..3 the bounds are 0, 2, 4, 6 and the runs 0..1,
// 2..3 and 4..5.
std::vector<AttributionRun> AttributedText::runs() const {
    std::vector<AttributionRun> out;
    if (text_.isEmpty()) return out;
    std::set<int> bounds{0, int(text_.size())};
    for (const auto& s : spans_) {
        bounds.insert(s.start);
        // Spans end inclusively, so the next stretch starts one past the end.
        bounds.insert(s.end + 1);
    }
    int previous = -1;
    for (int bound : bounds) {
        if (previous >= 0) {
            // No span starts or ends between two neighbouring bounds, so the set at the first
            // offset holds for the whole stretch.
            AttributionSet set = attributionsAt(previous);
            // Stretches with equal sets are joined, so a bound that changes nothing does not split
            // a run.
            if (!out.empty() && out.back().attributions == set)
                out.back().end = bound - 1;
            else
                out.push_back({previous, bound - 1, std::move(set)});
        }
        previous = bound;
    }
    return out;
}

AttributedText AttributedText::insertString(int offset, const QString& text, const AttributionSet& applied) const {
    // An offset equal to the length is allowed and appends.
    if (offset < 0 || offset > text_.size())
        throw ArgumentError(QString::number(offset), QStringLiteral("offset"),
                            QStringLiteral("Offset outside the text of length %1").arg(text_.size()));
    AttributedText out;
    const int n = int(text.size());
    out.text_ = text_;
    out.text_.insert(offset, text);
    // A placeholder at the offset moves too, since its character is pushed behind the new text.
    for (auto it = placeholders_.begin(); it != placeholders_.end(); ++it)
        out.placeholders_.insert(it.key() >= offset ? it.key() + n : it.key(), it.value());
    out.spans_.reserve(spans_.size());
    for (auto s : spans_) {
        // Text put in front of a span moves it, and text put inside makes it grow. Inserting 3
        // characters into a text with span 2..4 gives 5..7 at offset 2 and 2..7 at offset 3 or 4;
        // at offset 5 the span stays as it is.
        if (s.start >= offset) {
            s.start += n;
            s.end += n;
        } else if (offset <= s.end) {
            s.end += n;
        }
        out.spans_.push_back(std::move(s));
    }
    // With no text the range would end before it starts and addAttribution would throw, so the
    // applied set is then ignored.
    if (n > 0)
        for (const auto& a : applied) out.addAttribution(a, offset, offset + n - 1);
    return out;
}

// The plain text goes in first, which makes room and checks the offset. The other text's spans are
// then added one by one, shifted by the offset, so they merge with what surrounds them.
AttributedText AttributedText::insert(int offset, const AttributedText& other) const {
    AttributedText out = insertString(offset, other.text_);
    for (const auto& s : other.spans_) out.addAttribution(s.attribution, s.start + offset, s.end + offset);
    for (auto it = other.placeholders_.begin(); it != other.placeholders_.end(); ++it)
        out.placeholders_.insert(it.key() + offset, it.value());
    return out;
}

AttributedText AttributedText::insertPlaceholder(int offset, PlaceholderPtr placeholder) const {
    AttributedText out = insertString(offset, QString(kPlaceholderCharacter));
    // insertString has already moved a placeholder that sat at this offset, so the key is free and
    // points at the new U+FFFC.
    out.placeholders_.insert(offset, std::move(placeholder));
    return out;
}

// Removes start up to but not including end. Placeholders inside go with their characters, and
// later ones move back by the removed length.
AttributedText AttributedText::removeRegion(int start, int end) const {
    if (start < 0 || end < start || end > text_.size())
        throw ArgumentError(QStringLiteral("%1..%2").arg(start).arg(end), QStringLiteral("range"),
                            QStringLiteral("Range outside the text of length %1").arg(text_.size()));
    if (start == end) return *this;
    const int n = end - start;
    AttributedText out;
    out.text_ = text_;
    out.text_.remove(start, n);
    for (auto it = placeholders_.begin(); it != placeholders_.end(); ++it) {
        if (it.key() < start)
            out.placeholders_.insert(it.key(), it.value());
        else if (it.key() >= end)
            out.placeholders_.insert(it.key() - n, it.value());
    }
    for (auto s : spans_) {
        // An end inside the removed region moves to its edge. Removing 3..6 turns 1..4 into 1..2
        // and 4..8 into 3..5, while 3..5 becomes 3..2, which is empty and is dropped below.
        const int newStart = s.start < start ? s.start : (s.start >= end ? s.start - n : start);
        const int newEnd = s.end < start ? s.end : (s.end >= end ? s.end - n : start - 1);
        if (newEnd < newStart) continue;
        s.start = newStart;
        s.end = newEnd;
        out.spans_.push_back(std::move(s));
    }
    // Removing the gap can bring spans together: 0..1 and 4..5 become 0..1 and 2..3 when 2..4 is
    // removed, and must be joined to 0..3 if they can merge.
    out.mergeTouching();
    return out;
}

// The search starts again after each merge, because the grown span may now touch one already
// passed and the erase has shifted the indexes. Each merge removes a span, so the loop ends.
void AttributedText::mergeTouching() {
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < spans_.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < spans_.size() && !merged; ++j) {
                auto& a = spans_[i];
                const auto& b = spans_[j];
                if (touchesOrOverlaps(b, a.start, a.end) && a.attribution->canMergeWith(*b.attribution)) {
                    a.start = std::min(a.start, b.start);
                    a.end = std::max(a.end, b.end);
                    spans_.erase(spans_.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
            }
    }
    sortSpans(spans_);
}

AttributedText AttributedText::copyText(int start, int end) const {
    if (start < 0 || end < start || end > text_.size())
        throw ArgumentError(QStringLiteral("%1..%2").arg(start).arg(end), QStringLiteral("range"),
                            QStringLiteral("Range outside the text of length %1").arg(text_.size()));
    AttributedText out;
    out.text_ = text_.mid(start, end - start);
    // The map is ordered by offset, so the loop can begin at the first key in range and stop at
    // `end`.
    for (auto it = placeholders_.lowerBound(start); it != placeholders_.end() && it.key() < end; ++it)
        out.placeholders_.insert(it.key() - start, it.value());
    for (const auto& s : spans_) {
        // Each span is clipped to the copied part and rebased to 0: copying 2..5 from a text with
        // span 1..3 keeps 2..3, stored as 0..1. An empty copy keeps no spans, since b is then
        // below a. All spans shift equally, so none newly touch and no merge is needed.
        const int a = std::max(s.start, start);
        const int b = std::min(s.end, end - 1);
        if (a <= b) out.spans_.push_back({s.attribution, a - start, b - start});
    }
    return out;
}

QString AttributedText::describe() const {
    return QStringLiteral("AttributedText(length: %1, spans: %2, placeholders: %3)")
        .arg(text_.size())
        .arg(spans_.size())
        .arg(placeholders_.size());
}

bool operator==(const AttributedText& a, const AttributedText& b) {
    if (a.text_ != b.text_ || a.spans_.size() != b.spans_.size() || a.placeholders_.size() != b.placeholders_.size())
        return false;
    for (auto it = a.placeholders_.begin(); it != a.placeholders_.end(); ++it) {
        // A missing key yields a null pointer, which counts as a difference. Otherwise the same
        // object or an equal one will do.
        const auto other = b.placeholders_.value(it.key());
        if (!other || !(it.value() == other || it.value()->equals(*other))) return false;
    }
    // Both are normalised, so each span of `a` must have an equal span over the same range.
    for (const auto& s : a.spans_) {
        // The spans are searched for instead of compared by index, because spans over the same
        // range may stand in a different order in the two texts.
        const bool found = std::any_of(b.spans_.begin(), b.spans_.end(), [&](const AttributionSpan& t) {
            return t.start == s.start && t.end == s.end && t.attribution->equals(*s.attribution);
        });
        if (!found) return false;
    }
    return true;
}

}  // namespace kit::editor
