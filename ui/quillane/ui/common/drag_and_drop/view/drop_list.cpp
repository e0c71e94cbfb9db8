/*
 * Turns native drop sessions into the application's DropData and feeds it to the widgets of a
 * droppable list. Each native item becomes a DropItem with its local JSON, its formats and a
 * reader that delivers a file on demand, and dropDataOf reduces an unreadable payload to an empty
 * session. ZynDropMonitor publishes the current data in a scope, which DropFade follows; DropList
 * passes hovers and drops to its model, and DragScroller passes drag positions to a model that
 * moves a scroll bar. Callbacks reaching into a widget check a weak or guarded pointer first.
 */
#include "ui/quillane/ui/common/drag_and_drop/view/drop_list.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json.h"
#include "kit/widgets/scope.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_clipboard/data_format.h"

#include <QResizeEvent>
#include <QUrl>
#include <QScrollBar>

#include <map>

namespace quillane {

namespace {

// A value that is not text gives nullopt, which means no local data. Text that fails to parse is
// not handled here: the exception passes through items() to dropDataOf.
std::optional<kit::Json> localJsonOf(const panecraft::Value& value) {
    const std::string* text = value.as_string();
    if (!text) return std::nullopt;
    return kit::parseJson(std::string_view(*text));
}

struct NoItems final : DropSession {
    std::vector<DropItem> items() const override { return {}; }
};

std::set<DropOperation> allowedOf(const zyn::dnd::DropSession& session) { return session.allowedOperations(); }

// The content of a file the native side reads (read whole, once); an error ends the stream.
kit::Stream<QByteArray> contentOf(std::shared_ptr<zyn::DataReaderFile> file) {
    return kit::Stream<QByteArray>::create(false, [file](const std::shared_ptr<kit::StreamSink<QByteArray>>& sink) {
        // The file and the sink are parameters, not captures. A coroutine copies its parameters
        // into its own frame, while captures would go with this temporary lambda at the first
        // suspension.
        kit::startDetached([](std::shared_ptr<zyn::DataReaderFile> file, std::shared_ptr<kit::StreamSink<QByteArray>> sink) -> QCoro::Task<> {
            std::exception_ptr failure;
            QByteArray content;
            try {
                content = co_await file->readAll();
            } catch (...) {
                failure = std::current_exception();
            }
            // The sink gets either the error or the content, and is closed in both cases, so a
            // listener never waits for an end that does not come. An empty file adds no chunk and
            // only closes.
            if (failure) sink->addError(failure);
            else if (!content.isEmpty()) sink->add(content);
            sink->close();
        }(file, sink));
    });
}

// What the native side hands over as the item's file (a virtual file, or the bytes of a file
// format it offers); an item without one calls nothing.
void readNativeFile(const std::shared_ptr<zyn::ItemDataReader>& native, std::function<void(std::shared_ptr<DataReaderFile>)> onFile) {
    native->getFile(nullptr, [onFile = std::move(onFile)](std::shared_ptr<zyn::DataReaderFile> file) {
        if (!file) return;
        const std::optional<QString> name = file->fileName();
        const std::optional<std::int64_t> size = file->fileSize();
        // Both lambdas share ownership of the native file, so it stays open to reading and closing
        // after this callback has returned.
        onFile(streamedDropFile(name, size, [file] { return contentOf(file); }, [file] { file->close(); }));
    });
}

// The file of a dropped item from the native side: a file on this machine is read from its path
// (in pieces, as an upload pulls it); an address elsewhere is no file; other items hand over
// what the native reader gives. Read errors go to the engine's handler of uncaught errors.
class NativeItemReader final : public ItemDataReader {
public:
    explicit NativeItemReader(std::shared_ptr<zyn::ItemDataReader> native) : native_(std::move(native)) {}
    void getFile(std::function<void(std::shared_ptr<DataReaderFile>)> onFile) override {
        // A file address is preferred over the native file, so a local file is read from disk even
        // when the source offers its bytes as well.
        if (!native_->canProvide(zyn::Formats::fileUri())) {
            readNativeFile(native_, std::move(onFile));
            return;
        }
        native_->getValue<QUrl>(zyn::Formats::fileUri(), [onFile = std::move(onFile)](std::optional<QUrl> uri) {
            // When the address is missing or not local, onFile is never called; a caller must not
            // wait for it.
            if (uri && uri->isLocalFile()) localFileDropReader(uri->toLocalFile())->getFile(onFile);
        });
    }

private:
    std::shared_ptr<zyn::ItemDataReader> native_;
};

// One reader per native item reader, which a session keeps for its item from update to update,
// so that the drop data of successive updates compare equal.
std::shared_ptr<ItemDataReader> readerFor(const std::shared_ptr<zyn::ItemDataReader>& native) {
    if (!native) return nullptr;
    static std::map<const zyn::ItemDataReader*, std::weak_ptr<ItemDataReader>> made;
    // Expired entries are dropped before the lookup. A live NativeItemReader owns its native
    // reader, so the address used as key cannot be taken by another object while the entry is
    // valid.
    for (auto it = made.begin(); it != made.end();) {
        if (it->second.expired()) it = made.erase(it);
        else ++it;
    }
    if (auto known = made[native.get()].lock()) return known;
    auto reader = std::make_shared<NativeItemReader>(native);
    made[native.get()] = reader;
    return reader;
}

}  // namespace

std::vector<DropItem> NativeDropSession::items() const {
    std::vector<DropItem> out;
    for (const zyn::dnd::DropItem& native : session_.items()) {
        DropItem item;
        // The local data belongs to the drag as a whole and is taken from the first item only.
        // With three items dragged, the second and third have their formats and readers but no
        // localData.
        if (out.empty()) item.localData = localJsonOf(native.native.localData);
        for (const QString& format : native.native.formats) item.mimeTypes << format;
        item.reader = readerFor(native.dataReader);
        out.push_back(std::move(item));
    }
    return out;
}

// Only the two JSON exceptions are turned into empty data; any other exception goes on to the
// caller.
DropData dropDataOf(const zyn::dnd::DropSession& session) {
    // A payload that cannot be read is data of nothing: no part of a list takes it.
    try {
        return DropData::fromDropSession(NativeDropSession(session));
    } catch (const kit::FormatException&) {
        return DropData::fromDropSession(NoItems());
    } catch (const kit::CheckedFromJsonException&) {
        return DropData::fromDropSession(NoItems());
    }
}

// Null means either that no scope surrounds the widget or that no drag is over it. The pointer
// leads into the scope's own value, so read it at once and do not keep it across updates.
const DropData* ZynDropData::maybeOf(const QWidget* widget) {
    const ZynDropData* data = kit::Scope<ZynDropData>::maybeOf(widget);
    return data && data->data ? &*data->data : nullptr;
}

// The pointers refer to the formats held by zyn::Formats; the caller owns none of them.
std::vector<const zyn::DataFormat*> standardDropFormats() {
    std::vector<const zyn::DataFormat*> formats{&zyn::Formats::fileUri(), &zyn::Formats::uri()};
    for (const zyn::SimpleFileFormat& format : zyn::Formats::fileFormats()) formats.push_back(&format);
    return formats;
}

ZynDropMonitor::ZynDropMonitor(kit::EngineInstance& engine, QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* scope = new kit::Scope<ZynDropData>(this, ZynDropData{});
    // The guarded pointer becomes null when the scope is deleted with this widget, so these
    // callbacks need no alive_ of their own.
    QPointer<kit::Scope<ZynDropData>> published(scope);
    monitor_ = new zyn::dnd::DropMonitor(
        engine, child, standardDropFormats(),
        [published](const zyn::dnd::MonitorDropOverEvent& event) {
            if (published) published->setData(ZynDropData{dropDataOf(event.session)});
        },
        [published] {
            // An empty ZynDropData takes the drag away again; without it, views that follow the
            // scope would stay as they were during the drag.
            if (published) published->setData(ZynDropData{});
        },
        this);
}

const std::optional<DropData>& ZynDropMonitor::data() const { return kit::Scope<ZynDropData>::on(this)->data().data; }

QSize ZynDropMonitor::sizeHint() const { return monitor_->sizeHint(); }

void ZynDropMonitor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    monitor_->setGeometry(rect());
}

