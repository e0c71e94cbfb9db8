/*
 * Draws a foldable section's header and turns clicks and keys into one request, sent through
 * toggle() to the owner's callback. The tile doesn't change its own open state: the chevron turns
 * when the owner answers with setConfiguration(), which repaints. Focus and the drop-target flag
 * both feed fillLayers(), which paintEvent() reads for the background.
 */
#include "ui/quillane/ui/task_list/view/section_header_tile.h"

#include "kit/widgets/paint.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillane {

SectionHeaderTile::SectionHeaderTile(QString name, TaskListSectionHeaderConfiguration configuration, std::function<void()> onToggle,
                                     QWidget* parent)
    : QWidget(parent), name_(std::move(name)), configuration_(configuration), onToggle_(std::move(onToggle)) {
    setObjectName(QStringLiteral("taskListSectionHeader"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    // Reads the member, since the name parameter has already been moved from.
    setAccessibleName(name_);
}

void SectionHeaderTile::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    setAccessibleName(name_);
    update();
}

void SectionHeaderTile::setConfiguration(TaskListSectionHeaderConfiguration configuration) {
    if (configuration == configuration_) return;
    configuration_ = configuration;
    update();
}

// 0, 1 or 2: focus and a waiting drag add up, and either one alone looks the same.
int SectionHeaderTile::fillLayers() const { return (hasFocus() ? 1 : 0) + (configuration_.isDropTarget ? 1 : 0); }

void SectionHeaderTile::toggle() {
    if (onToggle_) onToggle_();
}

void SectionHeaderTile::keyPressEvent(QKeyEvent* event) {
    // Key-down and its repeats alike.
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the number pad arrives with KeypadModifier set, so that one is let through;
        // Ctrl+Enter, say, leaves the switch and is ignored below.
        if (event->modifiers() & ~Qt::KeypadModifier) break;
        event->accept();
        toggle();
        return;
    case Qt::Key_Left:
        // Left acts on an open section and Right on a folded one, so a held arrow stops toggling
        // once the owner has updated the configuration.
        if (!configuration_.isExpanded || event->modifiers() != Qt::NoModifier) break;
        event->accept();
        toggle();
        return;
    case Qt::Key_Right:
        if (configuration_.isExpanded || event->modifiers() != Qt::NoModifier) break;
        event->accept();
        toggle();
        return;
    default: break;
    }
    // Ignored keys travel on to the parent widget, which can use them to move through the list.
    event->ignore();
}

void SectionHeaderTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    event->accept();
}

void SectionHeaderTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // A click needs both ends on the tile: pressing here and releasing outside toggles nothing.
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) toggle();
}

void SectionHeaderTile::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The fill depends on hasFocus(), so gaining or losing focus needs a repaint.
    update();
}

void SectionHeaderTile::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void SectionHeaderTile::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colors = theme.colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The focus fill, and over it once more while a dragged task waits to unfold the section.
    const QRectF background = QRectF(rect()).adjusted(8, 2, -8, -2);
    for (int i = 0; i < fillLayers(); ++i) kit::fillRoundedRect(painter, background, 8, colors.fill);

    zyn::QuillaneIconProps chevron = zyn::expandChevronIcon(configuration_.isExpanded, colors.textSecondary);
    chevron.size = 16;
    zyn::paintQuillaneIcon(painter, QRectF(18, (height() - 16) / 2.0, 16, 16), chevron, zyn::iconDefaultsAt(this));

    const QFont font = zyn::boldFont(theme.textTheme().controlsSingle).toFont();
    painter.setFont(font);
    painter.setPen(colors.textPrimary);
    // Text starts 8 px after the chevron (18 + 16 + 8 = 42) and stops 16 px before the right edge:
    // a 400 px tile leaves 342. Below 58 px the width is held at 0.
    const QRect text(42, 0, std::max(0, width() - 58), height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font).elidedText(name_, Qt::ElideRight, text.width()));
}

}  // namespace quillane

#include "moc_section_header_tile.cpp"
