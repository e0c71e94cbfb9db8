/*
 * Carries drags both ways between the program's message channels and the engine's window. A
 * "startDrag" call is parsed into a record and answered with a session id, and a pass later runs
 * either under a finger or as a QDrag, with moves and the end sent back as channel calls. In the
 * other direction an event filter turns the window's drag events into update, perform, leave and
 * ended calls. The two sides meet in a process-wide table, where a drop finds the local data of a
 * drag begun in this process. Drops are seen only after "newContext" on the drop channel, which
 * installs the filter.
 */
#include "plugins/zyn_native_extensions/native_drag_drop.h"

#include "plugins/zyn_native_extensions/native_clipboard.h"
#include "plugins/zyn_native_extensions/native_engine.h"

#include "host/panecraft/shell/platform/linux/drag_context.h"
#include "host/panecraft/shell/platform/linux/platform_utils.h"
#include "host/panecraft/shell/window_records.h"

#include "kit/async/detached.h"
#include "kit/codec/map_member.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/platform_exception.h"
#include "kit/engine/root_window.h"
#include "kit/widgets/touch_drag.h"
#include "kit/widgets/touch_router.h"

#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QLineF>
#include <QMimeData>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

#include <map>

namespace quillane::plugins {

using panecraft::map_member;
using panecraft::Value;
using panecraft::ValueMap;

namespace {

// The codec may deliver a whole number as an integer, so both kinds are read: 12 and 12.0 give
// 12.0. A missing or non-numeric member gives 0.
double numberAt(const Value& v, std::string_view key) {
    const Value* n = map_member(v, key);
    if (n && n->as_f64()) return *n->as_f64();
    if (n && n->as_i64()) return double(*n->as_i64());
    return 0;
}

// The drags this process runs, by the key their mime data carries: the items' local data.
std::map<QByteArray, std::vector<Value>>& localDrags() {
    // One table for the whole process, not one per engine, so a drag begun in one engine's window
    // is found when it is dropped on another's.
    static std::map<QByteArray, std::vector<Value>> drags;
    return drags;
}

// Ids start at 1, which leaves 0 for "no session" in dropEvent. Outgoing and incoming drags share
// the counter, so a drag that comes back over its own window has one id as a source and another as
// a target.
std::int64_t nextSessionId() {
    static std::int64_t next = 0;
    return ++next;
}

// Any other word, "none" included, gives IgnoreAction. Its value is zero, so an unknown operation
// adds nothing when it is or-ed into an allowed mask.
Qt::DropAction actionOf(const std::string& operation) {
    if (operation == "copy") return Qt::CopyAction;
    if (operation == "move") return Qt::MoveAction;
    if (operation == "link") return Qt::LinkAction;
    return Qt::IgnoreAction;
}

const char* operationOf(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction: return "copy";
    case Qt::MoveAction: return "move";
    case Qt::LinkAction: return "link";
    default: return "none";
    }
}

// The order is fixed, whatever the source prefers: a link and copy mask gives "copy", "link". An
// empty mask gives an empty list.
Value operationsOf(Qt::DropActions actions) {
    Value::List out;
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
        if (actions & action) out.push_back(Value(operationOf(action)));
    return Value(std::move(out));
}

// How far from where a drag starts a finger down may be for the drag to be that finger's (a
// mouse drag while a finger rests elsewhere stays the mouse's).
constexpr double kTouchDragReach = 64;

// Each process counts its sessions from 1, so the process id tells equal session numbers apart:
// session 3 of process 4120 becomes "4120:3". A key from another process is then simply not found
// in localDrags.
QByteArray sessionKey(std::int64_t session) {
    return QByteArray::number(qint64(QCoreApplication::applicationPid())) + ':' + QByteArray::number(qint64(session));
}

// The rect is filled as soon as both members are present, even if the pixels then fail to decode,
// so the caller can still derive a hot spot from it. If either member is missing the rect stays as
// it was. A null image means a drag without a picture.
QImage imageOf(const Value& targeted, QRectF* rect) {
    const Value* data = map_member(targeted, "imageData");
    const Value* r = map_member(targeted, "rect");
    if (!data || !r) return {};
    *rect = QRectF(numberAt(*r, "x"), numberAt(*r, "y"), numberAt(*r, "width"), numberAt(*r, "height"));
    auto record = panecraft::from_value<panecraft::ImageData>(*data);
    if (!record) return {};
    auto image = panecraft::image_from(*record);
    if (!image) return {};
    QImage out = *image;
    const Value* ratio = map_member(*data, "devicePixelRatio");
    // The ratio keeps the picture at its logical size: 200 pixels at a ratio of 2.0 are drawn 100
    // units wide.
    if (ratio && ratio->as_f64()) out.setDevicePixelRatio(*ratio->as_f64());
    return out;
}

}  // namespace

