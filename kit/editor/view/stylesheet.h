#pragma once

#include "kit/editor/view/laid_out_text.h"

#include <QColor>
#include <QMarginsF>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace kit::editor {

// How one kind of block looks; absent fields keep the stylesheet's own.
struct BlockStyle {
    std::optional<kit::TextStyle> textStyle;
    std::optional<QMarginsF> padding;
    bool operator==(const BlockStyle&) const = default;
};

// The editor's look: the column's width and padding, the base text style, rules per block type
// ("header1", "blockquote", "code") or node kind ("listItem", "task", "image"), the inline
// styler and the colours of selection, caret, hint, quote background and checkbox.
struct Stylesheet {
    qreal maxWidth = 670;
    QMarginsF documentPadding{0, 16, 0, 16};
    QMarginsF padding{0, 4, 0, 4};
    kit::TextStyle textStyle;
    std::map<QString, BlockStyle> rules;
    std::shared_ptr<const InlineTextStyler> inlineTextStyler;
    std::vector<InlineViewBuilderPtr> inlineViewBuilders;
    QColor selectionColor;
    QColor caretColor;
    QColor hintColor;
    QColor quoteBackgroundColor;
    QColor accentColor;
    // The scroll bar's thumb, drawn thin and round over the page (the track shows the page);
    // none: the platform's scroll bar.
    QColor scrollBarThumbColor;

    // The toolkit's stylesheet in light or dark colours.
    static Stylesheet defaults(bool dark = false);
    // The block type's text style and padding over the base.
    kit::TextStyle textStyleFor(const QString& rule) const;
    QMarginsF paddingFor(const QString& rule) const;
};

}  // namespace kit::editor
