/*
 * Paints one large avatar on a ring with smaller ones around it, and glides them to new places
 * when the list changes. The layout functions turn an index and a count into a resting place;
 * setProps() pairs that target with the place shown now in a Tween, and one driver moves all
 * tweens together. currentLayouts() blends them at the driver's value, and paintEvent() derives
 * the circles and the holes from the result. At rest the driver stands at 0 and each tween begins
 * and ends at the same layout. tweens_ and props_.avatars share one order and are replaced
 * together.
 */
#include "ui/zyn_design/src/widgets/avatar/orbiting_avatars.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QPainter>

namespace zyn {

namespace {

constexpr double ring = 40;
constexpr double farAway = 10'000;

}  // namespace

QString AvatarLayout::toString() const {
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in the order of the
    // markers.
    return QStringLiteral("_AvatarLayout(size: %1, borderSize: %2, rect: Rect.fromLTRB(%3, %4, %5, %6))")
        .arg(size)
        .arg(borderSize)
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.right())
        .arg(rect.bottom());
}

AvatarLayout AvatarLayout::lerp(const AvatarLayout& a, const AvatarLayout& b, double t) {
    return {kit::lerpValue(a.rect, b.rect, t), kit::lerpValue(a.size, b.size, t), kit::lerpValue(a.borderSize, b.borderSize, t)};
}

// Gives the top left corner of the slot, not its centre. The second of two avatars is at 0.625 ×
// 40 = 25 on both axes, so its 16-pixel slot is centred on 33. The closing lines serve counts of
// five and more, where indexes from 4 on share one place.
QPointF orbitingRelativeOffset(int index, int count) {
    if (index == 0) return {0, 0};
    if (count == 2) return {0.625, 0.625};
    if (count == 3) return index == 1 ? QPointF(0.75, 0.45) : QPointF(0.45, 0.75);
    if (count == 4) {
        if (index == 1) return {0.725, 0.2};
        if (index == 2) return {0.625, 0.625};
        return {0.2, 0.725};
    }
    if (index == 1) return {0.675, 0.025};
    if (index == 2) return {0.75, 0.45};
    if (index == 3) return {0.45, 0.75};
    return {0.025, 0.675};
}

AvatarLayout orbitingLayoutForIndex(int index, int count) {
    const QPointF origin = orbitingRelativeOffset(index, count) * ring;
    if (index == 0) return {QRectF(origin, QSizeF(ring, ring)), 26, 0};
    // Size and gap add up to the slot, 12 + 4 = 16, so the hole cut for a small avatar just
    // touches its slot's sides.
    return {QRectF(origin, QSizeF(16, 16)), 12, 4};
}

QPainterPath orbitingHoles(const std::vector<AvatarLayout>& layouts, std::size_t first, const QRectF& bounds) {
    QPainterPath everything;
    everything.addRect(bounds);
    // Holes may overlap (the central avatar's and a moon's): their union is cut away.
    QPainterPath holes;
    // With the path's default odd-even rule, an area covered by two holes would count as outside
    // and stay uncut.
    holes.setFillRule(Qt::WindingFill);
    for (std::size_t i = first; i < layouts.size(); ++i) {
        const double d = layouts[i].size + layouts[i].borderSize;
        holes.addEllipse(layouts[i].rect.center(), d / 2, d / 2);
    }
    return everything.subtracted(holes);
}

OrbitingAvatars::OrbitingAvatars(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)),
      driver_(std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{.durationMs = 150})),
      ring_(this, 60, kit::curves::linear(), [this] { update(); }) {
    const int n = int(props_.avatars.size());
    // Begin and end are equal, so the first paint shows the avatars at rest without a glide.
    for (int i = 0; i < n; ++i) tweens_.push_back({orbitingLayoutForIndex(i, n), orbitingLayoutForIndex(i, n)});
    ring_.setTarget(props_.ringColor.value_or(Qt::transparent));
    driver_->addListener([this] { update(); });
    driver_->addStatusListener([this](kit::AnimationStatus status) {
        if (status != kit::AnimationStatus::completed) return;
        // The ends become the new beginnings before the driver returns to 0. In the other order,
        // value 0 would show the old places again.
        for (auto& tween : tweens_) tween.begin = tween.end;
        driver_->setValue(0);
    });
}

