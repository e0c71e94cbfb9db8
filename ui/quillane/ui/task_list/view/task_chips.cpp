/*
 * Measures and paints the due and labels chips of a task row as plain functions on the caller's
 * painter, with no widget per chip. The width functions and the paint functions share the padding,
 * icon, gap and badge constants, so a chip given its measured width has exactly the room its text
 * needs. Text is drawn in the painter's current font, which must therefore be the one it was
 * measured with.
 */
#include "ui/quillane/ui/task_list/view/task_chips.h"

#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace quillane {

namespace {
// Padding, the icon and the gap before the text.
constexpr int kPadding = 6;
constexpr int kIcon = 12;
constexpr int kGap = 4;
constexpr int kBadge = 18;

void pill(QPainter& painter, const QRect& chip, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(QRectF(chip), chip.height() / 2.0, chip.height() / 2.0);
    painter.fillPath(path, color);
}

void icon(QPainter& painter, const QRect& at, const zyn::QuillaneIconData& data, qreal size, const QColor& color, const QWidget* context) {
    // Unqualified, the call is found in zyn through its argument types.
    paintQuillaneIcon(painter, at, zyn::QuillaneIconProps{data, size, color}, zyn::iconDefaultsAt(context));
}

// The icon's place: centred in an empty chip, else after the padding.
QRect iconRect(const QRect& chip, bool empty) {
    const int left = empty ? chip.left() + (chip.width() - kIcon) / 2 : chip.left() + kPadding;
    return QRect(left, chip.top() + (chip.height() - kIcon) / 2, kIcon, kIcon);
}
}  // namespace

int dueChipWidth(const QFontMetrics& metrics, const QString& dueText, bool repeats) {
    // Empty text isn't measured, as the overload below returns the empty chip's width for it.
    return dueChipWidth(dueText, dueText.isEmpty() ? 0 : metrics.horizontalAdvance(dueText), repeats);
}

int dueChipWidth(const QString& dueText, int textAdvance, bool repeats) {
    if (dueText.isEmpty()) return kEmptyChipWidth;
    // An advance of 50 gives 50 + 12 + 12 + 4 = 78, and 100 with the repeat badge and its gap. An
    // empty chip gets no badge, here or when painted.
    return textAdvance + kPadding * 2 + kIcon + kGap + (repeats ? kGap + kBadge : 0);
}

int labelsChipWidth(int namesAdvance) { return namesAdvance <= 0 ? kEmptyChipWidth : namesAdvance + kPadding * 2 + kIcon + kGap; }

// The inverse of labelsChipWidth(): names of 40 make a chip of 68, and 68 gives back 40. Chips too
// narrow for any text give 0.
int labelsTextRoom(int width) { return std::max(0, width - (kPadding * 2 + kIcon + kGap)); }

void paintDueChip(QPainter& painter, const QRect& chip, const DueChip& props, const zyn::QuillaneThemeData& theme, const QWidget* context) {
    const zyn::ColorScheme& colors = theme.colorScheme();
    painter.save();
    // Opacity covers all that follows, hover pill and badge included, until the final restore().
    if (props.faded) painter.setOpacity(0.4);
    if (props.hovered) pill(painter, chip, colors.fillSubtle);
    QColor iconColor = props.hovered ? colors.textPrimary : colors.textSecondary;
    if (props.due) {
        const TaskDueState state = TaskDueFormatter::stateFor(*props.due);
        // The due state outranks hover for the icon: overdue stays red under the pointer. The
        // text's colour follows hover alone.
        if (state == TaskDueState::overdue) iconColor = QColor(QRgb(0xFFF84F39));
        else if (state == TaskDueState::today) iconColor = colors.textPrimary;
    }
    const QRect at = iconRect(chip, props.text.isEmpty());
    icon(painter, at, zyn::QuillaneIcons::calendar, kIcon, iconColor, context);
    if (!props.text.isEmpty()) {
        const int textLeft = at.right() + 1 + kGap;
        const int badge = props.repeats ? kGap + kBadge : 0;
        painter.setPen(props.hovered ? colors.textPrimary : colors.textSecondary);
        // QRect::right() is the last pixel inside, hence the + 1. In a chip 100 wide at 0 with a
        // badge, the icon covers 6 to 17, the text starts at 22 and gets 99 - 6 - 22 - 22 + 1 =
        // 50.
        const QRect textRect(textLeft, chip.top(), chip.right() - kPadding - badge - textLeft + 1, chip.height());
        // A ready layout spares shaping the text again, but is used only while it holds this very
        // text on one line. It draws in its own font, so a struck-out painter font takes the
        // drawText() path.
        if (props.laidOut && props.laidOut->lineCount() == 1 && props.laidOut->text() == props.text &&
            !painter.font().strikeOut()) {
            // Where drawText with Qt::AlignVCenter puts the line, and cut at the rect where the
            // line does not fit it, as drawText cuts.
            const qreal lineHeight = std::ceil(QFontMetricsF(painter.font()).height());
            const QPointF at(textRect.left(), textRect.top() + (textRect.height() - lineHeight) / 2);
            const bool cut = !QRectF(textRect).contains(QRectF(at, QSizeF(props.laidOut->lineAt(0).naturalTextWidth(), lineHeight)));
            if (cut) {
                // A save of its own, so the clip is gone again before the badge is painted to the
                // right of the text.
                painter.save();
                painter.setClipRect(textRect, Qt::IntersectClip);
            }
            props.laidOut->draw(&painter, at);
            if (cut) painter.restore();
        } else {
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, props.text);
        }
        if (props.repeats) {
            // In the same 100 px chip the badge covers 76 to 93: 4 px after the text's end and 6
            // px before the chip's.
            const QRect round(chip.right() - kPadding - kBadge + 1, chip.top() + (chip.height() - kBadge) / 2, kBadge, kBadge);
            pill(painter, round, props.hovered ? colors.textPrimary : colors.fill);
            icon(painter, round.adjusted(1, 1, -1, -1), zyn::QuillaneIcons::repeat, 16.0, props.hovered ? colors.textInverse : colors.textSecondary,
                 context);
        }
    }
    painter.restore();
}

void paintLabelsChip(QPainter& painter, const QRect& chip, const LabelsChip& props, const zyn::QuillaneThemeData& theme, const QWidget* context) {
    const zyn::ColorScheme& colors = theme.colorScheme();
    if (props.hovered) pill(painter, chip, colors.fillSubtle);
    const QColor color = props.hovered ? colors.textPrimary : colors.textSecondary;
    const QRect at = iconRect(chip, props.text.isEmpty());
    icon(painter, at, zyn::QuillaneIcons::label, kIcon, color, context);
    if (props.text.isEmpty()) return;
    const int textLeft = at.right() + 1 + kGap;
    // The pen stays changed for the caller, as nothing is saved here. The text isn't elided
    // either, so it should already fit labelsTextRoom().
    painter.setPen(color);
    painter.drawText(QRect(textLeft, chip.top(), chip.right() - kPadding - textLeft + 1, chip.height()), Qt::AlignVCenter | Qt::AlignLeft, props.text);
}

}  // namespace quillane
