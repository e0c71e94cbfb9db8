/*
 * Lays out, animates and paints a set of independent visual blocks: a row of overlapping items, a
 * child driven by one of two transitions, a recoloured vector scene and an image scaled to its
 * widget. The row recomputes its geometry and clips together in relayout(), and the transition
 * builder funnels value, status and driver changes into apply(). Recolouring has two phases:
 * setComponents() resolves names to pointers into the scene, and painting writes colours through
 * them, so the scene's shape, paint and text run vectors must not be reallocated in between.
 */
#include "ui/zyn_utils/widgets/layout_blocks.h"

#include "kit/widgets/transform_effect.h"

#include <QPainter>
#include <QPixmapCache>

#include <cmath>
#include <stdexcept>

namespace zyn {

// ---- overlapping items ----

std::optional<QPainterPath> overlapClip(int index, double itemSize) {
    // The first item has no neighbour on its left and stays whole.
    if (index <= 0) return std::nullopt;
    QPainterPath own;
    own.addRect(QRectF(0, 0, itemSize, itemSize));
    QPainterPath neighbour;
    // In the item's own coordinates the neighbour lies half an item to the left, matching the step
    // in relayout(). For size 40 its circle spans x from -20.25 to 20.25, so the cut reaches just
    // past the middle of the item; the extra 0.25 leaves a thin gap between the two.
    neighbour.addEllipse(QRectF(0, 0, itemSize, itemSize).adjusted(-0.25, -0.25, 0.25, 0.25).translated(-itemSize / 2, 0));
    return own.subtracted(neighbour);
}

OverlapGroup::OverlapGroup(double itemSize, QList<QWidget*> children, QWidget* parent)
    : QWidget(parent), itemSize_(itemSize) {
    setChildren(std::move(children));
}

void OverlapGroup::setItemSize(double itemSize) {
    if (itemSize == itemSize_) return;
    itemSize_ = itemSize;
    relayout();
}

// Takes over the new widgets and schedules the old ones for deletion. A widget in both lists would
// be deleted too, so the lists must not share any.
void OverlapGroup::setChildren(QList<QWidget*> children) {
    for (const auto& item : items_) {
        if (item) item->deleteLater();
    }
    items_.clear();
    for (QWidget* child : children) {
        child->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        child->show();
        items_.append(child);
    }
    relayout();
}

QSize OverlapGroup::sizeHint() const {
    // The first item takes its full width and each further one adds half: three items of 40 need
    // (1.5 + 0.5) * 40 = 80. Rounding up keeps a fractional size from being cut off.
    const double n = double(items_.size());
    return {int(std::ceil((n * 0.5 + 0.5) * itemSize_)), int(std::ceil(itemSize_))};
}

void OverlapGroup::resizeEvent(QResizeEvent*) { relayout(); }

void OverlapGroup::relayout() {
    const int side = int(std::lround(itemSize_));
    for (int i = 0; i < items_.size(); ++i) {
        QWidget* item = items_[i];
        if (!item) continue;
        // Positions are rounded from the index instead of being summed, so errors do not build up:
        // size 25 gives 0, 13, 25, 38. A null entry skipped above still keeps its slot.
        item->setGeometry(int(std::lround(i * 0.5 * itemSize_)), 0, side, side);
        // The earlier item (on the left) lies on top: later ones are cut around it.
        const auto clip = overlapClip(i, itemSize_);
        // An effect from an earlier pass is reused. A new one is made only when there is something
        // to clip, and the item then owns it.
        auto* effect = qobject_cast<kit::TransformEffect*>(item->graphicsEffect());
        if (clip && !effect) {
            effect = new kit::TransformEffect(item);
            item->setGraphicsEffect(effect);
        }
        // Also runs without a clip, so that an effect already on the first item receives the empty
        // value instead of keeping an old path.
        if (effect) effect->setClipPath(clip);
    }
    // The size hint depends on item count and size, so the parent layout has to ask for it again.
    updateGeometry();
}

// ---- dual transition ----

bool DualTransitionState::onStatus(kit::AnimationStatus status) {
    using S = kit::AnimationStatus;
    // A run that turns round midway keeps its transition: with effective_ at forward, a reverse
    // status is ignored and the forward transition plays backwards. Only a status that is neither
    // forward nor reverse releases the direction. The result tells whether the choice of
    // transition changed.
    const bool before = usesForward();
    if (status == S::forward && effective_ == S::reverse) return false;
    if (status == S::reverse && effective_ == S::forward) return false;
    effective_ = status;
    return usesForward() != before;
}

// The animation must not be null here, since its status is read at once; setAnimation() does
// accept null.
BetterDualTransitionBuilder::BetterDualTransitionBuilder(kit::AnimationDriver* animation, Transition forward,
                                                         Transition reverse, QWidget* child, QWidget* parent)
    : QWidget(parent), animation_(animation), forward_(std::move(forward)), reverse_(std::move(reverse)),
      child_(child), state_(animation->status()) {
    if (child_) {
        child_->setParent(this);
        child_->show();
    }
    listen();
    // Puts the child at the current value without waiting for the first tick.
    apply();
}

// The listeners capture this, so they must not outlive the builder.
BetterDualTransitionBuilder::~BetterDualTransitionBuilder() { unlisten(); }

void BetterDualTransitionBuilder::listen() {
    if (!animation_) return;
    valueListener_ = animation_->addListener([this] { apply(); });
    statusListener_ = animation_->addStatusListener([this](kit::AnimationStatus status) {
        // The state has to be updated before apply() picks the transition from it.
        state_.onStatus(status);
        apply();
    });
}

void BetterDualTransitionBuilder::unlisten() {
    if (!animation_) return;
    if (valueListener_ >= 0) animation_->removeListener(valueListener_);
    if (statusListener_ >= 0) animation_->removeListener(statusListener_);
    // -1 marks a listener as not registered, so a repeated call removes nothing.
    valueListener_ = statusListener_ = -1;
}

void BetterDualTransitionBuilder::setAnimation(kit::AnimationDriver* animation) {
    if (animation == animation_) return;
    // Must come before the assignment, because the listener ids belong to the old driver.
    unlisten();
    animation_ = animation;
    listen();
    // The new driver's status passes through the same rule, so one running in reverse while
    // effective_ is forward keeps the forward transition.
    if (animation_) state_.onStatus(animation_->status());
    apply();
}

void BetterDualTransitionBuilder::apply() {
    if (!animation_ || !child_) return;
    const Transition& transition = state_.usesForward() ? forward_ : reverse_;
    if (transition) transition(child_, state_.proxyValue(animation_->value()));
}

void BetterDualTransitionBuilder::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(rect());
}

