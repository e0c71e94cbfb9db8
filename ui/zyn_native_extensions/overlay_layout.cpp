/*
 * Computes rectangles for the lift overlay and keeps no state between calls. layoutMenu picks a
 * strategy from the overlay's size; the strategy measures the menu, lists candidate arrangements
 * in order of preference and lets bestFit choose one. The result carries a function for the menu's
 * corner instead of a fixed point, so the caller can apply it to whatever rectangle
 * primaryItemRect gives for the current moment. Continuity across calls comes from the caller
 * passing the previously chosen name back in.
 */
#include "ui/zyn_native_extensions/overlay_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zyn::drag_interaction {
namespace {

constexpr double kGap = 15;
constexpr double kTolerance = 0.001;

// One candidate arrangement: the menu's corner follows the preview through `position`.
struct Geometry {
    QString name;
    QRectF preview;
    QSizeF menuSize;
    std::function<QPointF(const QRectF&)> position;
    MenuAlignment alignment;

    // Evaluated on each call, so translating the preview carries the menu along with it.
    QRectF menuRect() const { return QRectF(position(preview), menuSize); }
    QRectF bounds() const { return preview.united(menuRect()); }
};

bool insideWithTolerance(const QRectF& r, const QRectF& b) {
    return r.left() >= b.left() - kTolerance && r.top() >= b.top() - kTolerance && r.right() <= b.right() + kTolerance &&
           r.bottom() <= b.bottom() + kTolerance;
}

// Shifts the union of preview and menu without resizing it. In bounds 0 to 100, a union from 50 to
// 130 gets dx = -30 and ends at 20 to 100. One that sticks out on both sides gets both
// corrections: -10 to 110 gives 10 - 10 = 0 and stays where it is.
Geometry plainFit(Geometry g, const QRectF& b) {
    const QRectF u = g.bounds();
    double dx = 0, dy = 0;
    if (u.left() < b.left()) dx += b.left() - u.left();
    if (u.right() > b.right()) dx += b.right() - u.right();
    if (u.top() < b.top()) dy += b.top() - u.top();
    if (u.bottom() > b.bottom()) dy += b.bottom() - u.bottom();
    g.preview.translate(dx, dy);
    return g;
}

// Preview and menu side by side are each kept on screen vertically on their own.
Geometry horizontalFit(const Geometry& original, const QRectF& b) {
    Geometry g = plainFit(original, b);
    const QRectF moved = moveIntoRect(original.preview, b);
    // The preview goes back to its own nearest position and the difference is built into the
    // menu's function, leaving the menu where plainFit put it. With bounds 0 to 600, a preview at
    // 500 to 580 and a menu at 500 to 800, plainFit moves both up by 200; the preview returns to
    // 500 and the menu stays at 300.
    const double dy = g.preview.top() - moved.top();
    g.preview.moveTop(moved.top());
    g.position = [position = original.position, dy](const QRectF& p) { return position(p) + QPointF(0, dy); };
    return g;
}

Geometry fitGeometry(const Geometry& g, const QRectF& b) {
    const QRectF menu = g.menuRect();
    // A menu wholly to the left or right of the preview counts as side by side; one that overlaps
    // it horizontally is above or below and has to move together with it.
    if (menu.left() > g.preview.right() || menu.right() < g.preview.left()) return horizontalFit(g, b);
    return plainFit(g, b);
}

// Four rules in order: the previous arrangement if it is among the candidates, even when another
// would now fit better; the first candidate that fits unmoved; the one whose preview moves least
// among those small enough for the bounds; and the first candidate as it stands when nothing fits.
Geometry bestFit(const QRectF& b, const std::vector<Geometry>& candidates, const std::optional<QString>& previous) {
    if (previous)
        for (const auto& g : candidates)
            if (g.name == *previous) return fitGeometry(g, b);
    for (const auto& g : candidates)
        if (insideWithTolerance(g.bounds(), b)) return g;
    std::optional<Geometry> best;
    double bestMove = 0;
    for (const auto& g : candidates) {
        const QRectF u = g.bounds();
        if (u.width() > b.width() + kTolerance || u.height() > b.height() + kTolerance) continue;
        const Geometry fitted = fitGeometry(g, b);
        const QPointF d = fitted.preview.center() - g.preview.center();
        const double move = d.x() * d.x() + d.y() * d.y();
        // Distances are compared squared, and a later candidate has to beat the best by more than
        // the tolerance, so near-ties go to the earlier one.
        if (!best || move < bestMove - kTolerance) {
            best = fitted;
            bestMove = move;
        }
    }
    return best ? *best : candidates.front();
}

MenuLayout resultOf(const Geometry& g, double extent, bool scrollable) {
    return MenuLayout{g.name, g.preview, g.position, extent, scrollable, g.alignment};
}

MenuLayout generalLayout(const MenuLayoutInput& in, bool verticalAllowed) {
    const QRectF& b = in.bounds;
    const QSizeF menu = in.measureMenu(b.size());
    const double w = menu.width(), h = menu.height();
    // The preview is limited to the width left beside the menu even if it ends up above or below
    // it, so one preview size serves all candidates.
    QRectF preview(QPointF(), fitInto(in.previewSize, QSizeF(b.width() - w - kGap, b.height())));
    preview.moveCenter(in.itemRect.center());
    using A = MenuAlignment;
    auto at = [&](const char* name, std::function<QPointF(const QRectF&)> position, A alignment) {
        return Geometry{QString::fromLatin1(name), preview, menu, std::move(position), alignment};
    };
    const std::vector<Geometry> vertical = {
        at("vertical-bottom-left", [](const QRectF& p) { return QPointF(p.left(), p.bottom() + kGap); }, A::topLeft),
        at("vertical-bottom-right", [w](const QRectF& p) { return QPointF(p.right() - w, p.bottom() + kGap); }, A::topRight),
        at("vertical-top-left", [h](const QRectF& p) { return QPointF(p.left(), p.top() - kGap - h); }, A::bottomLeft),
        at("vertical-top-right", [w, h](const QRectF& p) { return QPointF(p.right() - w, p.top() - kGap - h); }, A::bottomRight),
    };
    const std::vector<Geometry> horizontal = {
        at("horizontal-top-right", [](const QRectF& p) { return QPointF(p.right() + kGap, p.top()); }, A::topLeft),
        at("horizontal-bottom-right", [h](const QRectF& p) { return QPointF(p.right() + kGap, p.bottom() - h); }, A::bottomLeft),
        at("horizontal-top-left", [w](const QRectF& p) { return QPointF(p.left() - kGap - w, p.top()); }, A::topRight),
        at("horizontal-bottom-left", [w, h](const QRectF& p) { return QPointF(p.left() - kGap - w, p.bottom() - h); }, A::bottomRight),
    };
    std::vector<Geometry> candidates;
    // Order is preference: a wide preview tries the menu below or above first, a tall or square
    // one tries the sides first.
    const bool wide = in.previewSize.width() > in.previewSize.height();
    if (verticalAllowed && wide) candidates.insert(candidates.end(), vertical.begin(), vertical.end());
    candidates.insert(candidates.end(), horizontal.begin(), horizontal.end());
    if (verticalAllowed && !wide) candidates.insert(candidates.end(), vertical.begin(), vertical.end());
    return resultOf(bestFit(b, candidates, in.previousName), 0, true);
}

MenuLayout portraitLayout(const MenuLayoutInput& in) {
    const QRectF& b = in.bounds;
    const double W = b.width(), H = b.height(), f = in.menuDragOffset;
    const QSizeF small = fitInto(in.previewSize, QSizeF(W, H / 4));
    const QSizeF large = fitInto(in.previewSize, QSizeF(W, 3 * H / 4));
    const QSizeF menu = in.measureMenu(QSizeF(W, H - small.height() - kGap));
    const double w = menu.width();
    // c is how far the large preview, gap and menu overflow the height, and dragging the menu up
    // takes that much from the preview. With H = 700, a 350-high preview and a 450-high menu, c =
    // 350 + 15 + 450 - 700 = 115; at f = 1 the preview may be 235 high, and 235 + 15 + 450 is
    // exactly 700.
    const double c = std::max(0.0, large.height() + kGap + menu.height() - H);
    const double d = std::max(0.0, (in.itemRect.center().y() - b.top()) + small.height() / 2 + kGap + menu.height() - H);
    const QSizeF current = fitInto(in.previewSize, QSizeF(W, large.height() - f * c));
    QRectF base(QPointF(), large);
    base.moveCenter(in.itemRect.center());
    base.translate(0, -d);
    base = fitIntoRect(base, b);
    // Both candidates keep the base's top edge, so as the preview shrinks its bottom rises and the
    // menu below follows.
    const QRectF first(base.topLeft(), current);
    QRectF second = first;
    second.moveRight(base.right());
    const std::vector<Geometry> candidates = {
        {QStringLiteral("geometry-1"), first, menu, [](const QRectF& p) { return QPointF(p.left(), p.bottom() + kGap); }, MenuAlignment::topLeft},
        {QStringLiteral("geometry-2"), second, menu, [w](const QRectF& p) { return QPointF(p.right() - w, p.bottom() + kGap); },
         MenuAlignment::topRight},
    };
    // Height is extended by the overflow because the undragged arrangement is that much too tall
    // (815 in the example above); against the plain bounds both candidates would fail the size
    // check.
    const QRectF taller(b.topLeft(), QSizeF(W, H + c));
    // The menu's own list scrolls only when everything fits or the menu was dragged fully up.
    return resultOf(bestFit(taller, candidates, in.previousName), c, c == 0 || f == 1);
}

}  // namespace

