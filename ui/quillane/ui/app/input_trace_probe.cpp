#include "ui/quillane/ui/app/input_trace_probe.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace quillane {

namespace {

std::string describe(const QObject* object) {
    if (!object) return "none";
    std::string out = object->metaObject()->className();
    if (!object->objectName().isEmpty()) out += '#' + object->objectName().toStdString();
    if (const auto* widget = qobject_cast<const QWidget*>(object); widget && !widget->isWindow() && widget->window())
        out += " in " + std::string(widget->window()->metaObject()->className());
    return out;
}

class InputTrace : public QObject {
public:
    InputTrace() : QObject(qApp) {
        clock_.start();
        qApp->installEventFilter(this);
        // Where the keyboard goes, also when it goes nowhere (no widget receives an event then).
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            Entry entry;
            entry.ms = clock_.elapsed();
            entry.windowEvents = windowEvents_;
            entry.lastWindowEvent = lastWindowEvent_;
            entry.event = "focus";
            entry.key = "focus";
            entry.receiver = describe(now);
            entry.text = "from " + describe(old) + (now && !now->isVisible() ? " (hidden)" : "");
            entry.popup = describe(QApplication::activePopupWidget());
            entry.grabber = describe(QWidget::mouseGrabber());
            entry.focus = true;
            append(std::move(entry));
        });
    }

    kit::Json entries() const {
        kit::Json out = kit::Json::array();
        for (const auto& entry : entries_) out.push_back(entry.json());
        const int drags = liveDrags();
        // Where things stand now: the windows' events since the last entry, the drags alive.
        out.push_back(kit::Json{{"ms", clock_.elapsed()},
                                {"event", "now"},
                                {"receiver", ""},
                                {"drags", drags},
                                {"windowEvents", windowEvents_},
                                {"lastWindowEvent", lastWindowEvent_},
                                {"popup", describe(QApplication::activePopupWidget())},
                                {"grabber", describe(QWidget::mouseGrabber())}});
        return out;
    }

