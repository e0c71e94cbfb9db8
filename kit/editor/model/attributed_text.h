#pragma once

#include "kit/editor/model/attribution_set.h"
#include "kit/editor/model/text_range.h"

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

namespace kit::editor {

// An object shown inline in text (an image, a chip). In the text it stands as one U+FFFC.
class InlinePlaceholder {
public:
    virtual ~InlinePlaceholder() = default;
    virtual bool equals(const InlinePlaceholder& other) const = 0;
    virtual QString describe() const = 0;
};

using PlaceholderPtr = std::shared_ptr<const InlinePlaceholder>;

// One attribution over an inclusive range of characters.
struct AttributionSpan {
    AttributionPtr attribution;
    int start = 0;
    int end = -1;
};

// A run of characters that all carry the same attributions.
struct AttributionRun {
    int start = 0;
    int end = -1;  // inclusive
    AttributionSet attributions;
};

// Text with attributions over inclusive character ranges and inline placeholders.
//
// Invariants: spans lie inside the text; two spans whose attributions can merge never touch or
// overlap (they are one span); two spans of one id whose attributions cannot merge never
// overlap (the newer replaced the older there). Each placeholder sits on a U+FFFC of the text;
// a U+FFFC without an entry in the placeholder map is an ordinary character.
class AttributedText {
public:
    static constexpr QChar kPlaceholderCharacter = QChar(0xFFFC);

    AttributedText() = default;
    explicit AttributedText(QString text, std::vector<AttributionSpan> spans = {},
                            QMap<int, PlaceholderPtr> placeholders = {});

    const QString& text() const { return text_; }
    int length() const { return int(text_.size()); }
    bool isEmpty() const { return text_.isEmpty(); }
    const std::vector<AttributionSpan>& spans() const { return spans_; }
    const QMap<int, PlaceholderPtr>& placeholders() const { return placeholders_; }
    PlaceholderPtr placeholderAt(int offset) const { return placeholders_.value(offset); }

    // Adds `attribution` over [start, end] (inclusive). Throws ArgumentError outside the text.
    void addAttribution(const AttributionPtr& attribution, int start, int end);
    // Removes attributions equal to `attribution` from [start, end] (inclusive).
    void removeAttribution(const Attribution& attribution, int start, int end);
    void removeAllAttributions(const Attribution& attribution);

    bool hasAttributionAt(int offset, const Attribution& attribution) const;
    bool hasAttributionThroughout(const Attribution& attribution, int start, int end) const;
    AttributionSet attributionsAt(int offset) const;
    // Whole spans that share at least one character with [start, end] (inclusive), in order.
    std::vector<AttributionSpan> spansOverlapping(int start, int end) const;
    // Ranges of constant attributions covering the whole text, in order (none for empty text).
    std::vector<AttributionRun> runs() const;

    // Copies with an edit applied. Inserting at an offset strictly after a span's start and at
    // or before its end widens the span; `applied` attributions cover the inserted characters.
    AttributedText insertString(int offset, const QString& text, const AttributionSet& applied = {}) const;
    AttributedText insert(int offset, const AttributedText& other) const;
    AttributedText insertPlaceholder(int offset, PlaceholderPtr placeholder) const;
    AttributedText append(const AttributedText& other) const { return insert(length(), other); }
    // Removes [start, end) (end exclusive).
    AttributedText removeRegion(int start, int end) const;
    // The part [start, end) (end exclusive) with its attributions and placeholders.
    AttributedText copyText(int start, int end) const;
    AttributedText copyText(int start) const { return copyText(start, length()); }

    QString describe() const;

    friend bool operator==(const AttributedText& a, const AttributedText& b);

private:
    void cut(std::size_t index, int start, int end);
    void mergeTouching();
    void checkRange(int start, int end, const char* name) const;

    QString text_;
    std::vector<AttributionSpan> spans_;
    QMap<int, PlaceholderPtr> placeholders_;
};

}  // namespace kit::editor
