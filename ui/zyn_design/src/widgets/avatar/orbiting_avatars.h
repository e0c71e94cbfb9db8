#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/animation_driver.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zyn {

// Where one avatar of the orbit sits: its slot, its diameter and the gap kept around it.
struct AvatarLayout {
    QRectF rect;
    double size = 0;
    double borderSize = 0;
    friend bool operator==(const AvatarLayout&, const AvatarLayout&) = default;
    QString toString() const;
    static AvatarLayout lerp(const AvatarLayout& a, const AvatarLayout& b, double t);
};

// The place of avatar i of n on the 40-pixel ring, as a fraction of the ring.
QPointF orbitingRelativeOffset(int index, int count);
// Avatar 0 fills the ring (26 across, no gap); the others sit in 16-pixel slots (12 across, a
// 4-pixel gap).
AvatarLayout orbitingLayoutForIndex(int index, int count);
// `bounds` with a hole around each avatar from `first` on (diameter size + gap), centred on its
// slot. Painting passes a rectangle well beyond the widget (the raster engine's fixed-point
// clip would overflow on astronomically large ones).
QPainterPath orbitingHoles(const std::vector<AvatarLayout>& layouts, std::size_t first, const QRectF& bounds);

// One avatar of the orbit: identified by type and key, drawn by its painter into a circle.
struct OrbitingAvatar {
    QString type;
    QString key;
    std::function<void(QPainter&, const QRectF&)> paint;
    bool sameAs(const OrbitingAvatar& other) const { return type == other.type && key == other.key; }
};

// One large avatar in the middle of a 40 × 40 ring and the others as small ones on the ring;
// the ring and the large avatar are cut away around each small one. A change of the list
// (added, removed, reordered) glides every avatar from its place and size to the new ones over
// 150 ms; an equal list changes nothing. One painted widget: the holes are path subtractions
// recomputed on every tick.
class OrbitingAvatars final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::vector<OrbitingAvatar> avatars;
        double size = 40;
        std::optional<QColor> ringColor;
    };
    explicit OrbitingAvatars(Props props, QWidget* parent = nullptr);
    ~OrbitingAvatars() override;
    void setProps(Props props);
    // The layouts shown now, in the order of the current list.
    std::vector<AvatarLayout> currentLayouts() const;
    bool isAnimating() const { return driver_->isAnimating(); }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tween {
        AvatarLayout begin, end;
    };
    Props props_;
    std::vector<Tween> tweens_;
    std::unique_ptr<kit::AnimationDriver> driver_;
    kit::AnimatedValue<QColor> ring_;
};

}  // namespace zyn
