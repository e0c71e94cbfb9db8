/*
 * Paints the pieces popovers are built from (menu rows, divider lines, a footer button and a sheet
 * header) and moves the keyboard through a column of rows. A row's props, hover, press and focus
 * are folded by refresh into one background target, which background_ animates or jumps to and
 * paintEvent reads back. So a change to that state has to be followed by refresh, or the row keeps
 * its old colour, cursor and focus policy. The footer and header wrap ZynButton children and give
 * them their geometry in resizeEvent, and the header's title width is read from where those
 * buttons stand. handleRowColumnKey works from outside the rows, through their public props and Qt
 * focus.
 */
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"

#include "kit/widgets/curves.h"
#include "kit/widgets/text_style.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/keyboard_shortcut_chip.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_utils/host_platform.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>
#include <limits>

namespace zyn {

namespace {
constexpr double kHorizontalPadding = 12;
constexpr double kIconSize = 16;
constexpr double kLeadingGap = 6;
// Space above the text and again below it, which is why rowMetrics counts it twice.
constexpr double kTextPadding = 6;
constexpr double kLineGap = 2;
// Taken off the text's room even when the row has nothing trailing.
constexpr double kTrailingGap = 8;
constexpr std::int64_t kAnimationMs = 175;
}  // namespace

// A list can compute row positions from these numbers before any tile exists, so they have to
// agree with sizeHint and with what paintEvent draws.
RowMetrics PopoverTile::rowMetrics(const QuillaneThemeData& theme) {
    RowMetrics m;
    m.minHeight = minHeight;
    m.titleLine = theme.textTheme().controlsSingle.lineHeight();
    m.subtitleLine = theme.textTheme().metadataSingle.lineHeight();
    m.textPadding = 2 * kTextPadding;
    m.lineGap = kLineGap;
    // The line and a margin of 8 on each side, 17 in all: the height of a PopoverDivider made with
    // top and bottom margins of 8, not of one with the default margins (9).
    m.divider = 1 + 8 + 8;
    m.listPadding = 4;
    return m;
}

// Centred vertically at a fixed left inset: a 16 square in a row 32 high lands at (12, 8). The
// result is in the row's own coordinates, so a caller placing a sibling widget has to translate
// it.
QRectF PopoverTile::leadingRect(double height, double leadingSize) {
    return QRectF(kHorizontalPadding, height / 2.0 - leadingSize / 2, leadingSize, leadingSize);
}

PopoverTile::PopoverTile(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), background_(this, kAnimationMs, kit::curves::ease(), [this] { update(); }) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A theme change jumps to the new colours, since animate is false here.
    QuillaneTheme::depend(this, [this] { refresh(false); });
    refresh(false);
}

// Hover and press are not reset here, so a row rebound under the pointer keeps its hover look. A
// subtitle may come or go with the new props and change sizeHint, hence updateGeometry.
void PopoverTile::setProps(Props props, bool animate) {
    props_ = std::move(props);
    refresh(animate);
    updateGeometry();
}

// An explicit highlight wins over everything else. Hover and press count only on an enabled row
// that has a tap, while keyboard focus highlights the row even when it is disabled.
bool PopoverTile::isHighlighted() const {
    if (props_.isHighlighted) return true;
    if (!props_.disableHoverHighlight && (hovered_ || pressed_) && props_.enabled && props_.onTap) return true;
    return hasFocus();
}

void PopoverTile::refresh(bool animate) {
    setFocusPolicy(props_.interactive ? Qt::StrongFocus : Qt::NoFocus);
    // A row that is not interactive lets the mouse through to whatever lies beneath it, so it gets
    // no hover or press of its own.
    setAttribute(Qt::WA_TransparentForMouseEvents, !props_.interactive);
    if (props_.enabled && props_.onTap)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    const auto c = QuillaneTheme::of(this).colorScheme();
    const bool highlighted = isHighlighted();
    // A plain row at rest has no background. An active one rests on fillSubtle and rises to fill,
    // the same colour a highlighted plain row gets.
    QColor target = Qt::transparent;
    if (props_.isActive)
        target = highlighted ? c.fill : c.fillSubtle;
    else if (highlighted)
        target = c.fill;
    if (animate)
        background_.setTarget(target);
    else
        background_.jumpTo(target);
    // Needed even when the target colour is unchanged, because the title, icon and trailing parts
    // are painted straight from props_.
    update();
}

