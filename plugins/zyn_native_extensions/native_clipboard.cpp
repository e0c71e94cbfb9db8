/*
 * Serves an engine's clipboard channels over QClipboard, in both directions. To read, a new reader
 * takes a snapshot of the offered formats, split into items; later calls name that reader and an
 * item by handle until the reader is disposed. Unless the snapshot kept its bytes, data is fetched
 * from the clipboard only when asked for, and a shared change counter decides whether the snapshot
 * still matches. To write, provider ids are turned into one QMimeData, whose destruction tells the
 * other side to release those providers.
 */
#include "plugins/zyn_native_extensions/native_clipboard.h"

#include "plugins/zyn_native_extensions/native_engine.h"

#include "host/panecraft/shell/platform/linux/drag_context.h"
#include "kit/async/detached.h"
#include "kit/engine/platform_exception.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>

namespace quillane::plugins {

using panecraft::Value;
using panecraft::ValueMap;

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// X11's own selection targets, which are no data formats.
bool isSelectionTarget(const QString& format) {
    return format == QLatin1String("TARGETS") || format == QLatin1String("MULTIPLE") || format == QLatin1String("TIMESTAMP");
}

// Anything but text gives an empty string, so a caller cannot tell the two apart.
std::string str(const Value& v) { return v.as_string() ? *v.as_string() : std::string(); }

// Tries shared bytes, then text, then a plain byte list. Text passes through byte for byte, and
// any other kind of value gives an empty array.
QByteArray bytesOf(const Value& data) {
    if (const auto* shared = data.shared_bytes()) return shared->to_qbytearray();
    if (const auto s = data.string_view()) return QByteArray(s->data(), qsizetype(s->size()));
    if (const auto b = data.u8_view()) return QByteArray(reinterpret_cast<const char*>(b->data()), qsizetype(b->size()));
    return {};
}

// Shares the array's buffer (clipboard data can be megabytes).
Value valueOf(const QByteArray& bytes) { return Value::shared_u8_list(panecraft::SharedBytes::of(bytes)); }

// A missing key and a value of another type raise the same error, which names the key.
std::int64_t intArg(const ValueMap& map, std::string_view key) {
    const Value* v = map.find_key(key);
    if (!v || !v->as_i64()) throw kit::PlatformException("invalid_argument", std::string(key) + " is not an integer");
    return *v->as_i64();
}

// The returned reference points into the argument, which must outlive it; the callers pass their
// call's own arguments, which the coroutine holds.
const ValueMap& mapArg(const Value& v) {
    if (!v.as_map()) throw kit::PlatformException("invalid_argument", "the argument is not a map");
    return *v.as_map();
}

}  // namespace

NativeClipboard::NativeClipboard(NativeEngine& engine) : engine_(engine) {
    // The lambda holds a share of the counter instead of this: the connection lasts as long as the
    // clipboard object, so it can still fire after this object is gone.
    if (auto* clipboard = QGuiApplication::clipboard())
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [generation = generation_] { ++*generation; });
    engine_.channel("ClipboardWriter").setMethodCallHandler([this](panecraft::MethodCall call) { return writer(std::move(call)); });
    engine_.channel("DataReaderManager").setMethodCallHandler([this](panecraft::MethodCall call) {
        return readerManager(std::move(call));
    });
    engine_.channel("ClipboardReader").setMethodCallHandler([this](panecraft::MethodCall call) -> QCoro::Task<Value> {
        if (call.method != "newClipboardReader") co_return Value();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // Without clipboard data the reader still exists, but has no items, so getItems answers an
        // empty list for it.
        ReaderSnapshot snapshot = data ? snapshotOf(*data, false) : ReaderSnapshot{};
        const std::int64_t handle = addReader(std::move(snapshot));
        co_return ValueMap{{"handle", Value(handle)}, {"finalizableHandle", Value(handle)}};
    });
    engine_.channel("ClipboardEventManager").setMethodCallHandler([](panecraft::MethodCall) -> QCoro::Task<Value> {
        // Copy, cut, paste and select-all come from the app's edit menu items; the shell's menus
        // have no edit roles, so nothing is forwarded here.
        co_return Value();
    });
}

NativeClipboard::~NativeClipboard() { alive_.reset(); }

// Handles count up from 1 and are not reused, so a disposed handle does not come to mean a newer
// reader.
std::int64_t NativeClipboard::addReader(ReaderSnapshot snapshot) {
    const std::int64_t handle = nextReaderHandle_++;
    // itemData compares this stamp with the counter before it reads the live clipboard, so the
    // snapshot must be added before control returns to the event loop.
    snapshot.clipboardGeneration = *generation_;
    readers_.emplace(handle, std::move(snapshot));
    return handle;
}

