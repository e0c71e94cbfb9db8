#pragma once

// Drag and drop of one shell window over Qt: as a target it turns Qt's drag events into
// DraggingInfo records for the window's UI program and answers Qt with the UI program's latest
// decision; as a source it turns a DragRequest into a QDrag and reports how it ended.
//
// The content of a drag is a map of codec values. Drag-data adapters translate between that
// map and MIME data: files and URLs travel in "text/uri-list", everything else in the shell's
// own type "private.EngineInternal.<application namespace>" as one codec map.

#include "kit/codec/value.h"
#include "kit/codec/value_error.h"
#include "host/panecraft/shell/context_ref.h"
#include "host/panecraft/shell/error.h"
#include "host/panecraft/shell/window_records.h"

#include <QByteArray>
#include <QMimeData>
#include <QPointF>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace panecraft {

inline constexpr const char* kFilesDragDataKey = "drag-data:internal:files";
inline constexpr const char* kUrlsDragDataKey = "drag-data:internal:urls";
inline constexpr const char* kUriListMimeType = "text/uri-list";
inline constexpr const char* kFallThroughMimeTypePrefix = "private.EngineInternal.";

class PlatformWindow;

// The MIME data of a drag this shell starts, while the adapters fill it. The files and URLs
// adapters share one URI list.
class DragPasteboard {
public:
    void append_uri(QByteArray uri) { uris_.push_back(std::move(uri)); }
    void set_data(const QString& type, QByteArray data) { formats_[type] = std::move(data); }
    const std::vector<QByteArray>& uris() const { return uris_; }
    const std::map<QString, QByteArray>& formats() const { return formats_; }
    std::unique_ptr<QMimeData> to_mime_data() const;

private:
    std::vector<QByteArray> uris_;
    std::map<QString, QByteArray> formats_;
};

// Translates between the drag's codec map and MIME data. Adapters of the context options run
// before the built-in ones.
class DragDataAdapter {
public:
    virtual ~DragDataAdapter() = default;
    // Inserts what it understands of the dragged data, replacing entries with the same key.
    virtual void retrieve_drag_data(const QMimeData& pasteboard, ValueMap& properties) const = 0;
    // Takes what it understands out of `data` and writes it onto the pasteboard.
    virtual std::expected<void, ValueError> prepare_drag_data(ValueMap& data, DragPasteboard& pasteboard) const = 0;
    // Appends the MIME types it reads.
    virtual void register_types(QStringList& types) const = 0;
};

// "drag-data:internal:files": local file paths as file URLs. A path is read with
// QUrl::toLocalFile and kept only when its text gives back the URL's percent-decoded bytes
// exactly: a path whose bytes are not UTF-8 cannot travel as a text without turning into other
// characters (and so into another file), so it is left out with a warning.
class FilesDragDataAdapter : public DragDataAdapter {
public:
    void retrieve_drag_data(const QMimeData& pasteboard, ValueMap& properties) const override;
    std::expected<void, ValueError> prepare_drag_data(ValueMap& data, DragPasteboard& pasteboard) const override;
    void register_types(QStringList& types) const override;

    // The exact bytes of the local path of a "file:" URI, or none for any other URI.
    static std::optional<QByteArray> local_path_bytes(const QByteArray& uri);
    // The path of a local "file:" URI as a text, or none when there is none or it does not
    // round-trip to the same bytes.
    static std::optional<std::string> local_path(const QByteArray& uri);
    // The "file://" URI of an absolute path, every byte kept.
    static QByteArray file_uri(const QByteArray& path);
};

// "drag-data:internal:urls": every URI of the list that is not a file URI.
class UrlsDragDataAdapter : public DragDataAdapter {
public:
    void retrieve_drag_data(const QMimeData& pasteboard, ValueMap& properties) const override;
    std::expected<void, ValueError> prepare_drag_data(ValueMap& data, DragPasteboard& pasteboard) const override;
    void register_types(QStringList& types) const override;
};