NativeDragDrop::NativeDragDrop(NativeEngine& engine) : engine_(engine) {
    engine_.channel("DragManager").setMethodCallHandler([this](panecraft::MethodCall call) { return drag(std::move(call)); });
    engine_.channel("DropManager").setMethodCallHandler([this](panecraft::MethodCall call) { return drop(std::move(call)); });
}

NativeDragDrop::~NativeDragDrop() {
    // The token goes first, so a start still queued on the timer, or a reply still awaited, finds
    // it expired and leaves this object alone. The window may already be gone, in which case the
    // QPointer is null.
    alive_.reset();
    if (window_) window_->removeEventFilter(this);
}

void NativeDragDrop::checkEngine(const panecraft::MethodCall& call) const {
    const Value* handle = map_member(call.arguments, "engineHandle");
    if (!handle || !handle->as_i64() || *handle->as_i64() != engine_.handle())
        throw kit::PlatformException("invalid_argument", "a context for another engine");
}

QCoro::Task<Value> NativeDragDrop::drag(panecraft::MethodCall call) {
    if (call.method == "newContext") {
        checkEngine(call);
        co_return Value();
    }
    // Asks for one picture for the whole drag, which "startDrag" then reads as
    // "combinedDragImage".
    if (call.method == "needsCombinedDragImage") co_return Value(true);
    if (call.method != "startDrag") co_return Value();
    Outgoing outgoing;
    // The id is drawn before the items are checked, so a rejected call uses one up: ids are unique
    // but not consecutive.
    outgoing.session = nextSessionId();
    const Value* configuration = map_member(call.arguments, "configuration");
    const Value* items = configuration ? map_member(*configuration, "items") : nullptr;
    if (!items || !items->as_list()) throw kit::PlatformException("invalid_argument", "startDrag without items");
    for (const Value& item : *items->as_list()) {
        const Value* id = map_member(item, "dataProviderId");
        if (!id || !id->as_i64()) throw kit::PlatformException("invalid_argument", "a drag item without its data provider");
        outgoing.providers.push_back(*id->as_i64());
        const Value* local = map_member(item, "localData");
        // An item without local data still gets a null entry, which keeps this list in step with
        // the providers, index by index.
        outgoing.localData.push_back(local ? *local : Value());
    }
    // Without a usable operation the mask stays empty, and runDrag then ends the session at once
    // with "none".
    if (const Value* allowed = map_member(*configuration, "allowedOperations"); allowed && allowed->as_list())
        for (const Value& op : *allowed->as_list())
            if (op.as_string()) outgoing.allowed |= actionOf(*op.as_string());
    QRectF rect;
    if (const Value* combined = map_member(call.arguments, "combinedDragImage")) outgoing.image = imageOf(*combined, &rect);
    if (const Value* position = map_member(call.arguments, "position")) {
        outgoing.position = QPointF(numberAt(*position, "x"), numberAt(*position, "y"));
        // The hot spot is the grab point measured from the picture's corner: a start at (120, 80)
        // with the picture at (100, 70) gives (20, 10). Without a picture rect it equals the
        // position.
        outgoing.hotSpot = outgoing.position - rect.topLeft();
    }
    // Copied out now, because the lambda below takes the whole record by move.
    const std::int64_t session = outgoing.session;
    // QDrag::exec runs its own event loop until the drop: it starts after this reply has gone.
    QTimer::singleShot(0, [this, alive = std::weak_ptr<bool>(alive_), outgoing = std::move(outgoing)]() mutable {
        // This object may be destroyed between the reply and this pass, so the token is tested
        // before any member is touched.
        if (!alive.expired()) runDrag(std::move(outgoing));
    });
    co_return Value(session);
}

