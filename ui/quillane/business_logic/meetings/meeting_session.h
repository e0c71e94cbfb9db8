#pragma once

// One meeting recording: the meeting's connection, the capture of both sources, one buffer per
// source holding the audio not yet sent, and a flush once a second of whole batches of at most
// one second of one source.

#include "kit/async/mutex.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/meetings/meeting_api.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Timer;
}

namespace quillane::meetings {

// The audio of one source not yet sent. Flushes never overlap: each removes exactly the
// fragments it sent, whatever was added meanwhile.
class AudioContainerBuffer {
public:
    static constexpr std::int64_t kBatchLimit = 32000;  // bytes: one second of one source
    // Given the batch it sends; the batch lives until the returned task ends.
    using Flush = std::function<QCoro::Task<>(const std::vector<AudioContainer>&)>;

    explicit AudioContainerBuffer(Flush flush) : flush_(std::move(flush)) {}

    // A fragment above the batch limit is split on sample boundaries, each part's offset moved
    // on by the audio before it (it could never be sent whole).
    void add(AudioContainer container);
    // Sends batches while a second or more is buffered; the rest waits.
    QCoro::Task<> maybeFlush() { return flush(false); }
    // Sends everything.
    QCoro::Task<> forceFlush() { return flush(true); }
    void dispose();

    std::int64_t bufferedBytes() const { return bytes_; }
    std::size_t bufferedFragments() const { return containers_.size(); }

private:
    QCoro::Task<> flush(bool force);
    QCoro::Task<> flushNow(bool force);

    Flush flush_;
    std::vector<AudioContainer> containers_;
    std::int64_t bytes_ = 0;
    // Moves on at each dispose: a flush that resumes after one removes nothing.
    std::uint64_t generation_ = 0;
    kit::Mutex flushing_;
};

class MeetingSession {
public:
    struct Callbacks {
        std::function<void(const QString& listId, const QString& meetingId)> meetingStarted;
        std::function<void()> meetingSubmitted;
        std::function<void()> meetingEnded;
        std::function<void(std::exception_ptr error, const QString& stackTrace)> error;
    };
    virtual ~MeetingSession() = default;
    // Completes once the meeting exists, its socket is open and capture runs.
    virtual QCoro::Task<> start(QString languageCode, Callbacks callbacks, std::chrono::seconds offsetFromUtc) = 0;
    // Sends what is buffered and ends the meeting.
    virtual QCoro::Task<> submit() = 0;
    // Stops everything; the meeting is not ended.
    virtual QCoro::Task<> dispose() = 0;
    // While paused, what the capture gives is dropped (the capture itself goes on).
    virtual void setPaused(bool paused) = 0;
    // The capture while running (for the waveform).
    virtual std::optional<kit::Stream<AudioContainer>> audioStream() const = 0;
};

// Everything not yet sent lives in memory only.
class NaiveInMemoryMeetingSession final : public MeetingSession, private MeetingWriterDelegate {
public:
    static constexpr std::chrono::seconds kFlushPeriod{1};

    struct Collaborators {
        std::function<std::shared_ptr<MeetingWriter>()> makeWriter;
        std::function<QCoro::Task<kit::Stream<AudioContainer>>()> startCapture;
        std::function<QCoro::Task<>()> stopCapture;
    };
    explicit NaiveInMemoryMeetingSession(Collaborators collaborators);
    ~NaiveInMemoryMeetingSession() override;

    QCoro::Task<> start(QString languageCode, Callbacks callbacks, std::chrono::seconds offsetFromUtc) override;
    QCoro::Task<> submit() override;
    QCoro::Task<> dispose() override;
    void setPaused(bool paused) override { paused_ = paused; }
    std::optional<kit::Stream<AudioContainer>> audioStream() const override { return stream_; }

    // For tests: the buffer of a source while running.
    const AudioContainerBuffer* buffer(AudioSource source) const { return source == AudioSource::mic ? mic_.get() : system_.get(); }
    bool isRunning() const { return writer_ != nullptr; }

private:
    void onMeetingStarted(const QString& listId, const QString& meetingId) override;
    void onAudioAcknowledged(std::chrono::microseconds offset, AudioSource source) override;
    void onMeetingSubmitted() override;
    void onMeetingEnded() override;
    void onError(std::exception_ptr error, const QString& stackTrace) override;

    QCoro::Task<> tick();
    QCoro::Task<> freeResources();
    void stopTimer();

    Collaborators c_;
    Callbacks callbacks_;
    std::shared_ptr<MeetingWriter> writer_;
    std::optional<kit::Stream<AudioContainer>> stream_;
    kit::Subscription capture_;
    bool capturing_ = false;
    bool paused_ = false;
    std::shared_ptr<kit::Timer> timer_;
    std::shared_ptr<AudioContainerBuffer> mic_, system_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::meetings
