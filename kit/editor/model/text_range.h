#pragma once

#include <QString>

namespace kit::editor {

// Which side of an offset a caret or position leans to (before a soft line break it matters
// on which line the caret shows).
enum class TextAffinity { upstream, downstream };

// A range of UTF-16 offsets, end exclusive.
struct TextRange {
    int start = -1;
    int end = -1;

    bool isValid() const { return start >= 0 && end >= start; }
    bool isCollapsed() const { return start == end; }
    int length() const { return end - start; }
    bool operator==(const TextRange&) const = default;
};

// A range of characters, both ends inclusive (a span of one character has start == end).
struct SpanRange {
    int start = 0;
    int end = -1;

    bool operator==(const SpanRange&) const = default;
};

// A text selection: base is where it was started, extent where it was dragged to. An offset of
// -1 means no selection.
struct TextSelection {
    int baseOffset = -1;
    int extentOffset = -1;
    TextAffinity affinity = TextAffinity::downstream;

    static TextSelection collapsed(int offset, TextAffinity affinity = TextAffinity::downstream) {
        return {offset, offset, affinity};
    }
    bool isValid() const { return baseOffset >= 0 && extentOffset >= 0; }
    bool isCollapsed() const { return baseOffset == extentOffset; }
    int start() const { return baseOffset < extentOffset ? baseOffset : extentOffset; }
    int end() const { return baseOffset < extentOffset ? extentOffset : baseOffset; }
    QString describe() const;
    bool operator==(const TextSelection&) const = default;
};

}  // namespace kit::editor
