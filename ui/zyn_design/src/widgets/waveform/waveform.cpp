/*
 * Animates ten bars from a stream of snapshots and from changes of state. A snapshot sets the
 * level targets, the drivers ease towards them and ask for repaints, and each paint gathers all
 * values into one input for computeWaveformFrame. That call also advances memory_, so what a paint
 * draws depends on the paints before it.
 */
#include "ui/zyn_design/src/widgets/waveform/waveform.h"

#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QPainter>

#include <numbers>

namespace zyn {

namespace {

constexpr std::int64_t loopMs = 2000;
constexpr std::int64_t transitionMs = 300;
constexpr std::int64_t levelsMs = 200;

const kit::Curve& easeOutSine() {
    static const kit::Curve curve = kit::Curve::cubic(0.39, 0.575, 0.565, 1.0);
    return curve;
}
const kit::Curve& easeInOutSine() {
    static const kit::Curve curve = kit::Curve::cubic(0.445, 0.05, 0.55, 0.95);
    return curve;
}

std::unique_ptr<kit::AnimationDriver> driver(QWidget* owner, std::int64_t ms) {
    return std::make_unique<kit::AnimationDriver>(owner, kit::AnimationDriver::Options{.durationMs = ms});
}

}  // namespace

Waveform::Waveform(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), previousState_(props_.state), waiting_(driver(this, loopMs)),
      processing_(driver(this, loopMs)), transition_(driver(this, transitionMs)), pause_(driver(this, transitionMs)),
      levelDriver_(driver(this, levelsMs)), tilt_(this, 200, kit::curves::linear(), [this] { update(); }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The level driver is left out: its own listener must write levels_ before it asks for the
    // repaint.
    for (auto* d : {waiting_.get(), processing_.get(), transition_.get(), pause_.get()}) d->addListener([this] { update(); });
    levelDriver_->addListener([this] {
        // Each level eases out when it rises or stays, in and out when it falls.
        const double t = levelDriver_->value();
        for (int i = 0; i < waveformBarCount; ++i) {
            const double a = fromLevels_[i], b = toLevels_[i];
            levels_[i] = a + (b - a) * (a <= b ? easeOutSine() : easeInOutSine()).transform(t);
        }
        update();
    });
    tilt_.setTarget(waveformTilt(props_.state));
    transition_->forward();
    QuillaneTheme::depend(this, [this] {
        subscribe();
        update();
    });
    subscribe();
}

// Dropped here while every member is alive; by declaration order memory_ would be destroyed before
// subscription_.
Waveform::~Waveform() { subscription_ = kit::Subscription(); }

void Waveform::subscribe() {
    subscription_ = kit::Subscription();
    QPointer<Waveform> self(this);
    subscription_ = props_.waveformStream.listen([self](const WaveformSnapshot& snapshot) {
        if (self) self->onSnapshot(snapshot);
    });
}

void Waveform::onSnapshot(const WaveformSnapshot& snapshot) {
    // Starting from the levels shown now keeps a snapshot that arrives in mid-animation from
    // making the bars jump. Missing segments count as 0 and extra ones are ignored: with 7
    // segments, bars 7 to 9 fall to 0.
    fromLevels_ = levels_;
    for (int i = 0; i < waveformBarCount; ++i) {
        toLevels_[i] = i < int(snapshot.audioSegments.size()) ? snapshot.audioSegments[std::size_t(i)] : 0;
    }
    levelDriver_->setValue(0);
    levelDriver_->forward();
    const bool sound = !snapshot.isSilence;
    // Only a flip between sound and silence moves the time stamp, since the painter measures its
    // cross-fades from it.
    if (sound != hasSound_) {
        hasSound_ = sound;
        soundChangedAt_ = kit::WindowContext::of(this).nowMicros();
        if (hasSound_) {
            // Every onset of sound shuffles the look of the bars.
            memory_.previousPurpleVisibility = memory_.purpleVisibility;
            // Must follow the copy above: the shuffle compares both visibilities to find the bars
            // whose purple layer starts anew.
            shuffleWaveformLook(memory_, kit::WindowContext::of(this).random());
        }
    }
    update();
}

void Waveform::setProps(Props props) {
    const WaveformState old = props_.state;
    // The stream is listened to again only when the theme changes (as the subscription was
    // made); a new stream given here takes effect then.
    props_ = std::move(props);
    if (props_.state == old) return;
    previousState_ = old;
    // Restarts from 0 even when an earlier transition is still running.
    transition_->setValue(0);
    transition_->forward();
    if (props_.state == WaveformState::paused) pause_->forward();
    else if (old == WaveformState::paused) pause_->reverse();
    // Waiting and talking share this loop, so going from one to the other keeps the phase of the
    // wave.
    if (props_.state == WaveformState::waiting || props_.state == WaveformState::talking) {
        if (!waiting_->isAnimating()) waiting_->repeat(loopMs);
    } else {
        waiting_->stop();
    }
    if (props_.state == WaveformState::processing) {
        if (!processing_->isAnimating()) processing_->repeat(loopMs);
    } else {
        processing_->stop();
    }
    tilt_.setTarget(waveformTilt(props_.state));
    update();
}

WaveformLevels Waveform::shownLevels() const { return levels_; }

WaveformPaintInput Waveform::input() const {
    WaveformPaintInput in;
    in.levels = levels_;
    in.state = props_.state;
    in.previousState = previousState_;
    in.waitingValue = waiting_->value();
    in.processingValue = easeOutSine().transform(processing_->value());
    in.transitionValue = kit::curves::easeInOut().transform(transition_->value());
    in.pauseValue = kit::curves::easeInOut().transform(pause_->value());
    in.hasSound = hasSound_;
    in.nowMicros = kit::WindowContext::of(this).nowMicros();
    // Until the first flip the elapsed time is 0.
    in.soundChangedAtMicros = soundChangedAt_.value_or(in.nowMicros);
    in.isLightAppearance = props_.isLightAppearance;
    in.size = QSizeF(size());
    return in;
}

WaveformFrame Waveform::currentFrame() const {
    // The computation writes to its memory argument, so a copy keeps this call from advancing the
    // animation.
    WaveformBarMemory copy = memory_;
    return computeWaveformFrame(input(), QuillaneTheme::of(this).colorScheme(), copy);
}

void Waveform::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Runs once, at the first real width; at width 0 the bar width would be (0 - 22) / 10 = -2.2.
    if (!memorySized_ && width() > 0) {
        // The bars start as dots of the first size, with the first random look.
        memorySized_ = true;
        memory_ = WaveformBarMemory::forSize(QSizeF(size()));
        shuffleWaveformLook(memory_, kit::WindowContext::of(this).random());
    }
}

void Waveform::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const WaveformFrame frame = computeWaveformFrame(input(), QuillaneTheme::of(this).colorScheme(), memory_);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    // QPainter rotates in degrees and the tilt is in radians: 0.0698 becomes about 4 degrees,
    // clockwise for a smile. The two translations make the centre the pivot.
    painter.rotate(tilt_.value() * 180 / std::numbers::pi);
    painter.translate(-centre);
    paintWaveformFrame(painter, frame);
}

}  // namespace zyn

#include "moc_waveform.cpp"
