#include "ui/quillane/ui/app/touch_probe.h"

#include "kit/async/exception.h"

#include <QApplication>
#include <QPointer>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qcoro/qcorotimer.h>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <chrono>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {
namespace {

QPointingDevice* touchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

// A step's touch event stamped with the finger's own time, as a touch screen's driver stamps it:
// a window busy when the finger lifts hears the lift late, but with the time it happened.
class StampedTouchSequence final : public QTest::QTouchEventSequence {
public:
    StampedTouchSequence(QWindow* window, QPointingDevice* device) : QTouchEventSequence(window, device, false) {}
    void commitAt(ulong timestamp) {
        if (points.isEmpty() || !targetWindow) return;
        QWindowSystemInterface::handleTouchEvent<QWindowSystemInterface::SynchronousDelivery>(
            targetWindow, timestamp, device, QWindowSystemInterfacePrivate::toNativeTouchPoints(points.values(), targetWindow));
        previousPoints = points;
        points.clear();
    }
};

struct TouchStep {
    enum class Kind { down, move, up, cancel } kind = Kind::down;
    int id = 0;
    QPoint at;
    int afterMs = 0;
};

std::vector<TouchStep> readSteps(const kit::Json& command) {
    const auto fail = [](const char* why) { throw kit::ArgumentError(std::nullopt, QStringLiteral("steps"), QLatin1String(why)); };
    if (!command.contains("steps") || !command["steps"].is_array() || command["steps"].empty()) fail("\"steps\" must be a list of steps");
    std::vector<TouchStep> steps;
    for (const kit::Json& step : command["steps"]) {
        if (!step.is_object() || !step.contains("id") || !step["id"].is_number_integer()) fail("each step needs an integer \"id\"");
        TouchStep read;
        read.id = step["id"].get<int>();
        int kinds = 0;
        if (step.contains("cancel")) {
            if (!step["cancel"].is_boolean() || !step["cancel"].get<bool>()) fail("\"cancel\" is true");
            read.kind = TouchStep::Kind::cancel;
            ++kinds;
        }
        for (const auto& [name, kind] : {std::pair{"down", TouchStep::Kind::down}, std::pair{"move", TouchStep::Kind::move},
                                         std::pair{"up", TouchStep::Kind::up}}) {
            if (!step.contains(name)) continue;
            const kit::Json& point = step[name];
            if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number())
                fail("a step's point is [x, y] in screen coordinates");
            read.kind = kind;
            read.at = QPoint(int(point[0].get<double>()), int(point[1].get<double>()));
            ++kinds;
        }
        if (kinds != 1) fail("each step is one of \"down\", \"move\", \"up\" or \"cancel\"");
        if (step.contains("after")) {
            if (!step["after"].is_number_integer() || step["after"].get<int>() < 0) fail("\"after\" is a count of milliseconds");
            read.afterMs = step["after"].get<int>();
        }
        steps.push_back(read);
    }
    return steps;
}

// The fingers down now, at their last points (window coordinates), and their window: a finger
// left down by one command is still down for the next.
struct Fingers {
    QPointer<QWindow> window;
    std::map<int, QPoint> down;
};

Fingers& fingers() {
    static Fingers held;
    return held;
}

QCoro::Task<kit::Json> touch(kit::Json command, ProbePrint) {
    const std::vector<TouchStep> steps = readSteps(command);
    QPointer<QWindow>& window = fingers().window;
    std::map<int, QPoint>& down = fingers().down;
    if (!window) down.clear();
    // Each step's "after" counts from the step before it as the finger does it, not from when
    // the window finished handling that step: a busy window must not stretch a tap of 200 ms
    // into a long press. A step already late goes at once, stamped with the time it was due
    // (on the clock Qt stamps the window system's events with).
    const auto start = std::chrono::steady_clock::now();
    const auto stampedFrom = ulong(QWindowSystemInterfacePrivate::eventTime.elapsed());
    std::chrono::milliseconds due{0};
    for (const TouchStep& step : steps) {
        due += std::chrono::milliseconds(step.afterMs);
        if (step.afterMs > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + due - std::chrono::steady_clock::now());
            if (left.count() > 0) co_await QCoro::sleepFor(left);
        }
        if (step.kind == TouchStep::Kind::cancel) {
            // The system takes the touch back: every finger down is cancelled at once, as one
            // TouchCancel, the way a compositor ends a sequence.
            if (!window || down.empty()) throw kit::ArgumentError(std::nullopt, QStringLiteral("steps"), QStringLiteral("no finger is down to cancel"));
            QWindowSystemInterface::handleTouchCancelEvent<QWindowSystemInterface::SynchronousDelivery>(window, stampedFrom + ulong(due.count()),
                                                                                                         touchScreen());
            down.clear();
            continue;
        }
        if (!window) {
            if (!down.empty()) {
                down.clear();
                throw kit::StateError(QStringLiteral("touch: the window went while fingers were down"));
            }
            QWidget* top = QApplication::topLevelAt(step.at);
            if (!top || !top->windowHandle()) throw kit::StateError(QStringLiteral("touch: no window under the first point"));
            window = top->windowHandle();
        }
        const QPoint at = window->mapFromGlobal(step.at);
        const bool isDown = down.count(step.id) > 0;
        if ((step.kind == TouchStep::Kind::down) == isDown)
            throw kit::ArgumentError(std::nullopt, QStringLiteral("steps"),
                                     QStringLiteral("finger %1 is %2 down").arg(step.id).arg(isDown ? "already" : "not"));
        StampedTouchSequence sequence(window, touchScreen());
        // The other fingers stay where they are (a new sequence knows no earlier points to keep).
        for (const auto& [id, point] : down)
            if (id != step.id) sequence.move(id, point, window);
        switch (step.kind) {
        case TouchStep::Kind::down:
            sequence.press(step.id, at, window);
            down[step.id] = at;
            break;
        case TouchStep::Kind::move:
            sequence.move(step.id, at, window);
            down[step.id] = at;
            break;
        case TouchStep::Kind::up:
            sequence.release(step.id, at, window);
            down.erase(step.id);
            break;
        case TouchStep::Kind::cancel:
            break;  // sent above, without a sequence
        }
        sequence.commitAt(stampedFrom + ulong(due.count()));
    }
    co_return kit::Json{{"steps", steps.size()}};
}

}  // namespace

ProbeCommands touchProbeCommands() {
    ProbeCommands commands;
    commands["touch"] = touch;
    return commands;
}

}  // namespace quillane
