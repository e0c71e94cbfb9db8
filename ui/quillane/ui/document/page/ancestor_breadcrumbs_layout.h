#pragma once

// Where the toolbar's parent lists go: how the offered width is shared among their titles, and
// whether only the first and last titles are shown around "...". A pure function over a text
// measure, so the widget and its tests share it.

#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

struct AncestorBreadcrumbsLayout {
    struct DrawnTitle {
        int ancestorIndex = 0;
        qreal x = 0;
        qreal width = 0;
        friend bool operator==(const DrawnTitle&, const DrawnTitle&) = default;
    };
    // Per ancestor: the width its title was laid out at, and how much of its natural width was cut (0 to 1).
    std::vector<qreal> titleWidths;
    std::vector<qreal> overflowingPercent;
    bool hidesMiddleTitles = false;
    // The titles in drawing order with their places; in the hidden-middle mode the first and the
    // last ancestor, with "..." between them at `ellipsisX`.
    std::vector<DrawnTitle> drawn;
    qreal ellipsisX = 0;

    // The ancestor whose drawn title contains `x` (left inclusive, right exclusive), if any.
    std::optional<int> ancestorAt(qreal x) const;
};

// `naturalWidth` measures a title on one line; a title laid out narrower is cut with "...".
AncestorBreadcrumbsLayout layoutAncestorBreadcrumbs(const QStringList& titles, qreal width, qreal separatorWidth,
                                                    qreal ellipsisWidth, const std::function<qreal(const QString&)>& naturalWidth);

}  // namespace quillane
