/*
 * Lays out one row of a page card by hand, without a Qt layout: a leading margin, the content and
 * a trailing margin, centred in the width given. Setters, resizes and hover changes all end in
 * place(), which computes every geometry and visibility anew. heightForWidth() divides the width
 * in the same way as place(), so the two must change together.
 */
#include "ui/zyn_design/src/widgets/page_card/item_scaffold.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <algorithm>

namespace zyn {

namespace {
constexpr double kContentWidth = 670;
constexpr int kLeadingPadding = 8;

int heightOf(const QWidget* w, int width) {
    if (!w) return 0;
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}
}  // namespace

PageCardItemScaffold::PageCardItemScaffold(QWidget* child, QWidget* parent) : QWidget(parent) {
    adopt(child_, child);
}

// Takes ownership of the widget and deletes the slot's previous one at once, so the new widget
// must not be the one already there. Null empties the slot.
void PageCardItemScaffold::adopt(QPointer<QWidget>& slot, QWidget* widget) {
    delete slot.data();
    slot = widget;
    if (widget) widget->setParent(this);
    place();
}

void PageCardItemScaffold::setLeading(QWidget* leading) { adopt(leading_, leading); }
void PageCardItemScaffold::setTrailing(QWidget* trailing) { adopt(trailing_, trailing); }
void PageCardItemScaffold::setHoverTrailing(QWidget* hoverTrailing) { adopt(hoverTrailing_, hoverTrailing); }

void PageCardItemScaffold::setMargin(std::optional<double> margin) {
    margin_ = margin;
    place();
}

void PageCardItemScaffold::setLeadingWidth(std::optional<double> width) {
    leadingWidth_ = width;
    place();
}

double PageCardItemScaffold::margin() const {
    return margin_.value_or(QuillaneTheme::of(this).spacingScheme().gutter);
}

// Without a width of its own the leading side follows the margin, which keeps the content centred
// in the row.
double PageCardItemScaffold::leadingWidth() const { return leadingWidth_.value_or(margin()); }

QRect PageCardItemScaffold::rowRect(int width) const {
    // With a margin of 52 the row is at most 774 wide: in a width of 1000 it starts at 113, while
    // in 600 it fills the width from 0.
    const int rowWidth = static_cast<int>(std::min<double>(width, 2 * margin() + kContentWidth));
    return QRect((width - rowWidth) / 2, 0, rowWidth, height());
}

int PageCardItemScaffold::heightForWidth(int width) const {
    const QRect row = rowRect(width);
    const int contentWidth = std::max(0, static_cast<int>(row.width() - leadingWidth() - margin()));
    const int trailingWidth = static_cast<int>(margin());
    // The hover content counts even while hidden, so the row does not change its height when the
    // pointer enters.
    return std::max({heightOf(child_, contentWidth), heightOf(leading_, static_cast<int>(leadingWidth()) - kLeadingPadding),
                     heightOf(trailing_, trailingWidth), heightOf(hoverTrailing_, trailingWidth)});
}

QSize PageCardItemScaffold::sizeHint() const {
    const int w = static_cast<int>(2 * margin() + kContentWidth);
    return {w, heightForWidth(w)};
}

void PageCardItemScaffold::place() {
    const QRect row = rowRect(width());
    const int lead = static_cast<int>(leadingWidth());
    const int trail = static_cast<int>(margin());
    const int contentWidth = std::max(0, row.width() - lead - trail);
    if (leading_) {
        const QSize s = leading_->sizeHint().boundedTo(QSize(lead - kLeadingPadding, height()));
        // Aligned to the right, 8 short of the content: with a leading width of 52, a handle 24
        // wide starts 20 into the row.
        leading_->setGeometry(row.x() + lead - kLeadingPadding - s.width(), 0, s.width(), s.height());
    }
    if (child_) {
        // The child at full width, aligned to the bottom of the row.
        const int h = heightOf(child_, contentWidth);
        // In a row 40 high, a child 24 high starts at 16.
        child_->setGeometry(row.x() + lead, height() - h, contentWidth, h);
    }
    const int trailingX = row.x() + lead + contentWidth;
    for (QWidget* w : {trailing_.data(), hoverTrailing_.data()}) {
        if (!w) continue;
        const QSize s = w->sizeHint().boundedTo(QSize(trail, height()));
        w->setGeometry(trailingX, 0, s.width(), s.height());
    }
    // Hover content stays laid out; it shows only while hovered, and then in place of the
    // trailing content.
    if (hoverTrailing_) hoverTrailing_->setVisible(hovered_);
    // Without hover content, the trailing content stays visible while the row is hovered.
    if (trailing_) trailing_->setVisible(!(hovered_ && hoverTrailing_));
}

void PageCardItemScaffold::resizeEvent(QResizeEvent*) { place(); }

void PageCardItemScaffold::enterEvent(QEnterEvent*) {
    hovered_ = true;
    place();
}

void PageCardItemScaffold::leaveEvent(QEvent*) {
    hovered_ = false;
    place();
}

}  // namespace zyn

#include "moc_item_scaffold.cpp"
