/*
 * Connects drags between the native side and the application over one method channel. Calls from
 * the native side enter through handle, which runs handleGuarded with a fallback reply, and that
 * consults the delegate; startDrag goes the other way and asks the native side to begin a drag.
 * Both paths store the session under the native side's id and the items' data providers under
 * their own ids, and the later move, end and release calls look them up there. A session's entry
 * goes when its drag ends, a provider's when it is released.
 */
#include "ui/zyn_native_extensions/drag_context.h"

#include "ui/zyn_native_extensions/channel_values.h"
#include "ui/zyn_native_extensions/initialized_instance.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"

#include <QPainter>

#include <cmath>

namespace zyn {

using panecraft::Value;
using panecraft::ValueMap;

// The setters return early on an equal value, so listeners hear only real changes, and store
// before notifying, so a listener reading the session back sees the new value.
void DragSession::setDragging(bool value) {
    if (dragging_ == value) return;
    dragging_ = value;
    draggingChanged_.notify();
}

void DragSession::setDragCompleted(DropOperation value) {
    if (dragCompleted_ == value) return;
    dragCompleted_ = value;
    dragCompletedChanged_.notify();
}

void DragSession::setLastScreenLocation(QPointF value) {
    if (lastScreenLocation_ == value) return;
    lastScreenLocation_ = value;
    locationChanged_.notify();
}

// Comes last in a session's life: the setters notify through these objects, so final values are
// set first.
void DragSession::dispose() {
    draggingChanged_.dispose();
    dragCompletedChanged_.dispose();
    locationChanged_.dispose();
}

// The provider crosses the channel as its id alone; the object stays here, and keepProviders must
// record it for a later releaseDataProvider to find it. Without a lift image a null value is sent.
Value DragItem::toValue() const {
    return ValueMap{{"dataProviderId", dataProvider->id()},
                    {"localData", localData},
                    {"image", image.toValue()},
                    {"liftImage", liftImage ? liftImage->toValue() : Value()}};
}

Value DragConfiguration::toValue() const {
    Value::List itemList, operations;
    for (const auto& item : items) itemList.push_back(item.toValue());
    for (auto op : allowedOperations) operations.push_back(Value(dropOperationName(op)));
    return ValueMap{{"items", Value(std::move(itemList))},
                    {"allowedOperations", Value(std::move(operations))},
                    {"animatesToStartingPositionOnCancelOrFail", animatesToStartingPositionOnCancelOrFail},
                    {"prefersFullSizePreviews", prefersFullSizePreviews}};
}

QCoro::Task<DragContext*> DragContext::instance(kit::EngineInstance& engine) { return initializedInstance<DragContext>(engine); }

DragContext::DragContext(kit::EngineInstance& engine)
    : engine_(engine), channel_(NativeExtensionsContext::of(engine).channel(kDragManagerChannel)) {}

QCoro::Task<> DragContext::initialize() {
    const std::int64_t engineHandle = co_await NativeExtensionsContext::of(engine_).engineHandle();
    // Installed before newContext is sent, so a call the native side makes as soon as it has the
    // context finds a handler.
    channel_.setMethodCallHandler([this](panecraft::MethodCall call) { return handle(std::move(call)); });
    auto made = channel_.invokeMethod("newContext", ValueMap{{"engineHandle", engineHandle}});
    co_await std::move(made);
}

// Paints the items into one picture covering the union of their rectangles. With ratio 2 and
// 100x50 rectangles at (10,10) and (60,40), the union is 150x80 at (10,10), the picture 300x160
// pixels, and the second item lands at pixel (100,60), sized 200x100. The returned rectangle stays
// unscaled.
TargetedImageData DragContext::combinedImage(const std::vector<DragItem>& items) {
    QRectF bounds;
    for (const auto& item : items) bounds = bounds.isEmpty() ? item.image.rect : bounds.united(item.image.rect);
    // The first item's ratio is the picture's.
    const double ratio = items.empty() ? 1.0 : items.front().image.imageData.devicePixelRatio.value_or(1.0);
    // Rounded up so a fractional edge is not cut off: 33.5 wide at ratio 1.5 gives 51 pixels, not
    // 50. The minimum of 1 keeps the image paintable when there are no items.
    QImage combined(std::max(1, int(std::ceil(bounds.width() * ratio))), std::max(1, int(std::ceil(bounds.height() * ratio))),
                    QImage::Format_RGBA8888);
    // A new QImage's pixels are uninitialised, so gaps between items would otherwise show garbage.
    combined.fill(Qt::transparent);
    QPainter painter(&combined);
    for (const auto& item : items) {
        // Drawing into a target rectangle rescales an image whose own ratio differs from the first
        // item's.
        const QRectF target((item.image.rect.topLeft() - bounds.topLeft()) * ratio, item.image.rect.size() * ratio);
        painter.drawImage(target, item.image.imageData.image);
    }
    // Ended before the copy below, since copying a QImage that is still being painted on
    // duplicates its pixels.
    painter.end();
    return TargetedImageData{ImageData{combined, ratio}, bounds};
}

QCoro::Task<> DragContext::startDrag(DragConfiguration configuration, QPointF position, std::shared_ptr<DragSession> session,
                                     std::optional<TargetedImageData> combinedDragImage) {
    auto asked = channel_.invokeMethod("needsCombinedDragImage");
    const Value needs = co_await std::move(asked);
    if (!needs.as_bool()) throw kit::FormatException(QStringLiteral("needsCombinedDragImage did not reply a Boolean"));
    Value combined;
    // A picture passed by the caller wins over a composed one; when the native side wants none, it
    // is ignored and null is sent.
    if (*needs.as_bool()) combined = (combinedDragImage ? *combinedDragImage : combinedImage(configuration.items)).toValue();
    ValueMap request{{"configuration", configuration.toValue()}, {"position", positionValue(position)}, {"combinedDragImage", combined}};
    auto started = channel_.invokeMethod("startDrag", Value(std::move(request)));
    const Value reply = co_await std::move(started);
    const std::int64_t sessionId = requireInt(reply, "startDrag reply");
    // The id is known only from the reply, so a failure before this point records neither session
    // nor providers.
    sessions_[sessionId] = session;
    keepProviders(configuration.items);
}

void DragContext::cancelSession(const std::shared_ptr<DragSession>& session) {
    session->setDragCompleted(DropOperation::userCancelled);
    session->dispose();
}

// Keyed by id, so items sharing a provider share one entry.
void DragContext::keepProviders(const std::vector<DragItem>& items) {
    for (const auto& item : items)
        if (item.dataProvider) providers_[item.dataProvider->id()] = item.dataProvider;
}

// The fallback has the shape of the method's own reply, such as a map with a null configuration;
// methods not listed here fall back to null.
QCoro::Task<Value> DragContext::handle(panecraft::MethodCall call) {
    Value fallback;
    if (call.method == "getConfigurationForDragRequest") fallback = ValueMap{{"configuration", Value()}};
    else if (call.method == "getAdditionalItemsForLocation") fallback = ValueMap{{"items", Value()}};
    else if (call.method == "isLocationDraggable") fallback = Value(false);
    auto guarded = handleError([this, call]() { return handleGuarded(call); }, [fallback] { return fallback; });
    co_return co_await std::move(guarded);
}

QCoro::Task<Value> DragContext::handleGuarded(panecraft::MethodCall call) {
    if (call.method == "getConfigurationForDragRequest") {
        const ValueMap& args = requireMap(call.arguments, call.method);
        const QPointF location = positionFromValue(requireKey(args, "location"));
        const std::int64_t sessionId = requireIntKey(args, "sessionId");
        // Created before the delegate is asked, so it can attach to the session, but stored only
        // once there is a configuration; a declined request leaves no entry.
        auto session = newSession();
        std::optional<DragConfiguration> configuration;
        if (delegate_) configuration = co_await delegate_->getConfigurationForDragRequest(location, session);
        if (!configuration) co_return ValueMap{{"configuration", Value()}};
        sessions_[sessionId] = session;
        keepProviders(configuration->items);
        co_return ValueMap{{"configuration", configuration->toValue()}};
    }
    if (call.method == "getAdditionalItemsForLocation") {
        const ValueMap& args = requireMap(call.arguments, call.method);
        const QPointF location = positionFromValue(requireKey(args, "location"));
        auto it = sessions_.find(requireIntKey(args, "sessionId"));
        if (it == sessions_.end() || !delegate_) co_return Value();
        // The iterator must not be used after this await: the session may end meanwhile and its
        // entry be erased.
        auto items = co_await delegate_->getAdditionalItemsForLocation(location, it->second);
        if (!items) co_return Value();
        keepProviders(*items);
        Value::List list;
        for (const auto& item : *items) list.push_back(item.toValue());
        co_return ValueMap{{"items", Value(std::move(list))}};
    }
    if (call.method == "isLocationDraggable") {
        const QPointF location = positionFromValue(requireKey(requireMap(call.arguments, call.method), "location"));
        co_return Value(delegate_ ? delegate_->isLocationDraggable(location) : false);
    }
    if (call.method == "releaseDataProvider") {
        auto it = providers_.find(requireInt(call.arguments, call.method));
        if (it != providers_.end()) {
            // Copied and erased before awaiting, so a second release of the same id during
            // disposal finds nothing and does not dispose again.
            auto provider = it->second;
            providers_.erase(it);
            co_await provider->dispose();
        }
        co_return Value();
    }
    if (call.method == "dragSessionDidMove") {
        const ValueMap& args = requireMap(call.arguments, call.method);
        const QPointF location = positionFromValue(requireKey(args, "screenLocation"));
        auto it = sessions_.find(requireIntKey(args, "sessionId"));
        if (it != sessions_.end()) {
            // The first move, not the start, marks a session as dragging; one that already has a
            // result is not switched back on.
            if (!it->second->dragging() && !it->second->dragCompleted()) it->second->setDragging(true);
            it->second->setLastScreenLocation(location);
        }
        co_return Value();
    }
    if (call.method == "dragSessionDidEnd") {
        const ValueMap& args = requireMap(call.arguments, call.method);
        const auto* name = requireKey(args, "dropOperation").as_string();
        // Checked before the session is touched, so a malformed call leaves it registered.
        if (!name) throw kit::FormatException(QStringLiteral("dropOperation is not text"));
        const DropOperation operation = dropOperationFromName(*name);
        auto it = sessions_.find(requireIntKey(args, "sessionId"));
        if (it != sessions_.end()) {
            // The copy keeps the session alive once its entry is gone. Dragging is cleared before
            // the result is set, so a completion listener already sees the drag as over.
            auto session = it->second;
            sessions_.erase(it);
            session->setDragging(false);
            session->setDragCompleted(operation);
            session->dispose();
        }
        co_return Value();
    }
    // Unknown methods are answered with null rather than an error.
    co_return Value();
}

}  // namespace zyn