// Ends the drag in one of three ways: refused at once, handed to a touch drag that reports back
// through a callback, or run here as a blocking QDrag. The lambdas hold copies of the channel,
// session and providers, so they need no member of this object when they fire.
void NativeDragDrop::runDrag(Outgoing outgoing) {
    const std::weak_ptr<bool> alive = alive_;
    kit::MethodChannel channel = engine_.channel("DragManager");
    const std::int64_t session = outgoing.session;
    const QByteArray key = sessionKey(session);
    auto* source = qobject_cast<QWidget*>(kit::rootWindowOf(engine_.engine()).widget.data());
    const auto moved = [channel, session](QPoint at) {
        kit::startDetached(channel.invokeMethod(
            "dragSessionDidMove", ValueMap{{"sessionId", session}, {"screenLocation", ValueMap{{"x", double(at.x())}, {"y", double(at.y())}}}}));
    };
    // The result goes back, then every provider is released.
    const auto ended = [alive, channel, session, providers = outgoing.providers](Qt::DropAction result) {
        if (alive.expired()) return;
        kit::startDetached(channel.invokeMethod("dragSessionDidEnd", ValueMap{{"sessionId", session}, {"dropOperation", operationOf(result)}}));
        for (std::int64_t provider : providers) kit::startDetached(channel.invokeMethod("releaseDataProvider", Value(provider)));
    };
    // The program already holds a session id from the reply, so a drag that cannot start still
    // reports its end and releases its providers.
    if (!source || !outgoing.allowed) return ended(Qt::IgnoreAction);
    // Stored before the drag starts, since a drop in this process looks it up while the drag is
    // still running. Each path from here on erases the entry when its drag is over.
    localDrags()[key] = outgoing.localData;
    QMimeData* mime = engine_.clipboard()->mimeDataOf(outgoing.providers);
    // The key travels with the data, and update reads it back on the receiving side.
    // offeredFormats hides it from the program.
    mime->setData(kDragSessionFormat, key);
    // Move wins whenever it is allowed: a mask of copy and move prefers move.
    const Qt::DropAction preferred = outgoing.allowed & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction;

    // A finger down where the drag starts: a QDrag would follow the core pointer and end on a
    // button release, which a finger does not give. The drag follows that finger in the app.
    const QPointF startAt = source->mapToGlobal(outgoing.position);
    const auto finger = kit::TouchRouter::of(source).pointNearest(startAt);
    // Distance is measured in screen coordinates. A finger 30 right and 40 down of the start is 50
    // away and takes the drag; one 60 right and 40 down is about 72 away and leaves it to QDrag.
    if (finger && QLineF(finger->globalPosition, startAt).length() <= kTouchDragReach) {
        kit::TouchDrag::Options options;
        if (!outgoing.image.isNull()) options.picture = QPixmap::fromImage(outgoing.image);
        options.hotSpot = outgoing.hotSpot.toPoint();
        options.allowed = outgoing.allowed;
        options.preferred = preferred;
        if (kit::TouchDrag::start(source, finger->id, finger->globalPosition, mime, std::move(options),
                                  [moved](QPointF at) { moved(at.toPoint()); },
                                  [ended, key](Qt::DropAction result) {
                                      localDrags().erase(key);
                                      ended(result);
                                  }))
            return;
        // The touch drag did not start, so its end callback is not relied on: the entry is removed
        // and the end reported here, with no fallback to QDrag.
        localDrags().erase(key);
        return ended(Qt::IgnoreAction);
    }

    Qt::DropAction result = Qt::IgnoreAction;
    // The drag is a child of the source widget and can be deleted with it while the nested loop
    // runs. The QPointer then turns null, and the clean-up after the loop skips it.
    QPointer<QDrag> drag = new QDrag(source);
    // The QDrag owns the mime data from here on.
    drag->setMimeData(mime);
    if (!outgoing.image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(outgoing.image));
        drag->setHotSpot(outgoing.hotSpot.toPoint());
    }
    // The drag's moves, from the cursor, while its loop runs.
    QTimer poll;
    QPoint last = QCursor::pos();
    // Capturing locals by reference works because exec does not return until the drag is over, and
    // the timer is stopped right after. A resting cursor sends nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QPoint now = QCursor::pos();
        if (now == last) return;
        last = now;
        moved(now);
    });
    poll.start(30);
    // Sends the starting point, so the program has a location even if the cursor never moves.
    moved(last);
    // Blocks in a nested event loop until the drop or a cancel. Other events are handled
    // meanwhile, including this window's own drag events and possibly the end of the engine, so
    // the lines after it use only locals and the process-wide table.
    result = drag->exec(outgoing.allowed, preferred);
    poll.stop();
    if (drag) drag->deleteLater();
    localDrags().erase(key);
    ended(result);
}

