/*
 * Paints the breadcrumbs and finds the title under the mouse from one stored layout, so a title is
 * hit where it was drawn. New ancestors, a new team or a resize recompute the layout in relayout,
 * which also asks for a repaint. Mouse moves set hovered_, which painting and the button release
 * then read. Layout positions count from the first title, so paintEvent adds titlesLeft() and
 * mouseMoveEvent subtracts it.
 */
#include "ui/quillane/ui/document/page/view/ancestor_breadcrumbs.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include <utility>

namespace quillane {

namespace {
const QString separator = QStringLiteral(" / ");
const QString ellipsis = QStringLiteral("...");
constexpr qreal avatarSize = 16;
constexpr qreal avatarGap = 4;
}  // namespace

AncestorBreadcrumbs::AncestorBreadcrumbs(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("documentBreadcrumbs"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// An equal list returns early, which spares a layout and a repaint when the same ancestors are set
// again.
void AncestorBreadcrumbs::setAncestors(std::vector<DocumentAncestor> ancestors) {
    if (ancestors == ancestors_) return;
    ancestors_ = std::move(ancestors);
    relayout();
}

// Needs a new layout too: the avatar and its "/ " take width away from the titles.
void AncestorBreadcrumbs::setTeam(std::optional<QString> teamName) {
    if (teamName == team_) return;
    team_ = std::move(teamName);
    relayout();
}

QSize AncestorBreadcrumbs::sizeHint() const {
    const QFontMetricsF metrics(zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont());
    // The taller of text and avatar, rounded up so that nothing is clipped: a text height of 17.2
    // gives 18.
    return {200, static_cast<int>(std::ceil(std::max<qreal>(metrics.height(), avatarSize)))};
}

// Where the first title starts. With a "/ " 9 wide this is 16 + 4 + 9 = 29; without a team or
// without ancestors it is 0.
qreal AncestorBreadcrumbs::titlesLeft() const {
    if (!showsLeadingSeparator()) return 0;
    const QFontMetricsF metrics(zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont());
    return avatarSize + avatarGap + metrics.horizontalAdvance(QStringLiteral("/ "));
}

void AncestorBreadcrumbs::relayout() {
    const QFontMetricsF metrics(zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont());
    QStringList titles;
    for (const DocumentAncestor& ancestor : ancestors_) titles.append(ancestor.title);
    // The width is held at 0 or more, as a narrow widget can be smaller than the avatar part.
    layout_ = layoutAncestorBreadcrumbs(titles, std::max<qreal>(0, width() - titlesLeft()), metrics.horizontalAdvance(separator),
                                        metrics.horizontalAdvance(ellipsis),
                                        [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
    update();
}

void AncestorBreadcrumbs::resizeEvent(QResizeEvent*) { relayout(); }

void AncestorBreadcrumbs::paintEvent(QPaintEvent*) {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& colours = theme.colorScheme();
    const QFont font = theme.textTheme().metadataSingle.toFont();
    const QFontMetricsF metrics(font);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    // Centres the line of text and moves down to its baseline, which drawText expects at a point:
    // height 20, text 16 and ascent 12 give 2 + 12 = 14.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    qreal left = 0;
    if (team_) {
        const QRectF circle(0, (height() - avatarSize) / 2, avatarSize, avatarSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.purple);
        painter.drawEllipse(circle);
        QFont initialFont = font;
        initialFont.setPixelSize(9);
        initialFont.setBold(true);
        painter.setFont(initialFont);
        painter.setPen(colours.textInverse);
        painter.drawText(circle, Qt::AlignCenter, team_->left(1).toUpper());
        // The initial used a small bold font; the titles need the one that the layout was measured
        // with.
        painter.setFont(font);
        if (showsLeadingSeparator()) {
            painter.setPen(colours.textSecondary);
            painter.drawText(QPointF(avatarSize + avatarGap, baseline), QStringLiteral("/ "));
            left = titlesLeft();
        }
    }
    if (ancestors_.empty()) return;
    for (std::size_t i = 0; i < layout_.drawn.size(); ++i) {
        const auto& drawn = layout_.drawn[i];
        // An empty hovered_ equals no index, so without a hover each title takes the secondary
        // colour.
        const bool hovered = hovered_ == drawn.ancestorIndex;
        painter.setPen(hovered ? colours.textPrimary : colours.textSecondary);
        painter.drawText(QPointF(left + drawn.x, baseline), drawn.text);
        if (i + 1 == layout_.drawn.size()) break;
        painter.setPen(colours.textSecondary);
        // Placed after the title's laid-out width, not its painted text, so it agrees with the
        // positions that hit testing uses.
        painter.drawText(QPointF(left + drawn.x + drawn.width, baseline), separator);
        // Follows the first title and its separator, giving "first / ... / last".
        if (layout_.hidesMiddleTitles) {
            painter.drawText(QPointF(left + layout_.ellipsisX, baseline), ellipsis);
            painter.drawText(QPointF(left + layout_.ellipsisX + metrics.horizontalAdvance(ellipsis), baseline), separator);
        }
    }
}

void AncestorBreadcrumbs::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<int> index = layout_.ancestorAt(event->position().x() - titlesLeft());
    // Moving within the same title changes nothing, so it causes no repaint.
    if (index == hovered_) return;
    hovered_ = index;
    setCursor(index ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void AncestorBreadcrumbs::mouseReleaseEvent(QMouseEvent* event) {
    // setAncestors leaves hovered_ as it was, so the index can lie beyond a shorter new list; the
    // bounds check keeps the access below valid.
    if (event->button() != Qt::LeftButton || !hovered_ || *hovered_ >= static_cast<int>(ancestors_.size())) return;
    if (onAncestorPressed) onAncestorPressed(ancestors_[static_cast<std::size_t>(*hovered_)]);
}

// No move event arrives once the mouse is outside, so the highlight and the cursor are reset here.
void AncestorBreadcrumbs::leaveEvent(QEvent*) {
    if (!hovered_) return;
    hovered_.reset();
    unsetCursor();
    update();
}

}  // namespace quillane

#include "moc_ancestor_breadcrumbs.cpp"
