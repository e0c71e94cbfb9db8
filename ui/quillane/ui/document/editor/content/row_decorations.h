#pragma once

// What the editor draws around its lines: the row highlights (a task open in the details beside
// the list, a task whose popover is open, a hovered sublist), each line's handle in the gutter,
// which shows the line's block type, opens the block-type menu and drags the line, and the
// task-details arrow at the end of a hovered task line and the mark of a task with notes.

#include "kit/editor/model/document.h"
#include "kit/editor/view/editor_plugin.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"
#include "ui/quillane/business_logic/document/models/block_type.h"
#include "ui/quillane/design_system/components/buttons/icon_button_with_drag_handle.h"
#include "ui/quillane/design_system/components/buttons/task_row_buttons.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace quillane {


// How a line's row is highlighted.
enum class RowHighlight { none, faint, strong };

// The strong highlight for a task line whose task the route shows (its id is a segment of the
// route's path); the faint one for a task line with its popover open or a hovered sublist line;
// none otherwise.
RowHighlight rowHighlightOf(const kit::editor::DocumentNode& node, const QString& routePath, bool hovered);

// The row colours: faint 0x146C6C9E, strong 0x1F6C6C9E in the light theme; the open task's bar.
QColor rowHighlightColor(RowHighlight highlight, bool dark);
inline constexpr QRgb kOpenTaskBarColor = 0xFFF84F39;
// How far below a task row's top its task-details arrow and notes mark stand.
inline constexpr int kTrailingTopPadding = 4;
inline constexpr int kOpenTaskBarWidth = 3;

// The type a line's handle shows and its menu converts from: an attachment line is an image once
// its attachment is known to be one, a plain attachment while it is not known.
BlockType effectiveBlockType(BlockType type, const kit::editor::DocumentNode& node,
                             const std::function<std::optional<ZynAttachment>(const QString& attachmentId)>& attachments);

// How far below the row's top the handle stands, by the type it shows (the first line of text).
int handleTopPadding(BlockType type);

// The handle of one line, in the gutter beside it: an `IconButtonWithDragHandle` (the handle glyph
// and the line's block-type icon) that the handle makes draggable. It is there while the row is
// hovered or while the block-type menu is open for this line (then drawn highlighted); only those
// two lines have one. A click opens the menu; a press that moves past the drag distance drags the
// line instead (and opens nothing).
class NodeHandle final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = IconButtonWithDragHandle::kWidth, kHeight = IconButtonWithDragHandle::kHeight;
    // How far left of the line's text the handle starts: its block-icon box ends 8 before the text.
    static constexpr int kGutter = kWidth + 8;
    NodeHandle(QString nodeId, QWidget* parent);
    const QString& nodeId() const { return nodeId_; }
    void setState(BlockType type, bool shown, bool active);
    BlockType type() const { return type_; }
    bool isHandleShown() const { return shown_; }
    bool isActive() const { return active_; }
    IconButtonWithDragHandle* button() const { return button_; }
    std::function<void(const QString& nodeId)> onPressed;
    std::function<void(const QString& nodeId)> onDragStarted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString nodeId_;
    IconButtonWithDragHandle* button_;
    BlockType type_ = BlockType::paragraph;
    bool shown_ = false;
    bool active_ = false;
    std::optional<QPoint> pressedAt_;
    // A drag started from this press: its release opens no menu.
    bool dragged_ = false;
};

// The layer of row highlights, handles and the task-details arrow, made again after every layout
// pass and whenever the hovered line, the menu or the route changes (`refresh`).
class RowDecorationLayer final : public kit::editor::EditorLayer {
public:
    struct Props {
        bool dark = false;
        // The route's path ("/lists/<id>/tasks/<task id>" while a task is open beside the list).
        std::function<QString()> routePath;
        // The line the pointer is over, if any.
        std::function<std::optional<QString>()> hoveredNodeId;
        // The line whose block-type menu is open, if any.
        std::function<std::optional<QString>()> menuNodeId;
        std::function<std::optional<ZynAttachment>(const QString& attachmentId)> attachments;
        // True while a tutorial's coachmark shows: no handles and no task-details arrow then.
        std::function<bool()> coachmarkActive;
        std::function<void(const QString& nodeId)> onHandlePressed;
        std::function<void(const QString& nodeId)> onHandleDragStarted;
        // The arrow of a hovered task line that is no draft: the task's details.
        std::function<void(const QString& taskId)> onOpenTaskDetails;
    };
    explicit RowDecorationLayer(Props props) : props_(std::move(props)) {}
    ~RowDecorationLayer() override;
    void update(const kit::editor::DocumentEditorView& view, QWidget& host) override;
    // Made again outside a layout pass (the hovered line, the menu or the route changed).
    void refresh(const kit::editor::DocumentEditorView& view);

    // The handle of the hovered line or of the menu's line; none for other lines.
    NodeHandle* handleOf(const QString& nodeId) const;
    QWidget* highlightOf(const QString& nodeId) const;
    // The task-details arrow, while a task line is hovered.
    OpenTaskDetailsButton* detailsButton() const { return details_; }
    QString detailsButtonNodeId() const { return detailsNodeId_; }
    // The mark at the end of a task line whose task has notes.
    QWidget* contentMarkOf(const QString& nodeId) const;
    // The widget the layer draws on (the view's viewport), once laid out.
    QWidget* host() const { return host_; }

private:
    QWidget* frameOf(NodeHandle* handle) const;

    Props props_;
    std::map<QString, QPointer<NodeHandle>> handles_;
    std::map<QString, QPointer<QWidget>> highlights_;
    std::map<QString, QPointer<QWidget>> contentMarks_;
    QPointer<OpenTaskDetailsButton> details_;
    QString detailsNodeId_;
    QString taskIdForDetails_;
    QPointer<QWidget> host_;
};

}  // namespace quillane
