/*
 * Records a meeting by buffering captured audio in memory and sending it in batches through a
 * MeetingWriter. start() connects the writer, makes one buffer per source, subscribes to the
 * capture stream and starts a periodic timer whose tick() flushes the buffers. submit() stops the
 * capture, drains both buffers and only then ends the meeting, while dispose() drops whatever is
 * still buffered. The writer reports back through the on... methods, which pass most events to the
 * callbacks. Since owners may free things during a wait, coroutines hold shared pointers and check
 * alive_ before using members.
 */
#include "ui/quillane/business_logic/meetings/meeting_session.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/utils/loggers.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>

namespace quillane::meetings {

namespace {

// Converts a byte position into time when a large container is split: 32000 bytes move the
// timestamp by one second.
constexpr std::int64_t kBytesPerSecond = 32000;

QString sourceName(AudioSource source) { return source == AudioSource::mic ? QStringLiteral("mic") : QStringLiteral("system"); }

// The batch is taken by reference, so the caller must keep it until this task ends; flushNow()
// does so in its own frame. The log line is reached only if the write did not throw.
QCoro::Task<> sendBatch(std::shared_ptr<MeetingWriter> writer, AudioSource source, const std::vector<AudioContainer>& batch) {
    const std::size_t count = batch.size();
    auto writing = writer->writeAudioBatch(batch);
    co_await std::move(writing);
    meetingLogger().info(QStringLiteral("Flushed %1 \"%2\" fragments").arg(count).arg(sourceName(source)));
}

}  // namespace

// ---- buffer -------------------------------------------------------------------------------------

void AudioContainerBuffer::add(AudioContainer container) {
    // No stored container may exceed kBatchLimit, because flushNow() takes whole containers and
    // could never fit a larger one into a batch.
    if (static_cast<std::int64_t>(container.data.size()) <= kBatchLimit) {
        bytes_ += static_cast<std::int64_t>(container.data.size());
        containers_.push_back(std::move(container));
        return;
    }
    // Whole samples of 16 bits: the limit is even, so every part but the last holds the limit.
    std::size_t at = 0;
    while (at < container.data.size()) {
        const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(kBatchLimit), container.data.size() - at);
        AudioContainer part;
        part.source = container.source;
        // Each part gets the time at which its first byte was captured. A part starting at byte
        // 48000 is stamped 48000 * 1'000'000 / 32000 = 1'500'000 microseconds after the container.
        // Multiplying before dividing keeps the fraction of a second.
        part.timestamp = container.timestamp + std::chrono::microseconds(static_cast<std::int64_t>(at) * 1'000'000 / kBytesPerSecond);
        part.data.assign(container.data.begin() + static_cast<std::ptrdiff_t>(at), container.data.begin() + static_cast<std::ptrdiff_t>(at + length));
        bytes_ += static_cast<std::int64_t>(length);
        containers_.push_back(std::move(part));
        at += length;
    }
}

QCoro::Task<> AudioContainerBuffer::flush(bool force) {
    // One flush at a time: the next waits for the one before.
    auto flushing = flushing_.protect([this, force] { return flushNow(force); });
    co_await std::move(flushing);
}