// With line heights of, say, 20 and 16, a title alone needs 12 + 20 = 32, and a title with
// subtitle 12 + 20 + 2 + 16 = 50. Rounding up keeps a fractional line height from being cut, and
// minHeight is the floor.
QSize PopoverTile::sizeHint() const {
    const RowMetrics m = rowMetrics(QuillaneTheme::of(this));
    const double text = m.textPadding + m.titleLine + (props_.subtitle ? m.lineGap + m.subtitleLine : 0);
    return QSize(200, int(std::ceil(std::max(m.minHeight, text))));
}

void PopoverTile::paintEvent(QPaintEvent*) {
    // A popover is laid out where it opens before it moves to its place: a row that stood under
    // the resting pointer then got an enter and no leave. Its hover look goes with the pointer.
    if (hovered_ && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        hovered_ = false;
        // Jumping rather than animating makes background_ hold the resting colour before it is
        // read below. The repaint this requests does not loop, since hovered_ is false by then.
        refresh(false);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    const auto& t = theme.textTheme();
    // Applies to everything drawn after it, the background included, so a disabled row fades as a
    // whole.
    painter.setOpacity(props_.enabled ? 1 : 0.35);
    painter.fillRect(rect(), background_.value());

    const bool highlighted = isHighlighted();
    const double cy = height() / 2.0;
    double x = kHorizontalPadding;
    // Leading part: the icon, or the placeholder square that keeps titles aligned.
    const QRectF leading = leadingRect(height(), props_.leadingSize);
    // The icon keeps its 16 size in the middle of a larger leading square: with leadingSize 24 in
    // a row 32 high the square starts at (12, 4) and the icon at (16, 8).
    const QRectF iconRect(leading.center() - QPointF(kIconSize / 2, kIconSize / 2), QSizeF(kIconSize, kIconSize));
    if (props_.icon) {
        // The first match wins: the caller's colour, then the accent for destructive or selected
        // rows, then the primary text colour for active or highlighted ones.
        QColor color = c.textSecondary;
        if (props_.iconColor)
            color = *props_.iconColor;
        else if (props_.isDestructive || props_.isSelected)
            color = accentRed();
        else if (props_.isActive || highlighted)
            color = c.textPrimary;
        paintQuillaneIcon(painter, iconRect, {*props_.icon, kIconSize, color}, theme.iconTheme());
    } else if (props_.isSelected) {
        // The dot stands in for the icon, so a selected row that has an icon shows its selection
        // through the accent colour instead.
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentRed());
        painter.drawEllipse(QRectF(iconRect.center() - QPointF(3, 3), QSizeF(6, 6)));
    }
    // The title starts here whether or not anything was drawn in front of it; with the default
    // leadingSize that is 12 + 16 + 6 = 34.
    x += props_.leadingSize + kLeadingGap;

    // Trailing group, from the right edge.
    double right = width() - kHorizontalPadding;
    if (props_.showSelectionIndicator) {
        if (props_.isSelected)
            paintQuillaneIcon(painter, QRectF(right - kIconSize, cy - kIconSize / 2, kIconSize, kIconSize),
                              {QuillaneIcons::check, kIconSize, accentRed()}, theme.iconTheme());
        // The room is taken even when the check mark is not drawn, so trailing texts line up
        // between selected and unselected rows.
        right -= kIconSize;
    }
    if (props_.trailingShortcut) {
        // The chip stands out on a highlighted row as it does inside a hovered button.
        const QList<KeyGlyph> glyphs = shortcutGlyphs(*props_.trailingShortcut);
        const QSizeF size = shortcutChipSize(glyphs, theme);
        paintShortcutChip(painter, QRectF(QPointF(right - size.width(), cy - size.height() / 2), size), glyphs, theme,
                          highlighted ? c.background : c.fill);
        right -= size.width() + 8;
    }
    // The trailing text is drawn at its full width and not elided; the title gives way to it
    // through `right`.
    if (props_.trailing) {
        const kit::TextStyle style = t.controlsSingle.withColor(c.textSecondary);
        const double w = QFontMetricsF(style.toFont()).horizontalAdvance(*props_.trailing);
        kit::layoutText(*props_.trailing, style, 0, Qt::AlignLeft, &painter,
                        QPointF(right - w, cy - style.lineHeight() / 2));
        right -= w + 8;
    }
    // From here `right` is the end of the text block. In a row 200 wide with only the selection
    // indicator it is 200 - 12 - 16 - 8 = 164, which leaves 164 - 34 = 130 for the title.
    right -= kTrailingGap;

    // Text block: the title line, then the subtitle.
    const kit::TextStyle titleStyle = t.controlsSingle.withColor(props_.isDestructive ? accentRed() : c.textPrimary);
    const kit::TextStyle subtitleStyle = t.metadataSingle.withColor(c.textSecondary);
    const double blockHeight =
        titleStyle.lineHeight() + (props_.subtitle ? kLineGap + subtitleStyle.lineHeight() : 0);
    double y = cy - blockHeight / 2;
    // In a very narrow row the trailing group can reach past x; zero stands in for a negative
    // width.
    const double available = std::max(0.0, right - x);
    painter.save();
    // Only the title and subtitle are elided. The info text and the chevron follow the title at
    // their natural size, and the clip keeps them out of the trailing group.
    painter.setClipRect(QRectF(x, 0, available, height()));
    const QFontMetricsF titleMetrics(titleStyle.toFont());
    const QString title = titleMetrics.elidedText(props_.title, Qt::ElideRight, available);
    kit::layoutText(title, titleStyle, 0, Qt::AlignLeft, &painter, QPointF(x, y));
    // Measured on the elided title, so what follows sits right behind the text actually shown.
    double lineX = x + titleMetrics.horizontalAdvance(title);
    if (props_.info) {
        lineX += 6;
        const kit::TextStyle infoStyle = t.controlsSingle.withColor(c.textSecondary);
        kit::layoutText(*props_.info, infoStyle, 0, Qt::AlignLeft, &painter, QPointF(lineX, y));
        lineX += QFontMetricsF(infoStyle.toFont()).horizontalAdvance(*props_.info);
    }
    // The chevron is centred on the title line, not on the row, so a subtitle does not pull it
    // down.
    if (props_.showNavigationIndicator && props_.enabled && highlighted)
        paintQuillaneIcon(painter, QRectF(lineX + 4, y + (titleStyle.lineHeight() - 16) / 2, 16, 16),
                          {QuillaneIcons::chevron_right, 16.0, c.textSecondary}, theme.iconTheme());
    if (props_.subtitle) {
        const QString sub = QFontMetricsF(subtitleStyle.toFont()).elidedText(*props_.subtitle, Qt::ElideRight, available);
        kit::layoutText(sub, subtitleStyle, 0, Qt::AlignLeft, &painter,
                        QPointF(x, y + titleStyle.lineHeight() + kLineGap));
    }
    painter.restore();
}