DropList::DropList(kit::EngineInstance& engine, QWidget* child, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<DropListModel>()) {
    std::weak_ptr<bool> alive = alive_;
    region_ = new zyn::dnd::DropRegion(
        engine, child, {},
        [this, alive](const zyn::dnd::DropOverEvent& event) -> QCoro::Task<DropOperation> {
            if (alive.expired()) co_return DropOperation::none;
            DropData data = dropDataOf(event.session);
            // The region fills this widget: its local position is the list's.
            auto answering = model_->dragOver(std::move(data), allowedOf(event.session), event.position.local);
            const DropOperation answer = co_await std::move(answering);
            // The widget may have been deleted while the answer was awaited, so it is checked
            // again before the member is written. The answer itself still goes back to the region.
            if (!alive.expired()) lastAnswer_ = answer;
            co_return answer;
        },
        [this, alive](const zyn::dnd::PerformDropEvent& event) -> QCoro::Task<> {
            if (alive.expired()) co_return;
            // The data is built anew from the session, not kept from the last hover, so the drop
            // works on what the session holds now.
            model_->performDrop(dropDataOf(event.session), event.acceptedOperation);
            co_return;
        },
        {},
        [this, alive] {
            if (alive.expired()) return;
            lastAnswer_ = DropOperation::none;
            model_->leave();
        },
        this);
}

