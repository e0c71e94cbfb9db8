#pragma once

// A label whose font and colour come from the window's theme, taken again when the theme
// changes.
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QLabel>

#include <functional>

namespace quillane {

class ThemedLabel final : public QLabel {
    Q_OBJECT
public:
    using Style = std::function<kit::TextStyle(const zyn::QuillaneThemeData&)>;
    using Color = std::function<QColor(const zyn::QuillaneThemeData&)>;
    ThemedLabel(const QString& text, Style style, Color color, Qt::Alignment alignment, QWidget* parent = nullptr);

private:
    void apply();

    Style style_;
    Color color_;
};

}  // namespace quillane