void PopoverTile::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    refresh(true);
}

void PopoverTile::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    refresh(true);
}

// Other buttons go to the base handler and leave pressed_ alone. Accepting the left press stops it
// from travelling on to the parent widget.
void PopoverTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    refresh(true);
    event->accept();
}

void PopoverTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // The flag is read and cleared in one step, so the row has left its pressed state before the
    // tap runs. A release without a press on this row does nothing further.
    const bool wasPressed = std::exchange(pressed_, false);
    refresh(true);
    if (wasPressed && rect().contains(event->position().toPoint()) && props_.enabled && props_.onTap) {
        // Called through a copy because the tap may rebind or delete this row, which would destroy
        // props_.onTap while it runs. No member is touched after the call.
        auto onTap = props_.onTap;
        onTap();
    }
}

// Focus is part of isHighlighted, so both focus handlers have to recompute the background.
void PopoverTile::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    refresh(true);
}

void PopoverTile::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    refresh(true);
}

PopoverDivider::PopoverDivider(Props props, QWidget* parent) : QWidget(parent), props_(props) {
    // The height includes the margins and drops any fraction: the default margins of 4 give 9.
    setFixedHeight(int(1 + props_.topMargin + props_.bottomMargin));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PopoverDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRectF(props_.leftIndent, props_.topMargin, width() - props_.leftIndent - props_.rightIndent, 1),
                     QuillaneTheme::of(this).colorScheme().fill);
}

