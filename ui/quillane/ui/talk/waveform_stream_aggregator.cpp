/*
 * Turns captured audio fragments into a timed stream of combined waveform snapshots. hook() feeds
 * one subject per source and listens to the capture a third time to detect the first sound, while
 * stream() keeps the newest snapshot of both subjects and emits the louder on a timer. The two
 * paths share the waiting flag, and whichever hears sound first clears it and reports the change.
 * unhook() leaves the subjects open, so a stream carries on into the next hook(); dispose() closes
 * them.
 */
#include "ui/quillane/ui/talk/waveform_stream_aggregator.h"

#include "kit/async/clock.h"
#include "kit/async/stream_operators.h"

#include <QByteArray>

#include <optional>

namespace quillane::talk {

namespace {

using zyn::AudioContainer;
using zyn::AudioSource;
using zyn::WaveformSnapshot;

// One source's snapshots: its fragments, at most one per window, as waveforms.
kit::Stream<WaveformSnapshot> snapshotsOf(const kit::Stream<AudioContainer>& capture, AudioSource source) {
    const auto ofSource = kit::where(capture, [source](const AudioContainer& c) { return c.source == source; });
    // Throttling comes after the filter so that one source's fragment can't use up the other's
    // window.
    const auto throttled = kit::throttleFirst(ofSource, std::chrono::duration_cast<kit::Micros>(WaveformStreamAggregator::kSourceWindow));
    return kit::map(throttled, [](const AudioContainer& c) {
        return WaveformSnapshot::fromAudioByteData(QByteArray(reinterpret_cast<const char*>(c.data.data()), static_cast<qsizetype>(c.data.size())));
    });
}

}  // namespace

WaveformStreamAggregator::WaveformStreamAggregator(std::function<void()> onChange) : onChange_(std::move(onChange)) {}

WaveformStreamAggregator::~WaveformStreamAggregator() {
    // Expires first, so that callbacks holding the weak pointer return early if cancelling sets
    // them off.
    alive_.reset();
    systemCapture_.cancel();
    micCapture_.cancel();
    soundCapture_.cancel();
}

void WaveformStreamAggregator::hook(const kit::Stream<AudioContainer>& capture) {
    systemCapture_.cancel();
    micCapture_.cancel();
    soundCapture_.cancel();
    systemDone_ = micDone_ = false;
    const std::weak_ptr<bool> alive = alive_;
    // Builds one end handler per source; they may finish in either order, and the second one
    // unhooks.
    const auto done = [this, alive](bool* flag) {
        return [this, alive, flag] {
            if (alive.expired()) return;
            *flag = true;
            if (systemDone_ && micDone_) unhook();
        };
    };
    systemCapture_ = snapshotsOf(capture, AudioSource::system).listen([this](const WaveformSnapshot& s) { system_.add(s); }, {}, done(&systemDone_));
    micCapture_ = snapshotsOf(capture, AudioSource::mic).listen([this](const WaveformSnapshot& s) { mic_.add(s); }, {}, done(&micDone_));
    // The drawing samples a fragment a window and a snapshot a tick, which a short sound can fall
    // between; the wait for sound looks at every fragment until one is heard.
    soundCapture_ = capture.listen([this, alive](const AudioContainer& c) {
        if (alive.expired() || !*waiting_) return;
        // fromRawData borrows the fragment's bytes without copying them, so this array must not
        // outlive the callback.
        const WaveformSnapshot heard = WaveformSnapshot::fromAudioByteData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(c.data.data()), static_cast<qsizetype>(c.data.size())));
        if (heard.isSilence) return;
        *waiting_ = false;
        if (onChange_) onChange_();
    });
    *waiting_ = true;
    // Runs after the flag is set, so a callback that asks isWaitingForAudio() sees true.
    if (onChange_) onChange_();
}

void WaveformStreamAggregator::unhook() {
    systemCapture_.cancel();
    micCapture_.cancel();
    soundCapture_.cancel();
    // Replaces the last sound held by stream(), which would otherwise be repeated on every tick.
    system_.add(WaveformSnapshot::empty());
    mic_.add(WaveformSnapshot::empty());
}

kit::Stream<WaveformSnapshot> WaveformStreamAggregator::stream() {
    const kit::Stream<WaveformSnapshot> system = system_.stream();
    const kit::Stream<WaveformSnapshot> mic = mic_.stream();
    const std::shared_ptr<bool> waiting = waiting_;
    const std::weak_ptr<bool> alive = alive_;
    const std::function<void()> onChange = onChange_;
    return kit::Stream<WaveformSnapshot>::create(true, [system, mic, waiting, alive, onChange](const std::shared_ptr<kit::StreamSink<WaveformSnapshot>>& sink) {
        struct Latest {
            std::optional<WaveformSnapshot> system, mic;
        };
        auto latest = std::make_shared<Latest>();
        // The sink keeps these listeners and the ticker as resources; a strong pointer inside them
        // could form a cycle that keeps it alive.
        const std::weak_ptr<kit::StreamSink<WaveformSnapshot>> weak = sink;
        // The sources close when the aggregator is disposed: the ticks end with them.
        const auto end = [weak] {
            if (const auto live = weak.lock()) live->close();
        };
        sink->addResource(system.listen([latest](const WaveformSnapshot& s) { latest->system = s; }, {}, end));
        sink->addResource(mic.listen([latest](const WaveformSnapshot& s) { latest->mic = s; }, {}, end));
        const std::shared_ptr<kit::Timer> ticker =
            kit::currentTimers().startPeriodic(std::chrono::duration_cast<kit::Micros>(kTick), [weak, latest, waiting, alive, onChange] {
                const auto live = weak.lock();
                // With only the microphone heard so far nothing is emitted, not even a flat line.
                if (!live || !latest->system || !latest->mic) return;
                const WaveformSnapshot combined = WaveformSnapshot::louderOf(*latest->system, *latest->mic);
                if (*waiting && !combined.isSilence) {
                    *waiting = false;
                    // The flag and the callback are held by copy, so a tick after destruction can
                    // still touch them, but it no longer notifies.
                    if (!alive.expired() && onChange) onChange();
                }
                live->add(combined);
            });
        sink->addResource(kit::Subscription([ticker] { ticker->cancel(); }));
    });
}

void WaveformStreamAggregator::dispose() {
    // Must precede the closes, so the flat snapshots are added while the subjects are still open.
    unhook();
    system_.close();
    mic_.close();
}

}  // namespace quillane::talk
