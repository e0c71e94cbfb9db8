/*
 * Lays a page's child out above a bottom band whose height follows an animation between 0 and 1.
 * Animation ticks, padding changes and resizes all end in place(), which works the child's
 * geometry out afresh.
 */
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"

#include "kit/widgets/curves.h"

namespace quillane {

namespace {
constexpr double kBandHeight = 48;
}  // namespace

ActionBarOverlay::ActionBarOverlay(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("actionBarOverlay"));
    if (child_) child_->setParent(this);
    controller_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{100, 100, 0, 1, 0});
    controller_->addListener([this] { place(); });
    // The flag limits this to a closing that hide() began; another run down to 0 leaves the bar in
    // its slot.
    controller_->addStatusListener([this](kit::AnimationStatus status) {
        if (status == kit::AnimationStatus::dismissed && hidePending_) empty();
    });
}

ActionBarOverlay::~ActionBarOverlay() = default;

ActionBarOverlay* ActionBarOverlay::maybeOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* overlay = dynamic_cast<const ActionBarOverlay*>(w)) return const_cast<ActionBarOverlay*>(overlay);
    return nullptr;
}

void ActionBarOverlay::show(QWidget* bar, std::optional<QString> tapRegionGroupId) {
    // Kept, not shown: the slot stays empty and the band closed.
    bar_ = bar;
    group_ = std::move(tapRegionGroupId);
}

void ActionBarOverlay::hide() {
    // A closed band has no way left to run, so the slot is emptied here without waiting for the
    // dismissed status.
    if (controller_->value() == 0) {
        empty();
        return;
    }
    hidePending_ = true;
    controller_->reverse();
}

void ActionBarOverlay::empty() {
    hidePending_ = false;
    bar_ = nullptr;
    group_.reset();
    place();
}

double ActionBarOverlay::bandHeight() const {
    static const kit::Curve curve = kit::Curve::cubic(0.42, 0, 0.58, 1);
    // With a padding of 20 and the animation halfway, the symmetric curve gives about 0.5, so the
    // band is (20 + 48) * 0.5 = 34 high.
    return (bottomPadding_ + kBandHeight) * curve.transform(controller_->value());
}

void ActionBarOverlay::setBottomPadding(double padding) {
    bottomPadding_ = padding;
    place();
}

void ActionBarOverlay::place() {
    const int band = qRound(bandHeight());
    // An overlay lower than its band, say 40 against 48, gives the child no height instead of a
    // negative one.
    if (child_) child_->setGeometry(0, 0, width(), std::max(0, height() - band));
}

void ActionBarOverlay::resizeEvent(QResizeEvent*) { place(); }

}  // namespace quillane