// For formats text/plain and text/uri-list with three URIs, this makes three items: the first
// offers both formats, the second and third only text/uri-list, and each carries its own URI. With
// keepData the bytes are copied out at once, because the source may not last.
ReaderSnapshot NativeClipboard::snapshotOf(const QMimeData& data, bool keepData) {
    ReaderSnapshot snapshot;
    QStringList formats;
    for (const QString& f : data.formats())
        if (!isSelectionTarget(f) && !formats.contains(f)) formats.push_back(f);
    if (keepData) {
        snapshot.data.emplace();
        for (const QString& f : formats) (*snapshot.data)[f] = data.data(f);
    }
    std::vector<QByteArray> uris;
    // The loop above stored every listed format, so at() finds the list when the data was kept.
    if (formats.contains(kUriList)) uris = panecraft::uri_list_entries(keepData ? snapshot.data->at(kUriList) : data.data(kUriList));
    if (uris.size() <= 1) {
        const bool fileUri = uris.size() == 1 && uris.front().startsWith("file:");
        // With no URI or just one, nothing needs splitting: uri stays unset and the list is served
        // whole, like the other formats. A source with no usable format gets no item.
        if (!formats.isEmpty()) snapshot.items.push_back({nextItemHandle_++, formats, std::nullopt, fileUri});
        return snapshot;
    }
    // One item per URI; the first also keeps the other formats.
    for (std::size_t i = 0; i < uris.size(); ++i)
        snapshot.items.push_back({nextItemHandle_++, i == 0 ? formats : QStringList{kUriList}, uris[i], uris[i].startsWith("file:")});
    return snapshot;
}

// If providers A and B both offer text/plain and a URI list, holding a and b, the result has A's
// text/plain and the list "a\r\nb\r\n". Unknown ids and malformed entries are skipped without an
// error. The caller owns the returned object.
QMimeData* NativeClipboard::mimeDataOf(const std::vector<std::int64_t>& providerIds) const {
    auto* mime = new QMimeData();
    QByteArray uriList;
    bool first = true;
    for (std::int64_t id : providerIds) {
        const Value* provider = engine_.provider(id);
        if (!provider || !provider->as_map()) continue;
        const Value* reps = provider->as_map()->find_key("representations");
        if (!reps || !reps->as_list()) continue;
        for (const Value& rep : *reps->as_list()) {
            if (!rep.as_map()) continue;
            const Value* format = rep.as_map()->find_key("format");
            const Value* data = rep.as_map()->find_key("data");
            if (!format || !data || data->is_null()) continue;
            const QString name = QString::fromStdString(str(*format));
            if (name == kUriList) {
                if (!uriList.isEmpty()) uriList += "\r\n";
                uriList += bytesOf(*data);
            } else if (first) {
                mime->setData(name, bytesOf(*data));
            }
        }
        // Reached only by a provider that has a list of representations; those skipped above do
        // not use up the first place.
        first = false;
    }
    if (!uriList.isEmpty()) mime->setData(kUriList, uriList + "\r\n");
    return mime;
}

QCoro::Task<Value> NativeClipboard::writer(panecraft::MethodCall call) {
    if (call.method != "writeToClipboard") co_return Value();
    const auto* list = call.arguments.as_list();
    if (!list) throw kit::PlatformException("invalid_argument", "writeToClipboard takes a list of provider ids");
    std::vector<std::int64_t> ids;
    for (const Value& v : *list) {
        // Each id is checked before a QMimeData exists, so a bad one rejects the call and leaves
        // the clipboard as it was.
        if (!v.as_i64() || !engine_.provider(*v.as_i64())) throw kit::PlatformException("invalid_argument", "unknown provider");
        ids.push_back(*v.as_i64());
    }
    QMimeData* mime = mimeDataOf(ids);
    // Qt deletes the data when the clipboard no longer needs it (a new owner, or our next
    // write): then the providers are released.
    QObject::connect(mime, &QObject::destroyed, [ids, alive = engine_.aliveToken(), engine = &engine_] {
        // The clipboard may keep the data longer than the engine lives, so the token is tested
        // before the raw engine pointer is used.
        if (alive.expired()) return;
        for (std::int64_t id : ids) kit::startDetached(engine->channel("ClipboardWriter").invokeMethod("releaseDataProvider", Value(id)));
    });
    // The clipboard takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    co_return Value();
}

