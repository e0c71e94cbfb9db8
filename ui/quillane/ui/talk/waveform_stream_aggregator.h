#pragma once

// One waveform from a meeting's two sources: the capture's microphone and system fragments each
// become snapshots (at most one per 40 ms of each), and every 200 ms, once both sources have
// given one, the louder of their latest snapshots is drawn. Until the first sound (in any
// fragment of either source) it waits.

#include "kit/async/publish_subject.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/zyn_design/src/widgets/waveform/waveform_snapshot.h"
#include "ui/zyn_system_audio/audio_container.h"

#include <chrono>
#include <functional>
#include <memory>

namespace quillane::talk {

class WaveformStreamAggregator {
public:
    static constexpr std::chrono::milliseconds kTick{200};
    static constexpr std::chrono::milliseconds kSourceWindow{40};

    // `onChange` is told when waiting starts or ends.
    explicit WaveformStreamAggregator(std::function<void()> onChange);
    ~WaveformStreamAggregator();
    WaveformStreamAggregator(const WaveformStreamAggregator&) = delete;
    WaveformStreamAggregator& operator=(const WaveformStreamAggregator&) = delete;

    // Follows a capture; waits for sound again. Unhooks by itself once both sources are done.
    void hook(const kit::Stream<zyn::AudioContainer>& capture);
    // Stops following; the waveform falls flat.
    void unhook();
    // The combined waveform, one snapshot a tick once both sources have given one.
    kit::Stream<zyn::WaveformSnapshot> stream();
    bool isWaitingForAudio() const { return *waiting_; }
    void dispose();

private:
    std::function<void()> onChange_;
    kit::PublishSubject<zyn::WaveformSnapshot> system_;
    kit::PublishSubject<zyn::WaveformSnapshot> mic_;
    kit::Subscription systemCapture_, micCapture_, soundCapture_;
    bool systemDone_ = false, micDone_ = false;
    std::shared_ptr<bool> waiting_ = std::make_shared<bool>(true);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::talk
