#include "host/panecraft/shell/platform/linux/drag_context.h"

#include "kit/codec/standard_codec.h"
#include "host/panecraft/shell/context.h"
#include "host/panecraft/shell/platform/linux/platform_utils.h"
#include "host/panecraft/shell/platform/linux/platform_window.h"
#include "host/panecraft/util/log.h"

#include <QDir>
#include <QFile>
#include <QDrag>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace panecraft {
namespace {

const char* const kDragContextLogTarget = "panecraft::shell::platform::linux::drag_context";

bool has_key(const ValueMap& map, const char* key) { return map.find_key(key) != nullptr; }

Value string_list(const std::vector<std::string>& texts) {
    Value::List list;
    for (const auto& text : texts) list.emplace_back(text);
    return Value(std::move(list));
}

bool is_file_uri(const QByteArray& uri) {
    const QUrl url = QUrl::fromEncoded(uri);
    return url.isValid() && url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

ByteView bytes_of(const QByteArray& data) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
}

}  // namespace

std::unique_ptr<QMimeData> DragPasteboard::to_mime_data() const {
    auto mime = std::make_unique<QMimeData>();
    if (!uris_.empty()) {
        QByteArray list;
        for (const QByteArray& uri : uris_) list.append(uri).append("\r\n");
        mime->setData(QString::fromLatin1(kUriListMimeType), list);
    }
    for (const auto& [type, data] : formats_) mime->setData(type, data);
    return mime;
}

std::vector<QByteArray> uri_list_entries(const QByteArray& data) {
    std::vector<QByteArray> out;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        out.push_back(line);
    }
    return out;
}

std::optional<QByteArray> FilesDragDataAdapter::local_path_bytes(const QByteArray& uri) {
    const QUrl url = QUrl::fromEncoded(uri);
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return std::nullopt;
    // Another host's file is no local path.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) return std::nullopt;
    // The encoded path, decoded byte by byte: decoding to text would replace bytes that are not
    // UTF-8.
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8());
    if (path.isEmpty()) return std::nullopt;
    return path;
}

QByteArray FilesDragDataAdapter::file_uri(const QByteArray& path) {
    return QByteArray("file://") + path.toPercentEncoding("/");
}

std::optional<std::string> FilesDragDataAdapter::local_path(const QByteArray& uri) {
    const auto bytes = local_path_bytes(uri);
    if (!bytes) return std::nullopt;
    // Qt's text of the path puts U+FFFD in place of bytes that are not UTF-8: such a text would
    // name another file, so only a path that comes back byte for byte is taken.
    // "localhost" names this machine; Qt would make it part of the path.
    QUrl url = QUrl::fromEncoded(uri);
    url.setHost(QString());
    const QByteArray back = url.toLocalFile().toUtf8();
    if (back != *bytes) return std::nullopt;
    return back.toStdString();
}

void FilesDragDataAdapter::retrieve_drag_data(const QMimeData& pasteboard, ValueMap& properties) const {
    std::vector<std::string> paths;
    for (const QByteArray& uri : uri_list_entries(pasteboard.data(QString::fromLatin1(kUriListMimeType)))) {
        if (!local_path_bytes(uri)) continue;
        auto path = local_path(uri);
        if (!path) {
            log(LogLevel::Warning, kDragContextLogTarget, "Dragged file path is not valid UTF-8, left out: " + uri.toStdString());
            continue;
        }
        paths.push_back(std::move(*path));
    }
    if (!paths.empty()) properties.insert(Value(kFilesDragDataKey), string_list(paths));
}

std::expected<void, ValueError> FilesDragDataAdapter::prepare_drag_data(ValueMap& data, DragPasteboard& pasteboard) const {
    if (!has_key(data, kFilesDragDataKey)) return {};
    auto paths = extract_string_list(data.take_key(kFilesDragDataKey));
    if (!paths) return std::unexpected(paths.error());
    for (const std::string& text : *paths) {
        QByteArray path(text.data(), qsizetype(text.size()));
        if (!path.startsWith('/')) path = QFile::encodeName(QDir::currentPath()) + '/' + path;
        pasteboard.append_uri(file_uri(path));
    }
    return {};
}

void FilesDragDataAdapter::register_types(QStringList& types) const { types.append(QString::fromLatin1(kUriListMimeType)); }

void UrlsDragDataAdapter::retrieve_drag_data(const QMimeData& pasteboard, ValueMap& properties) const {
    std::vector<std::string> urls;
    for (const QByteArray& uri : uri_list_entries(pasteboard.data(QString::fromLatin1(kUriListMimeType)))) {
        if (is_file_uri(uri) || !is_valid_utf8(bytes_of(uri))) continue;
        urls.push_back(uri.toStdString());
    }
    if (!urls.empty()) properties.insert(Value(kUrlsDragDataKey), string_list(urls));
}

