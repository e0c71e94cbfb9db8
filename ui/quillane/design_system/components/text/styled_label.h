#pragma once

// A label in one of the theme's text styles and a colour, for views made from the theme once.

#include "kit/widgets/text_style.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>

namespace quillane {

inline QLabel* styledLabel(const QString& text, const kit::TextStyle& style, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(style.toFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace quillane
