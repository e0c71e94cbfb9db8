#pragma once

// One dictation session's audio plumbing: the microphone's chunks cut into 4096-byte fragments
// for the session, the throttled chunks for the live waveform, and the session's submit, cancel
// and retirement. Each of these happens at most once: after the first, every later submit,
// cancel or stream event does nothing.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/utils/bytes_chunker.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

namespace quillane::talk {

class TalkSession;

class TalkMicrophoneStreamDelegate {
public:
    // The microphone's controls (the pause, resume and stop use cases).
    struct Microphone {
        std::function<QCoro::Task<>()> pause;
        std::function<QCoro::Task<>()> resume;
        std::function<QCoro::Task<>()> stop;
    };
    using OnWaveformChunk = std::function<void(const QByteArray& chunk)>;
    using OnMicrophoneError = std::function<void(std::exception_ptr error)>;

    // Starts listening to both streams at once. A microphone stream that fails or ends by itself
    // cancels the delegate and is then told to `onMicrophoneError` (an end as StateError
    // "Microphone stream ended").
    TalkMicrophoneStreamDelegate(Microphone microphone, kit::Stream<QByteArray> chunks, kit::Stream<QByteArray> waveformChunks,
                                 std::shared_ptr<TalkSession> session, OnWaveformChunk onWaveformChunk,
                                 OnMicrophoneError onMicrophoneError);
    // Lets go of both streams; the session and the microphone are the caller's to end.
    ~TalkMicrophoneStreamDelegate();
    TalkMicrophoneStreamDelegate(const TalkMicrophoneStreamDelegate&) = delete;
    TalkMicrophoneStreamDelegate& operator=(const TalkMicrophoneStreamDelegate&) = delete;

    bool isDone() const { return done_; }
    const std::shared_ptr<TalkSession>& session() const { return session_; }

    QCoro::Task<> pause();
    QCoro::Task<> resume();
    // Stops listening and the microphone, sends what is still buffered as the last fragment and
    // ends the session.
    QCoro::Task<> submit();
    // Aborts the session, stops listening and the microphone.
    QCoro::Task<> cancel();
    // For a new session on the same microphone: aborts this session and stops listening, the
    // microphone keeps running and buffered bytes are dropped. StateError "Cannot redefine a done
    // stream" once done.
    QCoro::Task<> retire();

private:
    void onStreamFailure(std::exception_ptr error);
    QCoro::Task<> cancelAndTell(std::exception_ptr error);

    Microphone microphone_;
    std::shared_ptr<TalkSession> session_;
    OnMicrophoneError onMicrophoneError_;
    BytesChunker chunker_;
    kit::Subscription chunks_;
    kit::Subscription waveform_;
    bool done_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::talk