QCoro::Task<Value> NativeDragDrop::drop(panecraft::MethodCall call) {
    if (call.method == "newContext") {
        checkEngine(call);
        watchWindow();
        co_return Value();
    }
    if (call.method == "registerDropFormats") {
        const Value* formats = map_member(call.arguments, "formats");
        if (!formats || !formats->as_list()) throw kit::PlatformException("invalid_argument", "registerDropFormats takes a list");
        // The new list replaces the old one. The check above throws before this point, so a
        // malformed call leaves the earlier formats in force.
        dropFormats_.clear();
        for (const Value& f : *formats->as_list())
            if (f.as_string()) dropFormats_.push_back(QString::fromStdString(*f.as_string()));
    }
    co_return Value();
}

void NativeDragDrop::watchWindow() {
    auto* window = qobject_cast<QWidget*>(kit::rootWindowOf(engine_.engine()).widget.data());
    // Repeated "newContext" calls for the same window change nothing. With no root widget, the
    // window watched so far is kept.
    if (!window || window == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    // Qt sends drag events only to widgets that accept drops, so without this the filter would see
    // none.
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

// Builds the map that both "onDropUpdate" and "onPerformDrop" send; an update passes null for the
// operation and the reader. The drag is described as a single item with id 1, which carries the
// formats given and the first entry of the local data.
Value NativeDragDrop::dropEvent(const QDropEvent& event, const Value& acceptedOperation, const QStringList& formats, Value reader) const {
    Value::List items;
    Value::List formatList;
    for (const QString& f : formats) formatList.push_back(Value(f.toStdString()));
    items.push_back(ValueMap{{"itemId", 1},
                             {"formats", Value(std::move(formatList))},
                             {"localData", incoming_ && !incoming_->localData.empty() ? incoming_->localData.front() : Value()}});
    const QPointF at = event.position();
    return ValueMap{{"sessionId", incoming_ ? incoming_->session : 0},
                    {"locationInView", ValueMap{{"x", at.x()}, {"y", at.y()}}},
                    {"allowedOperations", operationsOf(event.possibleActions())},
                    {"items", Value(std::move(items))},
                    {"acceptedOperation", acceptedOperation},
                    {"reader", std::move(reader)}};
}

namespace {

// The offered formats, without the drag's own key.
QStringList offeredFormats(const QMimeData& mime) {
    QStringList out = mime.formats();
    out.removeAll(QString::fromLatin1(kDragSessionFormat));
    return out;
}

}  // namespace

// Answers each enter or move from the program's previous reply, then asks again. A new session
// starts at "none", so its first event is answered with that; once "copy" has come back, the next
// move is accepted as a copy if the source offers it.
void NativeDragDrop::update(QDropEvent& event) {
    if (!incoming_) {
        incoming_ = Incoming{nextSessionId(), "none", {}};
        if (const QMimeData* mime = event.mimeData(); mime && mime->hasFormat(kDragSessionFormat)) {
            auto it = localDrags().find(mime->data(kDragSessionFormat));
            // Copied, so the incoming drag keeps its local data after the source side erases the
            // entry.
            if (it != localDrags().end()) incoming_->localData = it->second;
        }
    }
    // Qt wants the answer now: the last reply serves, and the new one the next move.
    const Qt::DropAction action = actionOf(incoming_->lastReply);
    // Enter events derive from move events and take this branch too; a plain drop does not.
    if (auto* move = dynamic_cast<QDragMoveEvent*>(&event)) {
        if (action != Qt::IgnoreAction && (event.possibleActions() & action)) {
            move->setDropAction(action);
            // The empty rectangle asks Qt to keep sending moves. With a real one, Qt could hold
            // them back inside it and a newer reply would not be applied.
            move->accept(QRect());
        } else {
            move->ignore(QRect());
        }
    }
    // An entered drag is always taken, so that its moves follow.
    if (event.type() == QEvent::DragEnter) event.accept();
    const Value sent = dropEvent(event, Value(), event.mimeData() ? offeredFormats(*event.mimeData()) : QStringList(), Value());
    const std::int64_t session = incoming_->session;
    // The lambda captures nothing and takes everything as parameters: those are copied into the
    // coroutine's frame, whereas captures would die with the temporary lambda at the first
    // suspension.
    kit::startDetached([](NativeDragDrop* self, std::weak_ptr<bool> alive, kit::MethodChannel channel, Value sent,
                          std::int64_t session) -> QCoro::Task<> {
        auto asked = channel.invokeMethod("onDropUpdate", std::move(sent));
        const Value reply = co_await std::move(asked);
        // The reply may come after the drag has left, or when another one is already over the
        // window; the session id keeps it from being applied to the wrong drag. The token is
        // tested first because self may no longer exist.
        if (alive.expired() || !self->incoming_ || self->incoming_->session != session) co_return;
        self->incoming_->lastReply = reply.as_string() ? *reply.as_string() : "none";
    }(this, alive_, engine_.channel("DropManager"), sent, session));
}

void NativeDragDrop::performDrop(QDropEvent& event) {
    // A drop with no enter or move before it still needs a session, which update opens.
    if (!incoming_) update(event);
    const QMimeData* mime = event.mimeData();
    // The drop's data ends with its event: the registered formats and the URIs are read now.
    QMimeData kept;
    QStringList formats;
    if (mime) {
        for (const QString& f : offeredFormats(*mime))
            if (dropFormats_.contains(f) || f == QLatin1String(panecraft::kUriListMimeType)) {
                kept.setData(f, mime->data(f));
                formats.push_back(f);
            }
    }
    const std::int64_t reader = engine_.clipboard()->addReader(engine_.clipboard()->snapshotOf(kept, true));
    const std::string accepted = incoming_->lastReply;
    const Qt::DropAction action = actionOf(accepted);
    // The source must offer what the program chose: a reply of "move" to a source that offers only
    // copy is refused.
    if (action != Qt::IgnoreAction && (event.possibleActions() & action)) {
        event.setDropAction(action);
        event.accept();
    } else {
        event.ignore();
    }
    // Built before the reset below, since dropEvent takes the session id and local data from
    // incoming_.
    const Value sent = dropEvent(event, Value(accepted), formats, ValueMap{{"handle", reader}, {"finalizableHandle", reader}});
    const std::int64_t session = incoming_->session;
    // Cleared at once, so a drag that enters while the program is still handling this one gets its
    // own session.
    incoming_.reset();
    // "onDropEnded" waits for the answer to "onPerformDrop", so the session does not close while
    // the program is still working on the drop. The coroutine uses only its own copies and needs
    // no alive token.
    kit::startDetached([](kit::MethodChannel channel, Value sent, std::int64_t session) -> QCoro::Task<> {
        auto performing = channel.invokeMethod("onPerformDrop", std::move(sent));
        co_await std::move(performing);
        auto ending = channel.invokeMethod("onDropEnded", ValueMap{{"sessionId", session}});
        co_await std::move(ending);
    }(engine_.channel("DropManager"), sent, session));
}

void NativeDragDrop::endIncoming(bool left) {
    // Together with the reset here and in performDrop, this lets "onDropEnded" go out at most once
    // per session.
    if (!incoming_) return;
    const std::int64_t session = incoming_->session;
    incoming_.reset();
    kit::startDetached([](kit::MethodChannel channel, std::int64_t session, bool left) -> QCoro::Task<> {
        if (left) {
            auto leaving = channel.invokeMethod("onDropLeave", ValueMap{{"sessionId", session}});
            co_await std::move(leaving);
        }
        auto ending = channel.invokeMethod("onDropEnded", ValueMap{{"sessionId", session}});
        co_await std::move(ending);
    }(engine_.channel("DropManager"), session, left));
}

// Returning true stops the event here, so neither the window's own handlers nor filters installed
// before this one see it.
bool NativeDragDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        update(*static_cast<QDropEvent*>(event));
        return true;
    case QEvent::DragLeave:
        endIncoming(true);
        return true;
    case QEvent::Drop:
        performDrop(*static_cast<QDropEvent*>(event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

}  // namespace quillane::plugins
