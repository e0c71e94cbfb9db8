#pragma once

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "kit/widgets/animated_value.h"
#include "kit/widgets/animation_driver.h"
#include "ui/zyn_design/src/widgets/waveform/waveform_painter.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace zyn {

// The live picture of voice capture: ten pill-shaped bars that follow the captured loudness,
// drawn by state (a travelling wave while waiting, red bars with purple layers while talking,
// dots while paused, a shimmer while processing, a smile or a frown with eyes and a tilt);
// every change of state is a 300 ms transition. It listens to a broadcast stream of snapshots
// (again after a theme change); the random look of the purple layers comes from the window's
// random source, so a seeded test repeats it.
class Waveform final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        WaveformState state = WaveformState::inactive;
        kit::Stream<WaveformSnapshot> waveformStream;
        bool isLightAppearance = true;
    };
    explicit Waveform(Props props, QWidget* parent = nullptr);
    ~Waveform() override;

    void setProps(Props props);
    const Props& props() const { return props_; }

    bool hasSound() const { return hasSound_; }
    // The levels drawn now (animating towards the last snapshot's over 200 ms).
    WaveformLevels shownLevels() const;
    const WaveformBarMemory& memory() const { return memory_; }
    double shownTilt() const { return tilt_.value(); }
    // The frame as the next paint draws it (the painter's memory is not advanced).
    WaveformFrame currentFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void subscribe();
    void onSnapshot(const WaveformSnapshot& snapshot);
    WaveformPaintInput input() const;

    Props props_;
    WaveformState previousState_;
    WaveformLevels levels_{};
    WaveformLevels fromLevels_{}, toLevels_{};
    bool hasSound_ = false;
    std::optional<std::int64_t> soundChangedAt_;
    std::unique_ptr<kit::AnimationDriver> waiting_, processing_, transition_, pause_, levelDriver_;
    kit::AnimatedValue<double> tilt_;
    kit::Subscription subscription_;
    WaveformBarMemory memory_;
    bool memorySized_ = false;
};

}  // namespace zyn