QCoro::Task<> AudioContainerBuffer::flushNow(bool force) {
    // Without force, a remainder below the limit stays for a later flush; with force, the loop
    // runs until nothing is left, including audio added during a send. If the limit were 100,
    // fragments of 60, 30 and 40 bytes would send 60 and 30 together and keep the 40 unless
    // forced.
    while (bytes_ >= kBatchLimit || (force && bytes_ > 0)) {
        std::int64_t sum = 0;
        std::size_t taken = 0;
        for (const AudioContainer& container : containers_) {
            const auto size = static_cast<std::int64_t>(container.data.size());
            if (sum + size > kBatchLimit) break;
            sum += size;
            ++taken;
        }
        // Prevents an endless loop if the first container alone is over the limit.
        if (taken == 0) co_return;
        // The batch's fragments move out while it is sent (their bytes are not copied); a send
        // that fails puts them back in front of what came meanwhile.
        const auto end = containers_.begin() + static_cast<std::ptrdiff_t>(taken);
        std::vector<AudioContainer> batch(std::make_move_iterator(containers_.begin()), std::make_move_iterator(end));
        containers_.erase(containers_.begin(), end);
        // Lowered before the wait, so that bytes_ matches containers_ while add() runs during the
        // send.
        bytes_ -= sum;
        // dispose() raises the generation, so comparing it after the wait shows whether the buffer
        // was emptied during the send.
        const std::uint64_t generation = generation_;
        try {
            auto sending = flush_(batch);
            co_await std::move(sending);
        } catch (...) {
            // Disposed meanwhile: what the batch held is gone for good.
            if (generation == generation_) {
                containers_.insert(containers_.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
                bytes_ += sum;
            }
            // The failure ends the loop and goes to whoever awaited the flush; the restored batch
            // is the first to go out next time.
            throw;
        }
        if (generation != generation_) co_return;
    }
}

// Does not wait for a send in progress. That send completes on its own, and the new generation
// keeps it from restoring its batch or sending another.
void AudioContainerBuffer::dispose() {
    containers_.clear();
    bytes_ = 0;
    ++generation_;
}

// ---- session ------------------------------------------------------------------------------------

NaiveInMemoryMeetingSession::NaiveInMemoryMeetingSession(Collaborators collaborators) : c_(std::move(collaborators)) {}

NaiveInMemoryMeetingSession::~NaiveInMemoryMeetingSession() {
    *alive_ = false;
    stopTimer();
    capture_.cancel();
}

QCoro::Task<> NaiveInMemoryMeetingSession::start(QString languageCode, Callbacks callbacks, std::chrono::seconds offsetFromUtc) {
    // Set before the writer starts, because the writer calls onMeetingStarted while its start() is
    // still running.
    callbacks_ = std::move(callbacks);
    meetingLogger().info(QStringLiteral("=== Session: Starting ==="));
    const std::shared_ptr<bool> alive = alive_;
    std::shared_ptr<MeetingWriter> writer = c_.makeWriter();
    // Stored before the wait, so dispose() can reach a writer that is still connecting. If the
    // start throws, writer_ stays set and can still be disposed.
    writer_ = writer;
    auto starting = writer->start(this, std::move(languageCode), offsetFromUtc);
    co_await std::move(starting);
    // A different or empty writer_ means the session was freed or started again during the wait,
    // so this call must not set up buffers or capture.
    if (!*alive || writer_ != writer) co_return;

    // The returned callback holds the writer, so a buffer can finish its send after the session
    // has let go of writer_. One buffer per source keeps mic and system audio in separate batches.
    const auto flushTo = [writer](AudioSource source) {
        return [writer, source](const std::vector<AudioContainer>& batch) { return sendBatch(writer, source, batch); };
    };
    mic_ = std::make_shared<AudioContainerBuffer>(flushTo(AudioSource::mic));
    system_ = std::make_shared<AudioContainerBuffer>(flushTo(AudioSource::system));

    capture_.cancel();
    const auto startCapture = c_.startCapture;
    auto capturing = startCapture();
    kit::Stream<AudioContainer> stream = co_await std::move(capturing);
    if (!*alive) co_return;
    capturing_ = true;
    stream_ = stream;
    capture_ = stream.listen([this](const AudioContainer& container) {
        systemAudioLogger().info(QStringLiteral("%1 === %2 === %3 bytes")
                                     .arg(sourceName(container.source))
                                     .arg(container.timestamp.count())
                                     .arg(container.data.size()));
        // Audio that arrives while paused is logged and dropped, not kept for later.
        if (paused_) return;
        const auto& buffer = container.source == AudioSource::mic ? mic_ : system_;
        if (buffer) buffer->add(container);
    });
    stopTimer();
    // The callback checks its own copy of the flag before touching the session. Ticks are not
    // awaited, so a new one can start during a slow send; the buffer's one-at-a-time flush keeps
    // their batches in order.
    timer_ = kit::currentTimers().startPeriodic(kFlushPeriod, [this, alive] {
        if (*alive) kit::startDetached(tick());
    });
}

QCoro::Task<> NaiveInMemoryMeetingSession::tick() {
    // Held through the flushes: the session may free its buffers meanwhile.
    const std::shared_ptr<AudioContainerBuffer> mic = mic_, system = system_;
    if (mic) {
        auto flushing = mic->maybeFlush();
        co_await std::move(flushing);
    }
    if (system) {
        auto flushing = system->maybeFlush();
        co_await std::move(flushing);
    }
}

QCoro::Task<> NaiveInMemoryMeetingSession::submit() {
    meetingLogger().info(QStringLiteral("=== Session: Submitting ==="));
    const std::shared_ptr<bool> alive = alive_;
    const std::shared_ptr<MeetingWriter> writer = writer_;
    if (!writer) throw kit::StateError(QStringLiteral("The meeting session is not running"));
    // Capture ends before the flushes below, so no new fragment can arrive behind the final batch.
    capture_.cancel();
    stream_.reset();
    // Cleared before the wait, so the later freeResources() does not stop the capture a second
    // time.
    if (std::exchange(capturing_, false)) {
        const auto stopCapture = c_.stopCapture;
        auto stopping = stopCapture();
        co_await std::move(stopping);
    }
    stopTimer();
    for (std::shared_ptr<AudioContainerBuffer>* slot : {&mic_, &system_}) {
        const std::shared_ptr<AudioContainerBuffer> buffer = *slot;
        if (!buffer) continue;
        // If this throws, the meeting is not ended: the buffer and writer_ stay in place with the
        // unsent batch put back, and another submit() can try again.
        auto flushing = buffer->forceFlush();
        co_await std::move(flushing);
        buffer->dispose();
        if (*alive && *slot == buffer) slot->reset();
    }
    meetingLogger().info(QStringLiteral("All queues flushed and empty"));
    auto submitting = writer->submit();
    co_await std::move(submitting);
    if (!*alive) co_return;
    auto freeing = freeResources();
    co_await std::move(freeing);
}

QCoro::Task<> NaiveInMemoryMeetingSession::dispose() {
    meetingLogger().info(QStringLiteral("=== Session: Disposing ==="));
    const std::shared_ptr<bool> alive = alive_;
    if (const std::shared_ptr<MeetingWriter> writer = writer_) {
        auto disposing = writer->dispose();
        co_await std::move(disposing);
        if (!*alive) co_return;
    }
    auto freeing = freeResources();
    co_await std::move(freeing);
}

QCoro::Task<> NaiveInMemoryMeetingSession::freeResources() {
    capture_.cancel();
    stream_.reset();
    stopTimer();
    // Dropping the pointer alone would not be enough, because a running tick() holds the buffer
    // too. Disposing it empties it and makes that flush stop after its current send.
    if (mic_) mic_->dispose();
    if (system_) system_->dispose();
    mic_.reset();
    system_.reset();
    // Forgotten, not disposed: after a submit the server closes the socket.
    writer_.reset();
    if (std::exchange(capturing_, false)) {
        // Copied into the frame so that the function outlives the session during the wait. No
        // member is touched after it, which lets onMeetingEnded() run this task detached.
        const auto stopCapture = c_.stopCapture;
        auto stopping = stopCapture();
        co_await std::move(stopping);
    }
}

void NaiveInMemoryMeetingSession::stopTimer() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

void NaiveInMemoryMeetingSession::onMeetingStarted(const QString& listId, const QString& meetingId) {
    meetingLogger().info(QStringLiteral("Session: OnMeetingStarted - listId:%1, meetingId:%2").arg(listId, meetingId));
    if (callbacks_.meetingStarted) callbacks_.meetingStarted(listId, meetingId);
}

// Acknowledgements are only logged. A buffer lets go of a batch when its send completes, not when
// the backend confirms it.
void NaiveInMemoryMeetingSession::onAudioAcknowledged(std::chrono::microseconds offset, AudioSource source) {
    meetingLogger().info(QStringLiteral("Session: OnAudioAcknowledged - type:%1, offset:%2").arg(sourceName(source)).arg(offset.count()));
}

void NaiveInMemoryMeetingSession::onMeetingSubmitted() {
    meetingLogger().info(QStringLiteral("Session: OnMeetingSubmitted"));
    if (callbacks_.meetingSubmitted) callbacks_.meetingSubmitted();
}

void NaiveInMemoryMeetingSession::onMeetingEnded() {
    meetingLogger().info(QStringLiteral("Session: OnMeetingEnded"));
    // The callback may destroy the session, so the flag is copied first and checked before the
    // resources are freed.
    const std::shared_ptr<bool> alive = alive_;
    if (callbacks_.meetingEnded) callbacks_.meetingEnded();
    if (*alive) kit::startDetached(freeResources());
}

void NaiveInMemoryMeetingSession::onError(std::exception_ptr error, const QString& stackTrace) {
    // Described before the callback below, which moves the error away. An error by itself frees
    // nothing, so capture and the flush timer keep running until submit(), dispose() or the end of
    // the meeting.
    meetingLogger().severe(QStringLiteral("Session: OnError - ") + kit::describeException(error), kit::describeException(error));
    if (callbacks_.error) callbacks_.error(std::move(error), stackTrace);
}

}  // namespace quillane::meetings
