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
        // The title as painted: whole when it fits, else cut to a start that fits with "...".
        QString text;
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

// `naturalWidth` measures a text on one line; a title laid out narrower than it is cut with "...".
// The longest start of `text` (whole characters, no trailing space) that fits `width` followed by
// "...", or `text` itself when it fits; "..." alone when no start does, nothing when not even it fits.
QString cutAncestorTitle(const QString& text, qreal width, const std::function<qreal(const QString&)>& naturalWidth);

AncestorBreadcrumbsLayout layoutAncestorBreadcrumbs(const QStringList& titles, qreal width, qreal separatorWidth,
                                                    qreal ellipsisWidth, const std::function<qreal(const QString&)>& naturalWidth);

}  // namespace quillane
