/*
 * Implements the audio backend on libpulse's threaded mainloop, turning its asynchronous calls
 * into ones that block for a bounded time. A calling thread starts work under the mainloop's lock,
 * releases it and sleeps; callbacks on the mainloop thread store the answer and wake it to check
 * again. The context, the streams and the pending answers are all guarded by that lock, while a
 * separate mutex guards just the wake-up counter. A recording holds a shared pointer to the layer,
 * so the mainloop outlives every stream made on it.
 */
#include "plugins/pulse/audio_backend.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <utility>

namespace quillane::plugins {
namespace {

constexpr const char* kApplicationName = "Quillane";
// At 16000 frames a second, 512 frames are 32 ms of sound.
constexpr std::uint32_t kFragmentBytes = 1024;  // 512 frames of 16-bit mono

std::uint64_t monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before the multiplication so that it runs in 64 bits: 2 s and 5 ns give 2000000005.
    return std::uint64_t(now.tv_sec) * 1'000'000'000ULL + std::uint64_t(now.tv_nsec);
}

BackendError errorOf(int status) { return BackendError{status, pa_strerror(status)}; }

class PulseLayer;

// Holds the mainloop's lock for a scope (callbacks run with it held on the mainloop thread).
class MainloopLock {
public:
    // Must not be used inside a libpulse callback: the mainloop thread already holds the lock
    // there, and libpulse does not allow it to be taken from that thread.
    explicit MainloopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~MainloopLock() { pa_threaded_mainloop_unlock(loop_); }
    // A copy would unlock the mainloop a second time.
    MainloopLock(const MainloopLock&) = delete;
    MainloopLock& operator=(const MainloopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// libpulse gets this object's raw address for its read callback, so the object has to stay where
// it is until releaseStream() has cleared that callback. Moving the unique_ptr that owns it does
// not move the object.
class PulseRecordStream final : public RecordStream {
public:
    PulseRecordStream(std::shared_ptr<PulseLayer> layer, ReadCallback onRead)
        : layer_(std::move(layer)), onRead_(std::move(onRead)) {}
    // After an explicit disconnect() this does nothing, because stream_ is already null.
    ~PulseRecordStream() override { (void)disconnect(); }

    std::optional<BackendError> disconnect() override;

    static void onReadable(pa_stream* stream, std::size_t, void* self);

    std::shared_ptr<PulseLayer> layer_;
    ReadCallback onRead_;
    pa_stream* stream_ = nullptr;
};

// One threaded mainloop and at most one context. Waits of the calling thread use a condition of
// their own (the mainloop's wait has no time bound): every callback bumps a generation count,
// and a waiter re-checks its condition, under the mainloop's lock, after each bump.
class PulseLayer final : public AudioBackend, public std::enable_shared_from_this<PulseLayer> {
public:
    PulseLayer() {
        loop_ = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(loop_);
    }
    ~PulseLayer() override {
        {
            // The lock's scope ends before the stop below, which waits for the mainloop thread and
            // must not be called with the lock held.
            MainloopLock lock(loop_);
            dropContext();
        }
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    std::optional<BackendError> connect() override {
        {
            MainloopLock lock(loop_);
            if (context_) {
                const auto state = pa_context_get_state(context_);
                if (state == PA_CONTEXT_READY) return std::nullopt;
                // A context that is still connecting counts as good and is kept, so this call
                // joins the wait for it instead of starting another.
                if (!PA_CONTEXT_IS_GOOD(state)) dropContext();
            }
            if (!context_) {
                context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), kApplicationName);
                if (!context_) return errorOf(PA_ERR_INTERNAL);
                // Set before connecting so that no state change goes unnoticed by the waiters.
                pa_context_set_state_callback(context_, &PulseLayer::signalCallback<pa_context>, this);
                if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
                    // Read before dropContext(), which clears the context that holds the error.
                    const int status = pa_context_errno(context_);
                    dropContext();
                    return errorOf(status);
                }
            }
        }
        std::optional<BackendError> failure;
        // Returning true means that the wait is over, not that it succeeded; `failure` tells the
        // two apart. The context is checked for null each time because another caller may have
        // dropped it between two checks.
        const bool settled = waitUntil([&] {
            if (!context_) return (failure = errorOf(PA_ERR_CONNECTIONTERMINATED)), true;
            const auto state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) return true;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                failure = errorOf(pa_context_errno(context_));
                dropContext();
                return true;
            }
            return false;
        });
        if (!settled) {
            MainloopLock lock(loop_);
            // A context that did not settle in time is dropped, so the next connect() starts with
            // a new one.
            dropContext();
            return errorOf(PA_ERR_TIMEOUT);
        }
        return failure;
    }

    BackendResult<ServerDefaults> serverDefaults() override {
        // Lives on this stack frame while libpulse holds its address, which works because
        // runOperation() does not return with the operation still running.
        struct Answer {
            PulseLayer* layer;
            bool done = false;
            ServerDefaults defaults;
        } answer{this};
        return runOperation<ServerDefaults>(
            [&] {
                return pa_context_get_server_info(
                    context_,
                    [](pa_context*, const pa_server_info* info, void* data) {
                        auto* a = static_cast<Answer*>(data);
                        if (info) {
                            // A null name becomes an empty one, since a std::string cannot be
                            // built from null.
                            a->defaults.defaultSink = info->default_sink_name ? info->default_sink_name : "";
                            a->defaults.defaultSource = info->default_source_name ? info->default_source_name : "";
                        }
                        // Set before signal(), so the woken waiter finds the answer complete. Both
                        // sides touch it under the mainloop's lock.
                        a->done = true;
                        a->layer->signal();
                    },
                    &answer);
            },
            [&] { return answer.done; }, [&] { return answer.defaults; });
    }

    BackendResult<std::string> monitorOfSink(const std::string& sink) override {
        struct Answer {
            PulseLayer* layer;
            bool done = false;
            bool found = false;
            int status = 0;
            std::string monitor;
        } answer{this};
        auto result = runOperation<std::string>(
            [&] {
                return pa_context_get_sink_info_by_name(
                    context_, sink.c_str(),
                    [](pa_context* context, const pa_sink_info* info, int eol, void* data) {
                        auto* a = static_cast<Answer*>(data);
                        // The error is taken here, inside the callback, because a later request on
                        // the same context could replace it.
                        if (eol < 0) a->status = pa_context_errno(context);
                        if (info) {
                            a->found = true;
                            a->monitor = info->monitor_source_name ? info->monitor_source_name : "";
                        }
                        // For a known sink the callback runs twice, first with the entry and eol
                        // 0, then with a positive eol and no entry. A negative eol is an error, so
                        // any value but 0 ends the answer.
                        if (eol != 0) {
                            a->done = true;
                            a->layer->signal();
                        }
                    },
                    &answer);
            },
            [&] { return answer.done; }, [&] { return answer.monitor; });
        // A sink the server does not know has no monitor either; any other failure stays one.
        if (result && answer.status != 0 && answer.status != PA_ERR_NOENTITY) return std::unexpected(errorOf(answer.status));
        return result;
    }

    BackendResult<std::unique_ptr<RecordStream>> record(const std::string& source, ReadCallback onRead) override {
        auto recording = std::make_unique<PulseRecordStream>(shared_from_this(), std::move(onRead));
        {
            MainloopLock lock(loop_);
            // Unlike the queries, this does not connect by itself: without a ready context it
            // fails with PA_ERR_BADSTATE, so connect() has to come first.
            if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY) return std::unexpected(errorOf(PA_ERR_BADSTATE));
            const pa_sample_spec format{PA_SAMPLE_S16LE, 16000, 1};
            pa_stream* stream = pa_stream_new(context_, source.empty() ? "Quillane microphone" : "Quillane recording", &format, nullptr);
            if (!stream) return std::unexpected(errorOf(pa_context_errno(context_)));
            recording->stream_ = stream;
            pa_stream_set_state_callback(stream, &PulseLayer::signalCallback<pa_stream>, this);
            pa_stream_set_read_callback(stream, &PulseRecordStream::onReadable, recording.get());
            pa_buffer_attr attributes{};
            // The largest 32-bit value leaves a field to the server; only the fragment size is
            // chosen here.
            attributes.maxlength = std::uint32_t(-1);
            attributes.tlength = std::uint32_t(-1);
            attributes.prebuf = std::uint32_t(-1);
            attributes.minreq = std::uint32_t(-1);
            attributes.fragsize = kFragmentBytes;
            if (pa_stream_connect_record(stream, source.empty() ? nullptr : source.c_str(), &attributes,
                                         PA_STREAM_ADJUST_LATENCY) < 0) {
                const int status = pa_context_errno(context_);
                // Frees the stream under the lock and empties stream_, so the destructor of
                // `recording` has nothing left to do.
                releaseStream(*recording);
                return std::unexpected(errorOf(status));
            }
        }
        std::optional<BackendError> failure;
        // The lock is free during this wait, so reads may already reach onRead before record()
        // returns.
        const bool settled = waitUntil([&] {
            const auto state = pa_stream_get_state(recording->stream_);
            if (state == PA_STREAM_READY) return true;
            if (!PA_STREAM_IS_GOOD(state)) {
                failure = errorOf(context_ ? pa_context_errno(context_) : PA_ERR_CONNECTIONTERMINATED);
                return true;
            }
            return false;
        });
        if (!settled) failure = errorOf(PA_ERR_TIMEOUT);
        if (failure) {
            MainloopLock lock(loop_);
            releaseStream(*recording);
            return std::unexpected(*failure);
        }
        return std::unique_ptr<RecordStream>(std::move(recording));
    }

    // Ends a stream's callbacks and lets it go; the mainloop's lock is held. The disconnect's
    // failure (a stream already failed or ended) is returned.
    std::optional<BackendError> releaseStream(PulseRecordStream& recording) {
        // Emptied at once, so a second release finds null and returns.
        pa_stream* stream = std::exchange(recording.stream_, nullptr);
        if (!stream) return std::nullopt;
        // Callbacks run with the lock held, so none is under way now, and once these are cleared
        // none can start. This is what lets disconnect() promise that no read follows it.
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        std::optional<BackendError> failure;
        // Disconnecting a stream that was never connected would fail, so that state is passed
        // over.
        if (pa_stream_get_state(stream) != PA_STREAM_UNCONNECTED && pa_stream_disconnect(stream) < 0)
            failure = errorOf(pa_context_errno(pa_stream_get_context(stream)));
        pa_stream_unref(stream);
        return failure;
    }

    pa_threaded_mainloop* loop() const { return loop_; }