PopoverFooterButton::PopoverFooterButton(const QString& label, std::function<void()> onTap, bool outlined,
                                         QWidget* parent)
    : QWidget(parent) {
    ZynButton::Props props;
    props.label = label;
    props.onPressed = std::move(onTap);
    props.borderRadius = 999;
    props.style = PlainZynButtonStyle::make(outlined ? ZynButtonVariant::outline : ZynButtonVariant::contained);
    props.animationScale = 0.95;
    button_ = new ZynButton(std::move(props), this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height is the larger of the button's own hint and the platform minimum, so a tall label is
// not cut.
QSize PopoverFooterButton::sizeHint() const {
    return QSize(100, std::max(button_->sizeHint().height(), int(platformAdaptiveValue(32.0, 36.0))));
}

void PopoverFooterButton::resizeEvent(QResizeEvent*) {
    // The button spans its parent.
    auto props = button_->props();
    // The width is known only now, so it goes into a copy of the button's props on each resize.
    // The minimum height is the same platform value that sizeHint uses.
    props.minSize = QSizeF(width(), platformAdaptiveValue(32.0, 36.0));
    button_->setProps(props);
    button_->setGeometry(rect());
}

namespace {

ZynButton* headerButton(const QString& label, std::function<void()> onTap, ZynButtonVariant variant, QWidget* parent) {
    ZynButton::Props props;
    props.label = label;
    props.onPressed = std::move(onTap);
    props.borderRadius = 999;
    props.fixedSize = QSizeF(std::numeric_limits<double>::infinity(), 36);
    // This height equals kRowHeight, the header row the buttons are centred in.
    props.hitTargetSize = QSizeF(std::numeric_limits<double>::infinity(), 44);
    props.hitTargetPadding = QMarginsF(4, 0, 4, 0);
    props.animationScale = 0.95;
    props.style = PlainZynButtonStyle::make(variant);
    return new ZynButton(std::move(props), parent);
}

constexpr double kHeaderSide = 12, kHeaderBottom = 6, kRowHeight = 44;

}  // namespace

// Buttons are made only together with a title. Without one, doneButton and clearButton answer null
// even if callbacks were given.
MobilePopoverHeader::MobilePopoverHeader(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The words are fixed English, as on the platform sheets.
    if (!props_.title.isEmpty()) {
        if (props_.onClear) clear_ = headerButton(QStringLiteral("Clear"), props_.onClear, ZynButtonVariant::outline, this);
        if (props_.onDone) done_ = headerButton(QStringLiteral("Done"), props_.onDone, ZynButtonVariant::contained, this);
    }
}

// 20 + 44 + 6 = 70 with a title, 24 without.
QSize MobilePopoverHeader::sizeHint() const {
    const double h = firstLineHeight() + (props_.title.isEmpty() ? 0 : kRowHeight + kHeaderBottom);
    return QSize(320, int(std::ceil(h)));
}

QRectF MobilePopoverHeader::handleRect() const { return {(width() - 80) / 2.0, 8, 80, 4}; }

// The title ends 6 before the leftmost button, or before the side inset when there is none: 320
// wide without buttons gives x 18 and width 284, so it ends at 302, 6 short of 308. It reads the
// buttons' geometry and so depends on resizeEvent having placed them.
QRectF MobilePopoverHeader::titleRect() const {
    if (props_.title.isEmpty()) return {};
    double right = width() - kHeaderSide;
    for (ZynButton* b : {done_, clear_})
        if (b) right = std::min(right, double(b->geometry().left()));
    return {kHeaderSide + 6, firstLineHeight(), std::max(0.0, right - kHeaderSide - 12), kRowHeight};
}

void MobilePopoverHeader::resizeEvent(QResizeEvent*) {
    double right = width() - kHeaderSide;
    const int top = int(firstLineHeight());
    // Placed from the right edge leftwards, so Done stands outermost and Clear to its left, or at
    // the edge itself when there is no Done.
    for (ZynButton* b : {done_, clear_}) {
        if (!b) continue;
        const QSize size = b->sizeHint();
        b->setGeometry(int(right) - size.width(), top + (int(kRowHeight) - size.height()) / 2, size.width(), size.height());
        right -= size.width();
    }
}

void MobilePopoverHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const auto c = theme.colorScheme();
    if (!props_.title.isEmpty()) {
        QPainterPath box;
        const QRectF r(rect());
        box.addRoundedRect(r, 20, 20);
        box.addRect(r.adjusted(0, r.height() / 2, 0, 0));  // square bottom corners
        // The rounded box and the lower-half rectangle overlap. Under QPainterPath's default
        // odd-even rule the overlap would become a hole; winding fill joins them, and it has to be
        // set before simplified() reads it.
        box.setFillRule(Qt::WindingFill);
        painter.fillPath(box.simplified(), c.fillSubtle);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.fillStrong);
    painter.drawRoundedRect(handleRect(), 4, 4);
    if (!props_.title.isEmpty()) {
        const kit::TextStyle style = theme.textTheme().controlsSingle.withColor(c.textSecondary);
        const QRectF t = titleRect();
        const QString shown = QFontMetricsF(style.toFont()).elidedText(props_.title, Qt::ElideRight, t.width());
        kit::layoutText(shown, style, 0, Qt::AlignLeft, &painter, QPointF(t.left(), t.center().y() - style.lineHeight() / 2));
    }
}

}  // namespace zyn

