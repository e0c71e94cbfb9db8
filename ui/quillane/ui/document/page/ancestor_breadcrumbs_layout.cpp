/*
 * Shares a toolbar's width among ancestor titles and finds the title under a point.
 * layoutAncestorBreadcrumbs() first gives each title a width, then decides whether to draw all of
 * them or just the first and last around an ellipsis, and has cutAncestorTitle() shorten the text
 * to each width. ancestorAt() later reads the drawn places that this pass stored.
 */
#include "ui/quillane/ui/document/page/ancestor_breadcrumbs_layout.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace quillane {

std::optional<int> AncestorBreadcrumbsLayout::ancestorAt(qreal x) const {
    // Separators and the "..." belong to no title. A title at 0 with width 50 is hit at 49.9 but
    // not at 50, and one of zero width cannot be hit.
    for (const DrawnTitle& title : drawn)
        if (x >= title.x && x < title.x + title.width) return title.ancestorIndex;
    return std::nullopt;
}

QString cutAncestorTitle(const QString& text, qreal width, const std::function<qreal(const QString&)>& naturalWidth) {
    // Half a pixel of slack for the fractions of the measured widths.
    const auto fits = [&](const QString& candidate) { return naturalWidth(candidate) <= width + 0.5; };
    if (fits(text)) return text;
    const QString ellipsis = QStringLiteral("...");
    if (!fits(ellipsis)) return {};
    QString best = ellipsis;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // Steps by grapheme so that an emoji or accented letter is not split, and stops at the first
    // start that is too wide. With 1 pixel per character and width 8, "Project plan" becomes
    // "Proje...".
    for (qsizetype end = graphemes.toNextBoundary(); end > 0 && end < text.size(); end = graphemes.toNextBoundary()) {
        const QString candidate = text.left(end).trimmed() + ellipsis;
        if (!fits(candidate)) break;
        best = candidate;
    }
    return best;
}

AncestorBreadcrumbsLayout layoutAncestorBreadcrumbs(const QStringList& titles, qreal width, qreal separatorWidth,
                                                    qreal ellipsisWidth, const std::function<qreal(const QString&)>& naturalWidth) {
    AncestorBreadcrumbsLayout layout;
    const int n = static_cast<int>(titles.size());
    if (n == 0) return layout;
    std::vector<qreal> natural;
    for (const QString& title : titles) natural.push_back(std::max<qreal>(0, naturalWidth(title)));
    // Room for the titles alone: three titles in 320 pixels with separators of 10 leave 300.
    const qreal budget = std::max<qreal>(0, width - (n - 1) * separatorWidth);
    // Writes by index, so both vectors must be sized before the first call. A later call for the
    // same title replaces its earlier result.
    const auto cut = [&](int i, qreal maxWidth) {
        const qreal taken = std::min(natural[i], std::max<qreal>(0, maxWidth));
        layout.titleWidths[i] = taken;
        layout.overflowingPercent[i] = natural[i] > 0 ? (natural[i] - taken) / natural[i] : 0;
        return taken;
    };
    layout.titleWidths.assign(n, 0);
    layout.overflowingPercent.assign(n, 0);
    // Each title in turn takes at most an even share of what is left; a narrow one leaves the
    // rest to the titles after it.
    qreal available = budget;
    // With 300 to share and natural widths of 50, 200 and 200, the shares are 100, 125 and 125;
    // the first title takes only 50, the others 125 each.
    for (int i = 0; i < n; ++i) available -= cut(i, available / (n - i));

    // The middle is hidden only when some title lost more than half its width. In the example
    // above 75 of 200 is 0.375, so all three stay.
    const bool overflowing = std::any_of(layout.overflowingPercent.begin(), layout.overflowingPercent.end(),
                                         [](qreal percent) { return percent > 0.5; });
    if (n > 2 && overflowing) {
        layout.hidesMiddleTitles = true;
        const int last = n - 1;
        cut(0, budget / 2);
        cut(last, budget / 2);
        const bool firstCut = layout.titleWidths[0] < natural[0];
        const bool lastCut = layout.titleWidths[last] < natural[last];
        // When just one of the two is cut, it gets what the other left over: of 300, a first title
        // of 50 leaves the last up to 250. When both are cut, each keeps its half.
        if (firstCut != lastCut) {
            if (firstCut) cut(0, budget - layout.titleWidths[last]);
            else cut(last, budget - layout.titleWidths[0]);
        }
        layout.drawn.push_back({0, 0, layout.titleWidths[0], cutAncestorTitle(titles[0], layout.titleWidths[0], naturalWidth)});
        // With a first title of 50, separators of 10 and an ellipsis of 12, the ellipsis starts at
        // 60 and the last title at 82. The hidden titles keep their widths from the first pass.
        layout.ellipsisX = layout.titleWidths[0] + separatorWidth;
        layout.drawn.push_back({last, layout.ellipsisX + ellipsisWidth + separatorWidth, layout.titleWidths[last],
                                cutAncestorTitle(titles[last], layout.titleWidths[last], naturalWidth)});
        return layout;
    }
    qreal x = 0;
    for (int i = 0; i < n; ++i) {
        layout.drawn.push_back({i, x, layout.titleWidths[i], cutAncestorTitle(titles[i], layout.titleWidths[i], naturalWidth)});
        x += layout.titleWidths[i] + separatorWidth;
    }
    return layout;
}

}  // namespace quillane