// Answers from the snapshot alone, without touching the clipboard, so it works even after the
// contents changed. An unknown item handle throws, which fails the whole getItemInfo call.
Value NativeClipboard::itemInfo(const ReaderSnapshot& reader, std::int64_t itemHandle) const {
    for (const auto& item : reader.items) {
        if (item.handle != itemHandle) continue;
        Value::List formats;
        for (const QString& f : item.formats) formats.push_back(Value(f.toStdString()));
        const bool fileUri = item.fileUri;
        return ValueMap{{"handle", Value(itemHandle)},
                        {"formats", Value(std::move(formats))},
                        {"synthesizedFormats", Value(Value::List{})},
                        {"suggestedName", Value()},
                        {"readVirtualFileFormats", Value(Value::List{})},
                        {"copyVirtualFileFormats", Value(Value::List{})},
                        {"fileUriFormat", fileUri ? Value(kUriList.toStdString()) : Value()}};
    }
    throw kit::PlatformException("invalid_argument", "unknown item");
}

// An unknown item throws, while a format that is not offered, or whose data is gone, answers null.
// Sources are tried in order: the item's own URI, the kept bytes, then the live clipboard.
Value NativeClipboard::itemData(const ReaderSnapshot& reader, std::int64_t itemHandle, const QString& format) const {
    for (const auto& item : reader.items) {
        if (item.handle != itemHandle) continue;
        if (!item.formats.contains(format)) return Value();
        // This has to come before the other sources, which hold the whole list and would give
        // every item all the URIs. It also keeps a split item's URI readable after the clipboard
        // has changed.
        if (item.uri && format == kUriList) return valueOf(*item.uri);
        if (reader.data) {
            auto it = reader.data->find(format);
            return it == reader.data->end() ? Value() : valueOf(it->second);
        }
        // The clipboard is read now; once it has changed, the reader's items are gone.
        if (reader.clipboardGeneration != *generation_) return Value();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasFormat(format)) return Value();
        return valueOf(data->data(format));
    }
    throw kit::PlatformException("invalid_argument", "unknown item");
}

QCoro::Task<Value> NativeClipboard::readerManager(panecraft::MethodCall call) {
    // Returns a reference into the map, with no copy of the snapshot. It stays valid because the
    // branches using it neither suspend nor erase a reader.
    auto readerOf = [this](std::int64_t handle) -> const ReaderSnapshot& {
        auto it = readers_.find(handle);
        if (it == readers_.end()) throw kit::PlatformException("invalid_argument", "unknown reader");
        return it->second;
    };
    if (call.method == "getItems") {
        const auto* handle = call.arguments.as_i64();
        if (!handle) throw kit::PlatformException("invalid_argument", "getItems takes a reader handle");
        Value::List items;
        for (const auto& item : readerOf(*handle).items) items.push_back(Value(item.handle));
        co_return Value(std::move(items));
    }
    if (call.method == "getItemInfo") {
        const ValueMap& args = mapArg(call.arguments);
        const ReaderSnapshot& reader = readerOf(intArg(args, "readerHandle"));
        const Value* handles = args.find_key("itemHandles");
        if (!handles || !handles->as_list()) throw kit::PlatformException("invalid_argument", "itemHandles is not a list");
        Value::List items;
        for (const Value& h : *handles->as_list()) {
            if (!h.as_i64()) throw kit::PlatformException("invalid_argument", "an item handle is not an integer");
            items.push_back(itemInfo(reader, *h.as_i64()));
        }
        co_return ValueMap{{"items", Value(std::move(items))}};
    }
    if (call.method == "getItemData") {
        const ValueMap& args = mapArg(call.arguments);
        const Value* format = args.find_key("format");
        if (!format || !format->as_string()) throw kit::PlatformException("invalid_argument", "format is not text");
        co_return itemData(readerOf(intArg(args, "readerHandle")), intArg(args, "itemHandle"),
                           QString::fromStdString(*format->as_string()));
    }
    if (call.method == "disposeReader") {
        // An unknown handle or a non-integer argument is ignored, so disposing twice does no harm.
        if (const auto* handle = call.arguments.as_i64()) readers_.erase(*handle);
        co_return Value();
    }
    if (call.method == "virtualFileReaderCreate" || call.method == "copyVirtualFile")
        throw kit::PlatformException("unsupported", "This desktop offers no virtual files");
    // Other method names are answered with null, not with an error.
    co_return Value();
}

}  // namespace quillane::plugins