QRectF inflateBy(const QRectF& rect, double k) {
    QRectF r(QPointF(), rect.size() * k);
    r.moveCenter(rect.center());
    return r;
}

namespace {
// Which edge to correct is judged on the original rectangle, but the position uses the new size.
// If the rectangle sticks out on both sides, the left or top edge wins.
QRectF placedInside(const QRectF& rect, QSizeF size, const QRectF& outer) {
    double left = rect.left(), top = rect.top();
    if (rect.left() < outer.left()) left = outer.left();
    else if (rect.right() > outer.right()) left = outer.right() - size.width();
    if (rect.top() < outer.top()) top = outer.top();
    else if (rect.bottom() > outer.bottom()) top = outer.bottom() - size.height();
    return QRectF(QPointF(left, top), size);
}
}  // namespace

QRectF fitIntoRect(const QRectF& rect, const QRectF& outer) {
    const double f = std::clamp(std::min(outer.width() / rect.width(), outer.height() / rect.height()), 0.0, 1.0);
    return placedInside(rect, rect.size() * f, outer);
}

QRectF moveIntoRect(const QRectF& rect, const QRectF& outer) { return placedInside(rect, rect.size(), outer); }

QSizeF fitInto(QSizeF size, QSizeF outer) {
    // A negative outer side, as when the menu takes the whole width in generalLayout, clamps the
    // factor to 0 and yields an empty size.
    const double f = std::clamp(std::min(outer.width() / size.width(), outer.height() / size.height()), 0.0, 1.0);
    return size * f;
}