namespace zyn {

bool handleRowColumnKey(QWidget* column, QKeyEvent* event) {
    // Arrows and Enter on the numpad carry KeypadModifier, so that one is let through; any other
    // modifier leaves the key to someone else.
    if (!column || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    std::vector<PopoverTile*> rows;
    // isEnabled asks about the widget, not props().enabled, so a row disabled by its props can
    // still take the keyboard. isVisibleTo judges the row relative to the column, whether or not
    // the column itself is on screen.
    for (PopoverTile* row : column->findChildren<PopoverTile*>())
        if (row->isVisibleTo(column) && row->isEnabled() && row->props().interactive) rows.push_back(row);
    // findChildren does not answer in screen order, so the rows are sorted by their top edge in
    // the column's coordinates, which also works for rows nested in other widgets.
    std::sort(rows.begin(), rows.end(), [column](const PopoverTile* l, const PopoverTile* r) {
        return l->mapTo(column, QPoint()).y() < r->mapTo(column, QPoint()).y();
    });
    const auto held = std::find_if(rows.begin(), rows.end(), [](const PopoverTile* row) { return row->hasFocus(); });
    const int count = int(rows.size());
    const int at = held == rows.end() ? -1 : int(held - rows.begin());
    switch (event->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            if (count == 0) return false;
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // Adding count keeps the remainder from going negative: with 3 rows, Up from row 0
            // gives (0 - 1 + 3) % 3 = 2 and Down from row 2 gives 6 % 3 = 0. With no row focused,
            // Down starts at the first and Up at the last.
            rows[std::size_t(at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count)]->setFocus(Qt::TabFocusReason);
            event->accept();
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            // The key is left unaccepted when no row holds the focus, so another handler can still
            // use it.
            if (at < 0) return false;
            PopoverTile* row = rows[std::size_t(at)];
            if (row->props().enabled && row->props().onTap) {
                // The tap may close the popover and with it the row.
                const std::function<void()> tap = row->props().onTap;
                tap();
            }
            // Also reached for a disabled row or one without a tap, where the key is swallowed
            // with no effect. `row` may be gone by now, so only the event is used.
            event->accept();
            return true;
        }
        default: return false;
    }
}

}  // namespace zyn

#include "moc_popover_tile.cpp"