protected:
    static int liveDrags() {
        int drags = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) drags += int(top->findChildren<QDrag*>().size());
        return drags;
    }

    bool eventFilter(QObject* receiver, QEvent* event) override {
        const char* kind = nullptr;
        QPointF global;
        int button = 0;
        switch (event->type()) {
        case QEvent::MouseButtonPress: kind = "press"; break;
        case QEvent::MouseButtonRelease: kind = "release"; break;
        case QEvent::MouseButtonDblClick: kind = "doubleClick"; break;
        case QEvent::ContextMenu: kind = "contextMenu"; break;
        case QEvent::DragEnter: kind = "dragEnter"; break;
        case QEvent::DragLeave: kind = "dragLeave"; break;
        case QEvent::Drop: kind = "drop"; break;
        case QEvent::DragMove: kind = "dragMove"; break;
        case QEvent::MouseMove: kind = "move"; break;
        case QEvent::KeyPress: kind = "keyPress"; break;
        case QEvent::KeyRelease: kind = "keyRelease"; break;
        // The windows coming and going and taking the keyboard: where keys went shows with them.
        case QEvent::Show: kind = "show"; break;
        case QEvent::Hide: kind = "hide"; break;
        case QEvent::WindowActivate: kind = "activate"; break;
        case QEvent::WindowDeactivate: kind = "deactivate"; break;
        default: return false;
        }
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            if (!receiver->isWidgetType() || !static_cast<QWidget*>(receiver)->isWindow()) return false;
            break;
        default: break;
        }
        // Widgets pass events their children ignored up to their parents: the window's own event
        // and the first widget that receives it are what tell where the input went.
        const bool isWindow = qobject_cast<QWindow*>(receiver) != nullptr;
        // The windows' own mouse events: counted, and told with the next widget event, so a run
        // of input the windows took but no widget received shows.
        if (isWindow) {
            if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) {
                ++windowEvents_;
                lastWindowEvent_ = std::string(kind) + " " + describe(receiver) + " (" + std::to_string(int(mouse->globalPosition().x())) + "," +
                                   std::to_string(int(mouse->globalPosition().y())) + ") buttons " + std::to_string(int(mouse->buttons()));
            }
            return false;
        }
        if (!receiver->isWidgetType()) return false;
        // An event a child ignored travels on to its parents as the same object: only its first
        // receiver is kept.
        if (event == lastEvent_ && event->type() == lastType_) return false;
        lastEvent_ = event;
        lastType_ = event->type();
        int buttons = 0;
        if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) {
            global = mouse->globalPosition();
            button = int(mouse->button());
            buttons = int(mouse->buttons());
        } else if (auto* menu = dynamic_cast<QContextMenuEvent*>(event)) {
            global = menu->globalPos();
        } else if (auto* drop = dynamic_cast<QDropEvent*>(event); drop && receiver->isWidgetType()) {
            global = static_cast<QWidget*>(receiver)->mapToGlobal(drop->position());
        }
        std::string keyText;
        if (auto* keyEvent = dynamic_cast<QKeyEvent*>(event))
            keyText = QKeySequence(keyEvent->keyCombination()).toString().toStdString() + (keyEvent->isAutoRepeat() ? " repeat" : "");
        std::string key = std::string(kind) + describe(receiver);
        // Moves and drag moves come in runs: one entry per run and receiver, with its count.
        if ((event->type() == QEvent::MouseMove || event->type() == QEvent::DragMove) && !entries_.empty() && entries_.back().key == key) {
            auto& last = entries_.back();
            ++last.count;
            last.windowEvents += std::exchange(windowEvents_, 0);
            last.lastWindowEvent = lastWindowEvent_;
            last.x = int(global.x());
            last.y = int(global.y());
            return false;
        }
        // Kept as plain values: the JSON is made when a test asks for the trace, not at each key.
        Entry entry;
        entry.ms = clock_.elapsed();
        entry.windowEvents = std::exchange(windowEvents_, 0);
        entry.lastWindowEvent = lastWindowEvent_;
        entry.event = kind;
        entry.key = std::move(key);
        entry.receiver = describe(receiver);
        entry.x = int(global.x());
        entry.y = int(global.y());
        entry.button = button;
        entry.buttons = buttons;
        entry.text = std::move(keyText);
        entry.popup = describe(QApplication::activePopupWidget());
        entry.grabber = describe(QWidget::mouseGrabber());
        // The drags alive as a pointer or drag event arrives (not with keys and window changes:
        // counting them walks every object of every window, which a key must not wait for).
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: break;
        default: entry.drags = liveDrags();
        }
        // What stands inside the widget a press reached, and where: a press that should have
        // reached a child shows here why it did not.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::ContextMenu) {
            const auto* widget = static_cast<QWidget*>(receiver);
            const QRect r = widget->geometry();
            std::string inside = std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                                 std::to_string(r.height()) + (widget->isVisible() ? "" : " hidden") + (widget->updatesEnabled() ? "" : " frozen") + ":";
            for (const QObject* child : widget->children()) {
                const auto* w = qobject_cast<const QWidget*>(child);
                if (!w) continue;
                const QRect g = w->geometry();
                inside += " [" + describe(w) + " " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
                          std::to_string(g.height()) + (w->isVisible() ? "" : " hidden") +
                          (w->testAttribute(Qt::WA_TransparentForMouseEvents) ? " transparent" : "") + "]";
            }
            entry.inside = std::move(inside);
        }
        append(std::move(entry));
        return false;
    }

    // One recorded event (or keyboard move), as the trace tells it.
    struct Entry {
        qint64 ms = 0;
        int windowEvents = 0;
        std::string lastWindowEvent;
        const char* event = "";
        std::string key;
        std::string receiver;
        int x = 0;
        int y = 0;
        int button = 0;
        int buttons = 0;
        std::string text;
        std::string popup;
        std::string grabber;
        std::optional<int> drags;
        std::optional<std::string> inside;
        int count = 1;
        bool focus = false;

        kit::Json json() const {
            if (focus)
                return kit::Json{{"ms", ms},         {"windowEvents", windowEvents}, {"lastWindowEvent", lastWindowEvent}, {"event", event}, {"key", key},
                                 {"receiver", receiver}, {"text", text},            {"popup", popup},                     {"grabber", grabber}};
            kit::Json out{{"ms", ms},         {"windowEvents", windowEvents}, {"lastWindowEvent", lastWindowEvent}, {"event", event},
                          {"key", key},       {"receiver", receiver},         {"x", x},                             {"y", y},
                          {"button", button}, {"buttons", buttons},           {"text", text},                       {"popup", popup},
                          {"grabber", grabber}};
            if (drags) out["drags"] = *drags;
            if (inside) out["inside"] = *inside;
            if (count > 1) out["count"] = count;
            return out;
        }
    };

    void append(Entry entry) {
        entries_.push_back(std::move(entry));
        while (entries_.size() > 400) entries_.pop_front();
    }

private:
    QElapsedTimer clock_;
    const QEvent* lastEvent_ = nullptr;
    int windowEvents_ = 0;
    std::string lastWindowEvent_;
    QEvent::Type lastType_ = QEvent::None;
    std::deque<Entry> entries_;
};

}  // namespace

ProbeCommands inputTraceProbeCommands() {
    // One recorder for the application, whichever window engines ask for the commands.
    static QPointer<InputTrace> shared;
    if (!shared) shared = new InputTrace;
    QPointer<InputTrace> trace = shared;
    ProbeCommands commands;
    commands["inputTrace"] = [trace](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> {
        co_return kit::Json{{"events", trace ? trace->entries() : kit::Json::array()}};
    };
    return commands;
}

}  // namespace quillane
