#pragma once

// The bars a phone's list editor puts along the page's bottom edge for the lines under the
// selection: text styles and links for text, replace, download and delete for an attachment, only
// the block-type button for other lines, and the row of block types that replaces a bar when its
// leading button is pressed. The desktop's action-bar overlay shows none of them.

#include "kit/async/subscription.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/editor/view/editor_popover.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"
#include "ui/quillane/business_logic/document/models/block_type.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_items.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"
#include "ui/quillane/ui/document/editor/view/task_line_popovers.h"
#include "ui/zyn_design/src/widgets/action_bar/action_bar.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit::editor {
class Editor;
}
namespace zyn {
class ZynButton;
}

namespace quillane {

// The leading block-type button of a bar over one line: the line's type as its icon, the content
// that replaces the bar when it is pressed (given the function that closes it), and what runs
// when it is pressed and when that content closed.
struct ActionBarLeading {
    BlockType type = BlockType::paragraph;
    std::function<QWidget*(std::function<void()> close)> contentBuilder;
    std::function<void()> onPressed;
    std::function<void()> onClosed;
};

// The design system's bar a line's bar shows, built anew for each state, with its item buttons
// by name.
struct NamedActionBarItems {
    zyn::ActionBar* bar = nullptr;
    std::vector<std::pair<QString, QPointer<QWidget>>> items;

    // A new bar in `host`'s whole rect in place of the one before; `names` name its items in order.
    void replace(QWidget* host, zyn::ActionBar::Props props, const std::vector<QString>& names);
    QWidget* item(const QString& name) const;
};

// The bar for paragraphs and list items: link (its URL content in the bar's place), bold,
// italics, strike-through, and for a list item unindent and indent. Focus inside it (the URL
// field) still counts as the editor's. It follows the selection, the typing styles and the text.
class DocumentActionBar final : public kit::editor::EditorPopoverScope {
    Q_OBJECT
public:
    struct Props {
        kit::editor::Editor* editor = nullptr;
        kit::editor::DocumentEditorView* view = nullptr;
        std::optional<ActionBarLeading> leading;  // none over several lines
        bool showIndentButtons = false;
        // The editor's link-editing flag: cleared when the caret's link is applied unchanged.
        std::function<void(bool)> setLinkEditing;
        std::function<void()> unfocusEditor;
        // Opens a link the way the editor's links open (only web and mail addresses).
        std::function<void(const QUrl&)> launchUrl;
        // Puts text on the clipboard (no notice, unlike the desktop toolbar).
        std::function<void(const QString&)> copyText;
    };
    explicit DocumentActionBar(Props props, QWidget* parent = nullptr);
    ~DocumentActionBar() override;

    zyn::ActionBar* bar() const { return bar_.bar; }
    // The items' state, as drawn: whether the link item may be pressed and is active, and the
    // active text styles ("bold", "italics", "strikethrough").
    bool isLinkEnabled() const;
    bool isLinkActive() const;
    bool hasAttribute(const QString& attributionId) const;
    void toggleAttribute(const QString& attributionId);
    // The item button named "link", "bold", "italics", "strikethrough", "unindent" or "indent".
    QWidget* item(const QString& name) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    bool isCollapsed() const;

    Props props_;
    QPointer<kit::editor::Editor> editor_;
    NamedActionBarItems bar_;
    kit::Subscription composerListening_;
    kit::Subscription documentListening_;
};

// The bar for an attachment line: replace (pictures only), download (once the attachment is
// known) and delete in the destructive colour.
class AttachmentActionBar final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        kit::editor::Editor* editor = nullptr;
        QString nodeId;
        QString attachmentId;
        BlockType type = BlockType::attachment;  // attachment or image
        std::shared_ptr<const ZynDocumentEditorIntegrations> integrations;
        std::optional<ActionBarLeading> leading;
    };
    explicit AttachmentActionBar(Props props, QWidget* parent = nullptr);
    ~AttachmentActionBar() override;

    zyn::ActionBar* bar() const { return bar_.bar; }
    const std::optional<ZynAttachment>& attachment() const { return attachment_; }
    // "replace", "download" or "delete"; none when the bar has no such item.
    QWidget* item(const QString& name) const;
    void replaceImage();
    void downloadAttachment();
    void deleteAttachment();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    Props props_;
    QPointer<kit::editor::Editor> editor_;
    std::optional<ZynAttachment> attachment_;
    NamedActionBarItems bar_;
    kit::Subscription attachmentListening_;
};

class TaskActionBar;
class TaskItemNode;

// The task list's bar for a task line: "Open" (its details), then its due date, assignee and
// labels, each chip opening the line's own popover, whose choices are the line's requests; and
// the leading block-type button.
TaskActionBar* makeTaskLineActionBar(kit::editor::Editor* editor, const TaskItemNode& line, const TaskLinePopoverFactories& factories,
                                     const std::shared_ptr<const ZynDocumentEditorIntegrations>& integrations,
                                     std::function<void()> openDetails, ActionBarLeading leading, QWidget* parent = nullptr);

// A bar with no items: only the leading block-type button, centred.
zyn::ActionBar* makeEmptyActionBar(ActionBarLeading leading, QWidget* parent = nullptr);

// The row of block types that replaces a bar while its leading button is pressed: a dismiss
// button, then one tile per catalogue item in a row that scrolls sideways (its clipped edges
// fade); the current type's tile is drawn active and the row opens scrolled to it. Unavailable
// types are drawn at 0.35 and ignore presses.
class DocumentActionBarBlockTypePopover final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        BlockType selectedType = BlockType::paragraph;
        BlockTypeSelectionMenuItemsBuilder itemsBuilder;
        std::function<void(BlockType)> onBlockTypeSelected;
        std::function<void()> onClose;
    };
    static constexpr double kDisabledOpacity = 0.35;
    // Where the current type's tile stands in the row once it is scrolled to: 0.3 of the room.
    static constexpr double kSelectedAlignment = 0.3;

    explicit DocumentActionBarBlockTypePopover(Props props, QWidget* parent = nullptr);

    // A new current type (the bar's block type changed): the tiles are built again.
    void setSelectedType(BlockType type);
    BlockType selectedType() const { return props_.selectedType; }
    QWidget* dismissButton() const { return dismiss_; }
    QWidget* tile(BlockType type) const;
    // A tile's opacity now: 0 until it shows (the current one once scrolled to), then 1, or
    // kDisabledOpacity for an unavailable type.
    double tileOpacity(BlockType type) const;
    double scrollOffset() const { return scroll_; }
    double maxScrollOffset() const;
    void scrollTo(double offset);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tile {
        BlockType type;
        bool enabled = true;
        bool hidden = true;
        QPointer<QWidget> widget;
    };
    void build();
    void place();
    void showTile(Tile& tile);

    Props props_;
    QWidget* dismiss_ = nullptr;
    QWidget* clip_ = nullptr;
    QWidget* row_ = nullptr;
    QWidget* masks_ = nullptr;
    std::vector<Tile> tiles_;
    double scroll_ = 0;
    int generation_ = 0;
};

}  // namespace quillane
