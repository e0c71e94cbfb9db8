#pragma once

// The row of one list in the All lists page, a team's shared lists and document search results
// (`DocumentListTile`): the list's emoji, its title (with an author or a subtitle), trailing
// marks, the favourite star and, in trees, the expansion chevron indented by level. Focusable;
// hover and focus fill its background; a click or the activate key opens the list, Ctrl+D
// toggles the star, a secondary click opens its context menu.

#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"
#include "ui/quillane/ui/sidebar/tree_node_expansion.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {
class EngineInstance;
}
namespace zyn {
class ZynButton;
}

namespace quillane {

class ToggleIconButton;

// An emoji nudged 2 right and 1.5 down so that it looks centred, in the single-line controls
// style.
class VisuallyCenteredEmoji final : public QWidget {
public:
    explicit VisuallyCenteredEmoji(QString emoji, QWidget* parent = nullptr);
    void setEmoji(QString emoji);
    const QString& emoji() const { return emoji_; }
    static constexpr double kShiftX = 2, kShiftY = 1.5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString emoji_;
};

// A list row's emoji: a 20 by 20 box with the centred emoji under a 26 by 26 text-style button
// reaching 3 beyond it on every side. A press asks for the emoji picker (`onPickerRequested`,
// none until the picker is attached); a choice there calls `onEmojiSelected`.
class DocumentListTileEmojiButton final : public QWidget {
public:
    static constexpr int kBox = 20, kButton = 26, kReach = 3;
    DocumentListTileEmojiButton(QString emoji, std::function<void(const QString&)> onEmojiSelected, QWidget* parent = nullptr);

    const QString& emoji() const { return emoji_->emoji(); }
    void setOnPickerRequested(std::function<void()> request) { onPickerRequested_ = std::move(request); }
    // What the picker calls with the chosen emoji.
    void emojiSelected(const QString& emoji);
    zyn::ZynButton* button() const { return button_; }
    QSize sizeHint() const override { return {kBox, kBox}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VisuallyCenteredEmoji* emoji_;
    zyn::ZynButton* button_;
    std::function<void(const QString&)> onEmojiSelected_;
    std::function<void()> onPickerRequested_;
};

// A shared list's mark: the people icon centred in a 32 by 32 box, in the row's icon colour.
class DocumentListTileTrailingIcon final : public QWidget {
public:
    explicit DocumentListTileTrailingIcon(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class DocumentListTile final : public QWidget {
public:
    struct Props {
        DocumentListTileEmojiButton* emoji = nullptr;  // required
        QString title;
        QWidget* author = nullptr;  // after the title, in the room the title leaves
        QWidget* trailing = nullptr;  // before the star
        bool isStarred = false;
        QWidget* subtitle = nullptr;  // under the title
        std::function<void()> onTap;
        // The row's context menu (through the system menu of the window's engine); none: no menu.
        kit::EngineInstance* engine = nullptr;
        zyn::ContextMenuWidget::MenuProvider contextMenuBuilder;
        std::function<void(bool starred)> onStarChanged;
        TreeNodeExpansion expansion = TreeNodeExpansion::nonExpandable;
        std::function<void()> onExpansionToggle;
        int level = 0;
        double extraIndent = 0;
    };

    explicit DocumentListTile(Props props, QWidget* parent = nullptr);

    // The background: the theme's fill while hovered, else its subtle fill while focused, else
    // none (hover wins).
    QColor backgroundColor() const;
    bool hovered() const { return hovered_; }
    bool focused() const { return focused_; }
    // The leading room: the gutter (52) + 24 per level + the extra indent; the chevron sits at its
    // right end, just left of the emoji.
    double leadingWidth() const;
    // The star's button (inside `starToggle()`).
    zyn::ZynButton* star() const;
    ToggleIconButton* starToggle() const { return star_; }
    // The emoji at the start of the title, with its button.
    DocumentListTileEmojiButton* emoji() const { return props_.emoji; }
    // Whether the star shows filled (once its fade has run).
    bool showsStarred() const { return props_.isStarred; }
    // A new favourite state for the same list: the star stays and fades to it.
    void setStarred(bool starred);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Chevron;
    class Title;
    void place();
    void toggleStar();
    void setHovered(bool hovered);
    void setFocused(bool focused);

    Props props_;
    QWidget* content_;
    QPointer<QWidget> menu_;
    Chevron* chevron_ = nullptr;
    Title* title_;
    ToggleIconButton* star_;
    bool hovered_ = false, focused_ = false;
    // Where a left press on the row waits for its release: the tap is the click let go on the row
    // (a press that moves as far as a drag starts opens nothing).
    std::optional<QPoint> pressedAt_;
};

}  // namespace quillane
