/*
 * Wraps one animation driver as play, reset and stop, and turns its callbacks into Qt signals.
 * Loading is a queued call, so whoever constructs the object can still connect to loaded() before
 * it is emitted.
 */
#include "ui/quillane/ui/onboarding/drawings/vector_animation.h"

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"

#include <QMetaObject>
#include <QWidget>

namespace quillane {

VectorAnimation::VectorAnimation(QWidget* owner, std::int64_t durationMs, bool looping)
    : QObject(owner), owner_(owner), durationMs_(durationMs), looping_(looping) {
    kit::AnimationDriver::Options options;
    options.durationMs = durationMs;
    driver_ = std::make_unique<kit::AnimationDriver>(owner, options);
    driver_->addListener([this] { emit changed(); });
    driver_->addStatusListener([this](kit::AnimationStatus status) {
        // A looping run, or one that reset() or stop() has made inactive, ends without the signal.
        // The flag falls before the emit, so a slot sees isActive() false and may call play()
        // again.
        if (status == kit::AnimationStatus::completed && !looping_ && active_) {
            active_ = false;
            emit noLongerActive();
        }
    });
    // Loaded a turn of the event loop later, as a file would be.
    QMetaObject::invokeMethod(
        this,
        [this] {
            loaded_ = true;
            emit loaded();
        },
        Qt::QueuedConnection);
}

VectorAnimation::~VectorAnimation() = default;

double VectorAnimation::progress() const { return driver_->value(); }

void VectorAnimation::play() {
    active_ = true;
    driver_->setValue(0);
    if (looping_) {
        driver_->repeat(durationMs_);
    } else {
        driver_->animateTo(1, durationMs_, kit::curves::linear());
    }
}

void VectorAnimation::reset() {
    active_ = false;
    driver_->setValue(0);
}

// Unlike reset(), this sets no value.
void VectorAnimation::stop() {
    active_ = false;
    driver_->stop();
}

}  // namespace quillane

#include "moc_vector_animation.cpp"
