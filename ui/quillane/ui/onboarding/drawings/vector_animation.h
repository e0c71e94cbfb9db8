#pragma once

// A played line drawing: a named drawing of our own, its one-shot or looping animation and its
// active flag, driven by the window's animation manager. The drawing is ready only after a
// posted call ("loaded"), so every "until loaded" state of its views exists; views paint it at
// the animation's progress.
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

class QWidget;

namespace kit {
class AnimationDriver;
}

namespace quillane {

// Paints a drawing into `rect` at `progress` (0 … 1 of its animation).
using DrawingPainter = std::function<void(QPainter&, const QRectF& rect, double progress)>;

class VectorAnimation final : public QObject {
    Q_OBJECT
public:
    // `owner`'s window drives it; it loads after a posted call.
    VectorAnimation(QWidget* owner, std::int64_t durationMs, bool looping);
    ~VectorAnimation() override;

    bool isLoaded() const { return loaded_; }
    bool isActive() const { return active_; }
    double progress() const;
    // From the start; a looping animation runs until stopped.
    void play();
    // Back to the start, inactive.
    void reset();
    void stop();

signals:
    void loaded();
    void changed();
    // The one-shot run reached its end.
    void noLongerActive();

private:
    QPointer<QWidget> owner_;
    std::int64_t durationMs_;
    bool looping_;
    bool loaded_ = false;
    bool active_ = false;
    std::unique_ptr<kit::AnimationDriver> driver_;
};

}  // namespace quillane