// ---- painters ----

void paintOverflowedDecoratedBox(QPainter& painter, const QRectF& rect, QColor fill, std::optional<QColor> accent,
                                 std::optional<double> accentWidth) {
    painter.fillRect(rect, fill);
    const double width = accentWidth.value_or(0);
    if (width <= 0) return;
    // The strip lies inside the right edge: for a box from 0 to 100 and width 4 it covers 96 to
    // 100. Without an accent colour it is transparent and leaves the fill as it is.
    painter.fillRect(QRectF(rect.right() - width, rect.top(), width, rect.height()),
                     accent.value_or(QColor(Qt::transparent)));
}

// ---- recoloured scenes ----

void Scene::draw(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // List order is stacking order: later shapes cover earlier ones, strokes lie over the fills of
    // their shape, and text comes last.
    for (const SceneShape& shape : shapes) {
        for (const ScenePaint& fill : shape.fills) painter.fillPath(shape.path, fill.color);
        for (const ScenePaint& stroke : shape.strokes) painter.strokePath(shape.path, QPen(stroke.color, stroke.width));
    }
    for (const SceneTextRun& run : textRuns) {
        QFont font = painter.font();
        // QFont needs a pixel size above 0; a run of size 0.4 would round to 0 and is raised to 1.
        font.setPixelSize(std::max(1, int(std::lround(run.size))));
        painter.setFont(font);
        for (const ScenePaint& fill : run.fills) {
            painter.setPen(fill.color);
            painter.drawText(run.position, run.text);
        }
    }
    painter.restore();
}

std::size_t qHash(const SceneStrokeColor& c, std::size_t seed) {
    return qHashMulti(seed, c.shapeName, c.strokeName, c.color.rgba());
}

RiveColorModifier::RiveColorModifier(std::shared_ptr<Scene> scene, SceneFit fit, QWidget* parent)
    : QWidget(parent), scene_(std::move(scene)), fit_(fit) {}

namespace {
SceneShape* findShape(Scene& scene, const QString& name) {
    for (SceneShape& shape : scene.shapes) {
        if (shape.name == name) return &shape;
    }
    throw std::runtime_error(("Could not find shape named: " + name).toStdString());
}
ScenePaint* findPaint(std::vector<ScenePaint>& paints, const QString& name, const char* kind) {
    for (ScenePaint& paint : paints) {
        if (paint.name == name) return &paint;
    }
    throw std::runtime_error((QStringLiteral("Could not find %1 named: ").arg(QLatin1String(kind)) + name).toStdString());
}
// Keeps the paint's own alpha: opaque red over a paint with alpha 128 gives red with alpha 128.
// Applying the same colour again therefore changes nothing.
QColor recoloured(QColor paint, QColor color) {
    color.setAlpha(paint.alpha());
    return color;
}
}  // namespace

