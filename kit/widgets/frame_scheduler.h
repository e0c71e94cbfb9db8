#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace kit {

class WindowContext;
class Timer;

// The frames of one window. A frame runs, in this order: the animation tickers (all at the frame
// time, read once from the context's clock), the layout callbacks, the pre-paint callbacks, the
// window's pending paint (inside the frame when post-frame callbacks wait for it, else by Qt's
// update request right after the frame), the post-frame callbacks and the end-of-frame
// callbacks (the frame's bookkeeping, which does not wait for the paint). One-shot
// callbacks added while a frame runs wait for the next one. A frame asked for after a quiet spell
// runs as soon as the event loop is free; frames that follow each other (an animation) start one
// 16 ms period after the one before, on a one-shot timer of the context set only while something
// asks for a frame.
class FrameScheduler {
public:
    using FrameCallback = std::function<void(std::int64_t frameMicros)>;
    using Callback = std::function<void()>;
    static constexpr std::int64_t kFrameMicros = 16'000;

    explicit FrameScheduler(WindowContext& context);
    ~FrameScheduler();
    FrameScheduler(const FrameScheduler&) = delete;
    FrameScheduler& operator=(const FrameScheduler&) = delete;

    // A one-shot callback in the animation phase of the next frame.
    void addFrameCallback(FrameCallback callback);
    void addLayoutCallback(Callback callback);
    void addPrePaintCallback(Callback callback);
    void addPostFrameCallback(Callback callback);
    void addEndOfFrameCallback(Callback callback);

    // The ticker runs in the animation phase of every frame while `wantsFrames()` answers yes.
    // (The window's animation manager is the ticker.)
    void setTicker(FrameCallback tick, std::function<bool()> wantsFrames);

    // Asks for a frame: sets the frame timer when it is not set, due at once after a quiet spell,
    // else one period after the last frame.
    void scheduleFrame();
    bool hasScheduledFrame() const;

    // Runs one frame now (the timer calls this; tests and benchmarks may too).
    void runFrame();

    bool inFrame() const { return inFrame_; }
    std::int64_t frameCount() const { return frameCount_; }
    std::int64_t lastFrameMicros() const { return lastFrameMicros_; }

private:
    bool wantsFrame() const;
    void enqueue(std::vector<Callback>& list, Callback callback);
    void stopTimer();

    WindowContext& context_;
    std::shared_ptr<Timer> timer_;
    std::vector<FrameCallback> frameCallbacks_;
    std::vector<Callback> layout_, prePaint_, postFrame_, endOfFrame_;
    FrameCallback ticker_;
    std::function<bool()> tickerWants_;
    bool inFrame_ = false;
    std::int64_t frameCount_ = 0;
    std::int64_t lastFrameMicros_ = 0;
};

}  // namespace kit