std::expected<void, ValueError> UrlsDragDataAdapter::prepare_drag_data(ValueMap& data, DragPasteboard& pasteboard) const {
    if (!has_key(data, kUrlsDragDataKey)) return {};
    auto urls = extract_string_list(data.take_key(kUrlsDragDataKey));
    if (!urls) return std::unexpected(urls.error());
    for (const std::string& url : *urls) {
        // One URI per line: a line break inside a URL would add an entry of its own.
        QByteArray line(url.data(), qsizetype(url.size()));
        line.replace("\r", "%0D").replace("\n", "%0A");
        pasteboard.append_uri(line);
    }
    return {};
}

void UrlsDragDataAdapter::register_types(QStringList& types) const { types.append(QString::fromLatin1(kUriListMimeType)); }

FallThroughDragDataAdapter::FallThroughDragDataAdapter(const std::string& application_namespace)
    : type_(QString::fromUtf8(kFallThroughMimeTypePrefix) + QString::fromStdString(application_namespace)) {}

void FallThroughDragDataAdapter::retrieve_drag_data(const QMimeData& pasteboard, ValueMap& properties) const {
    if (!pasteboard.hasFormat(type_)) return;
    const QByteArray data = pasteboard.data(type_);
    Reader reader(bytes_of(data));
    auto value = StandardMethodCodec::read_value(reader);
    if (!value) {
        log(LogLevel::Warning, kDragContextLogTarget, "Unreadable drag data in " + type_.toStdString());
        return;
    }
    const ValueMap* map = value->as_map();
    if (!map) {
        log(LogLevel::Warning, kDragContextLogTarget, "Unexpected value in clipboard " + value->debug());
        return;
    }
    for (const auto& [key, entry] : *map) {
        if (!key.as_string()) {
            log(LogLevel::Warning, kDragContextLogTarget, "Unexpected key type " + key.debug());
            continue;
        }
        properties.insert(key, entry);
    }
}