QPointF rubberBand(QPointF d) {
    // Strong damping: a pull of 10 moves about 2, a pull of 100 about 4.
    auto band = [](double v) { return v == 0 ? 0.0 : std::copysign(std::log10(v * v + 1), v); };
    return QPointF(band(d.x()), band(d.y()));
}

double inflationFactor(QSizeF item, QSizeF overlay) {
    const double share = std::clamp(std::max(item.width() / overlay.width(), item.height() / overlay.height()), 0.0, 1.0);
    return 1.15 + (1.04 - 1.15) * share;
}

MenuLayout layoutMenu(QSizeF size, const MenuLayoutInput& input) {
    // 600 by 900 takes the general layout, 400 by 800 the portrait one, 800 by 400 the sides only.
    // A square below 550 also gets the sides only, since portrait needs height strictly above
    // width.
    if (std::min(size.width(), size.height()) >= 550) return generalLayout(input, true);
    if (size.height() > size.width()) return portraitLayout(input);
    return generalLayout(input, false);
}

QRectF lerpRect(const QRectF& from, const QRectF& to, double t) {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(mix(from.left(), to.left()), mix(from.top(), to.top())),
                  QSizeF(mix(from.width(), to.width()), mix(from.height(), to.height())));
}

PrimaryRect primaryItemRect(const PrimaryRectInput& in) {
    const double k0 = inflationFactor(in.itemRect.size(), in.overlaySize);
    // Scales the growth by the lift: 1 at lift 0, the full k0 at lift 1.
    const double k = (k0 - 1) * in.liftFactor + 1;
    QRectF rect = inflateBy(in.itemRect, k);
    std::optional<QRectF> preview = in.previewRect;
    // The preview is the lifted item itself: it grows with it.
    if (!in.hasCustomPreview && preview) preview = fitIntoRect(inflateBy(*preview, k), in.bounds);
    // The menu blend comes before the drag blend, so at drag factor 1 the result lies under the
    // finger whatever the menu factor. The overdrag shifts only the drawn rectangle, not the
    // preview rectangle that is returned.
    if (preview && in.menuFactor > 0) rect = lerpRect(rect, preview->translated(rubberBand(in.menuOverdrag)), in.menuFactor);
    if (in.dragFactor > 0) {
        QRectF underFinger(QPointF(), in.dragSize);
        underFinger.moveCenter(in.globalPosition);
        rect = lerpRect(rect, underFinger, in.dragFactor);
    }
    return {rect, preview};
}

}  // namespace zyn::drag_interaction
