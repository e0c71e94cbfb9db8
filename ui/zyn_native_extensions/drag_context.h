/*
 * Holds the drag side of the native extensions: what is being dragged, how one drag is
 * progressing, and the client that talks to the native service. A DragConfiguration comes either
 * from the program through startDrag or from the delegate as its answer to a request, and its
 * items carry both images and data providers. A DragSession is shared by pointer, and its separate
 * notifiers let listeners follow dragging, completion and position independently. The context
 * files sessions and provider handles under 64-bit ids.
 */
#pragma once

#include "ui/zyn_native_extensions/data_provider.h"
#include "ui/zyn_native_extensions/image_data.h"
#include "ui/zyn_native_extensions/native_extensions_context.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QPointF>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

inline constexpr const char* kDragManagerChannel = "DragManager";

// The observable state of one drag.
class DragSession {
public:
    bool dragging() const { return dragging_; }
    std::optional<DropOperation> dragCompleted() const { return dragCompleted_; }
    std::optional<QPointF> lastScreenLocation() const { return lastScreenLocation_; }
    // Stays true after dragging has gone back to false, as long as a result is recorded; a fresh
    // session gives false.
    bool dragStarted() const { return dragging_ || dragCompleted_.has_value(); }
    SimpleNotifier& draggingChanged() { return draggingChanged_; }
    SimpleNotifier& dragCompletedChanged() { return dragCompletedChanged_; }
    SimpleNotifier& locationChanged() { return locationChanged_; }

    void setDragging(bool value);
    void setDragCompleted(DropOperation value);
    void setLastScreenLocation(QPointF value);
    void dispose();

private:
    bool dragging_ = false;
    std::optional<DropOperation> dragCompleted_;
    std::optional<QPointF> lastScreenLocation_;
    SimpleNotifier draggingChanged_, dragCompletedChanged_, locationChanged_;
};

struct DragItem {
    std::shared_ptr<DataProviderHandle> dataProvider;
    TargetedImageData image;
    std::optional<TargetedImageData> liftImage;
    panecraft::Value localData;
    panecraft::Value toValue() const;
};

struct DragConfiguration {
    std::vector<DragItem> items;
    std::vector<DropOperation> allowedOperations;
    bool animatesToStartingPositionOnCancelOrFail = true;
    bool prefersFullSizePreviews = true;
    panecraft::Value toValue() const;
};

// What the draggable views answer when the native side asks (a drag that it begins).
class DragContextDelegate {
public:
    virtual ~DragContextDelegate() = default;
    virtual QCoro::Task<std::optional<DragConfiguration>> getConfigurationForDragRequest(QPointF location,
                                                                                         std::shared_ptr<DragSession> session) = 0;
    virtual QCoro::Task<std::optional<std::vector<DragItem>>> getAdditionalItemsForLocation(QPointF location,
                                                                                            std::shared_ptr<DragSession> session) = 0;
    // Plain call, unlike the two coroutines above: the answer has to be ready when it returns, so
    // it cannot wait for anything asynchronous.
    virtual bool isLocationDraggable(QPointF location) = 0;
};

// The engine's client of the native drag service on "DragManager".
class DragContext {
public:
    static QCoro::Task<DragContext*> instance(kit::EngineInstance& engine);
    explicit DragContext(kit::EngineInstance& engine);
    // A constructor cannot co_await, so the asynchronous set-up is a step of its own.
    QCoro::Task<> initialize();

    // Stores a bare pointer without taking ownership: the delegate must outlive its registration,
    // so pass null before destroying it.
    void setDelegate(DragContextDelegate* delegate) { delegate_ = delegate; }
    // The new session has no id yet and is not entered in sessions_, so isRunning cannot find it.
    std::shared_ptr<DragSession> newSession() const { return std::make_shared<DragSession>(); }
    // Starts a drag the program begins; the session runs once the native side answered its id.
    QCoro::Task<> startDrag(DragConfiguration configuration, QPointF position, std::shared_ptr<DragSession> session,
                            std::optional<TargetedImageData> combinedDragImage = std::nullopt);
    void cancelSession(const std::shared_ptr<DragSession>& session);
    bool isRunning(std::int64_t sessionId) const { return sessions_.count(sessionId) > 0; }
    bool holdsProvider(std::int64_t id) const { return providers_.count(id) > 0; }

    // The items' images drawn into one bitmap over the union of their rectangles.
    static TargetedImageData combinedImage(const std::vector<DragItem>& items);

private:
    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);
    QCoro::Task<panecraft::Value> handleGuarded(panecraft::MethodCall call);
    void keepProviders(const std::vector<DragItem>& items);

    kit::EngineInstance& engine_;
    NativeChannel channel_;
    DragContextDelegate* delegate_ = nullptr;
    std::map<std::int64_t, std::shared_ptr<DragSession>> sessions_;
    // Shares ownership of each handle, so a provider stays alive while its entry is here even if
    // the DragItem that brought it is gone.
    std::map<std::int64_t, std::shared_ptr<DataProviderHandle>> providers_;
};

}  // namespace zyn