std::expected<void, ValueError> FallThroughDragDataAdapter::prepare_drag_data(ValueMap& data, DragPasteboard& pasteboard) const {
    Writer writer;
    StandardMethodCodec::write_value(writer, Value(std::exchange(data, ValueMap())));
    const Bytes bytes = writer.take();
    pasteboard.set_data(type_, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    return {};
}

void FallThroughDragDataAdapter::register_types(QStringList& types) const { types.append(type_); }

std::vector<DragEffect> convert_operation_mask(Qt::DropActions mask) {
    std::vector<DragEffect> out;
    if (mask.testFlag(Qt::CopyAction)) out.push_back(DragEffect::Copy);
    if (mask.testFlag(Qt::LinkAction)) out.push_back(DragEffect::Link);
    if (mask.testFlag(Qt::MoveAction)) out.push_back(DragEffect::Move);
    return out;
}

Qt::DropAction operation_for_effect(DragEffect effect) {
    switch (effect) {
    case DragEffect::Copy: return Qt::CopyAction;
    case DragEffect::Link: return Qt::LinkAction;
    case DragEffect::Move: return Qt::MoveAction;
    case DragEffect::None: break;
    }
    return Qt::IgnoreAction;
}

DragEffect effect_for_operation(int operation) {
    switch (operation) {
    case Qt::MoveAction: return DragEffect::Move;
    case Qt::LinkAction: return DragEffect::Link;
    case Qt::CopyAction: return DragEffect::Copy;
    default: return DragEffect::None;
    }
}

std::expected<std::vector<std::string>, ValueError> extract_string_list(const Value& value) {
    const auto invalid = [&] { return std::unexpected(ValueError::message("Invalid value: " + value.debug() + ", expected list of strings")); };
    const Value::List* list = value.as_list();
    if (!list) return invalid();
    std::vector<std::string> out;
    for (const Value& element : *list) {
        const std::string* text = element.as_string();
        if (!text) return invalid();
        out.push_back(*text);
    }
    return out;
}

std::shared_ptr<DragContext> make_drag_context(Context context, std::weak_ptr<PlatformWindow> window) {
    auto drag = std::make_shared<DragContext>(std::move(context), std::move(window));
    drag->weak_self_ = drag;
    return drag;
}

namespace {
std::string namespace_of(const Context& context) {
    auto ctx = context.get();
    return ctx ? (*ctx)->options.application_namespace : std::string();
}
}  // namespace

DragContext::DragContext(Context context, std::weak_ptr<PlatformWindow> window)
    : context_(context), window_(std::move(window)), fall_through_(namespace_of(context)) {}

std::vector<const DragDataAdapter*> DragContext::adapters() const {
    std::vector<const DragDataAdapter*> out;
    if (auto ctx = context_.get())
        for (const auto& adapter : (*ctx)->options.drag_data_adapters)
            if (adapter) out.push_back(adapter.get());
    out.push_back(&files_);
    out.push_back(&urls_);
    out.push_back(&fall_through_);
    return out;
}

void DragContext::register_types() {
    if (!context_.get()) return;
    QStringList types;
    for (const DragDataAdapter* adapter : adapters()) adapter->register_types(types);
    types.removeDuplicates();
    types_ = types;
}

bool DragContext::offers_registered_type(const QMimeData& mime) const {
    return std::any_of(types_.begin(), types_.end(), [&](const QString& type) { return mime.hasFormat(type); });
}

DraggingInfo DragContext::convert_dragging_info(const QMimeData& mime, QPointF location, Qt::DropActions allowed) const {
    DraggingInfo info;
    // The content view fills the window from its top-left corner.
    info.location = Point{location.x(), location.y()};
    for (const DragDataAdapter* adapter : adapters()) adapter->retrieve_drag_data(mime, info.data.properties);
    info.allowed_effects = convert_operation_mask(allowed);
    return info;
}

void DragContext::dragging_entered(const QMimeData& mime, QPointF location, Qt::DropActions allowed) {
    ++target_session_;
    target_active_ = true;
    drop_operation_ = Qt::IgnoreAction;
    (void)dragging_updated(mime, location, allowed);
}

Qt::DropAction DragContext::dragging_updated(const QMimeData& mime, QPointF location, Qt::DropActions allowed) {
    const DraggingInfo info = convert_dragging_info(mime, location, allowed);
    if (auto window = window_.lock())
        if (auto delegate = window->delegate()) delegate->dragging_updated(info);
    // The UI program answers asynchronously: this is its answer to an earlier update. An effect
    // the source does not allow is no drop.
    return allowed.testFlag(drop_operation_) ? drop_operation_ : Qt::IgnoreAction;
}

void DragContext::dragging_exited() {
    target_active_ = false;
    drop_operation_ = Qt::IgnoreAction;
    if (auto window = window_.lock())
        if (auto delegate = window->delegate()) delegate->dragging_exited();
}

Qt::DropAction DragContext::perform_drag_operation(const QMimeData& mime, QPointF location, Qt::DropActions allowed) {
    const DraggingInfo info = convert_dragging_info(mime, location, allowed);
    const Qt::DropAction decided = allowed.testFlag(drop_operation_) ? drop_operation_ : Qt::IgnoreAction;
    target_active_ = false;
    drop_operation_ = Qt::IgnoreAction;
    if (auto window = window_.lock())
        if (auto delegate = window->delegate()) delegate->perform_drop(info);
    return decided;
}

void DragContext::set_drop_operation(std::uint64_t session, Qt::DropAction operation) {
    if (!target_active_ || session != target_session_) return;
    drop_operation_ = operation;
}

std::expected<std::unique_ptr<QMimeData>, ValueError> DragContext::prepare_mime_data(ValueMap data) const {
    DragPasteboard pasteboard;
    for (const DragDataAdapter* adapter : adapters())
        if (auto prepared = adapter->prepare_drag_data(data, pasteboard); !prepared) return std::unexpected(prepared.error());
    return pasteboard.to_mime_data();
}

Result<> DragContext::start_drag(const DragRequest& request, QWidget* view, QPointF press_position) {
    if (!view) return std::unexpected(Error::platform(PlatformError::unknown_error()));
    const auto image = image_from(request.image);
    if (!image) return std::unexpected(Error::value(image.error()));
    auto mime = prepare_mime_data(request.data.properties);
    if (!mime) return std::unexpected(Error::value(mime.error()));

    Qt::DropActions mask;
    for (DragEffect effect : request.allowed_effects) mask |= operation_for_effect(effect);
    QPixmap pixmap = QPixmap::fromImage(*image);
    const QSize size(to_int(request.rect.width), to_int(request.rect.height));
    if (size.width() > 0 && size.height() > 0 && size != pixmap.size()) pixmap = pixmap.scaled(size);

    QPointer<QDrag> drag = new QDrag(view);
    drag->setMimeData(mime->release());
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(to_int(press_position.x() - request.rect.x), to_int(press_position.y() - request.rect.y)));
    source_operation_mask_ = mask;
    dragging_ = true;
    std::weak_ptr<DragContext> weak = weak_self_;
    QMetaObject::invokeMethod(
        view,
        [weak, drag, mask] {
            if (!drag) {
                if (auto self = weak.lock()) self->drag_ended(Qt::IgnoreAction);
                return;
            }
            const Qt::DropAction result = drag->exec(mask, Qt::IgnoreAction);
            if (drag) drag->deleteLater();
            if (auto self = weak.lock()) self->drag_ended(result);
        },
        Qt::QueuedConnection);
    return {};
}

void DragContext::drag_ended(int operation) {
    dragging_ = false;
    const DragEffect effect = effect_for_operation(operation);
    if (auto window = window_.lock())
        if (auto delegate = window->delegate()) delegate->drag_ended(effect);
}

}  // namespace panecraft