// Resolves the names into local lists first, so an unknown name throws with the previous
// components still in force. The two lists run parallel to the components: at each index one holds
// a pointer and the other null.
void RiveColorModifier::setComponents(std::vector<SceneColorComponent> components) {
    if (components == components_) return;
    std::vector<ScenePaint*> resolved;
    std::vector<SceneTextRun*> runs;
    for (const SceneColorComponent& component : components) {
        if (const auto* stroke = std::get_if<SceneStrokeColor>(&component)) {
            resolved.push_back(findPaint(findShape(*scene_, stroke->shapeName)->strokes, stroke->strokeName, "stroke"));
            runs.push_back(nullptr);
        } else if (const auto* fill = std::get_if<SceneFillColor>(&component)) {
            resolved.push_back(findPaint(findShape(*scene_, fill->shapeName)->fills, fill->fillName, "fill"));
            runs.push_back(nullptr);
        } else {
            const auto& text = std::get<SceneTextColor>(component);
            SceneTextRun* found = nullptr;
            for (SceneTextRun& run : scene_->textRuns) {
                if (run.name == text.runName) {
                    found = &run;
                    break;
                }
            }
            if (!found) throw std::runtime_error(("Could not find text run named: " + text.runName).toStdString());
            resolved.push_back(nullptr);
            runs.push_back(found);
        }
    }
    components_ = std::move(components);
    resolved_ = std::move(resolved);
    resolvedRuns_ = std::move(runs);
    update();
}

// Writes into the scene itself, so other holders of the shared scene see the colours, and a
// component dropped later leaves its last colour behind. If two components name the same paint,
// the later one wins.
void RiveColorModifier::applyColors() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        const QColor color = std::visit([](const auto& c) { return c.color; }, components_[i]);
        if (resolved_[i]) resolved_[i]->color = recoloured(resolved_[i]->color, color);
        if (resolvedRuns_[i]) {
            for (ScenePaint& fill : resolvedRuns_[i]->fills) fill.color = recoloured(fill.color, color);
        }
    }
}

void RiveColorModifier::paintEvent(QPaintEvent*) {
    applyColors();
    QPainter painter(this);
    const QRectF bounds = scene_->bounds;
    // Empty bounds would mean a division by zero below.
    if (bounds.isEmpty()) return;
    // A scene of 100 x 100 in a widget of 200 x 100 gives factors 2 and 1: contain uses 1 for
    // both, cover uses 2, and otherwise the scene is stretched.
    double sx = width() / bounds.width(), sy = height() / bounds.height();
    if (fit_ == SceneFit::contain) sx = sy = std::min(sx, sy);
    if (fit_ == SceneFit::cover) sx = sy = std::max(sx, sy);
    // The steps apply to scene points in reverse: the scene's centre moves to the origin, is
    // scaled there, then lands in the middle of the widget.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(sx, sy);
    painter.translate(-bounds.center());
    scene_->draw(painter);
}

// ---- uncached image ----

NoCacheImage::NoCacheImage(QString path, QWidget* parent) : QWidget(parent), path_(std::move(path)) {}

NoCacheImage::~NoCacheImage() {
    // Another image with the same key only has to load and scale again at its next paint.
    if (!lastKey_.isEmpty()) QPixmapCache::remove(lastKey_);
}

QString NoCacheImage::cacheKey(const QString& path, QSize size, qreal devicePixelRatio) {
    return QStringLiteral("NoCacheImage:%1:%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(devicePixelRatio);
}

void NoCacheImage::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const QString key = cacheKey(path_, size(), dpr);
    // A new size or pixel ratio makes a new key; dropping the old one keeps at most one scaled
    // picture per widget under these keys.
    if (key != lastKey_ && !lastKey_.isEmpty()) QPixmapCache::remove(lastKey_);
    lastKey_ = key;
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        const QPixmap source(path_);
        // Nothing is inserted for a file that fails to load, so the next paint tries again.
        if (source.isNull()) return;
        // Cover: scaled to fill the area, the overflow cut evenly from both sides.
        const QSize target = (QSizeF(size()) * dpr).toSize();
        // Works in device pixels: an area of 100 x 100 at ratio 2 has target 200 x 200, a 300 x
        // 100 source becomes 600 x 200, and the copy starts at x = 200.
        const QPixmap scaled = source.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        picture = scaled.copy((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2,
                              target.width(), target.height());
        // Without the ratio the 200 pixels of that example would be drawn 200 logical units wide
        // instead of 100.
        picture.setDevicePixelRatio(dpr);
        QPixmapCache::insert(key, picture);
    }
    QPainter(this).drawPixmap(0, 0, picture);
}

}  // namespace zyn

#include "moc_layout_blocks.cpp"
