/*
 * Draws a label's font and text colour from the theme: the constructor registers apply() for theme
 * changes and also runs it once, so the label is styled before any change arrives.
 */
#include "ui/quillane/ui/onboarding/drawings/themed_label.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"

namespace quillane {

ThemedLabel::ThemedLabel(const QString& text, Style style, Color color, Qt::Alignment alignment, QWidget* parent)
    : QLabel(text, parent), style_(std::move(style)), color_(std::move(color)) {
    setAlignment(alignment);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    zyn::QuillaneTheme::depend(this, [this] { apply(); });
    apply();
}

void ThemedLabel::apply() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    setFont(style_(theme).toFont());
    // Works on a copy of the current palette, so roles other than WindowText keep their colours.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color_(theme));
    setPalette(palette);
}

}  // namespace quillane

#include "moc_themed_label.cpp"
