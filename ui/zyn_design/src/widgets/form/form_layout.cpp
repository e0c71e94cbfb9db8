/*
 * Assembles the pieces of settings screens from plain widgets, layouts and word-wrapping labels.
 * The header and row factories read fonts and colours from the theme at the given parent once,
 * while building; the section box instead looks up its fill each time it paints. The factories
 * return the finished box and keep no reference to it, and widgets passed in as children or
 * trailing controls become children of that box through its layout.
 */
#include "ui/zyn_design/src/widgets/form/form_layout.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_utils/host_platform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zyn {

namespace {

// Makes the label without a parent; it gets one when its layout belongs to a widget.
QLabel* text(const QString& value, const kit::TextStyle& style, QColor color) { return makeFormLabel(value, style, color); }

class Link final : public QLabel {
public:
    Link(const QString& value, std::function<void()> onTap) : QLabel(value), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override {
        // An empty callback makes the link do nothing.
        if (onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

class Section final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Read at paint time from the section's own place in the widget tree, so a repaint picks
        // up the colours then in force.
        painter.setBrush(QuillaneTheme::of(this).colorScheme().fillSubtle);
        painter.drawRoundedRect(QRectF(rect()), 20, 20);
    }
};

}  // namespace

QLabel* makeFormLabel(const QString& value, const kit::TextStyle& style, QColor color, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    label->setFont(style.toFont());
    QPalette p = label->palette();
    // QLabel draws its text in the WindowText role, so this is the role that sets the text colour.
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

QWidget* makeFormTabHeader(const QString& title, const QString& description, const QString& linkText,
                           std::function<void()> onLinkTap, QWidget* parent) {
    const QuillaneThemeData theme = QuillaneTheme::of(parent);
    const auto& c = theme.colorScheme();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(text(title, theme.textTheme().h2, c.textPrimary));
    column->addSpacing(4);
    column->addWidget(text(description, theme.textTheme().textMulti, c.textSecondary));
    column->addSpacing(10);
    // The arrow is appended here, so callers pass the bare text.
    auto* link = new Link(linkText + QStringLiteral(" ↗"), std::move(onLinkTap));
    link->setFont(theme.textTheme().controlsSingle.toFont());
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, c.blue);
    link->setPalette(p);
    // Left alignment keeps the link as wide as its text; without it the pointing hand and the
    // clickable area would span the whole column.
    column->addWidget(link, 0, Qt::AlignLeft);
    return box;
}

QWidget* makeFormSection(const std::vector<QWidget*>& children, double spacing, QWidget* parent) {
    auto* box = new Section;
    box->setParent(parent);
    auto* column = new QVBoxLayout(box);
    // The first value is for desktop and the second for mobile, so the side padding is 12 or 8
    // while the vertical padding stays 24.
    const int side = int(platformAdaptiveValue(12.0, 8.0));
    column->setContentsMargins(side, 24, side, 24);
    // The spacing is cut to whole pixels: 7.5 becomes 7.
    column->setSpacing(int(spacing));
    for (QWidget* child : children) column->addWidget(child);
    return box;
}

QWidget* makeFormGroupHeader(const QString& title, const QString& description, QWidget* trailing, QWidget* parent) {
    const QuillaneThemeData theme = QuillaneTheme::of(parent);
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(text(title, theme.textTheme().h4, theme.colorScheme().textPrimary));
    // Without a description neither its label nor the 4 pixels above it are added, so the title
    // stands alone.
    if (!description.isEmpty()) {
        column->addSpacing(4);
        column->addWidget(text(description, theme.textTheme().controlsMulti, theme.colorScheme().textSecondary));
    }
    // Until this call the column belongs to no widget and its labels have no parent; adding it to
    // the row makes them children of the box. The stretch of 1 gives the texts the width that the
    // trailing widget leaves.
    row->addLayout(column, 1);
    if (trailing) {
        row->addSpacing(24);
        row->addWidget(trailing);
    }
    return box;
}

QWidget* makeFormInputRow(const QString& title, const QString& description, QWidget* trailing, QWidget* parent) {
    const QuillaneThemeData theme = QuillaneTheme::of(parent);
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(text(title, theme.textTheme().controlsMulti, theme.colorScheme().textPrimary));
    // Unlike the group header, the row adds the description label even for an empty text, and the
    // gap of 24 even when trailing is null.
    column->addWidget(text(description, theme.textTheme().controlsMulti, theme.colorScheme().textSecondary));
    row->addLayout(column, 1);
    row->addSpacing(24);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    return box;
}

}  // namespace zyn
