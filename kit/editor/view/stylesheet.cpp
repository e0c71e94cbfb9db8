/*
 * Builds the editor's light or dark look and resolves the text style and padding of a named rule.
 * The defaults fill in the base text style first and then copy it into the heading and code rules,
 * so a later change to the base does not reach those rules. A lookup falls back to the base for
 * each field separately.
 */
#include "kit/editor/view/stylesheet.h"

#include "kit/widgets/scroll_view.h"

namespace kit::editor {

Stylesheet Stylesheet::defaults(bool dark) {
    Stylesheet s;
    const QColor text = dark ? QColor(0xE8, 0xE8, 0xEA) : QColor(0x1C, 0x1C, 0x1E);
    s.textStyle.family = QStringLiteral("sans-serif");
    s.textStyle.size = 16;
    s.textStyle.height = 1.5;
    s.textStyle.color = text;
    auto heading = [&](double size) {
        kit::TextStyle h = s.textStyle;
        h.size = size;
        h.height = 1.3;
        h.weight = 700;
        return BlockStyle{h, QMarginsF(0, 12, 0, 4)};
    };
    s.rules[QStringLiteral("header1")] = heading(28);
    s.rules[QStringLiteral("header2")] = heading(22);
    s.rules[QStringLiteral("header3")] = heading(18);
    kit::TextStyle code = s.textStyle;
    code.family = QStringLiteral("monospace");
    code.size = 14;
    s.rules[QStringLiteral("code")] = BlockStyle{code, std::nullopt};
    // A quote sets padding only, so its text style lookup returns the base style while its padding
    // lookup gives 12, 8, 12, 8.
    s.rules[QStringLiteral("blockquote")] = BlockStyle{std::nullopt, QMarginsF(12, 8, 12, 8)};
    const QColor link = dark ? QColor(0x7A, 0xA7, 0xFF) : QColor(0x25, 0x63, 0xEB);
    s.inlineTextStyler = std::make_shared<const InlineTextStyler>(
        defaultInlineTextStyler(link, dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 20)));
    s.selectionColor = dark ? QColor(0x3A, 0x5B, 0x9A, 160) : QColor(0xB4, 0xD0, 0xFF, 200);
    s.caretColor = link;
    s.accentColor = link;
    s.hintColor = dark ? QColor(0x8E, 0x8E, 0x93) : QColor(0xA0, 0xA0, 0xA6);
    s.quoteBackgroundColor = dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 12);
    s.scrollBarThumbColor = kit::thinScrollBarThumb(dark);
    return s;
}

kit::TextStyle Stylesheet::textStyleFor(const QString& rule) const {
    const auto it = rules.find(rule);
    // An entry may exist with this field absent, as the quote's does, so finding the rule is not
    // enough.
    if (it != rules.end() && it->second.textStyle) return *it->second.textStyle;
    return textStyle;
}

QMarginsF Stylesheet::paddingFor(const QString& rule) const {
    const auto it = rules.find(rule);
    if (it != rules.end() && it->second.padding) return *it->second.padding;
    return padding;
}

}  // namespace kit::editor
