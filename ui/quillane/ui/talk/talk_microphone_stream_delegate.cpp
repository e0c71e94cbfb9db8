/*
 * Feeds a dictation session from two audio streams and closes it by submitting, cancelling or
 * retiring. Audio chunks pass through the chunker, whose callback writes fragments to the session,
 * while waveform chunks go straight to their own callback. Each way of closing sets done_ before
 * its other work, which shuts the stream handlers, and a stream that fails or ends takes the
 * cancel path.
 */
#include "ui/quillane/ui/talk/talk_microphone_stream_delegate.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/talk/talk_session.h"

namespace quillane::talk {

// The chunker's callback copies session_ because the parameter has been moved from by then, so
// session_ must stay declared before chunker_.
TalkMicrophoneStreamDelegate::TalkMicrophoneStreamDelegate(Microphone microphone, kit::Stream<QByteArray> chunks,
                                                           kit::Stream<QByteArray> waveformChunks, std::shared_ptr<TalkSession> session,
                                                           OnWaveformChunk onWaveformChunk, OnMicrophoneError onMicrophoneError)
    : microphone_(std::move(microphone)),
      session_(std::move(session)),
      onMicrophoneError_(std::move(onMicrophoneError)),
      chunker_([session = session_](QByteArray fragment) { session->writeAudioFragment(fragment); }) {
    // The handlers capture a raw this and test this token first. alive_ is the last member and so
    // is destroyed first, which means the token has expired before the subscriptions are torn
    // down.
    const std::weak_ptr<bool> alive = alive_;
    chunks_ = chunks.listen(
        [this, alive](const QByteArray& chunk) {
            if (!alive.expired() && !done_)
                chunker_.add(chunk);
        },
        [this, alive](std::exception_ptr error) {
            if (!alive.expired())
                onStreamFailure(std::move(error));
        },
        [this, alive] {
            if (!alive.expired())
                onStreamFailure(std::make_exception_ptr(kit::StateError(QStringLiteral("Microphone stream ended"))));
        });
    // The waveform's own errors and end are the microphone's, told above.
    waveform_ = waveformChunks.listen(
        [this, alive, onWaveformChunk = std::move(onWaveformChunk)](const QByteArray& chunk) {
            if (!alive.expired() && !done_ && onWaveformChunk)
                onWaveformChunk(chunk);
        },
        [](std::exception_ptr) {}, [] {});
}

TalkMicrophoneStreamDelegate::~TalkMicrophoneStreamDelegate() = default;

void TalkMicrophoneStreamDelegate::onStreamFailure(std::exception_ptr error) {
    if (done_)
        return;
    kit::startDetached(cancelAndTell(std::move(error)));
}

QCoro::Task<> TalkMicrophoneStreamDelegate::cancelAndTell(std::exception_ptr error) {
    // Told once the delegate has let go of the session and the microphone.
    const std::weak_ptr<bool> alive = alive_;
    QCoro::Task<> cancelling = cancel();
    co_await std::move(cancelling);
    // The delegate may be destroyed while the microphone stops, so the token is tested before the
    // callback member is read.
    if (!alive.expired() && onMicrophoneError_)
        onMicrophoneError_(std::move(error));
}

QCoro::Task<> TalkMicrophoneStreamDelegate::pause() { co_await microphone_.pause(); }

QCoro::Task<> TalkMicrophoneStreamDelegate::resume() { co_await microphone_.resume(); }

QCoro::Task<> TalkMicrophoneStreamDelegate::submit() {
    if (done_)
        co_return;
    // Set before the await, so a second submit() or a cancel() during the stop returns at once.
    done_ = true;
    chunks_.cancel();
    waveform_.cancel();
    const std::shared_ptr<TalkSession> session = session_;
    co_await microphone_.stop();
    // Must come before end(), so the remainder still reaches the session. With 4096-byte
    // fragments, 10000 bytes leave 1808 for this call.
    chunker_.flush();
    session->end();
}

QCoro::Task<> TalkMicrophoneStreamDelegate::cancel() {
    if (done_)
        co_return;
    done_ = true;
    // There is no flush on this path, so bytes still in the chunker are never sent.
    session_->abort();
    chunks_.cancel();
    waveform_.cancel();
    co_await microphone_.stop();
}

QCoro::Task<> TalkMicrophoneStreamDelegate::retire() {
    if (done_)
        throw kit::StateError(QStringLiteral("Cannot redefine a done stream"));
    done_ = true;
    session_->abort();
    chunks_.cancel();
    waveform_.cancel();
    // Nothing is awaited, but this makes the method a coroutine, so the StateError above reaches
    // the caller through the task.
    co_return;
}

}  // namespace quillane::talk
