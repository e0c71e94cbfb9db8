/*
 * Paints an empty task list: an SVG of task cards in light or dark colours with a line of text
 * under it, in a widget whose height follows an openness from 0 to 1. setOpenness() stores the
 * share and asks the layout to measure again, and the size hints answer with shownHeight().
 * Painting uses the full-height layout, shifted so that its bottom edge stays in view.
 */
#include "ui/quillane/ui/task_list/view/empty_task_list_state.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <QSvgRenderer>

namespace quillane {

namespace {

// Three task cards, the front one checked off in the accent colour.
QByteArray drawing(const char* card, const char* edge, const char* line, const char* ring) {
    // The four-string arg() fills all markers in one pass: %1 card, %2 edge, %3 text lines, %4
    // ring. The tick and its circle have fixed colours and look the same in both themes.
    return QStringLiteral(
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="216" height="105" viewBox="0 0 216 105">)"
               R"(<rect x="28" y="6" width="172" height="26" rx="9" fill="%1" stroke="%2" opacity="0.55"/>)"
               R"(<rect x="16" y="28" width="188" height="30" rx="10" fill="%1" stroke="%2" opacity="0.8"/>)"
               R"(<circle cx="34" cy="43" r="6" fill="none" stroke="%4" stroke-width="1.5"/>)"
               R"(<rect x="48" y="40" width="92" height="6" rx="3" fill="%3"/>)"
               R"(<rect x="4" y="56" width="208" height="40" rx="12" fill="%1" stroke="%2"/>)"
               R"(<circle cx="26" cy="76" r="8" fill="#F84F39"/>)"
               R"(<path d="M22 76.2 L25 79.2 L30.4 73.4" fill="none" stroke="#FFFFFF" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>)"
               R"(<rect x="44" y="70" width="112" height="6" rx="3" fill="%3"/>)"
               R"(<rect x="44" y="81" width="64" height="5" rx="2.5" fill="%3" opacity="0.6"/>)"
               R"(</svg>)")
        .arg(QLatin1String(card), QLatin1String(edge), QLatin1String(line), QLatin1String(ring))
        .toUtf8();
}

}  // namespace

EmptyTaskListState::EmptyTaskListState(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setObjectName(QStringLiteral("taskListEmpty"));
    // A fixed vertical policy keeps a layout at the height of the size hint, which is what makes
    // the openness show.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void EmptyTaskListState::setOpenness(double open) {
    // Clamped before comparing, so 1.2 on a fully open state counts as no change and causes no new
    // layout.
    open = std::clamp(open, 0.0, 1.0);
    if (open == open_) return;
    open_ = open;
    updateGeometry();
}

// The full height is 105 + 48 + 24 = 177, so an openness of 0.5 gives 88.5, rounded to 89.
int EmptyTaskListState::shownHeight() const { return int(std::lround(kFullHeight * open_)); }

QByteArray EmptyTaskListState::illustration(bool dark) {
    return dark ? drawing("#2B2B38", "#3B3B4A", "#3B3B4A", "#5A5A6C") : drawing("#FFFFFF", "#E2E2EA", "#E6E6EE", "#C2C2CE");
}

void EmptyTaskListState::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Growing from the bottom: a partly open state shows its lower part.
    painter.translate(0, height() - fullHeight());
    // Positions are those of the fully open widget. At a height of 89 everything is moved up by
    // 88, so of the art, from 24 to 129, the lowest 41 pixels show.
    const QRect art(QPoint(20, 24), kIllustrationSize);
    // Made anew for each paint, so a changed theme needs no more than a repaint.
    QSvgRenderer renderer(illustration(theme.brightness() == zyn::Brightness::dark));
    renderer.render(&painter, QRectF(art));
    painter.setFont(theme.textTheme().textInfo.toFont());
    painter.setPen(theme.colorScheme().textSecondary);
    // QRect::bottom() is the last row inside the art, 128, so the text box runs from 140 to 168
    // and fits in the 177.
    painter.drawText(QRect(20, art.bottom() + 12, width() - 40, 28), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

}  // namespace quillane

#include "moc_empty_task_list_state.cpp"
