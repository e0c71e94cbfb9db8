#pragma once

#include "kit/codec/method_call.h"
#include "kit/codec/value.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDropEvent;
class QMimeData;

namespace quillane::plugins {

class NativeEngine;

// The mime format that names a drag of this process: its key in the process's table of drags,
// through which drops in this process read the items' local data.
inline constexpr const char* kDragSessionFormat = "application/x-zyn-drag-session";

// "DragManager" and "DropManager" of one engine, over the engine's window (the root widget the
// shell hands the engine). A drag the program starts runs as a QDrag on a later pass (its nested
// event loop never holds up a reply); drags over the window are answered from an event filter
// ahead of the shell's own inert drop target.
class NativeDragDrop final : public QObject {
public:
    explicit NativeDragDrop(NativeEngine& engine);
    ~NativeDragDrop() override;

    // The formats the window's drop regions last registered.
    const QStringList& dropFormats() const { return dropFormats_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Outgoing {
        std::int64_t session = 0;
        std::vector<std::int64_t> providers;
        std::vector<panecraft::Value> localData;
        Qt::DropActions allowed;
        QImage image;
        QPointF hotSpot;
        QPointF position;  // where it starts, in the window
    };
    // The drag over the window, while it lasts.
    struct Incoming {
        std::int64_t session = 0;
        std::string lastReply = "none";
        std::vector<panecraft::Value> localData;
    };

    QCoro::Task<panecraft::Value> drag(panecraft::MethodCall call);
    QCoro::Task<panecraft::Value> drop(panecraft::MethodCall call);
    void checkEngine(const panecraft::MethodCall& call) const;
    void watchWindow();
    void runDrag(Outgoing outgoing);
    panecraft::Value dropEvent(const QDropEvent& event, const panecraft::Value& acceptedOperation, const QStringList& formats,
                               panecraft::Value reader) const;
    void update(QDropEvent& event);
    void performDrop(QDropEvent& event);
    void endIncoming(bool left);

    NativeEngine& engine_;
    QPointer<QWidget> window_;
    QStringList dropFormats_;
    std::optional<Incoming> incoming_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::plugins
