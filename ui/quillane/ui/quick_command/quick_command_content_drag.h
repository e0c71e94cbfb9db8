#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quillane {

// Dragging the quick command's content moves its window. A left press anywhere on the content
// but in its text field, moved more than 8 pixels (a mouse's pan slop), hands the pointer to the
// shell's native window drag; where none starts (no window manager takes it), the window follows
// the pointer itself until the button is released (a drag released before the shell answered
// still moves it to where the pointer came up). A drag's moves and release reach no row, so no
// click ends it.
class QuickCommandContentDrag final : public QObject {
public:
    struct Window {
        // The shell's window drag; it throws when none started.
        std::function<QCoro::Task<>()> performDrag;
        // The window's frame origin now, and a move of it.
        std::function<QPoint()> origin;
        std::function<void(QPoint)> moveTo;
    };
    static constexpr double kPanSlop = 8;

    QuickCommandContentDrag(QWidget* content, QWidget* field, Window window);
    ~QuickCommandContentDrag() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { idle, pressed, starting, native, following };
    static QCoro::Task<> start(QPointer<QuickCommandContentDrag> self, std::function<QCoro::Task<>()> performDrag);
    bool onContent(const QWidget* widget) const;
    void follow(QPoint pointer);

    QPointer<QWidget> content_, field_;
    Window window_;
    State state_ = State::idle;
    QPoint pressedAt_, originAtPress_, pointer_;
    quint64 pressTime_ = 0;
    // The button came up while the shell's answer was awaited.
    bool released_ = false;
};

}  // namespace quillane