// The driver's listeners capture this widget, so it is destroyed first, while the other members
// still exist.
OrbitingAvatars::~OrbitingAvatars() { driver_.reset(); }

std::vector<AvatarLayout> OrbitingAvatars::currentLayouts() const {
    std::vector<AvatarLayout> layouts;
    const double t = driver_->value();
    for (const auto& tween : tweens_) layouts.push_back(AvatarLayout::lerp(tween.begin, tween.end, t));
    return layouts;
}

void OrbitingAvatars::setProps(Props props) {
    // The ring's colour is independent of the list, so it is passed on before the early return
    // below.
    ring_.setTarget(props.ringColor.value_or(Qt::transparent));
    const auto& old = props_.avatars;
    const auto& next = props.avatars;
    bool same = old.size() == next.size();
    // Only type and key count here. A new painter under the same identity is taken over without a
    // glide.
    for (std::size_t i = 0; same && i < next.size(); ++i) same = next[i].sameAs(old[i]);
    if (same) {
        props_ = std::move(props);
        update();
        return;
    }
    // Taken before tweens_ is replaced, so a change in the middle of a glide goes on from the
    // places on screen. Avatars that left the list get no tween and vanish at once.
    const auto shown = currentLayouts();
    const int n = int(next.size());
    std::vector<Tween> tweens;
    for (int i = 0; i < n; ++i) {
        const AvatarLayout target = orbitingLayoutForIndex(i, n);
        // An avatar with no match in the old list starts at its target and so appears in place.
        // One that stays glides: index 1 going from a list of two to a list of three moves its
        // slot from (25, 25) to (30, 18).
        AvatarLayout from = target;
        for (std::size_t j = 0; j < old.size(); ++j) {
            if (old[j].sameAs(next[std::size_t(i)]) && j < shown.size()) {
                from = shown[j];
                break;
            }
        }
        tweens.push_back({from, target});
    }
    tweens_ = std::move(tweens);
    // `old` refers into props_, so this move has to wait until the matching above is done.
    props_ = std::move(props);
    driver_->setValue(0);
    driver_->forward();
    update();
}

void OrbitingAvatars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto layouts = currentLayouts();
    const bool clipping = layouts.size() >= 2;
    const QRectF bounds(-farAway, -farAway, 2 * farAway, 2 * farAway);
    const QColor border = QuillaneTheme::of(this).colorScheme().fill;
    // The ring, with a hole around every avatar on it.
    painter.save();
    if (clipping) painter.setClipPath(orbitingHoles(layouts, 0, bounds));
    painter.setPen(QPen(border, 1.5));
    painter.setBrush(ring_.value());
    // The 1.5-pixel pen is centred on the outline, so an inset of half its width puts the outer
    // edge exactly on the 40-pixel square.
    painter.drawEllipse(QRectF(0.75, 0.75, ring - 1.5, ring - 1.5));
    painter.restore();
    for (std::size_t i = 0; i < layouts.size() && i < props_.avatars.size(); ++i) {
        const auto& layout = layouts[i];
        // The circle is centred in its slot: a slot from 25 to 41 with size 12 gives a circle from
        // 27 to 39.
        const QRectF circle(layout.rect.center() - QPointF(layout.size / 2, layout.size / 2), QSizeF(layout.size, layout.size));
        painter.save();
        QPainterPath clip;
        clip.addEllipse(circle);
        // The large avatar is cut by the holes from index 1 on. Its own hole has the same diameter
        // as its circle and would erase it.
        if (i == 0 && clipping) clip = clip.intersected(orbitingHoles(layouts, 1, bounds));
        painter.setClipPath(clip);
        if (props_.avatars[i].paint) props_.avatars[i].paint(painter, circle);
        painter.restore();
    }
}

}  // namespace zyn

#include "moc_orbiting_avatars.cpp"
