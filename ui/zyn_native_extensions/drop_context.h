#pragma once

#include "ui/zyn_native_extensions/data_reader.h"
#include "ui/zyn_native_extensions/image_data.h"
#include "ui/zyn_native_extensions/native_extensions_context.h"

#include "kit/async/mutex.h"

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

inline constexpr const char* kDropManagerChannel = "DropManager";

struct BaseDropEvent {
    std::int64_t sessionId = 0;
};

struct DropItem {
    std::int64_t itemId = 0;
    std::vector<QString> formats;
    // What an in-application drag attached; null for data from elsewhere.
    panecraft::Value localData;
    std::optional<DataReaderItem> readerItem;
};

struct DropEvent : BaseDropEvent {
    QPointF locationInView;
    std::vector<DropOperation> allowedOperations;
    std::vector<DropItem> items;
    std::optional<DropOperation> acceptedOperation;
    std::shared_ptr<DataReader> reader;
};

struct ItemPreviewRequest {
    std::int64_t sessionId = 0;
    std::int64_t itemId = 0;
};

// What the drop regions answer for the drags over the window.
class DropContextDelegate {
public:
    virtual ~DropContextDelegate() = default;
    virtual QCoro::Task<DropOperation> onDropUpdate(DropEvent event) = 0;
    virtual QCoro::Task<> onPerformDrop(DropEvent event) = 0;
    virtual QCoro::Task<> onDropLeave(BaseDropEvent event) = 0;
    virtual QCoro::Task<> onDropEnded(BaseDropEvent event) = 0;
};

// The engine's client of the native drop service on "DropManager". The events of one session are
// handled one at a time, in arrival order; the session's reader is made from the first event
// that brings one and disposed when the session ends.
class DropContext {
public:
    static QCoro::Task<DropContext*> instance(kit::EngineInstance& engine);
    explicit DropContext(kit::EngineInstance& engine);
    QCoro::Task<> initialize();

    void setDelegate(DropContextDelegate* delegate) { delegate_ = delegate; }
    // The platform formats the window's drop regions accept (not awaited).
    void registerDropFormats(const std::vector<QString>& formats);
    bool hasSession(std::int64_t sessionId) const { return sessions_.count(sessionId) > 0; }

private:
    struct Session {
        std::shared_ptr<DataReader> reader;
        kit::Mutex mutex;
    };
    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);
    QCoro::Task<panecraft::Value> handleGuarded(panecraft::MethodCall call);
    QCoro::Task<DropEvent> readEvent(const panecraft::Value& value, Session& session);

    kit::EngineInstance& engine_;
    NativeChannel channel_;
    DropContextDelegate* delegate_ = nullptr;
    std::map<std::int64_t, std::shared_ptr<Session>> sessions_;
};

}  // namespace zyn