private:
    template <class T>
    static void signalCallback(T*, void* self) {
        static_cast<PulseLayer*>(self)->signal();
    }

    // Called with the mainloop's lock held, so the order is that lock first, then waitMutex_. A
    // thread that took the mainloop's lock while holding waitMutex_ could deadlock with it.
    void signal() {
        {
            std::lock_guard guard(waitMutex_);
            ++generation_;
        }
        waitCondition_.notify_all();
    }

    // Checks `settled` under the mainloop's lock until it holds or the bound passes.
    template <class Settled>
    bool waitUntil(Settled settled) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        for (;;) {
            std::uint64_t seen;
            {
                std::lock_guard guard(waitMutex_);
                // Read before the check, so that no wake-up is lost: if 7 is seen and a callback
                // makes it 8 between the check and the wait, the wait ends at once because 8
                // differs from 7.
                seen = generation_;
            }
            {
                MainloopLock lock(loop_);
                if (settled()) return true;
            }
            std::unique_lock guard(waitMutex_);
            // At the deadline the counter is compared once more, so false means that nothing was
            // signalled since the last check.
            if (!waitCondition_.wait_until(guard, deadline, [&] { return generation_ != seen; })) return false;
        }
    }

    // Connects, starts an introspection operation and waits for its answer. A context that fails
    // meanwhile gives its error; past the bound the operation is cancelled (so its callback,
    // whose data lives on the caller's stack, can no longer run) and PA_ERR_TIMEOUT is returned.
    template <class T, class Start, class Done, class Take>
    BackendResult<T> runOperation(Start start, Done done, Take take) {
        if (auto failed = connect()) return std::unexpected(*failed);
        pa_operation* operation = nullptr;
        {
            MainloopLock lock(loop_);
            if (!context_) return std::unexpected(errorOf(PA_ERR_CONNECTIONTERMINATED));
            // The callback cannot run before the lock is released, so `operation` is set by then.
            operation = start();
            if (!operation) return std::unexpected(errorOf(pa_context_errno(context_)));
        }
        std::optional<BackendError> failure;
        const bool settled = waitUntil([&] {
            // Asked before the context's state, so an answer that did arrive counts even if the
            // context failed right after it.
            if (done()) return true;
            if (!context_ || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
                failure = errorOf(context_ ? pa_context_errno(context_) : PA_ERR_CONNECTIONTERMINATED);
                return true;
            }
            return false;
        });
        // Held to the end, so that take() reads the answer with no callback running.
        MainloopLock lock(loop_);
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_operation_cancel(operation);
        pa_operation_unref(operation);
        if (!settled) return std::unexpected(errorOf(PA_ERR_TIMEOUT));
        // The answer may have come between the end of the wait and this lock; it is then used
        // instead of the failure.
        if (failure && !done()) return std::unexpected(*failure);
        return take();
    }

    // The mainloop's lock is held.
    void dropContext() {
        if (!context_) return;
        // Cleared first, so that the disconnect's own state change does not call back into this
        // layer.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::mutex waitMutex_;
    std::condition_variable waitCondition_;
    std::uint64_t generation_ = 0;
};