// C++ destroys model_ with the members, before QWidget deletes its children. Left to QWidget, the
// region's sections would still be there when the model they are registered with is gone.
DropList::~DropList() {
    *alive_ = false;
    // The sections (children of the region) leave the model before it goes.
    delete region_;
}

QSize DropList::sizeHint() const { return region_->sizeHint(); }

void DropList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    region_->setGeometry(rect());
}

DropFade::DropFade(QWidget* content, std::function<bool(const DropData&)> acceptsDrop, QWidget* parent)
    : QWidget(parent), acceptsDrop_(std::move(acceptsDrop)) {
    fade_ = new DropFadeWidget(content, this);
    dependency_ = new kit::ScopeDependency<ZynDropData>(this, [this] { follow(); });
    // The dependency calls follow when the scope's data changes; this call sets the state for a
    // drag that was already running when the widget was made.
    follow();
}

void DropFade::follow() {
    const ZynDropData* over = dependency_->data();
    // The content is faded only when a drag is known, a test was given and that test refuses the
    // data. With no scope, no drag or no test it stays fully shown.
    const bool visible = !over || !over->data || !acceptsDrop_ || acceptsDrop_(*over->data);
    fade_->setAccepts(visible);
}

void DropFade::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fade_->setGeometry(rect());
}

DragScroller::DragScroller(kit::EngineInstance& engine, QWidget* child, QScrollBar* bar, double topInset, double bottomInset, QWidget* parent)
    : QWidget(parent) {
    std::weak_ptr<bool> alive = alive_;
    // The bar belongs to someone else and may go first. The position then counts as not attached,
    // reads as 0 and ignores jumps.
    QPointer<QScrollBar> position(bar);
    DragScrollerModel::Position p;
    p.attached = [alive, position] { return !alive.expired() && position; };
    p.pixels = [position] { return position ? double(position->value()) : 0.0; };
    p.maxScrollExtent = [position] { return position ? double(position->maximum()) : 0.0; };
    p.jumpTo = [position](double pixels) {
        // The bar holds whole numbers: a jump to 12.6 sets 13, while one from 10 to 10.4 reads
        // back as 10. A step below half a pixel is therefore lost if the next one starts from
        // pixels(). QScrollBar itself keeps the value within its range.
        if (position) position->setValue(static_cast<int>(std::lround(pixels)));
    };
    model_ = std::make_unique<DragScrollerModel>(std::move(p), topInset, bottomInset, &kit::WindowContext::of(parent ? parent : this).timers());
    monitor_ = new zyn::dnd::DropMonitor(
        engine, child, {},
        [this, alive](const zyn::dnd::MonitorDropOverEvent& event) {
            if (alive.expired()) return;
            // The monitor fills this widget, so the local position and size() are in the same
            // coordinates, and the model can measure the distance to each edge from them.
            model_->dragOver(event.position.local, QSizeF(size()));
        },
        [this, alive] {
            // Ends the scrolling once the drag is over or gone, since the model's timer would
            // otherwise not learn of it.
            if (!alive.expired()) model_->stop();
        },
        this);
}

DragScroller::~DragScroller() { *alive_ = false; }

double DragScroller::step() const { return model_->step(); }

QSize DragScroller::sizeHint() const { return monitor_->sizeHint(); }

void DragScroller::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    monitor_->setGeometry(rect());
}

}  // namespace quillane
