#pragma once

#include "kit/widgets/animation_driver.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPainter;

namespace zyn {

// A new list with `separator` between every two items (the same value at every position).
template <class T>
QList<T> intersperse(const QList<T>& items, const T& separator) {
    QList<T> out;
    out.reserve(items.isEmpty() ? 0 : items.size() * 2 - 1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) out.append(separator);
        out.append(items[i]);
    }
    return out;
}

// The clip of item `index` in a row of overlapping circles of `itemSize`: none for the first;
// for the others their square minus the left neighbour's circle grown by 0.25 (a thin gap), so
// the item on the left lies on top.
std::optional<QPainterPath> overlapClip(int index, double itemSize);

// A row of overlapping circular items (avatars): each child tight at itemSize × itemSize, at
// x = i × itemSize / 2; the group is (n / 2 + 1 / 2) × itemSize wide.
class OverlapGroup final : public QWidget {
    Q_OBJECT
public:
    OverlapGroup(double itemSize, QList<QWidget*> children, QWidget* parent = nullptr);
    void setItemSize(double itemSize);
    void setChildren(QList<QWidget*> children);  // takes them over; the old ones are deleted
    const QList<QPointer<QWidget>>& items() const { return items_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    double itemSize_;
    QList<QPointer<QWidget>> items_;
};

// Which of two transitions a direction-changing animation shows. An animation that reverses
// midway keeps the transition it started with until it settles (dismissed or completed).
class DualTransitionState {
public:
    explicit DualTransitionState(kit::AnimationStatus status) : effective_(status) {}
    // Applies a new status of the animation; true when the builder in use changed.
    bool onStatus(kit::AnimationStatus status);
    kit::AnimationStatus effective() const { return effective_; }
    bool usesForward() const {
        return effective_ == kit::AnimationStatus::dismissed || effective_ == kit::AnimationStatus::forward;
    }
    // The value handed to the builder in use: the animation's value going forward, 1 − value
    // going back.
    double proxyValue(double animationValue) const { return usesForward() ? animationValue : 1.0 - animationValue; }

private:
    kit::AnimationStatus effective_;
};

// Shows `child` under one of two transitions of a driver: `forward` while the effective status
// is dismissed or forward, `reverse` while it is reverse or completed; each gets the child and
// its proxy value on every change (the other is never applied).
class BetterDualTransitionBuilder final : public QWidget {
    Q_OBJECT
public:
    using Transition = std::function<void(QWidget* child, double value)>;
    BetterDualTransitionBuilder(kit::AnimationDriver* animation, Transition forward, Transition reverse,
                                QWidget* child, QWidget* parent = nullptr);
    ~BetterDualTransitionBuilder() override;
    void setAnimation(kit::AnimationDriver* animation);
    bool usesForward() const { return state_.usesForward(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void listen();
    void unlisten();
    void apply();

    kit::AnimationDriver* animation_;
    Transition forward_, reverse_;
    QPointer<QWidget> child_;
    DualTransitionState state_;
    int valueListener_ = -1, statusListener_ = -1;
};

// A box filled with `fill` (square corners) and, along its right edge over the full height, a
// strip of `accentWidth` (0 when none) in `accent` (transparent when none).
void paintOverflowedDecoratedBox(QPainter& painter, const QRectF& rect, QColor fill,
                                 std::optional<QColor> accent, std::optional<double> accentWidth);

// A small vector scene whose parts can be recoloured by name: shapes with named strokes and
// fills, and text runs.
struct ScenePaint {
    QString name;
    QColor color;
    double width = 0;  // strokes
};
struct SceneShape {
    QString name;
    QPainterPath path;
    std::vector<ScenePaint> fills, strokes;
};
struct SceneTextRun {
    QString name;
    QString text;
    QPointF position;
    double size = 12;
    std::vector<ScenePaint> fills;
};
struct Scene {
    QRectF bounds;
    std::vector<SceneShape> shapes;
    std::vector<SceneTextRun> textRuns;
    void draw(QPainter& painter) const;
};

struct SceneStrokeColor {
    QString shapeName, strokeName;
    QColor color;
    friend bool operator==(const SceneStrokeColor&, const SceneStrokeColor&) = default;
};
struct SceneFillColor {
    QString shapeName, fillName;  // the empty name matches the shape's unnamed fill
    QColor color;
    friend bool operator==(const SceneFillColor&, const SceneFillColor&) = default;
};
struct SceneTextColor {
    QString runName;
    QColor color;
    friend bool operator==(const SceneTextColor&, const SceneTextColor&) = default;
};
using SceneColorComponent = std::variant<SceneStrokeColor, SceneFillColor, SceneTextColor>;
std::size_t qHash(const SceneStrokeColor& c, std::size_t seed = 0);

enum class SceneFit { contain, cover, fill };

// Draws a scene fitted and centred, recolouring the parts its components name. Setting the
// components resolves each part at once and throws std::runtime_error for a missing one
// ("Could not find shape named: <name>", "... stroke named: ...", "... fill named: ...",
// "... text run named: ..."); before every draw each part takes its component's red, green and
// blue, keeping the part's own opacity.
class RiveColorModifier final : public QWidget {
    Q_OBJECT
public:
    RiveColorModifier(std::shared_ptr<Scene> scene, SceneFit fit, QWidget* parent = nullptr);
    void setComponents(std::vector<SceneColorComponent> components);
    const Scene& scene() const { return *scene_; }
    // Applies the components to the scene (done before every draw).
    void applyColors();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<Scene> scene_;
    SceneFit fit_;
    std::vector<SceneColorComponent> components_;
    std::vector<ScenePaint*> resolved_;  // per component; a text run's first fill stands for all
    std::vector<SceneTextRun*> resolvedRuns_;
};

// An asset image scaled to cover its area, taken through the shared pixmap cache and dropped
// from it when the widget goes away (large one-off pictures).
class NoCacheImage final : public QWidget {
    Q_OBJECT
public:
    explicit NoCacheImage(QString path, QWidget* parent = nullptr);
    ~NoCacheImage() override;
    static QString cacheKey(const QString& path, QSize size, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString path_;
    QString lastKey_;
};

}  // namespace zyn