std::optional<BackendError> PulseRecordStream::disconnect() {
    if (!layer_ || !stream_) return std::nullopt;
    std::optional<BackendError> failure;
    {
        // Released before the query below, whose answer the mainloop thread cannot dispatch while
        // the lock is held.
        MainloopLock lock(layer_->loop());
        failure = layer_->releaseStream(*this);
    }
    // The disconnect only asks the server. It answers a context's requests in order, so once a
    // later request is answered the recording has ended there too: a caller told that the
    // capture stopped or paused is no longer being recorded.
    (void)layer_->serverDefaults();
    return failure;
}

void PulseRecordStream::onReadable(pa_stream* stream, std::size_t, void* self) {
    auto* recording = static_cast<PulseRecordStream*>(self);
    const std::uint64_t now = monotonicNs();
    // Several fragments may be waiting, so all are read, with the one time taken above. If the
    // size query fails it gives the largest size_t, which enters the loop, and the failing peek
    // then ends it.
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t size = 0;
        // Size 0 means an empty buffer, which must not be dropped. A hole has null data but a
        // size, so it goes to the callback and is dropped like a fragment.
        if (pa_stream_peek(stream, &data, &size) < 0 || size == 0) return;
        if (recording->onRead_) recording->onRead_(data, size, now);
        // Frees the fragment, so the callback's pointer is invalid from here on.
        pa_stream_drop(stream);
    }
}

}  // namespace

std::shared_ptr<AudioBackend> pulseAudioBackend() {
    static std::mutex mutex;
    // Weak, so that this function does not keep the connection open: when the last user lets go
    // the layer is destroyed, and the next call makes a new one. The mutex keeps two threads from
    // each making their own.
    static std::weak_ptr<PulseLayer> current;
    std::lock_guard guard(mutex);
    auto layer = current.lock();
    if (!layer) {
        layer = std::make_shared<PulseLayer>();
        current = layer;
    }
    return layer;
}

}  // namespace quillane::plugins