// Every other property, as one codec map in the shell's own type.
class FallThroughDragDataAdapter : public DragDataAdapter {
public:
    explicit FallThroughDragDataAdapter(const std::string& application_namespace);
    void retrieve_drag_data(const QMimeData& pasteboard, ValueMap& properties) const override;
    std::expected<void, ValueError> prepare_drag_data(ValueMap& data, DragPasteboard& pasteboard) const override;
    void register_types(QStringList& types) const override;
    const QString& type() const { return type_; }

private:
    QString type_;
};

// The lines of a "text/uri-list" (comments and empty lines left out).
std::vector<QByteArray> uri_list_entries(const QByteArray& data);

// Drag operations are Qt's drop actions. The effects a mask allows: "Copy", "Link", "Move", in
// that order.
std::vector<DragEffect> convert_operation_mask(Qt::DropActions mask);
Qt::DropAction operation_for_effect(DragEffect effect);
// The effect a drag ended with; values are compared whole, so a combination is "None".
DragEffect effect_for_operation(int operation);
// The texts of a List of String values; anything else is the error
// "Invalid value: <value>, expected list of strings".
std::expected<std::vector<std::string>, ValueError> extract_string_list(const Value& value);

class DragContext {
public:
    DragContext(Context context, std::weak_ptr<PlatformWindow> window);

    // Collects the MIME types the window accepts: the context options' adapters, then the
    // built-in ones. Nothing when the context is gone.
    void register_types();
    const QStringList& registered_types() const { return types_; }
    bool offers_registered_type(const QMimeData& mime) const;

    DraggingInfo convert_dragging_info(const QMimeData& mime, QPointF location, Qt::DropActions allowed) const;

    // Target side. Each drag over the window is a session of its own: entering starts one and
    // forgets the decision of the previous drag, leaving and dropping end it. The answers are Qt
    // actions; IgnoreAction refuses.
    void dragging_entered(const QMimeData& mime, QPointF location, Qt::DropActions allowed);
    Qt::DropAction dragging_updated(const QMimeData& mime, QPointF location, Qt::DropActions allowed);
    void dragging_exited();
    Qt::DropAction perform_drag_operation(const QMimeData& mime, QPointF location, Qt::DropActions allowed);

    // The UI program's decision for the drag session `session`. A late answer for a session
    // that has ended (or for an earlier drag) changes nothing.
    void set_drop_operation(std::uint64_t session, Qt::DropAction operation);
    std::uint64_t target_session() const { return target_session_; }
    Qt::DropAction drop_operation() const { return drop_operation_; }

    // Source side. Builds the drag's MIME data from the request's data through the adapters.
    std::expected<std::unique_ptr<QMimeData>, ValueError> prepare_mime_data(ValueMap data) const;
    // Checks the request (data and image) and runs the drag from the next event-loop pass, so
    // that the caller's reply goes out first; drag_ended reports its end.
    Result<> start_drag(const DragRequest& request, QWidget* view, QPointF press_position);
    Qt::DropActions source_operation_mask() const { return source_operation_mask_; }
    bool dragging() const { return dragging_; }
    void drag_ended(int operation);

private:
    std::vector<const DragDataAdapter*> adapters() const;

    Context context_;
    std::weak_ptr<PlatformWindow> window_;
    std::weak_ptr<DragContext> weak_self_;
    FilesDragDataAdapter files_;
    UrlsDragDataAdapter urls_;
    FallThroughDragDataAdapter fall_through_;
    QStringList types_;
    Qt::DropAction drop_operation_ = Qt::IgnoreAction;
    std::uint64_t target_session_ = 0;
    bool target_active_ = false;
    Qt::DropActions source_operation_mask_;
    bool dragging_ = false;

    friend std::shared_ptr<DragContext> make_drag_context(Context context, std::weak_ptr<PlatformWindow> window);
};

std::shared_ptr<DragContext> make_drag_context(Context context, std::weak_ptr<PlatformWindow> window);

}  // namespace panecraft
