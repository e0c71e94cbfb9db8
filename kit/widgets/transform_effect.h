#pragma once

#include <QGraphicsEffect>
#include <QWidget>
#include <QPainterPath>
#include <QRegion>

#include <cstdint>
#include <optional>

namespace kit {

// Draws a widget's subtree as a picture of itself, scaled about its centre, faded and clipped
// to a path (antialiased, in the widget's coordinates): one effect for all three, so a subtree
// never nests a second effect. At scale 1, opacity 1 and without a clip it draws as usual, or,
// when it holds a widget drawn through an effect, as a picture of itself (the effect's own
// parent is the widget it draws).
class TransformEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TransformEffect(QObject* parent = nullptr);
    void setScale(double scale);
    void setOpacity(double opacity);
    void setClipPath(std::optional<QPainterPath> clip);
    // Clips to `rect` with its corners rounded by `radius`. While the effect only clips (scale 1,
    // opacity 1, no effect drawn below), what is exposed away from the corners is drawn straight,
    // and only the exposed parts of the corners go through a picture of themselves: a small
    // repaint inside a large card (a list scrolled) draws that part, not the whole card, also
    // while a widget inside fades through an effect of its own.
    void setRoundedClip(const QRect& rect, double radius);
    double scale() const { return scale_; }
    double opacity() const { return opacity_; }
    const std::optional<QPainterPath>& clipPath() const { return clip_; }
    bool isIdentity() const { return scale_ == 1.0 && opacity_ == 1.0 && !clip_; }
    // Where what the widget paints does not reach the screen as it is, in the widget's
    // coordinates: nothing while the effect neither scales nor fades nor clips, the corners'
    // squares (and what lies outside the rectangle) of a rounded clip. None while it scales,
    // fades or clips to another path: then no part is known to be drawn as painted. Pixels moved
    // on the screen inside the widget stay right outside this region.
    std::optional<QRegion> regionNotDrawnAsPainted() const;
    // Renders `widget`, which this effect draws, through `painter` at `offset` without the effect
    // (`flags` as QWidget::render's): not scaled, faded or clipped. Qt draws such a widget only
    // through its effect, and the effect's picture of it is empty while a render of it is under
    // way; asked here, the effect's draw renders the widget itself, which Qt's drawing of the
    // effect then paints as usual. Nothing is cached or scheduled for repaint.
    void renderWithout(QWidget* widget, QPainter* painter, QPoint offset, QWidget::RenderFlags flags);
    // The pixels of the pictures the last draw of exposed parts went through (tests may ask).
    std::int64_t picturedPixels() const { return picturedPixels_; }

protected:
    void draw(QPainter* painter) override;

private:
    // Whether `widget`, drawn through this effect, holds a shown widget drawn through an effect.
    bool drawsAnEffectBelow(const QWidget* widget) const;
    // Draws what the painter exposes of `widget` clipped, as setRoundedClip says; false when the
    // exposed region is unknown.
    bool drawClippedInParts(QPainter* painter, QWidget* widget);
    // The same for a widget that holds a widget drawn through an effect: the exposed part goes
    // through pictures of itself, drawn straight away from the corners and clipped at them: one
    // for each stretch of it down the widget (the strip under a growing row at the top, the
    // corners at the bottom), not one of the whole height between them.
    void drawExposedThroughPicture(QPainter* painter, QWidget* widget, const QRegion& exposed);
    void drawThroughPicture(QPainter* painter, QWidget* widget, const QRegion& exposed);

    double scale_ = 1.0;
    double opacity_ = 1.0;
    std::optional<QPainterPath> clip_;
    // The part of the widget the clip leaves whole (a rounded clip's inside, its corners aside).
    QRegion unclipped_;
    // Set while renderWithout runs.
    struct Without {
        QWidget* widget;
        QWidget::RenderFlags flags;
    };
    std::optional<Without> without_;
    std::int64_t picturedPixels_ = 0;
};

// The two ways of hiding a subtree. Offstage: hidden (not laid out for display, not painted, not
// hit, out of focus, its animation drivers muted), its state kept. Paints nothing: still laid
// out and hit-testable, only not drawn (through the subtree's transform effect, at opacity 0).
void setOffstage(QWidget* widget, bool offstage);
// Fades a subtree to `opacity` through its transform effect, which it has only while it is not
// fully opaque (or also scales or clips): at rest it draws as itself. An effect kept at identity
// under another effect (a rounded card's clip draws its children through a picture) draws its
// widget a second time, offset by the widget's position.
void setFadeOpacity(QWidget* widget, double opacity);
void setPaintsNothing(QWidget* widget, bool paintsNothing);
bool paintsNothing(const QWidget* widget);

// What the effects around `content` (on it and its ancestors up to its window) cut of what it
// paints, in its coordinates: where pixels moved on the screen inside it are not what a repaint
// would draw. Empty without such effects; none when one scales, fades or is not a
// TransformEffect (then no moved pixel is known to be right).
std::optional<QRegion> regionCutAround(const QWidget* content);

// Scrolls what `content` and its children show by `dy` whole pixels, as QWidget::scroll does,
// moving the painted pixels on the screen instead of painting them again: only the strip that
// comes in is painted, with what lies behind it, and where `cuts` (regionCutAround) says the
// effects around cut the picture, the pixels moved into and out of the cut. For a widget that
// paints nothing of its own over a background that is the same everywhere behind it (its
// pixels can move with it unseen); its children follow the move. Given an `area`, only the
// pixels there move, and the children stay where they are (the caller places them).
void movePaintedPixels(QWidget* content, int dy, const QRegion& cuts, const QRect& area = QRect());

}  // namespace kit
